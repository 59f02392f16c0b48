// What an edit and its post of one row ask of the server: after the first, at most three round trips for
// a board row with its detail and lookup tables, the write stored and the lock released with them.

#include "TableFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dbtest;

TYPED_TEST_SUITE(TableTest, zt::testing::BothBackends, zt::testing::BackendName);

TYPED_TEST(TableTest, AnEditAndItsPostTakeAtMostThreeRoundTrips) {
    this->storeAmesAndBell();
    auto writer = this->pets(this->a.get());
    writer->Open();
    this->appendPet(*writer, 1, QStringLiteral("Rex"));
    auto b = this->client();
    auto other = this->people(b.get());
    other->Open();

    struct Case {
        const char *what;
        bool withDetails;  // the row's detail table and a lookup table, as on the board
        std::uint64_t editTrips, postTrips;
    };
    const Case cases[] = {
        {"a table alone", false, 1, 1},
        {"a board row with its details", true, 1, 2},
    };
    for (const Case &c : cases) {
        auto owners = this->openOwners(this->a.get());
        auto people = this->people(this->a.get());
        TDataSource source;
        std::unique_ptr<TTable> pets;
        if (c.withDetails) people->AddLookupSource(owners.get());
        people->Open();
        if (c.withDetails) {
            source.SetDataSet(people.get());
            pets = this->pets(this->a.get());
            pets->SetMasterSource(&source);
            pets->SetMasterFields(QStringLiteral("Id"));
            pets->Open();
        }
        ASSERT_TRUE(people->FindKey({QStringLiteral("Ames")})) << c.what;
        for (int age : {40, 41}) {  // the first prepares what the second runs again
            this->a->ResetTraffic();
            people->Edit();
            const std::uint64_t edit = this->a->Traffic().roundTrips;
            people->FieldByName(QStringLiteral("Age"))->SetAsInteger(age);
            people->FieldByName(QStringLiteral("Notes"))->SetAsString(QStringLiteral("age %1").arg(age));
            people->Post();
            const std::uint64_t post = this->a->Traffic().roundTrips - edit;
            if (age == 41) {
                EXPECT_EQ(edit, c.editTrips) << c.what;
                EXPECT_EQ(post, c.postTrips) << c.what;
                EXPECT_LE(edit + post, 3u) << c.what;
            }
            // Stored, and released: another client edits the record at once and reads the write.
            ASSERT_TRUE(other->FindKey({QStringLiteral("Ames")})) << c.what;
            other->Edit();
            EXPECT_EQ(other->FieldByName(QStringLiteral("Age"))->AsInteger(), age) << c.what;
            EXPECT_EQ(other->FieldByName(QStringLiteral("Notes"))->AsString(), QStringLiteral("age %1").arg(age)) << c.what;
            other->Cancel();
        }
        if (c.withDetails) {
            EXPECT_EQ(this->shownTexts(*pets, *pets->FieldByName(QStringLiteral("PetName"))), QStringList{QStringLiteral("Rex")});
        }
    }
}
