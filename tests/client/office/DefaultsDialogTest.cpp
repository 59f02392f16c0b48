// The New Employee Defaults dialog over a data module on both backends: what OK, Cancel and read-only
// mode write to the master record, a stored arrival time out of range, and a second client holding the
// master lock or a master write the server refuses.
#include "office/DefaultsDialog.h"
#include "office/HotKeysDialog.h"
#include "office/WorkWeekDialog.h"

#include "DataModFixture.h"
#include "WidgetTesting.h"

#include "data/DatabaseSchema.h"
#include "db/DatabaseError.h"
#include "ui/Form.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <functional>

using namespace zt::db;
using namespace zt::datetime;
using zt::testing::OnNextModal;

namespace {

// The master columns that stored() reads and the tests compare; a difference in any other column
// goes unseen.
const QStringList kDefaultColumns = {"DefHour",    "DefMinute",   "DefLunch",   "DefBreak",    "DefIdleTime",
                                     "DefMarkIdle", "DefAutoDesk", "DefCanChangeStatus", "HotKeyIn", "HotKeyHome",
                                     "HotKeyLunch", "HotKeyBreak", "HotKeyOut", "HotKeyDesk", "WorkDaysMask"};

class DefaultsDialog : public zt::testing::DataModTest {
protected:
    // The master's defaults as stored, by column.
    QVariantMap stored() {
        QVariantMap row;
        for (const QString &column : kDefaultColumns) {
            const QVariantList values = storedColumn(kMasterTable, QString(), column);
            // value(0) gives an invalid QVariant when the column came back empty, so such a row
            // compares unequal to any real one.
            row[column] = values.value(0);
        }
        return row;
    }

    void setMaster(const QVariantMap &values) {
        // Edits and posts through the data module's own master record, so the dialog opens on
        // known values.
        TDataMod &d = *dm_;
        d.TableMaster->Edit();
        for (auto it = values.begin(); it != values.end(); ++it) d.TableMaster->FieldByName(it.key())->SetValue(it.value());
        d.TableMaster->Post();
    }

    // SQL on a connection of its own, beside the client's: empty when it ran.
    QString runSql(const QString &sql) {
        // The inner scope ends the QSqlDatabase handle and its query before removeDatabase, so no
        // copy of the connection is still alive when it is dropped.
        QString error;
        {
            const bool pg = params_.backend == Backend::Postgres;
            QSqlDatabase db = QSqlDatabase::addDatabase(pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                                        QStringLiteral("defaults_raw"));
            // Postgres takes the database name and the server's host and port; SQLite takes the
            // same file path the client uses.
            db.setDatabaseName(pg ? params_.databaseName : params_.sqlitePath);
            if (pg) {
                db.setHostName(params_.host);
                db.setPort(params_.port);
            }
            if (!db.open()) {
                error = db.lastError().text();
            } else {
                QSqlQuery q(db);
                if (!q.exec(sql)) error = q.lastError().text();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("defaults_raw"));
        return error;
    }

    // Runs the dialog from the message loop, as a menu command would, so that an error it lets out reaches
    // the application's handler; the boxes that handler shows are recorded.
    void runFromLoop(bool editable, std::function<void(TFormDefaults &)> steps) {
        bool done = false;
        const std::size_t before = boxes.shown().size();
        QTimer::singleShot(0, [&] {
            OnNextModal<TFormDefaults>(steps);
            RunDefaultsDialog(nullptr, editable);
            done = true;
        });
        // The wait ends when the dialog run returns, or when a new box appears because an error
        // escaped RunDefaultsDialog and left done false; at most 20 s.
        ASSERT_TRUE(QTest::qWaitFor([&] { return done || boxes.shown().size() > before; }, 20000));
        // Deferred deletes are delivered, so the dialog is gone before stored() reads or the next
        // case opens another.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Records boxes across the whole test; runFromLoop compares against the count it saw before
    // each run.
    zt::ui::MessageBoxRecorder boxes;
};

TEST_P(DefaultsDialog, OkWritesTheDefaultsAndCancelNothing) {
    openDataMod();
    setMaster({{"DefHour", 7}, {"DefMinute", 50}, {"DefLunch", 30}, {"DefBreak", 15}, {"DefIdleTime", 10},
               {"DefMarkIdle", false}, {"DefAutoDesk", false}, {"DefCanChangeStatus", false}, {"HotKeyIn", 0},
               {"HotKeyHome", 0}, {"HotKeyLunch", 0}, {"HotKeyBreak", 0}, {"HotKeyOut", 0}, {"HotKeyDesk", 0},
               {"WorkDaysMask", 65}});
    const QVariantMap start = stored();
    QVariantMap edited = start;
    edited["DefHour"] = 8;
    edited["DefMinute"] = 35;
    edited["DefLunch"] = 45;
    edited["DefBreak"] = 5;
    edited["DefIdleTime"] = 59;
    edited["DefMarkIdle"] = true;
    edited["DefAutoDesk"] = true;
    edited["DefCanChangeStatus"] = true;
    edited["HotKeyBreak"] = 0x4000 | 0x78;  // Ctrl+F9 in the Break box
    edited["WorkDaysMask"] = 64;            // Sunday made a working day

    struct Case {
        const char *what;
        bool edit;
        bool ok;
        QVariantMap after;
    };
    const Case cases[] = {
        {"OK unchanged", false, true, start},
        {"Cancel after edits, nested dialogs confirmed", true, false, start},
        {"Cancel unchanged", false, false, start},
        {"OK after edits", true, true, edited},
    };
    // Each case starts from the master set above and puts it back at the end, so the cases do not
    // depend on each other's writes.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        runFromLoop(true, [&](TFormDefaults &f) {
            // 7:50 comes from DefHour and DefMinute in every case, because the previous case
            // restored them.
            EXPECT_EQ(f.EditArrivalTime->Time(), EncodeTime(7, 50));
            EXPECT_EQ(f.EditLunchDuration->text(), QStringLiteral("30"));
            if (c.edit) {
                // Seconds typed never reach the master.
                f.EditArrivalTime->SetTime(EncodeTime(8, 35, 47, 250));
                f.UpDownLunchDuration->SetPosition(45);
                f.UpDownBreakDuration->SetPosition(5);
                f.UpDownIdleTime->SetPosition(59);
                f.CheckBoxMarkIdle->click();
                f.CheckBoxAutoDesk->click();
                f.CheckBoxPrivileged->click();
                // Installed before the click, because the hot keys dialog runs modally inside
                // mouseClick.
                OnNextModal<TFormHotKeys>([](TFormHotKeys &h) {
                    EXPECT_TRUE(h.HotKeyBreak->isEnabled());
                    QTest::keyClick(h.HotKeyBreak, Qt::Key_F9, Qt::ControlModifier);
                    QTest::mouseClick(h.ButtonOK, Qt::LeftButton);
                });
                QTest::mouseClick(f.ButtonHotKeys, Qt::LeftButton);
                EXPECT_EQ(f.focusWidget(), f.EditArrivalTime) << "the focus returns to the arrival time";
                OnNextModal<TFormWorkWeek>([](TFormWorkWeek &w) {
                    w.CheckBoxes[0]->click();
                    QTest::mouseClick(w.ButtonOK, Qt::LeftButton);
                });
                QTest::mouseClick(f.ButtonWorkWeek, Qt::LeftButton);
                // The nested dialogs' results are held in the form's fields; the
                // Cancel-after-edits case shows that only OK writes them.
                EXPECT_EQ(f.FWorkDaysMask, 64);
                EXPECT_EQ(f.FHotKeyBreak, 0x4000 | 0x78);
            }
            QTest::mouseClick(c.ok ? f.ButtonOK : f.ButtonCancel, Qt::LeftButton);
        });
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(stored(), c.after);
        // dsBrowse shows that the dialog left no edit open on the data module's master.
        EXPECT_EQ(dm_->TableMaster->State(), dsBrowse);
        setMaster(start);
    }
}

TEST_P(DefaultsDialog, ReadOnlyShowsEverythingGreyedAndWritesNothing) {
    openDataMod();
    const QVariantMap start = stored();
    // In read-only mode the nested dialogs still open, with their controls disabled and their OK
    // labelled Close, and the master row stays as it was.
    runFromLoop(false, [&](TFormDefaults &f) {
        EXPECT_FALSE(f.EditArrivalTime->CanModify());
        for (QWidget *w : std::initializer_list<QWidget *>{f.UpDownLunchDuration, f.UpDownBreakDuration, f.UpDownIdleTime,
                                                           f.CheckBoxMarkIdle, f.CheckBoxAutoDesk, f.CheckBoxPrivileged})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_FALSE(f.ButtonCancel->isVisible());
        EXPECT_EQ(f.ButtonOK->text(), QStringLiteral("Close"));
        EXPECT_TRUE(f.ButtonHotKeys->isEnabled());
        OnNextModal<TFormHotKeys>([](TFormHotKeys &h) {
            EXPECT_FALSE(h.HotKeyIn->isEnabled());
            EXPECT_EQ(h.ButtonOK->text(), QStringLiteral("Close"));
            QTest::mouseClick(h.ButtonOK, Qt::LeftButton);
        });
        QTest::mouseClick(f.ButtonHotKeys, Qt::LeftButton);
        OnNextModal<TFormWorkWeek>([](TFormWorkWeek &w) {
            EXPECT_FALSE(w.CheckBoxes[3]->isEnabled());
            QTest::mouseClick(w.ButtonOK, Qt::LeftButton);
        });
        QTest::mouseClick(f.ButtonWorkWeek, Qt::LeftButton);
        QTest::mouseClick(f.ButtonOK, Qt::LeftButton);
    });
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(stored(), start);
    EXPECT_EQ(dm_->TableMaster->State(), dsBrowse);
}

// QTime would turn such a time invalid without a word; the dialog must not show a made-up time.
TEST_P(DefaultsDialog, AStoredArrivalTimeOutOfRangeRaisesBeforeTheDialogShows) {
    openDataMod();
    // Hours outside 0 to 23 and minutes outside 0 to 59, both below and above the range.
    const std::pair<int, int> cases[] = {{24, 0}, {-1, 30}, {8, 60}, {8, -1}, {99, 99}};
    for (auto [hour, minute] : cases) {
        SCOPED_TRACE(testing::Message() << hour << ":" << minute);
        setMaster({{"DefHour", hour}, {"DefMinute", minute}});
        const int forms = zt::ui::FormCount();
        // ConvertError escapes RunDefaultsDialog. The unchanged form count and the missing modal
        // widget show that no dialog was left created or shown.
        EXPECT_THROW(RunDefaultsDialog(nullptr, true), ConvertError);
        EXPECT_EQ(zt::ui::FormCount(), forms) << "no form is left behind";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // The edges are times of day.
    setMaster({{"DefHour", 23}, {"DefMinute", 59}});
    OnNextModal<TFormDefaults>([](TFormDefaults &f) {
        EXPECT_EQ(f.EditArrivalTime->Time(), EncodeTime(23, 59));
        f.close();
    });
    // 23:59 is accepted and shown as it is.
    EXPECT_NO_THROW(RunDefaultsDialog(nullptr, true));
}

TEST_P(DefaultsDialog, TheUpDownsStepWithinTheirRanges) {
    openDataMod();
    OnNextModal<TFormDefaults>([](TFormDefaults &f) {
        struct Case {
            zt::ui::TUpDown *upDown;
            QLineEdit *edit;
            int min, max, step;
        };
        // Each edit is read-only and changes only through its up-down: lunch goes from 5 to 90 in
        // steps of 5, break from 5 to 45 in steps of 5, and idle from 1 to 59 in steps of 1.
        const Case cases[] = {{f.UpDownLunchDuration, f.EditLunchDuration, 5, 90, 5},
                              {f.UpDownBreakDuration, f.EditBreakDuration, 5, 45, 5},
                              {f.UpDownIdleTime, f.EditIdleTime, 1, 59, 1}};
        for (const Case &c : cases) {
            EXPECT_EQ(c.upDown->Associate(), c.edit);
            EXPECT_TRUE(c.edit->isReadOnly());
            EXPECT_EQ(zt::ui::Tag(c.edit), 1);
            EXPECT_EQ(c.upDown->Min(), c.min);
            EXPECT_EQ(c.upDown->Max(), c.max);
            EXPECT_EQ(c.upDown->Increment(), c.step);
        }
        f.close();
    });
    RunDefaultsDialog(nullptr, true);
}

TEST_P(DefaultsDialog, TabOrderAndLayout) {
    openDataMod();
    OnNextModal<TFormDefaults>([](TFormDefaults &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("New Employee Defaults"));
        EXPECT_EQ(f.focusWidget(), f.EditArrivalTime);
        // The up-downs take no focus of their own: their edit's arrow keys step them.
        const std::vector<QWidget *> order = {f.EditArrivalTime, f.EditLunchDuration, f.CheckBoxPrivileged,
                                              f.ButtonWorkWeek,  f.EditIdleTime,      f.CheckBoxMarkIdle,
                                              f.CheckBoxAutoDesk, f.EditBreakDuration, f.ButtonHotKeys,
                                              f.ButtonOK,        f.ButtonCancel,      f.EditArrivalTime};
        // Starting on the arrival time, eleven tabs walk the order and come back to it, so the
        // chain is closed.
        for (std::size_t i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), order[i]) << "tab " << i;
        }
        const std::pair<QLabel *, QWidget *> labels[] = {{f.Label7, f.EditArrivalTime}, {f.Label9, f.EditLunchDuration},
                                                         {f.Label1, f.EditBreakDuration}, {f.Label2, f.EditIdleTime}};
        // Each label's buddy is its box, so the label's mnemonic focuses the box. The label sits
        // left of the box, with centres within 3 pixels vertically.
        for (auto [label, box] : labels) {
            EXPECT_EQ(label->buddy(), box);
            EXPECT_LT(label->geometry().right(), box->geometry().left());
            EXPECT_NEAR(label->geometry().center().y(), box->geometry().center().y(), 3);
        }
        // Left column: arrival, lunch, Privileged, Work Week; right: idle, Mark Idle, Auto Desk, break, Hotkeys.
        EXPECT_LT(f.EditArrivalTime->geometry().right(), f.Label2->geometry().left());
        EXPECT_LT(f.EditArrivalTime->geometry().bottom(), f.EditLunchDuration->geometry().top());
        EXPECT_LT(f.CheckBoxPrivileged->geometry().bottom(), f.ButtonWorkWeek->geometry().top());
        EXPECT_LT(f.CheckBoxAutoDesk->geometry().bottom(), f.EditBreakDuration->geometry().top());
        EXPECT_LT(f.EditBreakDuration->geometry().bottom(), f.ButtonHotKeys->geometry().top());
        // Panel1 ends above the OK button, and OK sits left of Cancel.
        EXPECT_LT(f.Panel1->geometry().bottom(), f.ButtonOK->geometry().top());
        EXPECT_LT(f.ButtonOK->geometry().right(), f.ButtonCancel->geometry().left());
        f.close();
    });
    RunDefaultsDialog(nullptr, true);
}

// Another workstation's OK on the same dialog: its values stored on the master record at once.
void storeOnOtherWorkstation(TDatabase &other, const QVariantMap &values) {
    TTable master(&other);
    master.SetTableName(kMasterTable);
    // The table is declared with only the given columns, all as integers, so it writes no other
    // column.
    for (auto it = values.begin(); it != values.end(); ++it) master.AddField(it.key(), FieldType::Integer);
    master.Open();
    master.Edit();
    for (auto it = values.begin(); it != values.end(); ++it) master.FieldByName(it.key())->SetValue(it.value());
    master.Post();
}

// Two administrators' workstations: the dialog opens on what is stored now, and its OK writes only what was
// changed in it, over the values the other one stored before it opened and while it was open.
TEST_P(DefaultsDialog, OkKeepsWhatAnotherWorkstationStored) {
    TDataMod &d = openDataMod();
    setMaster({{"DefLunch", 60}, {"DefBreak", 15}, {"DefIdleTime", 10}, {"HotKeyLunch", 0}, {"WorkDaysMask", 65}});
    const QVariantMap start = stored();
    auto other = secondConnection();
    // Stored before the dialog opens; the dialog must show it.
    storeOnOtherWorkstation(*other, {{"DefLunch", 45}});

    runFromLoop(true, [&](TFormDefaults &f) {
        EXPECT_EQ(f.EditLunchDuration->text(), QStringLiteral("45")) << "the lunch stored since this client's start";
        // Stored while the dialog is open. OK then changes only the idle time, so the expected row
        // is start with the other workstation's four values and idle 20.
        storeOnOtherWorkstation(*other, {{"DefBreak", 25}, {"HotKeyLunch", 0x4000 | 0x71}, {"WorkDaysMask", 1}});
        f.UpDownIdleTime->SetPosition(20);
        QTest::mouseClick(f.ButtonOK, Qt::LeftButton);
    });
    EXPECT_TRUE(boxes.shown().empty());
    QVariantMap expected = start;
    expected["DefLunch"] = 45;
    expected["DefBreak"] = 25;
    expected["HotKeyLunch"] = 0x4000 | 0x71;
    expected["WorkDaysMask"] = 1;
    expected["DefIdleTime"] = 20;
    EXPECT_EQ(stored(), expected);
    // The data module's record is re-read after OK, so it shows 25 rather than the 15 it held
    // before.
    EXPECT_EQ(d.TableMasterDefBreak->AsInteger(), 25) << "the record shows what is stored";
    EXPECT_EQ(d.TableMaster->State(), dsBrowse);
}

// The other client holds the master record in edit state: OK shows the lock error and writes nothing.
TEST_P(DefaultsDialog, OkWhileAnotherClientHoldsTheMasterShowsTheLockErrorAndWritesNothing) {
    TDataMod &d = openDataMod();
    const QVariantMap start = stored();
    auto other = secondConnection();
    TTable master(other.get());
    master.SetTableName(kMasterTable);
    master.AddField("DefLunch", FieldType::Integer);
    master.Open();
    // Edit on the other connection takes the master lock and keeps it until the Cancel at the end.
    master.Edit();

    runFromLoop(true, [](TFormDefaults &f) {
        f.UpDownLunchDuration->SetPosition(60);
        f.CheckBoxAutoDesk->click();
        QTest::mouseClick(f.ButtonOK, Qt::LeftButton);
    });
    ASSERT_EQ(boxes.shown().size(), 1u);
    // The box text must equal the lock error's message exactly. Neither the lunch change nor the
    // auto desk change reaches the database.
    EXPECT_EQ(boxes.shown()[0].text, RecordLockedError().message());
    EXPECT_EQ(stored(), start);
    EXPECT_EQ(d.TableMaster->State(), dsBrowse);
    // Lets the other client's lock go.
    master.Cancel();
}

// A master write the server refuses: the error is shown, nothing is written, and the master lock is
// let go, so that another client can take it at once.
TEST_P(DefaultsDialog, AFailedMasterWriteReleasesTheMasterLock) {
    TDataMod &d = openDataMod();
    const QVariantMap start = stored();
    const bool pg = params_.backend == Backend::Postgres;
    if (pg) {
        // The trigger makes every update of master fail with a known message: on Postgres through
        // a plpgsql function, on SQLite through RAISE(ABORT).
        ASSERT_EQ(runSql("CREATE FUNCTION refuse_master() RETURNS trigger LANGUAGE plpgsql AS "
                         "$$BEGIN RAISE EXCEPTION 'master write refused'; END$$"),
                  QString());
        ASSERT_EQ(runSql("CREATE TRIGGER refuse BEFORE UPDATE ON \"master\" FOR EACH ROW EXECUTE FUNCTION refuse_master()"),
                  QString());
    } else {
        ASSERT_EQ(runSql("CREATE TRIGGER refuse BEFORE UPDATE ON \"master\" BEGIN "
                         "SELECT RAISE(ABORT, 'master write refused'); END"),
                  QString());
    }
    runFromLoop(true, [](TFormDefaults &f) {
        f.UpDownIdleTime->SetPosition(20);
        QTest::mouseClick(f.ButtonOK, Qt::LeftButton);
    });
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("master write refused"))) << boxes.shown()[0].text.toStdString();
    EXPECT_EQ(d.TableMaster->State(), dsBrowse) << "the master edit was cancelled";
    // The data module's field is back at the stored idle time, not at the 20 that was set.
    EXPECT_EQ(d.TableMasterDefIdleTime->AsInteger(), start["DefIdleTime"].toInt()) << "the record shows what is stored";
    EXPECT_EQ(stored(), start);

    auto other = secondConnection();
    TTable master(other.get());
    master.SetTableName(kMasterTable);
    master.AddField("DefIdleTime", FieldType::Integer);
    master.Open();
    // Edit succeeds only if the failed write let the master lock go.
    EXPECT_NO_THROW(master.Edit()) << "the other client takes the master lock";
    master.Cancel();
}

INSTANTIATE_TEST_SUITE_P(Backends, DefaultsDialog, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         zt::testing::backendName);

}  // namespace
