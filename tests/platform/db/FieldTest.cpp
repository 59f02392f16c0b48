// How fields take values: cut strings, parsed numbers, refused nonsense, and the text they show.

#include "db/Table.h"

#include "datetime/DateFormat.h"

#include <gtest/gtest.h>

using namespace zt::db;

namespace {

// Each test gets a fresh fixture: one table that is never opened, with a string field limited to
// five characters, a memo, an integer, a boolean and a date-time field.
class FieldTest : public ::testing::Test {
protected:
    TTable t;
    // The limit of 5 drives the cutting cases and is also the default display width checked later.
    TField *text = t.AddField(QStringLiteral("Text"), FieldType::String, 5);
    TField *memo = t.AddField(QStringLiteral("Memo"), FieldType::Memo);
    TField *number = t.AddField(QStringLiteral("Number"), FieldType::Integer);
    TField *flag = t.AddField(QStringLiteral("Flag"), FieldType::Boolean);
    TField *when = t.AddField(QStringLiteral("When"), FieldType::DateTime);
};

}  // namespace

// normalize returns the value in the field's stored form or throws DatabaseError.
TEST_F(FieldTest, ValuesAreBroughtIntoTheFieldsStoredForm) {
    const QString emoji = QStringLiteral("\U0001F600");
    struct Case {
        TField *field;
        QVariant in;
        // An invalid QVariant in this column means the expected result is null.
        QVariant out;  // invalid: null
    };
    // Text is cut to five characters, and an emoji counts as one character, so "a" plus five emoji
    // keeps four. An empty string becomes null for text and numbers, but blanks stay. A number
    // given to a text field becomes its digits, then is cut. A memo drops the embedded NUL. An
    // integer is trimmed before parsing, and the 32-bit minimum is accepted. A QDateTime becomes
    // days with the time as a fraction, so noon on 31 December 1899 gives 1.5.
    const Case cases[] = {
        {text, QStringLiteral("abcdefg"), QStringLiteral("abcde")},
        {text, QStringLiteral("abc"), QStringLiteral("abc")},
        {text, QStringLiteral(""), QVariant()},
        {text, QStringLiteral("  "), QStringLiteral("  ")},
        {text, QStringLiteral("a") + emoji.repeated(5), QStringLiteral("a") + emoji.repeated(4)},  // never half a character
        {text, 12345678, QStringLiteral("12345")},
        {memo, QString(10000, QLatin1Char('m')), QString(10000, QLatin1Char('m'))},
        {memo, QStringLiteral("a\0b"), QStringLiteral("ab")},
        {number, QStringLiteral(" 42 "), 42},
        {number, QStringLiteral(""), QVariant()},
        {number, true, 1},
        {number, -2147483647 - 1, -2147483647 - 1},
        {flag, QStringLiteral("True"), true},
        {flag, QStringLiteral("false"), false},
        {flag, 0, false},
        {when, 25460.5, 25460.5},
        {when, QDateTime(QDate(1899, 12, 31), QTime(12, 0)), 1.5},
        {when, QVariant(), QVariant()},
    };
    // The field name and input are streamed so that a failing case can be identified.
    for (const Case &c : cases) EXPECT_EQ(c.field->normalize(c.in), c.out) << c.field->FieldName().toStdString() << " " << c.in.toString().toStdString();

    // These are refused: trailing letters after digits, 2^31 (one past the 32-bit maximum), "yes"
    // for a boolean, and a date written as text.
    const std::pair<TField *, QVariant> refused[] = {
        {number, QStringLiteral("12abc")}, {number, qlonglong(1) << 31}, {flag, QStringLiteral("yes")},
        {when, QStringLiteral("2020-01-01")},
    };
    for (const auto &[field, in] : refused) EXPECT_THROW(field->normalize(in), DatabaseError) << in.toString().toStdString();
}

// textOf formats a given value without reading the table. The display width defaults to the string
// size for text and to 10 for integers, and any width that is set is kept as given.
TEST_F(FieldTest, TextAndDisplayDefaults) {
    EXPECT_EQ(number->textOf(-5), QStringLiteral("-5"));
    EXPECT_EQ(flag->textOf(true), QStringLiteral("True"));
    EXPECT_EQ(flag->textOf(QVariant()), QString());
    // The expected text comes from the same "c" formatting routine, so it does not depend on
    // locale or format settings.
    EXPECT_EQ(when->textOf(25460.5), zt::datetime::FormatDateTime(QStringLiteral("c"), 25460.5));
    EXPECT_EQ(text->DisplayWidth(), 5);
    EXPECT_EQ(number->DisplayWidth(), 10);
    number->SetDisplayWidth(0);
    EXPECT_EQ(number->DisplayWidth(), 0) << "a width of 0 is a width";
    text->SetDisplayWidth(-1);
    EXPECT_EQ(text->DisplayWidth(), -1) << "so is a negative one";
    EXPECT_EQ(text->DisplayLabel(), QStringLiteral("Text"));
    text->SetDisplayLabel(QStringLiteral("Label"));
    EXPECT_EQ(text->DisplayLabel(), QStringLiteral("Label"));
    // The fields belong to an unopened table, so reading gives null and writing is refused.
    EXPECT_TRUE(text->IsNull()) << "a closed table has no values";
    EXPECT_FALSE(text->CanModify());
}
