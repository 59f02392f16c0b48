#pragma once
// A small office on either database backend with the real board window, for the logon routines and
// dialogs: three employees (Anna Berg with a password and hot keys, Bruno Costa without a password,
// Clara Dietz with a password), the test hot-key backend and the stand-in activity library.

#include "accounts/Logon.h"
#include "accounts/PasswordCoder.h"
#include "activity/ActivityLibrary.h"
#include "board/MainForm.h"
#include "data/DataMod.h"
#include "data/DatabaseSchema.h"
#include "DatabaseTestBackends.h"
#include "datetime/DateTime.h"
#include "db/Table.h"
#include "hotkeys/HotKeyValue.h"
#include "hotkeys/test/TestHotKeys.h"
#include "SeedOffice.h"
#include "settings/AppSettings.h"
#include "TestEnvironment.h"
#include "ui/MessageBox.h"
#include "ui/Timers.h"
#include "WidgetTesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

namespace zt::testing {

inline constexpr std::uint16_t kCtrlAlt = zt::hotkeys::kHotKeyCtrl | zt::hotkeys::kHotKeyAlt;

template <typename BackendT>
class AccountsTest : public BackendTest<BackendT> {
protected:
    void SetUp() override {
        BackendTest<BackendT>::SetUp();
        if (this->HasFatalFailure()) return;
        zt::datetime::setClockForTesting(zt::datetime::EncodeDate(2026, 12, 15) + zt::datetime::EncodeTime(10, 0));
        zt::ui::SetTickCountForTesting([this] { return tickCount; });
        SetMinimalPasswordCostForTesting(true);  // hundreds of stored forms per program
        database = this->connect();
        CreateClientTables(*database);
        zt::db::TDatabase::SetDefault(database.get());
        SeedOffice(*database, {"Sales"},
                   {{"Anna", "Berg", "In", "At her desk", {"Sales"}, "201", false},
                    {"Bruno", "Costa", "Out", "", {}, "", false},
                    {"Clara", "Dietz", "Lunch", "", {}, "", false}},
                   zt::datetime::Now());
        setEmployee(1, {{"EmpPassword", EncodePassword("anna1", 1)},
                        {"EmpHotKeyIn", int(kCtrlAlt | 'I')},
                        {"EmpHotKeyDesk", int(kCtrlAlt | 'D')}});
        setEmployee(3, {{"EmpPassword", EncodePassword("clara1", 3)}});
        new TDataMod(database.get());
        form = new TMainForm(nullptr);
        auto keys = std::make_unique<zt::hotkeys::TTestHotKeys>();
        hotKeys = keys.get();
        form->SetHotKeys(std::move(keys));
        useActivityLibrary(FAKE_IDLESENS);
        form->show();
        QApplication::setActiveWindow(form);
        form->LogonAtFirstActivation = false;  // each test logs on itself
        form->OnAppActivate(nullptr);
    }
    void TearDown() override {
        zt::ui::SetTickCountForTesting(nullptr);
        SetMinimalPasswordCostForTesting(false);
        if (!DataMod) return;
        if (DataMod->TableEmp->State() != zt::db::dsBrowse) DataMod->TableEmp->Cancel();
        if (DataMod->TableMaster->State() != zt::db::dsBrowse) DataMod->TableMaster->Cancel();
        delete form;
        delete DataMod;
        zt::db::TDatabase::SetDefault(nullptr);
        database.reset();
        zt::datetime::setClockForTesting(std::nullopt);
    }

    // The activity library the window loads: a copy of the given file as libidlesens.so.
    void useActivityLibrary(const char *file) {
        const QString folder = libraries.path() + QStringLiteral("/%1").arg(++libraryFolders);
        QDir().mkpath(folder);
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(file), folder + QStringLiteral("/libidlesens.so")));
        form->SetActivityLibrary(std::make_unique<zt::activity::TActivityLibrary>(nullptr, folder));
    }

    // Another client's change of one employee's (key > 0) or the master's (key 0) values; the board
    // reads it again unless told otherwise.
    void setEmployee(int key, const std::vector<std::pair<QString, QVariant>> &values, bool boardReads = true) {
        zt::db::TTable table(database.get());
        const zt::db::TableDef *def = database->tableDef(key == 0 ? kMasterTable : kEmployeeTable);
        table.SetTableName(def->name);
        for (const zt::db::ColumnDef &c : def->columns) table.AddField(c.name, c.type, c.size);
        table.Open();
        if (key > 0) {
            for (table.First(); !table.Eof() && table.FieldByName("EmpKey")->AsInteger() != key;) table.Next();
            ASSERT_FALSE(table.Eof()) << key;
        }
        table.Edit();
        for (const auto &[name, value] : values) table.FieldByName(name)->SetValue(value);
        table.Post();
        if (DataMod && boardReads) {
            DataMod->TableMaster->Refresh();
            DataMod->TableEmpKey->Refresh();
            DataMod->TableEmp->Refresh();
        }
    }
    // Another client's new employee, with a password of her own (none for an empty one).
    void addEmployeeElsewhere(int key, const QString &first, const QString &last, const QString &password) {
        zt::db::TTable emp(database.get());
        emp.SetTableName(kEmployeeTable);
        for (const char *name : {"EmpFirstName", "EmpLastName", "EmpStatus", "EmpPassword"})
            emp.AddField(name, zt::db::FieldType::String, 128);
        emp.AddField("EmpKey", zt::db::FieldType::Integer);
        emp.AddField("EmpLastUpdatedDate", zt::db::FieldType::DateTime);
        emp.Open();
        emp.Append();
        for (const auto &[name, value] : std::vector<std::pair<const char *, QVariant>>{
                 {"EmpFirstName", first}, {"EmpLastName", last}, {"EmpStatus", "Out"},
                 {"EmpPassword", EncodePassword(password, key)}, {"EmpKey", key},
                 {"EmpLastUpdatedDate", zt::datetime::Now()}})
            emp.FieldByName(name)->SetValue(value);
        emp.Post();
    }
    void setAdminPassword(const QString &plain) { setEmployee(0, {{"AdminPassword", EncodePassword(plain, 0)}}); }
    QString storedPasswordOf(int key) {
        if (key == 0) return DataMod->TableMasterAdminPassword->AsString();
        DataMod->TableEmpKey->Refresh();
        for (DataMod->TableEmpKey->First(); !DataMod->TableEmpKey->Eof(); DataMod->TableEmpKey->Next())
            if (DataMod->TableEmpKeyEmpKey->AsInteger() == key) return DataMod->TableEmpKeyEmpPassword->AsString();
        return QStringLiteral("(no such employee)");
    }
    void saveLogon(const QString &user, const QString &stored, const QString &savePassword) {
        RegWriteGroup::App()
            .WriteString("Logon\\User", user)
            .WriteString("Logon\\Password", stored)
            .WriteString("Logon\\Save Password", savePassword)
            .WriteString("Logon\\NetUser", QString())
            .Store();
    }
    // Another client's table component on the employee or master table, at the row of the key.
    std::unique_ptr<zt::db::TTable> otherClientRow(zt::db::TDatabase &other, int key) {
        auto table = std::make_unique<zt::db::TTable>(&other);
        const QString name = key == 0 ? kMasterTable : kEmployeeTable;
        other.DefineTable(*database->tableDef(name));
        table->SetTableName(name);
        table->AddField(key == 0 ? "EmpNext" : "EmpKey", zt::db::FieldType::Integer);
        table->Open();
        if (key > 0)
            for (table->First(); !table->Eof() && table->FieldByName("EmpKey")->AsInteger() != key;) table->Next();
        return table;
    }
    void logOffAndRelease() {
        PerformLogon(QString());
        form->UnloadIdleHooks();
        form->UnregisterHotKeys();
    }

    zt::testing::ScopedXdgDirs dirs;
    std::unique_ptr<zt::db::TDatabase> database;
    TMainForm *form = nullptr;
    zt::hotkeys::TTestHotKeys *hotKeys = nullptr;
    QTemporaryDir libraries;
    int libraryFolders = 0;
    zt::ui::MessageBoxRecorder boxes;
    // The client's tick counter: it stands still, a few seconds before its wrap, until a test moves it.
    std::uint32_t tickCount = 0xFFFFFFFFu - 2999;
};

}  // namespace zt::testing
