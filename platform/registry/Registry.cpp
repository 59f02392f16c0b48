#include "registry/Registry.h"

#include "registry/RegistryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zt::registry {

namespace {

constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;  // a larger file is not ours: read it as empty

QString envOr(const char *name, const QString &fallback) {
    QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

void tellFailure(const QString &file, const QString &what, int err) {
    std::fprintf(stderr, "zentary: cannot store the setting %s in %s: %s\n", qPrintable(what), qPrintable(file),
                 std::strerror(err));
}

Document load(const QString &file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileSize) return {};
    return Document::parse(f.read(kMaxFileSize));
}

// Holds the root's lock file for the duration of one read-change-replace.
class WriteLock {
public:
    explicit WriteLock(const QString &file) {
        fd_ = ::open(QFile::encodeName(file + QLatin1String(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = errno;
                return;
            }
        }
    }
    ~WriteLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    int error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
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

// Replaces the file with the document: a temporary file beside it, synced, then renamed over it.
int replaceFile(const QString &file, const Document &doc, mode_t mode) {
    const QByteArray tmp = QFile::encodeName(file + QStringLiteral(".tmp%1").arg(::getpid()));
    int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return errno;
    int err = 0;
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, doc.serialize()) || ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(tmp.constData(), QFile::encodeName(file).constData()) != 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.constData());
        return err;
    }
    int dir = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

// Runs change on the current document under the lock and stores it when change says so.
template <typename Change>
int update(Root root, Change change) {
    const QString file = rootFilePath(root);
    const QString dir = QFileInfo(file).absolutePath();
    const mode_t dirMode = root == Root::CurrentUser ? 0700 : 0755;
    if (!QDir().exists(dir)) {
        if (!QDir().mkpath(dir)) return errno ? errno : EACCES;
        ::chmod(QFile::encodeName(dir).constData(), dirMode);
    }
    WriteLock lock(file);
    if (lock.error()) return lock.error();
    Document doc = load(file);
    if (!change(doc)) return 0;
    return replaceFile(file, doc, root == Root::CurrentUser ? 0600 : 0644);
}

const Value *lookup(const Document &doc, const Key &key, const QString &valueName) {
    if (!key.isValid()) return nullptr;
    const KeyEntry *entry = doc.find(key.path());
    return entry ? findValue(*entry, valueName) : nullptr;
}

bool write(const Key &key, const Value &value) {
    if (!key.isValid()) {
        tellFailure(rootFilePath(key.root()), key.path() + QLatin1Char('\\') + value.name, EINVAL);
        return false;
    }
    int err = update(key.root(), [&](Document &doc) {
        doc.setValue(key.path(), value);
        return true;
    });
    if (err) tellFailure(rootFilePath(key.root()), key.path() + QLatin1Char('\\') + value.name, err);
    return err == 0;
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
    if (load(rootFilePath(root)).find(path)) return Key(root, path, true);
    // A key that cannot be created still reads as empty; only writes through it fail.
    update(root, [&](Document &doc) { return doc.ensure(path); });
    return Key(root, path, true);
}

std::optional<QString> readString(const Key &key, const QString &valueName) {
    const Document doc = load(rootFilePath(key.root()));
    const Value *v = lookup(doc, key, valueName);
    if (!v || !v->isString) return std::nullopt;
    return v->text;
}

std::optional<std::int32_t> readInteger(const Key &key, const QString &valueName) {
    const Document doc = load(rootFilePath(key.root()));
    const Value *v = lookup(doc, key, valueName);
    if (!v || v->isString) return std::nullopt;
    return v->number;
}

bool writeString(const Key &key, const QString &valueName, const QString &text) {
    Value v;
    v.name = valueName;
    v.isString = true;
    v.text = text;
    return write(key, v);
}

bool writeInteger(const Key &key, const QString &valueName, std::int32_t value) {
    Value v;
    v.name = valueName;
    v.isString = false;
    v.number = value;
    return write(key, v);
}

}  // namespace zt::registry
