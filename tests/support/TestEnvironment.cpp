/*
 * Changes environment variables for an object's lifetime and then puts back what was there before.
 * A saved value is set again, and a variable that was unset at first is unset again. ScopedXdgDirs
 * does this for three XDG variables, creating each folder inside its temporary directory before
 * pointing the variable at it.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

namespace zt::testing {

ScopedXdgDirs::ScopedXdgDirs() {
    const std::pair<const char *, QString> vars[] = {
        {"XDG_CONFIG_HOME", configHome()}, {"XDG_CONFIG_DIRS", configDir()}, {"XDG_DATA_HOME", dataHome()}};
    for (const auto &[name, value] : vars) {
        // nullopt records that the variable was absent, so the destructor can tell it apart from
        // one set to an empty value.
        saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        QDir().mkpath(value);
        qputenv(name, QFile::encodeName(value));
    }
}

ScopedXdgDirs::~ScopedXdgDirs() {
    for (const auto &[name, value] : saved_) {
        if (value) {
            qputenv(name.constData(), *value);
        } else {
            qunsetenv(name.constData());
        }
    }
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char *name, const char *value)
    : name_(name), saved_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
    if (value) {
        qputenv(name, value);
    } else {
        qunsetenv(name);
    }
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
    if (saved_) {
        qputenv(name_.constData(), *saved_);
    } else {
        qunsetenv(name_.constData());
    }
}

QByteArray ScopedXdgDirs::userSettingsFile() const {
    QFile file(configHome() + QStringLiteral("/zentary/current-user.reg"));
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace zt::testing
