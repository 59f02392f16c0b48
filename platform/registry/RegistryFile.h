#pragma once
// The text form of one root: the keys in the order they were created, each with its values.
//
//   [Software\Vostrand\Zentary\Main]
//   "Sort Order"=string:"Last, First"
//   "Left"=dword:120
//
// Parsing never fails: a line that cannot be read is skipped, so a damaged file reads as the defaults.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace zt::registry {

struct Value {
    QString name;
    bool isString = true;
    QString text;
    std::int32_t number = 0;
};

struct KeyEntry {
    QString path;  // segments joined by backslashes, no leading or trailing backslash
    std::vector<Value> values;
};

class Document {
public:
    static Document parse(const QByteArray &utf8);
    QByteArray serialize() const;

    const KeyEntry *find(const QString &path) const;
    // Creates the key and its parents; true when anything was added.
    bool ensure(const QString &path);
    void setValue(const QString &path, const Value &value);

private:
    KeyEntry *findMutable(const QString &path);
    std::vector<KeyEntry> keys_;
};

// Removes empty segments; an empty result is the root itself. Returns false for a path that cannot be
// stored (a control character in a segment).
bool normalizeKeyPath(const QString &path, QString *normalized);
const Value *findValue(const KeyEntry &key, const QString &name);

}  // namespace zt::registry
