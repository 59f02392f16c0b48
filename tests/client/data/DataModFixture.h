#pragma once
// A data module on a fresh office database, on SQLite or on a throwaway PostgreSQL cluster, with a fixed
// clock and English formats; rows are seeded through plain table components before the module opens.

#include "data/DataMod.h"
#include "TestEnvironment.h"

#include "db/Database.h"

#include <gtest/gtest.h>

#include <QVariantMap>
#include <memory>
#include <ostream>
#include <vector>

namespace zt::db {
inline void PrintTo(Backend backend, std::ostream *os) { *os << (backend == Backend::Sqlite ? "SQLite" : "PostgreSQL"); }
}  // namespace zt::db

namespace zt::testing {

class DataModTest : public ::testing::TestWithParam<zt::db::Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Appends rows to a stored table (column name to value; date-times as day counts), on the fixture's
    // connection unless another is given.
    void insertRows(const QString &table, const std::vector<QVariantMap> &rows, zt::db::TDatabase *db = nullptr);
    // The stored values of one column, in row order of the given index.
    QVariantList storedColumn(const QString &table, const QString &index, const QString &column);
    // Opens the data module; the fixture keeps it.
    TDataMod &openDataMod();

    // A second connection to the same database, as another client would have.
    std::unique_ptr<zt::db::TDatabase> secondConnection();

    static QVariantMap employee(int key, const QString &first, const QString &last, const QString &status,
                                zt::datetime::TDateTime stamped, int updatedBy, const QVariantMap &more = {});

    std::unique_ptr<ScopedXdgDirs> dirs_;
    zt::db::ConnectionParams params_;
    std::unique_ptr<zt::db::TDatabase> db_;
    std::unique_ptr<TDataMod> dm_;
    std::vector<int> opened_;
};

std::string backendName(const ::testing::TestParamInfo<zt::db::Backend> &info);

}  // namespace zt::testing
