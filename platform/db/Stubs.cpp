// Placeholder bodies so that the interface compiles; replaced by the real implementation.
#include "db/DataLink.h"
#include "db/DataSource.h"
#include "db/Database.h"
#include "db/Field.h"
#include "db/Table.h"

namespace zt::db {

namespace {
// Throws a DatabaseError with a fixed message; [[noreturn]] lets the value-returning functions
// below end in it without a return.
[[noreturn]] void notYet() { throw DatabaseError(QStringLiteral("The database layer is not built yet.")); }
}  // namespace

ConnectionParams ConnectionFromSettings(const QString &, const QString &, const QString &) { notYet(); }
// DatabaseBackend is empty here, and backendImpl throws, so no instance is ever handed out.
class DatabaseBackend {};
TDatabase::TDatabase(QObject *parent) : QObject(parent) {}
TDatabase::~TDatabase() = default;
void TDatabase::Open(const ConnectionParams &) { notYet(); }
void TDatabase::Close() {}
// Close does nothing, and Connected and CheckConnection both report no connection, since Open
// throws before connecting.
bool TDatabase::Connected() const { return false; }
bool TDatabase::CheckConnection() { return false; }
// Both read params_, which is never assigned here.
Backend TDatabase::backend() const { return params_.backend; }
const ConnectionParams &TDatabase::params() const { return params_; }
bool TDatabase::EnsureTable(const TableDef &, const std::vector<QVariantMap> &) { notYet(); }
// Stores the definition under its name, replacing an earlier one with the same name; tableDef
// still returns null for every name.
void TDatabase::DefineTable(const TableDef &def) { defs_[def.name] = def; }
const TableDef *TDatabase::tableDef(const QString &) const { return nullptr; }
bool TDatabase::TableExists(const QString &) { notYet(); }
// The default database is a plain pointer that is not owned; SetDefault with null clears it.
static TDatabase *g_default = nullptr;
TDatabase *TDatabase::Default() { return g_default; }
void TDatabase::SetDefault(TDatabase *database) { g_default = database; }
DatabaseBackend &TDatabase::backendImpl() { notYet(); }
void TDatabase::registerTable(TTable *) {}
void TDatabase::unregisterTable(TTable *) {}

// Keeps a reference to the owning table; index is the field's position among that table's fields.
TField::TField(TTable &table, const QString &name, FieldType type, int size, FieldKind kind, int index)
    : table_(table), name_(name), type_(type), size_(size), kind_(kind), index_(index) {}
// An explicit width_ of 0 or more wins; otherwise a String shows its size and every other type
// shows 10. A String of size 30 with width_ -1 gives 30, and an Integer gives 10.
int TField::DisplayWidth() const { return width_ >= 0 ? width_ : (type_ == FieldType::String ? size_ : 10); }
bool TField::CanModify() const { return false; }
void TField::SetLookup(TTable *, const QString &, const QString &, const QString &) {}
// Reads give empty values (an invalid QVariant, IsNull true, empty text, 0, false), and every
// value setter throws, so a field never holds a value.
QVariant TField::Value() const { return {}; }
void TField::SetValue(const QVariant &) { notYet(); }
bool TField::IsNull() const { return true; }
void TField::Clear() { notYet(); }
QString TField::AsString() const { return {}; }
void TField::SetAsString(const QString &) { notYet(); }
std::int32_t TField::AsInteger() const { return 0; }
void TField::SetAsInteger(std::int32_t) { notYet(); }
bool TField::AsBoolean() const { return false; }
void TField::SetAsBoolean(bool) { notYet(); }
zt::datetime::TDateTime TField::AsDateTime() const { return 0; }
void TField::SetAsDateTime(zt::datetime::TDateTime) { notYet(); }
// normalize returns its argument unchanged, and textOf is QVariant::toString.
QVariant TField::normalize(const QVariant &v) const { return v; }
QString TField::textOf(const QVariant &v) const { return v.toString(); }

struct TTable::Impl {};
// Both constructors only set the QObject parent; the database argument is dropped.
TTable::TTable(QObject *parent) : QObject(parent) {}
TTable::TTable(TDatabase *, QObject *parent) : QObject(parent) {}
TTable::~TTable() = default;
void TTable::SetDatabase(TDatabase *) {}
TDatabase *TTable::Database() const { return nullptr; }
// The name, index and master settings are stored as given, with no check for an open table.
void TTable::SetTableName(const QString &name) { tableName_ = name; }
void TTable::SetIndexName(const QString &name) { indexName_ = name; }
void TTable::SetIndexFieldNames(const QString &names) { indexFieldNames_ = names; }
QStringList TTable::IndexFields() const { return {}; }
bool TTable::CanModify() const { return false; }
void TTable::SetMasterSource(TDataSource *source) { masterSource_ = source; }
void TTable::SetMasterFields(const QString &names) { masterFields_ = names; }
void TTable::SetFiltered(bool filtered) { filtered_ = filtered; }
void TTable::AddLookupSource(TTable *) {}
// The new field's index is FieldCount() as read before the push.
TField *TTable::AddField(const QString &name, FieldType type, int size) {
    fields_.push_back(std::make_unique<TField>(*this, name, type, size, FieldKind::Data, FieldCount()));
    return fields_.back().get();
}
// The same as AddField, but with the Calculated kind.
TField *TTable::AddCalcField(const QString &name, FieldType type, int size) {
    fields_.push_back(std::make_unique<TField>(*this, name, type, size, FieldKind::Calculated, FieldCount()));
    return fields_.back().get();
}
// The lookup table and key fields are not kept; only a field of the Lookup kind is added.
TField *TTable::AddLookupField(const QString &name, FieldType type, int size, TTable *, const QString &,
                               const QString &, const QString &) {
    fields_.push_back(std::make_unique<TField>(*this, name, type, size, FieldKind::Lookup, FieldCount()));
    return fields_.back().get();
}
// at() throws std::out_of_range for an index outside the fields.
TField *TTable::Fields(int index) const { return fields_.at(index).get(); }
TField *TTable::FindField(const QString &) const { return nullptr; }
// Throws for every name, since FindField finds nothing.
TField *TTable::FieldByName(const QString &) const { notYet(); }
// Open throws, so the table never becomes active; the moves below do nothing and report no row.
void TTable::Open() { notYet(); }
void TTable::Close() {}
void TTable::First() {}
void TTable::Last() {}
void TTable::Next() {}
void TTable::Prior() {}
// MoveBy reports no distance moved.
int TTable::MoveBy(int) { return 0; }
// The reads describe a table with no rows: empty, a count of 0, RecNo 0.
bool TTable::IsEmpty() const { return true; }
int TTable::RecordCount() const { return 0; }
int TTable::RecNo() const { return 0; }
bool TTable::FindKey(const QVariantList &) { return false; }
void TTable::FindNearest(const QVariantList &) {}
TBookmark TTable::GetBookmark() const { return {}; }
void TTable::GotoBookmark(const TBookmark &) {}
bool TTable::BookmarkValid(const TBookmark &) const { return false; }
// Each change that writes throws, while Cancel, Refresh and UpdateRecord do nothing.
void TTable::Insert() { notYet(); }
void TTable::Append() { notYet(); }
void TTable::Edit() { notYet(); }
void TTable::Post() { notYet(); }
void TTable::Cancel() {}
void TTable::Delete() { notYet(); }
void TTable::Refresh() {}
void TTable::UpdateRecord() {}
// DisableControls and EnableControls only count nesting; no notice is sent.
void TTable::DisableControls() { ++disableCount_; }
void TTable::EnableControls() { --disableCount_; }
// -1 means there is no current shown row.
int TTable::CurrentShownIndex() const { return -1; }
void TTable::MoveToShown(int) {}
QVariant TTable::ValueAt(int, const TField &) const { return {}; }
QString TTable::TextAt(int, const TField &) const { return {}; }
QVariant TTable::fieldValue(const TField &) const { return {}; }
void TTable::setFieldValue(const TField &, const QVariant &) { notYet(); }
void TTable::addDataSource(TDataSource *) {}
void TTable::removeDataSource(TDataSource *) {}
void TTable::databaseClosing() {}

TDataSource::TDataSource(QObject *parent) : QObject(parent) {}
TDataSource::~TDataSource() = default;
// SetDataSet and SetEnabled store their arguments; State is always Inactive, and notices are
// dropped.
void TDataSource::SetDataSet(TTable *table) { table_ = table; }
void TDataSource::SetEnabled(bool enabled) { enabled_ = enabled; }
DataSetState TDataSource::State() const { return DataSetState::Inactive; }
void TDataSource::Edit() {}
void TDataSource::notify(DataEvent, TField *) {}
void TDataSource::addLink(TDataLink *) {}
void TDataSource::removeLink(TDataLink *) {}
void TDataSource::tableDestroyed() {}

TDataLink::~TDataLink() = default;
// SetDataSource and SetFieldName store their arguments. The link reports no table, no field and an
// inactive, non-editing state, and Edit fails.
void TDataLink::SetDataSource(TDataSource *source) { source_ = source; }
void TDataLink::SetFieldName(const QString &name) { fieldName_ = name; }
TTable *TDataLink::DataSet() const { return nullptr; }
TField *TDataLink::Field() const { return nullptr; }
bool TDataLink::Active() const { return false; }
bool TDataLink::Editing() const { return false; }
bool TDataLink::CanModify() const { return false; }
bool TDataLink::Edit() { return false; }
void TDataLink::Reset() {}
void TDataLink::UpdateRecord() {}
void TDataLink::notify(DataEvent, TField *) {}

}  // namespace zt::db
