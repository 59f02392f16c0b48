#include "registry/RegistryFile.h"

#include <QStringView>

namespace zt::registry {

namespace {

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
    if (!unquote(line, pos, &value->name)) return false;
    QStringView rest = line.mid(pos);
    if (rest.startsWith(QLatin1String("=string:"))) {
        qsizetype p = pos + 8;
        if (!unquote(line, p, &value->text) || p != line.size()) return false;
        value->isString = true;
        return true;
    }
    if (rest.startsWith(QLatin1String("=dword:"))) {
        bool ok = false;
        qlonglong n = rest.mid(7).toString().toLongLong(&ok);
        if (!ok || n < INT32_MIN || n > INT32_MAX) return false;
        value->isString = false;
        value->number = std::int32_t(n);
        return true;
    }
    return false;
}

}  // namespace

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

const Value *findValue(const KeyEntry &key, const QString &name) {
    for (const Value &v : key.values) {
        if (sameName(v.name, name)) return &v;
    }
    return nullptr;
}

Document Document::parse(const QByteArray &utf8) {
    Document doc;
    KeyEntry *current = nullptr;
    const QString text = QString::fromUtf8(utf8);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            QString path;
            if (normalizeKeyPath(line.mid(1, line.size() - 2).toString(), &path)) {
                doc.ensure(path);
                current = doc.findMutable(path);
            } else {
                current = nullptr;
            }
            continue;
        }
        Value value;
        if (current && parseValueLine(line, &value)) doc.setValue(current->path, value);
    }
    return doc;
}

QByteArray Document::serialize() const {
    QString out = QStringLiteral("; Zentary settings. Written by the program; each write replaces the whole file.\n");
    for (const KeyEntry &key : keys_) {
        out += QLatin1Char('[') + key.path + QLatin1String("]\n");
        for (const Value &v : key.values) {
            out += quote(v.name);
            if (v.isString) {
                out += QLatin1String("=string:") + quote(v.text);
            } else {
                out += QLatin1String("=dword:") + QString::number(v.number);
            }
            out += QLatin1Char('\n');
        }
    }
    return out.toUtf8();
}

const KeyEntry *Document::find(const QString &path) const {
    for (const KeyEntry &key : keys_) {
        if (sameName(key.path, path)) return &key;
    }
    return nullptr;
}

KeyEntry *Document::findMutable(const QString &path) {
    return const_cast<KeyEntry *>(std::as_const(*this).find(path));
}

bool Document::ensure(const QString &path) {
    if (find(path)) return false;
    if (path.isEmpty()) {  // the root itself, which can hold values too
        keys_.insert(keys_.begin(), KeyEntry{});
        return true;
    }
    qsizetype cut = path.lastIndexOf(QLatin1Char('\\'));
    if (cut > 0) ensure(path.left(cut));
    keys_.push_back(KeyEntry{path, {}});
    return true;
}

void Document::setValue(const QString &path, const Value &value) {
    ensure(path);
    KeyEntry *key = findMutable(path);
    for (Value &v : key->values) {
        if (sameName(v.name, value.name)) {
            QString keepName = v.name;
            v = value;
            v.name = keepName;
            return;
        }
    }
    key->values.push_back(value);
}

}  // namespace zt::registry
