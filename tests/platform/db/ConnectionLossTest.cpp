// A lost server connection: the server stopped under open connections, and a network that is gone with no
// reset ever arriving (a veth pair into a network namespace of the test's own, its link taken down). The
// status says down without a round trip, and every call after the loss fails at once with the layer's
// error.

#include "TableFixture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

using namespace dbtest;

namespace {

// One client of a table on its own cluster's database, with a row stored.
struct Client {
    TDatabase db;
    std::unique_ptr<TTable> people;

    void open(const ConnectionParams &params) {
        db.Open(params);
        db.EnsureTable(personDef());
        people = std::make_unique<TTable>(&db);
        people->SetTableName(QStringLiteral("person"));
        people->SetIndexName(QStringLiteral("ByName"));
        addPersonFields(*people);
        people->Open();
        people->Append();
        people->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Ames"));
        people->Post();
    }
};

// Every kind of call after the loss: each fails with the lost connection's error and sends nothing.
void expectEveryCallFailsAtOnce(Client &client) {
    const std::pair<const char *, std::function<void()>> calls[] = {
        {"Refresh", [&] { client.people->Refresh(); }},
        {"Edit", [&] { client.people->Edit(); }},
        {"Delete", [&] { client.people->Delete(); }},
        {"Append and Post",
         [&] {
             client.people->Append();
             client.people->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Bell"));
             client.people->Post();
         }},
        {"StartTransaction", [&] { client.db.StartTransaction(); }},
        {"TableExists", [&] { client.db.TableExists(QStringLiteral("person")); }},
    };
    for (const auto &[what, call] : calls) {
        SCOPED_TRACE(what);
        client.db.ResetTraffic();
        try {
            call();
            ADD_FAILURE() << "succeeded without a server";
        } catch (const DatabaseError &e) {
            EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
        }
        EXPECT_EQ(client.db.Traffic().roundTrips, 0u) << "nothing is sent on a connection known lost";
        if (client.people->State() == dsInsert) client.people->Cancel();
        EXPECT_FALSE(client.db.ServerUp());
    }
}

}  // namespace

TEST(ConnectionLossTest, AStoppedServerIsADownStatusAndEveryCallFailsAtOnce) {
    zt::testing::PostgresCluster cluster;
    ASSERT_TRUE(cluster.running()) << cluster.error().toStdString();
    ConnectionParams params;
    params.backend = Backend::Postgres;
    params.host = cluster.socketDir();
    params.port = cluster.port();
    // One client asks the status first, the other makes a call first.
    Client asks, calls;
    asks.open(params);
    calls.open(params);
    EXPECT_TRUE(asks.db.ServerUp());
    asks.db.ResetTraffic();
    EXPECT_TRUE(asks.db.ServerUp());
    EXPECT_EQ(asks.db.Traffic().roundTrips, 0u) << "the status costs no round trip";

    cluster.stop();
    EXPECT_FALSE(asks.db.ServerUp()) << "the server's goodbye is taken in";
    expectEveryCallFailsAtOnce(asks);

    try {
        calls.people->Refresh();
        ADD_FAILURE() << "a refresh without a server succeeded";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
    }
    EXPECT_FALSE(calls.db.ServerUp());
    expectEveryCallFailsAtOnce(calls);
    EXPECT_EQ(calls.people->RecordCount(), 2) << "the rows held stay (each client stored one)";
}

namespace {

std::vector<QString> *qtMessages = nullptr;
void collect(QtMsgType, const QMessageLogContext &, const QString &message) { qtMessages->push_back(message); }

}  // namespace

// The statements a client keeps prepared go with it quietly once the server has gone: nobody asks the dead
// server to free them, which Qt's driver would answer with a warning each.
TEST(ConnectionLossTest, TheKeptStatementsOfALostConnectionGoQuietly) {
    zt::testing::PostgresCluster cluster;
    ASSERT_TRUE(cluster.running()) << cluster.error().toStdString();
    ConnectionParams params;
    params.backend = Backend::Postgres;
    params.host = cluster.socketDir();
    params.port = cluster.port();
    auto client = std::make_unique<Client>();
    client->open(params);
    // Edits and refreshes keep their statements.
    for (const char *name : {"Bell", "Cole"}) {
        client->people->Edit();
        client->people->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromLatin1(name));
        client->people->Post();
        client->people->Refresh();
    }
    std::vector<QString> messages;
    qtMessages = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    cluster.stop();
    try {
        client->people->Edit();
        client->people->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Dunn"));
        client->people->Post();
        ADD_FAILURE() << "a post without a server succeeded";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
    }
    if (client->people->State() != dsBrowse) client->people->Cancel();
    client.reset();
    qInstallMessageHandler(previous);
    qtMessages = nullptr;
    for (const QString &message : messages) ADD_FAILURE() << "Qt said: " << message.toStdString();
}

namespace {

bool run(const QStringList &command) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.front(), command.mid(1));
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A network namespace with a veth pair: host end 192.0.2.<n+1>, namespace end 192.0.2.<n+2> (a range kept
// for documentation, never routed). Gone with the object.
class Namespace {
public:
    Namespace() {
        const int pid = static_cast<int>(::getpid());
        name_ = QStringLiteral("zt-loss-%1").arg(pid);
        hostEnd_ = QStringLiteral("ztlh%1").arg(pid % 100000);
        nsEnd_ = QStringLiteral("ztln%1").arg(pid % 100000);
        const int base = (pid % 60) * 4;
        const QString host = QStringLiteral("192.0.2.%1").arg(base + 1);
        address_ = QStringLiteral("192.0.2.%1").arg(base + 2);
        if (::geteuid() != 0 || !run({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("add"), name_})) return;
        made_ = true;
        ok_ = run({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("add"), hostEnd_, QStringLiteral("type"),
                   QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), nsEnd_, QStringLiteral("netns"), name_}) &&
              run({QStringLiteral("ip"), QStringLiteral("addr"), QStringLiteral("add"), host + QStringLiteral("/30"),
                   QStringLiteral("dev"), hostEnd_}) &&
              run({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), hostEnd_, QStringLiteral("up")}) &&
              inside({QStringLiteral("ip"), QStringLiteral("addr"), QStringLiteral("add"), address_ + QStringLiteral("/30"),
                      QStringLiteral("dev"), nsEnd_}) &&
              inside({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), nsEnd_, QStringLiteral("up")});
    }
    ~Namespace() {
        if (made_) run({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("delete"), name_});  // the pair goes with it
        run({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("delete"), hostEnd_});
    }
    bool ok() const { return ok_; }
    const QString &address() const { return address_; }
    QString path() const { return QStringLiteral("/run/netns/") + name_; }
    // The link taken down at the namespace's end: the host's packets go nowhere, and nothing answers.
    bool cut() { return inside({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), nsEnd_, QStringLiteral("down")}); }

private:
    bool inside(const QStringList &command) {
        return run(QStringList{QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), name_} + command);
    }
    QString name_, hostEnd_, nsEnd_, address_;
    bool made_ = false, ok_ = false;
};

// Inside the namespace: takes one TCP connection on the namespace's address and relays it to the
// cluster's Unix socket (the cluster listens on nothing else).
class Relay {
public:
    bool start(const QString &nsPath, const QString &address, const QString &socketPath) {
        std::atomic<int> result{0};
        thread_ = std::thread([&, nsPath, address, socketPath] {
            const int ns = ::open(QFile::encodeName(nsPath).constData(), O_RDONLY | O_CLOEXEC);
            // The thread alone enters the namespace: its sockets live there.
            if (ns < 0 || ::setns(ns, CLONE_NEWNET) != 0) {
                result = -1;
                return;
            }
            ::close(ns);
            listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in in{};
            in.sin_family = AF_INET;
            ::inet_pton(AF_INET, address.toLatin1().constData(), &in.sin_addr);
            socklen_t size = sizeof in;
            if (::bind(listener_, reinterpret_cast<sockaddr *>(&in), sizeof in) != 0 || ::listen(listener_, 1) != 0 ||
                ::getsockname(listener_, reinterpret_cast<sockaddr *>(&in), &size) != 0) {
                result = -1;
                return;
            }
            port_ = ntohs(in.sin_port);
            result = 1;
            relay(socketPath);
        });
        while (result == 0) std::this_thread::yield();
        return result == 1;
    }
    int port() const { return port_; }
    ~Relay() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }

private:
    void relay(const QString &socketPath) {
        int client = -1, server = -1;
        while (!stop_) {
            if (client < 0) {
                pollfd fd{listener_, POLLIN, 0};
                if (::poll(&fd, 1, 100) <= 0) continue;
                client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un un{};
                un.sun_family = AF_UNIX;
                std::snprintf(un.sun_path, sizeof un.sun_path, "%s", QFile::encodeName(socketPath).constData());
                if (::connect(server, reinterpret_cast<sockaddr *>(&un), sizeof un) != 0) break;
                continue;
            }
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(fds, 2, 100) <= 0) continue;
            char buffer[16384];
            bool ended = false;
            for (int i = 0; i < 2 && !ended; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                ended = n <= 0 || ::write(fds[1 - i].fd, buffer, static_cast<size_t>(n)) != n;
            }
            if (ended) break;
        }
        if (client >= 0) ::close(client);
        if (server >= 0) ::close(server);
    }

    std::thread thread_;
    std::atomic<bool> stop_{false};
    int listener_ = -1;
    int port_ = 0;
};

}  // namespace

// Without keepalives and a user timeout, the call below would wait for TCP's own retries (a quarter of
// an hour): the test's time limit would end it.
TEST(ConnectionLossTest, ANetworkThatIsGoneIsALostConnection) {
    Namespace ns;
    if (!ns.ok()) GTEST_SKIP() << "no network namespace can be made here (needs root and ip)";
    zt::testing::PostgresCluster cluster;
    ASSERT_TRUE(cluster.running()) << cluster.error().toStdString();
    Relay relay;
    ASSERT_TRUE(relay.start(ns.path(), ns.address(), cluster.socketDir() + QStringLiteral("/.s.PGSQL.%1").arg(cluster.port())));
    ConnectionParams params;
    params.backend = Backend::Postgres;
    params.host = ns.address();
    params.port = relay.port();
    Client client;
    ASSERT_NO_THROW(client.open(params));
    EXPECT_TRUE(client.db.ServerUp());

    ASSERT_TRUE(ns.cut());
    QElapsedTimer timer;
    timer.start();
    try {
        client.people->Refresh();
        ADD_FAILURE() << "a refresh over a network that is gone succeeded";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
    }
    std::printf("the lost network was noticed after %.1f s\n", static_cast<double>(timer.elapsed()) / 1000.0);
    EXPECT_FALSE(client.db.ServerUp());
    expectEveryCallFailsAtOnce(client);
}
