/*
 * Creates the person, pet and settings tables on each backend of the typed suite, and gives tests
 * ways to open table components on them and to fill and read those components. SetUp runs the
 * backend fixture's setup first and stops if that failed fatally. It then creates all three tables
 * through the first client, a, and gives settings one row with Counter 1. client() opens a new
 * connection and defines the same three tables on it, so every client knows them before a
 * component opens. runSql works outside the table layer on a named connection of its own, as
 * another program would. The static helpers only work through components the caller has already
 * opened.
 */
#pragma once
// Small test tables (people, their pets, a one-row settings table) on one backend, with helpers to fill
// them and to open table components on any client.

#include "DatabaseTestBackends.h"

#include "db/DataSource.h"
#include "db/Table.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <memory>
#include <vector>

namespace dbtest {

using namespace zt::db;

// Name holds 10 characters and First holds 8; tests that cut text check against these sizes.
// ByName orders by Name and then First, and people() uses it by default.
inline TableDef personDef() {
    return {QStringLiteral("person"),
            {{QStringLiteral("Name"), FieldType::String, 10},
             {QStringLiteral("First"), FieldType::String, 8},
             {QStringLiteral("Id"), FieldType::Integer, 0},
             {QStringLiteral("Age"), FieldType::Integer, 0},
             {QStringLiteral("Active"), FieldType::Boolean, 0},
             {QStringLiteral("Seen"), FieldType::DateTime, 0},
             {QStringLiteral("Notes"), FieldType::Memo, 0}},
            {{QStringLiteral("ByName"), {QStringLiteral("Name"), QStringLiteral("First")}},
             {QStringLiteral("ById"), {QStringLiteral("Id")}},
             {QStringLiteral("ByAge"), {QStringLiteral("Age")}}}};
}

// The only index has the same name as its first column and keys on Owner and then PetName, so a
// search with one value matches on Owner alone.
inline TableDef petDef() {
    return {QStringLiteral("pet"),
            {{QStringLiteral("Owner"), FieldType::Integer, 0}, {QStringLiteral("PetName"), FieldType::String, 10}},
            {{QStringLiteral("Owner"), {QStringLiteral("Owner"), QStringLiteral("PetName")}}}};
}

// A table read in its natural order, like an office's single settings record.
inline TableDef settingsDef() {
    // There is no index, so a component has no index name to set and reads the table in natural
    // order.
    return {QStringLiteral("settings"), {{QStringLiteral("Counter"), FieldType::Integer, 0}}, {}};
}

// Adds the same columns, types and sizes as personDef, in the same order.
inline void addPersonFields(TTable &t) {
    t.AddField(QStringLiteral("Name"), FieldType::String, 10);
    t.AddField(QStringLiteral("First"), FieldType::String, 8);
    t.AddField(QStringLiteral("Id"), FieldType::Integer);
    t.AddField(QStringLiteral("Age"), FieldType::Integer);
    t.AddField(QStringLiteral("Active"), FieldType::Boolean);
    t.AddField(QStringLiteral("Seen"), FieldType::DateTime);
    t.AddField(QStringLiteral("Notes"), FieldType::Memo);
}

template <typename BackendT>
class TableTest : public zt::testing::BackendTest<BackendT> {
protected:
    void SetUp() override {
        zt::testing::BackendTest<BackendT>::SetUp();
        // After a fatal failure in the base setup there is no usable backend, so nothing below
        // should run.
        if (this->HasFatalFailure()) return;
        a = client();
        a->EnsureTable(personDef());
        a->EnsureTable(petDef());
        // Settings gets its single row here. The natural-order locking test expects Counter to
        // start at 1.
        a->EnsureTable(settingsDef(), {{{QStringLiteral("Counter"), 1}}});
    }

    // A client with the test tables known.
    std::unique_ptr<TDatabase> client() {
        // Each call opens a separate connection, so two clients made here are separate lock
        // holders against each other.
        auto db = this->connect();
        db->DefineTable(personDef());
        db->DefineTable(petDef());
        db->DefineTable(settingsDef());
        return db;
    }

    // The component is returned unopened, so callers can still change the index, read-only state
    // or fields before Open.
    std::unique_ptr<TTable> people(TDatabase *db, const QString &index = QStringLiteral("ByName")) {
        auto t = std::make_unique<TTable>(db);
        t->SetTableName(QStringLiteral("person"));
        t->SetIndexName(index);
        addPersonFields(*t);
        return t;
    }

    std::unique_ptr<TTable> pets(TDatabase *db) {
        auto t = std::make_unique<TTable>(db);
        t->SetTableName(QStringLiteral("pet"));
        t->SetIndexName(QStringLiteral("Owner"));
        t->AddField(QStringLiteral("Owner"), FieldType::Integer);
        t->AddField(QStringLiteral("PetName"), FieldType::String, 10);
        return t;
    }

    // Runs one statement on a connection of its own, outside the table layer, as another program would.
    QString runSql(const QString &sql) {
        // Stays empty on success and otherwise holds the driver's error text, so callers compare
        // the result with QString().
        QString error;
        {
            // The inner block destroys db and q before removeDatabase runs. Qt's removeDatabase
            // expects no handle to the "raw" connection to remain.
            const bool pg = this->params().backend == zt::db::Backend::Postgres;
            QSqlDatabase db = QSqlDatabase::addDatabase(pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                                        QStringLiteral("raw"));
            db.setDatabaseName(pg ? this->params().databaseName : this->params().sqlitePath);
            if (pg) {
                db.setHostName(this->params().host);
                db.setPort(this->params().port);
            }
            if (!db.open()) {
                error = db.lastError().text();
            } else {
                QSqlQuery q(db);
                if (!q.exec(sql)) error = q.lastError().text();
            }
        }
        // Removing the connection lets the next call add "raw" under the same name.
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        return error;
    }

    // Append through Post leaves the new row posted and current. An omitted age is stored as 0.
    static void appendPerson(TTable &t, const QString &name, const QString &first, int id, int age = 0) {
        t.Append();
        t.FieldByName(QStringLiteral("Name"))->SetAsString(name);
        t.FieldByName(QStringLiteral("First"))->SetAsString(first);
        t.FieldByName(QStringLiteral("Id"))->SetAsInteger(id);
        t.FieldByName(QStringLiteral("Age"))->SetAsInteger(age);
        t.Post();
    }

    // Ames Al (1) and Bell Bo (2), stored by client a.
    void storeAmesAndBell() {
        // Uses the default ByName index. The component goes away at return, so the two rows remain
        // only on the server.
        auto t = people(a.get());
        t->Open();
        appendPerson(*t, QStringLiteral("Ames"), QStringLiteral("Al"), 1);
        appendPerson(*t, QStringLiteral("Bell"), QStringLiteral("Bo"), 2);
    }

    // The people as a read-only lookup table by Id, opened.
    std::unique_ptr<TTable> openOwners(TDatabase *db) {
        auto t = people(db, QStringLiteral("ById"));
        // Read-only, so Edit, Insert and Delete on this component throw.
        t->SetReadOnly(true);
        t->Open();
        return t;
    }

    // A pet's owner's name, looked up by the owner's Id.
    static TField *addOwnerName(TTable &pets, TTable &owners) {
        // Adds a String(10) field that matches the pet's Owner against the owners' Id and shows
        // that owner's Name.
        return pets.AddLookupField(QStringLiteral("OwnerName"), FieldType::String, 10, &owners, QStringLiteral("Owner"),
                                   QStringLiteral("Id"), QStringLiteral("Name"));
    }

    static void appendPet(TTable &t, int owner, const QString &name) {
        t.Append();
        t.FieldByName(QStringLiteral("Owner"))->SetAsInteger(owner);
        t.FieldByName(QStringLiteral("PetName"))->SetAsString(name);
        t.Post();
    }

    // The texts of one field in the rows shown, in order.
    static QStringList shownTexts(const TTable &t, const TField &field) {
        QStringList texts;
        // Counts with ShownRecordCount, so a row inserted but not yet posted is included.
        for (int i = 0; i < t.ShownRecordCount(); ++i) texts << t.TextAt(i, field);
        return texts;
    }

    // Names of the rows shown, in order, as "Name First".
    static QStringList shownNames(const TTable &t) {
        // The trimmed result drops the blank left by an empty First ("N1 " becomes "N1"), and a
        // row with neither name becomes an empty string.
        QStringList names;
        for (int i = 0; i < t.ShownRecordCount(); ++i)
            names << (t.TextAt(i, *t.FieldByName(QStringLiteral("Name"))) + QLatin1Char(' ') +
                      t.TextAt(i, *t.FieldByName(QStringLiteral("First"))))
                         .trimmed();
        return names;
    }

    static QString current(const TTable &t) {
        // Reads the current buffer, so during an edit it shows the values not yet posted.
        return (t.FieldByName(QStringLiteral("Name"))->AsString() + QLatin1Char(' ') + t.FieldByName(QStringLiteral("First"))->AsString()).trimmed();
    }

    // Set in SetUp, which creates the tables through it.
    std::unique_ptr<TDatabase> a;  // the first client
};

}  // namespace dbtest
