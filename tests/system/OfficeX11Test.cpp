// The whole office on one machine: the service starts the office server and the real PostgreSQL (a
// throwaway folder, a free port, its own ztserver.conf); two workstations, A and B, each its own process
// with its own settings folders and its own login, run the client's start-up and board window over TCP/IP
// on the test's X server (Xvfb). A sets the office up, B's employee logs on, her hot keys and her idle
// time reach A's board; A dies while it edits her record, and B can edit it at once; the service stops
// and B closes with one box. The clocks stand still and the tick counters are moved, so nothing waits for
// minutes.
#include "accounts/PasswordCoder.h"
#include "ChildProcess.h"
#include "NotifyListener.h"
#include "OfficeServerFixture.h"
#include "XInput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>
#include <thread>
#include <memory>

#include <sys/wait.h>

// Texts in failure messages as text.
static void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

using namespace zt::testing;
using namespace std::chrono_literals;

namespace {

// Guards against a hang (a first start runs initdb), never the expected time.
constexpr auto kPatience = 60s;
// The clock of both workstations: a Wednesday morning.
constexpr const char *kClock = "2027-03-03T10:00:00";

QString randomPassword() {
    return QString::number(QRandomGenerator::system()->generate64(), 36) +
           QString::number(QRandomGenerator::system()->generate64(), 36);
}

// One workstation's program, its commands and their answers (see Workstation.cpp).
class Workstation {
public:
    Workstation(const QString &name, const QString &serverName, const QString &login, const QString &passFile)
        : name_(name) {
        EXPECT_TRUE(folders_.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", folders_.path() + "/config");
        environment.insert("XDG_CONFIG_DIRS", folders_.path() + "/xdg");
        environment.insert("XDG_DATA_HOME", folders_.path() + "/data");
        // The login by libpq's own means: its name, and its password in a file.
        environment.insert("PGUSER", login);
        environment.insert("PGPASSFILE", passFile);
        environment.insert("LC_ALL", "C.UTF-8");
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(ZT_SYSTEM_WORKSTATION, {serverName, kClock});
    }
    ~Workstation() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished();
    }

    // The answer to one command ("ok ..." or "error ..."), "" when the program ended first.
    QString send(const QStringList &fields) {
        process_.write((fields.join(u'\t') + u'\n').toUtf8());
        return nextLine();
    }
    // Sends and expects "ok" (and the text after it, when given).
    ::testing::AssertionResult ok(const QStringList &fields, const QString &text = {}) {
        const QString answer = send(fields);
        const QString expected = text.isEmpty() ? QStringLiteral("ok") : QStringLiteral("ok ") + text;
        if (answer == expected) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << name_.toStdString() << ": " << fields.join(' ').toStdString()
                                             << " answered \"" << answer.toStdString() << "\"";
    }
    // The text after "ok" of a command that reads something.
    QString read(const QStringList &fields) {
        const QString answer = send(fields);
        EXPECT_TRUE(answer.startsWith("ok")) << name_.toStdString() << ": " << answer.toStdString();
        return answer.mid(3);
    }
    // Polls the window title until it is `expected`.
    ::testing::AssertionResult showsCaption(const QString &expected) {
        QString caption;
        if (WaitUntil(kPatience, [&] { return (caption = read({"caption"})) == expected || process_.state() == QProcess::NotRunning; }) &&
            caption == expected)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << name_.toStdString() << " shows \"" << caption.toStdString() << "\"";
    }
    // The box lines since the last call.
    QStringList takeBoxes() { return std::exchange(boxes_, {}); }

    // Reads until the program ends; false when it does not within the bound.
    bool waitForEnd() {
        while (!nextLine().isEmpty()) {
        }
        return process_.state() == QProcess::NotRunning || process_.waitForFinished(int(kPatience / 1ms));
    }
    QProcess &process() { return process_; }
    // The settings file of the user of this workstation, as it is stored; empty when there is none.
    QByteArray userSettingsFile() const {
        QFile file(folders_.path() + "/config/zentary/current-user.reg");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString nextLine() {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine()).chopped(1);
                if (!line.startsWith("box ")) return line;
                boxes_ << line.mid(4);
            }
            if (process_.state() == QProcess::NotRunning) return {};
            if (waited.elapsed() > kPatience / 1ms) {
                ADD_FAILURE() << name_.toStdString() << " gave no answer";
                return {};
            }
            process_.waitForReadyRead(1000);
        }
    }

    QString name_;
    QTemporaryDir folders_;
    QProcess process_;
    QStringList boxes_;
};

class Office : public OfficeServerFixture {
protected:
    NotifyReport nextReport() { return NextReport(notify, kPatience, folder.file("output")); }

    // psql over the data folder's socket, as the user who owns the database.
    Psql psql(const std::string &sql) {
        return RunPsql(ZT_PG_BINDIR, folder.file("data"), port, sql, folder.file("psql.out"), user, kPatience);
    }
    // Rows as the server holds them, one text a row.
    QStringList stored(const std::string &sql) {
        const Psql result = psql(sql);
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        return QString::fromStdString(result.output).split(u'\n', Qt::SkipEmptyParts);
    }

    // A workstation login in zentary_users, its password only in its password file (and in a statement
    // file that psql reads), never on a command line.
    QString addLogin(const QString &login) {
        const QString password = randomPassword();
        const std::string statements = folder.file("login.sql");
        WriteFile(statements, "CREATE ROLE " + login.toStdString() + " LOGIN PASSWORD '" + password.toStdString() +
                                  "' IN ROLE zentary_users;\n");
        GiveTo(statements, user);
        const Psql created = psql("\\i " + statements);
        std::remove(statements.c_str());
        EXPECT_EQ(created.exitStatus, 0) << created.output;
        const QString passFile = QString::fromStdString(folder.file(login.toStdString() + ".pgpass"));
        QFile file(passFile);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        file.write(QStringLiteral("127.0.0.1:%1:zentary:%2:%3\n").arg(port).arg(login, password).toUtf8());
        return passFile;
    }
    QString serverName() const { return QStringLiteral("Zentary@127.0.0.1:%1").arg(port); }
};

TEST_F(Office, SetUpUsedByTwoWorkstationsSurvivesACrashAndStopsCleanly) {
    // 1. The service starts the server, which brings PostgreSQL up.
    service = std::make_unique<ChildProcess>(
        ChildOptions{{folder.file("ztsvcctl")}, {notify.environment()}, {}, folder.file("output"), user});
    ASSERT_TRUE(service->started());
    for (;;) {
        const NotifyReport report = nextReport();
        ASSERT_FALSE(report.fields.empty()) << "no READY=1";
        ASSERT_NE(report.state(), "STOPPED") << ReadFile(folder.file("output"));
        if (report.has("READY")) break;
    }
    ASSERT_TRUE(WaitUntil(kPatience, [&] { return psql("SELECT 1").exitStatus == 0; })) << ReadFile(folder.file("output"));

    // 2. Two workstations, each with its own login.
    const QString passA = addLogin("desk_a"), passB = addLogin("desk_b");
    auto a = std::make_unique<Workstation>("A", serverName(), "desk_a", passA);

    // 3. A fresh office: the administrator's first logon sets the password; groups, a holiday, employees.
    ASSERT_TRUE(a->ok({"first-password", "boss"}));
    EXPECT_EQ(a->takeBoxes(), QStringList({"Warning! You are logged on as the administrator.",
                                           "1. Create Group, Holiday and Employee records. 2. Run Zentary Client "
                                           "Installation on each computer that will run Zentary.  The logon name "
                                           "for the administrator is 'admin'."}));
    EXPECT_EQ(a->read({"caption"}), "Zentary - Administrator");
    ASSERT_TRUE(a->ok({"add-group", "Sales"}));
    ASSERT_TRUE(a->ok({"add-group", "Support"}));
    const QString holiday = a->read({"add-holiday", "Founders Day"});
    const std::vector<QStringList> employees[] = {
        {{"new-employee", "Ida", "Adler"},
         {"phone", "Office", "201"},
         {"phone", "Mobile", "0171 5550"},
         {"email", "ida@office.example"},
         {"member", "Sales"},
         {"member", "Support"},
         {"mark-idle"},
         {"hotkey", "Lunch", "L"},
         {"hotkey", "Desk", "D"},
         {"password", "ida1"},
         {"post"}},
        {{"new-employee", "Otto", "Brandt"}, {"phone", "Office", "202"}, {"email", "otto@office.example"},
         {"member", "Support"}, {"post"}},
        {{"new-employee", "Vera", "Cruz"}, {"phone", "Home", "0301 777"}, {"email", "vera@office.example"},
         {"member", "Sales"}, {"post"}},
    };
    for (const auto &steps : employees)
        for (const QStringList &step : steps) ASSERT_TRUE(a->ok(step));
    EXPECT_EQ(a->takeBoxes(), QStringList{});
    EXPECT_TRUE(PasswordMatches("boss", stored("SELECT \"AdminPassword\" FROM master").value(0)));
    EXPECT_EQ(stored("SELECT \"GroupKey\" || ' ' || \"GroupName\" FROM \"group\" ORDER BY 1"),
              QStringList({"1 Sales", "2 Support"}));
    EXPECT_EQ(stored("SELECT to_char(\"Day\", 'YYYY-MM-DD') || ' ' || \"HolidayName\" FROM holiday"),
              QStringList{"2027-03-04 Founders Day"}) << "the next work day, as the dialog showed: " << holiday.toStdString();
    EXPECT_EQ(stored("SELECT \"EmpKey\" || ' ' || \"EmpFirstName\" || ' ' || \"EmpLastName\" || ' ' || \"EmpEMail\" || "
                     "' ' || \"EmpStatus\" || ' ' || \"EmpMarkIdle\" || ' ' || \"EmpHotKeyLunch\" || ' ' || \"EmpHotKeyDesk\" "
                     "FROM employee ORDER BY 1"),
              QStringList({"1 Ida Adler ida@office.example New true 49228 49220",
                           "2 Otto Brandt otto@office.example New false 0 0", "3 Vera Cruz vera@office.example New false 0 0"}));
    EXPECT_EQ(stored("SELECT \"PhoneEmpKey\" || ' ' || \"PhoneType\" || ' ' || \"PhoneNum\" FROM phone ORDER BY 1"),
              QStringList({"1 Mobile 0171 5550", "1 Office 201", "2 Office 202", "3 Home 0301 777"}));
    EXPECT_EQ(stored("SELECT e.\"EmpKey\" || ' ' || g.\"GroupName\" FROM empgroup e JOIN \"group\" g "
                     "ON g.\"GroupKey\" = e.\"GroupKey\" ORDER BY 1"),
              QStringList({"1 Sales", "1 Support", "2 Support", "3 Sales"}));
    EXPECT_TRUE(PasswordMatches("ida1", stored("SELECT \"EmpPassword\" FROM employee WHERE \"EmpKey\" = 1").value(0)));

    // 4. Ida logs on at B; her Lunch key on B's display, while A's board is in front, and A's next tick.
    auto b = std::make_unique<Workstation>("B", serverName(), "desk_b", passB);
    ASSERT_TRUE(b->ok({"logon", "Adler, Ida", "ida1"}));
    EXPECT_EQ(b->takeBoxes(), QStringList{});
    EXPECT_EQ(b->read({"caption"}), "Zentary - Ida Adler (Desk)");
    EXPECT_EQ(stored("SELECT DISTINCT a.usename || ' ' || a.client_addr || ' ' || s.ssl FROM pg_stat_activity a "
                     "JOIN pg_stat_ssl s USING (pid) WHERE a.usename LIKE 'desk_%' ORDER BY 1"),
              QStringList({"desk_a 127.0.0.1/32 true", "desk_b 127.0.0.1/32 true"}))
        << "each workstation by its own login, over TCP/IP and TLS";
    ASSERT_TRUE(a->ok({"tick"}));
    EXPECT_EQ(a->read({"row", "Ida Adler"}).section(u'\t', 0, 0), "Desk");
    ASSERT_TRUE(Xdotool({"key", "ctrl+alt+l"}));
    ASSERT_TRUE(b->showsCaption("Zentary - Ida Adler (Lunch)"));
    EXPECT_EQ(a->read({"row", "Ida Adler"}).section(u'\t', 0, 0), "Desk") << "not before A's tick";
    ASSERT_TRUE(a->ok({"tick"}));
    const QString lunch = a->read({"row", "Ida Adler"});
    EXPECT_EQ(lunch, "Lunch\tWED MAR03 11:00\t") << "back from her hour's lunch at eleven";
    EXPECT_EQ(b->read({"row", "Ida Adler"}), lunch) << "both boards show the same row";

    // 5. At her desk again by her Desk key; idle past her limit (ten minutes) she turns Idle, and any
    // input brings her back.
    ASSERT_TRUE(Xdotool({"key", "ctrl+alt+d"}));
    ASSERT_TRUE(b->showsCaption("Zentary - Ida Adler (Desk)"));
    ASSERT_TRUE(MovePointer());  // her last input is now
    ASSERT_TRUE(b->ok({"advance", QString::number(10 * 60000 - 10000)}));
    ASSERT_TRUE(b->ok({"tick"}));
    EXPECT_EQ(b->read({"caption"}), "Zentary - Ida Adler (Desk)") << "not yet ten minutes";
    ASSERT_TRUE(b->ok({"advance", QString::number(10 * 60000 + 1000)}));
    ASSERT_TRUE(b->ok({"tick"}));
    EXPECT_EQ(b->read({"caption"}), "Zentary - Ida Adler (Idle)");
    ASSERT_TRUE(a->ok({"tick"}));
    EXPECT_EQ(a->read({"row", "Ida Adler"}).section(u'\t', 0, 0), "Idle");
    ASSERT_TRUE(MovePointer());
    ASSERT_TRUE(b->showsCaption("Zentary - Ida Adler (Desk)"));
    // The counter agrees with the display's idle time again: the input was just now.
    ASSERT_TRUE(b->ok({"advance", "0"}));
    ASSERT_TRUE(a->ok({"tick"}));
    EXPECT_EQ(a->read({"row", "Ida Adler"}).section(u'\t', 0, 0), "Desk");
    EXPECT_EQ(a->takeBoxes(), QStringList{});
    EXPECT_EQ(b->takeBoxes(), QStringList{});

    // 6. A dies while it edits her record: the lock goes with A's connection.
    ASSERT_TRUE(a->ok({"edit", "Ida Adler"}, "edit"));
    ASSERT_TRUE(b->ok({"edit", "Ida Adler"}, "refused")) << "A holds the record";
    EXPECT_EQ(b->takeBoxes(), QStringList{"The record is being edited by another user. Try again later."});
    a->process().kill();
    ASSERT_TRUE(a->process().waitForFinished(int(kPatience / 1ms)));
    {   // demo: B is slow for a moment after A's death
        const pid_t pid = pid_t(b->process().processId());
        ::kill(pid, SIGSTOP);
        std::thread([pid] { std::this_thread::sleep_for(1500ms); ::kill(pid, SIGCONT); }).detach();
    }
    // The server ends A's session as soon as its socket closes, not after a timeout or keepalive (hours);
    // how soon that is on a busy machine is no measure of anything.
    ASSERT_TRUE(WaitUntil(kPatience, [&] {
        return stored("SELECT count(*) FROM pg_stat_activity WHERE usename = 'desk_a'") == QStringList{"0"};
    })) << "A's session outlived A";
    ASSERT_TRUE(b->ok({"edit", "Ida Adler"}, "edit")) << "the lock went with A's session";
    b->takeBoxes();
    ASSERT_TRUE(b->ok({"cancel"}));
    EXPECT_EQ(b->takeBoxes(), QStringList{});
    EXPECT_EQ(stored("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory'"), QStringList{"0"}) << "no lock left held";

    // 7. The service stops: B's next tick finds the server gone, shows one box and closes with status 2,
    // writing nothing; the service reports a clean stop.
    const QByteArray settings = b->userSettingsFile();
    EXPECT_FALSE(settings.isEmpty()) << "her logon is in her settings";
    service->signal(SIGTERM);
    bool stopping = false;
    NotifyReport report;
    while ((report = nextReport()).state() != "STOPPED") {
        ASSERT_FALSE(report.fields.empty()) << "the service never reported its end";
        stopping = stopping || report.has("STOPPING");
    }
    EXPECT_TRUE(stopping) << "STOPPING=1 before the end";
    EXPECT_EQ(report.record("exit"), 0);
    EXPECT_EQ(report.record("specific"), 0);
    const std::optional<int> serviceStatus = service->waitFor(kPatience);
    ASSERT_TRUE(serviceStatus);
    EXPECT_TRUE(WIFEXITED(*serviceStatus) && WEXITSTATUS(*serviceStatus) == 0) << *serviceStatus;
    EXPECT_FALSE(FileExists(folder.file("data/postmaster.pid"))) << "PostgreSQL is still up";

    b->send({"tick"});
    ASSERT_TRUE(b->waitForEnd()) << "B is still open";
    const QStringList lost = b->takeBoxes();
    ASSERT_EQ(lost.size(), 1) << "one box: " << lost.join(" | ").toStdString();
    EXPECT_TRUE(lost[0].startsWith("The connection to the database server was lost")) << lost[0].toStdString();
    EXPECT_EQ(b->process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(b->process().exitCode(), 2) << "a session manager or user unit sees the end was not the user's";
    EXPECT_EQ(b->userSettingsFile(), settings) << "the settings file is byte for byte as it was";
}

}  // namespace
