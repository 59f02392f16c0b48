/*
 * TDataSource sits between one table and its links and owner handlers. The table calls notify.
 * Active and state notices recompute the state against the cached state_, so links hear only of
 * real changes. Data, record and update notices go to each link and then to the owner's handler,
 * and are dropped while the source is Inactive (disabled or without a table). The link list is
 * walked over a copy, because a callback may add or remove links. Once the owner is being
 * destroyed, its handlers are no longer called.
 */
#include "db/DataSource.h"

#include "db/DataLink.h"
#include "db/Table.h"

#include <algorithm>

namespace zt::db {

TDataSource::TDataSource(QObject *owner) : QObject(owner) {
    // Told before the owner deletes its children.
    if (owner) connect(owner, &QObject::destroyed, this, [this] { ownerDestroyed_ = true; });
}

TDataSource::~TDataSource() {
    if (table_) table_->removeDataSource(this);
    // A copy of the list is walked, and each link drops its pointer so it no longer calls back
    // into this source.
    for (TDataLink *link : std::vector<TDataLink *>(links_)) link->sourceDestroyed();
}

void TDataSource::SetDataSet(TTable *table) {
    if (table == table_) return;
    if (table_) table_->removeDataSource(this);
    table_ = table;
    if (table_) table_->addDataSource(this);
    // Links hear of the new table's state, or Inactive when the table is removed.
    updateState();
}

void TDataSource::SetEnabled(bool enabled) {
    // Disabling makes the state Inactive; enabling reads the table's state again.
    enabled_ = enabled;
    updateState();
}

DataSetState TDataSource::State() const { return state_; }

void TDataSource::Edit() {
    // Acts only from Browse, so Insert or Edit is not re-entered, and it does nothing without a
    // table.
    if (autoEdit_ && state_ == DataSetState::Browse && table_) table_->Edit();
}

void TDataSource::updateState() {
    const DataSetState now = (enabled_ && table_) ? table_->State() : DataSetState::Inactive;
    // CalcFields is never taken on: state_ keeps the previous value, so Browse, CalcFields, Browse
    // sends no notices at all.
    if (now == state_ || now == DataSetState::CalcFields) return;
    state_ = now;
    for (TDataLink *link : std::vector<TDataLink *>(links_)) link->notify(DataEvent::StateChange, nullptr);
    if (OnStateChange && !ownerDestroyed_) OnStateChange(*this);
}

void TDataSource::notify(DataEvent event, TField *field) {
    switch (event) {
    case DataEvent::ActiveChange:
    case DataEvent::StateChange:
        updateState();
        return;
    case DataEvent::DataSetChange:
    case DataEvent::RecordChange:
        if (state_ == DataSetState::Inactive) return;
        for (TDataLink *link : std::vector<TDataLink *>(links_)) link->notify(event, field);
        // The owner gets a null field for a rows change, as it does for another record.
        if (OnDataChange && !ownerDestroyed_) OnDataChange(*this, event == DataEvent::DataSetChange ? nullptr : field);
        return;
    case DataEvent::UpdateRecord:
        if (state_ == DataSetState::Inactive) return;
        for (TDataLink *link : std::vector<TDataLink *>(links_)) link->notify(event, field);
        if (OnUpdateData && !ownerDestroyed_) OnUpdateData(*this);
        return;
    }
}

void TDataSource::checkBrowseMode(bool discard) {
    // No state check, so links are asked even while the source is Inactive.
    for (TDataLink *link : std::vector<TDataLink *>(links_))
        if (link->OnCheckBrowseMode) link->OnCheckBrowseMode(discard);
}

void TDataSource::addLink(TDataLink *link) {
    // Duplicates are ignored, so a link is told once per notice.
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void TDataSource::removeLink(TDataLink *link) { std::erase(links_, link); }

// Called as the table goes away, so it is not unregistered from it. The state falls to Inactive
// and links are told.
void TDataSource::tableDestroyed() {
    table_ = nullptr;
    updateState();
}

}  // namespace zt::db
