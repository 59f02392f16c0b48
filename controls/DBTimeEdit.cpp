#include "DBTimeEdit.h"

#include "TimePopup.h"
#include "db/DataLink.h"
#include "db/Field.h"

namespace zt::controls {

TDBTimeEdit::TDBTimeEdit(QWidget *parent) : TTimeEdit(parent), dataLink_(std::make_unique<zt::db::TDataLink>()) {
    SetOnTimeChanged([this](QObject *) { UpdateData(); });
    dataLink_->OnDataChange = [this] { DataChange(); };
    DataChange();
}

TDBTimeEdit::~TDBTimeEdit() {
    dataLink_->OnDataChange = nullptr;
    dataLink_->SetDataSource(nullptr);
}

QString TDBTimeEdit::DataField() const { return dataLink_->FieldName(); }
zt::db::TDataSource *TDBTimeEdit::DataSource() const { return dataLink_->DataSource(); }

void TDBTimeEdit::SetDataField(const QString &name) {
    dataLink_->SetFieldName(name);
    DataChange();
}

void TDBTimeEdit::SetDataSource(zt::db::TDataSource *source) {
    dataLink_->SetDataSource(source);
    DataChange();
}

void TDBTimeEdit::DataChange() {
    if (HasPopup() && TimePopup()->isVisible()) return;
    zt::db::TField *field = dataLink_->Active() ? dataLink_->Field() : nullptr;
    if (!field) {
        // The value is kept; only the text says that nothing is bound.
        clear();
        return;
    }
    SetTime(field->AsDateTime());
}

void TDBTimeEdit::UpdateData() {
    zt::db::TField *field = dataLink_->Field();
    if (!field) return;
    field->SetAsDateTime(Time());
    dataLink_->UpdateRecord();
}

}  // namespace zt::controls
