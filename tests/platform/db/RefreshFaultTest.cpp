// Faults of the refresh's shortcuts: what a failed read, a handler that throws or searches, and a dropped
// table leave behind.

#include "TableFixture.h"

#include <gtest/gtest.h>

using namespace dbtest;

TYPED_TEST_SUITE(TableTest, zt::testing::BothBackends, zt::testing::BackendName);

namespace {

// A read-only person table in Id order with only the fields a lookup needs.
std::unique_ptr<TTable> peopleById(TDatabase *db) {
    auto t = std::make_unique<TTable>(db);
    t->SetTableName(QStringLiteral("person"));
    t->SetIndexName(QStringLiteral("ById"));
    t->SetReadOnly(true);
    t->AddField(QStringLiteral("Id"), FieldType::Integer);
    t->AddField(QStringLiteral("Name"), FieldType::String, 10);
    t->AddField(QStringLiteral("First"), FieldType::String, 8);
    return t;
}

}  // namespace

// A table that was dropped (by hand, or to be rebuilt) is created again by the next EnsureTable.
TYPED_TEST(TableTest, ADroppedTableIsCreatedAgain) {
    ASSERT_EQ(this->runSql(QStringLiteral("DROP TABLE \"pet\"")), QString());
    bool created = false;
    ASSERT_NO_THROW(created = this->a->EnsureTable(petDef()));
    EXPECT_TRUE(created);
}

// A refresh whose read fails keeps the rows it had, with the current row and the row positions: its data
// sources are told nothing, and the error reaches the caller.
TYPED_TEST(TableTest, AFailedRefreshKeepsTheRowsItHad) {
    this->storeAmesAndBell();
    auto t = this->people(this->a.get());
    TDataSource ds;
    ds.SetDataSet(t.get());
    int told = 0;
    ds.OnDataChange = [&](TDataSource &, TField *) { ++told; };
    ds.OnStateChange = [&](TDataSource &) { ++told; };
    t->Open();
    ASSERT_TRUE(t->FindKey({QStringLiteral("Bell")}));
    auto writer = this->people(this->a.get());
    writer->Open();
    this->appendPerson(*writer, QStringLiteral("Cole"), QStringLiteral("Cy"), 3);  // not read by t yet
    ASSERT_EQ(this->runSql(QStringLiteral("ALTER TABLE \"person\" RENAME TO \"away\"")), QString());
    told = 0;
    EXPECT_THROW(t->Refresh(), DatabaseError);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(this->shownNames(*t), (QStringList{QStringLiteral("Ames Al"), QStringLiteral("Bell Bo")}));
    EXPECT_EQ(t->RecordCount(), 2);
    EXPECT_EQ(this->current(*t), QStringLiteral("Bell Bo"));
    // A new order whose read fails leaves the order of the rows kept.
    EXPECT_THROW(t->SetIndexName(QStringLiteral("ById")), DatabaseError);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(t->IndexName(), QStringLiteral("ByName"));
    EXPECT_TRUE(t->FindKey({QStringLiteral("Ames")}));

    ASSERT_EQ(this->runSql(QStringLiteral("ALTER TABLE \"away\" RENAME TO \"person\"")), QString());
    t->Refresh();
    EXPECT_GT(told, 0) << "a refresh that read is told";
    EXPECT_EQ(this->shownNames(*t), (QStringList{QStringLiteral("Ames Al"), QStringLiteral("Bell Bo"), QStringLiteral("Cole Cy")}));
    EXPECT_EQ(this->current(*t), QStringLiteral("Ames Al"));
}

// The same when the read fails after some rows came: here a view whose third row cannot be converted, read
// in row id order so that the failure comes while the rows are stepped through.
TYPED_TEST(TableTest, ARefreshThatFailsAfterSomeRowsKeepsTheRowsItHad) {
    const bool pg = TypeParam::kind == zt::db::Backend::Postgres;
    ASSERT_EQ(this->runSql(QStringLiteral("DROP TABLE \"settings\"")), QString());
    ASSERT_EQ(this->runSql(QStringLiteral("CREATE TABLE \"raw\" (\"zt_row_id\" INTEGER PRIMARY KEY, \"text\" TEXT)")), QString());
    ASSERT_EQ(this->runSql(pg ? QStringLiteral("CREATE VIEW \"settings\" AS SELECT \"zt_row_id\", CAST(\"text\" AS integer) AS \"Counter\" FROM \"raw\"")
                              : QStringLiteral("CREATE VIEW \"settings\" AS SELECT \"zt_row_id\", json(\"text\") AS \"Counter\" FROM \"raw\"")),
              QString());
    ASSERT_EQ(this->runSql(QStringLiteral("INSERT INTO \"raw\" VALUES (1, '10'), (2, '20')")), QString());
    TTable t(this->a.get());
    t.SetTableName(QStringLiteral("settings"));
    TField *counter = t.AddField(QStringLiteral("Counter"), FieldType::Integer);
    t.Open();
    ASSERT_EQ(this->shownTexts(t, *counter), (QStringList{QStringLiteral("10"), QStringLiteral("20")}));
    ASSERT_EQ(this->runSql(QStringLiteral("UPDATE \"raw\" SET \"text\" = '21' WHERE \"zt_row_id\" = 2")), QString());
    ASSERT_EQ(this->runSql(QStringLiteral("INSERT INTO \"raw\" VALUES (3, '3x')")), QString());
    EXPECT_THROW(t.Refresh(), DatabaseError);
    EXPECT_EQ(this->shownTexts(t, *counter), (QStringList{QStringLiteral("10"), QStringLiteral("20")}));
}

// A lookup table whose own read failed holds no rows: the next refresh of the table that reads it must
// read it again, though nothing changed at the server.
TYPED_TEST(TableTest, ALookupTableEmptiedByAFailedReadIsReadAgain) {
    auto writer = this->people(this->a.get());
    writer->Open();
    this->appendPerson(*writer, QStringLiteral("Ames"), QStringLiteral("Al"), 1);
    auto owners = this->openOwners(this->a.get());
    auto pets = this->pets(this->a.get());
    TField *ownerName = this->addOwnerName(*pets, *owners);
    pets->Open();
    this->appendPet(*pets, 1, QStringLiteral("Rex"));
    pets->Refresh();
    ASSERT_EQ(pets->TextAt(0, *ownerName), QStringLiteral("Ames"));

    // The lookup table's own read fails half-way (the table is briefly away); no row changes.
    ASSERT_EQ(this->runSql(QStringLiteral("ALTER TABLE \"person\" RENAME TO \"away\"")), QString());
    EXPECT_THROW(owners->Refresh(), DatabaseError);
    ASSERT_EQ(this->runSql(QStringLiteral("ALTER TABLE \"away\" RENAME TO \"person\"")), QString());
    pets->Refresh();
    EXPECT_EQ(owners->RecordCount(), 1);
    EXPECT_EQ(pets->TextAt(0, *ownerName), QStringLiteral("Ames"));
}

// A lookup table over the refreshed table that throws in its calculation: the refreshed table is left as
// a whole, never with rows read but none shown.
TYPED_TEST(TableTest, AThrowingLookupLeavesTheRefreshedTableWhole) {
    this->storeAmesAndBell();
    auto board = this->people(this->a.get());
    auto byId = peopleById(this->a.get());
    bool fail = false;
    byId->OnCalcFields = [&](TTable &) {
        if (fail) throw DatabaseError(QStringLiteral("calculation failed"));
    };
    byId->Open();
    board->AddLookupSource(byId.get());
    board->Open();

    fail = true;
    EXPECT_THROW(board->Refresh(), DatabaseError);
    fail = false;
    EXPECT_EQ(board->ShownRecordCount(), board->RecordCount());
    EXPECT_FALSE(board->IsEmpty());
    EXPECT_TRUE(board->FindKey({QStringLiteral("Bell"), QStringLiteral("Bo")}));
}

// The lookup table's calculation searches the table being refreshed: it sees that table whole.
TYPED_TEST(TableTest, ALookupCalculationSeesTheRefreshedTableWhole) {
    this->storeAmesAndBell();
    auto board = this->people(this->a.get());
    auto byId = peopleById(this->a.get());
    TField *onBoard = byId->AddCalcField(QStringLiteral("OnBoard"), FieldType::Boolean);
    byId->OnCalcFields = [&](TTable &t) {
        if (!board->Active()) return;
        onBoard->SetAsBoolean(board->FindKey({t.FieldByName(QStringLiteral("Name"))->Value(),
                                              t.FieldByName(QStringLiteral("First"))->Value()}));
    };
    byId->Open();
    board->AddLookupSource(byId.get());
    board->Open();

    board->Refresh();
    EXPECT_EQ(this->shownTexts(*byId, *onBoard), (QStringList{QStringLiteral("True"), QStringLiteral("True")}));
}

// The same on a table whose first key is a number: the search narrows by the side-by-side first keys,
// which must never outlive the rows they were taken from.
TYPED_TEST(TableTest, ASearchDuringTheRefreshNeverReadsRowsThatAreGone) {
    auto pets = this->pets(this->a.get());
    pets->Open();
    for (int owner = 1; owner <= 40; ++owner) this->appendPet(*pets, owner, QStringLiteral("P%1").arg(owner));
    pets->Close();
    auto lookup = this->pets(this->a.get());
    lookup->SetReadOnly(true);
    bool fail = false;
    lookup->OnCalcFields = [&](TTable &) {
        if (fail) throw DatabaseError(QStringLiteral("calculation failed"));
    };
    lookup->Open();
    pets->AddLookupSource(lookup.get());
    pets->Open();
    for (int i = 0; i < 20; ++i) pets->FindKey({40, QStringLiteral("P40")});  // the first keys are kept now

    ASSERT_EQ(this->runSql(QStringLiteral("DELETE FROM \"pet\" WHERE \"Owner\" > 2")), QString());
    fail = true;
    EXPECT_THROW(pets->Refresh(), DatabaseError);
    fail = false;
    EXPECT_TRUE(pets->FindKey({2, QStringLiteral("P2")}));
    pets->Refresh();
    EXPECT_FALSE(pets->FindKey({40, QStringLiteral("P40")}));
}

// One lookup table's calculation lets go of another lookup table of the same refresh (a form that
// closes): the refresh goes on without touching the one that is gone.
TYPED_TEST(TableTest, ALookupTableDestroyedByAnotherLookupsHandlerIsLeftAlone) {
    auto board = this->people(this->a.get());
    board->Open();
    this->appendPerson(*board, QStringLiteral("Ames"), QStringLiteral("Al"), 1);
    board->Close();
    auto byId = peopleById(this->a.get());
    byId->Open();
    auto pets = this->pets(this->a.get());
    pets->SetReadOnly(true);
    TField *label = pets->AddCalcField(QStringLiteral("Label"), FieldType::String, 10);
    bool closeForm = false;
    pets->OnCalcFields = [&](TTable &) {
        if (closeForm) byId.reset();
        label->SetAsString(QStringLiteral("x"));
    };
    pets->Open();
    auto writer = this->pets(this->a.get());
    writer->Open();
    writer->Append();
    writer->FieldByName(QStringLiteral("Owner"))->SetAsInteger(1);
    writer->Post();
    board->AddLookupSource(byId.get());
    board->AddLookupSource(pets.get());
    board->Open();
    closeForm = true;
    EXPECT_NO_THROW(board->Refresh());
    EXPECT_EQ(byId, nullptr);
}

// Rows a lookup table takes from the refresh stand in the order its own read gives them.
TYPED_TEST(TableTest, TakenRowsStandInTheServersOrder) {
    auto board = this->people(this->a.get());
    board->Open();
    // Two moments of 29 December 1899 (before day 0), morning and evening.
    const double morning = -1.25, evening = -1.75;
    for (auto [id, seen] : {std::pair{1, morning}, {2, evening}}) {
        this->appendPerson(*board, QStringLiteral("P%1").arg(id), QString(), id);
        board->Edit();
        board->FieldByName(QStringLiteral("Seen"))->SetAsDateTime(seen);
        board->Post();
    }
    board->Close();
    auto bySeen = peopleById(this->a.get());
    bySeen->AddField(QStringLiteral("Seen"), FieldType::DateTime);
    bySeen->SetIndexFieldNames(QStringLiteral("Seen"));
    bySeen->Open();
    auto order = [&] { return this->shownTexts(*bySeen, *bySeen->FieldByName(QStringLiteral("Id"))); };
    const QStringList read = order();
    EXPECT_EQ(read, (QStringList{QStringLiteral("1"), QStringLiteral("2")})) << "the morning first";
    board->AddLookupSource(bySeen.get());
    board->Open();
    board->Refresh();
    EXPECT_EQ(order(), read);
}

// An empty text another program stored reads as no text, like a null; the server orders the two apart.
TYPED_TEST(TableTest, TakenRowsWithEmptyAndNullTextsStandInTheServersOrder) {
    ASSERT_EQ(this->runSql(QStringLiteral("INSERT INTO \"person\" (\"Name\", \"First\", \"Id\") VALUES ('', 'a', 1)")), QString());
    ASSERT_EQ(this->runSql(QStringLiteral("INSERT INTO \"person\" (\"Name\", \"First\", \"Id\") VALUES (NULL, 'b', 2)")), QString());
    auto board = this->people(this->a.get(), QStringLiteral("ById"));
    auto byName = this->people(this->a.get(), QStringLiteral("ByName"));
    byName->SetReadOnly(true);
    byName->Open();
    auto order = [&] { return this->shownTexts(*byName, *byName->FieldByName(QStringLiteral("Id"))); };
    const QStringList read = order();
    board->AddLookupSource(byName.get());
    board->Open();
    board->Refresh();
    EXPECT_EQ(order(), read);
}
