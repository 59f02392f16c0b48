#include "board/BoardPrinting.h"

#include "board/BoardPrintLayout.h"
#include "board/MainForm.h"
#include "board/PrinterText.h"
#include "common/MessageBoxes.h"
#include "data/DataMod.h"
#include "datetime/DateTime.h"
#include "db/Table.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopedValueRollback>
#include <QStandardPaths>

namespace {
// Courier New, 10 points; where the machine only has a stand-in for it, the stand-in by its own name, so
// that the font dialog finds it among the fixed-pitch families.
QFont initialPrintFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(10);
    if (!QFontDatabase::families().contains(font.family())) font.setFamily(QFontInfo(font).family());
    return font;
}

BoardPrintRow currentRow(const TDataMod &d) {
    return {d.TableEmpCalcName->AsString(),   d.TableEmpCalcOffice->AsString(),
            d.TableEmpCalcStatus->AsString(), d.TableEmpCalcReturn->AsString(),
            d.TableEmpEmpLastUpdatedDate->AsDateTime(), d.TableEmpEmpRemark->AsString()};
}

// Back to the remembered row, and the board's controls follow the table again.
void restoreBoard(TDataMod &d, zt::db::TBookmark &mark) {
    struct Enable {
        TDataMod &d;
        ~Enable() { d.EnableEmpControls(); }
    } enable{d};
    if (d.TableEmp->BookmarkValid(mark)) d.TableEmp->GotoBookmark(mark);
    d.TableEmp->FreeBookmark(mark);
}
}  // namespace

TBoardPrinting::TBoardPrinting(TMainForm *board, std::unique_ptr<QPrinter> printer)
    : QObject(board), board_(board), printer_(std::move(printer)) {
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // With no printer installed the dialog offers a PDF file, named here so that Print works at once.
    if (QPrinterInfo::availablePrinterNames().isEmpty() && printer_->outputFileName().isEmpty()) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(QDir(folder).filePath(QStringLiteral("Zentary board.pdf")));
    }
    FontDialog1 = new QFontDialog(board);
    FontDialog1->setObjectName(QStringLiteral("FontDialog1"));
    // The options first: they fill the family list again, which would drop the font chosen before.
    FontDialog1->setOptions(QFontDialog::MonospacedFonts | QFontDialog::DontUseNativeDialog);
    font_ = initialPrintFont();
    FontDialog1->setCurrentFont(font_);
}

TBoardPrinting::~TBoardPrinting() { delete FontDialog1.data(); }

QFont TBoardPrinting::PrintFont() const { return font_; }

// Only OK changes the font; a cancelled dialog shows the printing font again the next time.
void TBoardPrinting::PrinterFont() {
    FontDialog1->setCurrentFont(font_);
    if (FontDialog1->exec() == QDialog::Accepted) font_ = FontDialog1->selectedFont();
}

void TBoardPrinting::Print() {
    // Walking the board would post or drop a pending employee edit; the command is disabled then anyway.
    if (printing_ || DataMod->TableEmp->State() != zt::db::dsBrowse) return;
    QScopedValueRollback<bool> busy(printing_, true);
    {
        // Made anew each time, so that it shows the printer as the last print left it (one copy).
        QPrintDialog PrintDialog1(printer_.get(), board_);
        PrintDialog1.setObjectName(QStringLiteral("PrintDialog1"));
        PrintDialog1.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        if (PrintDialog1.exec() != QDialog::Accepted) return;
    }
    for (int copy = 1;; ++copy) {
        // The dialog's count says how many jobs are left; each job itself is a single copy, or the print
        // system would repeat every job as often.
        const int copies = printer_->copyCount();
        printer_->setCopyCount(1);
        emit JobStarting(copy);
        try {
            printJob();
        } catch (const PrintError &error) {
            printer_->setCopyCount(copies);
            ShowError(QString::fromStdString(error.what()));
            return;
        } catch (...) {
            printer_->setCopyCount(copies);
            throw;
        }
        printer_->setCopyCount(copies);
        if (copies <= 1) return;
        printer_->setCopyCount(copies - 1);
    }
}

// One job: the header, then the rows with the board's controls held still. Nothing in here runs the event
// loop, so no tick, notice or hot key comes in the middle.
void TBoardPrinting::printJob() {
    TDataMod &d = *DataMod;
    TPrinterText file(*printer_);
    file.Open();
    file.SetFont(PrintFont());
    for (const QString &line :
         BoardPrintHeader(d.FStatusFilter, board_->FSortOrder, zt::datetime::Now()))
        file.WriteLine(line);
    d.DisableEmpControls();
    zt::db::TBookmark mark = d.TableEmp->GetBookmark();
    try {
        d.TableEmp->First();
        while (!d.TableEmp->Eof()) {
            file.WriteLine(BoardPrintLine(currentRow(d)));
            d.TableEmp->Next();
        }
    } catch (...) {
        restoreBoard(d, mark);
        throw;
    }
    restoreBoard(d, mark);
    file.Close();
}
