// The Holidays dialog over the board window, on both backends: what OK (Close) and Cancel leave stored,
// the blocked days of the date edit's calendar, the close query, who may change holidays, a failing load,
// and another client's holiday.

#include "OfficeDialogsFixture.h"

#include "controls/CalendarPopup.h"
#include "office/FormHolidays.h"
#include "settings/AppSettings.h"
#include "status/BoardTexts.h"
#include "ui/Form.h"

#include <QTest>
#include <functional>
#include <iostream>
#include <sstream>

using namespace zt::datetime;
using namespace zt::db;
using zt::testing::OnNextModal;
using zt::ui::TButton;

namespace zt::testing {
namespace {

TTable &holidays() { return *DataMod->TableHoliday; }

template <typename BackendT>
class HolidaysDialog : public OfficeDialogsTest<BackendT> {
protected:
    void SetUp() override {
        OfficeDialogsTest<BackendT>::SetUp();
        if (this->HasFatalFailure()) return;
        this->addHolidays(*this->database, {{"Founders", kToday - 14},
                                            {"Christmas", EncodeDate(2026, 12, 25)},
                                            {"Boxing Day", EncodeDate(2026, 12, 26)},
                                            {"New Year", EncodeDate(2027, 1, 1)}});
    }
    // Runs the dialog with the steps; the steps end it.
    void run(std::function<void(TFormHoliday &)> steps) {
        OnNextModal<TFormHoliday>([steps](TFormHoliday &d) {
            steps(d);
            // A step that failed fatally leaves the dialog open: end it, so that the test fails, not hangs.
            if (::testing::Test::HasFatalFailure()) {
                if (DataMod->TableHoliday->State() != dsBrowse) DataMod->TableHoliday->Cancel();
                d.ButtonClose->click();
            }
        });
        ShowHolidayForm(this->form);
        QApplication::processEvents();
    }
    static std::vector<TDateTime> blocked(const TFormHoliday &d) {
        const zt::controls::HolidayList &list = d.DBEditDate->Calendar()->Holidays();
        std::vector<TDateTime> days;
        for (int i = 0; i < list.count(); ++i) days.push_back(list.at(i));
        return days;
    }
    static bool findDay(TDateTime day) { return DataMod->TableHoliday->FindKey({day}); }
    // Insert: the calendar opens on the new row's date; Enter keeps it.
    static void insertNamed(TFormHoliday &d, const QString &name) {
        d.BitBtnHolidayInsert->click();
        auto *calendar = d.DBEditDate->Calendar();
        EXPECT_TRUE(calendar->isVisible()) << "the calendar opens at once";
        QTest::keyClick(calendar, Qt::Key_Return);
        EXPECT_FALSE(calendar->isVisible());
        DataMod->TableHolidayHolidayName->SetAsString(name);
    }
};
TYPED_TEST_SUITE(HolidaysDialog, BothBackends, BackendName);

const TDateTime kChristmas = EncodeDate(2026, 12, 25), kBoxing = EncodeDate(2026, 12, 26),
                kNewYear = EncodeDate(2027, 1, 1);

// Close is the dialog's OK; Cancel is the record button. Each case's steps end with Close.
TYPED_TEST(HolidaysDialog, CloseAndCancelWithAndWithoutEdits) {
    using Rows = std::vector<std::pair<TDateTime, QString>>;
    const Rows seeded{{kChristmas, "Christmas"}, {kBoxing, "Boxing Day"}, {kNewYear, "New Year"}};
    struct Case {
        const char *what;
        std::function<void(TFormHoliday &)> steps;  // before Close
        Rows stored;
        std::vector<TDateTime> blockedAtClose;
    };
    TDateTime inserted = 0;
    const Case cases[] = {
        {"nothing done", [](TFormHoliday &) {}, seeded, {kChristmas, kBoxing, kNewYear}},
        {"an insert posted",
         [&](TFormHoliday &d) {
             TestFixture::insertNamed(d, "Founders");
             inserted = DataMod->TableHolidayDay->AsDateTime();
             d.BitBtnHolidayPost->click();
         },
         {}, {}},
        {"an insert cancelled",
         [](TFormHoliday &d) {
             TestFixture::insertNamed(d, "Nothing");
             d.BitBtnHolidayCancel->click();
         },
         seeded, {kChristmas, kBoxing, kNewYear}},
        {"an edit posted",
         [](TFormHoliday &d) {
             ASSERT_TRUE(TestFixture::findDay(kBoxing));
             d.BitBtnHolidayEdit->click();
             EXPECT_EQ(d.ActiveControl(), d.DBEditDate);
             EXPECT_EQ(TestFixture::blocked(d), (std::vector<TDateTime>{kChristmas, kNewYear}))
                 << "the edited row's own date can be picked";
             DataMod->TableHolidayHolidayName->SetAsString("St Stephen");
             d.BitBtnHolidayPost->click();
         },
         {{kChristmas, "Christmas"}, {kBoxing, "St Stephen"}, {kNewYear, "New Year"}},
         {kChristmas, kBoxing, kNewYear}},
        {"an edit cancelled",
         [](TFormHoliday &d) {
             ASSERT_TRUE(TestFixture::findDay(kBoxing));
             d.BitBtnHolidayEdit->click();
             DataMod->TableHolidayHolidayName->SetAsString("St Stephen");
             d.BitBtnHolidayCancel->click();
         },
         seeded, {kChristmas, kBoxing, kNewYear}},
        {"a delete",
         [](TFormHoliday &d) {
             ASSERT_TRUE(TestFixture::findDay(kChristmas));
             d.BitBtnHolidayDelete->click();
         },
         {{kBoxing, "Boxing Day"}, {kNewYear, "New Year"}}, {kBoxing, kNewYear}},
    };
    this->openBoard();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        bool ran = false;
        std::vector<TDateTime> atClose;
        this->run([&](TFormHoliday &d) {
            ran = true;
            EXPECT_EQ(TestFixture::blocked(d), (std::vector<TDateTime>{kChristmas, kBoxing, kNewYear}))
                << "the past holiday is gone, the rest are blocked";
            c.steps(d);
            EXPECT_EQ(holidays().State(), dsBrowse);
            atClose = TestFixture::blocked(d);
            d.ButtonClose->click();
        });
        EXPECT_TRUE(ran);
        EXPECT_FALSE(FormHoliday.form) << "the dialog is gone from the rules";
        EXPECT_TRUE(this->boxes.shown().empty()) << "no question, no error";
        Rows expected = c.stored;
        std::vector<TDateTime> expectedBlocked = c.blockedAtClose;
        if (expected.empty()) {  // the posted insert: the seeded rows and the new one
            expected = seeded;
            expected.emplace_back(inserted, "Founders");
            expectedBlocked = {kChristmas, kBoxing, kNewYear, inserted};
        }
        EXPECT_EQ(this->storedHolidays(), expected);
        EXPECT_EQ(atClose, expectedBlocked);
        // The next opening starts from the stored rows again.
        auto other = this->connect();
        auto t = this->openTable(*other, kHolidayTable);
        while (!t->IsEmpty()) t->Delete();
        this->addHolidays(*other, {{"Christmas", kChristmas}, {"Boxing Day", kBoxing}, {"New Year", kNewYear}});
        holidays().Refresh();
        this->boxes.clear();
    }
}

// Closing with an insert or edit open asks; OK closes and gives it up, Cancel keeps the dialog as it was.
TYPED_TEST(HolidaysDialog, TheCloseQueryGuardsAPendingInsertOrEdit) {
    struct Case {
        bool insert;
        int answer;
        const char *question;
    } cases[] = {
        {true, zt::ui::IDOK, "New Holiday record will be lost."},
        {true, zt::ui::IDCANCEL, "New Holiday record will be lost."},
        {false, zt::ui::IDOK, "Changes to Holiday record will be lost."},
        {false, zt::ui::IDCANCEL, "Changes to Holiday record will be lost."},
    };
    const auto seeded = std::vector<std::pair<TDateTime, QString>>{
        {kChristmas, "Christmas"}, {kBoxing, "Boxing Day"}, {kNewYear, "New Year"}};
    this->openBoard();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.insert ? "insert " : "edit ") + (c.answer == zt::ui::IDOK ? "OK" : "Cancel"));
        this->boxes.clear();
        this->boxes.answerNext(c.answer);
        this->run([&](TFormHoliday &d) {
            if (c.insert) {
                TestFixture::insertNamed(d, "Pending");
            } else {
                ASSERT_TRUE(TestFixture::findDay(kNewYear));
                d.BitBtnHolidayEdit->click();
                DataMod->TableHolidayHolidayName->SetAsString("Pending");
            }
            const DataSetState state = holidays().State();
            d.Close();
            // The question comes once this step is over.
            if (c.answer == zt::ui::IDCANCEL) QTimer::singleShot(0, &d, [&d, state] {
                EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
                EXPECT_EQ(holidays().State(), state);
                EXPECT_TRUE(d.BitBtnHolidayPost->isEnabled());
                d.BitBtnHolidayCancel->click();
                d.ButtonClose->click();
            });
        });
        ASSERT_FALSE(this->boxes.shown().empty());
        const auto &box = this->boxes.shown().front();
        EXPECT_EQ(box.text, c.question);
        EXPECT_EQ(box.flags, zt::ui::MB_OKCANCEL | zt::ui::MB_ICONEXCLAMATION | zt::ui::MB_DEFBUTTON2);
        EXPECT_EQ(holidays().State(), dsBrowse) << "the pending change was given up";
        EXPECT_EQ(this->storedHolidays(), seeded);
        // An edit given up lets go of its lock.
        auto other = this->connect();
        auto t = this->openTable(*other, kHolidayTable, "Primary");
        ASSERT_TRUE(t->FindKey({kNewYear}));
        EXPECT_NO_THROW(t->Edit());
        t->Cancel();
    }
}

// Edit, pick the next free day, Post: the old date is released and the new one blocked. The calendar
// steps over the other holidays.
TYPED_TEST(HolidaysDialog, AnEditedDateMovesItsBlockedDay) {
    this->openBoard();
    this->run([&](TFormHoliday &d) {
        ASSERT_TRUE(TestFixture::findDay(kChristmas));
        d.BitBtnHolidayEdit->click();
        d.DBEditDate->DropDown();
        auto *calendar = d.DBEditDate->Calendar();
        ASSERT_TRUE(calendar->isVisible());
        QTest::keyClick(calendar, Qt::Key_Right);  // the 26th is a holiday: the 27th
        QTest::keyClick(calendar, Qt::Key_Return);
        EXPECT_EQ(DataMod->TableHolidayDay->AsDateTime(), EncodeDate(2026, 12, 27));
        d.BitBtnHolidayPost->click();
        EXPECT_EQ(TestFixture::blocked(d), (std::vector<TDateTime>{kBoxing, EncodeDate(2026, 12, 27), kNewYear}));
        d.ButtonClose->click();
    });
    EXPECT_EQ(this->storedHolidays(), (std::vector<std::pair<TDateTime, QString>>{
                                          {kBoxing, "Boxing Day"}, {EncodeDate(2026, 12, 27), "Christmas"},
                                          {kNewYear, "New Year"}}));
}

// Without the administrator the list can only be browsed and refreshed: the buttons are disabled and the
// grid keys do nothing. The administrator's keys act as the buttons.
TYPED_TEST(HolidaysDialog, TheGridKeysActAsTheirButtonsOnlyForTheAdministrator) {
    for (int user : {0, 3}) {
        SCOPED_TRACE(user == 0 ? "administrator" : "employee");
        this->openBoard(user);
        this->run([&](TFormHoliday &d) {
            const bool admin = user == 0;
            EXPECT_EQ(d.BitBtnHolidayInsert->isEnabled(), admin);
            EXPECT_EQ(d.BitBtnHolidayDelete->isEnabled(), admin);
            EXPECT_EQ(d.BitBtnHolidayEdit->isEnabled(), admin);
            EXPECT_TRUE(d.BitBtnHolidayRefresh->isEnabled());
            EXPECT_FALSE(d.BitBtnHolidayPost->isEnabled());
            EXPECT_FALSE(d.BitBtnHolidayCancel->isEnabled());
            EXPECT_FALSE(d.DBEditDate->CanModify());
            ASSERT_TRUE(TestFixture::findDay(kBoxing));
            QTest::keyClick(d.DBGridHoliday, Qt::Key_F2);
            EXPECT_EQ(holidays().State(), admin ? dsEdit : dsBrowse);
            if (admin) {
                EXPECT_TRUE(d.DBEditDate->CanModify());
                EXPECT_EQ(TestFixture::blocked(d), (std::vector<TDateTime>{kChristmas, kNewYear}));
                d.BitBtnHolidayCancel->click();
                EXPECT_EQ(TestFixture::blocked(d), (std::vector<TDateTime>{kChristmas, kBoxing, kNewYear}));
            }
            QTest::keyClick(d.DBGridHoliday, Qt::Key_Insert);
            EXPECT_EQ(holidays().State(), admin ? dsInsert : dsBrowse);
            if (admin) {
                QTest::keyClick(d.DBEditDate->Calendar(), Qt::Key_Escape);
                d.BitBtnHolidayCancel->click();
            }
            ASSERT_TRUE(TestFixture::findDay(kBoxing));
            QTest::keyClick(d.DBGridHoliday, Qt::Key_Delete);
            EXPECT_EQ(TestFixture::findDay(kBoxing), !admin);
            EXPECT_EQ(TestFixture::blocked(d).size(), admin ? 2u : 3u);
            d.ButtonClose->click();
        });
        EXPECT_EQ(this->storedHolidays().size(), user == 0 ? 2u : 3u);
        this->restart();
    }
}

// A post refused (no name) keeps the insert open and blocks nothing more; the dialog stays open.
TYPED_TEST(HolidaysDialog, ARefusedPostKeepsTheInsertOpen) {
    this->openBoard();
    this->run([&](TFormHoliday &d) {
        TestFixture::insertNamed(d, QString());
        d.BitBtnHolidayPost->click();
        EXPECT_EQ(holidays().State(), dsInsert);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(TestFixture::blocked(d).size(), 3u);
        d.BitBtnHolidayCancel->click();
        d.ButtonClose->click();
    });
    ASSERT_EQ(this->boxes.shown().size(), 1u) << "the error is shown";
    EXPECT_EQ(this->storedHolidays().size(), 3u);
}

// A day that another workstation made a holiday after the dialog opened is not blocked in its calendar:
// the table refuses it, in the program's words.
TYPED_TEST(HolidaysDialog, ADayAnotherWorkstationMadeAHolidayIsRefusedInTheProgramsWords) {
    this->openBoard();
    const TDateTime day = EncodeDate(2027, 1, 6);
    std::stringstream err;
    std::streambuf *const cerr = std::cerr.rdbuf(err.rdbuf());
    this->run([&](TFormHoliday &d) {
        this->addHolidays(*this->database, {{"Epiphany", day}});
        TestFixture::insertNamed(d, "Three Kings");
        DataMod->TableHolidayDay->SetAsDateTime(day);
        d.BitBtnHolidayPost->click();
        EXPECT_EQ(holidays().State(), dsInsert);
        d.BitBtnHolidayCancel->click();
        d.ButtonClose->click();
    });
    std::cerr.rdbuf(cerr);
    ASSERT_EQ(this->boxes.shown().size(), 1u);
    EXPECT_EQ(this->boxes.shown()[0].text, QStringLiteral("There is already a holiday on %1.").arg(DateAloneText(day)));
    EXPECT_TRUE(QString::fromStdString(err.str()).contains("zentary: Table holiday already has a record with the same Day."))
        << err.str();
}

// An edit or delete refused because another client edits the row changes nothing: the row stays blocked
// and the dialog stays as it was.
TYPED_TEST(HolidaysDialog, ARowHeldElsewhereStaysBlocked) {
    this->openBoard();
    auto other = this->connect();
    auto held = this->openTable(*other, kHolidayTable, "Primary");
    ASSERT_TRUE(held->FindKey({kBoxing}));
    held->Edit();
    this->run([&](TFormHoliday &d) {
        for (TButton *button : {d.BitBtnHolidayEdit, d.BitBtnHolidayDelete}) {
            SCOPED_TRACE(button->objectName().toStdString());
            ASSERT_TRUE(TestFixture::findDay(kChristmas));
            d.BitBtnHolidayEdit->click();  // the edit of another row moves the old day
            d.BitBtnHolidayCancel->click();
            ASSERT_TRUE(TestFixture::findDay(kBoxing));
            button->click();
            EXPECT_EQ(holidays().State(), dsBrowse);
            if (button == d.BitBtnHolidayEdit) {
                EXPECT_EQ(d.FOldDay, kChristmas) << "kept for a later cancel";
            }
            EXPECT_EQ(TestFixture::blocked(d), (std::vector<TDateTime>{kChristmas, kBoxing, kNewYear}));
            EXPECT_TRUE(d.BitBtnHolidayInsert->isEnabled());
        }
        d.ButtonClose->click();
    });
    EXPECT_EQ(this->boxes.shown().size(), 2u) << "each refusal is shown";
    held->Cancel();
    EXPECT_EQ(this->storedHolidays().size(), 3u);
}

// A load that fails (another client holds a past holiday) leaves no dialog behind, open or not.
TYPED_TEST(HolidaysDialog, AFailingLoadLeavesNoDialogBehind) {
    this->openBoard();
    auto other = this->connect();
    auto held = this->openTable(*other, kHolidayTable, "Primary");
    held->First();
    held->Edit();
    const int forms = zt::ui::FormCount();
    EXPECT_THROW(ShowHolidayForm(this->form), RecordLockedError);
    QApplication::processEvents();
    EXPECT_EQ(zt::ui::FormCount(), forms);
    EXPECT_TRUE(this->form->template findChildren<TFormHoliday *>().isEmpty());
    EXPECT_FALSE(FormHoliday.form);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    held->Cancel();

    // Once the lock is gone the dialog opens as usual.
    bool ran = false;
    this->run([&](TFormHoliday &d) {
        ran = true;
        d.ButtonClose->click();
    });
    EXPECT_TRUE(ran);
}

// Another client's new holiday is blocked here once the dialog is opened again, not while it is open.
TYPED_TEST(HolidaysDialog, AnotherClientsHolidayIsBlockedAtTheNextOpening) {
    this->openBoard();
    auto other = this->connect();
    const TDateTime added = EncodeDate(2026, 12, 31);
    this->run([&](TFormHoliday &d) {
        this->addHolidays(*other, {{"Year's End", added}});
        d.BitBtnHolidayRefresh->click();
        EXPECT_TRUE(TestFixture::findDay(added)) << "the list shows it";
        EXPECT_EQ(TestFixture::blocked(d), (std::vector<TDateTime>{kChristmas, kBoxing, kNewYear}));
        d.ButtonClose->click();
    });
    auto more = this->connect();
    this->addHolidays(*more, {{"Epiphany", EncodeDate(2027, 1, 6)}});
    this->run([&](TFormHoliday &d) {
        EXPECT_EQ(TestFixture::blocked(d),
                  (std::vector<TDateTime>{kChristmas, kBoxing, added, kNewYear, EncodeDate(2027, 1, 6)}));
        d.ButtonClose->click();
    });
}

// The dialog opens again with the size it had when it was closed, whichever size that was.
TYPED_TEST(HolidaysDialog, KeepsItsSize) {
    this->openBoard();
    this->template expectKeepsItsSize<TFormHoliday>([this](auto steps) { this->run(steps); }, QStringLiteral("Holiday"));
}

}  // namespace
}  // namespace zt::testing
