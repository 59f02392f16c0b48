#pragma once
// TDataSource: connects a table to data-aware controls (through TDataLink) and to the owner's handlers.
// OnDataChange(field) is told of a record change (field null: another record, or the rows changed) and
// of one field's change (field set); OnStateChange of every state change. Nothing is told while the
// source is disabled or the table's controls are disabled. The handlers belong to the owner (the parent
// given at construction): once the owner is being destroyed, which frees its tables first, they are not called.

#include "db/DataSetState.h"

#include <QObject>
#include <functional>
#include <vector>

namespace zt::db {

class TTable;
class TField;
class TDataLink;

class TDataSource : public QObject {
public:
    explicit TDataSource(QObject *owner = nullptr);
    ~TDataSource() override;

    void SetDataSet(TTable *table);
    TTable *DataSet() const { return table_; }
    // AutoEdit: a control typed into puts the table into edit state (TDataLink::Edit).
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    DataSetState State() const;  // the table's state; Inactive without a table or when disabled

    std::function<void(TDataSource &, TField *field)> OnDataChange;
    std::function<void(TDataSource &)> OnStateChange;
    std::function<void(TDataSource &)> OnUpdateData;

    // Puts the table into edit state when AutoEdit is set and it is browsing.
    void Edit();

    // For tables and links.
    void notify(DataEvent event, TField *field);
    // The table's current record is about to change: each link's OnCheckBrowseMode, also while the
    // table's controls are disabled.
    void checkBrowseMode(bool discard = false);
    void addLink(TDataLink *link);
    void removeLink(TDataLink *link);
    void tableDestroyed();

private:
    TTable *table_ = nullptr;
    bool autoEdit_ = true;
    bool enabled_ = true;
    bool ownerDestroyed_ = false;
    DataSetState state_ = DataSetState::Inactive;  // the last state told to links and OnStateChange
    std::vector<TDataLink *> links_;

    void updateState();
};

}  // namespace zt::db
