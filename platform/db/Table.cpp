#include "db/Table.h"

#include "db/DataLink.h"
#include "db/DataSource.h"
#include "db/Database.h"
#include "db/DatabaseBackend.h"
#include "db/RowCells.h"
#include "db/ValueOrder.h"

#include <QPointer>
#include <QSqlQuery>
#include <QVarLengthArray>

#include <algorithm>
#include <exception>
#include <limits>
#include <tuple>

namespace zt::db {

struct TTable::Row {
    std::int64_t id = 0;  // 0 for a row not posted yet
    RowCells cells;
    // The table's calculation epoch when the calculated fields were last filled from these values; 0 once
    // the values change.
    std::uint64_t calcEpoch = 0;
};

struct TTable::Impl {
    QPointer<TDatabase> database;
    QPointer<TDatabase> openedOn;
    std::vector<std::unique_ptr<Row>> rows;  // the rows read, in index order
    // The rows of the read before: a read fills new storage (the rows held stay until it has succeeded),
    // and mostly overwrites these in place.
    std::vector<std::unique_ptr<Row>> spareRows;
    std::vector<Row *> shown;                // the rows the filter accepted (and a pending insert)
    std::unique_ptr<Row> inserting;
    int cur = -1;
    RowCells original;  // the row as it was when the edit began
    std::vector<bool> changed;
    std::int64_t lockedId = 0;
    Row *context = nullptr;  // the row being calculated or filtered
    std::vector<TDataSource *> sources;
    std::vector<QPointer<TTable>> lookupSources;
    TDataLink masterLink;
    QVariantList lastMasterValues;
    bool lastMasterUsable = false;
    DataSetState disableState = DataSetState::Inactive;
    // The key fields of the current order, found once per order (searches ask for them per row).
    std::optional<std::vector<int>> keyIndexes;
    // The data fields in select order, with their types: each row read walks this list.
    std::vector<std::pair<int, FieldType>> dataColumns;
    std::vector<int> otherColumns;  // calculated and lookup fields
    bool columnsKnown = false;
    // The first key of the rows shown, side by side, when that key is a number or a date-time: a key search
    // first narrows to that key's rows without touching the rows themselves. Built once a few searches
    // meet the same rows; dropped whenever the rows shown or their keys change.
    std::vector<double> firstKeys;
    bool firstKeysBuilt = false;
    int searchesSinceChange = 0;
    // The server's change count of the table, taken before the rows now held were read: while it has not
    // moved, the rows held are still what the server holds.
    std::optional<std::int64_t> readAtChange;
    // Raised with every change of the rows held, so that the tables that look them up can tell.
    std::uint64_t generation = 0;
    // Rows calculated in an earlier epoch are calculated whole; the generations of the lookup tables as
    // the calculations of this epoch saw them.
    std::uint64_t calcEpoch = 1;
    std::vector<std::pair<QPointer<TTable>, std::uint64_t>> calcInputs;
    void rowsChanged() {
        ++generation;
        firstKeys.clear();
        firstKeysBuilt = false;
        searchesSinceChange = 0;
    }

    // The rows held before a new read, taken aside: the new rows take them in order, so a refresh mostly
    // overwrites each row's values in place.
    struct SpareRows {
        std::vector<std::unique_ptr<Row>> rows;
        size_t next = 0;
        std::unique_ptr<Row> take() { return next < rows.size() ? std::move(rows[next++]) : std::make_unique<Row>(); }
    };
    // Starts a new read: no rows held or shown, and nothing kept that was known of the old ones.
    SpareRows startRead() {
        rowsChanged();
        readAtChange.reset();
        SpareRows spare{std::move(rows)};
        rows.clear();
        rows.reserve(spare.rows.size());
        shown.clear();
        cur = -1;
        return spare;
    }
};

namespace {

QStringList splitNames(const QString &names) {
    QStringList list;
    for (const QString &part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty()) list << part.trimmed();
    return list;
}

// Field types that are read and held alike.
FieldType storedKind(FieldType type) {
    if (type == FieldType::AutoInc) return FieldType::Integer;
    if (type == FieldType::Memo) return FieldType::String;
    return type;
}

DatabaseError RowGoneError() {
    return DatabaseError(QStringLiteral("The record was deleted by another user."), DatabaseError::Kind::RecordDeleted);
}

// One read of the change counts for a refresh and everything it brings up to date.
struct CountSnapshot {
    explicit CountSnapshot(DatabaseBackend *backend) : backend(backend) {
        if (backend) backend->beginCountSnapshot();
    }
    ~CountSnapshot() {
        if (backend) backend->endCountSnapshot();
    }
    CountSnapshot(const CountSnapshot &) = delete;
    CountSnapshot &operator=(const CountSnapshot &) = delete;
    DatabaseBackend *backend;
};

// Releases a lock on the way out of a step that failed: the step's own error is the one that travels on. A
// lock the server kept stays known as held, so the owner's next release tries again.
void unlockAfterFailure(DatabaseBackend &sql, const QString &table, std::int64_t rowId, const void *owner) {
    try {
        sql.unlock(table, rowId, owner);
    } catch (const DatabaseError &) {
    }
}

// Restores the state (and the row being calculated) however the handler ends.
template <typename RowPointer>
struct ContextGuard {
    DataSetState &state;
    DataSetState savedState;
    RowPointer &context;
    RowPointer savedContext;
    ~ContextGuard() {
        state = savedState;
        context = savedContext;
    }
};

}  // namespace

TTable::TTable(QObject *parent) : QObject(parent), d_(std::make_unique<Impl>()) {
    d_->masterLink.OnActiveChange = [this] { masterChanged(true); };
    d_->masterLink.OnDataSetChange = [this] { masterChanged(true); };
    d_->masterLink.OnRecordChange = [this](TField *field) {
        if (!field || splitNames(masterFields_).contains(field->FieldName(), Qt::CaseInsensitive))
            masterChanged(false);
    };
    d_->masterLink.OnCheckBrowseMode = [this](bool discard) {
        if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
        if (!discard) {
            checkBrowseMode();
            return;
        }
        endDetailEdits(true);
        Cancel();
    };
}

TTable::TTable(TDatabase *database, QObject *parent) : TTable(parent) { d_->database = database; }

TTable::~TTable() {
    dropEdit();
    state_ = DataSetState::Inactive;
    d_->shown.clear();
    d_->rows.clear();
    for (TDataSource *source : std::vector<TDataSource *>(d_->sources)) source->tableDestroyed();
    if (d_->openedOn) d_->openedOn->unregisterTable(this);
}

// ---- settings

void TTable::SetDatabase(TDatabase *database) {
    if (Active()) throw DatabaseError(QStringLiteral("Cannot change the database of the open table %1.").arg(tableName_));
    d_->database = database;
    d_->keyIndexes.reset();
}

TDatabase *TTable::Database() const { return d_->database ? d_->database.data() : TDatabase::Default(); }

void TTable::SetTableName(const QString &name) {
    if (Active()) throw DatabaseError(QStringLiteral("Cannot change the name of the open table %1.").arg(tableName_));
    tableName_ = name;
    d_->keyIndexes.reset();
}

void TTable::SetIndexName(const QString &name) { changeOrder(name, QString()); }

void TTable::SetIndexFieldNames(const QString &fieldNames) { changeOrder(QString(), fieldNames); }

// A new order for an open table re-reads it and keeps the current row; an unknown index changes nothing.
void TTable::changeOrder(const QString &indexName, const QString &fieldNames) {
    if (Active()) checkBrowseMode();
    const QString oldName = indexName_, oldFields = indexFieldNames_;
    indexName_ = indexName;
    indexFieldNames_ = fieldNames;
    d_->keyIndexes.reset();
    if (!Active()) return;
    Row *row = currentRow();
    const std::int64_t id = row ? row->id : 0;
    try {
        keyFieldIndexes();
        // The rows read in the new order are as current as any read: the next refresh need not read them.
        const std::optional<std::int64_t> count = d_->openedOn ? changeCountOn(*d_->openedOn) : std::nullopt;
        fetch();  // a read that fails keeps the rows, in the old order
        d_->readAtChange = count;
    } catch (...) {
        indexName_ = oldName;
        indexFieldNames_ = oldFields;
        d_->keyIndexes.reset();
        throw;
    }
    filterAndCalc();
    relocate(id, 0);
    notify(DataEvent::DataSetChange);
}

QStringList TTable::IndexFields() const {
    if (!indexFieldNames_.isEmpty()) return splitNames(indexFieldNames_);
    if (indexName_.isEmpty()) return {};
    TDatabase *db = Database();
    const TableDef *def = db ? db->tableDef(tableName_) : nullptr;
    const IndexDef *index = def ? def->index(indexName_) : nullptr;
    if (!index) throw DatabaseError(QStringLiteral("Table %1 has no index \"%2\".").arg(tableName_, indexName_));
    return index->fields;
}

bool TTable::CanModify() const { return Active() && !readOnly_; }

void TTable::SetMasterSource(TDataSource *source) { d_->masterLink.SetDataSource(source); }

TDataSource *TTable::MasterSource() const { return d_->masterLink.DataSource(); }

void TTable::SetMasterFields(const QString &fieldNames) {
    masterFields_ = fieldNames;
    if (Active()) masterChanged(true);
}

void TTable::SetFiltered(bool filtered) {
    if (filtered == filtered_) return;
    if (Active()) checkBrowseMode();
    filtered_ = filtered;
    if (!Active()) return;
    Row *row = currentRow();
    const std::int64_t id = row ? row->id : 0;
    filterAndCalc();
    relocate(id, 0);
    notify(DataEvent::DataSetChange);
}

void TTable::AddLookupSource(TTable *table) {
    if (table && table != this && std::find(d_->lookupSources.begin(), d_->lookupSources.end(), table) == d_->lookupSources.end())
        d_->lookupSources.push_back(table);
}

// ---- fields

TField *TTable::AddField(const QString &name, FieldType type, int size) {
    if (Active()) throw DatabaseError(QStringLiteral("Cannot add field %1 to the open table %2.").arg(name, tableName_));
    if (FindField(name)) throw DatabaseError(QStringLiteral("Table %1 has field %2 twice.").arg(tableName_, name));
    fields_.push_back(std::make_unique<TField>(*this, name, type, size, FieldKind::Data, FieldCount()));
    d_->keyIndexes.reset();
    d_->dataColumns.clear();
    d_->otherColumns.clear();
    d_->columnsKnown = false;
    return fields_.back().get();
}

TField *TTable::AddCalcField(const QString &name, FieldType type, int size) {
    TField *field = AddField(name, type, size);
    fields_.back() = std::make_unique<TField>(*this, name, type, size, FieldKind::Calculated, field->Index());
    return fields_.back().get();
}

TField *TTable::AddLookupField(const QString &name, FieldType type, int size, TTable *lookupDataSet,
                               const QString &keyFields, const QString &lookupKeyFields,
                               const QString &lookupResultField) {
    TField *field = AddField(name, type, size);
    fields_.back() = std::make_unique<TField>(*this, name, type, size, FieldKind::Lookup, field->Index());
    fields_.back()->SetLookup(lookupDataSet, keyFields, lookupKeyFields, lookupResultField);
    AddLookupSource(lookupDataSet);
    return fields_.back().get();
}

TField *TTable::Fields(int index) const {
    if (index < 0 || index >= FieldCount())
        throw DatabaseError(QStringLiteral("Table %1 has no field number %2.").arg(tableName_).arg(index));
    return fields_[index].get();
}

TField *TTable::FindField(const QString &name) const {
    for (const auto &field : fields_)
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0) return field.get();
    return nullptr;
}

TField *TTable::FieldByName(const QString &name) const {
    if (TField *field = FindField(name)) return field;
    throw DatabaseError(QStringLiteral("Field '%1' not found in table %2.").arg(name, tableName_));
}

// ---- reading

const std::vector<int> &TTable::keyFieldIndexes() const {
    if (d_->keyIndexes) return *d_->keyIndexes;
    std::vector<int> indexes;
    for (const QString &name : IndexFields()) {
        TField *field = FindField(name);
        if (!field || field->Kind() != FieldKind::Data)
            throw DatabaseError(QStringLiteral("The index field %1 of table %2 is not one of its fields.").arg(name, tableName_));
        indexes.push_back(field->Index());
    }
    return d_->keyIndexes.emplace(std::move(indexes));
}

QString TTable::selectSql(const QString &where) const {
    const DatabaseBackend &sql = Database()->backendImpl();
    QStringList columns{DatabaseBackend::quoted(kRowIdColumn)};
    for (const auto &field : fields_)
        if (field->Kind() == FieldKind::Data) columns << sql.selectColumn(field->FieldName(), field->DataType());
    return QStringLiteral("SELECT %1 FROM %2%3")
        .arg(columns.join(QStringLiteral(", ")), DatabaseBackend::quoted(tableName_), where);
}

void TTable::readRow(Row &row, const QSqlQuery &query) const {
    DatabaseBackend &sql = Database()->backendImpl();
    if (!d_->columnsKnown) {
        d_->columnsKnown = true;
        for (const auto &field : fields_) {
            if (field->Kind() == FieldKind::Data) d_->dataColumns.emplace_back(field->Index(), field->DataType());
            else d_->otherColumns.push_back(field->Index());
        }
    }
    ++sql.traffic().rowsRead;
    row.id = query.value(0).toLongLong();
    row.calcEpoch = 0;
    // A row taken back for reuse keeps its storage; the fields not read (calculated, lookup) start empty,
    // their texts kept for a calculation that gives them the same again.
    RowCells &cells = row.cells;
    if (cells.size() != FieldCount()) cells.reset(FieldCount());
    for (int index : d_->otherColumns) cells.clearKeepingText(index);
    // The texts read are set together: a refresh mostly reads what the row holds already, and keeps it.
    QVarLengthArray<QVariant, 32> texts;
    QVarLengthArray<std::pair<int, QStringView>, 32> textViews;
    int column = 1;
    const QMetaType text = QMetaType::fromType<QString>();
    for (const auto &[index, type] : d_->dataColumns) {
        QVariant value = query.value(column++);
        if (type == FieldType::String || type == FieldType::Memo) {
            if (value.metaType() != text || value.isNull()) value = sql.fromStored(type, std::move(value));
            if (!value.isValid() || static_cast<const QString *>(value.constData())->isEmpty()) {
                cells.setNull(index);
                continue;
            }
            texts.push_back(std::move(value));
            textViews.emplace_back(index, QStringView());
            continue;
        }
        cells.setValue(index, type, sql.fromStored(type, std::move(value)));
    }
    for (qsizetype k = 0; k < texts.size(); ++k) textViews[k].second = *static_cast<const QString *>(texts[k].constData());
    cells.setTexts(textViews.constData(), textViews.size());
}

QVariantList TTable::masterValues(bool &usable) const {
    usable = false;
    QVariantList values;
    TTable *master = MasterSource() ? MasterSource()->DataSet() : nullptr;
    if (!master || !master->Active() || master->IsEmpty()) return values;
    for (const QString &name : splitNames(masterFields_)) {
        const QVariant value = master->FieldByName(name)->Value();
        if (!value.isValid()) return values;
        values << value;
    }
    usable = true;
    return values;
}

void TTable::fetch() {
    const std::vector<int> keys = keyFieldIndexes();
    QString where;
    QVariantList values;
    const QStringList masterNames = splitNames(masterFields_);
    DatabaseBackend &sql = Database()->backendImpl();
    const bool detail = MasterSource() && !masterNames.isEmpty();
    bool usable = false;
    QVariantList masterKey;
    std::vector<std::unique_ptr<Row>> fresh;
    // Only a read that succeeded replaces the rows held (and what was known of them).
    auto replaceRows = [&] {
        if (detail) {
            d_->lastMasterValues = masterKey;
            d_->lastMasterUsable = usable;
        }
        d_->rowsChanged();
        d_->readAtChange.reset();
        d_->shown.clear();
        d_->cur = -1;
        d_->spareRows = std::move(d_->rows);
        d_->rows = std::move(fresh);
    };
    if (detail) {
        masterKey = masterValues(usable);
        if (static_cast<int>(keys.size()) < masterNames.size())
            throw DatabaseError(QStringLiteral("The index of table %1 has fewer fields than its master link.").arg(tableName_));
        if (!usable) {
            replaceRows();  // no master record: no detail rows
            return;
        }
        QStringList conditions;
        for (int i = 0; i < masterNames.size(); ++i) {
            const TField &field = *fields_[keys[i]];
            conditions << sql.comparedColumn(field.FieldName(), field.DataType()) + QStringLiteral(" = ?");
            values << sql.toStored(field.DataType(), field.normalize(masterKey[i]));
        }
        where = QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
    QStringList order;
    for (int index : keys) order << sql.comparedColumn(fields_[index]->FieldName(), fields_[index]->DataType()) + sql.nullsFirst();
    order << DatabaseBackend::quoted(kRowIdColumn);
    QSqlQuery query = sql.exec(selectSql(where) + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")), values, tableName_);
    // The rows come back in the order they were read before, so each mostly takes its own old row.
    Impl::SpareRows spare{std::move(d_->spareRows)};
    fresh.reserve(std::max(spare.rows.size(), d_->rows.size()));
    while (query.next()) {
        std::unique_ptr<Row> row = spare.take();
        readRow(*row, query);
        fresh.push_back(std::move(row));
    }
    sql.checkReadEnd(query, tableName_);
    replaceRows();
}

void TTable::filterAndCalc() {
    d_->rowsChanged();
    d_->shown.clear();
    d_->shown.reserve(d_->rows.size());
    for (const auto &row : d_->rows) {
        computeLookups(*row);
        bool accept = true;
        if (filtered_ && OnFilterRecord) {
            ContextGuard guard{state_, state_, d_->context, d_->context};
            d_->context = row.get();
            OnFilterRecord(*this, accept);
        }
        if (accept) d_->shown.push_back(row.get());
    }
    if (keepCurrentCalc_ && OnCalcFields) noteCalcInputs();
    for (Row *row : d_->shown) calculate(*row, true);
}

void TTable::calculate(Row &row, bool inputsNoted) {
    if (keepCurrentCalc_ && OnCalcFields) {
        if (!inputsNoted) noteCalcInputs();
        if (row.calcEpoch == d_->calcEpoch) {
            {
                ContextGuard guard{state_, state_, d_->context, d_->context};
                state_ = DataSetState::CalcFields;
                d_->context = &row;
                OnCalcFields(*this);
            }
            row.calcEpoch = d_->calcEpoch;
            return;
        }
    }
    // Calculated fields start empty. Their texts stay held: a text that comes out the same is kept, so a
    // refresh does not trade every row's texts for equal new ones.
    bool anyCalculated = false;
    for (const auto &field : fields_) {
        if (field->Kind() != FieldKind::Calculated) continue;
        row.cells.clearKeepingText(field->Index());
        anyCalculated = true;
    }
    if (!anyCalculated && !OnCalcFields) return;
    {
        ContextGuard guard{state_, state_, d_->context, d_->context};
        state_ = DataSetState::CalcFields;
        d_->context = &row;
        if (OnCalcFields) OnCalcFields(*this);
    }
    row.calcEpoch = d_->calcEpoch;
}

bool TTable::CalcFieldsCurrent() const {
    return keepCurrentCalc_ && state_ == DataSetState::CalcFields && d_->context &&
           d_->context->calcEpoch == d_->calcEpoch;
}

void TTable::InvalidateCalcFields() { ++d_->calcEpoch; }

// A lookup table whose rows changed since this epoch's calculations saw them ends the epoch.
void TTable::noteCalcInputs() {
    QVarLengthArray<TTable *, 8> inputs;
    for (const QPointer<TTable> &source : d_->lookupSources)
        if (source) inputs.push_back(source.data());
    for (const auto &field : fields_)
        if (field->Kind() == FieldKind::Lookup && field->LookupDataSet()) inputs.push_back(field->LookupDataSet());
    bool same = static_cast<size_t>(inputs.size()) == d_->calcInputs.size();
    for (qsizetype i = 0; same && i < inputs.size(); ++i)
        same = d_->calcInputs[i].first == inputs[i] && d_->calcInputs[i].second == inputs[i]->d_->generation;
    if (same) return;
    ++d_->calcEpoch;
    d_->calcInputs.clear();
    for (TTable *input : inputs) d_->calcInputs.emplace_back(input, input->d_->generation);
}

void TTable::computeLookups(Row &row, const TField *changedKey, std::vector<TField *> *changed) {
    for (const auto &field : fields_) {
        if (field->Kind() != FieldKind::Lookup) continue;
        const QStringList keys = splitNames(field->KeyFields());
        if (changedKey && !keys.contains(changedKey->FieldName(), Qt::CaseInsensitive)) continue;
        QVariant result;
        TTable *source = field->LookupDataSet();
        if (source && source->Active()) {
            QVariantList values;
            bool complete = true;
            for (const QString &key : keys) {
                const TField *keyField = FieldByName(key);
                const QVariant value = row.cells.value(keyField->Index(), keyField->DataType());
                complete = complete && value.isValid();
                values << value;
            }
            if (complete) result = field->normalize(source->lookupValue(splitNames(field->LookupKeyFields()), values, field->LookupResultField()));
        }
        row.cells.setValue(field->Index(), field->DataType(), result);
        if (changed) changed->push_back(field.get());
    }
}

QVariant TTable::lookupValue(const QStringList &keyFields, const QVariantList &values, const QString &resultField) const {
    if (!Active() || keyFields.size() != values.size()) return {};
    std::vector<const TField *> keys;
    for (const QString &name : keyFields) keys.push_back(FieldByName(name));
    const TField *result = FieldByName(resultField);
    QVarLengthArray<QVariant, 4> wanted;
    for (size_t i = 0; i < keys.size(); ++i) wanted.push_back(keys[i]->normalize(values[i]));
    for (const auto &row : d_->rows) {
        bool match = true;
        for (size_t i = 0; match && i < keys.size(); ++i)
            match = row->cells.compare(keys[i]->Index(), keys[i]->DataType(), wanted[i]) == 0;
        if (match) return row->cells.value(result->Index(), result->DataType());
    }
    return {};
}

// ---- opening

void TTable::checkActive() const {
    if (!Active()) throw DatabaseError(QStringLiteral("Cannot perform this operation on the closed table %1.").arg(tableName_));
}

void TTable::checkCanModify() const {
    checkActive();
    if (readOnly_) throw DatabaseError(QStringLiteral("Cannot modify the read-only table %1.").arg(tableName_));
}

void TTable::Open() {
    if (Active()) return;
    if (BeforeOpen) BeforeOpen(*this);
    TDatabase *db = Database();
    if (!db) throw DatabaseError(QStringLiteral("Table %1 has no database to open.").arg(tableName_), DatabaseError::Kind::Connection);
    if (fields_.empty()) throw DatabaseError(QStringLiteral("Table %1 has no fields.").arg(tableName_));
    DatabaseBackend::quoted(tableName_);
    if (const TableDef *def = db->tableDef(tableName_))
        for (const auto &field : fields_)
            if (const ColumnDef *column = field->Kind() == FieldKind::Data ? def->column(field->FieldName()) : nullptr)
                field->fitColumn(*column);
    const std::optional<std::int64_t> count = changeCountOn(*db);
    fetch();
    d_->readAtChange = count;
    filterAndCalc();
    if (d_->openedOn != db) {
        if (d_->openedOn) d_->openedOn->unregisterTable(this);
        d_->openedOn = db;
        db->registerTable(this);
    }
    state_ = DataSetState::Browse;
    modified_ = false;
    d_->cur = d_->shown.empty() ? -1 : 0;
    bof_ = true;
    eof_ = d_->shown.empty();
    notify(DataEvent::StateChange);
    notify(DataEvent::DataSetChange);
    if (AfterOpen) AfterOpen(*this);
}

void TTable::Close() {
    if (!Active()) return;
    if (BeforeClose) BeforeClose(*this);
    closeSilently();
}

// Closing without events: what a closing database or a destroyed table does.
void TTable::closeSilently() {
    d_->rowsChanged();
    d_->readAtChange.reset();
    dropEdit();
    if (!Active()) return;
    state_ = DataSetState::Inactive;
    d_->rows.clear();
    d_->spareRows.clear();
    d_->shown.clear();
    d_->cur = -1;
    bof_ = eof_ = true;
    notify(DataEvent::StateChange);
}

void TTable::databaseClosing() {
    closeSilently();
    if (d_->openedOn) d_->openedOn->unregisterTable(this);
    d_->openedOn = nullptr;
}

// Leaves edit or insert state without events, releasing the lock (closing, destruction, cancel). Returns
// the error of a release that the server refused, for a caller that reports it.
std::exception_ptr TTable::dropEdit() {
    d_->rowsChanged();
    if (state_ == DataSetState::Insert) {
        std::erase(d_->shown, d_->inserting.get());
        d_->inserting.reset();
    } else if (state_ == DataSetState::Edit) {
        if (Row *row = currentRow()) {
            row->cells = d_->original;
            row->calcEpoch = 0;
        }
    }
    std::exception_ptr failure;
    if (d_->lockedId && d_->openedOn) {
        try {
            d_->openedOn->backendImpl().unlock(tableName_, d_->lockedId, this);
        } catch (const DatabaseError &) {
            failure = std::current_exception();
        }
    }
    d_->lockedId = 0;
    if (state_ == DataSetState::Insert || state_ == DataSetState::Edit) state_ = DataSetState::Browse;
    modified_ = false;
    return failure;
}

// ---- moving

TTable::Row *TTable::currentRow() const {
    if (d_->context) return d_->context;
    if (d_->cur < 0 || d_->cur >= static_cast<int>(d_->shown.size())) return nullptr;
    return d_->shown[d_->cur];
}

void TTable::checkBrowseMode() {
    checkActive();
    endDetailEdits();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    UpdateRecord();
    if (modified_)
        Post();
    else
        Cancel();
}

void TTable::endDetailEdits(bool discard) {
    for (TDataSource *source : std::vector<TDataSource *>(d_->sources)) source->checkBrowseMode(discard);
}

void TTable::moveTo(int index) {
    d_->cur = index;
    notify(DataEvent::RecordChange);
    if (AfterScroll) AfterScroll(*this);
}

void TTable::First() {
    checkBrowseMode();
    bof_ = true;
    eof_ = d_->shown.empty();
    moveTo(d_->shown.empty() ? -1 : 0);
}

void TTable::Last() {
    checkBrowseMode();
    eof_ = true;
    bof_ = d_->shown.empty();
    moveTo(static_cast<int>(d_->shown.size()) - 1);
}

void TTable::Next() { MoveBy(1); }
void TTable::Prior() { MoveBy(-1); }

int TTable::MoveBy(int distance) {
    checkBrowseMode();
    const int size = static_cast<int>(d_->shown.size());
    if (size == 0) {
        bof_ = eof_ = true;
        return 0;
    }
    const int target = std::clamp(d_->cur + distance, 0, size - 1);
    const int moved = target - d_->cur;
    if (distance > 0) {
        bof_ = false;
        eof_ = moved < distance;
    } else if (distance < 0) {
        eof_ = false;
        bof_ = moved > distance;
    }
    if (moved != 0) moveTo(target);
    return moved;
}

bool TTable::IsEmpty() const { return d_->shown.empty(); }

int TTable::RecordCount() const {
    checkActive();
    return static_cast<int>(d_->rows.size());
}

int TTable::RecNo() const { return d_->cur + 1; }

int TTable::ShownRecordCount() const { return static_cast<int>(d_->shown.size()); }

int TTable::CurrentShownIndex() const { return d_->shown.empty() ? -1 : d_->cur; }

void TTable::MoveToShown(int index) {
    checkBrowseMode();
    if (index < 0 || index >= static_cast<int>(d_->shown.size())) return;
    bof_ = eof_ = false;
    if (index != d_->cur) moveTo(index);
}

QVariant TTable::ValueAt(int shownIndex, const TField &field) const {
    if (shownIndex < 0 || shownIndex >= static_cast<int>(d_->shown.size()) || &field.DataSet() != this) return {};
    return d_->shown[shownIndex]->cells.value(field.Index(), field.DataType());
}

QString TTable::TextAt(int shownIndex, const TField &field) const {
    if ((field.DataType() == FieldType::String || field.DataType() == FieldType::Memo) && shownIndex >= 0 &&
        shownIndex < static_cast<int>(d_->shown.size()) && &field.DataSet() == this)
        return d_->shown[shownIndex]->cells.text(field.Index()).toString();
    return field.textOf(ValueAt(shownIndex, field));
}

// ---- searching

int TTable::compareRows(const Row &a, const Row &b, const std::vector<int> &keyIndexes) const {
    for (int index : keyIndexes)
        if (int c = a.cells.compare(index, fields_[index]->DataType(), b.cells, index)) return c;
    return a.id < b.id ? -1 : (a.id > b.id ? 1 : 0);
}

namespace {

bool numericKey(FieldType type) {
    return type == FieldType::Integer || type == FieldType::AutoInc || type == FieldType::DateTime;
}

// A number or date-time key as a double, in the order compareValues gives: null before every value.
double keyNumber(const QVariant &value, FieldType type) {
    if (!value.isValid()) return -std::numeric_limits<double>::infinity();
    // Date-times by their milliseconds, in the order compareValues gives (exact in a double).
    if (type == FieldType::DateTime) return static_cast<double>(zt::datetime::toMsSinceEpoch(value.toDouble()));
    return value.toDouble();
}

// The same, of a row's field.
double keyNumber(const RowCells &cells, int index, FieldType type) {
    if (cells.isNull(index)) return -std::numeric_limits<double>::infinity();
    if (type == FieldType::DateTime) return static_cast<double>(zt::datetime::toMsSinceEpoch(cells.number(index)));
    return static_cast<double>(cells.integer(index));
}

constexpr int kSearchesBeforeFirstKeys = 16;

}  // namespace

int TTable::lowerBound(const QVariant *keys, qsizetype count, const std::vector<int> &keyIndexes) const {
    int lo = 0, hi = static_cast<int>(d_->shown.size());
    qsizetype from = 0;  // the first key that the search below compares
    const int first = keyIndexes.front();
    if (numericKey(fields_[first]->DataType()) && ++d_->searchesSinceChange > kSearchesBeforeFirstKeys) {
        std::vector<double> &column = d_->firstKeys;
        if (!d_->firstKeysBuilt) {
            column.clear();
            column.reserve(d_->shown.size());
            for (const Row *row : d_->shown) column.push_back(keyNumber(row->cells, first, fields_[first]->DataType()));
            d_->firstKeysBuilt = true;
        }
        const double wanted = keyNumber(keys[0], fields_[first]->DataType());
        lo = static_cast<int>(std::lower_bound(column.begin(), column.end(), wanted) - column.begin());
        if (count == 1) return lo;
        // Within the rows of that first key only the other keys need comparing.
        hi = static_cast<int>(std::upper_bound(column.begin() + lo, column.end(), wanted) - column.begin());
        from = 1;
    }
    auto less = [&](const Row *row) {
        for (qsizetype i = from; i < count; ++i) {
            const int index = keyIndexes[i];
            if (int c = row->cells.compare(index, fields_[index]->DataType(), keys[i])) return c < 0;
        }
        return false;
    };
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (less(d_->shown[mid]))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

namespace {

// The search values in the fields' own types. Searches run per row of other tables: up to four values
// stay off the heap.
using KeyValues = QVarLengthArray<QVariant, 4>;

KeyValues normalizedKeys(const QVariant *values, qsizetype count, const std::vector<int> &indexes,
                         const std::vector<std::unique_ptr<TField>> &fields, const QString &table) {
    if (count == 0 || count > static_cast<qsizetype>(indexes.size()))
        throw DatabaseError(QStringLiteral("A key search of table %1 needs between 1 and %2 values.").arg(table).arg(indexes.size()));
    KeyValues keys;
    for (qsizetype i = 0; i < count; ++i) keys.push_back(fields[indexes[i]]->normalize(values[i]));
    return keys;
}

}  // namespace

bool TTable::FindKey(const QVariantList &keyValues) { return findKey(keyValues.constData(), keyValues.size()); }

bool TTable::FindKey(std::initializer_list<QVariant> keyValues) {
    return findKey(keyValues.begin(), static_cast<qsizetype>(keyValues.size()));
}

bool TTable::findKey(const QVariant *keyValues, qsizetype count) {
    checkBrowseMode();
    const std::vector<int> &indexes = keyFieldIndexes();
    const KeyValues keys = normalizedKeys(keyValues, count, indexes, fields_, tableName_);
    const int pos = lowerBound(keys.constData(), keys.size(), indexes);
    if (pos >= static_cast<int>(d_->shown.size())) return false;
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (d_->shown[pos]->cells.compare(indexes[i], fields_[indexes[i]]->DataType(), keys[i]) != 0) return false;
    bof_ = eof_ = false;
    moveTo(pos);
    return true;
}

void TTable::FindNearest(const QVariantList &keyValues) {
    checkBrowseMode();
    const std::vector<int> &indexes = keyFieldIndexes();
    const KeyValues keys = normalizedKeys(keyValues.constData(), keyValues.size(), indexes, fields_, tableName_);
    const int size = static_cast<int>(d_->shown.size());
    if (size == 0) return;
    const int pos = lowerBound(keys.constData(), keys.size(), indexes);
    bof_ = false;
    eof_ = pos >= size;
    moveTo(std::min(pos, size - 1));
}

TBookmark TTable::GetBookmark() const {
    Row *row = currentRow();
    if (!row || row->id == 0) return std::nullopt;
    return row->id;
}

bool TTable::BookmarkValid(const TBookmark &bookmark) const {
    if (!bookmark) return false;
    return std::any_of(d_->shown.begin(), d_->shown.end(), [&](const Row *row) { return row->id == *bookmark; });
}

void TTable::GotoBookmark(const TBookmark &bookmark) {
    checkBrowseMode();
    const auto it = std::find_if(d_->shown.begin(), d_->shown.end(), [&](const Row *row) { return bookmark && row->id == *bookmark; });
    if (it == d_->shown.end()) throw DatabaseError(QStringLiteral("Record not found in table %1.").arg(tableName_));
    bof_ = eof_ = false;
    moveTo(static_cast<int>(it - d_->shown.begin()));
}

// Puts the rows read in the order of the current index, as the server would give them (ties by row id).
// A single number or date-time key is compared as a plain number.
void TTable::sortRows() {
    const std::vector<int> &keys = keyFieldIndexes();
    auto &rows = d_->rows;
    if (keys.size() == 1 && numericKey(fields_[keys.front()]->DataType())) {
        std::vector<std::tuple<double, std::int64_t, Row *>> order;
        order.reserve(rows.size());
        for (auto &row : rows) {
            const double key = keyNumber(row->cells, keys.front(), fields_[keys.front()]->DataType());
            const std::int64_t id = row->id;
            order.emplace_back(key, id, row.release());
        }
        std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) {
            return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b) : std::get<1>(a) < std::get<1>(b);
        });
        for (size_t i = 0; i < order.size(); ++i) rows[i].reset(std::get<2>(order[i]));
        return;
    }
    std::sort(rows.begin(), rows.end(), [&](const auto &a, const auto &b) { return compareRows(*a, *b, keys) < 0; });
}

// Puts the current row on the row with this id, or on the row at the fallback place when it is gone.
void TTable::relocate(std::int64_t id, int fallback) {
    const int size = static_cast<int>(d_->shown.size());
    int index = -1;
    for (int i = 0; id != 0 && i < size; ++i)
        if (d_->shown[i]->id == id) index = i;
    if (index < 0) index = size == 0 ? -1 : std::clamp(fallback, 0, size - 1);
    d_->cur = index;
    bof_ = eof_ = size == 0;
}

// ---- changing

QVariant TTable::fieldValue(const TField &field) const {
    const RowCells *cells = fieldCells(field);
    return cells ? cells->value(field.Index(), field.DataType()) : QVariant();
}

const RowCells *TTable::fieldCells(const TField &field) const {
    if (&field.DataSet() != this || !Active()) return nullptr;
    Row *row = currentRow();
    return row ? &row->cells : nullptr;
}

void TTable::setFieldValue(const TField &field, QVariant value) {
    if (&field.DataSet() != this) throw DatabaseError(QStringLiteral("Field %1 belongs to another table.").arg(field.FieldName()));
    if (state_ == DataSetState::CalcFields) {
        if (field.Kind() == FieldKind::Data)
            throw DatabaseError(QStringLiteral("Field '%1' cannot be changed while table %2 calculates.").arg(field.DisplayLabel(), tableName_),
                                DatabaseError::Kind::NotEditing);
        d_->context->cells.setValue(field.Index(), field.DataType(), value);
        return;
    }
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw DatabaseError(QStringLiteral("Table %1 is not in edit or insert mode: field '%2' cannot be changed.")
                                .arg(tableName_, field.DisplayLabel()),
                            DatabaseError::Kind::NotEditing);
    if (field.Kind() == FieldKind::Lookup) {
        setLookupKeys(field, value);
        return;
    }
    Row *row = currentRow();
    row->cells.setValue(field.Index(), field.DataType(), value);
    row->calcEpoch = 0;
    ++d_->generation;
    std::vector<TField *> lookups;
    if (field.Kind() == FieldKind::Data) {
        d_->changed[field.Index()] = true;
        modified_ = true;
        computeLookups(*row, &field, &lookups);
    }
    notify(DataEvent::RecordChange, fields_[field.Index()].get());
    for (TField *lookup : lookups) notify(DataEvent::RecordChange, lookup);
}

// A lookup field is written through its key fields: they take the keys of the lookup row that shows the value.
void TTable::setLookupKeys(const TField &field, const QVariant &value) {
    const QStringList keys = splitNames(field.KeyFields());
    QVariantList keyValues;
    if (value.isValid()) {
        TTable *source = field.LookupDataSet();
        keyValues = source ? source->lookupRow(field.LookupResultField(), value, splitNames(field.LookupKeyFields())) : QVariantList();
        if (keyValues.size() != keys.size())
            throw DatabaseError(QStringLiteral("'%1' is not a value of field '%2'.").arg(field.textOf(value), field.DisplayLabel()));
    }
    for (int i = 0; i < keys.size(); ++i) FieldByName(keys[i])->SetValue(keyValues.value(i));
}

QVariantList TTable::lookupRow(const QString &field, const QVariant &value, const QStringList &resultFields) const {
    if (!Active()) return {};
    const TField *match = FieldByName(field);
    const QVariant wanted = match->normalize(value);
    for (const auto &row : d_->rows) {
        if (row->cells.compare(match->Index(), match->DataType(), wanted) != 0) continue;
        QVariantList result;
        for (const QString &name : resultFields) {
            const TField *field = FieldByName(name);
            result << row->cells.value(field->Index(), field->DataType());
        }
        return result;
    }
    return {};
}

void TTable::Insert() {
    checkCanModify();
    checkBrowseMode();
    if (BeforeInsert) BeforeInsert(*this);
    d_->rowsChanged();
    auto row = std::make_unique<Row>();
    row->cells.reset(FieldCount());
    const int at = d_->cur < 0 ? 0 : d_->cur;
    d_->shown.insert(d_->shown.begin() + at, row.get());
    d_->cur = at;
    d_->inserting = std::move(row);
    bof_ = eof_ = false;
    d_->changed.assign(fields_.size(), false);
    // A detail row belongs to the master's record.
    const QStringList masterNames = splitNames(masterFields_);
    if (MasterSource() && !masterNames.isEmpty()) {
        bool usable = false;
        const QVariantList values = masterValues(usable);
        const std::vector<int> keys = keyFieldIndexes();
        for (int i = 0; usable && i < masterNames.size(); ++i) {
            d_->inserting->cells.setValue(keys[i], fields_[keys[i]]->DataType(), fields_[keys[i]]->normalize(values[i]));
            d_->changed[keys[i]] = true;
        }
    }
    computeLookups(*d_->inserting);
    settle(DataSetState::Insert);
    if (AfterInsert) AfterInsert(*this);
}

void TTable::Append() {
    checkCanModify();
    checkBrowseMode();
    d_->cur = static_cast<int>(d_->shown.size());  // Insert puts the new row here
    try {
        Insert();
    } catch (...) {
        d_->cur = d_->shown.empty() ? -1 : static_cast<int>(d_->shown.size()) - 1;
        throw;
    }
}

void TTable::Edit() {
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;
    checkCanModify();
    if (d_->shown.empty()) {
        Insert();
        return;
    }
    if (BeforeEdit) BeforeEdit(*this);
    Row *row = currentRow();
    DatabaseBackend &sql = d_->openedOn->backendImpl();
    std::optional<DatabaseBackend::LockedRead> read = sql.lockAndRead(
        tableName_, row->id, this, selectSql(QStringLiteral(" WHERE ") + DatabaseBackend::quoted(kRowIdColumn) + QStringLiteral(" = ?")));
    if (!read) throw RecordLockedError();
    d_->lockedId = row->id;
    d_->rowsChanged();  // the row is read again: its keys may have changed at the server
    RowCells old = row->cells;
    try {
        if (!read->found) throw RowGoneError();
        readRow(*row, read->query());
        read->query().finish();
        for (const auto &field : fields_)
            if (field->Kind() == FieldKind::Calculated) row->cells.copyField(field->Index(), old, field->Index(), field->DataType());
        computeLookups(*row);
        calculate(*row);
    } catch (...) {
        // The edit has not begun: the row as it was, and no lock.
        read->query().finish();
        row->cells = std::move(old);
        d_->lockedId = 0;
        unlockAfterFailure(sql, tableName_, row->id, this);
        throw;
    }
    d_->original = row->cells;
    d_->changed.assign(fields_.size(), false);
    state_ = DataSetState::Edit;
    modified_ = false;
    {
        CountSnapshot counts(&sql);  // the details and lookups told of it share one read of the counts
        notify(DataEvent::StateChange);
        notify(DataEvent::RecordChange);
    }
    if (AfterEdit) AfterEdit(*this);
}

// Moves a posted row to its place in the index order, among the rows read and the rows shown.
void TTable::placeRow(Row *row) {
    d_->rowsChanged();
    const std::vector<int> keys = keyFieldIndexes();
    auto less = [&](const Row *a, const Row *b) { return compareRows(*a, *b, keys) < 0; };
    auto owned = std::find_if(d_->rows.begin(), d_->rows.end(), [&](const auto &r) { return r.get() == row; });
    std::unique_ptr<Row> holder;
    if (owned != d_->rows.end()) {
        holder = std::move(*owned);
        d_->rows.erase(owned);
    } else {
        holder = std::move(d_->inserting);
    }
    auto at = std::upper_bound(d_->rows.begin(), d_->rows.end(), row, [&](const Row *r, const auto &other) { return less(r, other.get()); });
    d_->rows.insert(at, std::move(holder));
    std::erase(d_->shown, row);
    auto shownAt = std::upper_bound(d_->shown.begin(), d_->shown.end(), row, less);
    d_->cur = static_cast<int>(d_->shown.insert(shownAt, row) - d_->shown.begin());
}

// The end of every change: the new state, and the data sources told of it and of the changed rows.
void TTable::settle(DataSetState state) {
    state_ = state;
    modified_ = false;
    notify(DataEvent::StateChange);
    notify(DataEvent::DataSetChange);
}

void TTable::Post() {
    checkActive();
    UpdateRecord();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    if (BeforePost) BeforePost(*this);
    Row *row = currentRow();
    for (const auto &field : fields_)
        if (field->Kind() == FieldKind::Data && field->Required() && row->cells.isNull(field->Index()))
            throw DatabaseError(QStringLiteral("Field '%1' must have a value.").arg(field->DisplayLabel()),
                                DatabaseError::Kind::RequiredField);
    DatabaseBackend &sql = d_->openedOn->backendImpl();
    QStringList columns;
    QVariantList values;
    for (const auto &field : fields_) {
        if (field->Kind() != FieldKind::Data) continue;
        if (state_ == DataSetState::Edit && !d_->changed[field->Index()]) continue;
        columns << field->FieldName();
        values << sql.toStored(field->DataType(), row->cells.value(field->Index(), field->DataType()));
    }
    std::exception_ptr failure;
    bool released = false;
    if (state_ == DataSetState::Insert) {
        row->id = sql.insert(tableName_, columns, values);
    } else if (!columns.isEmpty()) {
        QStringList sets;
        for (const QString &c : columns) sets << DatabaseBackend::quoted(c) + QStringLiteral(" = ?");
        values << static_cast<qlonglong>(row->id);
        const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                   .arg(DatabaseBackend::quoted(tableName_), sets.join(QStringLiteral(", ")),
                                        DatabaseBackend::quoted(kRowIdColumn));
        if (d_->lockedId) {
            if (!sql.writeAndUnlock(tableName_, d_->lockedId, this, update, values, failure)) throw RowGoneError();
            released = true;
        } else if (sql.exec(update, values, tableName_).numRowsAffected() == 0) {
            throw RowGoneError();
        }
    }
    // The row is written: the edit is over whatever follows, and the first error after it travels on.
    const std::int64_t lockedId = std::exchange(d_->lockedId, 0);
    placeRow(row);
    bof_ = eof_ = false;
    state_ = DataSetState::Browse;
    modified_ = false;
    try {
        if (lockedId && !released) sql.unlock(tableName_, lockedId, this);
    } catch (const DatabaseError &) {
        failure = std::current_exception();
    }
    try {
        calculate(*row);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    {
        CountSnapshot counts(&sql);  // as at the edit's start
        settle(DataSetState::Browse);
    }
    if (failure) std::rethrow_exception(failure);
    if (AfterPost) AfterPost(*this);
}

void TTable::WriteField(const TField &field) {
    checkActive();
    if (&field.DataSet() != this || field.Kind() != FieldKind::Data)
        throw DatabaseError(QStringLiteral("Field %1 is not a stored field of table %2.").arg(field.FieldName(), tableName_));
    if (state_ != DataSetState::Edit)
        throw DatabaseError(QStringLiteral("Table %1 is not in edit mode: field '%2' cannot be written.")
                                .arg(tableName_, field.DisplayLabel()),
                            DatabaseError::Kind::NotEditing);
    Row *row = currentRow();
    DatabaseBackend &sql = d_->openedOn->backendImpl();
    const QSqlQuery update =
        sql.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                     .arg(DatabaseBackend::quoted(tableName_), DatabaseBackend::quoted(field.FieldName()),
                          DatabaseBackend::quoted(kRowIdColumn)),
                 {sql.toStored(field.DataType(), row->cells.value(field.Index(), field.DataType())), static_cast<qlonglong>(row->id)}, tableName_);
    if (update.numRowsAffected() == 0) throw RowGoneError();
    d_->original.copyField(field.Index(), row->cells, field.Index(), field.DataType());
    d_->changed[field.Index()] = false;
}

void TTable::forgetChangeCount() { d_->readAtChange.reset(); }

std::optional<std::int64_t> TTable::ReadAtChangeCount() const { return d_->readAtChange; }

void TTable::Cancel() {
    checkActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    if (BeforeCancel) BeforeCancel(*this);
    const bool wasInsert = state_ == DataSetState::Insert;
    const int place = d_->cur;
    const std::exception_ptr failure = dropEdit();
    if (wasInsert) {
        const int size = static_cast<int>(d_->shown.size());
        d_->cur = size == 0 ? -1 : std::clamp(place, 0, size - 1);
        bof_ = eof_ = size == 0;
    }
    settle(DataSetState::Browse);
    if (failure) std::rethrow_exception(failure);
    if (AfterCancel) AfterCancel(*this);
}

void TTable::Delete() { deleteRow(false); }

void TTable::DeleteIfPresent() { deleteRow(true); }

void TTable::deleteRow(bool goneCountsAsDeleted) {
    checkCanModify();
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (d_->shown.empty()) throw DatabaseError(QStringLiteral("Cannot delete from table %1: it has no record.").arg(tableName_));
    if (BeforeDelete) BeforeDelete(*this);
    Row *row = currentRow();
    DatabaseBackend &sql = d_->openedOn->backendImpl();
    const bool heldAlready = d_->lockedId == row->id;
    if (!heldAlready && !sql.tryLock(tableName_, row->id, this)) throw RecordLockedError();
    try {
        // A detail row still being typed belongs to the record that goes: dropped, never stored under it.
        endDetailEdits(true);
        const QSqlQuery query =
            sql.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(DatabaseBackend::quoted(tableName_), DatabaseBackend::quoted(kRowIdColumn)),
                     {static_cast<qlonglong>(row->id)}, tableName_);
        if (query.numRowsAffected() == 0 && !goneCountsAsDeleted) throw RowGoneError();
    } catch (...) {
        if (!heldAlready) unlockAfterFailure(sql, tableName_, row->id, this);
        throw;
    }
    // The row is deleted: the first error after it travels on once the table is in browse state.
    d_->lockedId = 0;
    std::exception_ptr failure;
    try {
        sql.unlock(tableName_, row->id, this);
    } catch (const DatabaseError &) {
        failure = std::current_exception();
    }
    const bool wasLast = d_->cur == static_cast<int>(d_->shown.size()) - 1;
    d_->rowsChanged();
    std::erase(d_->shown, row);
    std::erase_if(d_->rows, [&](const auto &r) { return r.get() == row; });
    const int size = static_cast<int>(d_->shown.size());
    d_->cur = size == 0 ? -1 : std::min(d_->cur, size - 1);
    bof_ = size == 0;
    eof_ = size == 0 || wasLast;
    settle(DataSetState::Browse);
    if (failure) std::rethrow_exception(failure);
    if (AfterDelete) AfterDelete(*this);
}

void TTable::Refresh() {
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;  // keep the pending change
    endDetailEdits();
    CountSnapshot counts(d_->openedOn ? &d_->openedOn->backendImpl() : nullptr);
    // A lookup table of plain stored rows over this same stored table takes its rows from this table's
    // read, which holds every row: one read of the server's rows serves both, and both show the same
    // moment. Taking them runs no handler, so no handler ever sees this table half read; the lookup
    // tables' own lookups are brought up to date before, and their sources told after.
    std::vector<QPointer<TTable>> sharing;
    for (const QPointer<TTable> &source : std::vector<QPointer<TTable>>(d_->lookupSources)) {
        if (!source || !source->ReadOnly() || !source->Active()) continue;
        if (source->canTakeRowsFrom(*this)) {
            for (const QPointer<TTable> &inner : std::vector<QPointer<TTable>>(source->d_->lookupSources))
                if (inner && inner != this && inner->ReadOnly() && inner->Active()) inner->refreshAsLookup();
            sharing.push_back(source);
        } else {
            source->refreshAsLookup();
        }
    }
    Row *row = currentRow();
    const std::int64_t id = row ? row->id : 0;
    const int place = d_->cur;
    // Rows the server has not changed since they were read are not read again (nor taken again by the
    // tables sharing them); their lookups, filter and calculated fields are, as they move with the clock
    // and with the lookup tables.
    const std::optional<std::int64_t> count = d_->openedOn ? changeCountOn(*d_->openedOn) : std::nullopt;
    bool usable = false;
    const bool unchanged = count && count == d_->readAtChange &&
                           (!MasterSource() || (masterValues(usable) == d_->lastMasterValues && usable == d_->lastMasterUsable));
    if (!unchanged) {
        fetch();
        d_->readAtChange = count;
        for (const QPointer<TTable> &source : sharing)
            if (source && source->Active() && source->canTakeRowsFrom(*this)) source->takeRowsFrom(*this);
    }
    filterAndCalc();
    relocate(id, place);
    if (!unchanged)
        for (const QPointer<TTable> &source : sharing)
            if (source && source->Active()) source->notify(DataEvent::DataSetChange);
    notify(DataEvent::DataSetChange);
}

std::optional<std::int64_t> TTable::changeCountOn(TDatabase &db) const {
    const TableDef *def = db.tableDef(tableName_);
    return db.backendImpl().changeCount(def ? def->name : tableName_);
}

// Rows that are nothing but the stored rows: no master, filter or calculation of their own.
bool TTable::plainRows() const {
    if (MasterSource() || (filtered_ && OnFilterRecord) || OnCalcFields) return false;
    for (const auto &field : fields_)
        if (field->Kind() != FieldKind::Data) return false;
    return true;
}

// A lookup table's refresh for the table that reads it. Plain stored rows are read again only when the
// server's change count of the table has moved since they were read: what they hold is then still what
// the server holds. A table without a count is always read again.
void TTable::refreshAsLookup() {
    if (!plainRows() || !d_->openedOn) {
        Refresh();
        return;
    }
    const std::optional<std::int64_t> count = changeCountOn(*d_->openedOn);
    if (count && count == d_->readAtChange) return;
    Refresh();
}

// True when this table can be filled from the rows that `other` reads: plain rows of the same stored
// table, read in full by `other` (no master link), and every field of this table read by `other` with
// its type.
bool TTable::canTakeRowsFrom(const TTable &other) const {
    if (&other == this || other.Database() != Database() || !plainRows() || other.MasterSource()) return false;
    if (tableName_.compare(other.tableName_, Qt::CaseInsensitive) != 0) return false;
    if (state_ != DataSetState::Browse) return false;
    // The rows are put in order here, not by the server: only keys whose order cannot differ from the
    // server's qualify. Text does not (an empty text that another program stored reads as null, and the
    // server orders the two apart).
    for (int index : keyFieldIndexes())
        if (!numericKey(fields_[index]->DataType()) && fields_[index]->DataType() != FieldType::Boolean) return false;
    for (const auto &field : fields_) {
        const TField *theirs = other.FindField(field->FieldName());
        if (!theirs || theirs->Kind() != FieldKind::Data || storedKind(theirs->DataType()) != storedKind(field->DataType()))
            return false;
    }
    return true;
}

// Takes the rows `other` has just read (canTakeRowsFrom holds), put in this table's order. No handler
// runs here: the caller tells this table's sources once `other` is whole again.
void TTable::takeRowsFrom(const TTable &other) {
    Row *current = currentRow();
    const std::int64_t id = current ? current->id : 0;
    const int place = d_->cur;
    std::vector<std::pair<int, int>> columns;  // (this field, other's field)
    for (const auto &field : fields_) columns.emplace_back(field->Index(), other.FindField(field->FieldName())->Index());
    Impl::SpareRows spare = d_->startRead();
    d_->rows.reserve(other.d_->rows.size());
    for (const auto &theirs : other.d_->rows) {
        std::unique_ptr<Row> row = spare.take();
        row->id = theirs->id;
        row->calcEpoch = 0;
        row->cells.takeFrom(theirs->cells, columns);
        d_->rows.push_back(std::move(row));
    }
    sortRows();
    filterAndCalc();
    relocate(id, place);
}

void TTable::UpdateRecord() {
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) notify(DataEvent::UpdateRecord);
}

void TTable::masterChanged(bool force) {
    if (!Active() || state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;
    bool usable = false;
    const QVariantList values = masterValues(usable);
    const bool sameMaster = usable == d_->lastMasterUsable && values == d_->lastMasterValues;
    if (!force && sameMaster) return;
    // The lookup fields of the rows read below show what the server holds now, as after a refresh.
    for (const QPointer<TTable> &source : std::vector<QPointer<TTable>>(d_->lookupSources))
        if (source && source->ReadOnly() && source->Active()) source->refreshAsLookup();
    // The same master record's rows, unchanged at the server since they were read, are not read again
    // (the count is asked only then: another master record's rows are read in any case).
    const std::optional<std::int64_t> count = sameMaster && d_->openedOn ? changeCountOn(*d_->openedOn) : std::nullopt;
    if (!count || count != d_->readAtChange) {
        fetch();
        d_->readAtChange = count;
    }
    filterAndCalc();
    d_->cur = d_->shown.empty() ? -1 : 0;
    bof_ = true;
    eof_ = d_->shown.empty();
    notify(DataEvent::DataSetChange);
}

// ---- notices

void TTable::DisableControls() {
    if (disableCount_++ == 0) d_->disableState = state_;
}

void TTable::EnableControls() {
    if (disableCount_ == 0) return;
    if (--disableCount_ > 0) return;
    if (d_->disableState != state_) notify(DataEvent::StateChange);
    if (Active()) notify(DataEvent::DataSetChange);
}

void TTable::notify(DataEvent event, TField *field) {
    if (disableCount_ > 0 || d_->sources.empty()) return;
    // A copy: a source may go while it is told. Searches move tables per row, so it stays off the heap.
    const QVarLengthArray<TDataSource *, 8> sources(d_->sources.begin(), d_->sources.end());
    for (TDataSource *source : sources) source->notify(event, field);
}

void TTable::addDataSource(TDataSource *source) {
    if (std::find(d_->sources.begin(), d_->sources.end(), source) == d_->sources.end()) d_->sources.push_back(source);
}

void TTable::removeDataSource(TDataSource *source) { std::erase(d_->sources, source); }

}  // namespace zt::db
