// The settings store and the client's settings routines over it.
#include "registry/Registry.h"
#include "registry/RegistryFile.h"
#include "settings/AppSettings.h"
#include "PermissionBits.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <functional>
#include <optional>
#include <variant>
#include <vector>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zt::registry;
using zt::testing::PermissionBitsCount;

namespace {

// Each test gets its own XDG folders, so the settings files and their folder start absent.
class SettingsStore : public ::testing::Test {
protected:
    zt::testing::ScopedXdgDirs dirs;

    // Empty bytes when the file is missing or cannot be opened, so a missing file and an empty one
    // compare alike.
    static QByteArray fileOf(Root root) {
        QFile f(rootFilePath(root));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Makes the parent folders first, then truncates, so the given bytes replace whatever stood
    // there. A failed open ends only this helper, not the calling test.
    static void writeFile(Root root, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(rootFilePath(root)).absolutePath());
        QFile f(rootFilePath(root));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

// Same as fileOf, but for any path.
QByteArray bytesOf(const QString &file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// From now on every chmod by path in this process fails, as on a file system that keeps no modes; fchmod
// of an open file still works. False when the filter could not be installed.
bool FailChmodsByPath() {
    // Loads the system call number from the seccomp data. Each listed number jumps to an EPERM
    // return, and every other call falls through to the final allow.
    std::vector<sock_filter> filter{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (long nr : {
#ifdef SYS_chmod
             // Some architectures have no plain chmod call, so it and fchmodat2 are added only
             // where the headers define them.
             long(SYS_chmod),
#endif
#ifdef SYS_fchmodat2
             long(SYS_fchmodat2),
#endif
             long(SYS_fchmodat)}) {
        // On a match, go on to the next statement (the EPERM return); otherwise skip over it to
        // the next test.
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(nr), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    // no_new_privs must be set before an unprivileged process may install a filter. The filter
    // cannot be removed, so it is used only in a forked child.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Splits at the last backslash. A path with none is all name, a trailing one gives an empty name,
// a leading one an empty key, and an empty path gives two empty parts.
TEST(SplitValuePath, SplitsAtTheLastBackslash) {
    struct Case {
        const char *path, *key, *name;
    } cases[] = {
        {"Main\\Sort Order", "Main", "Sort Order"},
        {"SOFTWARE\\TurboPower\\FlashFiler\\Client Configuration\\Protocol",
         "SOFTWARE\\TurboPower\\FlashFiler\\Client Configuration", "Protocol"},
        {"Abort", "", "Abort"},
        {"Main\\", "Main", ""},
        {"\\Abort", "", "Abort"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        auto [key, name] = SplitValuePath(QString::fromUtf8(c.path));
        EXPECT_EQ(key, QString::fromUtf8(c.key)) << c.path;
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.path;
    }
}

// A read of a missing value still creates its key, and every parent key, in the user file, but
// writes no value line under it.
TEST_F(SettingsStore, ReadOfAMissingValueGivesTheDefaultAndLeavesTheEmptyKey) {
    EXPECT_EQ(ReadAppString("Main\\Sort Order", "First Last"), "First Last");
    EXPECT_EQ(ReadAppInteger("Main\\Left", -7), -7);
    Document doc = Document::parse(fileOf(Root::CurrentUser));
    // App paths are joined under the application's base key, so Main's full path lies several keys
    // deep.
    const KeyEntry *main = doc.find("Software\\Vostrand\\Zentary\\Main");
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->lines.empty());
    EXPECT_NE(doc.find("Software\\Vostrand"), nullptr) << "parents are created with the key";
}

TEST_F(SettingsStore, WrittenValuesReadBackAndTheSecondWriteWins) {
    WriteAppString("Main\\Sort Order", "Last, First");
    EXPECT_EQ(ReadAppString("Main\\Sort Order", "First Last"), "Last, First");
    WriteAppString("Main\\Sort Order", "First Last");
    EXPECT_EQ(ReadAppString("Main\\Sort Order", "x"), "First Last");

    WriteAppInteger("Main\\Left", 120);
    // INT32_MIN reads back exactly, so the stored number keeps its sign and its full 32-bit range.
    WriteAppInteger("Main\\Left", INT32_MIN);
    EXPECT_EQ(ReadAppInteger("Main\\Left", 0), INT32_MIN);

    // Names compare as the platform's do: without regard to case.
    EXPECT_EQ(ReadAppString("main\\SORT ORDER", "x"), "First Last");

    // A path without a backslash names a value directly under the base key.
    WriteAppString("Abort", "Yes");
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, "Software\\Vostrand\\Zentary\\Abort", ""), "Yes");

    // Text that would break a line-based file is kept as written.
    const QString odd = QString::fromUtf8("a \"quoted\" \\ back\nslash\t=string:[x] \xc3\xa9\xe2\x82\xac");
    WriteAppString("Odd\\Name \"with\" = signs", odd);
    EXPECT_EQ(ReadAppString("Odd\\Name \"with\" = signs", ""), odd);
}

// 255 characters is the longest string that reads back; 256 reads as the default. A zero inside
// the text cuts what is read at that point.
TEST_F(SettingsStore, StringsOf256CharactersOrMoreReadAsTheDefault) {
    WriteAppString("Logon\\User", QString(255, 'x'));
    EXPECT_EQ(ReadAppString("Logon\\User", "d"), QString(255, 'x'));
    WriteAppString("Logon\\User", QString(256, 'x'));
    EXPECT_EQ(ReadAppString("Logon\\User", "d"), "d");
    WriteAppString("Logon\\User", QString("ab") + QChar(0) + "cd");
    EXPECT_EQ(ReadAppString("Logon\\User", "d"), "ab") << "a string ends at its first zero";
}

// Strings and numbers are never converted into each other; a read of the other type gives the
// default.
TEST_F(SettingsStore, AValueOfTheOtherTypeReadsAsTheDefault) {
    WriteAppString("Main\\Width", "640");
    EXPECT_EQ(ReadAppInteger("Main\\Width", 500), 500);
    WriteAppInteger("System\\Abort", 1);
    EXPECT_EQ(ReadAppString("System\\Abort", "No"), "No");
}

// Machine values go to a file under the first config dir, and user values to one under config
// home. A machine value is not seen through the user root.
TEST_F(SettingsStore, MachineRootIsAFileOfItsOwnAndTheUserFileIsPrivate) {
    RegWriteString(HKEY_LOCAL_MACHINE, kProtocolPath, "TCP/IP");
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, kProtocolPath, "Single User"), "TCP/IP");
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, kProtocolPath, "Single User"), "Single User");
    EXPECT_TRUE(rootFilePath(Root::LocalMachine).startsWith(dirs.configDir() + "/zentary/"));
    EXPECT_TRUE(rootFilePath(Root::CurrentUser).startsWith(dirs.configHome() + "/zentary/"));

    WriteAppString("Logon\\User", "admin");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(rootFilePath(Root::CurrentUser)).constData(), &st), 0);
    // The user file is readable and writable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(fileOf(Root::CurrentUser).contains("\"User\"=string:\"admin\"")) << "the file is plain text";
}

TEST_F(SettingsStore, GarbledOrTruncatedFileReadsAsTheDefaultsAndStaysWritable) {
    WriteAppString("Main\\Sort Order", "Last, First");
    WriteAppInteger("Main\\Left", 42);
    WriteAppString("Main\\Zed", "last value");
    QByteArray good = fileOf(Root::CurrentUser);

    // Cut inside the last line: the values before it survive.
    writeFile(Root::CurrentUser, good.left(good.size() - 5));
    EXPECT_EQ(ReadAppString("Main\\Sort Order", "d"), "Last, First");
    EXPECT_EQ(ReadAppInteger("Main\\Left", 0), 42);
    EXPECT_EQ(ReadAppString("Main\\Zed", "d"), "d");

    // None of these files yields a readable value. A write after each must still succeed and read
    // back.
    const QByteArray garbage[] = {
        QByteArray("\x00\xff\xfe[[[\n\"Left\"=dword:99999999999\n\"x\"=string:\"unterminated\\", 52),
        "[Software\\Vostrand\\Zentary\\Main]\n\"Left\"=dword:12abc\n\"Sort Order\"=string:\"a\\q\"\n"
        "\"Top\"=dword:\n\"Width\"=string:\"trailing\" junk\n\"Height\"=\\u12",
        QByteArray(4096, '\\'),
        "\"Left\"=dword:5\n",  // a value before any key belongs nowhere
    };
    for (const QByteArray &bytes : garbage) {
        writeFile(Root::CurrentUser, bytes);
        EXPECT_EQ(ReadAppString("Main\\Sort Order", "First Last"), "First Last");
        EXPECT_EQ(ReadAppInteger("Main\\Left", 7), 7);
        EXPECT_EQ(ReadAppInteger("Main\\Top", 8), 8);
        EXPECT_EQ(ReadAppString("Main\\Width", "w"), "w");
        EXPECT_EQ(ReadAppString("Main\\Height", "h"), "h");
        WriteAppInteger("Main\\Left", 3);
        EXPECT_EQ(ReadAppInteger("Main\\Left", 7), 3);
    }
}

// Lines the parser cannot read are kept byte for byte when the file is rewritten, and the written
// value is added or changed in place. One stderr line names the file and the first damaged line,
// and quotes none of the file's contents.
TEST_F(SettingsStore, DamagedLinesAreWrittenBackAsTheyWereReadAndToldOnce) {
    struct Case {
        const char *name;
        Root root;
        QByteArray before;
        // Full value paths that read as their defaults, and values that read as stored.
        std::vector<QString> unread;
        // Values under intact keys still read as stored, even with damage elsewhere in the same
        // file.
        std::vector<std::pair<QString, std::variant<QString, int>>> read;
        std::pair<QString, std::variant<QString, int>> written;
        // The whole file after the write. In the first case the cut header leaves its values under
        // no key, so the write appends the full key chain again; in the third the new value lands
        // after Main's last line, and the cut last line gains its newline.
        QByteArray after;
        int firstDamaged;  // the line the notice names
    } cases[] = {
        {"a machine file written by hand, its only header cut", Root::LocalMachine,
         "[SOFTWARE\\TurboPower\\FlashFiler\\Client Configuration\n"
         "\"Protocol\"=string:\"TCP/IP\"\n"
         "\"ServerName\"=string:\"Zentary@db.office.lan\"\n",
         {kProtocolPath, kServerNamePath}, {},
         {kProtocolPath, "NetBIOS"},
         "[SOFTWARE\\TurboPower\\FlashFiler\\Client Configuration\n"
         "\"Protocol\"=string:\"TCP/IP\"\n"
         "\"ServerName\"=string:\"Zentary@db.office.lan\"\n"
         "[SOFTWARE]\n[SOFTWARE\\TurboPower]\n[SOFTWARE\\TurboPower\\FlashFiler]\n"
         "[SOFTWARE\\TurboPower\\FlashFiler\\Client Configuration]\n"
         "\"Protocol\"=string:\"NetBIOS\"\n",
         1},
        {"a user file with a cut header under its parent key", Root::CurrentUser,
         "; Zentary settings. Written by the program; each write replaces the whole file.\n"
         "[Software]\n[Software\\Vostrand]\n[Software\\Vostrand\\Zentary]\n"
         "[Software\\Vostrand\\Zentary\\Logon\n"
         "\"User\"=string:\"admin\"\n\"Save Password\"=string:\"Yes\"\n"
         "[Software\\Vostrand\\Zentary\\Main]\n"
         "\"Sort Order\"=string:\"Last, First\"\n\"Left\"=dword:5\n",
         {kAppBaseKey + "User", kAppBaseKey + "Save Password", kAppBaseKey + "Logon\\User"},
         {{kAppBaseKey + "Main\\Sort Order", "Last, First"}, {kAppBaseKey + "Main\\Left", 5}},
         {kAppBaseKey + "Main\\Left", 6},
         "; Zentary settings. Written by the program; each write replaces the whole file.\n"
         "[Software]\n[Software\\Vostrand]\n[Software\\Vostrand\\Zentary]\n"
         "[Software\\Vostrand\\Zentary\\Logon\n"
         "\"User\"=string:\"admin\"\n\"Save Password\"=string:\"Yes\"\n"
         "[Software\\Vostrand\\Zentary\\Main]\n"
         "\"Sort Order\"=string:\"Last, First\"\n\"Left\"=dword:6\n"
         "[Software\\Vostrand\\Zentary\\Logon]\n",  // made by the read of Logon\User
         5},
        {"damaged values, comments, odd bytes and a cut last line", Root::CurrentUser,
         "; kept\n\n\xff\xfe stray bytes\n[Software\\Vostrand\\Zentary\\Main]\r\n"
         "\"Left\"=dword:12abc\n  \n; a note\n\"Top\"=dword:7\r\n\"Width\"=string:\"trailing\" junk\n"
         "[Software\\Vostrand\\Zentary\\Mail]\n\"Default Profile\"=dword:0\n\"Height\"=string:\"cut",
         {kAppBaseKey + "Main\\Left", kAppBaseKey + "Main\\Width", kAppBaseKey + "Mail\\Height"},
         {{kAppBaseKey + "Main\\Top", 7}, {kAppBaseKey + "Mail\\Default Profile", 0}},
         {kAppBaseKey + "Main\\Sort Order", "First Last"},
         "; kept\n\n\xff\xfe stray bytes\n[Software\\Vostrand\\Zentary\\Main]\r\n"
         "\"Left\"=dword:12abc\n  \n; a note\n\"Top\"=dword:7\r\n\"Width\"=string:\"trailing\" junk\n"
         "\"Sort Order\"=string:\"First Last\"\n"
         "[Software\\Vostrand\\Zentary\\Mail]\n\"Default Profile\"=dword:0\n\"Height\"=string:\"cut\n",
         3},
    };
    // Each case gets fresh folders, so no file from an earlier case leaks in.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zt::testing::ScopedXdgDirs caseDirs;
        writeFile(c.root, c.before);
        auto check = [&](const std::pair<QString, std::variant<QString, int>> &value) {
            if (const QString *text = std::get_if<QString>(&value.second)) {
                EXPECT_EQ(RegReadString(c.root, value.first, "d"), *text) << value.first.toStdString();
            } else {
                EXPECT_EQ(RegReadInteger(c.root, value.first, -1), std::get<int>(value.second)) << value.first.toStdString();
            }
        };

        ::testing::internal::CaptureStderr();
        for (const QString &path : c.unread) check({path, "d"});
        for (const auto &value : c.read) check(value);
        if (const QString *text = std::get_if<QString>(&c.written.second)) {
            RegWriteString(c.root, c.written.first, *text);
        } else {
            RegWriteInteger(c.root, c.written.first, std::get<int>(c.written.second));
        }
        check(c.written);
        const std::string err = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(fileOf(c.root), c.after) << "a write changes only the value it writes";
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(rootFilePath(c.root).toStdString()), std::string::npos) << err;
        EXPECT_NE(err.find(", line " + std::to_string(c.firstDamaged) + ":"), std::string::npos) << err;
        // No part of any value, good or damaged, may appear in the notice.
        for (const char *secret : {"admin", "db.office.lan", "junk", "cut", "12abc"}) {
            EXPECT_EQ(err.find(secret), std::string::npos) << err;
        }
    }
}

// The result is empty whenever the file gives a clear answer either way. Only damage that could
// hide the asked value is named: before any header, inside the value's key or inside the value
// itself. Damage under another key doesn't count, and neither does the value written again after
// the damage. The last entry for a name wins, and its name is quoted as it is spelled in the file.
TEST_F(SettingsStore, AValueThatADamagedLineMayHoldIsToldUnreadable) {
    const QByteArray header = "[SOFTWARE\\TurboPower\\FlashFiler\\Client Configuration]\n";
    const QByteArray protocol = "\"Protocol\"=string:\"TCP/IP\"\n";
    const QByteArray other = "[SOFTWARE\\Other]\n";
    struct Case {
        const char *name;
        std::optional<QByteArray> file;  // none: no file
        QString why;                     // for Protocol
    } cases[] = {
        {"no file", std::nullopt, ""},
        {"a file that reads whole", header + protocol, ""},
        {"a readable file without the value", "; nothing yet\n" + header, ""},
        {"the file cut inside its header line", header.left(30), "line 1 is damaged"},
        {"the file cut inside the value", header + protocol.left(20), "line 2 is damaged"},
        {"a cut header before a readable value of its own",  // the lines under it belong to no key
         header.chopped(2) + "\n" + protocol, "line 1 is damaged"},
        {"a damaged line after the value", header + protocol + "\"Protocol\"=string:\"IPX\n", "line 3 is damaged"},
        {"a damaged line before any header", "\"Protocol\"=string:\"TCP/IP\"\n" + header, "line 1 is damaged"},
        {"a damaged line under another key", header + protocol + other + "\"x\"=dword:zz\n", ""},
        {"the value written again after a cut header", header.chopped(2) + "\n" + header + protocol, ""},
        {"an empty file", QByteArray(""), "the file is empty"},
        {"a file of blank lines alone", QByteArray("\n  \n"), "the file is empty"},
        {"the value stored as a number", header + "\"Protocol\"=dword:3\n",
         "Protocol is stored as a number, not as a text"},
        {"the value stored as a number after its text", header + protocol + "\"PROTOCOL\"=dword:3\n",
         "PROTOCOL is stored as a number, not as a text"},
        {"a number stored again as a text", header + "\"Protocol\"=dword:3\n" + protocol, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zt::testing::ScopedXdgDirs caseDirs;
        if (c.file) writeFile(Root::LocalMachine, *c.file);
        ::testing::internal::CaptureStderr();
        // unreadableValue itself writes nothing to stderr.
        EXPECT_EQ(unreadableValue(Root::LocalMachine, kClientConfigKey, "Protocol"), c.why);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the caller tells";
    }

    // A file that exists but cannot be read holds no value that can be read.
    writeFile(Root::LocalMachine, header + protocol);
    const QByteArray file = QFile::encodeName(rootFilePath(Root::LocalMachine));
    // Mode 0 makes the open fail with a permission error.
    ASSERT_EQ(::chmod(file.constData(), 0), 0);
    {
        PermissionBitsCount bits;
        ASSERT_TRUE(bits.active());
        EXPECT_EQ(unreadableValue(Root::LocalMachine, kClientConfigKey, "ServerName"), "Permission denied");
    }
    // Extended one byte past the limit and made readable again, so the answer comes from the size
    // check and not from the permission.
    ASSERT_EQ(::truncate(file.constData(), kMaxFileSize + 1), 0);
    ::chmod(file.constData(), 0644);
    EXPECT_EQ(unreadableValue(Root::LocalMachine, kClientConfigKey, "ServerName"),
              QString("larger than %1 bytes").arg(kMaxFileSize));
}

TEST_F(SettingsStore, AWriteThatCannotBeStoredKeepsTheOldValueAndIsToldOnce) {
    RegWriteString(HKEY_LOCAL_MACHINE, kServerNamePath, "Zentary@old");
    // A lock that cannot be taken stops every write, even for root, while reads go on.
    QFile::remove(rootFilePath(Root::LocalMachine) + ".lock");
    // A folder in the place of the lock file cannot be opened as the lock, so every write fails.
    ASSERT_TRUE(QDir().mkpath(rootFilePath(Root::LocalMachine) + ".lock"));
    ::testing::internal::CaptureStderr();
    RegWriteString(HKEY_LOCAL_MACHINE, kServerNamePath, "Zentary@secret-new");
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The failed write left the stored value unchanged.
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, kServerNamePath, ""), "Zentary@old");
    EXPECT_NE(err.find("ServerName"), std::string::npos) << err;
    EXPECT_EQ(err.find("secret-new"), std::string::npos) << "the value itself is never told";
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // RegTryWriteString reports the same failure by returning false.
    EXPECT_FALSE(RegTryWriteString(HKEY_LOCAL_MACHINE, kServerNamePath, "x"));

    // A machine root that cannot exist at all: writes fail, reads give the default.
    qputenv("XDG_CONFIG_DIRS", "/dev/null/none");
    ::testing::internal::CaptureStderr();
    RegWriteString(HKEY_LOCAL_MACHINE, kProtocolPath, "TCP/IP");
    EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, kProtocolPath, "Single User"), "Single User");
}

// Three ways to make an existing file unreadable. In each, no read or write may replace the file,
// not even a read that would create a key.
TEST_F(SettingsStore, AFileThatExistsButCannotBeReadIsNeverReplaced) {
    // Set for each case before damage and state run; both lambdas capture it by reference.
    QString file;  // the case's own
    const QByteArray good = "[Software\\Vostrand\\Zentary\\Main]\n\"Left\"=dword:42\n";
    struct Case {
        const char *name;
        // Makes the file unreadable; false when that failed.
        std::function<bool()> damage;
        // What stands at the file's place afterwards, to compare with what stood there before.
        std::function<QByteArray()> state;
    } cases[] = {
        {"over the size limit",
         [&] {
             QFile f(file);
             if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
             f.write(good);
             // Pads with comment bytes to one byte past the limit, keeping the good lines at the
             // front.
             f.write(QByteArray(kMaxFileSize + 1 - good.size(), ';'));
             return true;
         },
         [&] { return bytesOf(file); }},
        {"a read that ends in an I/O error",  // reading this process's memory at offset 0 fails with EIO
         [&] { return QFile::remove(file) && QFile::link("/proc/self/mem", file); },
         [&] { return QFile::encodeName(QFileInfo(file).symLinkTarget()); }},
        {"no right to read it",
         [&] {
             writeFile(Root::CurrentUser, good);
             return ::chmod(QFile::encodeName(file).constData(), 0) == 0;
         },
         [&] {
             struct stat st {};
             ::stat(QFile::encodeName(file).constData(), &st);
             // Mode and bytes together, so either a chmod or a rewrite would change the result.
             return QByteArray::number(st.st_mode & 0777) + bytesOf(file);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zt::testing::ScopedXdgDirs caseDirs;
        file = rootFilePath(Root::CurrentUser);
        writeFile(Root::CurrentUser, good);
        // The file is first shown to read, so a later 7 can only come from the damage.
        ASSERT_EQ(ReadAppInteger("Main\\Left", 7), 42);
        ASSERT_TRUE(c.damage());
        const QByteArray before = c.state();

        ::testing::internal::CaptureStderr();
        QByteArray afterRead;
        {
            PermissionBitsCount bits;
            ASSERT_TRUE(bits.active());
            EXPECT_EQ(ReadAppInteger("Main\\Left", 7), 7);
            EXPECT_EQ(ReadAppString("Other\\Missing", "d"), "d") << "a read that would create a key";
        }
        afterRead = c.state();
        {
            PermissionBitsCount bits;
            // The notice names the value's path but never its text.
            EXPECT_FALSE(RegTryWriteString(HKEY_CURRENT_USER, kAppBaseKey + "Main\\Secret", "hidden-value"));
            WriteAppInteger("Main\\Left", 3);
            // The write was refused, so the value still reads as the default.
            EXPECT_EQ(ReadAppInteger("Main\\Left", 7), 7);
        }
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(afterRead, before) << "a read left the file as it was";
        EXPECT_EQ(c.state(), before) << "a write left the file as it was";
        EXPECT_NE(err.find(file.toStdString()), std::string::npos) << err;
        EXPECT_NE(err.find("Main\\Secret"), std::string::npos) << err;
        EXPECT_EQ(err.find("hidden-value"), std::string::npos) << err;
        ::chmod(QFile::encodeName(file).constData(), 0600);
    }
}

// The padding puts the file exactly 200 bytes under the limit. A 250-character string would push
// it over, so that write is refused before anything changes, while a small change to a number
// still fits.
TEST_F(SettingsStore, AWriteThatWouldMakeTheFileTooLargeToReadIsRefused) {
    const QString file = rootFilePath(Root::CurrentUser);
    const QByteArray good = "[Software\\Vostrand\\Zentary\\Main]\n\"Left\"=dword:42\n";
    // Size: good + 1 + (limit − 200 − good − 2) + 1 = limit − 200 bytes.
    writeFile(Root::CurrentUser, good + ";" + QByteArray(kMaxFileSize - 200 - good.size() - 2, 'x') + "\n");
    const QByteArray before = bytesOf(file);
    ::testing::internal::CaptureStderr();
    // The new line needs more than 250 bytes, which is over the 200 left.
    EXPECT_FALSE(RegTryWriteString(HKEY_CURRENT_USER, kAppBaseKey + "Main\\Sort Order", QString(250, 'x')));
    EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(ReadAppInteger("Main\\Left", 7), 42);
    WriteAppInteger("Main\\Left", 43);  // a write that still fits
    EXPECT_EQ(ReadAppInteger("Main\\Left", 7), 43);
}

// Each name a temporary file could take already holds a link to the victim. The write must neither
// write through any of them nor remove them, and the file itself must stay a plain 0600 file.
TEST_F(SettingsStore, TheReplaceNeverWritesThroughALinkPlantedBesideTheFile) {
    WriteAppString("Main\\Sort Order", "Last, First");
    const QString file = rootFilePath(Root::CurrentUser);
    const QString victim = dirs.root() + "/victim";
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me\n");
    }
    // Links at the names a temporary file could be given by this process.
    const QString names[] = {file + QString(".tmp%1").arg(::getpid()), file + ".tmp", file + "~", file + ".new"};
    for (const QString &name : names) ASSERT_TRUE(QFile::link(victim, name));

    WriteAppInteger("Main\\Left", 5);
    // The victim's bytes are unchanged.
    EXPECT_EQ(bytesOf(victim), "keep me\n");
    EXPECT_EQ(ReadAppInteger("Main\\Left", 0), 5);
    EXPECT_EQ(ReadAppString("Main\\Sort Order", ""), "Last, First");
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const QString &name : names) EXPECT_TRUE(QFileInfo(name).isSymLink()) << name.toStdString();
    QStringList left = QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::System);
    // The folder holds the settings file, its lock and the four links, and no temporary file.
    EXPECT_EQ(left.size(), 2 + qsizetype(std::size(names))) << left.join(' ').toStdString() << " (no temporary file is left)";
}

// Permission bits only, or 0 when the file cannot be stat'ed.
mode_t modeOf(const QString &file) {
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Sorted by name and including hidden and system entries, so a leftover dot-named temporary file
// would show.
QStringList entriesOf(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// When the settings path is a link, the write replaces the final target inside the target's
// folder, so the link stays and points where it did. The target keeps its mode, and a target the
// write has to create ends up 0644 here.
TEST_F(SettingsStore, AFileThatIsALinkHasItsTargetReplacedInItsOwnFolderKeepingItsMode) {
    const QByteArray good = "[Software\\Vostrand\\Zentary\\Main]\n\"Left\"=dword:42\n"
                            "[SOFTWARE\\TurboPower\\FlashFiler\\Client Configuration]\n\"Protocol\"=string:\"TCP/IP\"\n";
    struct Case {
        const char *name;
        Root root;
        std::optional<mode_t> targetMode;  // none: the target does not exist yet
        bool relative, twoLinks;
        mode_t modeAfter;
    } cases[] = {
        {"the user's file in a folder of dot files", Root::CurrentUser, 0600, false, false, 0600},
        {"the machine's file kept private", Root::LocalMachine, 0600, true, false, 0600},
        {"a chain of two links to a file others may read", Root::CurrentUser, 0640, true, true, 0640},
        {"a link whose target is not made yet", Root::LocalMachine, std::nullopt, false, false, 0644},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zt::testing::ScopedXdgDirs caseDirs;
        const QString path = rootFilePath(c.root);
        const QString linkFolder = QFileInfo(path).absolutePath();
        const QString repo = caseDirs.root() + "/dotfiles";
        const QString target = repo + "/zentary.reg";
        ASSERT_TRUE(QDir().mkpath(linkFolder));
        ASSERT_TRUE(QDir().mkpath(repo));
        if (c.targetMode) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(good);
            f.close();
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), *c.targetMode), 0);
        }
        // Relative link text is resolved from the link's own folder, so it is made relative to
        // linkFolder.
        QString first = c.relative ? QDir(linkFolder).relativeFilePath(target) : target;
        if (c.twoLinks) {
            // The second link's text is relative to its own folder, the repo.
            ASSERT_EQ(::symlink("zentary.reg", QFile::encodeName(repo + "/current.reg").constData()), 0);
            first = c.relative ? QDir(linkFolder).relativeFilePath(repo + "/current.reg") : repo + "/current.reg";
        }
        ASSERT_EQ(::symlink(QFile::encodeName(first).constData(), QFile::encodeName(path).constData()), 0);

        EXPECT_TRUE(RegTryWriteString(c.root, kAppBaseKey + "Main\\Sort Order", "Last, First"));
        EXPECT_EQ(RegReadString(c.root, kAppBaseKey + "Main\\Sort Order", "d"), "Last, First");

        EXPECT_TRUE(QFileInfo(path).isSymLink()) << "the link stays a link";
        // The first link still points at the same place, compared as absolute paths after a round
        // trip through the file name encoding.
        EXPECT_EQ(QFile::decodeName(QFile::encodeName(QFileInfo(path).symLinkTarget())),
                  QFileInfo(c.twoLinks ? repo + "/current.reg" : target).absoluteFilePath());
        const QByteArray after = bytesOf(target);
        EXPECT_TRUE(after.contains("\"Sort Order\"=string:\"Last, First\"")) << after.toStdString();
        if (c.targetMode) {
            EXPECT_TRUE(after.contains("\"Left\"=dword:42\n") && after.contains("\"Protocol\"=string:\"TCP/IP\"\n"))
                << "the target's own lines stay: " << after.toStdString();
        }
        EXPECT_EQ(modeOf(target), c.modeAfter);
        // The link's folder holds only the link; the lock is made beside the target, as the repo
        // listing below shows.
        EXPECT_EQ(entriesOf(linkFolder), QStringList{QFileInfo(path).fileName()}) << "nothing is left beside the link";
        QStringList inRepo{"zentary.reg", "zentary.reg.lock"};
        if (c.twoLinks) inRepo.prepend("current.reg");
        EXPECT_EQ(entriesOf(repo), inRepo) << "no temporary file is left beside the target";
    }
}

TEST_F(SettingsStore, ALinkThatLoopsOrALinkAtTheLockIsNotWrittenThrough) {
    const QString file = rootFilePath(Root::CurrentUser);
    const QString victim = dirs.root() + "/victim";
    WriteAppInteger("Main\\Left", 1);

    // A link planted at the lock's name would have the lock created (and held) at its target.
    ASSERT_TRUE(QFile::remove(file + ".lock"));
    // The lock's name now links to a victim that does not exist; the failed write must not create
    // it.
    ASSERT_TRUE(QFile::link(victim, file + ".lock"));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(RegTryWriteString(HKEY_CURRENT_USER, kAppBaseKey + "Main\\Sort Order", "Last, First"));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(QFileInfo::exists(victim)) << "nothing was made through the link";
    EXPECT_EQ(ReadAppString("Main\\Sort Order", "d"), "d");
    EXPECT_NE(err.find(file.toStdString()), std::string::npos) << err;

    // A settings file that is a link to itself.
    ASSERT_TRUE(QFile::remove(file + ".lock"));
    ASSERT_TRUE(QFile::remove(file));
    // A link whose target is itself cannot be resolved (ELOOP), so the write fails, the notice
    // mentions the link, and the link stays.
    ASSERT_TRUE(QFile::link(file, file));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(RegTryWriteString(HKEY_CURRENT_USER, kAppBaseKey + "Main\\Sort Order", "Last, First"));
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(QFileInfo(file).isSymLink());
    EXPECT_NE(err.find("link"), std::string::npos) << err;
}

TEST_F(SettingsStore, AFolderThatCannotBeSyncedAfterTheReplaceIsTold) {
    WriteAppInteger("Main\\Left", 1);
    const QString folder = QFileInfo(rootFilePath(Root::CurrentUser)).absolutePath();
    // Writable and searchable but not readable: the file can be replaced, the folder not opened to sync it.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0300), 0);
    bool stored = true;
    std::string err;
    {
        PermissionBitsCount bits;
        ASSERT_TRUE(bits.active());
        ::testing::internal::CaptureStderr();
        stored = RegTryWriteString(HKEY_CURRENT_USER, kAppBaseKey + "Main\\Sort Order", "Last, First");
        err = ::testing::internal::GetCapturedStderr();
    }
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    EXPECT_FALSE(stored) << "a change that may not last is not reported as stored";
    // The notice names both the failed step and the folder.
    EXPECT_NE(err.find("sync"), std::string::npos) << err;
    EXPECT_NE(err.find(folder.toStdString()), std::string::npos) << err;
}

TEST_F(SettingsStore, ALockHeldByAnotherProgramIsWaitedForABoundedTimeThenTold) {
    WriteAppInteger("Main\\Left", 1);
    const QString file = rootFilePath(Root::CurrentUser);
    const QString lockFile = file + ".lock";
    const QByteArray before = bytesOf(file);
    // An open file of its own conflicts with the store's as another process's would (flock -x).
    const int held = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ::testing::internal::CaptureStderr();
    const bool stored = RegTryWriteString(HKEY_CURRENT_USER, kAppBaseKey + "Main\\Sort Order", "Last, First");
    // A group is one write, so its failure is told as one line that lists its values.
    const bool grouped = RegWriteGroup::App().WriteInteger("Main\\Left", 2).WriteInteger("Main\\Top", 3).Store();
    EXPECT_EQ(ReadAppString("Logon\\User", "none"), "none") << "a read that would create a key";
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(stored);
    EXPECT_FALSE(grouped);
    EXPECT_EQ(bytesOf(file), before) << "what was stored stays";
    EXPECT_EQ(ReadAppInteger("Main\\Left", 7), 1);
    // Three failures, one line each: the single write, the group, and the key the read would have
    // created.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
    for (const char *told : {"Main\\Sort Order", "Main\\Left, Software\\Vostrand\\Zentary\\Main\\Top", "keys"}) {
        const auto at = err.find(told);
        ASSERT_NE(at, std::string::npos) << told << "\n" << err;
        // Cuts out the whole stderr line that holds the found text. On the first line rfind gives
        // npos, and npos + 1 wraps to 0, the line's start.
        const std::string line = err.substr(err.rfind('\n', at) + 1, err.find('\n', at) - err.rfind('\n', at) - 1);
        EXPECT_NE(line.find((lockFile + " is held by another process").toStdString()), std::string::npos) << line;
    }

    ::close(held);
    EXPECT_TRUE(RegTryWriteString(HKEY_CURRENT_USER, kAppBaseKey + "Main\\Sort Order", "Last, First"));
    EXPECT_EQ(ReadAppString("Main\\Sort Order", ""), "Last, First");
    // Left is still 1, since the group failed as a whole.
    EXPECT_EQ(ReadAppInteger("Main\\Left", 7), 1);
}

// Runs in a forked child because the seccomp filter cannot be removed. The child reports through
// its exit status: 0 means the write was refused, 1 stored anyway, 2 filter not installed, 3
// stderr not redirected.
TEST_F(SettingsStore, ANewFolderWhoseModeCannotBeSetIsToldAndNotWrittenInto) {
    const QString folder = QFileInfo(rootFilePath(Root::CurrentUser)).absolutePath();
    ASSERT_FALSE(QFileInfo::exists(folder));
    const QByteArray errFile = QFile::encodeName(dirs.root() + "/stderr");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int err = ::open(errFile.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (err < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(3);
        ::umask(022);
        if (!FailChmodsByPath()) ::_exit(2);
        // A first start reads (and makes its keys) before it writes anything.
        ReadAppString("Main\\Sort Order", "First Last");
        const bool stored = RegTryWriteString(HKEY_CURRENT_USER, kAppBaseKey + "Main\\Sort Order", "Last, First");
        ::_exit(stored ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2) << "no seccomp filter here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a value stored in a folder others may read";
    const QString err = QString::fromUtf8(bytesOf(QFile::decodeName(errFile)));
    // Two such notices are expected over the read and the write together.
    EXPECT_EQ(err.count(QString("cannot set the mode of the folder %1 to 0700: ").arg(folder)), 2) << err.toStdString();
    EXPECT_TRUE(err.contains("Sort Order")) << err.toStdString();
    struct stat st {};
    // The folder may be absent; if it exists, it must end up as 0700.
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0) {
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

TEST_F(SettingsStore, AGroupOfValuesIsStoredWholeOrNotAtAll) {
    WriteAppInteger("Main\\Left", 1);
    WriteAppString("Logon\\User", "old");

    // Several keys, both value types, a key made with its value: one write.
    EXPECT_TRUE(RegWriteGroup::App()
                    .WriteInteger("Main\\Left", 30)
                    .WriteInteger("Employee\\Name", 25)
                    .WriteString("Main\\Sort Order", "Last, First")
                    .Store());
    EXPECT_EQ(ReadAppInteger("Main\\Left", 0), 30);
    EXPECT_EQ(ReadAppInteger("Employee\\Name", 0), 25);
    EXPECT_EQ(ReadAppString("Main\\Sort Order", ""), "Last, First");
    EXPECT_TRUE(RegWriteGroup(HKEY_LOCAL_MACHINE).WriteString(kProtocolPath, "TCP/IP").Store());
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, kProtocolPath, ""), "TCP/IP");
    EXPECT_TRUE(RegWriteGroup::App().Store()) << "an empty group stores nothing and fails nothing";

    // One value that cannot be stored stops the others; the failure is told once, naming every value.
    const QByteArray before = fileOf(Root::CurrentUser);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(RegWriteGroup::App()
                     .WriteString("Logon\\User", "new")
                     .WriteString(QString("Logon\\Pass") + QChar(1) + "word\\x", "secret-value")
                     .Store());
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fileOf(Root::CurrentUser), before);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("Logon\\User"), std::string::npos) << err;
    EXPECT_EQ(err.find("secret-value"), std::string::npos) << err;

    ASSERT_TRUE(QFile::remove(rootFilePath(Root::CurrentUser) + ".lock"));
    // The lock fails this time rather than a value. The group's values are listed in the order
    // written, as full paths joined by a comma and a space.
    ASSERT_TRUE(QDir().mkpath(rootFilePath(Root::CurrentUser) + ".lock"));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(RegWriteGroup::App().WriteString("Logon\\User", "new").WriteInteger("Main\\Left", 5).Store());
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fileOf(Root::CurrentUser), before);
    EXPECT_NE(err.find("Logon\\User, Software\\Vostrand\\Zentary\\Main\\Left"), std::string::npos) << err;
}

// Four children each write 40 distinct values, one write at a time. Each write must keep every
// value the others stored before it, so all 160 must read back.
TEST_F(SettingsStore, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kChildren = 4, kWrites = 40;
    std::vector<pid_t> children;
    for (int c = 0; c < kChildren; ++c) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // c * 1000 + i gives each value its own number: child 2's write 7 stores 2007.
            for (int i = 0; i < kWrites; ++i) WriteAppInteger(QString("Race\\c%1v%2").arg(c).arg(i), c * 1000 + i);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child that crashed or exited nonzero fails the test even if its values read back.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int c = 0; c < kChildren; ++c) {
        for (int i = 0; i < kWrites; ++i) {
            EXPECT_EQ(ReadAppInteger(QString("Race\\c%1v%2").arg(c).arg(i), -1), c * 1000 + i) << c << " " << i;
        }
    }
}

}  // namespace
