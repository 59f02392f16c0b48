/*
 * Reads and writes the text form of a root's settings file so that a write changes only the lines
 * it touches. parse splits the bytes into sections, keeps every line's raw bytes, and records
 * damaged line numbers in ascending order. ensure and setValue edit those sections in place.
 * serialize writes the raw bytes of untouched lines and rebuilds the rest. damagedLineOver walks
 * the sections in file order and numbers the lines the same way parse did.
 */
#include "registry/RegistryFile.h"

#include <QStringView>

#include <algorithm>

namespace zt::registry {

namespace {

// Key and value names match case-insensitively throughout, so "left" finds "Left".
bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString quote(const QString &text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Reads a quoted text starting at pos (which holds the opening quote); pos ends after the closing quote.
bool unquote(QStringView line, qsizetype &pos, QString *out) {
    if (pos >= line.size() || line[pos] != QLatin1Char('"')) return false;
    ++pos;
    QString text;
    while (pos < line.size()) {
        QChar c = line[pos++];
        if (c == QLatin1Char('"')) {
            *out = text;
            return true;
        }
        if (c != QLatin1Char('\\')) {
            text += c;
            continue;
        }
        if (pos >= line.size()) return false;
        QChar e = line[pos++];
        switch (e.unicode()) {
        case '\\': text += QLatin1Char('\\'); break;
        case '"': text += QLatin1Char('"'); break;
        case 'n': text += QLatin1Char('\n'); break;
        case 'r': text += QLatin1Char('\r'); break;
        case 't': text += QLatin1Char('\t'); break;
        case 'u': {
            if (pos + 4 > line.size()) return false;
            bool ok = false;
            uint code = line.mid(pos, 4).toString().toUInt(&ok, 16);
            if (!ok) return false;
            text += QChar(char16_t(code));
            pos += 4;
            break;
        }
        default: return false;
        }
    }
    return false;  // no closing quote: a truncated line
}

bool parseValueLine(QStringView line, Value *value) {
    qsizetype pos = 0;
    // pos then points just past the name's closing quote.
    if (!unquote(line, pos, &value->name)) return false;
    QStringView rest = line.mid(pos);
    if (rest.startsWith(QLatin1String("=string:"))) {
        // 8 is the length of "=string:". The text must end the line exactly, so anything after its
        // closing quote makes the line damaged.
        qsizetype p = pos + 8;
        if (!unquote(line, p, &value->text) || p != line.size()) return false;
        value->isString = true;
        return true;
    }
    if (rest.startsWith(QLatin1String("=dword:"))) {
        bool ok = false;
        // Parsing to 64 bits before the range check makes a number such as 3000000000 a damaged
        // line rather than a wrapped value.
        qlonglong n = rest.mid(7).toString().toLongLong(&ok);
        if (!ok || n < INT32_MIN || n > INT32_MAX) return false;
        value->isString = false;
        value->number = std::int32_t(n);
        return true;
    }
    return false;
}

}  // namespace

// For example, "\A\\B\" gives "A\B". Control characters are refused, which keeps a header built
// from the path on one line.
bool normalizeKeyPath(const QString &path, QString *normalized) {
    QStringList parts;
    for (const QString &segment : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        for (QChar c : segment) {
            if (c.unicode() < 0x20 || c == QLatin1Char('[') || c == QLatin1Char(']')) return false;
        }
        parts << segment;
    }
    *normalized = parts.join(QLatin1Char('\\'));
    return true;
}

Document::Document() {
    // The first section has neither path nor header, so serialize writes only its lines.
    keys_.push_back(KeyEntry{});
    keys_[0].lines.push_back(
        Line{{}, QByteArray("; Zentary settings. Written by the program; each write replaces the whole file.")});
}

Document Document::parse(const QByteArray &utf8) {
    Document doc;
    // An empty file reads as a new one, heading comment included.
    if (utf8.isEmpty()) return doc;
    doc.keys_[0].lines.clear();
    QList<QByteArray> lines = utf8.split('\n');
    // A final line end leaves an empty last element, and dropping it stops a blank line being
    // added on write. A last line without a line end is kept and gains one.
    if (lines.last().isEmpty()) lines.removeLast();  // what follows the last line end
    int number = 0;
    for (const QByteArray &raw : lines) {
        ++number;
        // Only the parsed copy loses its CR. raw keeps it, so CRLF lines are written back byte for
        // byte.
        const QString line = QString::fromUtf8(raw.endsWith('\r') ? raw.chopped(1) : raw);
        KeyEntry &current = doc.keys_.back();
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';'))) {
            current.lines.push_back(Line{{}, raw});
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            KeyEntry key;
            key.header = raw;
            QString path;
            // A damaged header still opens a section, so the lines under it stay in place but
            // belong to no key. "[]" names the root.
            if (line.endsWith(QLatin1Char(']')) && normalizeKeyPath(line.mid(1, line.size() - 2), &path)) {
                key.path = path;
            } else {
                doc.damaged_.push_back(number);
            }
            doc.keys_.push_back(std::move(key));
            continue;
        }
        Value value;
        // Values are read only under a key. Before the first header, or under a damaged header, a
        // line that looks like a value is kept as raw text.
        if (current.path && parseValueLine(line, &value)) {
            current.lines.push_back(Line{value, raw});
            continue;
        }
        current.lines.push_back(Line{{}, raw});
        // Under a damaged header only the header itself is told.
        if (current.path || !current.header) doc.damaged_.push_back(number);
    }
    // damaged_ grows with the line number, so it is sorted, which the binary search in
    // damagedLineOver needs.
    return doc;
}

QByteArray Document::serialize() const {
    QByteArray out;
    for (const KeyEntry &key : keys_) {
        // A parsed key writes its header as read, and a key made since gets one built from its
        // path.
        if (key.header) {
            out += *key.header + '\n';
        } else if (key.path) {
            out += (QLatin1Char('[') + *key.path + QLatin1String("]\n")).toUtf8();
        }
        for (const Line &line : key.lines) {
            if (line.asRead) {
                out += *line.asRead;
            } else {
                const Value &v = *line.value;
                QString text = quote(v.name);
                text += v.isString ? QLatin1String("=string:") + quote(v.text)
                                   : QLatin1String("=dword:") + QString::number(v.number);
                out += text.toUtf8();
            }
            out += '\n';
        }
    }
    return out;
}

// When a path has repeated headers, the first section is returned.
const KeyEntry *Document::find(const QString &path) const {
    for (const KeyEntry &key : keys_) {
        if (key.path && sameName(*key.path, path)) return &key;
    }
    return nullptr;
}

const Value *Document::value(const QString &path, const QString &name) const {
    const Value *found = nullptr;
    for (const KeyEntry &key : keys_) {
        if (!key.path || !sameName(*key.path, path)) continue;
        for (const Line &line : key.lines) {
            // Later matches overwrite found, so the last line of that name wins, even across
            // repeated sections.
            if (line.value && sameName(line.value->name, name)) found = &*line.value;
        }
    }
    return found;
}

int Document::damagedLineOver(const QString &path, const QString &name) const {
    // number counts one line per header and per kept line, as parse read them. Sections of other
    // keys are counted too, so the numbers match damaged_.
    int number = 0, over = 0;
    for (const KeyEntry &key : keys_) {
        // Lines that belong to no key may be the key's own under a header that was lost or cut.
        const bool mayHold = !key.path || sameName(*key.path, path);
        auto damaged = [&] { return std::binary_search(damaged_.begin(), damaged_.end(), number); };
        if (key.header || key.path) {
            ++number;
            if (mayHold && !over && damaged()) over = number;
        }
        for (const Line &line : key.lines) {
            ++number;
            if (!mayHold) continue;
            if (key.path && line.value && sameName(line.value->name, name)) {
                over = 0;
            } else if (!over && damaged()) {
                over = number;
            }
        }
    }
    return over;
}

bool Document::ensure(const QString &path) {
    if (find(path)) return false;
    KeyEntry key;
    key.path = path;
    // The root goes right after the first section, ahead of every key. keys_ always holds that
    // section from the constructor.
    if (path.isEmpty()) {  // the root itself, which can hold values too
        keys_.insert(keys_.begin() + 1, std::move(key));
        return true;
    }
    qsizetype cut = path.lastIndexOf(QLatin1Char('\\'));
    // Parents are made first, so each one precedes its child in the file: ensure("A\B\C") appends
    // A, then A\B, then A\B\C. With cut > 0, a child never creates the root.
    if (cut > 0) ensure(path.left(cut));
    keys_.push_back(std::move(key));
    return true;
}

void Document::setValue(const QString &path, const Value &value) {
    Line *found = nullptr;
    KeyEntry *last = nullptr;
    for (KeyEntry &key : keys_) {
        if (!key.path || !sameName(*key.path, path)) continue;
        last = &key;
        for (Line &line : key.lines) {
            if (line.value && sameName(line.value->name, value.name)) found = &line;
        }
    }
    if (found) {
        // The stored name keeps its spelling, so writing "left" over "Left" leaves "Left" in the
        // file. Clearing asRead makes serialize rebuild this one line.
        const QString keepName = found->value->name;
        found->value = value;
        found->value->name = keepName;
        found->asRead.reset();
        return;
    }
    if (!last) {
        ensure(path);
        // ensure may grow keys_ and move its elements, so the key is found again afterwards.
        last = const_cast<KeyEntry *>(find(path));
    }
    last->lines.push_back(Line{value, std::nullopt});
}

}  // namespace zt::registry
