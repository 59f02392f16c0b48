#include "data/DatabaseSchema.h"

#include "accounts/PasswordCoder.h"

#include <algorithm>
#include <cstdint>
#include <limits>

using zt::db::ColumnDef;
using zt::db::FieldType;
using zt::db::IndexDef;
using zt::db::TableDef;

namespace {

ColumnDef text(const char *name, int size) { return {QString::fromLatin1(name), FieldType::String, size}; }
ColumnDef integer(const char *name) { return {QString::fromLatin1(name), FieldType::Integer, 0}; }
ColumnDef boolean(const char *name) { return {QString::fromLatin1(name), FieldType::Boolean, 0}; }
ColumnDef moment(const char *name) { return {QString::fromLatin1(name), FieldType::DateTime, 0}; }
IndexDef index(const QString &name, QStringList fields) { return {name, std::move(fields)}; }
// An index the server keeps unique: the key is a row's identity (an employee's or a group's key, a
// membership, a group's name, a holiday's day). The phone type is not one: the record panel lets any phone
// take any type, so an employee may have two of one type.
IndexDef uniqueIndex(const QString &name, QStringList fields) { return {name, std::move(fields), true}; }

// A new office's work week: Saturday and Sunday off (bit weekday - 1, 1 = Sunday).
constexpr int kWeekendMask = (1 << 0) | (1 << 6);

}  // namespace

const std::vector<TableDef> &ClientTableDefs() {
    static const std::vector<TableDef> defs = {
        {kEmployeeTable,
         {text("EmpLastName", 15), text("EmpFirstName", 11), text("EmpStatus", 7), moment("EmpReturn"),
          text("EmpRemark", 39), moment("EmpArrivalTime"), integer("EmpLunchDuration"),
          text("EmpPassword", kStoredPasswordSize), integer("EmpIdleTime"), boolean("EmpMarkIdle"),
          integer("EmpLastUpdatedBy"), {QStringLiteral("EmpNotes"), FieldType::Memo, 0}, text("EmpEMail", 79),
          boolean("EmpCanChangeStatus"), boolean("EmpAutoDesk"), integer("EmpKey"), integer("EmpHotKeyHome"),
          integer("EmpHotKeyLunch"), integer("EmpHotKeyIn"), integer("EmpHotKeyOut"), integer("EmpHotKeyDesk"),
          boolean("EmpShowTime"), boolean("EmpStartMin"), moment("EmpLastUpdatedDate"), integer("EmpBreakDuration"),
          integer("EmpHotKeyBreak"), integer("EmpWorkDaysMask")},
         {index(kEmpIndexFirstName, {QStringLiteral("EmpFirstName"), QStringLiteral("EmpLastName")}),
          index(kEmpIndexLastName, {QStringLiteral("EmpLastName"), QStringLiteral("EmpFirstName")}),
          uniqueIndex("Key", {QStringLiteral("EmpKey")})}},
        {kEmpGroupTable,
         {integer("EmpKey"), integer("GroupKey")},
         {uniqueIndex("Primary", {QStringLiteral("EmpKey"), QStringLiteral("GroupKey")}),
          index("groupemp", {QStringLiteral("GroupKey"), QStringLiteral("EmpKey")})}},
        {kGroupTable,
         {text("GroupName", 23), integer("GroupKey")},
         {uniqueIndex("Primary", {QStringLiteral("GroupName")}), uniqueIndex("Key", {QStringLiteral("GroupKey")})}},
        // The phone index's second field is the type, so one employee's phones come in a stable order.
        {kPhoneTable,
         {integer("PhoneEmpKey"), text("PhoneType", 7), text("PhoneNum", 19)},
         {index("Primary", {QStringLiteral("PhoneEmpKey"), QStringLiteral("PhoneType")})}},
        {kHolidayTable, {text("HolidayName", 19), moment("Day")}, {uniqueIndex("Primary", {QStringLiteral("Day")})}},
        {kMasterTable,
         {text("AdminPassword", kStoredPasswordSize), integer("DefHour"), integer("DefMinute"), integer("DefLunch"),
          integer("DefIdleTime"), boolean("DefMarkIdle"), boolean("DefCanChangeStatus"), boolean("MailEnabled"),
          boolean("DefAutoDesk"), integer("EmpNext"), integer("GrpNext"), integer("HotKeyHome"),
          integer("HotKeyLunch"), integer("HotKeyIn"), integer("HotKeyOut"), integer("HotKeyDesk"),
          integer("DefBreak"), integer("HotKeyBreak"), integer("WorkDaysMask")},
         {}},
    };
    return defs;
}

QVariantMap NewOfficeMasterRecord() {
    // The administrator starts without a password (an empty stored form); no hot keys are set.
    return {
        {QStringLiteral("AdminPassword"), QString()},
        {QStringLiteral("DefHour"), 8},
        {QStringLiteral("DefMinute"), 0},
        {QStringLiteral("DefLunch"), 60},
        {QStringLiteral("DefIdleTime"), 10},
        {QStringLiteral("DefMarkIdle"), false},
        {QStringLiteral("DefCanChangeStatus"), false},
        {QStringLiteral("MailEnabled"), false},
        {QStringLiteral("DefAutoDesk"), false},
        {QStringLiteral("EmpNext"), 1},
        {QStringLiteral("GrpNext"), 1},
        {QStringLiteral("HotKeyHome"), 0},
        {QStringLiteral("HotKeyLunch"), 0},
        {QStringLiteral("HotKeyIn"), 0},
        {QStringLiteral("HotKeyOut"), 0},
        {QStringLiteral("HotKeyDesk"), 0},
        {QStringLiteral("DefBreak"), 15},
        {QStringLiteral("HotKeyBreak"), 0},
        {QStringLiteral("WorkDaysMask"), kWeekendMask},
    };
}

namespace {

// The counter's key, or the one after the highest in use; wide, so that the key after the largest integer
// is a number too.
std::int64_t nextKey(zt::db::TDatabase &database, int counter, const QString &table, const QString &keyColumn) {
    const std::optional<int> highest = database.MaxValue(table, keyColumn);
    std::int64_t key = std::max<std::int64_t>(counter, 1);
    if (highest && *highest >= key) key = std::int64_t(*highest) + 1;
    return key;
}

// A counter that can hold the next key; the largest integer when none is left, which the next add refuses.
int storableCounter(zt::db::TDatabase &database, const QString &table, const QString &keyColumn) {
    return static_cast<int>(std::min<std::int64_t>(nextKey(database, 1, table, keyColumn), std::numeric_limits<int>::max()));
}

}  // namespace

QVariantMap RecreatedMasterRecord(zt::db::TDatabase &database) {
    QVariantMap record = NewOfficeMasterRecord();
    record[QStringLiteral("EmpNext")] = storableCounter(database, kEmployeeTable, QStringLiteral("EmpKey"));
    record[QStringLiteral("GrpNext")] = storableCounter(database, kGroupTable, QStringLiteral("GroupKey"));
    return record;
}

void CreateClientTables(zt::db::TDatabase &database) {
    database.SetTableUsers(kTableUsersRole);
    std::vector<zt::db::TDatabase::TableSetup> tables;
    for (const TableDef &def : ClientTableDefs()) {
        tables.push_back({def, {}});
        if (def.name == kMasterTable) tables.back().firstRows.push_back(NewOfficeMasterRecord());
    }
    database.EnsureTables(tables);
    database.InsertWhenEmpty(kMasterTable, [&] { return RecreatedMasterRecord(database); });
}

int FreeKey(zt::db::TDatabase &database, int counter, const QString &table, const QString &keyColumn) {
    const std::int64_t key = nextKey(database, counter, table, keyColumn);
    // The counter is raised past the key handed out, so the largest integer is never one.
    if (key >= std::numeric_limits<int>::max())
        throw zt::db::DatabaseError(QStringLiteral("Every %1 key is in use: no new %1 can be added.").arg(table));
    return static_cast<int>(key);
}
