/*
 * Builds the printed board as plain text: each value is padded with blanks to a fixed column
 * width, the title and date lines are centred in kBoardPrintWidth characters, and the five header
 * lines come before one line per row in the order the rows are given.
 */
#include "board/BoardPrintLayout.h"

#include "datetime/DateFormat.h"

using zt::datetime::TDateTime;

QString PadPrintColumn(const QString &value, int width) {
    // A value at or over the width is kept whole, which pushes every later column on that line to
    // the right.
    if (value.size() >= width) return value;
    return value + QString(width - value.size(), QLatin1Char(' '));
}

QString CentrePrintLine(const QString &text) {
    // Example: a 20-character title gets (96 - 20) / 2 = 38 blanks; a 97-character one gives -1 /
    // 2 = 0 in integer division and prints as it is.
    const int blanks = (kBoardPrintWidth - static_cast<int>(text.size())) / 2;
    return blanks > 0 ? QString(blanks, QLatin1Char(' ')) + text : text;
}

QStringList BoardPrintHeader(const QString &presence, const QString &sortOrder, TDateTime now) {
    return {
        CentrePrintLine(QStringLiteral("Zentary - ") + presence + QStringLiteral(", by ") + sortOrder),
        CentrePrintLine(zt::datetime::FormatDateTime(QStringLiteral("t  ddddd"), now)),
        QString(),
        QStringLiteral("Name                    Office  Status  Return              Changed   Remark"),
        QStringLiteral("----------------------  ------  ------  ------------------  --------  "
                       "--------------------------"),
    };
}

QString BoardPrintLine(const BoardPrintRow &row) {
    // Widths 24, 8, 8, 20 and 10 line up with the header's dashes and their blank gaps; only the
    // date part of lastUpdated is printed, and the remark ends the line unpadded.
    return PadPrintColumn(row.name, 24) + PadPrintColumn(row.office, 8) + PadPrintColumn(row.status, 8) +
           PadPrintColumn(row.returnText, 20) +
           PadPrintColumn(zt::datetime::FormatDateTime(QStringLiteral("ddddd"), zt::datetime::DateOf(row.lastUpdated)),
                          10) +
           row.remark;
}

QStringList BoardPrintLines(const QString &presence, const QString &sortOrder, TDateTime now,
                            const std::vector<BoardPrintRow> &rows) {
    QStringList lines = BoardPrintHeader(presence, sortOrder, now);
    for (const BoardPrintRow &row : rows) lines << BoardPrintLine(row);
    return lines;
}
