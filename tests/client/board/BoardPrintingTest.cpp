// Printing the board: the real board window over a seeded office prints to PDF files, which pdftotext
// reads back; the print and font dialogs are driven as a user would.
#include "board/BoardPrintLayout.h"
#include "board/BoardPrinting.h"
#include "board/MainForm.h"
#include "board/PrinterText.h"
#include "connection/DatabaseConnection.h"
#include "data/DataMod.h"
#include "data/DatabaseSchema.h"
#include "data/SortOrder.h"
#include "datetime/DateTime.h"
#include "datetime/FormatSettings.h"
#include "db/Database.h"
#include "db/Table.h"
#include "PostgresCluster.h"
#include "SeedOffice.h"
#include "status/StatusRules.h"
#include "TestEnvironment.h"
#include "ui/MessageBox.h"
#include "WidgetTesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QListView>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageRanges>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <memory>

using namespace zt::datetime;

namespace {

// 27 characters, which the board's name field holds as 23: wider than the 22 of the column's rule
const QString kLongName = "Christopher Montgomery-";
// The last-first form of the long name, cut to the same 23 characters as the name field holds.
const QString kLongNameLastFirst = "Montgomery-Hale, Christ";
const QString kFullRemark = "Customer visit in Hamburg, back Tuesday";  // the field's full 39 characters

// The twenty standard employees plus two more. One is Out with the long name, a 10-character
// office and the full remark, so that its printed line shifts its columns. The other is In.
std::vector<SeedEmployee> fixtureEmployees() {
    std::vector<SeedEmployee> employees = TwentyEmployees();
    employees.push_back({"Christopher", "Montgomery-Hale", "Out", kFullRemark, {"Sales"}, "555-123456", false});
    employees.push_back({"Ada", "Zimmermann", "In", "Kitchen", {"Support"}, "", false});
    return employees;
}

// A printer that fails where the test says: at a page break, or at the end of the job.
class FaultyPrinter : public QPrinter {
public:
    // Where the printer fails. None keeps QPrinter's own behaviour, so that case fails only
    // through an output file that cannot be opened.
    enum Fault { None, NewPage, End };
    // High resolution keeps the PDF text positions fine enough for pdftotext to place each
    // character on its grid column.
    explicit FaultyPrinter(Fault fault) : QPrinter(QPrinter::HighResolution), fault_(fault) {}
    // A refused page break. The first page is started without newPage, so the failure comes at
    // page 2.
    bool newPage() override { return fault_ == NewPage ? false : QPrinter::newPage(); }
    // paintEngine is const in QPrinter, which is why the refusing engine is held mutable.
    QPaintEngine *paintEngine() const override { return fault_ == End ? &refusing_ : QPrinter::paintEngine(); }

private:
    // Takes everything and refuses to end the job.
    class RefusingEngine : public QPaintEngine {
    public:
        RefusingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        // begin succeeds and every drawing call is swallowed, so the whole job runs and only its
        // end fails.
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return false; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawTextItem(const QPointF &, const QTextItem &) override {}
        Type type() const override { return QPaintEngine::User; }
    };
    Fault fault_;
    mutable RefusingEngine refusing_;
};

class BoardPrinting : public ::testing::Test {
protected:
    // The format settings and clock are fixed first, so the dates and times in the layout are the
    // same on every run. If openDatabase failed an assertion, SetUp returns before seeding.
    void SetUp() override {
        saved = formatSettings();
        setFormatSettings(FormatSettings::english(true));
        setClockForTesting(EncodeDate(2026, 12, 15) + EncodeTime(10, 0));
        database = std::make_unique<zt::db::TDatabase>();
        openDatabase();
        if (HasFatalFailure()) return;
        SeedOffice(*database, ThreeGroups(), fixtureEmployees(), Today() + EncodeTime(9, 0));
        // The data module is not kept in a field; TearDown deletes it through DataMod.
        new TDataMod(database.get());
        form = new TMainForm(nullptr);
        form->LogonAtFirstActivation = false;  // each test logs on itself
        form->show();
        // The form is made the active window and its activation handler is called directly, so its
        // start-up work is done before any test prints.
        QApplication::setActiveWindow(form);
        form->OnAppActivate(nullptr);
    }
    // The office's database: the embedded default unless a test says otherwise.
    virtual void openDatabase() { OpenClientDatabase(*database); }
    // Torn down in reverse: the printing object before the form it was given, the form before
    // DataMod, and the default database cleared before the database itself is destroyed. The clock
    // and format settings are restored last.
    void TearDown() override {
        printing.reset();
        delete form;
        delete DataMod;
        zt::db::TDatabase::SetDefault(nullptr);
        database.reset();
        setClockForTesting(std::nullopt);
        setFormatSettings(saved);
    }
    // Every printing object writes a PDF to board.pdf in the temporary folder; a null printer
    // argument is passed on to TBoardPrinting unchanged.
    void makePrinting(std::unique_ptr<QPrinter> printer = nullptr) {
        printing = std::make_unique<TBoardPrinting>(form, std::move(printer));
        printing->Printer()->setOutputFormat(QPrinter::PdfFormat);
        printing->Printer()->setOutputFileName(pdfPath());
    }
    // Job 0 is the single file board.pdf, and job n is job-n.pdf, used when each copy is sent to a
    // file of its own.
    QString pdfPath(int job = 0) const {
        return output.filePath(job ? QStringLiteral("job-%1.pdf").arg(job) : QStringLiteral("board.pdf"));
    }
    // Print with the print dialog answered by the steps (OK by default), on the file the printer names:
    // where the machine has printers, the dialog starts on its default one instead.
    void print(std::function<void(QPrintDialog &)> steps = {}) {
        // ran proves that Print opened the dialog at all. The file name is read beforehand so that
        // the dialog can be pointed back at it.
        bool ran = false;
        const QString file = printing->Printer()->outputFileName();
        zt::testing::OnNextModal<QPrintDialog>([&](QPrintDialog &dialog) {
            ran = true;
            chooseFile(dialog, file);
            if (steps) steps(dialog);
            else dialog.accept();
        });
        printing->Print();
        EXPECT_TRUE(ran) << "the print dialog opened";
    }
    // The dialog's last printer entry is the PDF file; its name box says which file.
    static void chooseFile(QPrintDialog &dialog, const QString &file) {
        // The printer list and file name box are found by the object names inside Qt's print
        // dialog, and the test stops if either is missing.
        auto *printers = dialog.findChild<QComboBox *>("printers");
        auto *name = dialog.findChild<QLineEdit *>("filename");
        ASSERT_NE(printers, nullptr);
        ASSERT_NE(name, nullptr);
        printers->setCurrentIndex(printers->count() - 1);
        ASSERT_TRUE(printers->currentText().contains("PDF")) << printers->currentText().toStdString();
        name->setText(file);
    }
    // The board's rows as the grid shows them, in its order.
    static std::vector<BoardPrintRow> shownRows() {
        const TDataMod &d = *DataMod;
        const zt::db::TTable &t = *d.TableEmp;
        std::vector<BoardPrintRow> rows;
        for (int i = 0; i < t.ShownRecordCount(); ++i)
            rows.push_back({t.TextAt(i, *d.TableEmpCalcName), t.TextAt(i, *d.TableEmpCalcOffice),
                            t.TextAt(i, *d.TableEmpCalcStatus), t.TextAt(i, *d.TableEmpCalcReturn),
                            t.ValueAt(i, *d.TableEmpEmpLastUpdatedDate).toDouble(),
                            t.TextAt(i, *d.TableEmpEmpRemark)});
        return rows;
    }
    // pdftotext is run with a 60-second limit; a nonzero exit fails the test and shows its error
    // output.
    static QString run(const QStringList &arguments) {
        QProcess pdftotext;
        pdftotext.start("pdftotext", arguments);
        EXPECT_TRUE(pdftotext.waitForFinished(60000));
        EXPECT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }
    // The character pitch of a print, measured on its pages: the widest word over its length.
    static double pitchOf(const QString &path) {
        const QString boxes = run({"-bbox", path, "-"});
        const QRegularExpression word(R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)"[^>]*>([^<]+)</word>)re");
        double pitch = 0;
        qsizetype longest = 0;
        for (auto it = word.globalMatch(boxes); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(3).size() <= longest) continue;
            longest = m.captured(3).size();
            pitch = (m.captured(2).toDouble() - m.captured(1).toDouble()) / double(longest);
        }
        // A word of more than ten characters keeps rounding in the box edges small against the
        // pitch.
        EXPECT_GT(longest, 10) << "no long word in " << path.toStdString();
        return pitch > 0 ? pitch : 6;
    }
    // The pages of a PDF read back on the print's own character grid, from the leftmost printed column.
    // Blanks at line ends and empty lines are not told apart by the PDF: they are left out on both sides.
    static std::vector<QStringList> pdfPages(const QString &path) {
        // -fixed with the measured pitch puts one printed character in each text column. Pages
        // come back separated by form feeds, and the empty chunk after the last one is dropped
        // below.
        const QString pitch = QString::number(pitchOf(path), 'f', 6);
        std::vector<QStringList> pages;
        for (const QString &page : run({"-layout", "-fixed", pitch, "-enc", "UTF-8", path, "-"}).split('\f'))
            pages.push_back(comparable(page.split('\n')));
        while (!pages.empty() && pages.back().isEmpty()) pages.pop_back();
        // The smallest count of leading blanks over every line of every page is cut from each
        // line. This removes the page margin but keeps relative indents such as the centred
        // title's.
        qsizetype margin = std::numeric_limits<qsizetype>::max();
        for (const QStringList &lines : pages)
            for (const QString &line : lines) {
                qsizetype blanks = 0;
                while (blanks < line.size() && line[blanks] == QLatin1Char(' ')) ++blanks;
                margin = std::min(margin, blanks);
            }
        for (QStringList &lines : pages)
            for (QString &line : lines) line.remove(0, margin);
        return pages;
    }
    static QStringList pdfLines(const QString &path) {
        QStringList lines;
        for (const QStringList &page : pdfPages(path)) lines << page;
        return lines;
    }
    // Form feeds, trailing blanks and empty lines are removed, so that the laid-out text and the
    // PDF text compare equal.
    static QStringList comparable(const QStringList &lines) {
        QStringList result;
        for (QString line : lines) {
            line.remove(QLatin1Char('\f'));
            while (line.endsWith(QLatin1Char(' '))) line.chop(1);
            if (!line.isEmpty()) result << line;
        }
        return result;
    }
    static std::string text(const QStringList &lines) { return lines.join(QLatin1Char('\n')).toStdString(); }

    FormatSettings saved;
    zt::testing::ScopedXdgDirs dirs;
    QTemporaryDir output;
    std::unique_ptr<zt::db::TDatabase> database;
    TMainForm *form = nullptr;
    std::unique_ptr<TBoardPrinting> printing;
};

// The board read from either backend prints alike.
class BoardPrintingOnBackend : public BoardPrinting, public ::testing::WithParamInterface<zt::db::Backend> {
protected:
    // SQLite uses the default. For PostgreSQL, each test gets a new database on the shared
    // cluster, named printing1, printing2 and so on by the static counter, so tests never see each
    // other's rows. A failed ASSERT here returns early, and SetUp checks for that.
    void openDatabase() override {
        if (GetParam() == zt::db::Backend::Sqlite) return BoardPrinting::openDatabase();
        zt::testing::PostgresCluster &cluster = zt::testing::SharedPostgresCluster();
        ASSERT_TRUE(cluster.running()) << cluster.error().toStdString();
        static int next = 0;
        zt::db::ConnectionParams params;
        params.backend = zt::db::Backend::Postgres;
        params.host = cluster.socketDir();
        params.port = cluster.port();
        params.databaseName = QStringLiteral("printing%1").arg(++next);
        ASSERT_TRUE(cluster.createDatabase(params.databaseName)) << cluster.error().toStdString();
        database->Open(params);
        CreateClientTables(*database);
        zt::db::TDatabase::SetDefault(database.get());
    }
};
// The name generator gives the instances readable suffixes instead of indexes.
INSTANTIATE_TEST_SUITE_P(Backends, BoardPrintingOnBackend,
                         ::testing::Values(zt::db::Backend::Sqlite, zt::db::Backend::Postgres),
                         [](const auto &info) { return info.param == zt::db::Backend::Sqlite ? "SQLite" : "PostgreSQL"; });

// Each of the six views and sort orders is printed to PDF and compared line for line with the
// layout of the rows the grid shows.
TEST_P(BoardPrintingOnBackend, EveryViewPrintsItsLayoutCharacterForCharacter) {
    makePrinting();
    ASSERT_TRUE(QFontInfo(printing->PrintFont()).fixedPitch())
        << "the printing font is fixed-pitch: " << printing->PrintFont().toString().toStdString() << " "
        << QFontInfo(printing->PrintFont()).family().toStdString();
    struct Case {
        QString presence, sortOrder;
        QString longNameLine;  // the long name's line as the layout has it, empty when the view leaves it out
    } cases[] = {
        {kViewAll, kSortFirstLast,
         kLongName + " 555-123456Out     Tue Dec15 10:00 AM  12/15/2026" + kFullRemark},
        {kViewAll, kSortLastFirst, kLongNameLastFirst + " 555-123456Out     Tue Dec15 10:00 AM  12/15/2026" +
                                       kFullRemark},
        {kViewHere, kSortFirstLast, ""},
        {kViewHere, kSortLastFirst, ""},
        {kViewNotHere, kSortFirstLast,
         kLongName + " 555-123456Out     Tue Dec15 10:00 AM  12/15/2026" + kFullRemark},
        {kViewNotHere, kSortLastFirst,
         kLongNameLastFirst + " 555-123456Out     Tue Dec15 10:00 AM  12/15/2026" + kFullRemark},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.presence + ", by " + c.sortOrder).toStdString());
        form->SetView("All", c.presence, c.sortOrder, false);
        // Removing the old PDF keeps a file from an earlier case from passing for this one.
        QFile::remove(pdfPath());
        print();
        const QStringList expected = BoardPrintLines(c.presence, c.sortOrder, Now(), shownRows());
        // The header's five lines plus at least two rows.
        ASSERT_GT(expected.size(), 6);
        const QStringList printed = pdfLines(pdfPath());
        EXPECT_EQ(printed, comparable(expected)) << "printed:\n" << text(printed) << "\nlaid out:\n"
                                                 << text(expected);
        // The title must keep its centring blanks. The header line starts the printed text at the
        // left, so margin removal leaves the title's indent as laid out.
        EXPECT_EQ(printed.value(0), CentrePrintLine("Zentary - " + c.presence + ", by " + c.sortOrder));
        if (!c.longNameLine.isEmpty()) EXPECT_TRUE(printed.contains(c.longNameLine)) << text(printed);
        else EXPECT_FALSE(text(printed).find("Montgomery") != std::string::npos);
    }
}


// The board's place and its controls, as a print must leave them.
struct BoardState {
    // The name on the current row, and whether the table's controls are disabled. A print must
    // leave both as they were.
    QString current;
    bool controlsDisabled;
    bool operator==(const BoardState &) const = default;
};
BoardState boardState() {
    return {DataMod->TableEmpCalcName->AsString(), DataMod->TableEmp->ControlsDisabled()};
}

// "copies" is the object name of the copies spin box inside Qt's print dialog.
void chooseCopies(QPrintDialog &dialog, int copies) {
    auto *box = dialog.findChild<QSpinBox *>("copies");
    ASSERT_NE(box, nullptr) << "the dialog has a copies box";
    box->setValue(copies);
}

// For 1, 2 and 3 copies, the print is shown to run as that many one-copy jobs, each into its own
// file. It also checks that no events run during the print, that the board is restored, and that
// the next dialog offers one copy again.
TEST_F(BoardPrinting, EachCopyIsAJobOfOneCopyAndTheDialogOffersOneCopyAfterwards) {
    for (int copies : {1, 2, 3}) {
        SCOPED_TRACE(copies);
        makePrinting();
        ASSERT_TRUE(DataMod->TableEmp->FindKey({"Greta", "Hansen"}));
        const BoardState before = boardState();
        std::vector<int> jobCopyCounts;
        int ticks = 0, ticksSeenByLaterJobs = 0;
        // JobStarting comes once per copy, numbered from 1. Each job's copy count is recorded, and
        // its output is sent to job-N.pdf.
        QObject::connect(printing.get(), &TBoardPrinting::JobStarting, printing.get(), [&](int copy) {
            EXPECT_EQ(copy, int(jobCopyCounts.size()) + 1);
            jobCopyCounts.push_back(printing->Printer()->copyCount());
            printing->Printer()->setOutputFileName(pdfPath(copy));
            // A tick that came now would run in the middle of the print if the loop ran events.
            ticksSeenByLaterJobs += ticks;
            QTimer::singleShot(0, [&] { ++ticks; });
        });
        print([&](QPrintDialog &dialog) {
            chooseCopies(dialog, copies);
            dialog.accept();
        });
        EXPECT_EQ(jobCopyCounts, std::vector<int>(copies, 1)) << "each job prints one copy";
        EXPECT_EQ(ticksSeenByLaterJobs, 0) << "no tick ran between the jobs";
        EXPECT_EQ(ticks, 0) << "no tick ran before the print was over";
        // Once the print is over, the queued single shots run, one per job.
        QCoreApplication::processEvents();
        EXPECT_EQ(ticks, copies);
        const QStringList layout = comparable(BoardPrintLines(kViewAll, kSortFirstLast, Now(), shownRows()));
        for (int job = 1; job <= copies; ++job) EXPECT_EQ(pdfLines(pdfPath(job)), layout) << "job " << job;
        // No job beyond the chosen copies wrote a file.
        EXPECT_FALSE(QFile::exists(pdfPath(copies + 1)));
        EXPECT_EQ(boardState(), before) << "the board is back on its row and follows the table";
        EXPECT_EQ(printing->Printer()->copyCount(), 1);

        int offered = 0;
        // A second dialog is opened only to read the copies it offers, then rejected.
        print([&](QPrintDialog &dialog) {
            offered = dialog.findChild<QSpinBox *>("copies")->value();
            dialog.reject();
        });
        EXPECT_EQ(offered, 1) << "the next print offers one copy";
        for (int job = 1; job <= copies; ++job) QFile::remove(pdfPath(job));
    }
}

TEST_F(BoardPrinting, CancelInThePrintDialogPrintsNothing) {
    makePrinting();
    const BoardState before = boardState();
    // Two copies chosen before a cancelled print must still be set afterwards.
    printing->Printer()->setCopyCount(2);
    int jobs = 0;
    QObject::connect(printing.get(), &TBoardPrinting::JobStarting, printing.get(), [&] { ++jobs; });
    print([](QPrintDialog &dialog) { dialog.reject(); });
    EXPECT_EQ(jobs, 0);
    EXPECT_FALSE(QFile::exists(pdfPath()));
    EXPECT_EQ(boardState(), before);
    EXPECT_EQ(printing->Printer()->copyCount(), 2) << "a cancel keeps the copies chosen before";
}

TEST_F(BoardPrinting, AnEmployeeEditInProgressIsNeitherPrintedOverNorPosted) {
    makePrinting();
    ASSERT_TRUE(DataMod->TableEmp->FindKey({"Ida", "Jensen"}));
    DataMod->TableEmp->Edit();
    DataMod->TableEmpEmpRemark->SetAsString("Not saved yet");
    bool dialogOpened = false;
    // Any modal dialog that opened would be closed and noted by this timer. If none opens,
    // processEvents after Print runs the timer and it finds none.
    QTimer::singleShot(0, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            dialogOpened = true;
            modal->close();
        }
    });
    printing->Print();
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialogOpened);
    EXPECT_EQ(DataMod->TableEmp->State(), zt::db::dsEdit);
    EXPECT_EQ(DataMod->TableEmpEmpRemark->AsString(), "Not saved yet");
    EXPECT_EQ(DataMod->TableEmpCalcName->AsString(), "Ida Jensen");
    EXPECT_FALSE(QFile::exists(pdfPath()));
    // The edit is cancelled so that TearDown meets the table in its normal state.
    DataMod->TableEmp->Cancel();
}

// Three faults, each with three copies chosen: an output file in a folder that does not exist, a
// failed page break, and a refused end of job. Each must give one message box after the board is
// restored, and leave no further job started.
TEST_F(BoardPrinting, APrinterThatFailsGivesAnErrorAfterTheBoardIsRestoredAndPrintsNoMoreCopies) {
    struct Case {
        const char *what;
        FaultyPrinter::Fault fault;
        bool missingFolder;
        QString message;
    } cases[] = {
        {"the job cannot start", FaultyPrinter::None, true, "Cannot start printing on"},
        {"a page cannot be started", FaultyPrinter::NewPage, false, "failed at page 2"},
        {"the job cannot be ended", FaultyPrinter::End, false, "failed at the end of the job"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        makePrinting(std::make_unique<FaultyPrinter>(c.fault));
        const QString target = c.missingFolder ? output.filePath("missing/board.pdf") : pdfPath();
        printing->Printer()->setOutputFileName(target);
        ASSERT_TRUE(DataMod->TableEmp->FindKey({"Ida", "Jensen"}));
        const BoardState before = boardState();
        int jobs = 0;
        QObject::connect(printing.get(), &TBoardPrinting::JobStarting, printing.get(), [&] {
            ++jobs;
            // A short page, so that the board needs a second one.
            if (c.fault == FaultyPrinter::NewPage)
                printing->Printer()->setPageMargins(QMarginsF(10, 10, 10, 700), QPageLayout::Point);
        });
        zt::ui::MessageBoxRecorder boxes;
        print([](QPrintDialog &dialog) {
            chooseCopies(dialog, 3);
            dialog.accept();
        });
        EXPECT_EQ(jobs, 1) << "no further copy";
        ASSERT_EQ(boxes.shown().size(), 1u) << "the user is told";
        EXPECT_TRUE(boxes.shown()[0].text.contains(c.message)) << boxes.shown()[0].text.toStdString();
        EXPECT_EQ(boardState(), before);
        EXPECT_EQ(printing->Printer()->copyCount(), 3) << "the failed copy is not counted as printed";
        QFile::remove(pdfPath());
    }
}

// Every family the font dialog lists must be fixed-pitch. Cancel keeps the font, OK takes DejaVu
// Sans Mono, and a later Cancel keeps that choice. The print then embeds that font and still
// matches the layout character for character.
TEST_F(BoardPrinting, FontDialogOffersFixedPitchFontsAndOnlyItsOkChangesTheFont) {
    makePrinting();
    const QFont initial = printing->PrintFont();
    // The printing font starts at 10 points.
    EXPECT_EQ(initial.pointSize(), 10);
    EXPECT_TRUE(QFontInfo(initial).fixedPitch());
    struct Case {
        bool ok;
        QString family;  // the printing font's family afterwards
    } cases[] = {{false, initial.family()}, {true, "DejaVu Sans Mono"}, {false, "DejaVu Sans Mono"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ok ? "OK" : "Cancel");
        zt::testing::OnNextModal<QFontDialog>([&](QFontDialog &dialog) {
            // The first list view in Qt's font dialog is taken as its family list.
            auto *families = dialog.findChild<QListView *>();
            ASSERT_NE(families, nullptr);
            ASSERT_GT(families->model()->rowCount(), 0);
            for (int row = 0; row < families->model()->rowCount(); ++row) {
                const QString family = families->model()->index(row, 0).data().toString();
                EXPECT_TRUE(QFontDatabase::isFixedPitch(family)) << family.toStdString();
            }
            // The dialog is set to 12 points, but only the family is checked afterwards.
            dialog.setCurrentFont(QFont("DejaVu Sans Mono", 12));
            c.ok ? dialog.accept() : dialog.reject();
        });
        printing->PrinterFont();
        EXPECT_EQ(printing->PrintFont().family(), c.family);
    }
    print();
    QProcess fonts;
    fonts.start("pdffonts", {pdfPath()});
    ASSERT_TRUE(fonts.waitForFinished(60000));
    EXPECT_TRUE(fonts.readAllStandardOutput().contains("DejaVuSansMono")) << "the board prints in the chosen font";
    EXPECT_EQ(pdfLines(pdfPath()), comparable(BoardPrintLines(kViewAll, kSortFirstLast, Now(), shownRows())));
}

TEST_F(BoardPrinting, PagesFollowTheChosenRangeAndOrder) {
    struct Case {
        const char *what;
        QString ranges;
        QPrinter::PageOrder order;
        std::vector<int> pages;  // the board's pages, in the order printed
    } cases[] = {
        {"all pages", "", QPrinter::FirstPageFirst, {1, 2, 3}},
        {"page 2 alone", "2", QPrinter::FirstPageFirst, {2}},
        {"last page first", "", QPrinter::LastPageFirst, {3, 2, 1}},
        {"a range reversed", "2-3", QPrinter::LastPageFirst, {3, 2}},
    };
    const QStringList layout = comparable(BoardPrintLines(kViewAll, kSortFirstLast, Now(), shownRows()));
    // The first case prints every page in order; its pages are kept as the reference for the later
    // cases.
    std::vector<QStringList> board;  // the pages of the whole board, from the first case
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        makePrinting();
        QObject::connect(printing.get(), &TBoardPrinting::JobStarting, printing.get(), [&] {
            QPrinter &printer = *printing->Printer();
            // A short page, so that the board takes three.
            const double height = printer.pageLayout().fullRect(QPageLayout::Point).height();
            printer.setPageMargins(QMarginsF(10, 10, 10, height - 130), QPageLayout::Point);
            // An empty string gives no ranges, and the first case expects every page from that.
            printer.setPageRanges(QPageRanges::fromString(c.ranges));
            printer.setPageOrder(c.order);
        });
        print();
        const std::vector<QStringList> pages = pdfPages(pdfPath());
        if (board.empty()) {
            board = pages;
            ASSERT_EQ(board.size(), 3u) << text(pdfLines(pdfPath()));
            EXPECT_EQ(pdfLines(pdfPath()), layout);
        }
        std::vector<QStringList> expected;
        // The expected pages are taken from the reference by their 1-based numbers, in the order
        // the case prints them.
        for (int page : c.pages) expected.push_back(board[page - 1]);
        EXPECT_EQ(pages, expected) << text(pdfLines(pdfPath()));
        QFile::remove(pdfPath());
    }
}

// Pictures of the two dialogs for a look by eye, into ZT_SCREENSHOT_DIR when it is set. With no printer
// installed, the print dialog offers a PDF file.
TEST_F(BoardPrinting, DialogScreenshots) {
    makePrinting();
    // Pictures go into the temporary output folder unless ZT_SCREENSHOT_DIR names another.
    const QString folder = qEnvironmentVariableIsSet("ZT_SCREENSHOT_DIR") ? qEnvironmentVariable("ZT_SCREENSHOT_DIR")
                                                                          : output.path();
    QDir().mkpath(folder);
    QStringList printers;
    print([&](QPrintDialog &dialog) {
        auto *box = dialog.findChild<QComboBox *>("printers");
        if (box)
            for (int i = 0; i < box->count(); ++i) printers << box->itemText(i);
        // Open the options, where the copies are chosen.
        for (auto *button : dialog.findChildren<QPushButton *>())
            if (button->text().contains("Options")) button->click();
        EXPECT_TRUE(dialog.grab().save(folder + "/print-dialog.png"));
        dialog.reject();
    });
    // The PDF entry is required only on a machine with no printers installed.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        EXPECT_TRUE(printers.join('|').contains("PDF")) << text(printers);
    }
    zt::testing::OnNextModal<QFontDialog>([&](QFontDialog &dialog) {
        EXPECT_TRUE(dialog.grab().save(folder + "/printer-font-dialog.png"));
        dialog.reject();
    });
    // PrinterFont opens the font dialog, which the step above captures and rejects.
    printing->PrinterFont();
    EXPECT_TRUE(QFile::exists(folder + "/print-dialog.png"));
    EXPECT_TRUE(QFile::exists(folder + "/printer-font-dialog.png"));
}

}  // namespace
