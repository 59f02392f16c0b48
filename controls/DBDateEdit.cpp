#include "DBDateEdit.h"

#include "CalendarPopup.h"
#include "db/DataLink.h"
#include "db/Field.h"

namespace zt::controls {

TDBDateEdit::TDBDateEdit(QWidget *parent) : TDateEdit(parent), dataLink_(std::make_unique<zt::db::TDataLink>()) {
    SetOnDateChanged([this](QObject *) { UpdateData(); });
    dataLink_->OnDataChange = [this] { DataChange(); };
    DataChange();
}

TDBDateEdit::~TDBDateEdit() {
    dataLink_->OnDataChange = nullptr;
    dataLink_->SetDataSource(nullptr);
}

QString TDBDateEdit::DataField() const { return dataLink_->FieldName(); }
zt::db::TDataSource *TDBDateEdit::DataSource() const { return dataLink_->DataSource(); }

void TDBDateEdit::SetDataField(const QString &name) {
    dataLink_->SetFieldName(name);
    DataChange();
}

void TDBDateEdit::SetDataSource(zt::db::TDataSource *source) {
    dataLink_->SetDataSource(source);
    DataChange();
}

void TDBDateEdit::DataChange() {
    if (Calendar()->isVisible()) return;
    zt::db::TField *field = dataLink_->Active() ? dataLink_->Field() : nullptr;
    // A null field reads as 0, the default null date, so it shows as empty text too.
    SetDate(field ? field->AsDateTime() : NullDate());
}

void TDBDateEdit::UpdateData() {
    zt::db::TField *field = dataLink_->Field();
    if (!field) return;
    field->SetAsDateTime(Date());
    dataLink_->UpdateRecord();
}

}  // namespace zt::controls
