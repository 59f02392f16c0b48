#pragma once
// The client's settings routines: per-user values under the product key, and full paths under a root.
// None of them fails: a read that cannot be answered gives the default, a write that cannot be stored
// leaves the old value. A group of values that belong together is written by one RegWriteGroup.

#include "registry/Registry.h"

#include <QString>
#include <cstdint>
#include <utility>

using zt::registry::Root;
inline constexpr Root HKEY_CURRENT_USER = Root::CurrentUser;
inline constexpr Root HKEY_LOCAL_MACHINE = Root::LocalMachine;

inline const QString kAppBaseKey = QStringLiteral("Software\\Vostrand\\Zentary\\");
inline const QString kClientConfigKey = QStringLiteral("SOFTWARE\\TurboPower\\FlashFiler\\Client Configuration");
inline const QString kProtocolPath = kClientConfigKey + QStringLiteral("\\Protocol");
inline const QString kServerNamePath = kClientConfigKey + QStringLiteral("\\ServerName");

// The longest string RegReadString reads back: strings are read through the platform's 256-byte buffer,
// so 256 characters or more read as the default.
inline constexpr qsizetype kMaxStringLength = 255;

// Split at the last backslash: {key path, value name}.
std::pair<QString, QString> SplitValuePath(const QString &valuePath);
zt::registry::Key OpenRegKey(Root root, const QString &keyPath);

void RegWriteString(Root root, const QString &valuePath, const QString &text);
QString RegReadString(Root root, const QString &valuePath, const QString &defaultText);
void RegWriteInteger(Root root, const QString &valuePath, std::int32_t value);
std::int32_t RegReadInteger(Root root, const QString &valuePath, std::int32_t defaultValue);

void WriteAppString(const QString &valuePath, const QString &text);
QString ReadAppString(const QString &valuePath, const QString &defaultText);
void WriteAppInteger(const QString &valuePath, std::int32_t value);
std::int32_t ReadAppInteger(const QString &valuePath, std::int32_t defaultValue);

// Like RegWriteString, but says whether the value was stored.
bool RegTryWriteString(Root root, const QString &valuePath, const QString &text);

// Values that belong together (the connection settings, the main window's bounds, columns and sort order,
// the saved logon), written by one replace of the root's file: all of them are stored, or none.
class RegWriteGroup {
public:
    // Value paths from the root, as RegWriteString takes them.
    explicit RegWriteGroup(Root root) : RegWriteGroup(root, QString()) {}
    // Value paths after the product key of the current user, as WriteAppString takes them.
    static RegWriteGroup App() { return RegWriteGroup(HKEY_CURRENT_USER, kAppBaseKey); }

    RegWriteGroup &WriteString(const QString &valuePath, const QString &text);
    RegWriteGroup &WriteInteger(const QString &valuePath, std::int32_t value);
    // Whether the values were stored; when not, the old ones stay.
    bool Store() const { return batch_.write(); }

private:
    RegWriteGroup(Root root, QString base) : base_(std::move(base)), batch_(root) {}
    QString base_;
    zt::registry::Batch batch_;
};
