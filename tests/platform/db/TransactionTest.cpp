// Transactions on both backends: changes of several rows reach other clients together or not at all, a
// failed statement dooms the commit, and a field written at once leaves the edit and its lock in place.

#include "TableFixture.h"

#include <gtest/gtest.h>

using namespace dbtest;

TYPED_TEST_SUITE(TableTest, zt::testing::BothBackends, zt::testing::BackendName);

namespace {

QStringList storedNames(TTable &t) {
    t.Refresh();
    QStringList names;
    for (t.First(); !t.Eof(); t.Next()) names << t.FieldByName(QStringLiteral("Name"))->AsString();
    return names;
}

}  // namespace

// An insert, an update and a delete inside one transaction: another client sees none of them until the
// commit, then all; rolled back, none of them ever reaches the server.
TYPED_TEST(TableTest, ChangesOfATransactionArriveTogetherOrNotAtAll) {
    this->storeAmesAndBell();
    auto b = this->client();
    auto seen = this->people(b.get());
    seen->Open();
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        auto t = this->people(this->a.get());
        t->Open();
        const QStringList before = storedNames(*seen);
        this->a->StartTransaction();
        EXPECT_TRUE(this->a->InTransaction());
        this->appendPerson(*t, QStringLiteral("Cole"), QStringLiteral("Cy"), 3);
        ASSERT_TRUE(t->FindKey({QStringLiteral("Ames")}));
        t->Edit();
        t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Abel"));
        t->Post();
        ASSERT_TRUE(t->FindKey({QStringLiteral("Bell")}));
        t->Delete();
        EXPECT_EQ(storedNames(*seen), before) << "another client saw a change before the commit";
        if (commit) {
            this->a->Commit();
            EXPECT_EQ(storedNames(*seen), (QStringList{QStringLiteral("Abel"), QStringLiteral("Cole")}));
        } else {
            this->a->Rollback();
            EXPECT_EQ(storedNames(*seen), before);
            EXPECT_EQ(storedNames(*t), before) << "a refresh after the rollback shows what the server holds";
        }
        EXPECT_FALSE(this->a->InTransaction());
        // The next round starts from the same rows again.
        if (commit) {
            this->a->StartTransaction();
            auto fix = this->people(this->a.get());
            fix->Open();
            for (fix->First(); !fix->Eof();) fix->Delete();
            this->appendPerson(*fix, QStringLiteral("Ames"), QStringLiteral("Al"), 1);
            this->appendPerson(*fix, QStringLiteral("Bell"), QStringLiteral("Bo"), 2);
            this->a->Commit();
        }
    }
}

// A statement that failed inside the transaction: the commit rolls everything back and says so.
TYPED_TEST(TableTest, ACommitAfterAFailedStatementRollsBackAndThrows) {
    this->storeAmesAndBell();
    auto t = this->people(this->a.get());
    t->Open();
    this->a->StartTransaction();
    this->appendPerson(*t, QStringLiteral("Cole"), QStringLiteral("Cy"), 3);
    TTable missing(this->a.get());
    missing.SetTableName(QStringLiteral("nosuch"));
    missing.AddField(QStringLiteral("X"), FieldType::Integer);
    EXPECT_THROW(missing.Open(), DatabaseError);
    EXPECT_THROW(this->a->Commit(), DatabaseError);
    EXPECT_FALSE(this->a->InTransaction());
    EXPECT_EQ(storedNames(*t), (QStringList{QStringLiteral("Ames"), QStringLiteral("Bell")}));
    // The connection is usable again at once.
    this->appendPerson(*t, QStringLiteral("Dunn"), QStringLiteral("Di"), 4);
    EXPECT_EQ(storedNames(*t).size(), 3);
}

TYPED_TEST(TableTest, TransactionsDoNotNest) {
    EXPECT_NO_THROW(this->a->Rollback()) << "a rollback without a transaction does nothing";
    EXPECT_THROW(this->a->Commit(), DatabaseError);
    this->a->StartTransaction();
    EXPECT_THROW(this->a->StartTransaction(), DatabaseError);
    EXPECT_TRUE(this->a->InTransaction());
    EXPECT_THROW(this->a->EnsureTable(TableDef{QStringLiteral("later"), {{QStringLiteral("X"), FieldType::Integer, 0}}, {}}),
                 DatabaseError);
    this->a->Commit();
    EXPECT_FALSE(this->a->InTransaction());
}

// A lookup table read inside a transaction that was rolled back holds rows the server never kept; the
// server's change count can come back to the count it read, so that count must not keep those rows.
TYPED_TEST(TableTest, ALookupReadInsideARollbackIsReadAgain) {
    this->storeAmesAndBell();
    auto owners = this->openOwners(this->a.get());
    auto pets = this->pets(this->a.get());
    TField *ownerName = this->addOwnerName(*pets, *owners);
    pets->Open();
    this->appendPet(*pets, 7, QStringLiteral("Rex"));
    auto t = this->people(this->a.get());
    t->Open();

    this->a->StartTransaction();
    this->appendPerson(*t, QStringLiteral("Ghost"), QString(), 7);
    pets->Refresh();
    ASSERT_EQ(ownerName->AsString(), QStringLiteral("Ghost"));
    this->a->Rollback();
    auto b = this->client();
    auto other = this->people(b.get());
    other->Open();
    this->appendPerson(*other, QStringLiteral("Real"), QString(), 7);  // the count is where the rollback's was
    pets->Refresh();
    EXPECT_EQ(ownerName->AsString(), QStringLiteral("Real"));
}

// A field written at once reaches other clients while the edit stays open under its lock; the rest of the
// edit is posted or cancelled as before, and a cancel keeps the written value.
TYPED_TEST(TableTest, AFieldWrittenAtOnceKeepsTheEditAndItsLock) {
    this->storeAmesAndBell();
    auto b = this->client();
    auto seen = this->people(b.get(), QStringLiteral("ById"));
    seen->Open();
    for (const bool post : {true, false}) {
        SCOPED_TRACE(post ? "post" : "cancel");
        auto t = this->people(this->a.get(), QStringLiteral("ById"));
        t->Open();
        ASSERT_TRUE(t->FindKey({1}));
        const QString first = t->FieldByName(QStringLiteral("First"))->AsString();
        t->Edit();
        const int age = post ? 41 : 42;
        t->FieldByName(QStringLiteral("Age"))->SetAsInteger(age);
        t->FieldByName(QStringLiteral("First"))->SetAsString(QStringLiteral("Pending"));
        t->WriteField(*t->FieldByName(QStringLiteral("Age")));
        EXPECT_EQ(t->State(), dsEdit);
        seen->Refresh();
        ASSERT_TRUE(seen->FindKey({1}));
        EXPECT_EQ(seen->FieldByName(QStringLiteral("Age"))->AsInteger(), age);
        EXPECT_EQ(seen->FieldByName(QStringLiteral("First"))->AsString(), first);
        EXPECT_THROW(seen->Edit(), RecordLockedError) << "the written field released the lock";
        if (post) t->Post();
        else t->Cancel();
        EXPECT_EQ(t->FieldByName(QStringLiteral("Age"))->AsInteger(), age);
        EXPECT_EQ(t->FieldByName(QStringLiteral("First"))->AsString(), post ? QStringLiteral("Pending") : first);
        seen->Refresh();
        ASSERT_TRUE(seen->FindKey({1}));
        EXPECT_EQ(seen->FieldByName(QStringLiteral("Age"))->AsInteger(), age);
        EXPECT_NO_THROW(seen->Edit());
        seen->Cancel();
    }
    auto t = this->people(this->a.get());
    t->Open();
    EXPECT_THROW(t->WriteField(*t->FieldByName(QStringLiteral("Age"))), DatabaseError) << "outside an edit";
}
