#pragma once
// RowCells: one row's field values, held densely. Each field has an 8-byte slot in the form its type
// gives (integers and Booleans as an integer, date-times as their double, texts as a place in one buffer
// that holds all the row's texts back to back, in Latin-1 when every character fits, else in UTF-16) and
// a null bit. Values become QVariant or QString only when they are read. A row of a board holds a few
// dozen fields and the board thousands of rows: a QVariant per field and an allocation per text cost
// several times the values themselves.
//
// The owner knows each field's type and passes it where it matters; a field keeps the kind of value it
// was last given.

#include "db/FieldType.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zt::db {

class RowCells {
public:
    RowCells() = default;
    RowCells(const RowCells &other) { *this = other; }
    RowCells &operator=(const RowCells &other);
    RowCells(RowCells &&) noexcept = default;
    RowCells &operator=(RowCells &&) noexcept = default;

    int size() const { return count_; }
    // count fields, all null (the storage held is reused).
    void reset(int count);

    bool isNull(int i) const { return bit(nullWord(i), i); }
    void setNull(int i);  // drops the field's text
    // Null, with the field's text left where it is held: setting the same text again costs no copy (a
    // calculation that starts its fields empty mostly gives them what they held).
    void clearKeepingText(int i) { setBit(nullWord(i), i, true); }

    std::int64_t integer(int i) const { return static_cast<std::int64_t>(words_[i]); }
    double number(int i) const;
    QAnyStringView text(int i) const;  // Latin-1 or UTF-16; empty when null or not a text
    void setInteger(int i, std::int64_t value);
    void setNumber(int i, double value);
    void setText(int i, QStringView text);
    // Sets several texts (field, text) at once, as a row read does: one new buffer for them all, none
    // when each field holds its text already.
    void setTexts(const std::pair<int, QStringView> *texts, qsizetype count);

    // A value in the field's stored form (QString, int, bool, double) or invalid for null.
    QVariant value(int i, FieldType type) const;
    void setValue(int i, FieldType type, const QVariant &value);
    // Field j of other, of the same type, into field i.
    void copyField(int i, const RowCells &other, int j, FieldType type);
    // This row becomes other's fields in the pairs (this field, other's field), sharing other's texts.
    void takeFrom(const RowCells &other, const std::vector<std::pair<int, int>> &columns);

    // In the order of compareValues: null first.
    int compare(int i, FieldType type, const QVariant &value) const;
    int compare(int i, FieldType type, const RowCells &other, int j) const;

private:
    // The slots, then the null bits, then the bits of the slots that place a text (offset << 32 | length).
    // (An array, not a vector: a board holds thousands of rows, and every byte of a row counts twice, once
    // for the rows held and once for the rows of the read before, kept for the next read.)
    std::unique_ptr<std::uint64_t[]> words_;
    QByteArray texts_;
    int count_ = 0;
    bool wide_ = false;  // texts_ holds UTF-16 units, not Latin-1 bytes

    int bitWords() const { return (count_ + 63) / 64; }
    int wordCount() const { return count_ + 2 * bitWords(); }
    int nullWord(int i) const { return count_ + i / 64; }
    int textWord(int i) const { return count_ + bitWords() + i / 64; }
    bool bit(int word, int i) const { return (words_[word] >> (i % 64)) & 1u; }
    void setBit(int word, int i, bool on);
    bool holdsText(int i) const { return bit(textWord(i), i); }
    void placeText(int i, qsizetype offset, qsizetype length);
    QAnyStringView held(int i) const;  // the text placed for field i, null or not
    void setHeld(int i, QAnyStringView text);  // a text in UTF-16 or Latin-1
    // A new buffer of every text held, with replacement[i] (when given) in place of field i's.
    void rebuild(const QAnyStringView *replacement, const bool *replaced);
};

}  // namespace zt::db
