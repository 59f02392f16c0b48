#pragma once
// Keeps tests away from the user's own settings and data: XDG_CONFIG_HOME, XDG_CONFIG_DIRS and
// XDG_DATA_HOME point at a fresh temporary folder for the object's lifetime.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <optional>

namespace zt::testing {

class ScopedXdgDirs {
public:
    ScopedXdgDirs();
    ~ScopedXdgDirs();
    ScopedXdgDirs(const ScopedXdgDirs &) = delete;
    ScopedXdgDirs &operator=(const ScopedXdgDirs &) = delete;

    QString root() const { return dir_.path(); }
    QString configHome() const { return dir_.path() + QStringLiteral("/config"); }
    QString configDir() const { return dir_.path() + QStringLiteral("/xdg"); }
    QString dataHome() const { return dir_.path() + QStringLiteral("/data"); }
    // The user's settings file as the store keeps it; empty when there is none.
    QByteArray userSettingsFile() const;

private:
    QTemporaryDir dir_;
    std::map<QByteArray, std::optional<QByteArray>> saved_;
};

// Sets one environment variable (or unsets it, for a null value) for the object's lifetime.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const char *name, const char *value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable &) = delete;
    ScopedEnvironmentVariable &operator=(const ScopedEnvironmentVariable &) = delete;

private:
    QByteArray name_;
    std::optional<QByteArray> saved_;
};

}  // namespace zt::testing
