// The table layer on both backends: order, searches, navigation, editing, values, refresh and locks.

#include "TableFixture.h"

#include "datetime/DateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace dbtest;
using zt::datetime::EncodeDate;
using zt::datetime::EncodeTime;

// Every TYPED_TEST below runs once for each backend in BothBackends.
TYPED_TEST_SUITE(TableTest, zt::testing::BothBackends, zt::testing::BackendName);

namespace {

// The text a field of that size keeps: NUL characters dropped, then cut to whole characters.
QString cutTo(QString text, int size) {
    // NUL characters go first, and the cut then counts code points, not UTF-16 units. A character
    // outside the BMP therefore counts once and is never split: eleven emoji cut to 10 leave ten
    // emoji, which are 20 UTF-16 units.
    text.remove(QChar(u'\0'));
    const QList<uint> points = text.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), std::min<qsizetype>(points.size(), size));
}

// u32string comparison orders by code point. QString comparison orders by UTF-16 unit, where the
// emoji's surrogates come before U+FF21 and so reverse the fullwidth letter and the emoji.
std::u32string codePoints(const QString &text) {
    const QList<uint> points = text.toUcs4();
    return std::u32string(points.begin(), points.end());
}

}  // namespace

TYPED_TEST(TableTest, IndexOrderComparesByCharacterCodeAndSwitchingIndexKeepsTheRow) {
    auto t = this->people(this->a.get());
    t->Open();
    const QStringList names = {QStringLiteral("baker"), QStringLiteral("Baker"), QStringLiteral("Ölund"), QStringLiteral("Adams"),
                               QStringLiteral("Zeta"), QStringLiteral("\u00e9mile"), QStringLiteral("\U0001F600"),
                               QStringLiteral("\uFF21wide"), QStringLiteral("Baker")};
    // First names F0..F8 keep every key unique, including the two "Baker" rows, so the expected
    // order is total. Ages fall from 90 to 82 in the order the rows are appended.
    for (int i = 0; i < names.size(); ++i) this->appendPerson(*t, names[i], QStringLiteral("F%1").arg(i), i + 1, 90 - i);
    t->Append();  // a row without a name sorts first
    t->FieldByName(QStringLiteral("Id"))->SetAsInteger(100);
    t->Post();

    // What a second client reads with one query must be in code point order, nulls first.
    auto b = this->client();
    auto tb = this->people(b.get());
    tb->Open();
    std::vector<std::pair<std::u32string, std::u32string>> expected;
    for (int i = 0; i < names.size(); ++i) expected.emplace_back(codePoints(names[i]), codePoints(QStringLiteral("F%1").arg(i)));
    std::sort(expected.begin(), expected.end());
    // The first entry is for the nameless row with Id 100; shownNames trims that row to an empty
    // string.
    QStringList want{QString()};
    for (const auto &[name, first] : expected)
        want << QString::fromUcs4(name.data(), name.size()) + QLatin1Char(' ') + QString::fromUcs4(first.data(), first.size());
    EXPECT_EQ(this->shownNames(*tb), want);
    EXPECT_EQ(this->shownNames(*t), want) << "rows posted by this client take their place in the same order";

    // Finds Zeta under ByName, so the next steps check that switching the index keeps this same
    // row current.
    ASSERT_TRUE(tb->FindKey({QStringLiteral("Zeta")}));
    tb->SetIndexName(QStringLiteral("ByAge"));
    EXPECT_EQ(this->current(*tb), QStringLiteral("Zeta F4"));
    EXPECT_EQ(tb->IndexFields(), QStringList{QStringLiteral("Age")});
    // Row 0 is the nameless row, which has no age. Row 1 is the second "Baker", appended at i = 8,
    // whose age is 90 - 8 = 82.
    EXPECT_EQ(tb->TextAt(1, *tb->FieldByName(QStringLiteral("Name"))), QStringLiteral("Baker")) << "age 82, the youngest named row";
    // The failed switch throws and leaves ByAge in place, as the next check shows.
    EXPECT_THROW(tb->SetIndexName(QStringLiteral("NoSuchIndex")), DatabaseError);
    EXPECT_EQ(tb->IndexName(), QStringLiteral("ByAge"));
}

TYPED_TEST(TableTest, KeySearches) {
    auto t = this->people(this->a.get());
    t->Open();
    this->appendPerson(*t, QStringLiteral("Adams"), QStringLiteral("Ann"), 1);
    this->appendPerson(*t, QStringLiteral("Baker"), QStringLiteral("Bob"), 2);
    this->appendPerson(*t, QStringLiteral("Baker"), QStringLiteral("Carl"), 3);
    this->appendPerson(*t, QStringLiteral("baker"), QStringLiteral("al"), 4);
    this->appendPerson(*t, QStringLiteral("Ölund"), QStringLiteral("Ö"), 5);

    struct Case {
        bool nearest;
        QVariantList key;
        bool found;  // FindKey only
        QString row;  // the current row afterwards
        bool eof;
    };
    // Each case starts from First, so "does not move" means Adams Ann stays current. In code point
    // order the rows are Adams, Baker Bob, Baker Carl, baker al, Ölund. "Z" falls between
    // uppercase B and lowercase b. "zzz" sorts before Ö. "Ömega" sorts after "Ölund" because m
    // follows l, so FindNearest lands past the end.
    const Case cases[] = {
        {false, {QStringLiteral("Baker")}, true, QStringLiteral("Baker Bob"), false},
        {false, {QStringLiteral("Baker"), QStringLiteral("Carl")}, true, QStringLiteral("Baker Carl"), false},
        {false, {QStringLiteral("baker")}, true, QStringLiteral("baker al"), false},
        {false, {QStringLiteral("Bak")}, false, QStringLiteral("Adams Ann"), false},  // not found: does not move
        {false, {QStringLiteral("Baker"), QStringLiteral("Zed")}, false, QStringLiteral("Adams Ann"), false},
        {true, {QStringLiteral("Bak")}, false, QStringLiteral("Baker Bob"), false},
        {true, {QStringLiteral("Z")}, false, QStringLiteral("baker al"), false},  // lower case after upper case
        {true, {QStringLiteral("zzz")}, false, QStringLiteral("Ölund Ö"), false},
        {true, {QString()}, false, QStringLiteral("Adams Ann"), false},
        {true, {QStringLiteral("\u00d6mega")}, false, QStringLiteral("Ölund Ö"), true},  // past the end: the last row
    };
    for (const Case &c : cases) {
        t->First();
        // Only the position and Eof are checked after FindNearest; the found column applies to
        // FindKey alone.
        if (c.nearest) {
            t->FindNearest(c.key);
        } else {
            EXPECT_EQ(t->FindKey(c.key), c.found) << c.key.first().toString().toStdString();
        }
        EXPECT_EQ(this->current(*t), c.row) << c.key.first().toString().toStdString();
        EXPECT_EQ(t->Eof(), c.eof) << c.key.first().toString().toStdString();
    }

    // An integer index takes numbers given as text too.
    t->SetIndexName(QStringLiteral("ById"));
    // The text "4" is taken as the integer 4 on the Id index.
    EXPECT_TRUE(t->FindKey({QStringLiteral("4")}));
    EXPECT_EQ(this->current(*t), QStringLiteral("baker al"));
    // An empty key throws, and so does a key with more values than ById has fields.
    EXPECT_THROW(t->FindKey({}), DatabaseError);
    EXPECT_THROW(t->FindKey({1, 2}), DatabaseError);  // more values than key fields
}

TYPED_TEST(TableTest, NavigationEndsAndBookmarks) {
    auto t = this->people(this->a.get());
    t->Open();
    // An empty table is at both ends at once, and its bookmark tests false.
    EXPECT_TRUE(t->Eof());
    EXPECT_TRUE(t->Bof());
    EXPECT_TRUE(t->IsEmpty());
    EXPECT_FALSE(t->GetBookmark());
    // The First names stay null, so current() gives just "N1".."N3", and ByName orders them the
    // same way as their ids.
    for (int i = 1; i <= 3; ++i) this->appendPerson(*t, QStringLiteral("N%1").arg(i), QString(), i);

    QStringList forward, backward;
    for (t->First(); !t->Eof(); t->Next()) forward << this->current(*t);
    for (t->Last(); !t->Bof(); t->Prior()) backward << this->current(*t);
    EXPECT_EQ(forward, (QStringList{QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("N3")}));
    EXPECT_EQ(backward, (QStringList{QStringLiteral("N3"), QStringLiteral("N2"), QStringLiteral("N1")}));
    EXPECT_EQ(t->RecordCount(), 3);

    t->First();
    t->Next();
    const TBookmark mark = t->GetBookmark();
    // RecNo counts from 1, so the second row gives 2.
    EXPECT_EQ(t->RecNo(), 2);
    t->Last();
    t->GotoBookmark(mark);
    EXPECT_EQ(this->current(*t), QStringLiteral("N2"));

    // Another client deletes the bookmarked row: after a refresh the bookmark is no longer valid.
    auto b = this->client();
    auto tb = this->people(b.get());
    tb->Open();
    ASSERT_TRUE(tb->FindKey({QStringLiteral("N2")}));
    tb->Delete();
    // Moves to N3 before the refresh so the current row still exists afterwards. The stale
    // bookmark to N2 then throws, and N3 stays current.
    t->Last();
    t->Refresh();
    EXPECT_FALSE(t->BookmarkValid(mark));
    EXPECT_THROW(t->GotoBookmark(mark), DatabaseError);
    EXPECT_EQ(this->current(*t), QStringLiteral("N3"));
}

TYPED_TEST(TableTest, InsertAppendCancelAndDelete) {
    auto t = this->people(this->a.get());
    t->Open();
    t->Edit();  // Edit of an empty table starts an insert
    EXPECT_EQ(t->State(), dsInsert);
    t->Cancel();
    EXPECT_TRUE(t->IsEmpty());

    this->appendPerson(*t, QStringLiteral("B"), QString(), 2);
    this->appendPerson(*t, QStringLiteral("D"), QString(), 4);
    ASSERT_TRUE(t->FindKey({QStringLiteral("D")}));
    t->Insert();  // before the current row until it is posted
    EXPECT_EQ(t->ShownRecordCount(), 3);
    // CurrentShownIndex counts from 0: B is at 0, the new row at 1, and D is pushed to 2.
    EXPECT_EQ(t->CurrentShownIndex(), 1);
    EXPECT_EQ(t->RecordCount(), 2) << "a row not posted yet is not in the table";
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("A"));
    EXPECT_TRUE(t->Modified());
    t->Cancel();
    EXPECT_EQ(this->shownNames(*t), (QStringList{QStringLiteral("B"), QStringLiteral("D")}));
    EXPECT_FALSE(t->Modified());

    t->Insert();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("A"));
    t->Post();  // moves to its place in the index
    EXPECT_EQ(this->shownNames(*t), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D")}));
    EXPECT_EQ(this->current(*t), QStringLiteral("A"));

    // A row another client deleted meanwhile: an error to Delete, gone already to DeleteIfPresent.
    auto b = this->client();
    auto tb = this->people(b.get());
    tb->Open();
    ASSERT_TRUE(tb->FindKey({QStringLiteral("B")}));
    tb->Delete();
    // Client a has not refreshed, so it still shows B and finds it locally.
    ASSERT_TRUE(t->FindKey({QStringLiteral("B")}));
    // Delete of a row already gone on the server throws and leaves B current. DeleteIfPresent
    // removes it locally and moves on to D.
    EXPECT_THROW(t->Delete(), DatabaseError);
    EXPECT_EQ(this->current(*t), QStringLiteral("B"));
    EXPECT_NO_THROW(t->DeleteIfPresent());
    EXPECT_EQ(this->current(*t), QStringLiteral("D"));

    // Deleting from the front until the end, as a clean-up walk does.
    t->First();
    while (!t->Eof()) t->Delete();
    EXPECT_TRUE(t->IsEmpty());
    tb->Refresh();
    EXPECT_EQ(tb->RecordCount(), 0);
    // Delete on an empty table throws.
    EXPECT_THROW(t->Delete(), DatabaseError);
}

TYPED_TEST(TableTest, OperationsCheckTheirState) {
    auto t = this->people(this->a.get());
    // FieldByName works before Open, so fields can be fetched and set up while the table is
    // closed.
    TField *name = t->FieldByName(QStringLiteral("Name"));
    EXPECT_THROW(t->First(), DatabaseError) << "closed";
    EXPECT_THROW(t->Edit(), DatabaseError);
    EXPECT_THROW(t->Refresh(), DatabaseError);
    EXPECT_THROW(t->FieldByName(QStringLiteral("Nope")), DatabaseError);
    // FindField returns nullptr where FieldByName throws, and it matches names in any letter case.
    EXPECT_EQ(t->FindField(QStringLiteral("nope")), nullptr);
    EXPECT_EQ(t->FindField(QStringLiteral("name")), name) << "field names ignore case";
    t->Open();
    this->appendPerson(*t, QStringLiteral("X"), QString(), 1);
    try {
        // The row was just posted, so the table is in browse state and a write must fail with the
        // NotEditing kind.
        name->SetAsString(QStringLiteral("Y"));
        ADD_FAILURE() << "a field was written in browse state";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::NotEditing);
    }
    EXPECT_NO_THROW(t->Post()) << "post in browse state does nothing";
    // Fields cannot be added once the table is open.
    EXPECT_THROW(t->AddField(QStringLiteral("Late"), FieldType::Integer), DatabaseError);

    t->Edit();
    name->SetAsString(QStringLiteral("Y"));
    t->Cancel();
    // Cancel restores the buffer to the posted value "X".
    EXPECT_EQ(name->AsString(), QStringLiteral("X"));

    // Moving on from an edit posts it when something changed and cancels it otherwise; either way the
    // lock goes.
    this->appendPerson(*t, QStringLiteral("Z"), QString(), 2);
    auto b = this->client();
    auto tb = this->people(b.get());
    tb->Open();
    ASSERT_TRUE(t->FindKey({QStringLiteral("X")}));
    t->Edit();
    t->FieldByName(QStringLiteral("Age"))->SetAsInteger(33);
    // Next with a changed field posts the edit. Client b then reads Age 33, and b's Edit succeeds,
    // which shows that a's lock on X is released.
    t->Next();
    EXPECT_EQ(t->State(), dsBrowse);
    tb->Refresh();
    ASSERT_TRUE(tb->FindKey({QStringLiteral("X")}));
    EXPECT_EQ(tb->FieldByName(QStringLiteral("Age"))->AsInteger(), 33);
    EXPECT_NO_THROW(tb->Edit());
    tb->Cancel();
    t->Edit();  // on "Z", unchanged
    // First from an unchanged edit cancels it, and b's Edit on Z confirms that the lock went with
    // it.
    t->First();
    EXPECT_EQ(t->State(), dsBrowse);
    ASSERT_TRUE(tb->FindKey({QStringLiteral("Z")}));
    EXPECT_NO_THROW(tb->Edit());
    tb->Cancel();

    // A second, read-only component on the same client refuses every change.
    auto ro = this->people(this->a.get());
    ro->SetReadOnly(true);
    ro->Open();
    EXPECT_FALSE(ro->CanModify());
    EXPECT_FALSE(ro->FieldByName(QStringLiteral("Name"))->CanModify());
    EXPECT_THROW(ro->Edit(), DatabaseError);
    EXPECT_THROW(ro->Insert(), DatabaseError);
    EXPECT_THROW(ro->Delete(), DatabaseError);
}

TYPED_TEST(TableTest, RequiredFieldsAreCheckedAtPost) {
    auto t = this->people(this->a.get());
    TField *name = t->FieldByName(QStringLiteral("Name"));
    name->SetRequired(true);
    // The error message uses the display label "Surname" instead of the field name.
    name->SetDisplayLabel(QStringLiteral("Surname"));
    t->Open();
    // A null string and an empty string both count as no value.
    for (const QString &empty : {QString(), QStringLiteral("")}) {
        t->Append();
        name->SetAsString(empty);
        try {
            t->Post();
            ADD_FAILURE() << "posted without a required value";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(e.kind(), DatabaseError::Kind::RequiredField);
            EXPECT_EQ(e.message(), QStringLiteral("Field 'Surname' must have a value."));
        }
        EXPECT_EQ(t->State(), dsInsert) << "the insert stays open to be completed";
        t->Cancel();
    }
    t->Append();
    name->SetAsString(QStringLiteral(" "));  // blanks are a value
    // Only the row whose name is a single blank is posted, so client b must see exactly one row.
    t->Post();
    auto b = this->client();
    auto tb = this->people(b.get());
    tb->Open();
    EXPECT_EQ(tb->RecordCount(), 1);
    EXPECT_EQ(tb->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral(" "));
}

TYPED_TEST(TableTest, ValuesRoundTripExactly) {
    // Nine dates, matched by index with integers and booleans; Id i ties the three together, and
    // ById reads them back in i order.
    const double dates[] = {
        0.0,
        zt::datetime::kNoReturnDate,
        zt::datetime::kNoReturnDate + EncodeTime(0, 0, 1),
        EncodeDate(2026, 12, 15) + EncodeTime(23, 59, 59, 999),
        EncodeDate(2026, 3, 29) + EncodeTime(2, 30, 0, 1),  // a local time that a clock change skips
        -1.25,                                              // before the epoch: 29 December 1899, 6:00
        EncodeDate(1, 1, 1),
        EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 999),
        zt::datetime::fromMsSinceEpoch(1),
    };
    const int integers[] = {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 25460, 12, 7, 3, 9};
    // QVariant() leaves Active null at index 2. It must read back as IsNull, with AsBoolean false,
    // matching QVariant().toBool().
    const QVariant booleans[] = {true, false, QVariant(), true, false, true, false, true, false};
    auto t = this->people(this->a.get());
    t->Open();
    // 9 is the length of all three arrays.
    for (int i = 0; i < 9; ++i) {
        t->Append();
        t->FieldByName(QStringLiteral("Id"))->SetAsInteger(i);
        t->FieldByName(QStringLiteral("Age"))->SetAsInteger(integers[i]);
        t->FieldByName(QStringLiteral("Active"))->SetValue(booleans[i]);
        t->FieldByName(QStringLiteral("Seen"))->SetAsDateTime(dates[i]);
        t->Post();
    }
    auto b = this->client();
    auto tb = this->people(b.get(), QStringLiteral("ById"));
    tb->Open();
    int i = 0;
    for (tb->First(); !tb->Eof(); tb->Next(), ++i) {
        EXPECT_EQ(tb->FieldByName(QStringLiteral("Seen"))->AsDateTime(), dates[i]) << i;
        EXPECT_EQ(tb->FieldByName(QStringLiteral("Age"))->AsInteger(), integers[i]) << i;
        EXPECT_EQ(tb->FieldByName(QStringLiteral("Active"))->IsNull(), !booleans[i].isValid()) << i;
        EXPECT_EQ(tb->FieldByName(QStringLiteral("Active"))->AsBoolean(), booleans[i].toBool()) << i;
    }
    EXPECT_EQ(i, 9);

    // Date-times order by value on the server as in the table.
    tb->SetIndexFieldNames(QStringLiteral("Seen"));
    // Sorting the doubles gives the expected server order by Seen, including -1.25 before 0.0. The
    // read order must match it exactly.
    std::vector<double> sorted(std::begin(dates), std::end(dates));
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> read;
    for (tb->First(); !tb->Eof(); tb->Next()) read.push_back(tb->FieldByName(QStringLiteral("Seen"))->AsDateTime());
    EXPECT_EQ(read, sorted);
    // kNoReturnDate is dates[1], so the row found must have Id 1. dates[2] is one second later and
    // must not match.
    EXPECT_TRUE(tb->FindKey({zt::datetime::kNoReturnDate}));
    EXPECT_EQ(tb->FieldByName(QStringLiteral("Id"))->AsInteger(), 1) << "compared exactly: one second later is another key";

    // Text that is no number is refused, not stored as 0.
    tb->Edit();
    // A text with trailing letters throws instead of being stored as 0. 1 << 40 is beyond the int
    // range of Age and throws as well.
    EXPECT_THROW(tb->FieldByName(QStringLiteral("Age"))->SetAsString(QStringLiteral("12abc")), DatabaseError);
    EXPECT_THROW(tb->FieldByName(QStringLiteral("Age"))->SetValue(qlonglong(1) << 40), DatabaseError);
    tb->Cancel();
}

TYPED_TEST(TableTest, HostileTextIsStoredAsTypedWithinTheFieldSize) {
    const QStringList texts = {
        QStringLiteral("O'Brien"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("a;b;c"),
        QStringLiteral("'; DROP TABLE person; --"),
        QStringLiteral("x'); DELETE FROM person; --"),
        QStringLiteral("' OR '1'='1"),
        QStringLiteral("SELECT * FROM pet"),
        QStringLiteral("%_\\%\\_"),
        QStringLiteral("\\'; \\\\"),
        QStringLiteral("$1 $$ ? :name @p"),
        QStringLiteral("E'\\x27'"),
        QStringLiteral("Gr\u00fc\u00dfe \u65e5\u672c\u8a9e"),
        QStringLiteral("\U0001F600\U0001F601\U0001F602\U0001F603\U0001F604\U0001F605\U0001F606\U0001F607\U0001F608\U0001F609\U0001F60A"),
        QStringLiteral("line\nbreak\ttab\r"),
        QStringLiteral("trailing   "),
        QStringLiteral("nul\0inside"),
        QString(10000, QLatin1Char('x')),
        QString(10000, QChar(0x00e9)),
    };
    auto t = this->people(this->a.get());
    t->Open();
    auto pet = this->pets(this->a.get());
    pet->Open();
    // One pet row is stored so its count can show afterwards whether any text reached the pet
    // table.
    pet->Append();
    pet->FieldByName(QStringLiteral("PetName"))->SetAsString(QStringLiteral("Rex"));
    pet->Post();
    for (int i = 0; i < texts.size(); ++i) {
        t->Append();
        t->FieldByName(QStringLiteral("Name"))->SetAsString(texts[i]);
        t->FieldByName(QStringLiteral("First"))->SetAsString(texts[i]);
        t->FieldByName(QStringLiteral("Notes"))->SetAsString(texts[i]);
        t->FieldByName(QStringLiteral("Id"))->SetAsInteger(i);
        t->Post();
        // Written once more through an update, which binds its values too.
        t->Edit();
        // Writes the text doubled and then the original, so the posted update carries the same
        // value as the insert.
        t->FieldByName(QStringLiteral("Notes"))->SetAsString(texts[i] + texts[i]);
        t->FieldByName(QStringLiteral("Notes"))->SetAsString(texts[i]);
        t->Post();
    }

    auto b = this->client();
    auto tb = this->people(b.get(), QStringLiteral("ById"));
    tb->Open();
    ASSERT_EQ(tb->RecordCount(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        ASSERT_TRUE(tb->FindKey({i}));
        // cutTo applies each column's size: Name 10, First 8, Notes 100000. The longest text is
        // 10000 characters, so Notes keeps every text whole apart from NULs.
        EXPECT_EQ(tb->FieldByName(QStringLiteral("Name"))->AsString(), cutTo(texts[i], 10)) << i;
        EXPECT_EQ(tb->FieldByName(QStringLiteral("First"))->AsString(), cutTo(texts[i], 8)) << i;
        EXPECT_EQ(tb->FieldByName(QStringLiteral("Notes"))->AsString(), cutTo(texts[i], 100000)) << i;
    }
    // The text is also a search key like any other.
    tb->SetIndexName(QStringLiteral("ByName"));
    for (int i = 0; i < texts.size(); ++i) {
        ASSERT_TRUE(tb->FindKey({texts[i], texts[i]})) << i;  // cut like the stored values
        EXPECT_EQ(tb->FieldByName(QStringLiteral("First"))->AsString(), cutTo(texts[i], 8)) << i;
    }
    auto petB = this->pets(b.get());
    petB->Open();
    EXPECT_EQ(petB->RecordCount(), 1) << "no statement touched another table";
}

TYPED_TEST(TableTest, RefreshShowsOtherClientsChangesAndKeepsTheCurrentRow) {
    auto t = this->people(this->a.get());
    t->Open();
    // Every row gets Id 0 and age 30; only the names tell them apart under ByName.
    for (const char *n : {"A", "B", "C"}) this->appendPerson(*t, QString::fromLatin1(n), QString(), 0, 30);
    ASSERT_TRUE(t->FindKey({QStringLiteral("B")}));

    auto b = this->client();
    auto tb = this->people(b.get());
    tb->Open();
    // Client b adds D, changes C to age 31 and deletes A, and client a sees none of it before its
    // refresh.
    this->appendPerson(*tb, QStringLiteral("D"), QString(), 0);
    ASSERT_TRUE(tb->FindKey({QStringLiteral("C")}));
    tb->Edit();
    tb->FieldByName(QStringLiteral("Age"))->SetAsInteger(31);
    tb->Post();
    ASSERT_TRUE(tb->FindKey({QStringLiteral("A")}));
    tb->Delete();

    EXPECT_EQ(this->shownNames(*t), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})) << "nothing changes by itself";
    t->Refresh();
    EXPECT_EQ(this->shownNames(*t), (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
    EXPECT_EQ(this->current(*t), QStringLiteral("B"));
    // After the refresh the rows are B, C, D, so index 1 is C, now 31.
    EXPECT_EQ(t->ValueAt(1, *t->FieldByName(QStringLiteral("Age"))).toInt(), 31);

    // The current row deleted elsewhere: the row now at its place becomes current.
    ASSERT_TRUE(tb->FindKey({QStringLiteral("B")}));
    // B is current on client a. Once B is gone, C moves to B's place at index 0 and becomes
    // current.
    tb->Delete();
    t->Refresh();
    EXPECT_EQ(this->current(*t), QStringLiteral("C"));

    // A pending edit is left alone by a refresh.
    t->Edit();
    t->FieldByName(QStringLiteral("Age"))->SetAsInteger(50);
    this->appendPerson(*tb, QStringLiteral("E"), QString(), 0);
    t->Refresh();
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_EQ(t->FieldByName(QStringLiteral("Age"))->AsInteger(), 50);
    // The rows are still C and D: the refresh during the edit does not show E. After the post, the
    // next refresh shows it.
    EXPECT_EQ(t->ShownRecordCount(), 2);
    t->Post();
    t->Refresh();
    EXPECT_EQ(this->shownNames(*t), (QStringList{QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")}));
}

TYPED_TEST(TableTest, EditLocksTheRowAgainstOtherClients) {
    auto t = this->people(this->a.get());
    t->Open();
    this->appendPerson(*t, QStringLiteral("Smith"), QStringLiteral("Ann"), 1, 40);
    this->appendPerson(*t, QStringLiteral("Jones"), QStringLiteral("Bob"), 2, 50);
    auto b = this->client();
    auto tb = this->people(b.get());
    tb->Open();
    // Returns true only when the step throws RecordLocked with a message and the table is back in
    // browse state. It returns false when nothing is thrown or the error is of another kind.
    auto lockedOut = [&](TTable &table, const std::function<void()> &step) {
        try {
            step();
        } catch (const DatabaseError &e) {
            EXPECT_EQ(table.State(), dsBrowse);
            return e.kind() == DatabaseError::Kind::RecordLocked && !e.message().isEmpty();
        }
        return false;
    };

    ASSERT_TRUE(t->FindKey({QStringLiteral("Smith")}));
    ASSERT_TRUE(tb->FindKey({QStringLiteral("Smith")}));
    t->Edit();
    // Edit and Delete on the locked row are both refused.
    EXPECT_TRUE(lockedOut(*tb, [&] { tb->Edit(); }));
    EXPECT_TRUE(lockedOut(*tb, [&] { tb->Delete(); }));
    ASSERT_TRUE(tb->FindKey({QStringLiteral("Jones")}));
    EXPECT_NO_THROW(tb->Edit()) << "only the one row is locked";
    tb->Cancel();

    // After the post, the other client's edit starts from what the server holds.
    t->FieldByName(QStringLiteral("Age"))->SetAsInteger(41);
    t->Post();
    ASSERT_TRUE(tb->FindKey({QStringLiteral("Smith")}));
    // FindKey moves within client b's rows as last read, so it still shows 40 until Edit re-reads
    // 41 from the server.
    EXPECT_EQ(tb->FieldByName(QStringLiteral("Age"))->AsInteger(), 40);
    tb->Edit();
    EXPECT_EQ(tb->FieldByName(QStringLiteral("Age"))->AsInteger(), 41);
    EXPECT_TRUE(lockedOut(*t, [&] { t->Edit(); }));
    tb->Cancel();  // cancel releases the lock too
    t->Edit();
    t->Cancel();

    // Another table component of the same client is another holder.
    auto t2 = this->people(this->a.get());
    t2->Open();
    ASSERT_TRUE(t2->FindKey({QStringLiteral("Smith")}));
    t->Edit();
    EXPECT_TRUE(lockedOut(*t2, [&] { t2->Edit(); }));

    // The end of the connection releases what it held.
    this->a->Close();
    EXPECT_FALSE(t->Active());
    EXPECT_NO_THROW(tb->Edit());
    tb->Post();
}

// Two clients: one changes a row, the other edits it without a refresh in between. The edit starts from
// the server's row, and its post keeps the first client's change of the other fields.
TYPED_TEST(TableTest, AnEditWithoutARefreshKeepsAnotherClientsChange) {
    this->storeAmesAndBell();
    auto t = this->people(this->a.get());
    t->Open();
    auto b = this->client();
    auto tb = this->people(b.get());
    tb->Open();
    ASSERT_TRUE(t->FindKey({QStringLiteral("Ames")}));
    ASSERT_TRUE(tb->FindKey({QStringLiteral("Ames")}));
    tb->Edit();
    tb->FieldByName(QStringLiteral("Age"))->SetAsInteger(44);
    tb->FieldByName(QStringLiteral("Active"))->SetAsBoolean(true);
    tb->Post();

    // Client a has not refreshed, so its buffer still holds the age stored by storeAmesAndBell.
    EXPECT_EQ(t->FieldByName(QStringLiteral("Age"))->AsInteger(), 0) << "no refresh yet";
    t->Edit();
    EXPECT_EQ(t->FieldByName(QStringLiteral("Age"))->AsInteger(), 44) << "the edit buffer is the server's row";
    // A switch flips what the server holds, not what the last refresh showed.
    t->FieldByName(QStringLiteral("Active"))->SetAsBoolean(!t->FieldByName(QStringLiteral("Active"))->AsBoolean());
    t->FieldByName(QStringLiteral("First"))->SetAsString(QStringLiteral("Alan"));
    t->Post();

    auto c = this->client();
    auto tc = this->people(c.get());
    tc->Open();
    ASSERT_TRUE(tc->FindKey({QStringLiteral("Ames")}));
    EXPECT_EQ(tc->FieldByName(QStringLiteral("First"))->AsString(), QStringLiteral("Alan"));
    EXPECT_EQ(tc->FieldByName(QStringLiteral("Age"))->AsInteger(), 44);
    // Client b set Active true, and a's flip of the server's value made it false. The age b stored
    // and the First that a changed both survive.
    EXPECT_FALSE(tc->FieldByName(QStringLiteral("Active"))->AsBoolean());
}

TYPED_TEST(TableTest, TheSingleRecordOfANaturalOrderTableLocksLikeAnyRow) {
    auto b = this->client();
    // Components on the stack for two clients. Settings has no index, so each opens in natural
    // order on the single row.
    TTable ta(this->a.get()), tb(b.get());
    for (TTable *t : {&ta, &tb}) {
        t->SetTableName(QStringLiteral("settings"));
        t->AddField(QStringLiteral("Counter"), FieldType::Integer);
        t->Open();
    }
    ASSERT_EQ(ta.RecordCount(), 1);
    EXPECT_EQ(ta.FieldByName(QStringLiteral("Counter"))->AsInteger(), 1);
    ta.Edit();
    // Client a holds the lock on the only row, so b's Edit throws.
    EXPECT_THROW(tb.Edit(), DatabaseError);
    ta.FieldByName(QStringLiteral("Counter"))->SetAsInteger(2);
    ta.Post();
    tb.Edit();
    // b's Edit re-reads the row and gets the 2 that a posted.
    EXPECT_EQ(tb.FieldByName(QStringLiteral("Counter"))->AsInteger(), 2);
    tb.FieldByName(QStringLiteral("Counter"))->SetAsInteger(3);
    tb.Post();
    ta.Refresh();
    // Client a sees b's 3 only after its refresh.
    EXPECT_EQ(ta.FieldByName(QStringLiteral("Counter"))->AsInteger(), 3);
}

namespace {

// Every owner from 0 to 9 searched on the pet table, each twice (a search path for many searches on the
// same rows takes over after a few), checked against a scan of the rows shown.
void expectOwnerSearchesMatchAScan(TTable &t, const char *when) {
    const TField &owner = *t.FieldByName(QStringLiteral("Owner"));
    const TField &name = *t.FieldByName(QStringLiteral("PetName"));
    t.First();  // posts a pending insert
    std::vector<std::pair<QVariant, QString>> rows;
    // Snapshot of the shown rows in order. A null Owner comes back as an invalid QVariant and is
    // never taken as a match.
    for (int i = 0; i < t.ShownRecordCount(); ++i) rows.emplace_back(t.ValueAt(i, owner), t.TextAt(i, name));
    for (int round = 0; round < 2; ++round) {
        for (int key = 0; key < 10; ++key) {
            int firstAtOrAfter = -1, firstNamed = -1;
            for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
                const bool known = rows[i].first.isValid();
                // The first row with owner >= key, skipping nulls, is where FindNearest should
                // land. After posting, the rows are Stray(null), 1 Rex, 1 Tom, 3 Bob, 3 Rex, 5
                // Ann, 8 Rex. For key 2 this is index 3, 3 Bob.
                if (firstAtOrAfter < 0 && known && rows[i].first.toInt() >= key) firstAtOrAfter = i;
                // For the two-value search, the row must match both the owner and the name "Rex".
                if (firstNamed < 0 && known && rows[i].first.toInt() == key && rows[i].second == QStringLiteral("Rex")) firstNamed = i;
            }
            // FindKey succeeds only when the first row at or after the key holds exactly that key.
            // For key 2 the row found is 3 Bob, so the search fails.
            const bool found = firstAtOrAfter >= 0 && rows[firstAtOrAfter].first.toInt() == key;
            t.First();
            EXPECT_EQ(t.FindKey({key}), found) << when << ", owner " << key;
            if (found) {
                EXPECT_EQ(t.CurrentShownIndex(), firstAtOrAfter) << when << ", owner " << key;
            }
            t.First();
            EXPECT_EQ(t.FindKey({key, QStringLiteral("Rex")}), firstNamed >= 0) << when << ", owner " << key << " Rex";
            if (firstNamed >= 0) {
                EXPECT_EQ(t.CurrentShownIndex(), firstNamed) << when << ", owner " << key << " Rex";
            }
            t.FindNearest({key});
            // With no row at or after the key (for example key 9), FindNearest stays on the last
            // row and Eof is true.
            const int nearest = firstAtOrAfter >= 0 ? firstAtOrAfter : static_cast<int>(rows.size()) - 1;
            EXPECT_EQ(t.CurrentShownIndex(), nearest) << when << ", nearest to owner " << key;
            EXPECT_EQ(t.Eof(), firstAtOrAfter < 0) << when << ", nearest to owner " << key;
        }
    }
}

}  // namespace

TYPED_TEST(TableTest, ManyKeySearchesFollowEveryChangeOfTheRows) {
    auto t = this->pets(this->a.get());
    t->Open();
    const std::pair<int, const char *> pets[] = {{1, "Rex"}, {1, "Tom"}, {3, "Bob"}, {3, "Rex"}, {5, "Ann"}, {8, "Rex"}};
    for (const auto &[owner, name] : pets) this->appendPet(*t, owner, QString::fromLatin1(name));
    t->Append();  // no owner: sorts first
    t->FieldByName(QStringLiteral("PetName"))->SetAsString(QStringLiteral("Stray"));
    t->Post();
    expectOwnerSearchesMatchAScan(*t, "after posting");

    ASSERT_TRUE(t->FindKey({3, QStringLiteral("Bob")}));
    t->Edit();
    t->FieldByName(QStringLiteral("Owner"))->SetAsInteger(7);  // the row moves to another owner
    t->Post();
    expectOwnerSearchesMatchAScan(*t, "after an edit of a key");

    // FindKey with only the owner lands on the first pet of owner 1, Rex, which is then deleted.
    ASSERT_TRUE(t->FindKey({1}));
    t->Delete();
    expectOwnerSearchesMatchAScan(*t, "after a delete");

    // The insert stays pending here. The helper's First posts it before the scan.
    t->Insert();
    t->FieldByName(QStringLiteral("Owner"))->SetAsInteger(2);
    t->FieldByName(QStringLiteral("PetName"))->SetAsString(QStringLiteral("Rex"));
    expectOwnerSearchesMatchAScan(*t, "after an insert posted by a search");

    auto b = this->client();
    auto tb = this->pets(b.get());
    tb->Open();
    // Client b moves owner 8's pet to 4 and deletes owner 5's. Client a sees this only through the
    // refresh below.
    ASSERT_TRUE(tb->FindKey({8}));
    tb->Edit();
    tb->FieldByName(QStringLiteral("Owner"))->SetAsInteger(4);
    tb->Post();
    ASSERT_TRUE(tb->FindKey({5}));
    tb->Delete();
    t->Refresh();
    expectOwnerSearchesMatchAScan(*t, "after a refresh showing another client's changes");
    EXPECT_TRUE(t->FindKey({4, QStringLiteral("Rex")}));
    EXPECT_FALSE(t->FindKey({5}));

    // Another client moves a row to a new key, and this client's edit re-reads it.
    ASSERT_TRUE(tb->FindKey({7}));
    tb->Edit();
    tb->FieldByName(QStringLiteral("Owner"))->SetAsInteger(9);
    tb->Post();
    // Client a has not refreshed, so it still finds owner 7. Its Edit re-reads the row, which the
    // server now holds under owner 9. The helper then checks that the searches agree with the rows
    // as now shown.
    ASSERT_TRUE(t->FindKey({7}));
    t->Edit();
    t->Cancel();
    expectOwnerSearchesMatchAScan(*t, "after an edit re-read a row another client moved");
}
