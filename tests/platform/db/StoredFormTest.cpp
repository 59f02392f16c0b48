// What the table layer leaves in the database for other programs, and reads back from them, on both
// backends: date-times in the backend's own type, texts cut to their columns, unique indexes.

#include "TableFixture.h"

#include "datetime/DateTime.h"

#include <gtest/gtest.h>

#include <QSqlRecord>

#include <algorithm>
#include <numeric>

using namespace dbtest;
using zt::datetime::EncodeDate;
using zt::datetime::EncodeTime;
using zt::datetime::fromMsSinceEpoch;
using zt::datetime::kNoReturnDate;
using zt::datetime::toMsSinceEpoch;

TYPED_TEST_SUITE(TableTest, zt::testing::BothBackends, zt::testing::BackendName);

namespace {

bool isPostgres(const ConnectionParams &params) { return params.backend == Backend::Postgres; }

// The rows of a query run on a connection of its own, as another program reads the database.
std::vector<QVariantList> rawRows(const ConnectionParams &params, const QString &sql) {
    std::vector<QVariantList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(isPostgres(params) ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                                    QStringLiteral("raw-read"));
        db.setDatabaseName(isPostgres(params) ? params.databaseName : params.sqlitePath);
        if (isPostgres(params)) {
            db.setHostName(params.host);
            db.setPort(params.port);
        }
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < q.record().count(); ++c) row << q.value(c);
            rows.push_back(row);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw-read"));
    return rows;
}

// The date-time of that many milliseconds after a moment.
double plusMs(double moment, std::int64_t ms) { return fromMsSinceEpoch(toMsSinceEpoch(moment) + ms); }

}  // namespace

TYPED_TEST(TableTest, DateTimesAreStoredInTheBackendsOwnTypeToTheMillisecond) {
    const bool pg = isPostgres(this->params());
    struct Case {
        double value;
        const char *stored;
    };
    const Case cases[] = {
        {EncodeDate(2026, 12, 15) + EncodeTime(23, 59, 59, 999), "2026-12-15 23:59:59.999"},
        {0.0, "1899-12-30 00:00:00.000"},
        {fromMsSinceEpoch(1), "1899-12-30 00:00:00.001"},
        // Before day 0 the fraction counts backwards: -1.25 is the morning, -1.75 the evening.
        {-1.25, "1899-12-29 06:00:00.000"},
        {-1.75, "1899-12-29 18:00:00.000"},
        {fromMsSinceEpoch(-1), "1899-12-29 23:59:59.999"},
        {plusMs(EncodeDate(1, 1, 1), 43200001), "0001-01-01 12:00:00.001"},
        {kNoReturnDate, "1969-09-14 00:00:00.000"},
        {EncodeDate(2026, 3, 29) + EncodeTime(2, 30, 0, 1), "2026-03-29 02:30:00.001"},  // a skipped local time
        {EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 999), "9999-12-31 23:59:59.999"},
    };
    const int count = static_cast<int>(std::size(cases));
    auto t = this->people(this->a.get(), QStringLiteral("ById"));
    t->Open();
    for (int i = 0; i < count; ++i) {
        t->Append();
        t->FieldByName(QStringLiteral("Id"))->SetAsInteger(i);
        t->FieldByName(QStringLiteral("Seen"))->SetAsDateTime(cases[i].value);
        t->Post();
    }
    // Another program sees the backend's date-time type, to the millisecond.
    const QString type = pg ? QStringLiteral("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE "
                                             "attrelid = 'person'::regclass AND attname = 'Seen'")
                            : QStringLiteral("SELECT DISTINCT typeof(\"Seen\") FROM \"person\"");
    const auto types = rawRows(this->params(), type);
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0][0].toString(), pg ? QStringLiteral("timestamp(3) without time zone") : QStringLiteral("text"));
    const QString seen = pg ? QStringLiteral("to_char(\"Seen\", 'YYYY-MM-DD HH24:MI:SS.MS')") : QStringLiteral("\"Seen\"");
    const auto stored = rawRows(this->params(), QStringLiteral("SELECT \"Id\", %1 FROM \"person\" ORDER BY \"Seen\"").arg(seen));
    ASSERT_EQ(static_cast<int>(stored.size()), count);
    std::vector<int> byTime(count);
    std::iota(byTime.begin(), byTime.end(), 0);
    std::sort(byTime.begin(), byTime.end(), [&](int x, int y) { return toMsSinceEpoch(cases[x].value) < toMsSinceEpoch(cases[y].value); });
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(stored[i][0].toInt(), byTime[i]) << "the stored form sorts in time order";
        EXPECT_EQ(stored[i][1].toString(), QString::fromLatin1(cases[stored[i][0].toInt()].stored)) << stored[i][0].toInt();
    }

    // Read back exactly, and ordered and searched by the moment.
    auto b = this->client();
    auto tb = this->people(b.get(), QStringLiteral("ById"));
    tb->Open();
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(tb->FindKey({i}));
        EXPECT_EQ(tb->FieldByName(QStringLiteral("Seen"))->AsDateTime(), cases[i].value) << cases[i].stored;
    }
    tb->SetIndexFieldNames(QStringLiteral("Seen"));
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(tb->FindKey({cases[byTime[i]].value})) << cases[byTime[i]].stored;
        EXPECT_EQ(tb->RecNo(), i + 1) << cases[byTime[i]].stored;
        // The edit starts from the row read again, which must be the same moment.
        tb->Edit();
        EXPECT_EQ(tb->FieldByName(QStringLiteral("Seen"))->AsDateTime(), cases[byTime[i]].value) << cases[byTime[i]].stored;
        tb->Cancel();
    }
    EXPECT_FALSE(tb->FindKey({plusMs(kNoReturnDate, 1)})) << "one millisecond later is another key";

    // Neither backend's form holds a year past 9999: such a date is refused, not stored as another.
    tb->Edit();
    tb->FieldByName(QStringLiteral("Seen"))->SetAsDateTime(EncodeDate(9999, 12, 31) + 1);
    EXPECT_THROW(tb->Post(), DatabaseError);
    tb->Cancel();
}

// A date-time the client cannot hold (outside the years 1 to 9999, or no date at all) reads, orders and is
// found as the no-return date, like a null: the table opens and the row shows.
TYPED_TEST(TableTest, DateTimesAnotherProgramStoresAreReadAndANullIsTheNoReturnDate) {
    struct Case {
        const char *literal;  // as another program writes it
        double read;
    };
    const double day = EncodeDate(2026, 12, 11);
    const bool pg = this->params().backend == Backend::Postgres;
    std::vector<Case> cases = {
        {"'2026-12-11 09:05:00'", day + EncodeTime(9, 5)},
        {"'2026-12-11T09:06'", day + EncodeTime(9, 6)},
        {"'2026-12-11'", day},
        {"'2026-12-11 09:07:00.1236'", day + EncodeTime(9, 7, 0, 124)},  // to the nearest millisecond
        {"'1899-12-29 18:00:00.5'", plusMs(-1.75, 500)},
        {"NULL", kNoReturnDate},
        {"'1950-01-01 00:00:00.000'", EncodeDate(1950, 1, 1)},
    };
    const std::vector<Case> unheld =
        pg ? std::vector<Case>{{"'infinity'", kNoReturnDate}, {"'-infinity'", kNoReturnDate},
                               {"'294000-01-01'", kNoReturnDate}, {"'0100-01-01 BC'", kNoReturnDate},
                               {"'10000-01-01'", kNoReturnDate}}
           : std::vector<Case>{{"'300000-01-01'", kNoReturnDate}, {"'infinity'", kNoReturnDate},
                               {"'not a date'", kNoReturnDate}, {"12345", kNoReturnDate},
                               {"'0000-06-01 10:00'", kNoReturnDate}, {"X'00'", kNoReturnDate}};
    cases.insert(cases.end(), unheld.begin(), unheld.end());
    // SQLite's date functions take a zone and take it off; its text is read the same way. (PostgreSQL's
    // timestamp without time zone drops a zone as it stores the value.)
    if (!pg) {
        const std::vector<Case> zoned = {
            {"'2027-01-03T00:00:00Z'", EncodeDate(2027, 1, 3)},
            {"'2026-12-11 09:08+01:00'", day + EncodeTime(8, 8)},
            {"'2026-12-11T09:09:30.250 -02:30'", day + EncodeTime(11, 39, 30, 250)},
            {"'2026-12-11 23:30-01:00 '", day + 1 + EncodeTime(0, 30)},
            {"'2026-12-11T10:00z'", day + EncodeTime(10, 0)},
            {"'2026-12-11 '", day},
            {"'0001-01-01 00:30+01:00'", kNoReturnDate},
            {"'2026-12-11Z'", kNoReturnDate},
            {"'2026-12-11 10:00+0100'", kNoReturnDate},
            {"'2026-12-11 10:00+15:00'", kNoReturnDate},
        };
        cases.insert(cases.end(), zoned.begin(), zoned.end());
    }
    const int count = static_cast<int>(cases.size());
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(this->runSql(QStringLiteral("INSERT INTO \"person\" (\"Id\", \"Seen\") VALUES (%1, %2)").arg(i).arg(QLatin1String(cases[i].literal))),
                  QString()) << cases[i].literal;
    auto t = this->people(this->a.get(), QStringLiteral("ById"));
    t->Open();
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(t->FindKey({i}));
        EXPECT_EQ(t->FieldByName(QStringLiteral("Seen"))->AsDateTime(), cases[i].read) << cases[i].literal;
    }

    // The null orders and is found as the no-return date, by the server's order and by the table's own
    // (a lookup table that takes its rows from the board's read puts them in order itself).
    auto bySeen = this->people(this->a.get(), QStringLiteral("ById"));
    bySeen->SetIndexFieldNames(QStringLiteral("Seen"));
    bySeen->SetReadOnly(true);
    bySeen->Open();
    std::vector<int> byTime(count);
    std::iota(byTime.begin(), byTime.end(), 0);
    std::stable_sort(byTime.begin(), byTime.end(), [&](int x, int y) { return cases[x].read < cases[y].read; });
    QStringList expected;
    for (int i : byTime) expected << QString::number(i);
    const TField &id = *bySeen->FieldByName(QStringLiteral("Id"));
    EXPECT_EQ(this->shownTexts(*bySeen, id), expected);
    ASSERT_TRUE(bySeen->FindKey({kNoReturnDate}));
    EXPECT_EQ(id.AsInteger(), 5);
    t->AddLookupSource(bySeen.get());
    t->Refresh();
    EXPECT_EQ(this->shownTexts(*bySeen, id), expected);
    ASSERT_TRUE(bySeen->FindKey({kNoReturnDate}));
    EXPECT_EQ(id.AsInteger(), 5);
}

TYPED_TEST(TableTest, LongTextIsCutToItsColumnAlikeOnBothBackends) {
    // The first rows of a new table.
    const TableDef notes{QStringLiteral("note"),
                         {{QStringLiteral("Title"), FieldType::String, 5}, {QStringLiteral("Body"), FieldType::Memo, 0}},
                         {}};
    ASSERT_NO_THROW(this->a->EnsureTable(notes, {{{QStringLiteral("Title"), QStringLiteral("Overlong title")},
                                                   {QStringLiteral("Body"), QStringLiteral("nul\0inside")}}}));
    auto note = std::make_unique<TTable>(this->a.get());
    note->SetTableName(QStringLiteral("note"));
    note->AddField(QStringLiteral("Title"), FieldType::String, 5);
    note->AddField(QStringLiteral("Body"), FieldType::Memo);
    note->Open();
    ASSERT_EQ(note->RecordCount(), 1);
    EXPECT_EQ(note->FieldByName(QStringLiteral("Title"))->AsString(), QStringLiteral("Overl"));
    EXPECT_EQ(note->FieldByName(QStringLiteral("Body"))->AsString(), QStringLiteral("nulinside"));

    // Fields declared without a size, or larger than their columns (Name holds 10, First 8).
    auto t = std::make_unique<TTable>(this->a.get());
    t->SetTableName(QStringLiteral("person"));
    t->SetIndexName(QStringLiteral("ById"));
    TField *name = t->AddField(QStringLiteral("Name"), FieldType::String);
    TField *first = t->AddField(QStringLiteral("First"), FieldType::String, 20);
    t->AddField(QStringLiteral("Id"), FieldType::Integer);
    t->Open();
    EXPECT_EQ(name->Size(), 10);
    EXPECT_EQ(first->Size(), 8);
    t->Append();
    const QString longName = QStringLiteral("Featherstonehaugh"), longFirst = QStringLiteral("Bartholomew");
    name->SetAsString(longName);
    first->SetAsString(longFirst);
    EXPECT_EQ(name->AsString(), longName.left(10)) << "cut when assigned";
    t->FieldByName(QStringLiteral("Id"))->SetAsInteger(1);
    ASSERT_NO_THROW(t->Post());
    auto b = this->client();
    auto tb = this->people(b.get(), QStringLiteral("ById"));
    tb->Open();
    ASSERT_TRUE(tb->FindKey({1}));
    EXPECT_EQ(this->current(*tb), longName.left(10) + QLatin1Char(' ') + longFirst.left(8));
}

TYPED_TEST(TableTest, AUniqueIndexRefusesASecondRowWithAReadableError) {
    const TableDef tags{QStringLiteral("tag"),
                        {{QStringLiteral("Word"), FieldType::String, 10}, {QStringLiteral("Day"), FieldType::DateTime, 0}},
                        {{QStringLiteral("ByWord"), {QStringLiteral("Word")}, true}}};
    this->a->EnsureTable(tags);
    auto t = std::make_unique<TTable>(this->a.get());
    t->SetTableName(QStringLiteral("tag"));
    t->SetIndexName(QStringLiteral("ByWord"));
    t->AddField(QStringLiteral("Word"), FieldType::String, 10);
    t->AddField(QStringLiteral("Day"), FieldType::DateTime);
    t->Open();
    auto append = [&](const QString &word, double day) {
        t->Append();
        t->FieldByName(QStringLiteral("Word"))->SetAsString(word);
        t->FieldByName(QStringLiteral("Day"))->SetAsDateTime(day);
        t->Post();
    };
    append(QStringLiteral("one"), 1.5);
    append(QStringLiteral("two"), 1.5);
    try {
        append(QStringLiteral("one"), 2.5);
        ADD_FAILURE() << "a second row with the same word was stored";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Table tag already has a record with the same Word.")) << e.what();
    }
    t->Cancel();
    auto b = this->client();
    b->DefineTable(tags);
    auto tb = std::make_unique<TTable>(b.get());
    tb->SetTableName(QStringLiteral("tag"));
    tb->AddField(QStringLiteral("Word"), FieldType::String, 10);
    tb->Open();
    EXPECT_EQ(tb->RecordCount(), 2);
}
