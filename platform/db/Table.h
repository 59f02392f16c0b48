#pragma once
// TTable: a table component over one stored table, in the shape of the platform's datasets.
//
// - Open reads the rows with one query in the order of the current index (IndexName, or the key fields
//   of IndexFieldNames; neither = the row id order), limited to the master's record when MasterSource and
//   MasterFields are set (the detail fields are the first key fields of the index). Calculated and lookup
//   fields are filled for every row fetched, in dsCalcFields state (OnCalcFields), and OnFilterRecord
//   (when Filtered) decides which rows are shown. A detail table re-reads its rows whenever its master's
//   current record changes, its lookup tables brought up to date first as at a Refresh.
// - States: Inactive, Browse, Edit, Insert, CalcFields; every operation checks the state it needs and
//   throws DatabaseError otherwise.
// - Edit takes the row's lock at the server and fails at once (RecordLockedError) when another client
//   holds it; it then re-reads the row, so the edit starts from what the server holds (a row deleted
//   meanwhile is an error). Delete takes the same lock. Post, Cancel and Delete release the lock; so does
//   the end of the connection. An Edit that fails (its calculation included) leaves no lock behind.
// - Post: data links write their controls' values (UpdateRecord), BeforePost, the required-field check
//   (Kind::RequiredField, naming the field's display label), the write, AfterPost. Once the write has
//   succeeded the table is in browse state with the lock released, whatever the calculation or AfterPost
//   then throws; that error travels on. An UPDATE or DELETE that finds its row gone is an error.
// - Refresh re-reads the rows and keeps the current row by its id (or the row at the same place when it
//   was deleted). It is skipped in edit and insert state. Read-only tables added with AddLookupSource (and
//   the lookup tables of lookup fields) are brought up to date first, so calculated and lookup fields show
//   what the server holds at that refresh. A lookup table of plain stored rows (no master, filter or
//   calculated fields) over the same stored table, with number, date-time or Boolean keys, takes its rows
//   from this table's read; another of plain stored rows is read again when the server's change count of
//   its table has moved since its last read; any other is read again. A read that fails (at its start or
//   after some rows) leaves the rows as they were. The table's own rows are not read again when the server's
//   change count of its table has not moved since they were read (and a detail's master record is the
//   same): the refresh then only recalculates (lookups, filter, calculated fields), which move with the
//   clock and with the lookup tables. A detail table re-read for the same master record is spared alike.
//   A table without a count is always read again.
// - With SetKeepCurrentCalcFields, a row whose stored values and lookup tables (those of AddLookupSource
//   and of lookup fields) have not changed since its last calculation keeps its calculated fields as that
//   calculation left them, and OnCalcFields, told so by CalcFieldsCurrent, recalculates only what moves
//   with the clock. A handler with inputs of its own calls InvalidateCalcFields when one has changed.
// - A detail table holds only its master record's rows. Before the master's current record changes (a
//   move, an insert, a delete, a refresh, a new order or filter), a detail in edit or insert state ends its
//   pending change as a move of its own would: posted when modified, else cancelled. When that post
//   fails, the master does not change and the error travels on.
// - DisableControls/EnableControls are counted: while the count is above 0 no data source is told of any
//   change; the EnableControls that brings it back to 0 tells them once that the data set changed.
// - RecordCount counts the rows read (within the master's record), not reduced by the filter.
// - Bookmarks are row ids; GotoBookmark of a row that is gone throws.
//
// Events are plain callbacks; each public operation fires its before and after events around one step.

#include "db/DataSetState.h"
#include "db/DatabaseError.h"
#include "db/Field.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class QSqlQuery;

namespace zt::db {

class TDatabase;
class TDataSource;
class TDataLink;
class RowCells;

// The row id of a record; empty = no record.
using TBookmark = std::optional<std::int64_t>;

class TTable : public QObject {
public:
    // Without a database, Open uses TDatabase::Default().
    explicit TTable(QObject *parent = nullptr);
    explicit TTable(TDatabase *database, QObject *parent = nullptr);
    ~TTable() override;

    using Event = std::function<void(TTable &)>;
    Event BeforeOpen, AfterOpen, BeforeClose, BeforeInsert, AfterInsert, BeforeEdit, AfterEdit,
        BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, AfterScroll,
        OnCalcFields;
    std::function<void(TTable &, bool &accept)> OnFilterRecord;

    // Settings
    void SetDatabase(TDatabase *database);
    TDatabase *Database() const;
    void SetTableName(const QString &name);  // only while inactive
    const QString &TableName() const { return tableName_; }
    // Changing the index of an open table re-reads it in the new order and keeps the current row.
    void SetIndexName(const QString &name);
    const QString &IndexName() const { return indexName_; }
    void SetIndexFieldNames(const QString &fieldNames);  // "A;B"
    const QString &IndexFieldNames() const { return indexFieldNames_; }
    QStringList IndexFields() const;  // key fields of the current order
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool ReadOnly() const { return readOnly_; }
    bool CanModify() const;  // open and not read-only
    void SetMasterSource(TDataSource *source);
    TDataSource *MasterSource() const;
    void SetMasterFields(const QString &fieldNames);  // master's fields, "A;B"
    const QString &MasterFields() const { return masterFields_; }
    void SetFiltered(bool filtered);  // re-decides the rows of an open table
    bool Filtered() const { return filtered_; }
    void AddLookupSource(TTable *table);
    void SetKeepCurrentCalcFields(bool keep) { keepCurrentCalc_ = keep; }
    // In OnCalcFields: the row's calculated fields hold what its last calculation gave, from the same
    // stored values and lookup tables.
    bool CalcFieldsCurrent() const;
    // Every row's next calculation is a whole one.
    void InvalidateCalcFields();

    // Fields, in the order they are added (only while inactive).
    TField *AddField(const QString &name, FieldType type, int size = 0);
    TField *AddCalcField(const QString &name, FieldType type, int size = 0);
    TField *AddLookupField(const QString &name, FieldType type, int size, TTable *lookupDataSet,
                           const QString &keyFields, const QString &lookupKeyFields,
                           const QString &lookupResultField);
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField *Fields(int index) const;
    TField *FindField(const QString &name) const;
    TField *FieldByName(const QString &name) const;  // throws when there is none

    // Opening
    void Open();
    void Close();
    void SetActive(bool active) { active ? Open() : Close(); }
    bool Active() const { return state_ != DataSetState::Inactive; }
    DataSetState State() const { return state_; }

    // Moving (a pending edit or insert is posted first when modified, else cancelled, as the platform does)
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const;  // 1-based place of the current row among the rows shown; 0 when none

    // Key searches on the current order; a value list may hold fewer values than there are key fields.
    bool FindKey(const QVariantList &keyValues);     // exact; does not move when not found
    bool FindKey(std::initializer_list<QVariant> keyValues);  // the same, for FindKey({a, b}) without a list
    void FindNearest(const QVariantList &keyValues);  // first row at or after the values (else the last)

    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark &bookmark);
    bool BookmarkValid(const TBookmark &bookmark) const;
    void FreeBookmark(TBookmark &bookmark) { bookmark.reset(); }

    // Changing
    void Insert();  // a new row before the current one
    void Append();  // a new row at the end
    void Edit();    // on an empty table: Insert
    void Post();    // in browse state: nothing
    void Cancel();
    void Delete();  // in insert state: Cancel; a row another client deleted meanwhile is an error
    // Delete for a clean-up that several clients may run at once: a row another client deleted meanwhile
    // counts as deleted. A row another client holds is still an error.
    void DeleteIfPresent();
    void Refresh();
    // The server's change count of this table when its rows were last read; empty before a read, and for
    // a table whose count the server does not keep. A caller that keeps it sees whether later reads moved.
    std::optional<std::int64_t> ReadAtChangeCount() const;
    // In edit state: writes the field's value to the server at once, as a statement of its own (or of the
    // open transaction), and keeps the edit and its lock. The written value is the row's from then on: a
    // Cancel keeps it, and the Post writes it only when it changed again.
    void WriteField(const TField &field);
    bool Modified() const { return modified_; }
    void UpdateRecord();  // data links write their controls' values

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // Rows shown, for grids: count, current place (0-based, -1 when none), values of any row.
    int ShownRecordCount() const;
    int CurrentShownIndex() const;
    void MoveToShown(int index);
    QVariant ValueAt(int shownIndex, const TField &field) const;
    QString TextAt(int shownIndex, const TField &field) const;

    // For fields, data sources and links.
    QVariant fieldValue(const TField &field) const;
    // The current record's values where they are held (no copy; the field's own is at its index); null
    // when there is no record.
    const RowCells *fieldCells(const TField &field) const;
    void setFieldValue(const TField &field, QVariant value);
    // The result field of the first row read whose key fields hold the values (null when none).
    QVariant lookupValue(const QStringList &keyFields, const QVariantList &values, const QString &resultField) const;
    // The values of resultFields in the first row read whose field holds the value (empty when none).
    QVariantList lookupRow(const QString &field, const QVariant &value, const QStringList &resultFields) const;
    void addDataSource(TDataSource *source);
    void removeDataSource(TDataSource *source);
    void databaseClosing();
    void forgetChangeCount();  // after a transaction that did not commit

private:
    struct Row;
    struct Impl;
    std::unique_ptr<Impl> d_;

    QString tableName_, indexName_, indexFieldNames_, masterFields_;
    bool readOnly_ = false;
    bool filtered_ = false;
    bool keepCurrentCalc_ = false;
    std::vector<std::unique_ptr<TField>> fields_;
    DataSetState state_ = DataSetState::Inactive;
    bool eof_ = true, bof_ = true, modified_ = false;
    int disableCount_ = 0;

    void notify(DataEvent event, TField *field = nullptr);
    void checkActive() const;
    void checkCanModify() const;
    void checkBrowseMode();
    // The detail tables' pending changes, before this table's record changes: ended, or dropped.
    void endDetailEdits(bool discard = false);
    void changeOrder(const QString &indexName, const QString &fieldNames);
    void fetch();  // reads the rows; filterAndCalc then decides and calculates them
    bool canTakeRowsFrom(const TTable &other) const;
    void takeRowsFrom(const TTable &other);
    void sortRows();
    void refreshAsLookup();
    // The server's change count of this table now (inside a refresh, from its one read of all counts);
    // empty when the server keeps none for it.
    std::optional<std::int64_t> changeCountOn(TDatabase &db) const;
    bool plainRows() const;
    void filterAndCalc();
    // inputsNoted: the lookup tables' changes are noted already (once for a whole pass).
    void calculate(Row &row, bool inputsNoted = false);
    void noteCalcInputs();
    void computeLookups(Row &row, const TField *changedKey = nullptr, std::vector<TField *> *changed = nullptr);
    Row *currentRow() const;
    void moveTo(int index);
    void placeRow(Row *row);
    void relocate(std::int64_t id, int fallback);
    std::exception_ptr dropEdit();
    void deleteRow(bool goneCountsAsDeleted);
    void closeSilently();
    void settle(DataSetState state);
    void setLookupKeys(const TField &field, const QVariant &value);
    void masterChanged(bool force);
    QVariantList masterValues(bool &usable) const;
    bool findKey(const QVariant *keyValues, qsizetype count);
    int lowerBound(const QVariant *keys, qsizetype count, const std::vector<int> &keyIndexes) const;
    const std::vector<int> &keyFieldIndexes() const;
    int compareRows(const Row &a, const Row &b, const std::vector<int> &keyIndexes) const;
    QString selectSql(const QString &where) const;
    void readRow(Row &row, const QSqlQuery &query) const;
};

}  // namespace zt::db
