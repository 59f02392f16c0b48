#pragma once
// The printed board as text lines for a fixed-pitch font: a centred title with the view, a centred date,
// an empty line, the column header, a rule, then one line per board row in the board's order.

#include "datetime/DateTime.h"

#include <QString>
#include <QStringList>
#include <vector>

// What one board row prints: the board's own texts and the row's last change.
struct BoardPrintRow {
    QString name, office, status, returnText;
    zt::datetime::TDateTime lastUpdated = 0;
    QString remark;
};

// The layout is made for lines of this many characters; longer values still print whole.
inline constexpr int kBoardPrintWidth = 96;

// A value shorter than the width gets blanks up to it; a longer one is kept whole, with no blank after it.
QString PadPrintColumn(const QString &value, int width);
// (96 - length) div 2 blanks before the text, none when the text is longer than that.
QString CentrePrintLine(const QString &text);

// The five lines above the rows, for a view and the time of the print.
QStringList BoardPrintHeader(const QString &presence, const QString &sortOrder, zt::datetime::TDateTime now);
QString BoardPrintLine(const BoardPrintRow &row);
// The whole printed text of a board.
QStringList BoardPrintLines(const QString &presence, const QString &sortOrder, zt::datetime::TDateTime now,
                            const std::vector<BoardPrintRow> &rows);
