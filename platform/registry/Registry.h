#pragma once
// A registry-like settings store: keys that hold keys and values, string and 32-bit integer values.
// Each root is one plain text file; every write re-reads, changes and atomically replaces it under a lock,
// so concurrent writers of different values lose nothing. Key and value names compare case-insensitively.
// A file that is a symbolic link is followed: the link's target is replaced in its own folder and keeps
// its mode (as does any file replaced); a new file is made 0600 for the user, 0644 for the machine.
// Only a missing file reads as empty: a file that exists but cannot be read (rights, an I/O error, over
// the size limit) reads as the defaults, is told once on standard error, and is never written.

#include "registry/RegistryFile.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zt::registry {

enum class Root { CurrentUser, LocalMachine };

// A larger file is not ours: it is not read, and no write makes a file larger.
inline constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

// The file that holds a root: $XDG_CONFIG_HOME/zentary/ for the user, the first of $XDG_CONFIG_DIRS
// (default /etc/xdg) + /zentary/ for the machine.
QString rootFilePath(Root root);

// An open key. Cheap to copy; it names the key, the store is read again on every call.
class Key {
public:
    Key() = default;
    Key(Root root, QString path, bool valid) : root_(root), path_(std::move(path)), valid_(valid) {}
    bool isValid() const { return valid_; }
    Root root() const { return root_; }
    const QString &path() const { return path_; }

private:
    Root root_ = Root::CurrentUser;
    QString path_;
    bool valid_ = false;
};

// Opens the key, creating it and its missing parents; an invalid key when it cannot be stored.
Key openOrCreate(Root root, const QString &keyPath);

// Typed reads: nothing when the key or value is missing, unreadable, or of the other type.
std::optional<QString> readString(const Key &key, const QString &valueName);
std::optional<std::int32_t> readInteger(const Key &key, const QString &valueName);

enum class ValueType { String, Integer };

// Why the value cannot be read as the root's file means it ("Permission denied", "line 3 is damaged"):
// the file exists but cannot be read, holds nothing at all (no file this program wrote is empty), a damaged
// line may hold the value, or the value is stored with the other type. Empty when the value reads as
// stored, or is missing from a file that reads whole (a missing file included). Tells nothing itself.
QString unreadableValue(Root root, const QString &keyPath, const QString &valueName,
                        ValueType type = ValueType::String);

// Writes; false when the value could not be stored (the old value stays), or when the file was replaced
// but its folder could not be synced (the value may not survive a crash). A failure is also told once on
// standard error, so that a lost save is not silent.
bool writeString(const Key &key, const QString &valueName, const QString &text);
bool writeInteger(const Key &key, const QString &valueName, std::int32_t value);

// Values that belong together, stored by one replace of their root's file: all of them, or none (a new
// protocol must not be stored with the old address). The keys are made with their values.
class Batch {
public:
    explicit Batch(Root root) : root_(root) {}
    Batch &setString(const QString &keyPath, const QString &valueName, const QString &text);
    Batch &setInteger(const QString &keyPath, const QString &valueName, std::int32_t value);
    // False when nothing was stored (the old values stay), told once on standard error as a single write is.
    bool write() const;

private:
    Root root_;
    std::vector<std::pair<QString, Value>> values_;
};

}  // namespace zt::registry
