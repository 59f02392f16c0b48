/*
 * Keeps a row's fields in one word array: an 8-byte slot per field, then a block of null bits,
 * then a block of bits marking the slots that place text in texts_. Every text change goes through
 * rebuild, which writes all held texts afresh into a new buffer, in Latin-1 unless some character
 * needs UTF-16. value, setValue and compare convert by the FieldType the caller passes. copyField
 * and takeFrom move raw slots between rows.
 */
#include "db/RowCells.h"

#include "datetime/DateTime.h"
#include "db/ValueOrder.h"

#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace zt::db {

namespace {

bool isText(FieldType type) { return type == FieldType::String || type == FieldType::Memo; }

int compareNumbers(auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); }

// A text's units: UTF-16 or Latin-1 (the only forms held or given here).
struct Units {
    // For a UTF-16 view only wide is set, for a Latin-1 view only narrow; size counts units, not
    // bytes.
    const char16_t *wide = nullptr;
    const uchar *narrow = nullptr;
    qsizetype size = 0;
};

// Any other form of view gives Units with no pointer and size 0.
Units unitsOf(QAnyStringView text) {
    return text.visit([](auto view) -> Units {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QStringView>) return {view.utf16(), nullptr, view.size()};
        else if constexpr (std::is_same_v<View, QLatin1StringView>)
            return {nullptr, reinterpret_cast<const uchar *>(view.data()), view.size()};
        else return {};
    });
}

// Picks the compareUnits overload for this mix of encodings, so neither text is converted.
int compareHeld(QAnyStringView a, QAnyStringView b) {
    const Units x = unitsOf(a), y = unitsOf(b);
    if (x.wide && y.wide) return compareUnits(x.wide, x.size, y.wide, y.size);
    if (x.wide) return compareUnits(x.wide, x.size, y.narrow, y.size);
    if (y.wide) return compareUnits(x.narrow, x.size, y.wide, y.size);
    return compareUnits(x.narrow, x.size, y.narrow, y.size);
}

// Latin-1 text always fits; UTF-16 fits only when each unit is below 0x100, so "é" (0xE9) fits and
// "€" (0x20AC) does not.
bool fitsLatin1(const Units &text) {
    return !text.wide || std::all_of(text.wide, text.wide + text.size, [](char16_t c) { return c < 0x100; });
}

// Used only for a Latin-1 buffer, so narrowing each unit to char loses nothing.
void copyUnits(const Units &text, char *out) {
    if (text.narrow) std::memcpy(out, text.narrow, static_cast<size_t>(text.size));
    else std::transform(text.wide, text.wide + text.size, out, [](char16_t c) { return static_cast<char>(c); });
}

// Widens through uchar, so the byte 0xE9 becomes the unit 0x00E9 rather than a sign-extended
// value.
void copyUnits(const Units &text, char16_t *out) {
    if (text.wide) std::memcpy(out, text.wide, static_cast<size_t>(text.size) * sizeof(char16_t));
    else std::copy(text.narrow, text.narrow + text.size, out);
}

// Compares what toMsSinceEpoch gives, not the raw doubles.
int compareMoments(double x, double y) {
    return compareNumbers(zt::datetime::toMsSinceEpoch(x), zt::datetime::toMsSinceEpoch(y));
}

}  // namespace

// Reallocates only when the field count differs or nothing is allocated yet; the slots and both
// bit blocks are then copied in one pass.
RowCells &RowCells::operator=(const RowCells &other) {
    if (this == &other) return *this;
    if (count_ != other.count_ || !words_) {
        count_ = other.count_;
        words_ = std::make_unique<std::uint64_t[]>(static_cast<size_t>(wordCount()));
    }
    std::copy_n(other.words_.get(), wordCount(), words_.get());
    texts_ = other.texts_;
    wide_ = other.wide_;
    return *this;
}

// Reuses the array when the count is unchanged. Afterwards every slot is 0, every null bit is set,
// no slot places text and texts_ is empty. A count of 70 gives 2 words per bit block, 74 words in
// all.
void RowCells::reset(int count) {
    if (count != count_ || !words_) {
        count_ = count;
        words_ = std::make_unique<std::uint64_t[]>(static_cast<size_t>(wordCount()));
    }
    std::fill_n(words_.get(), wordCount(), 0);
    wide_ = false;
    for (int w = 0; w < bitWords(); ++w) words_[count_ + w] = ~std::uint64_t(0);
    texts_.clear();
}

// i % 64 picks the bit inside the word that nullWord or textWord chose: field 65 is bit 1 of its
// block's second word.
void RowCells::setBit(int word, int i, bool on) {
    const std::uint64_t mask = std::uint64_t(1) << (i % 64);
    words_[word] = on ? (words_[word] | mask) : (words_[word] & ~mask);
}

// Clearing the text bit makes the next rebuild leave this field's old text out of the new buffer.
void RowCells::setNull(int i) {
    setBit(nullWord(i), i, true);
    setBit(textWord(i), i, false);
    words_[i] = 0;
}

double RowCells::number(int i) const { return std::bit_cast<double>(words_[i]); }

// offset and length count units of the buffer's current encoding: the slot (5 << 32) | 3 in a
// UTF-16 buffer covers bytes 10 to 15.
QAnyStringView RowCells::held(int i) const {
    const std::uint64_t slot = words_[i];
    const qsizetype offset = static_cast<qsizetype>(slot >> 32), length = static_cast<qsizetype>(slot & 0xffffffffu);
    if (wide_) return QStringView(reinterpret_cast<const char16_t *>(texts_.constData()) + offset, length);
    return QLatin1StringView(texts_.constData() + offset, length);
}

QAnyStringView RowCells::text(int i) const {
    if (isNull(i) || !holdsText(i)) return {};
    return held(i);
}

// Clears the text bit too, so a field given a number stops placing text.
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

// The first pass gathers each field's text (the replacement, else the text it holds), totals the
// units and checks whether any text needs UTF-16. The second pass copies the texts back to back
// and places each field. "ab" and "é" give 3 Latin-1 bytes with slots (0, 2) and (2, 1); adding
// "€" makes 4 UTF-16 units.
void RowCells::rebuild(const QAnyStringView *replacement, const bool *replaced) {
    QVarLengthArray<Units, 64> pieces(count_);
    qsizetype total = 0;
    bool wide = false;
    for (int i = 0; i < count_; ++i) {
        if (replaced[i]) pieces[i] = unitsOf(replacement[i]);
        else if (holdsText(i)) pieces[i] = unitsOf(held(i));
        else continue;
        total += pieces[i].size;
        if (!wide) wide = !fitsLatin1(pieces[i]);
    }
    QByteArray buffer;
    if (total > 0) buffer = QByteArray(wide ? 2 * total : total, Qt::Uninitialized);
    char *out = buffer.data();
    qsizetype at = 0;
    for (int i = 0; i < count_; ++i) {
        if (!replaced[i] && !holdsText(i)) continue;
        const Units &piece = pieces[i];
        if (piece.size > 0) {
            if (wide) copyUnits(piece, reinterpret_cast<char16_t *>(out) + at);
            else copyUnits(piece, out + at);
        }
        // Empty texts are placed too, with length 0.
        placeText(i, at, piece.size);
        at += piece.size;
    }
    texts_ = std::move(buffer);  // the pieces may have come from the old buffer: it goes only now
    wide_ = wide;
}

void RowCells::setText(int i, QStringView text) { setHeld(i, text); }

void RowCells::setHeld(int i, QAnyStringView text) {
    // An equal text already held, as clearKeepingText leaves it, needs no rebuild; the null bit is
    // cleared either way.
    if (!holdsText(i) || !QAnyStringView::equal(held(i), text)) {
        QVarLengthArray<QAnyStringView, 64> replacement(count_);
        QVarLengthArray<bool, 64> replaced(count_);
        std::fill(replaced.begin(), replaced.end(), false);
        replacement[i] = text;
        replaced[i] = true;
        rebuild(replacement.constData(), replaced.constData());
    }
    setBit(nullWord(i), i, false);
}

// The rebuild is skipped only when every given field already holds an equal text. A field named
// twice takes its last text.
void RowCells::setTexts(const std::pair<int, QStringView> *texts, qsizetype count) {
    bool same = true;
    for (qsizetype k = 0; same && k < count; ++k)
        same = holdsText(texts[k].first) && QAnyStringView::equal(held(texts[k].first), texts[k].second);
    if (!same) {
        QVarLengthArray<QAnyStringView, 64> replacement(count_);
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

// Integers are narrowed to int; a Boolean is true for any nonzero slot.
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

// A QVariant that already holds the stored C++ type is read directly, and anything else is
// converted: the QString "12" on an Integer field stores 12.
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

// A null text field that still holds a kept text passes that text on and is nulled again, so the
// target keeps it too. Non-text slots are copied as raw bits, which carries a date-time's double
// unchanged.
void RowCells::copyField(int i, const RowCells &other, int j, FieldType type) {
    if (other.isNull(j) && !(isText(type) && other.holdsText(j))) {
        setNull(i);
        return;
    }
    if (isText(type)) {
        setHeld(i, other.held(j));
        if (other.isNull(j)) clearKeepingText(i);
        return;
    }
    setInteger(i, other.integer(j));
}

// texts_ becomes other's buffer, so each copied text slot points at the right units; each index
// mine must be below columns.size().
void RowCells::takeFrom(const RowCells &other, const std::vector<std::pair<int, int>> &columns) {
    if (count_ != static_cast<int>(columns.size())) reset(static_cast<int>(columns.size()));
    texts_ = other.texts_;
    wide_ = other.wide_;
    for (const auto &[mine, theirs] : columns) {
        words_[mine] = other.words_[theirs];
        setBit(nullWord(mine), mine, other.isNull(theirs));
        setBit(textWord(mine), mine, other.holdsText(theirs));
    }
}

// Null sorts first and equals null; Booleans order false before true; a type outside the switch
// compares equal.
int RowCells::compare(int i, FieldType type, const QVariant &value) const {
    const bool an = isNull(i), bn = !value.isValid();
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    const QMetaType held = value.metaType();
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        if (held == QMetaType::fromType<QString>()) return compareHeld(text(i), QStringView(*static_cast<const QString *>(value.constData())));
        return compareHeld(text(i), QStringView(value.toString()));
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
        return compareHeld(text(i), other.text(j));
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
