#pragma once
// The real board window over a small office on either database backend, logged on as the administrator,
// for the Holidays and Groups dialogs: Sales (1) and Support (2) share Ann and Bob; Cid is in Sales only,
// Dee in Support only. Another client's view of the stored rows and locks goes through a second connection.

#include "app/StartUp.h"
#include "board/ControlRules.h"
#include "board/MainForm.h"
#include "data/DataMod.h"
#include "data/DatabaseSchema.h"
#include "DatabaseTestBackends.h"
#include "datetime/DateTime.h"
#include "datetime/FormatSettings.h"
#include "db/Table.h"
#include "SeedOffice.h"
#include "settings/AppSettings.h"
#include "TestEnvironment.h"
#include "ui/MessageBox.h"
#include "WidgetTesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QSize>
#include <QTabBar>
#include <memory>
#include <utility>
#include <vector>

namespace zt::testing {

inline const zt::datetime::TDateTime kToday = zt::datetime::EncodeDate(2026, 12, 15);  // a Tuesday

template <typename BackendT>
class OfficeDialogsTest : public BackendTest<BackendT> {
protected:
    void SetUp() override {
        BackendTest<BackendT>::SetUp();
        if (this->HasFatalFailure()) return;
        zt::datetime::setFormatSettings(zt::datetime::FormatSettings::english(true));
        UpperCaseShortNames();
        zt::datetime::setClockForTesting(kToday + zt::datetime::EncodeTime(10, 0));
        database = this->connect();
        CreateClientTables(*database);
        zt::db::TDatabase::SetDefault(database.get());
        SeedOffice(*database, {"Sales", "Support"},
                   {{"Ann", "Avery", "In", "", {"Sales", "Support"}, "101", false},
                    {"Bob", "Brook", "Out", "", {"Sales", "Support"}, "102", false},
                    {"Cid", "Crane", "In", "", {"Sales"}, "103", false},
                    {"Dee", "Dale", "Lunch", "", {"Support"}, "104", false}},
                   zt::datetime::Now());
    }
    void TearDown() override {
        closeBoard();
        zt::db::TDatabase::SetDefault(nullptr);
        database.reset();
        zt::datetime::setClockForTesting(std::nullopt);
        zt::datetime::setFormatSettings(zt::datetime::FormatSettings::fromLocale(QLocale::system()));
    }

    // A fresh office, as the next case of a table needs.
    void restart() {
        TearDown();
        if (BackendT::kind == zt::db::Backend::Sqlite) QFile::remove(this->params().sqlitePath);
        SetUp();
    }

    // The board on what is stored now, with the administrator (0) or an employee logged on.
    void openBoard(int userKey = 0) {
        new TDataMod(database.get());
        form = new TMainForm(nullptr);
        form->LogonAtFirstActivation = false;  // each test logs on itself
        form->show();
        QApplication::setActiveWindow(form);
        form->OnAppActivate(nullptr);
        DataMod->FUserKey = userKey;
        DataMod->FUserName = userKey == 0 ? QStringLiteral("admin") : QStringLiteral("Avery, Ann");
        UpdateMainControls(false);
    }
    void closeBoard() {
        if (!DataMod) return;
        for (zt::db::TTable *t : {DataMod->TableHoliday, DataMod->TableGroupName, DataMod->TableMaster})
            if (t->State() != zt::db::dsBrowse) t->Cancel();
        delete form;
        form = nullptr;
        delete DataMod;
    }

    // A list dialog resized twice, by different amounts: each time the settings section keeps the size it
    // was given, and the dialog opens again with it. run opens the dialog with the steps.
    template <class Dialog, class Run>
    void expectKeepsItsSize(Run run, const QString &section) {
        for (const QSize grown : {QSize(50, 20), QSize(90, 60)}) {
            QSize given;
            run([&](Dialog &d) {
                d.resize(d.size() + grown);
                given = d.size();
                d.ButtonClose->click();
            });
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(ReadAppInteger(section + QStringLiteral("\\Width"), 0), given.width());
            EXPECT_EQ(ReadAppInteger(section + QStringLiteral("\\Height"), 0), given.height());
            run([&](Dialog &d) {
                EXPECT_EQ(d.width(), given.width());
                EXPECT_EQ(d.height(), given.height());
                d.ButtonClose->click();
            });
        }
    }

    // Another client's table component on a stored table, in the order of the index.
    std::unique_ptr<zt::db::TTable> openTable(zt::db::TDatabase &db, const QString &name, const QString &index = {}) {
        db.DefineTable(*database->tableDef(name));
        auto t = std::make_unique<zt::db::TTable>(&db);
        t->SetTableName(name);
        if (!index.isEmpty()) t->SetIndexName(index);
        for (const zt::db::ColumnDef &c : database->tableDef(name)->columns) t->AddField(c.name, c.type, c.size);
        t->Open();
        return t;
    }
    void addHolidays(zt::db::TDatabase &db, const std::vector<std::pair<QString, zt::datetime::TDateTime>> &days) {
        auto t = openTable(db, kHolidayTable);
        for (const auto &[name, day] : days) {
            t->Append();
            t->FieldByName("HolidayName")->SetAsString(name);
            t->FieldByName("Day")->SetAsDateTime(day);
            t->Post();
        }
    }
    // The stored holidays as (day, name), in day order.
    std::vector<std::pair<zt::datetime::TDateTime, QString>> storedHolidays() {
        auto t = openTable(*database, kHolidayTable, QStringLiteral("Primary"));
        std::vector<std::pair<zt::datetime::TDateTime, QString>> rows;
        for (t->First(); !t->Eof(); t->Next())
            rows.emplace_back(t->FieldByName("Day")->AsDateTime(), t->FieldByName("HolidayName")->AsString());
        return rows;
    }
    // The stored groups as (key, name), in key order, and the memberships as (group, employee).
    std::vector<std::pair<int, QString>> storedGroups() {
        auto t = openTable(*database, kGroupTable, QStringLiteral("Key"));
        std::vector<std::pair<int, QString>> rows;
        for (t->First(); !t->Eof(); t->Next())
            rows.emplace_back(t->FieldByName("GroupKey")->AsInteger(), t->FieldByName("GroupName")->AsString());
        return rows;
    }
    std::vector<std::pair<int, int>> storedMemberships() {
        auto t = openTable(*database, kEmpGroupTable, QStringLiteral("groupemp"));
        std::vector<std::pair<int, int>> rows;
        for (t->First(); !t->Eof(); t->Next())
            rows.emplace_back(t->FieldByName("GroupKey")->AsInteger(), t->FieldByName("EmpKey")->AsInteger());
        return rows;
    }
    int storedGrpNext() {
        auto t = openTable(*database, kMasterTable);
        return t->FieldByName("GrpNext")->AsInteger();
    }
    QStringList tabs() const {
        QStringList result;
        for (int i = 0; i < form->TabControlEmpList->count(); ++i) result << form->TabControlEmpList->tabText(i);
        return result;
    }
    // Whether another client can take the office-wide master lock now.
    bool otherClientTakesTheMaster() {
        auto other = this->connect();
        auto master = openTable(*other, kMasterTable);
        try {
            master->Edit();
        } catch (const zt::db::RecordLockedError &) {
            return false;
        }
        master->Cancel();
        return true;
    }

    std::unique_ptr<zt::db::TDatabase> database;
    TMainForm *form = nullptr;
    zt::ui::MessageBoxRecorder boxes;
};

}  // namespace zt::testing
