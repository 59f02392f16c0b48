/*
 * Runs a throwaway PostgreSQL cluster for test programs: it finds the server programs, makes a
 * temporary folder, runs initdb, starts postgres on a free loopback port with its socket in that
 * folder, and polls pg_isready until the server answers. One shared instance is created lazily by
 * SharedPostgresCluster and dropped by a GoogleTest global environment after the last test. Client
 * programs such as createdb and psql go through run(), which puts a failure's output into error_.
 * Under root, initdb and the server run as the postgres user.
 */
#include "PostgresCluster.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace zt::testing {

namespace {

std::unique_ptr<PostgresCluster> g_shared;

// Stops the shared cluster inside the test run, while the application object still exists.
struct StopSharedCluster : ::testing::Environment {
    void TearDown() override { g_shared.reset(); }
};
// Registered during static initialisation, so GoogleTest owns the environment and calls its
// TearDown once all tests have run.
[[maybe_unused]] ::testing::Environment *const g_stopShared = ::testing::AddGlobalTestEnvironment(new StopSharedCluster);

// ZT_PG_BINDIR wins; otherwise the version folders are sorted by number, highest first ("16"
// before "9", where a text sort would put "9" first), and the first that holds bin/initdb is
// taken. Empty when none does.
QString findBinDir() {
    const QByteArray configured = qgetenv("ZT_PG_BINDIR");
    if (!configured.isEmpty()) return QString::fromLocal8Bit(configured);
    QDir base(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions)
        if (QFile::exists(base.filePath(v + QStringLiteral("/bin/initdb")))) return base.filePath(v + QStringLiteral("/bin"));
    return {};
}

// Binding port 0 on loopback lets the kernel choose a port, which getsockname reads back before
// the socket closes; any failure yields 0.
int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// initdb makes this name the superuser and the cluster trusts it, so the client programs, which
// run as ourselves, can connect without a password.
QString loginName() {
    if (passwd *pw = ::getpwuid(::geteuid())) return QString::fromLocal8Bit(pw->pw_name);
    return QStringLiteral("postgres");
}

}  // namespace

PostgresCluster &SharedPostgresCluster() {
    if (!g_shared) g_shared = std::make_unique<PostgresCluster>();
    return *g_shared;
}

PostgresCluster::PostgresCluster(const PostgresClusterOptions &options) : options_(options) { start(); }

PostgresCluster::~PostgresCluster() { stop(); }

// Every failing step sets error_ and returns, leaving a half-built object that callers recognise
// through running().
void PostgresCluster::start() {
    binDir_ = findBinDir();
    if (binDir_.isEmpty()) {
        error_ = QStringLiteral("PostgreSQL server programs not found (set ZT_PG_BINDIR)");
        return;
    }
    asPostgres_ = ::geteuid() == 0;
    if (asPostgres_) {
        passwd *pw = ::getpwnam("postgres");
        if (!pw) {
            error_ = QStringLiteral("running as root, but there is no postgres user to run the server");
            return;
        }
        uid_ = pw->pw_uid;
        gid_ = pw->pw_gid;
    }
    // As root the folder must be reachable by the postgres user, so it goes under /tmp itself.
    dir_ = std::make_unique<QTemporaryDir>((asPostgres_ ? QStringLiteral("/tmp") : QDir::tempPath()) +
                                           QStringLiteral("/zt-pg-XXXXXX"));
    if (!dir_->isValid()) {
        error_ = QStringLiteral("cannot create a temporary folder for the cluster");
        return;
    }
    if (asPostgres_ && ::chown(QFile::encodeName(dir_->path()).constData(), uid_, gid_) != 0) {
        error_ = QStringLiteral("cannot hand the cluster folder to the postgres user");
        return;
    }
    const QString data = dir_->path() + QStringLiteral("/data");
    if (!run(binDir_ + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), loginName(), QStringLiteral("-A"), QStringLiteral("trust"),
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")}))
        return;

    port_ = freePort();
    server_ = std::make_unique<QProcess>();
    server_->setProcessChannelMode(QProcess::MergedChannels);
    server_->setStandardOutputFile(dir_->path() + QStringLiteral("/server.log"));
    // Copied into locals because the modifier runs in the forked child, where it should capture
    // plain values rather than this.
    const bool asPostgres = asPostgres_;
    const uid_t uid = uid_;
    const gid_t gid = gid_;
    // setgroups and setgid must come before setuid, which would take away the right to change
    // them; if any change fails the child ends with 127 instead of running postgres as root.
    server_->setChildProcessModifier([asPostgres, uid, gid] {
        if (asPostgres) {
            ::setgroups(0, nullptr);
            if (::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(127);
        }
        // After the user change, which would clear it: the server ends with the test program.
        ::prctl(PR_SET_PDEATHSIG, SIGINT);
    });
    server_->start(binDir_ + QStringLiteral("/postgres"),
                   {QStringLiteral("-D"), data, QStringLiteral("-k"), socketDir(), QStringLiteral("-p"), QString::number(port_),
                    QStringLiteral("-c"), QStringLiteral("listen_addresses=") + options_.listenAddress, QStringLiteral("-c"),
                    QStringLiteral("fsync=off"), QStringLiteral("-c"),
                    QStringLiteral("max_connections=%1").arg(options_.maxConnections)});
    if (!server_->waitForStarted(10000)) {
        error_ = QStringLiteral("cannot start postgres: ") + server_->errorString();
        return;
    }
    QElapsedTimer timer;
    timer.start();
    const QStringList ready{QStringLiteral("-q"), QStringLiteral("-h"), socketDir(), QStringLiteral("-p"), QString::number(port_)};
    // Polled every 50 ms; a server that has exited or 30 seconds without an answer ends the wait,
    // and error_ then carries the server's log.
    while (QProcess::execute(binDir_ + QStringLiteral("/pg_isready"), ready) != 0) {
        if (server_->state() != QProcess::Running || timer.elapsed() > 30000) {
            QFile log(dir_->path() + QStringLiteral("/server.log"));
            log.open(QIODevice::ReadOnly);
            error_ = QStringLiteral("postgres did not come up: ") + QString::fromLocal8Bit(log.readAll());
            stop();
            return;
        }
        QThread::msleep(50);
    }
    // The office's group of logins, as the office's server has it: the client grants its tables to it.
    psql(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE zentary_users NOLOGIN"));
    if (!running()) return;
    createDatabase(QStringLiteral("zentary"));
}

// Serves as both the socket folder passed with -k and the host given to clients with -h; empty
// when no folder was made.
QString PostgresCluster::socketDir() const { return dir_ ? dir_->path() : QString(); }

// 0 when there is no server or it is not running.
qint64 PostgresCluster::serverPid() const {
    return server_ && server_->state() == QProcess::Running ? server_->processId() : 0;
}

// For example "Zentary@/tmp/zt-pg-abc123:54321".
QString PostgresCluster::serverName() const { return QStringLiteral("Zentary@%1:%2").arg(socketDir()).arg(port_); }

bool PostgresCluster::createDatabase(const QString &name) {
    return run(binDir_ + QStringLiteral("/createdb"),
               {QStringLiteral("-h"), socketDir(), QStringLiteral("-p"), QString::number(port_), name}, nullptr);
}

// Prefers the cluster's own psql and falls back to the one on PATH; -X skips any psqlrc and -q -A
// -t give bare unaligned rows. The output is empty when the call fails, with error_ set by run().
QString PostgresCluster::psql(const QString &database, const QString &sql) {
    QString output;
    const QString program = QFile::exists(binDir_ + QStringLiteral("/psql")) ? binDir_ + QStringLiteral("/psql") : QStringLiteral("psql");
    run(program,
        {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-h"), socketDir(),
         QStringLiteral("-p"), QString::number(port_), QStringLiteral("-d"), database, QStringLiteral("-c"), sql},
        &output);
    return output.trimmed();
}

// initdb runs as the server's user; the client programs run as ourselves (the cluster trusts our name).
bool PostgresCluster::run(const QString &program, const QStringList &args, QString *output) {
    QProcess process;
    // With output wanted, stdout must hold only the results; otherwise merging puts everything
    // into the failure message.
    process.setProcessChannelMode(output ? QProcess::SeparateChannels : QProcess::MergedChannels);
    // Only initdb changes user; the data folder it writes was handed to that user by start().
    const bool asPostgres = asPostgres_ && program.endsWith(QStringLiteral("/initdb"));
    const uid_t uid = uid_;
    const gid_t gid = gid_;
    if (asPostgres) {
        process.setWorkingDirectory(dir_->path());
        process.setChildProcessModifier([uid, gid] {
            ::setgroups(0, nullptr);
            if (::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(127);
        });
    }
    process.start(program, args);
    // A timeout after two minutes, a crash or a nonzero exit code all count as failure.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error_ = QStringLiteral("%1 failed: %2%3")
                     .arg(QFileInfo(program).fileName(), QString::fromLocal8Bit(process.readAllStandardError()),
                          QString::fromLocal8Bit(process.readAllStandardOutput()));
        return false;
    }
    if (output) *output = QString::fromUtf8(process.readAllStandardOutput());
    return true;
}

// Resetting server_ at the end makes a second call, such as the destructor's after a failed start,
// do nothing; a server that ignores SIGINT for 30 seconds is killed.
void PostgresCluster::stop() {
    if (server_ && server_->state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(server_->processId()), SIGINT);  // fast shutdown: ends the clients' sessions
        if (!server_->waitForFinished(30000)) {
            server_->kill();
            server_->waitForFinished(5000);
        }
    }
    server_.reset();
}

}  // namespace zt::testing
