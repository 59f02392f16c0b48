/*
 * TDataLink joins one control to a TDataSource and turns the source's notices into the control's
 * callbacks. SetDataSource and the destructor keep the source's link list in step with this link.
 * The source's destructor calls sourceDestroyed, so neither side keeps a dangling pointer. Three
 * flags carry state between calls: modified_ marks a change the control has not written yet, while
 * editing_ and active_ hold the last state seen, so the edit and open callbacks fire only on a
 * real change.
 */
#include "db/DataLink.h"

#include "db/DataSource.h"
#include "db/Table.h"

namespace zt::db {

TDataLink::~TDataLink() {
    if (source_) source_->removeLink(this);
}

// The StateChange notice compares the new source's state with the cached flags: moving from an
// open source to none fires OnActiveChange and OnDataChange.
void TDataLink::SetDataSource(TDataSource *source) {
    if (source == source_) return;
    if (source_) source_->removeLink(this);
    source_ = source;
    if (source_) source_->addLink(this);
    notify(DataEvent::StateChange, nullptr);
}

void TDataLink::SetFieldName(const QString &name) {
    if (name == fieldName_) return;
    fieldName_ = name;
    // A pending change belonged to the old field, so it is dropped.
    modified_ = false;
    if (active_ && OnDataChange) OnDataChange();
}

TTable *TDataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }

TField *TDataLink::Field() const {
    TTable *table = DataSet();
    // Looked up by name on each call, so a table switched or a field added later is found.
    return (table && !fieldName_.isEmpty()) ? table->FindField(fieldName_) : nullptr;
}

bool TDataLink::Active() const { return source_ && source_->State() != DataSetState::Inactive; }

bool TDataLink::Editing() const {
    return source_ && (source_->State() == DataSetState::Edit || source_->State() == DataSetState::Insert);
}

bool TDataLink::CanModify() const {
    TField *field = Field();
    return field && field->CanModify();
}

bool TDataLink::Edit() {
    // A link without a field name may always ask. The source acts only with AutoEdit set and in
    // Browse, and the result reads the state afterwards, so it is also true when already editing.
    if (source_ && (fieldName_.isEmpty() || CanModify())) source_->Edit();
    return Editing();
}

void TDataLink::Reset() {
    modified_ = false;
    if (OnDataChange) OnDataChange();
}

void TDataLink::UpdateRecord() {
    if (!modified_) return;
    if (OnUpdateData) OnUpdateData();
    // Cleared only after the callback returns: if OnUpdateData throws, the mark stays set.
    modified_ = false;
}

void TDataLink::notify(DataEvent event, TField *field) {
    switch (event) {
    case DataEvent::ActiveChange:
    case DataEvent::StateChange: {
        const bool active = Active();
        const bool editing = Editing();
        const bool editingChanged = editing != editing_;
        // Entering or leaving edit state drops any change the control still held.
        if (editingChanged) {
            editing_ = editing;
            modified_ = false;
        }
        const bool activeChanged = active != active_;
        // Updated before the callbacks run, so they see the new Active().
        active_ = active;
        if (activeChanged) {
            if (OnActiveChange) OnActiveChange();
            if (OnDataChange) OnDataChange();
        }
        if (OnStateChange) OnStateChange();
        if (editingChanged && OnEditingChange) OnEditingChange();
        return;
    }
    case DataEvent::DataSetChange:
        modified_ = false;
        if (OnDataSetChange) OnDataSetChange();
        if (OnRecordChange) OnRecordChange(nullptr);
        if (OnDataChange) OnDataChange();
        return;
    case DataEvent::RecordChange:
        if (OnRecordChange) OnRecordChange(field);
        // A null field means another record, which every field control shows again; a set field
        // concerns only the link for that field.
        if (!field || field == Field()) {
            modified_ = false;
            if (OnDataChange) OnDataChange();
        }
        return;
    case DataEvent::UpdateRecord:
        UpdateRecord();
        return;
    }
}

}  // namespace zt::db
