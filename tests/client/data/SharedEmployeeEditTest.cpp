// Two clients of one PostgreSQL database adding employees: the master lock keeps them apart, keys are
// never handed out twice, and a client killed in the middle of an add leaves neither a lock nor a key
// that the next add would take again.

#include "EmployeeEditFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <set>

#include <signal.h>

using namespace zt::db;

namespace zt::testing {
namespace {

class SharedEmployeeEdit : public EmployeeEditTest {
protected:
    // Another client, killed mid-add later: started, and its first line read ("key <k>" or "error: ...").
    std::pair<std::unique_ptr<QProcess>, QString> startAddingClient(const QString &step) {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(ZT_ADDING_CLIENT),
                       {params_.host, QString::number(params_.port), params_.databaseName, step});
        QString line;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000 && line.isEmpty()) {
            if (process->canReadLine() || process->waitForReadyRead(200)) {
                if (process->canReadLine()) line = QString::fromUtf8(process->readLine()).trimmed();
            } else if (process->state() == QProcess::NotRunning) {
                line = QString::fromUtf8(process->readAll()).trimmed();
                break;
            }
        }
        return {std::move(process), line};
    }

    // The server ends a dead client's session once it sees the socket close; give it a moment.
    static bool addsWithin(int ms) {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            try {
                AddEmployee();
                return true;
            } catch (const RecordLockedError &) {
                if (timer.elapsed() > ms) return false;
                QThread::msleep(50);
            }
        }
    }

    QVariantList storedKeys() { return storedColumn(kEmployeeTable, QStringLiteral("Key"), QStringLiteral("EmpKey")); }
};

using Shared = SharedEmployeeEdit;

TEST_P(Shared, AnAddWhileAnotherClientHoldsTheMasterFailsAndChangesNothing) {
    seedAnnWithDetails();
    TDataMod &dm = openAsAdministrator();
    auto other = secondConnection();
    auto master = openTable(*other, kMasterTable);
    master->Edit();
    try {
        AddEmployee();
        ADD_FAILURE() << "the add went ahead under another client's master lock";
    } catch (const RecordLockedError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("The record is being edited by another user. Try again later."));
    }
    EXPECT_FALSE(dm.FAddingNew);
    EXPECT_EQ(dm.TableEmp->State(), dsBrowse);
    EXPECT_EQ(dm.TableMaster->State(), dsBrowse);
    EXPECT_FALSE(dm.TableEmp->ControlsDisabled());
    EXPECT_EQ(storedKeys(), QVariantList{1});
    EXPECT_EQ(storedMaster("EmpNext"), 2);
    EXPECT_TRUE(controlCalls_.empty());
    master->Cancel();
}

TEST_P(Shared, TwoAddsOneAfterTheOtherGetDifferentKeys) {
    TDataMod &a = openAsAdministrator();
    auto other = secondConnection();
    TDataMod b(other.get());
    b.FUserKey = 0;
    struct Client {
        TDataMod *dm;
        const char *first;
    } clients[] = {{&a, "Ann"}, {&b, "Bob"}};
    std::vector<int> keys;
    for (const Client &c : clients) {
        ::DataMod = c.dm;
        AddEmployee();
        keys.push_back(c.dm->TableEmpEmpKey->AsInteger());
        c.dm->TableEmpEmpFirstName->SetAsString(c.first);
        c.dm->TableEmpEmpLastName->SetAsString("Lee");
        SaveEmployeeEdit();
    }
    ::DataMod = &a;
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_EQ(storedKeys(), (QVariantList{keys[0], keys[1]}));
    a.TableEmp->Refresh();
    EXPECT_EQ(a.TableEmp->RecordCount(), 2);
}

// Killed after the master edit that took its key, or after its placeholder post: the lock goes with the
// client, and the next add takes a key no row holds.
TEST_P(Shared, AClientKilledDuringAnAddLeavesNoLockAndNoKeyTakenTwice) {
    seedAnnWithDetails();
    TDataMod &dm = openAsAdministrator();
    for (const QString &step : {QStringLiteral("master"), QStringLiteral("placeholder")}) {
        SCOPED_TRACE(step.toStdString());
        auto [client, line] = startAddingClient(step);
        ASSERT_TRUE(line.startsWith(QStringLiteral("key "))) << line.toStdString();
        const int killedKey = line.mid(4).toInt();
        EXPECT_FALSE(otherClientTakesTheMaster());
        EXPECT_THROW(AddEmployee(), RecordLockedError);
        ::kill(static_cast<pid_t>(client->processId()), SIGKILL);
        client->waitForFinished(10000);

        ASSERT_TRUE(addsWithin(10000)) << "the killed client's master lock stayed";
        const int key = dm.TableEmpEmpKey->AsInteger();
        EXPECT_NE(key, killedKey);
        EXPECT_EQ(storedKeys().count(key), 1) << "two rows share key " << key;
        dm.TableEmpEmpFirstName->SetAsString("New");
        dm.TableEmpEmpLastName->SetAsString(step);
        SaveEmployeeEdit();
        EXPECT_TRUE(otherClientTakesTheMaster());
        EXPECT_TRUE(otherClientEditsEmployee(key));
        if (step == QStringLiteral("placeholder")) {
            EXPECT_EQ(storedKeys().count(killedKey), 0) << "the killed client's placeholder is removed";
        }
    }
    std::set<int> distinct;
    const QVariantList keys = storedKeys();
    for (const QVariant &k : keys) distinct.insert(k.toInt());
    EXPECT_EQ(distinct.size(), std::size_t(keys.size()));
}

// A client that dies during its add leaves its placeholder row with what the add had stored of its phones
// and memberships. While that add is open nothing of it can be removed: its client holds the master lock.
// Once the client is gone, the next add elsewhere removes the leftover with its details.
TEST_P(Shared, TheNextAddRemovesThePlaceholderOfAClientLostDuringItsAdd) {
    seedAnnWithDetails();
    TDataMod &dm = openAsAdministrator();
    auto [client, line] = startAddingClient(QStringLiteral("placeholder"));
    ASSERT_TRUE(line.startsWith(QStringLiteral("key "))) << line.toStdString();
    const int lostKey = line.mid(4).toInt();
    insertRows(kPhoneTable, {{{"PhoneEmpKey", lostKey}, {"PhoneType", "Office"}, {"PhoneNum", "300"}}});
    insertRows(kEmpGroupTable, {{{"EmpKey", lostKey}, {"GroupKey", 3}}});
    EXPECT_THROW(AddEmployee(), RecordLockedError);
    EXPECT_EQ(storedKeys(), (QVariantList{1, lostKey})) << "an add still open keeps its row";

    ::kill(static_cast<pid_t>(client->processId()), SIGKILL);
    client->waitForFinished(10000);
    ASSERT_TRUE(addsWithin(10000)) << "the lost client's master lock stayed";
    const int key = dm.TableEmpEmpKey->AsInteger();
    dm.TableEmpEmpFirstName->SetAsString("Di");
    dm.TableEmpEmpLastName->SetAsString("Fox");
    SaveEmployeeEdit();
    EXPECT_EQ(storedKeys(), (QVariantList{1, key}));
    EXPECT_EQ(storedPhones(), (std::vector<PhoneSnapshotEntry>{{1, "Mobile", "200"}, {1, "Office", "100"}}));
    EXPECT_EQ(storedMemberships(), (std::vector<MembershipSnapshotEntry>{{1, 1}, {1, 2}}));
    EXPECT_FALSE(findKey(dm, lostKey)) << "the board no longer shows it";
}

INSTANTIATE_TEST_SUITE_P(Backends, Shared, ::testing::Values(Backend::Postgres), backendName);

}  // namespace
}  // namespace zt::testing
