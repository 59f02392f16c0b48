#include "board/PrinterText.h"

#include <QFontMetricsF>
#include <QPageRanges>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
QString printerName(const QPrinter &printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) return printer.outputFileName();
    return printer.printerName();
}
}  // namespace

TPrinterText::TPrinterText(QPrinter &printer) : printer_(printer) {}

TPrinterText::~TPrinterText() {
    if (IsOpen()) abandon();
}

// A job that failed half-way is cancelled where the print system can, rather than sent as it stands.
void TPrinterText::abandon() {
    printer_.abort();
    painter_->end();
}

bool TPrinterText::IsOpen() const { return painter_ && painter_->isActive(); }

void TPrinterText::Open() {
    lines_.clear();
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&printer_))
        throw PrintError(QStringLiteral("Cannot start printing on \"%1\".").arg(printerName(printer_)).toStdString());
}

void TPrinterText::SetFont(const QFont &font) { font_ = font; }

void TPrinterText::WriteLine(const QString &line) { lines_ << line; }

void TPrinterText::Close() {
    if (!IsOpen()) return;
    try {
        placeLines();
    } catch (...) {
        abandon();
        throw;
    }
    if (!painter_->end())
        throw PrintError(QStringLiteral("Printing on \"%1\" failed at the end of the job.")
                             .arg(printerName(printer_))
                             .toStdString());
}

// The lines go down the printable area from its top left corner. A job whose widest line is wider than
// the page is shrunk as a whole, keeping the font's proportions, so that no character is cut off.
void TPrinterText::placeLines() {
    QPainter &painter = *painter_;
    painter.setFont(QFont(font_, &printer_));
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(painter.font(), &printer_);
    const double pageWidth = printer_.width(), pageHeight = printer_.height();
    double widest = 0;
    for (const QString &line : lines_) widest = std::max(widest, metrics.horizontalAdvance(line));
    const double scale = widest > pageWidth ? pageWidth / widest : 1.0;
    painter.scale(scale, scale);
    const double lineHeight = std::max(1.0, metrics.lineSpacing());
    const int perPage = std::max(1, static_cast<int>(std::floor(pageHeight / scale / lineHeight)));
    const int pageCount = std::max(1, static_cast<int>((lines_.size() + perPage - 1) / perPage));
    // The pages the print dialog asked for, in the order it asked for.
    const QPageRanges ranges = printer_.pageRanges();
    std::vector<int> pages;
    for (int page = 1; page <= pageCount; ++page)
        if (ranges.isEmpty() || ranges.contains(page)) pages.push_back(page);
    if (printer_.pageOrder() == QPrinter::LastPageFirst) std::reverse(pages.begin(), pages.end());
    for (std::size_t k = 0; k < pages.size(); ++k) {
        if (k > 0 && !printer_.newPage())
            throw PrintError(QStringLiteral("Printing on \"%1\" failed at page %2.")
                                 .arg(printerName(printer_))
                                 .arg(pages[k])
                                 .toStdString());
        const int first = (pages[k] - 1) * perPage;
        for (int i = first; i < std::min<int>(first + perPage, lines_.size()); ++i)
            painter.drawText(QPointF(0, metrics.ascent() + (i - first) * lineHeight), lines_[i]);
    }
}
