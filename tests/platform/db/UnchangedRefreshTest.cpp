// A refresh with nothing changed at the server reads no rows and still recalculates; any change, from
// another client, another program or this client itself, is read at the next refresh.

#include "TableFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dbtest;

// Each test below runs once per backend in BothBackends, and its name carries the backend's name
// from BackendName.
TYPED_TEST_SUITE(TableTest, zt::testing::BothBackends, zt::testing::BackendName);

namespace {

// A board over the people: a calculated field that moves with a clock of the test's, the owner's pets
// as a detail table, and an owner lookup of its own.
struct Board {
    // people is the board's master table, pets follows its current person as a detail, and owners
    // serves as its lookup source.
    std::unique_ptr<TTable> people, pets, owners;
    // pets reads the current person of people through this source, so the source has to be given
    // its data set before pets opens.
    TDataSource peopleSource;
    TField *label = nullptr;
    // The handler writes this clock into every label, so a refresh that read no rows still shows
    // whether it recalculated: the second tick gives "Ames@2".
    int clock = 0;
};

}  // namespace

TYPED_TEST(TableTest, ARefreshWithNothingChangedReadsNoRowsButEveryChangeIsRead) {
    this->storeAmesAndBell();
    Board board;
    board.owners = this->openOwners(this->a.get());
    board.people = this->people(this->a.get());
    // The calculated field is added before Open, together with the handler below.
    board.label = board.people->AddCalcField(QStringLiteral("Label"), FieldType::String, 20);
    board.people->OnCalcFields = [&](TTable &t) {
        board.label->SetAsString(t.FieldByName(QStringLiteral("Name"))->AsString() + QLatin1Char('@') + QString::number(board.clock));
    };
    // With owners registered as a lookup source, the board's refresh also checks the owners'
    // change count, in the same single round trip.
    board.people->AddLookupSource(board.owners.get());
    board.people->Open();
    board.peopleSource.SetDataSet(board.people.get());
    board.pets = this->pets(this->a.get());
    // pets keeps only the rows whose Id matches the current person's Id; after Open the current
    // person is the first row, Ames with Id 1.
    board.pets->SetMasterSource(&board.peopleSource);
    board.pets->SetMasterFields(QStringLiteral("Id"));
    board.pets->Open();
    auto writerA = this->pets(this->a.get());
    writerA->Open();
    // Rex belongs to owner 1, so it shows in the detail while Ames (later Abel) is current.
    this->appendPet(*writerA, 1, QStringLiteral("Rex"));

    auto b = this->client();
    auto peopleB = this->people(b.get());
    peopleB->Open();
    auto petsB = this->pets(b.get());
    petsB->Open();

    auto labels = [&] { return this->shownTexts(*board.people, *board.label); };
    auto petNames = [&] { return this->shownTexts(*board.pets, *board.pets->FieldByName(QStringLiteral("PetName"))); };
    // A tick: the clock moves, the board is refreshed; returns the rows it read.
    auto tick = [&] {
        ++board.clock;
        // Traffic is reset first so that rowsRead and roundTrips count only this one refresh.
        this->a->ResetTraffic();
        board.people->Refresh();
        return this->a->Traffic().rowsRead;
    };
    // This first tick takes in Rex, appended through writerA, and sets the clock to 1, so the
    // quiet tick below starts from a settled board.
    tick();

    // This is an ASSERT because every later check relies on a board that reads nothing when
    // nothing changed.
    ASSERT_EQ(tick(), 0u) << "nothing changed";
    EXPECT_EQ(this->a->Traffic().roundTrips, 1u) << "one read of every change count serves the board, its lookup and its detail";
    EXPECT_EQ(labels(), (QStringList{QStringLiteral("Ames@2"), QStringLiteral("Bell@2")})) << "recalculated all the same";
    EXPECT_EQ(petNames(), QStringList{QStringLiteral("Rex")});

    auto editPerson = [](TTable &t, const QString &name, const QString &newName) {
        ASSERT_TRUE(t.FindKey({name}));
        t.Edit();
        t.FieldByName(QStringLiteral("Name"))->SetAsString(newName);
        t.Post();
    };
    // Each change lists its labels with a %1 placeholder, because the clock value differs after
    // each tick; pets holds the detail rows expected for the first person.
    struct Change {
        const char *what;
        std::function<void()> make;
        QStringList labels, pets;
    };
    const std::vector<Change> changes = {
        {"another client adds a person",
         [&] { this->appendPerson(*peopleB, QStringLiteral("Cole"), QString(), 3); },
         {QStringLiteral("Ames@%1"), QStringLiteral("Bell@%1"), QStringLiteral("Cole@%1")}, {QStringLiteral("Rex")}},
        {"another client renames one",
         [&] { editPerson(*peopleB, QStringLiteral("Bell"), QStringLiteral("Berg")); },
         {QStringLiteral("Ames@%1"), QStringLiteral("Berg@%1"), QStringLiteral("Cole@%1")}, {QStringLiteral("Rex")}},
        {"another program deletes one",
         [&] { ASSERT_EQ(this->runSql(QStringLiteral("DELETE FROM \"person\" WHERE \"Id\" = 3")), QString()); },
         {QStringLiteral("Ames@%1"), QStringLiteral("Berg@%1")}, {QStringLiteral("Rex")}},
        {"another client adds a pet of the current person",
         [&] { this->appendPet(*petsB, 1, QStringLiteral("Tom")); },
         {QStringLiteral("Ames@%1"), QStringLiteral("Berg@%1")}, {QStringLiteral("Rex"), QStringLiteral("Tom")}},
        {"another table of this client renames a person",
         [&] {
             // A second table on connection a makes the change come from this client, but not
             // through the board.
             auto mine = this->people(this->a.get());
             mine->Open();
             editPerson(*mine, QStringLiteral("Ames"), QStringLiteral("Abel"));
         },
         {QStringLiteral("Abel@%1"), QStringLiteral("Berg@%1")}, {QStringLiteral("Rex"), QStringLiteral("Tom")}},
        {"another table of this client deletes a pet",
         [&] {
             // writerA is refreshed first, because its rows are stale after the earlier changes;
             // its key is the owner followed by the pet name.
             writerA->Refresh();
             ASSERT_TRUE(writerA->FindKey({1, QStringLiteral("Rex")}));
             writerA->Delete();
         },
         {QStringLiteral("Abel@%1"), QStringLiteral("Berg@%1")}, {QStringLiteral("Tom")}},
        {"the board's own change, rolled back",
         [&] {
             // The board edits Berg into Zorn in its own buffer and the server then discards it;
             // the labels go back to Berg, but the next tick must still read rows so that Zorn
             // leaves the board.
             this->a->StartTransaction();
             editPerson(*board.people, QStringLiteral("Berg"), QStringLiteral("Zorn"));
             this->a->Rollback();
         },
         {QStringLiteral("Abel@%1"), QStringLiteral("Berg@%1")}, {QStringLiteral("Tom")}},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        // A failed ASSERT inside make returns only from that lambda, so the loop checks for it and
        // stops here.
        if (::testing::Test::HasFatalFailure()) return;
        // Going back to the first person (Abel or Ames, Id 1) makes the detail show owner 1's
        // pets.
        board.people->First();
        EXPECT_GT(tick(), 0u) << "the change is read";
        QStringList expected;
        // The labels are filled in after the tick: with clock 5, "Abel@%1" becomes "Abel@5".
        for (const QString &label : change.labels) expected << label.arg(board.clock);
        EXPECT_EQ(labels(), expected);
        EXPECT_EQ(petNames(), change.pets);
        // A second tick must read nothing, so a change is read only once and does not leave the
        // board re-reading.
        EXPECT_EQ(tick(), 0u) << "and nothing more after it";
        expected.clear();
        for (const QString &label : change.labels) expected << label.arg(board.clock);
        EXPECT_EQ(labels(), expected);
        EXPECT_EQ(petNames(), change.pets);
    }
}

// A lookup table whose rows are unchanged keeps them, while the table that reads it is read again after
// its own change: the lookup values come from what the lookup holds.
TYPED_TEST(TableTest, AnUnchangedRefreshFollowsALookupTablesChange) {
    this->storeAmesAndBell();
    auto owners = this->openOwners(this->a.get());
    auto pets = this->pets(this->a.get());
    // The pets get an owner-name lookup field that draws its values from owners.
    TField *ownerName = this->addOwnerName(*pets, *owners);
    pets->Open();
    this->appendPet(*pets, 1, QStringLiteral("Rex"));
    // This refresh takes in Rex before the traffic count starts, so the count below holds only
    // what the owner rename causes.
    pets->Refresh();
    auto b = this->client();
    auto peopleB = this->people(b.get());
    peopleB->Open();
    ASSERT_TRUE(peopleB->FindKey({QStringLiteral("Ames")}));
    peopleB->Edit();
    peopleB->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Abel"));
    peopleB->Post();
    this->a->ResetTraffic();
    pets->Refresh();
    EXPECT_EQ(pets->TextAt(0, *ownerName), QStringLiteral("Abel"));
    // The two rows read are the two owners, Abel and Bell; Rex's row is not read again, and its
    // owner name still comes out as Abel.
    EXPECT_EQ(this->a->Traffic().rowsRead, 2u) << "the owners read again, the pets not";
}

// A table that keeps its current calculated fields calculates a row whole only when the row, or a table its
// calculation looks up, changed since the row's last calculation; otherwise the handler only moves what
// follows the clock, and the kept fields stay as they were.
TYPED_TEST(TableTest, KeptCalculatedFieldsAreCalculatedWholeOnlyAfterAChange) {
    this->storeAmesAndBell();
    auto owners = this->openOwners(this->a.get());
    auto board = this->pets(this->a.get());
    TField *line = board->AddCalcField(QStringLiteral("Line"), FieldType::String, 20);
    TField *clock = board->AddCalcField(QStringLiteral("Clock"), FieldType::Integer);
    TField *petName = board->FieldByName(QStringLiteral("PetName"));
    int now = 0;
    // The handler adds a pet's name here each time it calculates that row whole; the list is
    // cleared before each refresh.
    QStringList whole;  // the pets calculated whole
    board->OnCalcFields = [&](TTable &t) {
        // The clock is set before the early return, so even a row whose kept fields are current
        // shows the new time.
        clock->SetAsInteger(now);
        if (t.CalcFieldsCurrent()) return;
        whole << petName->AsString();
        // This FindKey moves the owners table's current row, and the Name read next depends on it;
        // an owner that is not found shows as "?".
        const bool found = owners->FindKey({t.FieldByName(QStringLiteral("Owner"))->AsInteger()});
        line->SetAsString(petName->AsString() + QStringLiteral(" of ") +
                          (found ? owners->FieldByName(QStringLiteral("Name"))->AsString() : QStringLiteral("?")));
    };
    board->AddLookupSource(owners.get());
    // This setting is made before Open; without it, CalcFieldsCurrent would give the handler no
    // reason to skip.
    board->SetKeepCurrentCalcFields(true);
    board->Open();
    this->appendPet(*board, 1, QStringLiteral("Rex"));
    this->appendPet(*board, 2, QStringLiteral("Tom"));
    // After this refresh both pets are calculated, so the first step, "nothing changed", expects
    // no pet to be calculated whole.
    board->Refresh();

    auto b = this->client();
    auto renameOwner = [&](const QString &from, const QString &to) {
        // Each rename opens a new table on client b, so the change always arrives from another
        // client.
        auto peopleB = this->people(b.get());
        peopleB->Open();
        ASSERT_TRUE(peopleB->FindKey({from}));
        peopleB->Edit();
        peopleB->FieldByName(QStringLiteral("Name"))->SetAsString(to);
        peopleB->Post();
    };
    struct Step {
        const char *what;
        std::function<void()> change;
        QStringList whole, lines;
    };
    // An owner rename calculates both pets whole, even Tom, whose owner kept the name Bell; a
    // cancelled edit calculates only the edited row whole, and InvalidateCalcFields calculates
    // every row whole.
    const std::vector<Step> steps = {
        {"nothing changed", [] {}, {}, {QStringLiteral("Rex of Ames"), QStringLiteral("Tom of Bell")}},
        {"another client renamed an owner", [&] { renameOwner(QStringLiteral("Ames"), QStringLiteral("Abel")); },
         {QStringLiteral("Rex"), QStringLiteral("Tom")}, {QStringLiteral("Rex of Abel"), QStringLiteral("Tom of Bell")}},
        {"another program renamed a pet",
         [&] { ASSERT_EQ(this->runSql(QStringLiteral("UPDATE \"pet\" SET \"PetName\" = 'Max' WHERE \"PetName\" = 'Rex'")), QString()); },
         {QStringLiteral("Max"), QStringLiteral("Tom")}, {QStringLiteral("Max of Abel"), QStringLiteral("Tom of Bell")}},
        {"a pet's edit here, cancelled",
         [&] {
             // The row found here is Tom's, owner 2; the edit is cancelled, so Tom is calculated
             // whole again with its old name.
             ASSERT_TRUE(board->FindKey({2}));
             board->Edit();
             petName->SetAsString(QStringLiteral("Tim"));
             board->Cancel();
         },
         {QStringLiteral("Tom")}, {QStringLiteral("Max of Abel"), QStringLiteral("Tom of Bell")}},
        {"the handler's own input changed", [&] { board->InvalidateCalcFields(); },
         {QStringLiteral("Max"), QStringLiteral("Tom")}, {QStringLiteral("Max of Abel"), QStringLiteral("Tom of Bell")}},
        {"nothing changed since", [] {}, {}, {QStringLiteral("Max of Abel"), QStringLiteral("Tom of Bell")}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        if (::testing::Test::HasFatalFailure()) return;
        // now is moved before the refresh, so every row's Clock must equal it afterwards.
        ++now;
        whole.clear();
        board->Refresh();
        EXPECT_EQ(whole, step.whole);
        EXPECT_EQ(this->shownTexts(*board, *line), step.lines);
        // Both rows show the new clock, so the handler ran for every row, including those whose
        // Line was kept.
        EXPECT_EQ(this->shownTexts(*board, *clock), (QStringList{QString::number(now), QString::number(now)}));
    }
}
