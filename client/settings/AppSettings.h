#pragma once
// The client's settings routines: per-user values under the product key, and full paths under a root.
// None of them fails: a read that cannot be answered gives the default, a write that cannot be stored
// leaves the old value.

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

// Like RegWriteString, but says whether the value was stored, for the one dialog that must tell the user.
bool RegTryWriteString(Root root, const QString &valuePath, const QString &text);
