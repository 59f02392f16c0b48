#pragma once
// TDataLink: what a data-aware control holds: its data source and (for a field control) a field name.
// The control sets the callbacks it needs:
//   OnDataChange     show the field again: another record, the rows changed, or this field's value changed
//   OnRecordChange   any change notice of the data set (field null for a record or rows change)
//   OnDataSetChange  the rows changed (open, refresh, post, delete)
//   OnEditingChange  the table went into or out of edit/insert state
//   OnStateChange    every state change
//   OnActiveChange   the table opened or closed
//   OnUpdateData     write the control's value into the field (before post, or on UpdateRecord), only
//                    after the control called Modified()
//   OnCheckBrowseMode the table's current record is about to change (a move, an insert, a delete, a
//                    refresh): a detail table ends its own pending change now, while it is still the
//                    master record's (dropped when the master record is being deleted, so that no row
//                    is stored under a record that is gone); an error stops the change
// A control that is typed into calls Edit() first (true when the record may now be changed).

#include "db/DataSetState.h"

#include <QString>
#include <functional>

namespace zt::db {

class TDataSource;
class TTable;
class TField;

class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    void SetDataSource(TDataSource *source);
    TDataSource *DataSource() const { return source_; }
    void SetFieldName(const QString &name);
    const QString &FieldName() const { return fieldName_; }
    TTable *DataSet() const;
    TField *Field() const;  // null without a field name, a table, or when the table lacks the field
    bool Active() const;    // the table is open
    bool Editing() const;   // the table is in edit or insert state
    bool CanModify() const; // the field exists and may be changed by a control
    bool Edit();            // asks for edit state (the source's AutoEdit); true when editing now
    void Modified() { modified_ = true; }
    bool IsModified() const { return modified_; }
    void Reset();           // drop the control's change and show the field again
    void UpdateRecord();    // OnUpdateData when modified, then clears the mark

    std::function<void()> OnDataChange, OnDataSetChange, OnEditingChange, OnStateChange, OnActiveChange,
        OnUpdateData;
    std::function<void(bool discard)> OnCheckBrowseMode;
    std::function<void(TField *field)> OnRecordChange;

    // For the data source.
    void notify(DataEvent event, TField *field);
    void sourceDestroyed() { source_ = nullptr; }

private:
    TDataSource *source_ = nullptr;
    QString fieldName_;
    bool modified_ = false;
    bool editing_ = false;
    bool active_ = false;
};

}  // namespace zt::db
