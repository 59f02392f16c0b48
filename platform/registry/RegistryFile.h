#pragma once
// The text form of one root: keys in the order they were created, each a header line and its values.
//
//   [Software\Vostrand\Zentary\Main]
//   "Sort Order"=string:"Last, First"
//   "Left"=dword:120
//
// Parsing never fails. A line that cannot be read (a damaged line) reads as nothing and is written back
// as it was read, like comments and blank lines: a write changes only the lines of the values it writes.
// The lines under a damaged header belong to no key (guessing one would move them under the wrong key),
// and are kept the same way.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace zt::registry {

struct Value {
    QString name;
    bool isString = true;
    QString text;
    std::int32_t number = 0;
};

// One line of a section: a value, or text kept as it was read (a comment, a blank or a damaged line).
struct Line {
    std::optional<Value> value;
    std::optional<QByteArray> asRead;  // without its line end; none for a value written since
};

// A header and the lines up to the next header. The lines before the first header, and those under a
// damaged header, make sections without a key.
struct KeyEntry {
    std::optional<QString> path;  // segments joined by backslashes, no leading or trailing backslash
    std::optional<QByteArray> header;  // the header line as read; none for a key made since
    std::vector<Line> lines;
};

class Document {
public:
    Document();  // a new file: our heading comment alone
    static Document parse(const QByteArray &utf8);
    QByteArray serialize() const;

    const KeyEntry *find(const QString &path) const;
    // The value a key holds (the last line of that name wins, as in reading); null when none.
    const Value *value(const QString &path, const QString &name) const;
    // Creates the key and its parents; true when anything was added.
    bool ensure(const QString &path);
    void setValue(const QString &path, const Value &value);

    // The numbers (from 1) of the lines that could not be read: damaged headers and damaged lines.
    const std::vector<int> &damagedLines() const { return damaged_; }
    // The first damaged line that may hold the key's value of that name and would win over the line it is
    // read from (a damaged line under the key's header, under a damaged header or before the first header,
    // after the value's last readable line); 0 when the value reads as the file means it.
    int damagedLineOver(const QString &path, const QString &name) const;

private:
    std::vector<KeyEntry> keys_;  // the first holds the lines before the first header
    std::vector<int> damaged_;
};

// Removes empty segments; an empty result is the root itself. Returns false for a path that cannot be
// stored (a control character in a segment).
bool normalizeKeyPath(const QString &path, QString *normalized);

}  // namespace zt::registry
