#pragma once
// The real board window over a seeded office in throwaway settings and data folders, shown and activated
// as at a start.

#include "board/MainForm.h"
#include "connection/DatabaseConnection.h"
#include "data/DataMod.h"
#include "datetime/DateTime.h"
#include "db/Database.h"
#include "SeedOffice.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

class BoardWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace zt::datetime;
        setClockForTesting(EncodeDate(2026, 12, 15) + EncodeTime(10, 0));
        database = std::make_unique<zt::db::TDatabase>();
        OpenClientDatabase(*database);
        SeedOffice(*database, ThreeGroups(), TwentyEmployees(), Today() + EncodeTime(9, 0));
        new TDataMod(database.get());
        form = new TMainForm(nullptr);
        form->show();
        QApplication::setActiveWindow(form);
        form->LogonAtFirstActivation = false;  // each test logs on itself
        form->OnAppActivate(nullptr);
    }
    void TearDown() override {
        if (DataMod->TableEmp->State() != zt::db::dsBrowse) endPendingEdit();
        delete form;
        delete DataMod;
        zt::db::TDatabase::SetDefault(nullptr);
        database.reset();
        zt::datetime::setClockForTesting(std::nullopt);
    }
    // How a test's edit still open at its end is given up.
    virtual void endPendingEdit() { DataMod->TableEmp->Cancel(); }

    zt::testing::ScopedXdgDirs dirs;
    std::unique_ptr<zt::db::TDatabase> database;
    TMainForm *form = nullptr;
};
