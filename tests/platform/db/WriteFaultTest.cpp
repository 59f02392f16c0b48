// Faults around a write: handlers that throw after the write, rows that another client deleted meanwhile,
// locks held by another client and locks that cannot be released.

#include "TableFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

using namespace dbtest;

TYPED_TEST_SUITE(TableTest, zt::testing::BothBackends, zt::testing::BackendName);

namespace {

const QString kGone = QStringLiteral("The record was deleted by another user.");

// The message of the DatabaseError that step throws; empty when it throws none.
QString errorOf(const std::function<void()> &step) {
    try {
        step();
    } catch (const DatabaseError &e) {
        return e.message();
    }
    return {};
}

// True when step throws the error of a row deleted by another client, by its message and its kind.
bool throwsGone(const std::function<void()> &step) {
    try {
        step();
    } catch (const DatabaseError &e) {
        return e.message() == kGone && e.kind() == DatabaseError::Kind::RecordDeleted;
    }
    return false;
}

// True when step throws RecordLockedError (and nothing else).
bool throwsLocked(const std::function<void()> &step) {
    try {
        step();
    } catch (const RecordLockedError &e) {
        return e.kind() == DatabaseError::Kind::RecordLocked;
    } catch (const DatabaseError &) {
    }
    return false;
}

}  // namespace

// A write that succeeded leaves the table in browse state with the lock released, whatever a handler
// after it does; the handler's error travels on, and posting again writes nothing more.
TYPED_TEST(TableTest, APostThatWroteEndsTheEditWhateverItsHandlersDo) {
    this->storeAmesAndBell();
    auto b = this->client();
    auto tb = this->people(b.get());
    tb->Open();
    struct Case {
        const char *what;
        bool insert;
        bool throwInCalc;  // else AfterPost throws
    };
    const Case cases[] = {
        {"insert, throwing calculation", true, true},
        {"edit, throwing calculation", false, true},
        {"insert, throwing AfterPost", true, false},
        {"edit, throwing AfterPost", false, false},
    };
    int id = 10;
    for (const Case &c : cases) {
        auto t = this->people(this->a.get());
        bool fail = false;
        t->OnCalcFields = [&](TTable &) {
            if (fail && c.throwInCalc) throw DatabaseError(QStringLiteral("calculation failed"));
        };
        t->AfterPost = [&](TTable &) {
            if (fail && !c.throwInCalc) throw DatabaseError(QStringLiteral("after post failed"));
        };
        t->Open();
        ++id;
        if (c.insert) {
            t->Append();
            t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("New%1").arg(id));
        } else {
            ASSERT_TRUE(t->FindKey({QStringLiteral("Ames")}));
            t->Edit();
        }
        t->FieldByName(QStringLiteral("Id"))->SetAsInteger(id);
        fail = true;
        EXPECT_THROW(t->Post(), DatabaseError) << c.what;
        EXPECT_EQ(t->State(), dsBrowse) << c.what;
        EXPECT_FALSE(t->Modified()) << c.what;
        EXPECT_NO_THROW(t->Post()) << c.what << ": in browse state a post does nothing";
        fail = false;

        tb->Refresh();
        ASSERT_TRUE(tb->FindKey({c.insert ? QStringLiteral("New%1").arg(id) : QStringLiteral("Ames")})) << c.what;
        EXPECT_EQ(tb->FieldByName(QStringLiteral("Id"))->AsInteger(), id) << c.what;
        EXPECT_NO_THROW(tb->Edit()) << c.what << ": the lock is released";
        tb->Cancel();
        EXPECT_EQ(tb->RecordCount(), c.insert ? 3 : 2) << c.what << ": the row is written once";
        if (c.insert) {
            tb->Delete();
            t->Refresh();
        }
        EXPECT_EQ(t->RecordCount(), 2) << c.what;
    }
}

// An edit whose calculation throws has not begun: the row is neither locked nor in edit state.
TYPED_TEST(TableTest, AnEditWhoseCalculationThrowsHoldsNoLock) {
    this->storeAmesAndBell();
    auto t = this->people(this->a.get());
    TField *label = t->AddCalcField(QStringLiteral("Label"), FieldType::String, 20);
    bool fail = false;
    t->OnCalcFields = [&](TTable &table) {
        if (fail) throw DatabaseError(QStringLiteral("calculation failed"));
        label->SetAsString(table.FieldByName(QStringLiteral("Name"))->AsString() + QStringLiteral("!"));
    };
    t->Open();
    ASSERT_TRUE(t->FindKey({QStringLiteral("Bell")}));
    fail = true;
    EXPECT_THROW(t->Edit(), DatabaseError);
    fail = false;
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(this->current(*t), QStringLiteral("Bell Bo"));
    EXPECT_EQ(label->AsString(), QStringLiteral("Bell!"));

    auto b = this->client();
    auto tb = this->people(b.get());
    tb->Open();
    ASSERT_TRUE(tb->FindKey({QStringLiteral("Bell")}));
    EXPECT_NO_THROW(tb->Edit()) << "the failed edit left no lock behind";
    tb->Cancel();
    EXPECT_NO_THROW(t->Edit());
    t->Cancel();
}

// An update or a delete that finds its row gone (deleted by a program that takes no locks, or by another
// client while this one showed it) is an error, never a silent success.
TYPED_TEST(TableTest, AWriteToARowDeletedMeanwhileIsAnError) {
    this->storeAmesAndBell();
    auto t = this->people(this->a.get());
    t->Open();
    ASSERT_TRUE(t->FindKey({QStringLiteral("Ames")}));
    t->Edit();
    t->FieldByName(QStringLiteral("Age"))->SetAsInteger(70);
    ASSERT_EQ(this->runSql(QStringLiteral("DELETE FROM \"person\" WHERE \"Id\" = 1")), QString());
    EXPECT_TRUE(throwsGone([&] { t->Post(); }));
    EXPECT_EQ(t->State(), dsEdit) << "the edit stays open, to be cancelled";
    t->Cancel();

    // The other client deletes a row this one still shows.
    auto b = this->client();
    auto tb = this->people(b.get());
    tb->Open();
    ASSERT_TRUE(tb->FindKey({QStringLiteral("Bell")}));
    tb->Delete();
    ASSERT_TRUE(t->FindKey({QStringLiteral("Bell")}));
    EXPECT_TRUE(throwsGone([&] { t->Delete(); }));
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_TRUE(throwsGone([&] { t->Edit(); }));
    EXPECT_EQ(t->State(), dsBrowse);

    // A clean-up that several clients run at once counts it as deleted.
    EXPECT_NO_THROW(t->DeleteIfPresent());
    EXPECT_EQ(this->shownNames(*t), QStringList{QStringLiteral("Ames Al")}) << "the row already deleted is gone here too";
    t->Refresh();
    EXPECT_TRUE(t->IsEmpty());
}

// Delete takes the same lock as Edit: a row that another client edits is neither deleted nor counted as
// deleted, and the failure is a RecordLockedError of its own.
TYPED_TEST(TableTest, ADeleteFailsAtOnceOnARowAnotherClientHolds) {
    this->storeAmesAndBell();
    auto t = this->people(this->a.get());
    t->Open();
    auto b = this->client();
    auto tb = this->people(b.get());
    tb->Open();
    ASSERT_TRUE(tb->FindKey({QStringLiteral("Ames")}));
    tb->Edit();
    ASSERT_TRUE(t->FindKey({QStringLiteral("Ames")}));
    EXPECT_TRUE(throwsLocked([&] { t->Edit(); }));
    EXPECT_TRUE(throwsLocked([&] { t->Delete(); }));
    EXPECT_TRUE(throwsLocked([&] { t->DeleteIfPresent(); }));
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(t->RecordCount(), 2);
    tb->Cancel();
    t->Refresh();
    EXPECT_EQ(t->RecordCount(), 2) << "nothing was deleted at the server";
    ASSERT_TRUE(t->FindKey({QStringLiteral("Ames")}));
    t->Delete();
    tb->Refresh();
    EXPECT_EQ(tb->RecordCount(), 1);
}

namespace {

class PostgresWriteFaultTest : public TableTest<zt::testing::PostgresBackend> {};

}  // namespace

// A lock that the server refuses to release is reported: the client must not forget a lock the server
// still holds. The unlock is made to fail on a live connection by a function of the same name that the
// client's search path finds first.
TEST_F(PostgresWriteFaultTest, AnUnlockTheServerRefusesIsReported) {
    this->storeAmesAndBell();
    ASSERT_EQ(this->runSql(QStringLiteral("ALTER DATABASE \"%1\" SET search_path = public, pg_catalog").arg(this->params().databaseName)),
              QString());
    auto c = this->client();
    auto t = this->people(c.get());
    t->Open();
    auto b = this->client();
    auto tb = this->people(b.get());
    tb->Open();
    ASSERT_TRUE(tb->FindKey({QStringLiteral("Ames")}));
    const QString refuse = QStringLiteral(
        "CREATE FUNCTION public.pg_advisory_unlock(integer, integer) RETURNS boolean LANGUAGE plpgsql AS "
        "$$BEGIN RAISE EXCEPTION 'unlock refused'; END$$");
    const QString allow = QStringLiteral("DROP FUNCTION public.pg_advisory_unlock(integer, integer)");

    for (const char *end : {"Cancel", "Post"}) {
        const bool post = std::string_view(end) == "Post";
        ASSERT_TRUE(t->FindKey({QStringLiteral("Ames")}));
        t->Edit();
        t->FieldByName(QStringLiteral("Age"))->SetAsInteger(post ? 61 : 60);
        ASSERT_EQ(this->runSql(refuse), QString());
        try {
            post ? t->Post() : t->Cancel();
            ADD_FAILURE() << end << ": a refused unlock was ignored";
        } catch (const DatabaseError &e) {
            EXPECT_FALSE(e.connectionLost()) << end;
            EXPECT_TRUE(e.message().contains(QStringLiteral("unlock refused"))) << end << ": " << e.message().toStdString();
        }
        EXPECT_EQ(t->State(), dsBrowse) << end;
        EXPECT_TRUE(throwsLocked([&] { tb->Edit(); })) << end << ": the server still holds the lock";
        ASSERT_EQ(this->runSql(allow), QString());
        // The client still knows the lock: its next edit and cancel release it.
        t->Edit();
        t->Cancel();
        EXPECT_NO_THROW(tb->Edit()) << end;
        EXPECT_EQ(tb->FieldByName(QStringLiteral("Age"))->AsInteger(), post ? 61 : 0) << end;
        tb->Cancel();
    }
}

// A delete the server refuses inside a transaction aborts it, and the server then refuses the lock's
// release too: the lock is released once the transaction has ended, so no other client stays locked out.
TEST_F(PostgresWriteFaultTest, ALockARefusedTransactionKeptIsReleasedWhenItEnds) {
    this->storeAmesAndBell();
    ASSERT_EQ(this->runSql(QStringLiteral(
                  "CREATE FUNCTION refuse_delete() RETURNS trigger LANGUAGE plpgsql AS "
                  "$$BEGIN RAISE EXCEPTION 'delete refused'; END$$")),
              QString());
    ASSERT_EQ(this->runSql(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON person FOR EACH ROW "
                                          "EXECUTE FUNCTION refuse_delete()")),
              QString());
    auto c = this->client();
    auto t = this->people(c.get());
    t->Open();
    auto b = this->client();
    auto tb = this->people(b.get());
    tb->Open();
    ASSERT_TRUE(tb->FindKey({QStringLiteral("Ames")}));
    ASSERT_TRUE(t->FindKey({QStringLiteral("Ames")}));
    c->StartTransaction();
    EXPECT_THROW(t->Delete(), DatabaseError);
    c->Rollback();
    EXPECT_NO_THROW(tb->Edit()) << "the lock went with the transaction's end";
    tb->Cancel();
}

// A write the server refuses at the end of its statement (a trigger of another program's, which runs
// after the row is written) leaves the edit and its lock: no other client takes the record, a second
// post is refused alike, and the cancel releases the record as the server held it.
TYPED_TEST(TableTest, AWriteRefusedAtItsStatementsEndKeepsTheEditAndItsLock) {
    this->storeAmesAndBell();
    const bool pg = this->params().backend == Backend::Postgres;
    const QStringList refuse =
        pg ? QStringList{QStringLiteral("CREATE FUNCTION refuse_boom() RETURNS trigger LANGUAGE plpgsql AS "
                                        "$$BEGIN RAISE EXCEPTION 'boom refused'; END$$"),
                         QStringLiteral("CREATE TRIGGER refuse_boom AFTER UPDATE ON person FOR EACH ROW WHEN "
                                        "(NEW.\"Name\" = 'Boom') EXECUTE FUNCTION refuse_boom()")}
           : QStringList{QStringLiteral("CREATE TRIGGER refuse_boom AFTER UPDATE ON person FOR EACH ROW WHEN "
                                        "NEW.\"Name\" = 'Boom' BEGIN SELECT RAISE(ABORT, 'boom refused'); END")};
    for (const QString &sql : refuse) ASSERT_EQ(this->runSql(sql), QString());
    auto t = this->people(this->a.get());
    t->Open();
    auto b = this->client();
    auto tb = this->people(b.get());
    tb->Open();
    ASSERT_TRUE(tb->FindKey({QStringLiteral("Ames")}));
    ASSERT_TRUE(t->FindKey({QStringLiteral("Ames")}));
    // A first edit and post, so that the refused one runs what a client runs again and again.
    t->Edit();
    t->FieldByName(QStringLiteral("Age"))->SetAsInteger(30);
    t->Post();

    t->Edit();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Boom"));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_TRUE(errorOf([&] { t->Post(); }).contains(QStringLiteral("boom refused"))) << "attempt " << attempt;
        EXPECT_EQ(t->State(), dsEdit) << "attempt " << attempt;
        EXPECT_TRUE(throwsLocked([&] { tb->Edit(); })) << "attempt " << attempt << ": the record is still held";
    }
    t->Cancel();
    tb->Edit();
    EXPECT_EQ(tb->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Ames"));
    EXPECT_EQ(tb->FieldByName(QStringLiteral("Age"))->AsInteger(), 30);
    tb->Cancel();
}

// An edit whose re-read fails after the lock was taken leaves no lock: another client deletes the record at
// once. On PostgreSQL the statement that took the lock fails as it reads the row (another program holds the
// row, and the server gives up waiting for it); on SQLite the read after the program's own lock fails (the
// table is gone under its name for a moment).
TYPED_TEST(TableTest, AnEditWhoseReadFailsLeavesNoLock) {
    this->storeAmesAndBell();
    const bool pg = this->params().backend == Backend::Postgres;
    if (pg) {
        ASSERT_EQ(this->runSql(QStringLiteral("ALTER DATABASE \"%1\" SET lock_timeout = '200ms'").arg(this->params().databaseName)),
                  QString());
    }
    auto c = this->client();  // a session that takes the setting
    auto t = this->people(c.get());
    t->Open();
    auto b = this->client();
    auto tb = this->people(b.get());
    tb->Open();
    const QString holder = QStringLiteral("row holder");
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), holder);
        raw.setDatabaseName(pg ? this->params().databaseName : this->params().sqlitePath);
        raw.setHostName(this->params().host);
        raw.setPort(this->params().port);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        if (pg) {
            ASSERT_TRUE(raw.transaction());
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT 1 FROM person WHERE \"Name\" = 'Ames' FOR UPDATE")));
        } else {
            ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE person RENAME TO person_away")));
        }
    }
    for (int attempt = 1; attempt <= 2; ++attempt) {  // the second runs what the first prepared
        ASSERT_TRUE(t->FindKey({QStringLiteral("Ames")}));
        EXPECT_THROW(t->Edit(), DatabaseError) << "attempt " << attempt;
        EXPECT_EQ(t->State(), dsBrowse) << "attempt " << attempt;
    }
    {
        QSqlDatabase raw = QSqlDatabase::database(holder, false);
        if (pg) {
            raw.rollback();
        } else {
            ASSERT_TRUE(QSqlQuery(raw).exec(QStringLiteral("ALTER TABLE person_away RENAME TO person")));
        }
        raw.close();
    }
    QSqlDatabase::removeDatabase(holder);
    ASSERT_TRUE(tb->FindKey({QStringLiteral("Ames")}));
    EXPECT_NO_THROW(tb->Delete()) << "the record is free";
}
