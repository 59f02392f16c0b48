// Clients in other processes: a PostgreSQL client killed while it holds a lock leaves no lock behind, a
// lost connection is reported as one, and a Single User file serves one program at a time.

#include "TableFixture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <signal.h>

using namespace dbtest;

namespace {

// Starts the helper client and waits for its first line ("locked", "opened" or "error: ...").
std::pair<std::unique_ptr<QProcess>, QString> startHelper(const QStringList &args) {
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral(ZT_LOCK_HOLDER), args);
    QString line;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        if (process->canReadLine() || process->waitForReadyRead(200)) {
            if (process->canReadLine()) {
                line = QString::fromUtf8(process->readLine()).trimmed();
                break;
            }
        }
        if (process->state() == QProcess::NotRunning) {
            line = QString::fromUtf8(process->readAll()).trimmed();
            break;
        }
    }
    return {std::move(process), line};
}

void killHard(QProcess &process) {
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    process.waitForFinished(10000);
}

// The server ends a dead client's session as soon as it sees the socket close; give it a moment.
bool editsWithin(TTable &table, int ms) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        try {
            table.Edit();
            return true;
        } catch (const DatabaseError &e) {
            if (e.kind() != DatabaseError::Kind::RecordLocked || timer.elapsed() > ms) return false;
            QThread::msleep(50);
        }
    }
}

class PostgresProcessTest : public TableTest<zt::testing::PostgresBackend> {
protected:
    QStringList helperArgs(const QString &table, const QString &field, const QString &key) const {
        return {QStringLiteral("pg"), this->params().host, QString::number(this->params().port), this->params().databaseName,
                table, field, key};
    }
};

}  // namespace

TEST_F(PostgresProcessTest, AKilledClientLeavesNoStaleLock) {
    auto t = this->people(this->a.get(), QStringLiteral("ById"));
    t->Open();
    this->appendPerson(*t, QStringLiteral("Held"), QString(), 7, 30);
    TTable settings(this->a.get());
    settings.SetTableName(QStringLiteral("settings"));
    settings.AddField(QStringLiteral("Counter"), FieldType::Integer);
    settings.Open();

    struct Case {
        const char *what;
        TTable *table;
        QStringList args;
    };
    const Case cases[] = {
        {"a row found by key", t.get(), helperArgs(QStringLiteral("person"), QStringLiteral("Id"), QStringLiteral("7"))},
        {"the single record", &settings, helperArgs(QStringLiteral("settings"), QStringLiteral("Counter"), QStringLiteral("-"))},
    };
    for (const Case &c : cases) {
        auto [helper, line] = startHelper(c.args);
        ASSERT_EQ(line, QStringLiteral("locked")) << c.what;
        if (c.table == t.get()) {
            ASSERT_TRUE(t->FindKey({7}));
        }
        EXPECT_THROW(c.table->Edit(), DatabaseError) << c.what;
        EXPECT_EQ(c.table->State(), dsBrowse);
        killHard(*helper);
        EXPECT_TRUE(editsWithin(*c.table, 10000)) << c.what;
        c.table->Cancel();
    }
}

TEST_F(PostgresProcessTest, ALostConnectionIsReportedAsOne) {
    auto t = this->people(this->a.get());
    t->Open();
    this->appendPerson(*t, QStringLiteral("Kept"), QString(), 1);
    EXPECT_TRUE(this->a->CheckConnection());
    zt::testing::SharedPostgresCluster().psql(
        this->params().databaseName,
        QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
                       "AND pid <> pg_backend_pid()"));
    EXPECT_FALSE(this->a->CheckConnection());
    try {
        t->Refresh();
        ADD_FAILURE() << "a refresh without a connection succeeded";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
    }
    // A caller that drops a locked record alone still hears of the lost connection.
    try {
        t->Edit();
        ADD_FAILURE() << "an edit without a connection succeeded";
    } catch (const RecordLockedError &) {
        ADD_FAILURE() << "a lost connection came as a locked record";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
    }
}

TEST(SingleUserFileTest, IsHeldByOneProgramAtATime) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/sub/office.db");
    ConnectionParams params;
    params.sqlitePath = path;
    {
        TDatabase db, second;
        db.Open(params);
        second.Open(params);  // another client of the same program shares the file
        auto [helper, line] = startHelper({QStringLiteral("sqlite"), path});
        EXPECT_TRUE(line.startsWith(QStringLiteral("error: "))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("in use by another program"))) << line.toStdString();
        helper->waitForFinished(10000);
        db.Close();
        auto [stillHeld, line2] = startHelper({QStringLiteral("sqlite"), path});
        EXPECT_TRUE(line2.startsWith(QStringLiteral("error: "))) << "the second client still holds it";
        stillHeld->waitForFinished(10000);
    }
    // Free again, the other program gets it; once it is killed, this one gets it back.
    auto [helper, line] = startHelper({QStringLiteral("sqlite"), path});
    ASSERT_EQ(line, QStringLiteral("opened"));
    TDatabase db;
    try {
        db.Open(params);
        ADD_FAILURE() << "opened a file another program holds";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.connectionLost());
    }
    killHard(*helper);
    EXPECT_NO_THROW(db.Open(params));
}
