// The Select Recipients dialog and the sending flow on both backends: what the source list offers, how
// the copy, find, order and delete work, and the argument vector a stand-in xdg-email records for groups,
// <All>, duplicates and employees without an address.
#include "mail/FormSendMail.h"
#include "mail/SendMailToEmployees.h"

#include "DataModFixture.h"
#include "StandInMailer.h"
#include "WidgetTesting.h"

#include "data/DatabaseSchema.h"
#include "mapi/KorlMapi.h"
#include "settings/AppSettings.h"
#include "ui/MessageBox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

// Lists print as their texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
// gtest finds PrintTo through argument-dependent lookup, so these overloads sit in Qt's namespace.
// With them, a failing comparison prints the lists as quoted texts.
inline void PrintTo(const QStringList &list, std::ostream *os) {
    *os << '{';
    for (const QString &text : list) {
        PrintTo(text, os);
        *os << ' ';
    }
    *os << '}';
}
QT_END_NAMESPACE

using namespace zt::db;
using zt::testing::OnNextModal;
using zt::testing::ScopedEnvironmentVariable;
using zt::testing::StandInMailer;

namespace {

// One employee row for seedOffice: a key, first and last names as UTF-8, and an address, which is
// empty for no address.
struct Person {
    int key;
    const char *first, *last, *eMail;
};

// All item texts, in display order.
QStringList textsOf(const QListWidget *list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

// Texts of the selected items, in list order rather than in the order they were selected.
QStringList selectedOf(const QListWidget *list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) texts << list->item(i)->text();
    return texts;
}

// Clears the selection, then selects every item whose text is in texts. Texts not in the list are
// passed over.
void selectOnly(QListWidget *list, const QStringList &texts) {
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i)
        if (texts.contains(list->item(i)->text())) list->item(i)->setSelected(true);
}

// Records the logon flags of each sending, and sends through the stand-in.
struct LogonRecorder : zt::mapi::MailSystem {
    // Not owned; it points at the test's vector, which outlives every sending.
    std::vector<zt::mapi::ULONG> *flags;
    explicit LogonRecorder(std::vector<zt::mapi::ULONG> *f) : flags(f) {}
    zt::mapi::ULONG Logon(std::uintptr_t, const std::string &, const std::string &, zt::mapi::ULONG f,
                          zt::mapi::LHANDLE &session) override {
        // Records the flags, then hands back session 1 with status 0, so the flow goes on to
        // SendMail.
        flags->push_back(f);
        session = 1;
        return 0;
    }
    zt::mapi::ULONG Logoff(zt::mapi::LHANDLE, std::uintptr_t, zt::mapi::ULONG) override { return 0; }
    zt::mapi::SendResult SendMail(zt::mapi::LHANDLE, std::uintptr_t, const zt::mapi::MapiMessage &,
                                  zt::mapi::ULONG) override {
        // A value-initialised result; the test only looks at the logon flags.
        return {};
    }
};

class SendMail : public zt::testing::DataModTest {
protected:
    void SetUp() override {
        DataModTest::SetUp();
        // A skipped or failed base setup stops here, before PATH is changed.
        if (IsSkipped() || HasFatalFailure()) return;
        path_ = std::make_unique<ScopedEnvironmentVariable>("PATH", mailer_.folder().toUtf8().constData());
    }

    // Groups Sales (1), Support (2), All (3) and Nobody (4); Cy has no address; "ann LEE" has the same
    // name as Ann Lee, letter case aside, and a higher key.
    void seedOffice(const std::vector<Person> &more = {}) {
        // Group 3 is named All, which the flow treats as the <All> entry, as a case below shows.
        insertRows(kGroupTable, {{{"GroupName", "Sales"}, {"GroupKey", 1}},
                                 {{"GroupName", "Support"}, {"GroupKey", 2}},
                                 {{"GroupName", "All"}, {"GroupKey", 3}},
                                 {{"GroupName", "Nobody"}, {"GroupKey", 4}}});
        std::vector<Person> people{{1, "Ann", "Lee", "ann@example.com"},
                                   {2, "Bo", "Dahl", "bo@example.com"},
                                   {3, "Cy", "Noaddr", ""},
                                   {4, "ann", "LEE", "annie@example.com"},
                                   {5, "Sean", "O'Brien", "sean@example.com"},
                                   {6, "Zoë", "Ångström", "zoe@example.com"},
                                   {7, "Jo \"J\"", "<Kay>, Jr", "jo@example.com"}};
        // Extra people from a test follow the seven; the tests below give them keys from 8 up.
        people.insert(people.end(), more.begin(), more.end());
        std::vector<QVariantMap> rows;
        for (const Person &p : people)
            rows.push_back(employee(p.key, QString::fromUtf8(p.first), QString::fromUtf8(p.last), "In", 0, 0,
                                    {{"EmpEMail", QString::fromUtf8(p.eMail)}}));
        insertRows(kEmployeeTable, rows);
        std::vector<QVariantMap> members;
        // Sales holds Ann Lee, Bo Dahl, Cy without an address, and the second ann LEE. Support
        // holds Bo Dahl and Sean. Nobody holds only Cy, so none of its members has an address.
        // Group 3, All, has no member rows.
        for (auto [group, emp] : std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 2}, {2, 5}, {4, 3}})
            members.push_back({{"GroupKey", group}, {"EmpKey", emp}});
        insertRows(kEmpGroupTable, members);
        openDataMod();
    }

    // Runs the flow; steps drive the dialog, then the flow's deferred release is let through.
    void run(std::function<void(TFormSendMail &)> steps, const QString &index = "FirstName",
             const MailSystemFactory &system = {}) {
        // ran shows that a flow never reached its dialog.
        bool ran = false;
        OnNextModal<TFormSendMail>([&](TFormSendMail &d) {
            ran = true;
            steps(d);
        });
        // The index names the employee ordering, FirstName or LastName; the system factory is
        // empty unless a test passes its logon recorder.
        SendMailToEmployees(nullptr, index, system);
        EXPECT_TRUE(ran);
        // Whatever closed the dialog, the flow leaves its global form pointer null once it
        // returns.
        EXPECT_EQ(FormSendMail, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The recipients of the only run, after "--utf8".
    QStringList recipientsSent() {
        // Element 0 of a run is the program, element 1 must be --utf8, and the rest are the
        // recipient arguments.
        const auto runs = mailer_.runs();
        EXPECT_EQ(runs.size(), 1u);
        // With no run, a one-element marker list makes the caller's comparison fail instead of
        // reading past the end.
        if (runs.empty()) return {"no run"};
        EXPECT_EQ(runs[0].value(1), "--utf8");
        return runs[0].mid(2);
    }

    StandInMailer mailer_;
    std::unique_ptr<ScopedEnvironmentVariable> path_;
};

// Cy has no address and is absent. ann LEE equals Ann Lee once letter case is set aside and
// appears only once. Every group appears, Nobody included, although none of its members has an
// address.
TEST_P(SendMail, SourceListHoldsEveryGroupAndEachAddressedNameOnce) {
    seedOffice();
    QStringList firstLast, lastFirst, caption;
    run([&](TFormSendMail &d) {
        firstLast = textsOf(d.ListBoxSource);
        caption << d.PanelView->text() << selectedOf(d.ListBoxSource);
        d.ButtonCancel->click();
    });
    run([&](TFormSendMail &d) {
        lastFirst = textsOf(d.ListBoxSource);
        caption << d.PanelView->text();
        d.ButtonCancel->click();
    }, "LastName");
    EXPECT_EQ(firstLast, (QStringList{"<All>", "<Nobody>", "<Sales>", "<Support>", "Ann Lee", "Bo Dahl",
                                      "Jo \"J\" <Kay>, Jr", "Sean O'Brien", "Zoë Ångström"}));
    // In last-first order, "<Kay>, Jr, Jo \"J\"" begins with '<' and so sorts among the groups,
    // between <All> and <Nobody>.
    EXPECT_EQ(lastFirst, (QStringList{"<All>", "<Kay>, Jr, Jo \"J\"", "<Nobody>", "<Sales>", "<Support>",
                                      "Dahl, Bo", "Lee, Ann", "O'Brien, Sean", "Ångström, Zoë"}));
    // The panel caption names the order in use, and in the first run <All>, the first entry,
    // starts out selected.
    EXPECT_EQ(caption, (QStringList{" &View: First Last", "<All>", " &View: Last, First"}));
    EXPECT_TRUE(mailer_.runs().empty()) << "Cancel sends nothing";
}

TEST_P(SendMail, GroupsExpandIntoTheirAddressedMembersOncePerList) {
    seedOffice();
    struct Case {
        const char *what;
        QStringList to, cc;
        QStringList sent;
    } cases[] = {
        {"a group: the member without an address and the second Ann Lee are left out",
         {"<Sales>"}, {},
         {"--to", "\"Ann Lee\" <ann@example.com>", "--to", "\"Bo Dahl\" <bo@example.com>"}},
        {"a person directly and through groups: once per list, in both lists",
         {"<Sales>", "Bo Dahl"}, {"<Support>", "Bo Dahl"},
         {"--to", "\"Ann Lee\" <ann@example.com>", "--to", "\"Bo Dahl\" <bo@example.com>",
          "--cc", "\"Bo Dahl\" <bo@example.com>", "--cc", "\"Sean O'Brien\" <sean@example.com>"}},
        {"<All> in CC: every listed employee, in the sorted order; names reach the composer as typed",
         {}, {"<All>"},
         {"--cc", "\"Ann Lee\" <ann@example.com>", "--cc", "\"Bo Dahl\" <bo@example.com>",
          "--cc", "\"Jo \\\"J\\\" <Kay>, Jr\" <jo@example.com>", "--cc", "\"Sean O'Brien\" <sean@example.com>",
          "--cc", "\"Zoë Ångström\" <zoe@example.com>"}},
        {"the group named All is the All entry",
         {"<All>", "<Support>"}, {},
         {"--to", "\"Ann Lee\" <ann@example.com>", "--to", "\"Bo Dahl\" <bo@example.com>",
          "--to", "\"Jo \\\"J\\\" <Kay>, Jr\" <jo@example.com>", "--to", "\"Sean O'Brien\" <sean@example.com>",
          "--to", "\"Zoë Ångström\" <zoe@example.com>"}},
        {"a group whose members have no address: the composer opens with no recipients", {"<Nobody>"}, {}, {}},
    };
    for (const Case &c : cases) {
        StandInMailer mailer;
        ScopedEnvironmentVariable path("PATH", mailer.folder().toUtf8().constData());
        zt::ui::MessageBoxRecorder boxes;
        run([&](TFormSendMail &d) {
            selectOnly(d.ListBoxSource, c.to);
            // A button is clicked only when the case has texts for that list, so an empty list
            // gets no copy.
            if (!c.to.isEmpty()) d.ButtonTo->click();
            selectOnly(d.ListBoxSource, c.cc);
            if (!c.cc.isEmpty()) d.ButtonCC->click();
            d.ButtonOK->click();
        });
        const auto runs = mailer.runs();
        ASSERT_EQ(runs.size(), 1u) << c.what;
        EXPECT_EQ(runs[0], QStringList({mailer.program(), "--utf8"}) + c.sent) << c.what;
        // No box means neither a refusal nor a composer failure, even in the <Nobody> case, where
        // there is no recipient at all.
        EXPECT_TRUE(boxes.shown().empty()) << c.what;
    }
}

TEST_P(SendMail, OkWithEmptyListsCancelAndCloseSendNothingAndStoreTheSettings) {
    seedOffice();
    // The four ends are OK with both lists empty, Cancel, Escape and closing the window. Each must
    // send nothing and still store the dialog's size.
    const std::function<void(TFormSendMail &)> ends[] = {
        [](TFormSendMail &d) { d.ButtonOK->click(); },
        [](TFormSendMail &d) { d.ButtonTo->click(); d.ButtonCancel->click(); },
        [](TFormSendMail &d) { d.ButtonTo->click(); QTest::keyClick(&d, Qt::Key_Escape); },
        [](TFormSendMail &d) { d.ButtonTo->click(); d.close(); },
    };
    int width = 400;
    for (const auto &end : ends) {
        // The width is zeroed first so that each run must write it anew. The width grows by one
        // per run, 401 to 404, so a value left over from an earlier run fails.
        WriteAppInteger("Mail\\Width", 0);
        run([&](TFormSendMail &d) {
            d.resize(++width, 420);
            end(d);
        });
        EXPECT_EQ(ReadAppInteger("Mail\\Width", 0), width);
        EXPECT_EQ(ReadAppInteger("Mail\\Height", 0), 420);
    }
    EXPECT_TRUE(mailer_.runs().empty());
    // The stored size comes back.
    QSize shown;
    // The fifth run opens at the size the fourth run stored, 404 by 420.
    run([&](TFormSendMail &d) {
        shown = d.size();
        d.ButtonCancel->click();
    });
    EXPECT_EQ(shown, QSize(width, 420));
}

TEST_P(SendMail, UseDefaultProfileAddsTheDefaultFlagAndIsRemembered) {
    seedOffice();
    std::vector<zt::mapi::ULONG> flags;
    const MailSystemFactory recorder = [&] { return std::make_unique<LogonRecorder>(&flags); };
    std::vector<bool> shownChecked;
    // The box starts out checked and then shows what the previous run left. So setting false,
    // true, true makes the box show true, false, true on opening, and the stored setting reads 0,
    // 1, 1.
    for (bool check : {false, true, true}) {
        run([&](TFormSendMail &d) {
            shownChecked.push_back(d.CheckBoxDefault->isChecked());
            d.CheckBoxDefault->setChecked(check);
            d.ButtonTo->click();  // <All>, the first entry, is selected
            d.ButtonOK->click();
        }, "FirstName", recorder);
        EXPECT_EQ(ReadAppInteger("Mail\\Default Profile", -1), check ? 1 : 0);
    }
    EXPECT_EQ(shownChecked, (std::vector<bool>{true, false, true}));  // checked by default
    // The unchecked run logs on with 0x1 and each checked run with 0x41, so checking adds the 0x40
    // bit.
    EXPECT_EQ(flags, (std::vector<zt::mapi::ULONG>{0x1, 0x41, 0x41}));
}

TEST_P(SendMail, AFailingComposerGivesTheWarning) {
    seedOffice();
    StandInMailer failing(4);
    ScopedEnvironmentVariable path("PATH", failing.folder().toUtf8().constData());
    zt::ui::MessageBoxRecorder boxes;
    run([](TFormSendMail &d) {
        d.ButtonTo->click();
        d.ButtonOK->click();
    });
    EXPECT_EQ(failing.runs().size(), 1u);
    ASSERT_EQ(boxes.shown().size(), 1u);
    const auto &box = boxes.shown()[0];
    EXPECT_TRUE(box.text.contains(failing.program())) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("exit status 4")) << box.text.toStdString();
    EXPECT_EQ(box.flags & 0xF0u, unsigned(zt::ui::MB_ICONEXCLAMATION));
}

// The watch of a starting composer does not stop the program: timers fire and windows paint while it
// starts, and its failure within the watch is still reported. The stand-in fails once the test's timer
// has seen a paint after its start, and starts up for longer than the watch when that never comes.
TEST_P(SendMail, TimersAndPaintingGoOnWhileTheComposerStartsAndItsFailureIsReported) {
    seedOffice();
    QTemporaryDir dir;
    const QString signal = dir.filePath("painted");
    // The script waits in 0.05 s steps, at most 200 of them, for the signal file. Without the file
    // it execs a 10 s sleep, so it outlasts the watch.
    StandInMailer slow(4, QStringLiteral("i=0; while [ ! -e '%1' ] && [ $i -lt 200 ]; do /bin/sleep 0.05; i=$((i+1)); done\n"
                                         "[ -e '%1' ] || exec /bin/sleep 10")
                              .arg(signal));
    ScopedEnvironmentVariable path("PATH", slow.folder().toUtf8().constData());
    zt::ui::MessageBoxRecorder boxes;
    // Counts paint events and draws nothing.
    struct Probe : QWidget {
        int paints = 0;
        void paintEvent(QPaintEvent *) override { ++paints; }
    } probe;
    probe.resize(50, 50);
    probe.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&probe));
    int paintsAtStart = -1;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        probe.update();
        if (slow.runs().empty()) return;  // the composer has not started yet
        if (paintsAtStart < 0) paintsAtStart = probe.paints;
        else if (probe.paints > paintsAtStart) QFile(signal).open(QIODevice::WriteOnly);
    });
    run([&](TFormSendMail &d) {
        d.ButtonTo->click();
        // The timer starts before OK, so it is already ticking when the composer is started.
        timer.start();
        d.ButtonOK->click();
    });
    // The signal file exists only if a tick saw a paint after the composer started.
    EXPECT_TRUE(QFile::exists(signal)) << "the timer ran and the window painted while the composer started";
    ASSERT_EQ(boxes.shown().size(), 1u) << "the failure is reported";
    EXPECT_TRUE(boxes.shown()[0].text.contains("exit status 4")) << boxes.shown()[0].text.toStdString();
}

TEST_P(SendMail, WithoutAComposerOkSendsNothingAndShowsNothing) {
    seedOffice();
    // No composer is found on this PATH.
    ScopedEnvironmentVariable path("PATH", "/nonexistent-folder");
    zt::ui::MessageBoxRecorder boxes;
    run([](TFormSendMail &d) {
        d.ButtonTo->click();
        d.ButtonOK->click();
    });
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_P(SendMail, NamesAndAddressesTheComposerWouldMisreadAreRefusedAndNothingIsSent) {
    // Eve's first name holds '|', Mal's address starts with '-', and Lin's last name holds a line
    // break.
    seedOffice({{8, "Eve|x", "Lee", "eve@example.com"},
                {9, "Mal", "Dash", "-oProxy=evil"},
                {10, "Lin", "Break\nBcc: x", "lin@example.com"}});
    struct Case {
        QStringList to;
        const char *says;
    } cases[] = {
        {{"Eve|x Lee"}, "\"|\""},
        {{"Mal Dash"}, "start with \"-\""},
        {{"Ann Lee", "<All>"}, "line break"},  // through a group
    };
    for (const Case &c : cases) {
        zt::ui::MessageBoxRecorder boxes;
        run([&](TFormSendMail &d) {
            selectOnly(d.ListBoxSource, c.to);
            d.ButtonTo->click();
            d.ButtonOK->click();
        });
        ASSERT_EQ(boxes.shown().size(), 1u) << c.says;
        EXPECT_TRUE(boxes.shown()[0].text.contains(c.says)) << boxes.shown()[0].text.toStdString();
        EXPECT_TRUE(boxes.shown()[0].text.contains("No mail was sent")) << boxes.shown()[0].text.toStdString();
    }
    EXPECT_TRUE(mailer_.runs().empty());
}

TEST_P(SendMail, TypeToFindSelectsExactlyOneEntryAndEnterCopiesIt) {
    seedOffice();
    struct Case {
        const char *typed, *selected;
    } cases[] = {
        {"bo", "Bo Dahl"}, {"C", "Bo Dahl"}, {"zz", "Zoë Ångström"}, {"Sean O'Brien and all", "Sean O'Brien"},
        {"<s", "<Sales>"}, {"", "<All>"},
    };
    QStringList to;
    run([&](TFormSendMail &d) {
        for (const Case &c : cases) {
            // Every entry is selected before each case, and the find must leave exactly one
            // selected.
            d.ListBoxSource->selectAll();
            // Setting "x" first makes the next setText a change, even when the typed text repeats
            // the previous case or is empty.
            d.EditGoTo->setText("x");
            d.EditGoTo->setText(QString::fromUtf8(c.typed));
            EXPECT_EQ(selectedOf(d.ListBoxSource), QStringList{QString::fromUtf8(c.selected)}) << c.typed;
        }
        d.EditGoTo->setText("sea");
        d.EditGoTo->setFocus();
        QTest::keyClick(d.EditGoTo, Qt::Key_Return);
        to = textsOf(d.ListBoxTo);
        d.ButtonCancel->click();
    });
    // Return copied the entry found for "sea", and only that entry, to To.
    EXPECT_EQ(to, QStringList{"Sean O'Brien"});
}

TEST_P(SendMail, NameOrderRelabelsTheSourceListKeepingTheSelection) {
    seedOffice();
    QStringList before, after, selected, to, checked;
    run([&](TFormSendMail &d) {
        selectOnly(d.ListBoxSource, {"<Sales>", "Bo Dahl", "Zoë Ångström"});
        d.ButtonTo->click();
        // aboutToShow is emitted by hand, without opening the menu, so the check marks refresh as
        // they would on showing.
        emit d.PopupMenuView->aboutToShow();
        checked << (d.MenuItemFirstLast->isChecked() ? "FirstLast" : "LastFirst");
        // The source entries are relabelled Last, First and the selected ones stay selected under
        // their new texts, while To keeps the texts it was copied with.
        d.MenuItemLastFirst->trigger();
        after = textsOf(d.ListBoxSource);
        selected = selectedOf(d.ListBoxSource);
        to = textsOf(d.ListBoxTo);
        emit d.PopupMenuView->aboutToShow();
        checked << (d.MenuItemFirstLast->isChecked() ? "FirstLast" : "LastFirst") << d.PanelView->text();
        d.MenuItemLastFirst->trigger();  // the order it has: nothing changes
        // Read after the second trigger, so its equality with after shows that the repeat changed
        // nothing.
        before = textsOf(d.ListBoxSource);
        d.ButtonCancel->click();
    });
    EXPECT_EQ(after, (QStringList{"<All>", "<Kay>, Jr, Jo \"J\"", "<Nobody>", "<Sales>", "<Support>", "Dahl, Bo",
                                  "Lee, Ann", "O'Brien, Sean", "Ångström, Zoë"}));
    EXPECT_EQ(selected, (QStringList{"<Sales>", "Dahl, Bo", "Ångström, Zoë"}));
    EXPECT_EQ(to, (QStringList{"<Sales>", "Bo Dahl", "Zoë Ångström"}));
    EXPECT_EQ(checked, (QStringList{"FirstLast", "LastFirst", " &View: Last, First"}));
    EXPECT_EQ(before, after);
}

TEST_P(SendMail, CopiesKeepOneOfATextAndDeleteWithoutModifiersRemoves) {
    seedOffice();
    struct Case {
        Qt::KeyboardModifiers held;
        bool removes;
    } cases[] = {
        {Qt::NoModifier, true}, {Qt::KeypadModifier, true}, {Qt::ShiftModifier, false},
        {Qt::ControlModifier, false}, {Qt::AltModifier, false},
    };
    for (const Case &c : cases) {
        QStringList to, cc, afterCopies;
        run([&](TFormSendMail &d) {
            // Ann Lee and <Sales> are copied to To twice; the second copy adds nothing because To
            // keeps one of each text. CC gets them once.
            selectOnly(d.ListBoxSource, {"Ann Lee", "<Sales>"});
            d.ButtonTo->click();
            d.ButtonTo->click();
            d.ButtonCC->click();
            // A double-click on Bo Dahl.
            QListWidgetItem *bo = d.ListBoxSource->findItems("Bo Dahl", Qt::MatchExactly).value(0);
            ASSERT_NE(bo, nullptr);
            d.ListBoxSource->scrollToItem(bo);
            const QPoint at = d.ListBoxSource->visualItemRect(bo).center();
            // The single click makes Bo Dahl the only selected entry, so the double-click copies
            // him alone to To.
            QTest::mouseClick(d.ListBoxSource->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(d.ListBoxSource->viewport(), Qt::LeftButton, {}, at);
            afterCopies = textsOf(d.ListBoxTo);
            selectOnly(d.ListBoxTo, {"<Sales>"});
            // Delete with no modifier, or with only the keypad modifier, removes the selected
            // <Sales>; with Shift, Ctrl or Alt held, To stays as it was. CC is untouched in every
            // case.
            QTest::keyClick(d.ListBoxTo, Qt::Key_Delete, c.held);
            to = textsOf(d.ListBoxTo);
            cc = textsOf(d.ListBoxCC);
            d.ButtonCancel->click();
        });
        EXPECT_EQ(afterCopies, (QStringList{"<Sales>", "Ann Lee", "Bo Dahl"})) << int(c.held);
        EXPECT_EQ(to, c.removes ? (QStringList{"Ann Lee", "Bo Dahl"}) : afterCopies) << int(c.held);
        EXPECT_EQ(cc, (QStringList{"<Sales>", "Ann Lee"})) << int(c.held);
    }
}

// Both backends, since the flow reads groups, members and addresses from the database.
INSTANTIATE_TEST_SUITE_P(Backends, SendMail, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         zt::testing::backendName);

}  // namespace
