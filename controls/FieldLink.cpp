/*
 * Binds an edit to one field through a data link owned here. Each data change of the link, and
 * each new source or field name, passes the field or null to the show callback, unless the popup
 * is shown. UpdateData writes a date-time into the field and posts the record.
 */
#include "controls/FieldLink.h"

#include "db/DataLink.h"
#include "db/Field.h"
#include "ui/Events.h"

namespace zt::controls {

FieldLink::FieldLink(QObject *control, std::function<bool()> popupShown, std::function<void(zt::db::TField *)> show)
    : control_(control), link_(std::make_unique<zt::db::TDataLink>()), popupShown_(std::move(popupShown)), show_(std::move(show)) {
    link_->OnDataChange = [this] { DataChange(); };
}

FieldLink::~FieldLink() {
    // Cleared before the source is dropped, so no change fired while unlinking reaches DataChange
    // during destruction.
    link_->OnDataChange = nullptr;
    link_->SetDataSource(nullptr);
}

QString FieldLink::DataField() const { return link_->FieldName(); }
zt::db::TDataSource *FieldLink::DataSource() const { return link_->DataSource(); }

void FieldLink::SetDataField(const QString &name) {
    link_->SetFieldName(name);
    DataChange();
}

void FieldLink::SetDataSource(zt::db::TDataSource *source) {
    link_->SetDataSource(source);
    DataChange();
}

void FieldLink::DataChange() {
    if (popupShown_()) return;
    // An inactive link shows null, the same as no source or no field.
    show_(link_->Active() ? link_->Field() : nullptr);
}

void FieldLink::UpdateData(zt::datetime::TDateTime value) {
    // Runs inside the popup's key and mouse handling, which must not carry the exception.
    zt::ui::Guarded(control_, [&] {
        zt::db::TField *field = link_->Field();
        if (!field) return;
        field->SetAsDateTime(value);
        link_->UpdateRecord();
    });
}

}  // namespace zt::controls
