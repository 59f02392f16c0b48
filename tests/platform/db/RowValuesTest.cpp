// The values a row holds, of every field type, null and not, short and long texts and texts beyond the
// Basic Multilingual Plane: each reads back as it was given through post, refresh, edit and cancel, in
// the rows a lookup table takes from the table's read, and in searches and the order of the rows.

#include "TableFixture.h"

#include "datetime/DateTime.h"

#include <gtest/gtest.h>

using namespace dbtest;
using zt::datetime::EncodeDate;
using zt::datetime::EncodeTime;
using zt::datetime::toMsSinceEpoch;

TYPED_TEST_SUITE(TableTest, zt::testing::BothBackends, zt::testing::BackendName);

namespace {

// One person's values; a null QVariant is a null field.
struct Person {
    QString name;
    QVariant first;
    int id;
    QVariant age, active;
    double seen;
    QVariant notes;
};

const QString kEmoji = QStringLiteral("\U0001F600");  // a surrogate pair in UTF-16

std::vector<Person> everyKind() {
    return {
        {QStringLiteral("Ames"), QStringLiteral("Al"), 1, 30, true, EncodeDate(2026, 12, 15) + EncodeTime(9, 30, 0, 1),
         QStringLiteral("short\u00ff")},
        {QStringLiteral("Zo\u00eb"), QVariant(), 2, -5, false, EncodeDate(1899, 12, 29) + 0.25, QVariant()},
        {kEmoji + QStringLiteral("x"), QStringLiteral("\uFFFD"), 3, QVariant(), QVariant(), EncodeDate(2000, 2, 29),
         QString(5000, QChar(u'n')) + kEmoji},
        {QStringLiteral("\uE000a"), kEmoji, 4, 0, true, zt::datetime::kNoReturnDate, QStringLiteral("\u00e9")},
    };
}

void store(TTable &t, const Person &p) {
    t.Append();
    t.FieldByName(QStringLiteral("Name"))->SetValue(p.name);
    t.FieldByName(QStringLiteral("First"))->SetValue(p.first);
    t.FieldByName(QStringLiteral("Id"))->SetValue(p.id);
    t.FieldByName(QStringLiteral("Age"))->SetValue(p.age);
    t.FieldByName(QStringLiteral("Active"))->SetValue(p.active);
    t.FieldByName(QStringLiteral("Seen"))->SetAsDateTime(p.seen);
    t.FieldByName(QStringLiteral("Notes"))->SetValue(p.notes);
    t.Post();
}

// The current row holds the person, read every way a field reads.
void expectCurrent(const TTable &t, const Person &p, const std::string &where) {
    SCOPED_TRACE(where + " id " + std::to_string(p.id));
    auto field = [&](const char *name) { return t.FieldByName(QString::fromLatin1(name)); };
    EXPECT_EQ(field("Name")->Value(), QVariant(p.name));
    EXPECT_EQ(field("Name")->AsString(), p.name);
    EXPECT_EQ(field("First")->Value(), p.first);
    EXPECT_EQ(field("First")->IsNull(), !p.first.isValid());
    EXPECT_EQ(field("Id")->AsInteger(), p.id);
    EXPECT_EQ(field("Age")->Value(), p.age);
    EXPECT_EQ(field("Age")->AsString(), p.age.isValid() ? QString::number(p.age.toInt()) : QString());
    EXPECT_EQ(field("Active")->Value(), p.active);
    EXPECT_EQ(field("Active")->AsBoolean(), p.active.toBool());
    EXPECT_EQ(toMsSinceEpoch(field("Seen")->AsDateTime()), toMsSinceEpoch(p.seen));
    EXPECT_EQ(field("Notes")->Value(), p.notes);
    EXPECT_EQ(field("Notes")->AsString(), p.notes.toString());
    EXPECT_EQ(field("Label")->AsString(), p.name + QLatin1Char('|') + p.notes.toString().left(3));
}

// Every person is in the table, and the rows shown hold them too.
void expectAll(TTable &t, const std::vector<Person> &all, const std::string &where) {
    ASSERT_EQ(t.ShownRecordCount(), static_cast<int>(all.size())) << where;
    for (const Person &p : all) {
        ASSERT_TRUE(t.FindKey({p.id})) << where << " id " << p.id;
        expectCurrent(t, p, where);
        EXPECT_EQ(t.ValueAt(t.CurrentShownIndex(), *t.FieldByName(QStringLiteral("Notes"))), p.notes) << where;
        EXPECT_EQ(t.TextAt(t.CurrentShownIndex(), *t.FieldByName(QStringLiteral("First"))), p.first.toString()) << where;
    }
}

}  // namespace

TYPED_TEST(TableTest, EveryKindOfValueReadsBackThroughPostRefreshEditAndCancel) {
    std::vector<Person> all = everyKind();
    // A calculated text of two stored ones, and a lookup table over the same rows that takes this table's read.
    auto withLabel = [&](TDatabase *db) {
        auto t = this->people(db, QStringLiteral("ById"));
        TField *label = t->AddCalcField(QStringLiteral("Label"), FieldType::Memo);
        t->OnCalcFields = [label](TTable &table) {
            label->SetAsString(table.FieldByName(QStringLiteral("Name"))->AsString() + QLatin1Char('|') +
                               table.FieldByName(QStringLiteral("Notes"))->AsString().left(3));
        };
        return t;
    };
    auto t = withLabel(this->a.get());
    auto owners = this->openOwners(this->a.get());
    t->AddLookupSource(owners.get());
    t->Open();
    for (const Person &p : all) store(*t, p);
    expectAll(*t, all, "posted");

    auto b = this->client();
    auto other = withLabel(b.get());
    other->Open();
    expectAll(*other, all, "read by another client");

    // Another client changes texts amid the others: the refresh reads them, the rest stays.
    ASSERT_TRUE(other->FindKey({2}));
    other->Edit();
    other->FieldByName(QStringLiteral("First"))->SetAsString(kEmoji + kEmoji);
    other->FieldByName(QStringLiteral("Notes"))->SetAsString(QStringLiteral("now \u0100 note"));
    other->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Zed"));
    other->Post();
    all[1].first = kEmoji + kEmoji;
    all[1].notes = QStringLiteral("now \u0100 note");
    all[1].name = QStringLiteral("Zed");
    ASSERT_TRUE(other->FindKey({3}));
    other->Edit();
    other->FieldByName(QStringLiteral("Notes"))->Clear();
    other->FieldByName(QStringLiteral("Age"))->SetAsInteger(7);
    other->Post();
    all[2].notes = QVariant();
    all[2].age = 7;
    t->Refresh();
    expectAll(*t, all, "refreshed");
    for (const Person &p : all) {
        ASSERT_TRUE(owners->FindKey({p.id}));
        EXPECT_EQ(owners->FieldByName(QStringLiteral("Name"))->Value(), QVariant(p.name)) << p.id;
        EXPECT_EQ(owners->FieldByName(QStringLiteral("First"))->Value(), p.first) << p.id;
        EXPECT_EQ(owners->FieldByName(QStringLiteral("Notes"))->Value(), p.notes) << p.id;
        EXPECT_EQ(owners->FieldByName(QStringLiteral("Age"))->Value(), p.age) << p.id;
    }

    // An edit changes texts longer, shorter and to null, one written at once: the cancel restores the
    // rest, the written one stays.
    ASSERT_TRUE(t->FindKey({4}));
    t->Edit();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Longername"));
    t->FieldByName(QStringLiteral("First"))->Clear();
    t->FieldByName(QStringLiteral("Notes"))->SetAsString(QString(300, QChar(u'w')));
    t->FieldByName(QStringLiteral("Active"))->Clear();
    t->WriteField(*t->FieldByName(QStringLiteral("Notes")));
    EXPECT_EQ(t->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Longername"));
    EXPECT_TRUE(t->FieldByName(QStringLiteral("First"))->IsNull());
    EXPECT_TRUE(t->FieldByName(QStringLiteral("Active"))->IsNull());
    t->Cancel();
    EXPECT_EQ(t->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("\uE000a"));
    EXPECT_EQ(t->FieldByName(QStringLiteral("First"))->AsString(), kEmoji);
    EXPECT_EQ(t->FieldByName(QStringLiteral("Active"))->Value(), QVariant(true));
    EXPECT_EQ(t->FieldByName(QStringLiteral("Notes"))->AsString(), QString(300, QChar(u'w')));
    all[3].notes = QString(300, QChar(u'w'));
    t->Refresh();
    expectAll(*t, all, "cancelled");
    other->Refresh();
    expectAll(*other, all, "the written field, read by another client");

    // Edits posted: the new texts in place of the old, the other fields as they were; a row's texts
    // gain a character beyond Latin-1, another's lose their last one.
    ASSERT_TRUE(t->FindKey({1}));
    t->Edit();
    t->FieldByName(QStringLiteral("First"))->SetAsString(kEmoji + QStringLiteral("Alina"));
    t->FieldByName(QStringLiteral("Notes"))->SetAsString(QString());
    t->Post();
    all[0].first = kEmoji + QStringLiteral("Alina");
    all[0].notes = QVariant();
    ASSERT_TRUE(t->FindKey({4}));
    t->Edit();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Plain"));
    t->FieldByName(QStringLiteral("First"))->SetAsString(QStringLiteral("\u00d6"));
    t->Post();
    all[3].name = QStringLiteral("Plain");
    all[3].first = QStringLiteral("\u00d6");
    expectAll(*t, all, "posted edit");
    other->Refresh();
    expectAll(*other, all, "posted edit, read by another client");
}

TYPED_TEST(TableTest, RowsAreOrderedAndFoundByCodePointAmongTextsOfEveryPlane) {
    auto t = this->people(this->a.get());
    t->Open();
    // By character code: the surrogates of U+1F600 come after U+E000..U+FFFF, not before.
    const QStringList names{QStringLiteral("Ames"),   QStringLiteral("Zo\u00eb"), QStringLiteral("\u00ffz"),
                            QStringLiteral("\u0100"), QStringLiteral("\uE000a"),  QStringLiteral("\uFFFD"),
                            kEmoji,                   kEmoji + QStringLiteral("x")};
    for (int i = names.size() - 1; i >= 0; --i) this->appendPerson(*t, names[i], QStringLiteral("F%1").arg(i), i + 1);
    auto b = this->client();
    auto readBack = this->people(b.get());
    readBack->Open();
    for (TTable *table : {t.get(), readBack.get()}) {
        SCOPED_TRACE(table == t.get() ? "the writer's rows" : "rows read");
        QStringList expected;
        for (int i = 0; i < names.size(); ++i) expected << names[i] + QStringLiteral(" F%1").arg(i);
        EXPECT_EQ(this->shownNames(*table), expected);
        for (int i = 0; i < names.size(); ++i) {
            ASSERT_TRUE(table->FindKey({names[i]})) << i;
            EXPECT_EQ(table->FieldByName(QStringLiteral("Id"))->AsInteger(), i + 1);
            ASSERT_TRUE(table->FindKey({names[i], QStringLiteral("F%1").arg(i)})) << i;
            EXPECT_FALSE(table->FindKey({names[i], QStringLiteral("F")})) << i;
        }
        // The nearest row at or after a text between two held ones.
        table->FindNearest({QStringLiteral("\uE000b")});
        EXPECT_EQ(table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("\uFFFD"));
        table->FindNearest({QStringLiteral("\uFFFF")});
        EXPECT_EQ(table->FieldByName(QStringLiteral("Name"))->AsString(), kEmoji);
        table->FindNearest({QStringLiteral("\u00ffzz")});
        EXPECT_EQ(table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("\u0100"));
        EXPECT_FALSE(table->FindKey({QStringLiteral("Amex")}));
    }
}
