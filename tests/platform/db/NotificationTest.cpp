// What data sources, data links and detail tables are told, and when: the one ordered stream of changes
// that data-aware controls and the owner's handlers see.

#include "TableFixture.h"

#include "db/DataLink.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dbtest;

// Each TYPED_TEST below runs once per backend, named through BackendName.
TYPED_TEST_SUITE(TableTest, zt::testing::BothBackends, zt::testing::BackendName);

namespace {

// This gives each DataSetState a readable name for the event log.
const char *stateName(DataSetState s) {
    switch (s) {
    case dsInactive: return "Inactive";
    case dsBrowse: return "Browse";
    case dsEdit: return "Edit";
    case dsInsert: return "Insert";
    case dsCalcFields: return "CalcFields";
    }
    // Only a value outside the listed states reaches this line.
    return "?";
}

// Records a data source's notices as "data:*" (record or rows), "data:<field>" and "state:<state>".
struct SourceLog {
    // Notices are kept in the order they arrive, since the tests compare exact sequences.
    QStringList events;
    // The handlers capture this and replace any already set on the source, so the log must stay
    // alive as long as the source can still fire.
    explicit SourceLog(TDataSource &ds) {
        // A null field means the whole record or the row set changed, not one field.
        ds.OnDataChange = [this](TDataSource &, TField *f) {
            events << (f ? QStringLiteral("data:") + f->FieldName() : QStringLiteral("data:*"));
        };
        ds.OnStateChange = [this](TDataSource &s) { events << QStringLiteral("state:") + QString::fromLatin1(stateName(s.State())); };
    }
    // take returns the notices so far and clears them, so each expectation sees only what happened
    // since the previous take.
    QStringList take() { return std::exchange(events, {}); }
};

}  // namespace

TYPED_TEST(TableTest, DataSourceTellsRecordFieldAndStateChangesApart) {
    auto t = this->people(this->a.get());
    TDataSource ds;
    ds.SetDataSet(t.get());
    SourceLog log(ds);
    t->Open();
    // Opening reports the new state before the first record.
    EXPECT_EQ(log.take(), (QStringList{QStringLiteral("state:Browse"), QStringLiteral("data:*")}));
    this->appendPerson(*t, QStringLiteral("A"), QString(), 1);
    this->appendPerson(*t, QStringLiteral("B"), QString(), 2);
    // The append notices are discarded, because this test checks only what follows.
    log.take();

    t->First();
    // Moving to another row gives one record notice and no state notice.
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("data:*")});
    t->Edit();
    t->FieldByName(QStringLiteral("Age"))->SetAsInteger(3);
    t->Post();
    // Edit reports the state and then a record refresh. Setting Age reports only that field, and
    // Post reports Browse followed by the record.
    EXPECT_EQ(log.take(), (QStringList{QStringLiteral("state:Edit"), QStringLiteral("data:*"), QStringLiteral("data:Age"),
                                       QStringLiteral("state:Browse"), QStringLiteral("data:*")}));
    t->Prior();  // already on the first row: nothing moves, nothing is told
    EXPECT_TRUE(log.take().isEmpty());

    // Disabling the source reports Inactive even though the table stays open, and moves made while
    // it is disabled report nothing.
    ds.SetEnabled(false);
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("state:Inactive")});
    t->Next();
    EXPECT_TRUE(log.take().isEmpty());
    ds.SetEnabled(true);
    // Re-enabling reports the table's real state, without an extra record notice.
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("state:Browse")});
    t->Close();
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("state:Inactive")});
}

// The owner frees its tables before its data sources; by then its handlers, its own members, are gone.
TYPED_TEST(TableTest, DataSourceTellsNothingToAnOwnerBeingDestroyed) {
    // Without an owner, a source whose table is freed is told that it went inactive.
    {
        // This block has no owner, so the table is freed while its source lives on.
        TDataSource ds;
        auto t = this->people(this->a.get());
        ds.SetDataSet(t.get());
        t->Open();
        SourceLog log(ds);
        // Freeing the open table makes the source report that it went inactive.
        t.reset();
        EXPECT_EQ(log.take(), QStringList{QStringLiteral("state:Inactive")});
    }
    // The table and the source are both children of one QObject, so deleting it frees both.
    auto *owner = new QObject;
    TTable *t = this->people(this->a.get()).release();
    t->setParent(owner);
    auto *ds = new TDataSource(owner);
    ds->SetDataSet(t);
    t->Open();
    SourceLog log(*ds);
    // The log outlives the owner here, so an empty log shows that no handler was called during the
    // teardown.
    delete owner;
    EXPECT_TRUE(log.take().isEmpty());
}

// DisableControls nests: the sources are told nothing until as many EnableControls calls have
// brought the count back to zero.
TYPED_TEST(TableTest, DisabledControlsAreToldOnceWhenTheCountReturnsToZero) {
    auto t = this->people(this->a.get());
    TDataSource ds;
    ds.SetDataSet(t.get());
    t->Open();
    for (int i = 1; i <= 3; ++i) this->appendPerson(*t, QStringLiteral("N%1").arg(i), QString(), i);
    SourceLog log(ds);
    int scrolls = 0;
    t->AfterScroll = [&](TTable &) { ++scrolls; };

    t->DisableControls();
    t->DisableControls();
    // Walking every row and editing one while disabled must leave the sources silent.
    for (t->First(); !t->Eof(); t->Next()) {
    }
    t->Edit();
    t->FieldByName(QStringLiteral("Age"))->SetAsInteger(9);
    t->Post();
    // The first enable leaves the count at one, so nothing is told yet.
    t->EnableControls();
    EXPECT_TRUE(log.take().isEmpty()) << "still disabled once";
    EXPECT_TRUE(t->ControlsDisabled());
    t->EnableControls();
    // Reaching zero gives a single record notice, not one per move, edit or post made while
    // disabled.
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("data:*")});
    EXPECT_GT(scrolls, 0) << "the table's own events still run";
    t->EnableControls();  // one too many: nothing
    EXPECT_TRUE(log.take().isEmpty());

    // A state left changed while disabled is told at the end, before the data change.
    t->DisableControls();
    // The table goes from Browse to Edit while the controls are disabled.
    t->Edit();
    t->EnableControls();
    // The state notice comes first, so a control sees the new state before it repaints the record.
    EXPECT_EQ(log.take(), (QStringList{QStringLiteral("state:Edit"), QStringLiteral("data:*")}));
    // Cancel returns the table to Browse before teardown.
    t->Cancel();
}

// The three link handlers stand in for a data-aware control: one shows the field, one reacts to
// editing, one writes the control's text back.
TYPED_TEST(TableTest, DataLinkEditsAndWritesItsFieldBeforePost) {
    auto t = this->people(this->a.get());
    TDataSource ds;
    ds.SetDataSet(t.get());
    TDataLink link;
    int shown = 0, editingChanges = 0;
    QString controlText;
    // On each data change the link's field is copied into the control text, or the text is cleared
    // when there is no field.
    link.OnDataChange = [&] {
        ++shown;
        controlText = link.Field() ? link.Field()->AsString() : QString();
    };
    link.OnEditingChange = [&] { ++editingChanges; };
    // On update the control text is written back into the link's field.
    link.OnUpdateData = [&] { link.Field()->SetAsString(controlText); };
    // The field name is set before the source, and the link stays inactive until the table opens.
    link.SetFieldName(QStringLiteral("Name"));
    link.SetDataSource(&ds);
    EXPECT_FALSE(link.Active());
    t->Open();
    EXPECT_TRUE(link.Active());
    this->appendPerson(*t, QStringLiteral("Old"), QString(), 1);
    // The appended row's Name reaches the control through OnDataChange.
    EXPECT_EQ(controlText, QStringLiteral("Old"));

    shown = 0;
    t->Edit();
    t->FieldByName(QStringLiteral("Age"))->SetAsInteger(5);
    EXPECT_EQ(shown, 1) << "told of the record change at Edit, not of another field's change";
    t->Cancel();

    // With AutoEdit off, the link cannot put the table into Edit.
    ds.SetAutoEdit(false);
    EXPECT_FALSE(link.Edit()) << "without AutoEdit typing does not start an edit";
    EXPECT_EQ(t->State(), dsBrowse);
    ds.SetAutoEdit(true);
    editingChanges = 0;
    // With AutoEdit on, link.Edit starts the edit and reports one editing change.
    EXPECT_TRUE(link.Edit());
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_EQ(editingChanges, 1);
    controlText = QStringLiteral("Typed");
    // Modified marks the control as changed, which is what makes Post ask the link for its data.
    link.Modified();
    t->Post();  // the link writes the control's text first
    EXPECT_EQ(t->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Typed"));
    // The end of the edit at Post is the second editing change.
    EXPECT_EQ(editingChanges, 2);

    // A second client reads the row, which shows the typed name was stored at the server.
    auto b = this->client();
    auto tb = this->people(b.get());
    tb->Open();
    EXPECT_EQ(tb->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Typed"));

    // An unmodified link writes nothing.
    link.OnUpdateData = [&] { ADD_FAILURE() << "wrote an untouched control"; };
    // The previous Post cleared the modified mark, so this Edit and Post must not call
    // OnUpdateData.
    t->Edit();
    t->Post();

    // A read-only table makes the link refuse both CanModify and Edit.
    t->SetReadOnly(true);
    EXPECT_FALSE(link.CanModify());
    EXPECT_FALSE(link.Edit());
}

TYPED_TEST(TableTest, DetailFollowsItsMasterRecord) {
    // Ordering people by Id makes First the record with Id 1 and Next the one with Id 2.
    auto people = this->people(this->a.get(), QStringLiteral("ById"));
    people->Open();
    this->appendPerson(*people, QStringLiteral("One"), QString(), 1);
    this->appendPerson(*people, QStringLiteral("Two"), QString(), 2);
    auto pets = this->pets(this->a.get());
    pets->Open();
    // The pet with owner 3 has no person record, so no master ever shows it.
    for (auto [owner, name] : {std::pair{1, "Rex"}, {2, "Tom"}, {1, "Ace"}, {2, "Kit"}, {3, "Stray"}})
        this->appendPet(*pets, owner, QString::fromLatin1(name));
    // The detail is closed before its master link is set and reopened with the master on its first
    // record.
    pets->Close();
    TDataSource dsPeople;
    dsPeople.SetDataSet(people.get());
    pets->SetMasterSource(&dsPeople);
    pets->SetMasterFields(QStringLiteral("Id"));
    people->First();
    pets->Open();
    // The names are listed in the detail table's own order, which sorts them by name within an
    // owner.
    auto petNames = [&] { return this->shownTexts(*pets, *pets->FieldByName(QStringLiteral("PetName"))); };
    EXPECT_EQ(petNames(), (QStringList{QStringLiteral("Ace"), QStringLiteral("Rex")}));
    people->Next();
    EXPECT_EQ(petNames(), (QStringList{QStringLiteral("Kit"), QStringLiteral("Tom")}));
    // RecordCount counts only the current master's rows: 2 of the 5 stored.
    EXPECT_EQ(pets->RecordCount(), 2);

    // A new detail row belongs to the master's record before AfterInsert runs.
    int ownerSeen = 0;
    // The handler reads Owner inside AfterInsert, so it sees whether the master key was filled in
    // first.
    pets->AfterInsert = [&](TTable &t) { ownerSeen = t.FieldByName(QStringLiteral("Owner"))->AsInteger(); };
    pets->Insert();
    EXPECT_EQ(ownerSeen, 2);
    pets->FieldByName(QStringLiteral("PetName"))->SetAsString(QStringLiteral("Bo"));
    pets->Post();
    // Bo is posted under owner 2 and joins that record's rows.
    EXPECT_EQ(petNames(), (QStringList{QStringLiteral("Bo"), QStringLiteral("Kit"), QStringLiteral("Tom")}));

    // While the master's controls are disabled its detail stays put; it catches up once at the end.
    TDataSource dsPets;
    // A separate source on the detail logs what its controls would be told.
    dsPets.SetDataSet(pets.get());
    SourceLog log(dsPets);
    people->DisableControls();
    // The master moves through all its records while disabled, and the detail does not follow.
    for (people->First(); !people->Eof(); people->Next()) {
    }
    people->First();
    EXPECT_TRUE(log.take().isEmpty());
    // The detail still shows the three rows of record Two.
    EXPECT_EQ(petNames().size(), 3);
    people->EnableControls();
    // Enabling brings the detail to record One with a single record notice.
    EXPECT_EQ(petNames(), (QStringList{QStringLiteral("Ace"), QStringLiteral("Rex")}));
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("data:*")});

    // The master's refresh re-reads its detail: another client's new row shows.
    auto b = this->client();
    auto petsB = this->pets(b.get());
    petsB->Open();
    petsB->Append();
    petsB->FieldByName(QStringLiteral("Owner"))->SetAsInteger(1);
    petsB->FieldByName(QStringLiteral("PetName"))->SetAsString(QStringLiteral("Max"));
    petsB->Post();
    // Refreshing the master also re-reads its detail.
    people->Refresh();
    EXPECT_EQ(petNames(), (QStringList{QStringLiteral("Ace"), QStringLiteral("Max"), QStringLiteral("Rex")}));

    // No master record: no detail rows.
    people->Close();
    // With the master closed, the detail has no rows.
    EXPECT_TRUE(pets->IsEmpty());
}

// A detail row still being typed when its master's record changes is ended first, as a move of the
// detail's own would end it: posted when it was changed, else dropped; dropped always when the master
// record is deleted, which would leave it stored under a record that is gone. Its rows are then the new
// master record's. A post that fails keeps the master where it was, and the detail with it.
TYPED_TEST(TableTest, ADetailEndsItsPendingRowBeforeItsMasterRecordChanges) {
    // Each case changes the master in one way. The bookmark is of the second record, Two, for the
    // GotoBookmark case.
    struct Case {
        const char *what;
        std::function<void(TTable &people, const TBookmark &two)> change;
        // For Insert this list is empty, because the new master record has no pets. Refresh and an
        // index change keep the master on One, so the list holds New with that record's pets.
        QStringList petsAfter;  // of the master's record after the change
        // This is false only for Delete, where even a typed row is dropped.
        bool typedIsStored = true;
    };
    const Case cases[] = {
        {"Next", [](TTable &p, const TBookmark &) { p.Next(); }, {"Kit", "Tom"}},
        {"FindKey", [](TTable &p, const TBookmark &) { ASSERT_TRUE(p.FindKey({2})); }, {"Kit", "Tom"}},
        {"MoveToShown", [](TTable &p, const TBookmark &) { p.MoveToShown(1); }, {"Kit", "Tom"}},
        {"GotoBookmark", [](TTable &p, const TBookmark &two) { p.GotoBookmark(two); }, {"Kit", "Tom"}},
        {"Insert", [](TTable &p, const TBookmark &) { p.Insert(); }, {}},
        {"Delete", [](TTable &p, const TBookmark &) { p.Delete(); }, {"Kit", "Tom"}, false},
        {"Refresh", [](TTable &p, const TBookmark &) { p.Refresh(); }, {"Ace", "New", "Rex"}},
        {"index change", [](TTable &p, const TBookmark &) { p.SetIndexName(QStringLiteral("ByAge")); },
         {"Ace", "New", "Rex"}},
    };
    for (const Case &c : cases) {
        // Each change runs once with a typed pending row and once with an untouched one.
        for (const bool typed : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (typed ? ", typed" : ", untouched"));
            // A transaction, rolled back at the end, lets every run start from the same rows.
            this->a->StartTransaction();
            auto people = this->people(this->a.get(), QStringLiteral("ById"));
            people->Open();
            // One has Id 1 and age 20, Two has Id 2 and age 10, so the ByAge index reverses their
            // order.
            this->appendPerson(*people, QStringLiteral("One"), QString(), 1, 20);
            this->appendPerson(*people, QStringLiteral("Two"), QString(), 2, 10);
            auto pets = this->pets(this->a.get());
            pets->Open();
            for (auto [owner, name] : {std::pair{1, "Rex"}, {2, "Tom"}, {1, "Ace"}, {2, "Kit"}})
                this->appendPet(*pets, owner, QString::fromLatin1(name));
            pets->Close();
            TDataSource dsPeople;
            dsPeople.SetDataSet(people.get());
            pets->SetMasterSource(&dsPeople);
            pets->SetMasterFields(QStringLiteral("Id"));
            // The bookmark of Two is taken, then the master goes back to One before the detail
            // opens.
            people->Next();
            const TBookmark two = people->GetBookmark();
            people->First();
            pets->Open();
            // The pending row is inserted under record One.
            pets->Insert();
            if (typed) pets->FieldByName(QStringLiteral("PetName"))->SetAsString(QStringLiteral("New"));

            c.change(*people, two);
            // After any change the detail is no longer inserting: its row was posted or dropped.
            EXPECT_EQ(pets->State(), dsBrowse);
            QStringList expected = c.petsAfter;
            // An untouched row is dropped, so it is never shown.
            if (!typed) expected.removeAll(QStringLiteral("New"));
            EXPECT_EQ(this->shownTexts(*pets, *pets->FieldByName(QStringLiteral("PetName"))), expected);
            auto stored = this->pets(this->a.get());
            stored->Open();
            // The typed row must exist under owner 1 for every change except Delete.
            EXPECT_EQ(stored->FindKey({1, QStringLiteral("New")}), typed && c.typedIsStored)
                << "stored under the first master's record";
            stored.reset();
            // The Insert case leaves the master inserting, so it is cancelled before teardown.
            if (people->State() != dsBrowse) people->Cancel();
            // The tables are freed before the rollback so that none still refers to rows being
            // undone.
            pets.reset();
            people.reset();
            this->a->Rollback();
        }
    }

    // A pending row that cannot be stored holds the master on its record.
    auto people = this->people(this->a.get(), QStringLiteral("ById"));
    people->Open();
    this->appendPerson(*people, QStringLiteral("One"), QString(), 1);
    this->appendPerson(*people, QStringLiteral("Two"), QString(), 2);
    auto pets = this->pets(this->a.get());
    TDataSource dsPeople;
    dsPeople.SetDataSet(people.get());
    pets->SetMasterSource(&dsPeople);
    pets->SetMasterFields(QStringLiteral("Id"));
    people->First();
    pets->Open();
    // BeforePost throws, so any attempt to store the pending row fails.
    pets->BeforePost = [](TTable &) { throw DatabaseError(QStringLiteral("refused")); };
    pets->Insert();
    pets->FieldByName(QStringLiteral("PetName"))->SetAsString(QStringLiteral("New"));
    // The master's move fails with the detail's error. The master stays on Id 1, and the detail
    // keeps its row with owner 1.
    EXPECT_THROW(people->Next(), DatabaseError);
    EXPECT_EQ(people->FieldByName(QStringLiteral("Id"))->AsInteger(), 1);
    EXPECT_EQ(pets->State(), dsInsert);
    EXPECT_EQ(pets->FieldByName(QStringLiteral("Owner"))->AsInteger(), 1);
    // The pending row is cancelled before the tables are freed.
    pets->Cancel();
}

TYPED_TEST(TableTest, CalculatedAndLookupFields) {
    auto owners = this->people(this->a.get(), QStringLiteral("ById"));
    // Making owners read-only is what later lets it be re-read with the table that reads it.
    owners->SetReadOnly(true);
    auto writer = this->people(this->a.get());
    writer->Open();
    this->appendPerson(*writer, QStringLiteral("Ames"), QStringLiteral("Al"), 1);
    this->appendPerson(*writer, QStringLiteral("Bell"), QStringLiteral("Bo"), 2);
    owners->Open();

    auto pets = this->pets(this->a.get());
    // OwnerName is four characters long and takes the Name of the owners row whose Id equals this
    // row's Owner.
    TField *ownerName = pets->AddLookupField(QStringLiteral("OwnerName"), FieldType::String, 4, owners.get(),
                                             QStringLiteral("Owner"), QStringLiteral("Id"), QStringLiteral("Name"));
    TField *label = pets->AddCalcField(QStringLiteral("Label"), FieldType::String, 30);
    std::vector<DataSetState> statesSeen;
    // Each call records the state, to show that calculations run in dsCalcFields.
    pets->OnCalcFields = [&](TTable &t) {
        statesSeen.push_back(t.State());
        // A calculation may search another table; it reads what that table's last refresh read.
        QString first;
        if (owners->FindKey({t.FieldByName(QStringLiteral("Owner"))->Value()})) first = owners->FieldByName(QStringLiteral("First"))->AsString();
        label->SetAsString(t.FieldByName(QStringLiteral("PetName"))->AsString() + QStringLiteral(" of ") + first);
    };
    // Registering owners as a lookup source ties its refresh to the refresh of pets.
    pets->AddLookupSource(owners.get());
    pets->Open();
    pets->Append();
    pets->FieldByName(QStringLiteral("PetName"))->SetAsString(QStringLiteral("Rex"));
    // The lookup is null while Owner is still unset.
    EXPECT_TRUE(ownerName->IsNull());
    TDataSource ds;
    ds.SetDataSet(pets.get());
    SourceLog log(ds);
    pets->FieldByName(QStringLiteral("Owner"))->SetAsInteger(1);
    EXPECT_EQ(ownerName->AsString(), QStringLiteral("Ames"));
    // Setting Owner reports that field first and then the lookup field it changed.
    EXPECT_EQ(log.take(), (QStringList{QStringLiteral("data:Owner"), QStringLiteral("data:OwnerName")}));
    pets->Post();
    // The label is calculated when the row is posted: Rex, owned by 1, whose First is Al.
    EXPECT_EQ(label->AsString(), QStringLiteral("Rex of Al"));
    pets->Append();
    pets->FieldByName(QStringLiteral("PetName"))->SetAsString(QStringLiteral("Tom"));
    // Writing a name that no owner has is refused.
    EXPECT_THROW(ownerName->SetAsString(QStringLiteral("Nobody")), DatabaseError);
    ownerName->SetAsString(QStringLiteral("Bell"));  // written through its key field
    EXPECT_EQ(pets->FieldByName(QStringLiteral("Owner"))->AsInteger(), 2);
    pets->Post();

    statesSeen.clear();
    pets->Refresh();
    // The refresh fetches two rows, and each calculation sees dsCalcFields.
    EXPECT_EQ(statesSeen, (std::vector<DataSetState>{dsCalcFields, dsCalcFields})) << "once per row fetched";
    EXPECT_EQ(pets->TextAt(1, *label), QStringLiteral("Tom of Bo"));
    // A calculated field can be written only during a calculation.
    EXPECT_THROW(label->SetAsString(QStringLiteral("x")), DatabaseError) << "browse state";
    pets->OnCalcFields = [&](TTable &t) { t.FieldByName(QStringLiteral("PetName"))->SetAsString(QStringLiteral("x")); };
    // A calculation that writes a stored field makes Refresh throw, and the table is left in
    // Browse.
    EXPECT_THROW(pets->Refresh(), DatabaseError) << "a calculation writes only calculated fields";
    EXPECT_EQ(pets->State(), dsBrowse);
    // The handler is cleared so that later refreshes run no calculation.
    pets->OnCalcFields = nullptr;

    // Another client renames an owner: the read-only lookup table is re-read with the table that reads it.
    auto b = this->client();
    auto tb = this->people(b.get());
    tb->Open();
    ASSERT_TRUE(tb->FindKey({QStringLiteral("Ames")}));
    tb->Edit();
    tb->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Zorn"));
    tb->Post();
    // Before a refresh, pets still shows the old name.
    EXPECT_EQ(pets->TextAt(0, *ownerName), QStringLiteral("Ames"));
    // owners is placed on Id 1 first, to check that its current row survives the refresh.
    ASSERT_TRUE(owners->FindKey({1}));
    pets->Refresh();
    EXPECT_EQ(pets->TextAt(0, *ownerName), QStringLiteral("Zorn"));
    EXPECT_EQ(owners->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Zorn")) << "the lookup table kept its row";
}

// A lookup table is brought up to date by the refresh of the table that reads it, whatever changed its
// rows: another client's insert, change or delete, or a program that writes to the server directly.
TYPED_TEST(TableTest, LookupTablesFollowEveryChangeAtTheServer) {
    // This stores Ames and Bell with Ids 1 and 2, which the pets of owners 1 and 2 name.
    this->storeAmesAndBell();
    auto owners = this->openOwners(this->a.get());
    auto pets = this->pets(this->a.get());
    TField *ownerName = this->addOwnerName(*pets, *owners);
    pets->Open();
    // The pet of owner 3 has no owner yet, so its lookup is empty.
    for (int owner : {1, 2, 3}) this->appendPet(*pets, owner, QStringLiteral("P%1").arg(owner));
    auto ownerNames = [&] { return this->shownTexts(*pets, *ownerName); };
    pets->Refresh();
    EXPECT_EQ(ownerNames(), (QStringList{QStringLiteral("Ames"), QStringLiteral("Bell"), QString()}));
    pets->Refresh();  // nothing changed
    EXPECT_EQ(ownerNames(), (QStringList{QStringLiteral("Ames"), QStringLiteral("Bell"), QString()}));

    auto b = this->client();
    auto other = this->people(b.get());
    other->Open();
    this->appendPerson(*other, QStringLiteral("Cole"), QStringLiteral("Cy"), 3);
    ASSERT_TRUE(other->FindKey({QStringLiteral("Ames")}));
    // Another client adds Cole as owner 3 and deletes Ames, so the next refresh shows both
    // changes.
    other->Delete();
    pets->Refresh();
    EXPECT_EQ(ownerNames(), (QStringList{QString(), QStringLiteral("Bell"), QStringLiteral("Cole")}));

    // runSql returns an empty string when the statement succeeds. This update bypasses the table
    // classes.
    ASSERT_EQ(this->runSql(QStringLiteral("UPDATE \"person\" SET \"Name\" = 'Dunn' WHERE \"Id\" = 2")), QString());
    pets->Refresh();
    EXPECT_EQ(ownerNames(), (QStringList{QString(), QStringLiteral("Dunn"), QStringLiteral("Cole")}));

    // A table whose changes the server does not count (one made before counts were kept) is read each time.
    ASSERT_EQ(this->runSql(QStringLiteral("DELETE FROM \"zt_changes\" WHERE \"table_name\" = 'person'")), QString());
    pets->Refresh();
    const bool pg = TypeParam::kind == zt::db::Backend::Postgres;
    // The trigger is named differently per backend, and PostgreSQL also needs the table it is on.
    ASSERT_EQ(this->runSql(pg ? QStringLiteral("DROP TRIGGER \"zt_person_changes\" ON \"person\"")
                              : QStringLiteral("DROP TRIGGER \"zt_person_update\"")),
              QString());
    ASSERT_EQ(this->runSql(QStringLiteral("UPDATE \"person\" SET \"Name\" = 'Eyre' WHERE \"Id\" = 3")), QString());
    pets->Refresh();
    EXPECT_EQ(ownerNames(), (QStringList{QString(), QStringLiteral("Dunn"), QStringLiteral("Eyre")}));
}

// A lookup table over the table being refreshed takes its rows from that refresh: in its own order, with
// its own current row, and already new for the calculations of the refresh.
TYPED_TEST(TableTest, ALookupTableOverTheSameTableTakesItsRowsFromTheRefresh) {
    // board uses the default order, while byId reads the same person table, read-only, in Id
    // order.
    auto board = this->people(this->a.get());
    auto byId = std::make_unique<TTable>(this->a.get());
    byId->SetTableName(QStringLiteral("person"));
    byId->SetIndexName(QStringLiteral("ById"));
    byId->SetReadOnly(true);
    byId->AddField(QStringLiteral("Id"), FieldType::Integer);
    byId->AddField(QStringLiteral("Name"), FieldType::String, 10);
    board->Open();
    // Cole has Id 30 and age 10, Ames Id 10 and age 30, Bell Id 20 and age 10.
    this->appendPerson(*board, QStringLiteral("Cole"), QString(), 30, 10);
    this->appendPerson(*board, QStringLiteral("Ames"), QString(), 10, 30);
    this->appendPerson(*board, QStringLiteral("Bell"), QString(), 20, 10);
    // The board is closed so that a calculated field and a lookup source can be added before it
    // reopens.
    board->Close();
    byId->Open();
    // byId's current row, Id 20, must be found again after the refresh.
    ASSERT_TRUE(byId->FindKey({20}));
    // Each person names an older one by age: the calculation finds that one in the lookup table.
    TField *elder = board->AddCalcField(QStringLiteral("Elder"), FieldType::String, 10);
    board->OnCalcFields = [&](TTable &t) {
        // A person's age is looked up as an Id in byId.
        if (byId->FindKey({t.FieldByName(QStringLiteral("Age"))->AsInteger()}))
            elder->SetAsString(byId->FieldByName(QStringLiteral("Name"))->AsString());
    };
    board->AddLookupSource(byId.get());
    board->Open();

    auto b = this->client();
    auto other = this->people(b.get());
    other->Open();
    this->appendPerson(*other, QStringLiteral("Dunn"), QString(), 15, 20);
    ASSERT_TRUE(other->FindKey({QStringLiteral("Ames")}));
    other->Edit();
    other->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Abel"));
    other->Post();
    ASSERT_TRUE(other->FindKey({QStringLiteral("Cole")}));
    other->Delete();
    // One refresh follows another client's insert of Dunn (Id 15, age 20), the rename of Ames to
    // Abel, and the delete of Cole.
    board->Refresh();

    QStringList elders;
    for (int i = 0; i < board->ShownRecordCount(); ++i)
        elders << board->TextAt(i, *board->FieldByName(QStringLiteral("Name"))) + QLatin1Char('>') + board->TextAt(i, *elder);
    // Abel is age 30, and no Id 30 remains, so it has no elder. Bell is age 10, giving Id 10,
    // which is Abel. Dunn is age 20, giving Id 20, which is Bell.
    EXPECT_EQ(elders, (QStringList{QStringLiteral("Abel>"), QStringLiteral("Bell>Abel"), QStringLiteral("Dunn>Bell")}));
    QStringList byIdOrder;
    ASSERT_TRUE(byId->FindKey({20})) << "the lookup table's current row is found again";
    for (byId->First(); !byId->Eof(); byId->Next()) byIdOrder << byId->FieldByName(QStringLiteral("Name"))->AsString();
    // byId lists the refreshed rows in Id order: Abel 10, Dunn 15, Bell 20.
    EXPECT_EQ(byIdOrder, (QStringList{QStringLiteral("Abel"), QStringLiteral("Dunn"), QStringLiteral("Bell")}));
}

TYPED_TEST(TableTest, FilterDecidesTheRowsShownButNotTheCount) {
    auto t = this->people(this->a.get());
    t->Open();
    for (int i = 1; i <= 4; ++i) this->appendPerson(*t, QStringLiteral("N%1").arg(i), QString(), i, i * 10);
    int minimumAge = 30;
    // The handler reads minimumAge by reference, so a new value applies at the next refresh.
    t->OnFilterRecord = [&](TTable &table, bool &accept) { accept = table.FieldByName(QStringLiteral("Age"))->AsInteger() >= minimumAge; };
    // The current row is N4, which the filter accepts, so it stays current.
    ASSERT_TRUE(t->FindKey({QStringLiteral("N4")}));
    t->SetFiltered(true);
    EXPECT_EQ(this->shownNames(*t), (QStringList{QStringLiteral("N3"), QStringLiteral("N4")}));
    EXPECT_EQ(this->current(*t), QStringLiteral("N4"));
    // RecordCount still counts all four rows, including hidden ones.
    EXPECT_EQ(t->RecordCount(), 4);
    EXPECT_FALSE(t->FindKey({QStringLiteral("N1")})) << "a hidden row is not found";
    minimumAge = 40;
    // The filter is applied again on Refresh, now hiding N3.
    t->Refresh();
    EXPECT_EQ(this->shownNames(*t), QStringList{QStringLiteral("N4")});
    t->SetFiltered(false);
    // With the filter off, all four rows show again and N4 remains current.
    EXPECT_EQ(t->ShownRecordCount(), 4);
    EXPECT_EQ(this->current(*t), QStringLiteral("N4"));
}
