/*
 * Tests of the data-aware date and time edits against a SQLite table: what they show for the
 * current record, what they write into the field while their popup is open, and how a refused
 * write is reported. The fixture creates the three-row table under scoped XDG directories, links
 * it to a data source and keeps its Day and At fields for direct checks. The edits follow the
 * field as the record changes but write only steps made in an open popup; Esc writes back the
 * value the popup opened with, and values set from code are not written. A second table reading
 * the row shows what Post stored.
 */
#include "controls/CalendarPopup.h"
#include "controls/DBDateEdit.h"
#include "controls/DBTimeEdit.h"
#include "controls/TimePopup.h"
#include "ControlsTesting.h"
#include "db/Database.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "db/Table.h"
#include "TestEnvironment.h"

using namespace zt::controls;
using namespace zt::datetime;
using namespace zt::db;
using zt::testing::ControlsTest;

namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

// A table of three rows in name order: "Eve" (24 Dec, 9:30), "Gap" (no day, no time stored), "Xmas" (25 Dec, 14:15).
class DataAwareEditTest : public ControlsTest {
protected:
    // EnsureTable creates the table with three rows: one normal record, one with neither date
    // field stored, and a second normal record.
    DataAwareEditTest() {
        ConnectionParams params;
        params.sqlitePath = dirs_.dataHome() + QStringLiteral("/controls.db");
        db_.Open(params);
        const TableDef def{QStringLiteral("outing"),
                           {{QStringLiteral("Name"), FieldType::String, 20},
                            {QStringLiteral("Day"), FieldType::DateTime, 0},
                            {QStringLiteral("At"), FieldType::DateTime, 0}},
                           {{QStringLiteral("ByName"), {QStringLiteral("Name")}}}};
        db_.EnsureTable(def, {{{QStringLiteral("Name"), QStringLiteral("Eve")},
                               {QStringLiteral("Day"), D(2026, 12, 24)},
                               {QStringLiteral("At"), EncodeTime(9, 30)}},
                              {{QStringLiteral("Name"), QStringLiteral("Gap")}},
                              {{QStringLiteral("Name"), QStringLiteral("Xmas")},
                               {QStringLiteral("Day"), D(2026, 12, 25)},
                               {QStringLiteral("At"), EncodeTime(14, 15)}}});
        // The browsing table declares only the fields used and opens on ByName, so Next and Last
        // walk Eve, Gap, Xmas in that order.
        table_ = std::make_unique<TTable>(&db_);
        table_->SetTableName(QStringLiteral("outing"));
        table_->SetIndexName(QStringLiteral("ByName"));
        table_->AddField(QStringLiteral("Name"), FieldType::String, 20);
        day_ = table_->AddField(QStringLiteral("Day"), FieldType::DateTime);
        at_ = table_->AddField(QStringLiteral("At"), FieldType::DateTime);
        table_->Open();
        source_.SetDataSet(table_.get());
    }
    // Detaching the data source first leaves it no pointer to the table reset on the next line.
    ~DataAwareEditTest() override {
        source_.SetDataSet(nullptr);
        table_.reset();
    }

    // Reads the row again from the database.
    QVariant Stored(const QString &name, const QString &column) {
        // It opens on the same ByName index so FindKey can look the row up by name; the
        // expectation fails if the name is missing.
        TTable t(&db_);
        t.SetTableName(QStringLiteral("outing"));
        t.SetIndexName(QStringLiteral("ByName"));
        t.AddField(QStringLiteral("Name"), FieldType::String, 20);
        TField *f = t.AddField(column, FieldType::DateTime);
        t.Open();
        EXPECT_TRUE(t.FindKey({name}));
        return f->Value();
    }

    zt::testing::ScopedXdgDirs dirs_;
    TDatabase db_;
    std::unique_ptr<TTable> table_;
    TDataSource source_;
    TField *day_ = nullptr;
    TField *at_ = nullptr;
};

}  // namespace

// The fixture's 12-hour clock gives the AM/PM text; the edit follows the record on each Next, and
// after Close the text empties while Time keeps the last record's value.
TEST_F(DataAwareEditTest, TimeEditShowsTheFieldOfTheCurrentRecord) {
    auto *edit = MakeEdit<TDBTimeEdit>();
    EXPECT_EQ(edit->text(), QString()) << "no data source";
    edit->SetDataSource(&source_);
    EXPECT_EQ(edit->text(), QString()) << "no field name";
    edit->SetDataField(QStringLiteral("At"));
    EXPECT_EQ(edit->text(), QStringLiteral("9:30 AM"));
    table_->Next();
    EXPECT_EQ(edit->text(), QStringLiteral("12:00 AM")) << "a null field shows midnight";
    table_->Next();
    EXPECT_EQ(edit->text(), QStringLiteral("2:15 PM"));
    EXPECT_EQ(table_->State(), dsBrowse) << "showing writes nothing back";
    table_->Close();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_DOUBLE_EQ(edit->Time(), EncodeTime(14, 15)) << "the value stays when the field goes";
}

// In the popup Up adds an hour, Right moves to the minutes and Up there adds five, each step
// written straight into the field of the record in edit state: 9:30 becomes 10:30, then 10:35.
// Down and Return later leave 8:30, which Post stores.
TEST_F(DataAwareEditTest, TimeEditWritesEveryStepWhileItsPopupIsOpen) {
    auto *edit = MakeEdit<TDBTimeEdit>();
    edit->SetDataSource(&source_);
    edit->SetDataField(QStringLiteral("At"));
    table_->Edit();
    edit->SetTime(EncodeTime(10, 0));
    EXPECT_DOUBLE_EQ(at_->AsDateTime(), EncodeTime(9, 30)) << "a value set from code is not written";
    edit->SetTime(EncodeTime(9, 30));

    edit->DropDown();
    TqdTimePopup *popup = edit->TimePopup();
    QTest::keyClick(popup, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(at_->AsDateTime(), EncodeTime(10, 30));
    QTest::keyClick(popup, Qt::Key_Right);
    QTest::keyClick(popup, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(at_->AsDateTime(), EncodeTime(10, 35));
    EXPECT_EQ(edit->text(), QStringLiteral("10:35 AM"));

    // Changes of the field meanwhile come from the popup; the edit does not follow others.
    at_->SetAsDateTime(EncodeTime(18, 0));
    EXPECT_DOUBLE_EQ(edit->Time(), EncodeTime(10, 35));

    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_DOUBLE_EQ(at_->AsDateTime(), EncodeTime(9, 30)) << "Esc writes the opening value back";

    edit->DropDown();
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    table_->Post();
    EXPECT_DOUBLE_EQ(Stored(QStringLiteral("Eve"), QStringLiteral("At")).toDouble(), EncodeTime(8, 30));
    EXPECT_EQ(edit->text(), QStringLiteral("8:30 AM"));
}

// The format gives an upper-case short day and month name, the day, a quoted apostrophe and the
// two-digit year. The Gap row reads back as a date while a field cleared in edit state shows empty
// text, and an unknown field name empties the text too.
TEST_F(DataAwareEditTest, DateEditShowsTheFieldOfTheCurrentRecord) {
    auto *edit = MakeEdit<TDBDateEdit>();
    edit->SetDateFormat(QStringLiteral("ddd mmmdd \"'\"yy"));
    EXPECT_EQ(edit->text(), QString()) << "no data source";
    edit->SetDataSource(&source_);
    edit->SetDataField(QStringLiteral("Day"));
    EXPECT_EQ(edit->text(), QStringLiteral("THU DEC24 '26"));
    table_->Next();
    EXPECT_EQ(edit->text(), QStringLiteral("SUN SEP14 '69")) << "a date stored as null reads as the no-return date";
    table_->Edit();
    day_->Clear();
    EXPECT_EQ(edit->text(), QString()) << "a null field shows empty text";
    table_->Cancel();
    table_->Last();
    EXPECT_EQ(edit->text(), QStringLiteral("FRI DEC25 '26"));
    EXPECT_EQ(table_->State(), dsBrowse);
    edit->SetDataField(QStringLiteral("Nothing"));
    EXPECT_EQ(edit->text(), QString()) << "a field the table lacks";
}

// With 25 December a holiday, Right from the 24th lands on the 26th and PageDown moves a month to
// 26 January. A click outside at (−5, −5) closes the calendar keeping the stepped date, unlike
// Esc, so Post stores 23 December.
TEST_F(DataAwareEditTest, DateEditWritesEveryStepWhileItsCalendarIsOpen) {
    auto *edit = MakeEdit<TDBDateEdit>();
    edit->SetDataSource(&source_);
    edit->SetDataField(QStringLiteral("Day"));
    edit->AddHoliday(D(2026, 12, 25));
    table_->Edit();
    edit->DropDown();
    TqdCalendarPopup *popup = edit->Calendar();
    QTest::keyClick(popup, Qt::Key_Right);
    EXPECT_EQ(day_->AsDateTime(), D(2026, 12, 26)) << "over the holiday";
    QTest::keyClick(popup, Qt::Key_PageDown);
    EXPECT_EQ(day_->AsDateTime(), D(2027, 1, 26));
    day_->SetAsDateTime(D(2030, 1, 1));
    EXPECT_EQ(edit->Date(), D(2027, 1, 26)) << "no notice followed while the calendar is open";
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_EQ(day_->AsDateTime(), D(2026, 12, 24)) << "Esc writes the opening date back";

    edit->DropDown();
    QTest::keyClick(popup, Qt::Key_Left);
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_FALSE(popup->isVisible());
    table_->Post();
    EXPECT_EQ(Stored(QStringLiteral("Eve"), QStringLiteral("Day")).toDouble(), D(2026, 12, 23));

    edit->SetDate(D(2026, 1, 1));
    EXPECT_EQ(day_->AsDateTime(), D(2026, 12, 23)) << "a date set from code is not written";
}

// The table never enters edit state, so every write the popup attempts throws; the exception
// reaches the application's handler with the edit as sender while the text and the popup still
// follow the step. Each edit records exactly two, one for the Up step and one for the write-back
// on Esc, and the fields keep their stored values.
TEST_F(DataAwareEditTest, AWriteTheTableRefusesReachesTheExceptionHandlerAndThePopupGoesOn) {
    zt::testing::ExceptionRecorder errors;
    auto *time = MakeEdit<TDBTimeEdit>();
    auto *date = new TDBDateEdit(Form());
    date->move(20, 60);
    date->show();
    time->SetDataSource(&source_);
    time->SetDataField(QStringLiteral("At"));
    date->SetDataSource(&source_);
    date->SetDataField(QStringLiteral("Day"));
    struct Edit {
        TDateTimeEdit *edit;
        std::function<QWidget *()> popup;
    } edits[] = {{time, [time] { return time->TimePopup(); }}, {date, [date] { return date->Calendar(); }}};
    // The table stays in browse state: each write into the field fails.
    for (const Edit &e : edits) {
        // SCOPED_TRACE names the edit's class in each failure, and clearing the errors starts each
        // edit's count at zero.
        SCOPED_TRACE(e.edit->metaObject()->className());
        errors.seen.clear();
        const QString opening = e.edit->text();
        e.edit->DropDown();
        QTest::keyClick(e.popup(), Qt::Key_Up);
        EXPECT_NE(e.edit->text(), opening);
        QTest::keyClick(e.popup(), Qt::Key_Escape);
        EXPECT_FALSE(e.popup()->isVisible()) << "Esc closes the popup although the write failed";
        EXPECT_EQ(e.edit->text(), opening);
        ASSERT_EQ(errors.seen.size(), 2u) << "the step and Esc";
        for (const auto &error : errors.seen) {
            EXPECT_EQ(error.sender, e.edit);
            EXPECT_NE(error.message.find("not in edit or insert mode"), std::string::npos) << error.message;
        }
    }
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_DOUBLE_EQ(at_->AsDateTime(), EncodeTime(9, 30));
    EXPECT_EQ(day_->AsDateTime(), D(2026, 12, 24));
}
