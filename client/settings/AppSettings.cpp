/*
 * Maps value paths onto the registry wrapper. Each routine splits its path at the last backslash
 * into a key path and a value name, opens that key under the root, then reads or writes the named
 * value. The App variants prefix kAppBaseKey and use the current user's root. RegWriteGroup does
 * the same split but collects the values into a batch, and nothing is written until Store.
 */
#include "settings/AppSettings.h"

namespace {

QString appPath(const QString &valuePath) { return kAppBaseKey + valuePath; }

}  // namespace

std::pair<QString, QString> SplitValuePath(const QString &valuePath) {
    const qsizetype cut = valuePath.lastIndexOf(QLatin1Char('\\'));
    // With no backslash the key path is empty and the whole text is the name: "A\\B\\C" gives
    // {"A\\B", "C"}, and "Name" gives an empty key path with "Name".
    if (cut < 0) return {QString(), valuePath};
    return {valuePath.left(cut), valuePath.mid(cut + 1)};
}

zt::registry::Key OpenRegKey(Root root, const QString &keyPath) { return zt::registry::openOrCreate(root, keyPath); }

bool RegTryWriteString(Root root, const QString &valuePath, const QString &text) {
    const auto [keyPath, name] = SplitValuePath(valuePath);
    return zt::registry::writeString(OpenRegKey(root, keyPath), name, text);
}

void RegWriteString(Root root, const QString &valuePath, const QString &text) {
    // The success flag is dropped, so a failed write is silent here.
    RegTryWriteString(root, valuePath, text);
}

QString RegReadString(Root root, const QString &valuePath, const QString &defaultText) {
    const auto [keyPath, name] = SplitValuePath(valuePath);
    std::optional<QString> text = zt::registry::readString(OpenRegKey(root, keyPath), name);
    // A missing value, or one longer than kMaxStringLength, gives the default rather than a
    // shortened text.
    if (!text || text->size() > kMaxStringLength) return defaultText;
    // The platform's strings end at their first zero.
    const qsizetype zero = text->indexOf(QChar(0));
    // A text read as "ab", a zero, then "cd" comes back as "ab".
    return zero < 0 ? *text : text->left(zero);
}

void RegWriteInteger(Root root, const QString &valuePath, std::int32_t value) {
    const auto [keyPath, name] = SplitValuePath(valuePath);
    zt::registry::writeInteger(OpenRegKey(root, keyPath), name, value);
}

std::int32_t RegReadInteger(Root root, const QString &valuePath, std::int32_t defaultValue) {
    const auto [keyPath, name] = SplitValuePath(valuePath);
    // Any read that readInteger cannot answer gives defaultValue.
    return zt::registry::readInteger(OpenRegKey(root, keyPath), name).value_or(defaultValue);
}

void WriteAppString(const QString &valuePath, const QString &text) {
    RegWriteString(HKEY_CURRENT_USER, appPath(valuePath), text);
}

QString ReadAppString(const QString &valuePath, const QString &defaultText) {
    return RegReadString(HKEY_CURRENT_USER, appPath(valuePath), defaultText);
}

void WriteAppInteger(const QString &valuePath, std::int32_t value) {
    RegWriteInteger(HKEY_CURRENT_USER, appPath(valuePath), value);
}

std::int32_t ReadAppInteger(const QString &valuePath, std::int32_t defaultValue) {
    return RegReadInteger(HKEY_CURRENT_USER, appPath(valuePath), defaultValue);
}

RegWriteGroup &RegWriteGroup::WriteString(const QString &valuePath, const QString &text) {
    // base_ is prefixed before the split, so for App() the key path includes kAppBaseKey. The
    // value is only queued in the batch.
    const auto [keyPath, name] = SplitValuePath(base_ + valuePath);
    batch_.setString(keyPath, name, text);
    return *this;
}

RegWriteGroup &RegWriteGroup::WriteInteger(const QString &valuePath, std::int32_t value) {
    // Same split and queuing as WriteString; chained calls build one batch for Store.
    const auto [keyPath, name] = SplitValuePath(base_ + valuePath);
    batch_.setInteger(keyPath, name, value);
    return *this;
}
