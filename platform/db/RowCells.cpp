#include "db/RowCells.h"

#include "datetime/DateTime.h"
#include "db/ValueOrder.h"

#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <cstring>

namespace zt::db {

namespace {

bool isText(FieldType type) { return type == FieldType::String || type == FieldType::Memo; }

int compareNumbers(auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); }

int compareMoments(double x, double y) {
    return compareNumbers(zt::datetime::toMsSinceEpoch(x), zt::datetime::toMsSinceEpoch(y));
}

}  // namespace

RowCells &RowCells::operator=(const RowCells &other) {
    if (this == &other) return *this;
    if (count_ != other.count_ || !words_) {
        count_ = other.count_;
        words_ = std::make_unique<std::uint64_t[]>(static_cast<size_t>(wordCount()));
    }
    std::copy_n(other.words_.get(), wordCount(), words_.get());
    texts_ = other.texts_;
    return *this;
}

void RowCells::reset(int count) {
    if (count != count_ || !words_) {
        count_ = count;
        words_ = std::make_unique<std::uint64_t[]>(static_cast<size_t>(wordCount()));
    }
    std::fill_n(words_.get(), wordCount(), 0);
    for (int w = 0; w < bitWords(); ++w) words_[count_ + w] = ~std::uint64_t(0);
    texts_.clear();
}

void RowCells::setBit(int word, int i, bool on) {
    const std::uint64_t mask = std::uint64_t(1) << (i % 64);
    words_[word] = on ? (words_[word] | mask) : (words_[word] & ~mask);
}

void RowCells::setNull(int i) {
    setBit(nullWord(i), i, true);
    setBit(textWord(i), i, false);
    words_[i] = 0;
}

double RowCells::number(int i) const { return std::bit_cast<double>(words_[i]); }

QStringView RowCells::text(int i) const {
    if (isNull(i) || !holdsText(i)) return {};
    const std::uint64_t slot = words_[i];
    return QStringView(texts_.constData() + (slot >> 32), static_cast<qsizetype>(slot & 0xffffffffu));
}

void RowCells::setInteger(int i, std::int64_t value) {
    setBit(nullWord(i), i, false);
    setBit(textWord(i), i, false);
    words_[i] = static_cast<std::uint64_t>(value);
}

void RowCells::setNumber(int i, double value) {
    setBit(nullWord(i), i, false);
    setBit(textWord(i), i, false);
    words_[i] = std::bit_cast<std::uint64_t>(value);
}

void RowCells::placeText(int i, qsizetype offset, qsizetype length) {
    setBit(textWord(i), i, true);
    words_[i] = (static_cast<std::uint64_t>(offset) << 32) | static_cast<std::uint64_t>(length);
}

void RowCells::rebuild(const QStringView *replacement, const bool *replaced) {
    qsizetype total = 0;
    for (int i = 0; i < count_; ++i) {
        if (replaced[i]) total += replacement[i].size();
        else if (holdsText(i)) total += static_cast<qsizetype>(words_[i] & 0xffffffffu);
    }
    QString buffer;
    QChar *out = nullptr;
    if (total > 0) {
        buffer = QString(total, Qt::Uninitialized);
        out = buffer.data();
    }
    qsizetype at = 0;
    for (int i = 0; i < count_; ++i) {
        QStringView piece;
        if (replaced[i]) piece = replacement[i];
        else if (holdsText(i)) piece = QStringView(texts_.constData() + (words_[i] >> 32), static_cast<qsizetype>(words_[i] & 0xffffffffu));
        else continue;
        if (!piece.isEmpty()) std::memcpy(out + at, piece.data(), static_cast<size_t>(piece.size()) * sizeof(QChar));
        placeText(i, at, piece.size());
        at += piece.size();
    }
    texts_ = std::move(buffer);  // the pieces may have come from the old buffer: it goes only now
}

void RowCells::setText(int i, QStringView text) {
    if (!holdsText(i) || QStringView(texts_.constData() + (words_[i] >> 32), static_cast<qsizetype>(words_[i] & 0xffffffffu)) != text) {
        QVarLengthArray<QStringView, 64> replacement(count_);
        QVarLengthArray<bool, 64> replaced(count_);
        std::fill(replaced.begin(), replaced.end(), false);
        replacement[i] = text;
        replaced[i] = true;
        rebuild(replacement.constData(), replaced.constData());
    }
    setBit(nullWord(i), i, false);
}

void RowCells::setTexts(const std::pair<int, QStringView> *texts, qsizetype count) {
    bool held = true;
    for (qsizetype k = 0; held && k < count; ++k) {
        const int i = texts[k].first;
        held = holdsText(i) &&
               QStringView(texts_.constData() + (words_[i] >> 32), static_cast<qsizetype>(words_[i] & 0xffffffffu)) == texts[k].second;
    }
    if (!held) {
        QVarLengthArray<QStringView, 64> replacement(count_);
        QVarLengthArray<bool, 64> replaced(count_);
        std::fill(replaced.begin(), replaced.end(), false);
        for (qsizetype k = 0; k < count; ++k) {
            replacement[texts[k].first] = texts[k].second;
            replaced[texts[k].first] = true;
        }
        rebuild(replacement.constData(), replaced.constData());
    }
    for (qsizetype k = 0; k < count; ++k) setBit(nullWord(texts[k].first), texts[k].first, false);
}

QVariant RowCells::value(int i, FieldType type) const {
    if (isNull(i)) return {};
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return text(i).toString();
    case FieldType::Integer:
    case FieldType::AutoInc:
        return static_cast<int>(integer(i));
    case FieldType::Boolean:
        return integer(i) != 0;
    case FieldType::DateTime:
        return number(i);
    }
    return {};
}

void RowCells::setValue(int i, FieldType type, const QVariant &value) {
    if (!value.isValid()) {
        setNull(i);
        return;
    }
    const QMetaType held = value.metaType();
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        if (held == QMetaType::fromType<QString>()) setText(i, *static_cast<const QString *>(value.constData()));
        else setText(i, value.toString());
        return;
    case FieldType::Integer:
    case FieldType::AutoInc:
        setInteger(i, held == QMetaType::fromType<int>() ? *static_cast<const int *>(value.constData()) : value.toInt());
        return;
    case FieldType::Boolean:
        setInteger(i, value.toBool() ? 1 : 0);
        return;
    case FieldType::DateTime:
        setNumber(i, held == QMetaType::fromType<double>() ? *static_cast<const double *>(value.constData()) : value.toDouble());
        return;
    }
}

void RowCells::copyField(int i, const RowCells &other, int j, FieldType type) {
    if (other.isNull(j) && !(isText(type) && other.holdsText(j))) {
        setNull(i);
        return;
    }
    if (isText(type)) {
        const std::uint64_t slot = other.words_[j];
        setText(i, QStringView(other.texts_.constData() + (slot >> 32), static_cast<qsizetype>(slot & 0xffffffffu)));
        if (other.isNull(j)) clearKeepingText(i);
        return;
    }
    setInteger(i, other.integer(j));
}

void RowCells::takeFrom(const RowCells &other, const std::vector<std::pair<int, int>> &columns) {
    if (count_ != static_cast<int>(columns.size())) reset(static_cast<int>(columns.size()));
    texts_ = other.texts_;
    for (const auto &[mine, theirs] : columns) {
        words_[mine] = other.words_[theirs];
        setBit(nullWord(mine), mine, other.isNull(theirs));
        setBit(textWord(mine), mine, other.holdsText(theirs));
    }
}

int RowCells::compare(int i, FieldType type, const QVariant &value) const {
    const bool an = isNull(i), bn = !value.isValid();
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    const QMetaType held = value.metaType();
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        if (held == QMetaType::fromType<QString>()) return compareText(text(i), QStringView(*static_cast<const QString *>(value.constData())));
        return compareText(text(i), QStringView(value.toString()));
    case FieldType::Integer:
    case FieldType::AutoInc:
        return compareNumbers(integer(i), held == QMetaType::fromType<int>() ? qlonglong(*static_cast<const int *>(value.constData()))
                                                                              : value.toLongLong());
    case FieldType::Boolean:
        return compareNumbers(integer(i) != 0, value.toBool());
    case FieldType::DateTime:
        return compareMoments(number(i), held == QMetaType::fromType<double>() ? *static_cast<const double *>(value.constData())
                                                                              : value.toDouble());
    }
    return 0;
}

int RowCells::compare(int i, FieldType type, const RowCells &other, int j) const {
    const bool an = isNull(i), bn = other.isNull(j);
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return compareText(text(i), other.text(j));
    case FieldType::Integer:
    case FieldType::AutoInc:
        return compareNumbers(integer(i), other.integer(j));
    case FieldType::Boolean:
        return compareNumbers(integer(i) != 0, other.integer(j) != 0);
    case FieldType::DateTime:
        return compareMoments(number(i), other.number(j));
    }
    return 0;
}

}  // namespace zt::db
