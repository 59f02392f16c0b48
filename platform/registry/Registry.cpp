#include "registry/Registry.h"

#include "registry/RegistryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zt::registry {

namespace {

QString envOr(const char *name, const QString &fallback) {
    QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

QString errorText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

void tellFailure(const QString &file, const QStringList &values, const QString &why) {
    std::fprintf(stderr, "zentary: cannot store the %s %s in %s: %s\n", values.size() > 1 ? "settings" : "setting",
                 qPrintable(values.join(QLatin1String(", "))), qPrintable(file), qPrintable(why));
}

// Tells a trouble with a root's file on standard error, once per process: reads come often.
void tellOnce(const QString &line) {
    static std::mutex mutex;
    static std::set<QString> told;
    const std::lock_guard<std::mutex> guard(mutex);
    if (told.insert(line).second) std::fprintf(stderr, "%s\n", qPrintable(line));
}

// The document of a root's file, or why it could not be read (then the document is empty).
struct Loaded {
    Document doc;
    QString error;
    bool blank = false;  // the file exists and holds nothing but blanks
};

QString readWhole(int fd, QByteArray *bytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errorText(errno);
    if (S_ISDIR(st.st_mode)) return errorText(EISDIR);
    if (!S_ISREG(st.st_mode)) return QStringLiteral("not a regular file");
    const QString tooLarge = QStringLiteral("larger than %1 bytes").arg(kMaxFileSize);
    if (st.st_size > kMaxFileSize) return tooLarge;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errorText(errno);
        if (n == 0) return {};
        if (bytes->size() + n > kMaxFileSize) return tooLarge;
        bytes->append(chunk, n);
    }
}

// Only a missing file reads as empty: any other failure must keep every write away from the file.
Loaded load(const QString &file, bool tell = true) {
    // O_NONBLOCK: a FIFO planted in the file's place must not hang the program.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) return {};
    Loaded loaded;
    QByteArray bytes;
    loaded.error = fd < 0 ? errorText(errno) : readWhole(fd, &bytes);
    if (fd >= 0) ::close(fd);
    if (!loaded.error.isEmpty()) {
        if (tell) {
            tellOnce(QStringLiteral("zentary: cannot read the settings file %1: %2; its settings read as the "
                                    "defaults, and nothing is written to it")
                         .arg(file, loaded.error));
        }
        return loaded;
    }
    loaded.blank = bytes.trimmed().isEmpty();
    loaded.doc = Document::parse(bytes);
    const std::vector<int> &damaged = loaded.doc.damagedLines();
    if (tell && !damaged.empty()) {
        const QString more = damaged.size() > 1 ? QStringLiteral(" (and %1 more)").arg(damaged.size() - 1) : QString();
        // The line's number only: its text may hold a secret.
        tellOnce(QStringLiteral("zentary: settings file %1, line %2: cannot be read%3; kept as it is, and what it "
                                "held reads as the defaults")
                     .arg(file)
                     .arg(damaged.front())
                     .arg(more));
    }
    return loaded;
}

// How long a write waits for another process that holds the root's lock (a hung program, an `flock` by
// hand) before it gives up: the program must go on, and the values it could not store are told.
constexpr std::chrono::milliseconds kLockWait{3000};

// Lock files found held past the wait. Until one is taken again, writes try it once without waiting, so
// that a close that stores several values does not wait again for each.
class HeldLocks {
public:
    bool contains(const QString &file) {
        const std::lock_guard<std::mutex> guard(mutex_);
        return files_.count(file) != 0;
    }
    void set(const QString &file, bool held) {
        const std::lock_guard<std::mutex> guard(mutex_);
        if (held) {
            files_.insert(file);
        } else {
            files_.erase(file);
        }
    }

private:
    std::mutex mutex_;
    std::set<QString> files_;
};

HeldLocks &heldLocks() {
    static HeldLocks locks;
    return locks;
}

// Holds the root's lock file for the duration of one read-change-replace.
class WriteLock {
public:
    explicit WriteLock(const QString &file) : name_(file + QLatin1String(".lock")) {
        // O_NOFOLLOW: a link planted at the lock's name must not make us create or lock another file.
        fd_ = ::open(QFile::encodeName(name_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        // flock cannot wait with a limit: it is tried again, at first often (another writer holds it for a
        // few milliseconds), then every 50 ms.
        const auto deadline =
            std::chrono::steady_clock::now() + (heldLocks().contains(name_) ? std::chrono::milliseconds(0) : kLockWait);
        std::chrono::microseconds pause{500};
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                heldLocks().set(name_, false);
                return;
            }
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) {
                error_ = errno;
                return;
            }
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) {
                heldLocks().set(name_, true);
                heldElsewhere_ = true;
                return;
            }
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
            pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(50));
        }
    }
    ~WriteLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Why the lock is not held, or nothing.
    QString failure() const {
        if (heldElsewhere_) {
            return QStringLiteral("its lock file %1 is held by another process").arg(name_);
        }
        return error_ ? errorText(error_) : QString();
    }
    bool heldElsewhere() const { return heldElsewhere_; }

private:
    QString name_;
    int fd_ = -1;
    int error_ = 0;
    bool heldElsewhere_ = false;
};

bool writeAll(int fd, const QByteArray &data) {
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Replaces the file: a temporary file of a name no one can foresee beside it (created exclusively, so
// never through a planted link), synced, then renamed over it, and the folder synced so that the rename
// lasts. Why it failed, or nothing; after a failed folder sync the new file is in place but may not last.
QString replaceFile(const QString &file, const QByteArray &bytes, mode_t mode) {
    QByteArray tmp = QFile::encodeName(file + QLatin1String(".XXXXXX"));
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return errorText(errno);
    int err = 0;
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, bytes) || ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(tmp.constData(), QFile::encodeName(file).constData()) != 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.constData());
        return errorText(err);
    }
    const QString folder = QFileInfo(file).absolutePath();
    int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) err = errno;
    if (dir >= 0) ::close(dir);
    if (err != 0) {
        return QStringLiteral("cannot sync the folder %1, so the change may not last: %2").arg(folder, errorText(err));
    }
    return {};
}

// The file that a root's path names: the path itself, or the end of the chain of symbolic links it starts
// (a relative link counts from its own folder), which may not exist yet. Nothing when the chain cannot be
// followed (a loop), with the reason in error.
std::optional<QString> linkTarget(const QString &path, int *error) {
    QString file = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QByteArray name = QFile::encodeName(file);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return file;
        QByteArray target(4096, '\0');
        ssize_t n;
        while ((n = ::readlink(name.constData(), target.data(), size_t(target.size()))) == target.size())
            target.resize(target.size() * 2);
        if (n < 0) {
            *error = errno;
            return std::nullopt;
        }
        const QString next = QFile::decodeName(target.left(n));
        file = QDir::isAbsolutePath(next) ? next : QFileInfo(file).absolutePath() + QLatin1Char('/') + next;
    }
    *error = ELOOP;
    return std::nullopt;
}

// Runs change on the current document under the lock and stores it when change says so; why it could not,
// or nothing.
template <typename Change>
QString update(Root root, Change change, bool *toldByReadsToo = nullptr) {
    const QString path = rootFilePath(root);
    const QString dir = QFileInfo(path).absolutePath();
    const mode_t dirMode = root == Root::CurrentUser ? 0700 : 0755;
    if (!QDir().exists(dir)) {
        if (!QDir().mkpath(QFileInfo(dir).absolutePath())) return errorText(errno ? errno : EACCES);
        // Made with its mode (the umask can only narrow it), then given that mode exactly. A folder whose
        // mode cannot be set is taken away again, so that the next write does this step again and tells
        // it, instead of writing into a folder of whatever mode the umask left.
        const QByteArray name = QFile::encodeName(dir);
        const bool made = ::mkdir(name.constData(), dirMode) == 0;
        if (!made && errno != EEXIST) return errorText(errno);
        if (made && ::chmod(name.constData(), dirMode) != 0) {
            const int err = errno;
            ::rmdir(name.constData());
            if (toldByReadsToo) *toldByReadsToo = true;
            return QStringLiteral("cannot set the mode of the folder %1 to %2: %3")
                .arg(dir, QString::number(dirMode, 8).rightJustified(4, QLatin1Char('0')), errorText(err));
        }
    }
    // A file kept elsewhere behind a link (a folder of dot files) is replaced where it is, the link kept.
    int linkError = 0;
    const std::optional<QString> target = linkTarget(path, &linkError);
    if (!target) return QStringLiteral("cannot follow the link: ") + errorText(linkError);
    const QString &file = *target;
    WriteLock lock(file);
    if (toldByReadsToo && lock.heldElsewhere()) *toldByReadsToo = true;
    if (const QString failure = lock.failure(); !failure.isEmpty()) return failure;
    Loaded current = load(file);
    if (!current.error.isEmpty()) return QStringLiteral("the file cannot be read: ") + current.error;
    if (!change(current.doc)) return {};
    const QByteArray bytes = current.doc.serialize();
    // A file that the next read would refuse would lock every later write out.
    if (bytes.size() > kMaxFileSize) return QStringLiteral("the file would grow beyond %1 bytes").arg(kMaxFileSize);
    // The file keeps the mode it was given; a new one is private to the user, or readable by all for the machine.
    mode_t mode = root == Root::CurrentUser ? 0600 : 0644;
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) == 0) mode = st.st_mode & 0777;
    return replaceFile(file, bytes, mode);
}

const Value *lookup(const Document &doc, const Key &key, const QString &valueName) {
    return key.isValid() ? doc.value(key.path(), valueName) : nullptr;
}

// Stores the values, each under its key path, by one replace: all of them, or none.
bool store(Root root, const std::vector<std::pair<QString, Value>> &values) {
    std::vector<std::pair<QString, Value>> normalized;
    QStringList names;
    bool valid = true;
    for (const auto &[keyPath, value] : values) {
        QString path;
        if (!normalizeKeyPath(keyPath, &path)) {
            valid = false;
            path = keyPath;
        }
        names << path + QLatin1Char('\\') + value.name;
        normalized.emplace_back(path, value);
    }
    if (normalized.empty()) return true;
    const QString error = !valid ? errorText(EINVAL) : update(root, [&](Document &doc) {
        for (const auto &[path, value] : normalized) doc.setValue(path, value);
        return true;
    });
    if (!error.isEmpty()) tellFailure(rootFilePath(root), names, error);
    return error.isEmpty();
}

Value stringValue(const QString &name, const QString &text) {
    Value v;
    v.name = name;
    v.isString = true;
    v.text = text;
    return v;
}

Value integerValue(const QString &name, std::int32_t number) {
    Value v;
    v.name = name;
    v.isString = false;
    v.number = number;
    return v;
}

bool write(const Key &key, const Value &value) {
    if (!key.isValid()) {
        tellFailure(rootFilePath(key.root()), {key.path() + QLatin1Char('\\') + value.name}, errorText(EINVAL));
        return false;
    }
    return store(key.root(), {{key.path(), value}});
}

}  // namespace

QString rootFilePath(Root root) {
    if (root == Root::CurrentUser) {
        QString base = envOr("XDG_CONFIG_HOME", QDir::homePath() + QLatin1String("/.config"));
        return base + QLatin1String("/zentary/current-user.reg");
    }
    QString dirs = envOr("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    QString first = dirs.section(QLatin1Char(':'), 0, 0);
    if (first.isEmpty()) first = QStringLiteral("/etc/xdg");
    return first + QLatin1String("/zentary/local-machine.reg");
}

Key openOrCreate(Root root, const QString &keyPath) {
    QString path;
    if (!normalizeKeyPath(keyPath, &path)) return Key(root, keyPath, false);
    const Loaded current = load(rootFilePath(root));
    if (current.doc.find(path)) return Key(root, path, true);
    // A key that cannot be created still reads as empty; only writes through it fail. A lock held by
    // another process, or a new folder whose mode cannot be set, is told all the same: a start that
    // writes nothing would otherwise not say why its settings are not kept.
    if (current.error.isEmpty()) {
        bool tell = false;
        const QString failure = update(root, [&](Document &doc) { return doc.ensure(path); }, &tell);
        if (tell) {
            tellOnce(QStringLiteral("zentary: cannot create keys in the settings file %1: %2")
                         .arg(rootFilePath(root), failure));
        }
    }
    return Key(root, path, true);
}

QString unreadableValue(Root root, const QString &keyPath, const QString &valueName, ValueType type) {
    QString path;
    if (!normalizeKeyPath(keyPath, &path)) return errorText(EINVAL);
    const Loaded current = load(rootFilePath(root), false);
    if (!current.error.isEmpty()) return current.error;
    // Every file this program writes begins with its heading line: an empty one was cut or made by hand.
    if (current.blank) return QStringLiteral("the file is empty");
    if (const int line = current.doc.damagedLineOver(path, valueName))
        return QStringLiteral("line %1 is damaged").arg(line);
    const Value *v = current.doc.value(path, valueName);
    if (v && v->isString != (type == ValueType::String)) {
        return QStringLiteral("%1 is stored as %2, not as %3")
            .arg(v->name, v->isString ? QStringLiteral("a text") : QStringLiteral("a number"),
                 v->isString ? QStringLiteral("a number") : QStringLiteral("a text"));
    }
    return {};
}

std::optional<QString> readString(const Key &key, const QString &valueName) {
    const Document doc = load(rootFilePath(key.root())).doc;
    const Value *v = lookup(doc, key, valueName);
    if (!v || !v->isString) return std::nullopt;
    return v->text;
}

std::optional<std::int32_t> readInteger(const Key &key, const QString &valueName) {
    const Document doc = load(rootFilePath(key.root())).doc;
    const Value *v = lookup(doc, key, valueName);
    if (!v || v->isString) return std::nullopt;
    return v->number;
}

bool writeString(const Key &key, const QString &valueName, const QString &text) {
    return write(key, stringValue(valueName, text));
}

bool writeInteger(const Key &key, const QString &valueName, std::int32_t value) {
    return write(key, integerValue(valueName, value));
}

Batch &Batch::setString(const QString &keyPath, const QString &valueName, const QString &text) {
    values_.emplace_back(keyPath, stringValue(valueName, text));
    return *this;
}

Batch &Batch::setInteger(const QString &keyPath, const QString &valueName, std::int32_t value) {
    values_.emplace_back(keyPath, integerValue(valueName, value));
    return *this;
}

bool Batch::write() const { return store(root_, values_); }

}  // namespace zt::registry
