#pragma once
// A time edit bound to one field: shows the field of the current record and, while its popup is shown,
// writes every step into the field at once.

#include "FieldLink.h"
#include "TimeEdit.h"

namespace zt::controls {

class TDBTimeEdit : public TTimeEdit {
    Q_OBJECT

public:
    explicit TDBTimeEdit(QWidget *parent = nullptr);

    QString DataField() const { return link_.DataField(); }
    void SetDataField(const QString &name) { link_.SetDataField(name); }
    zt::db::TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(zt::db::TDataSource *source) { link_.SetDataSource(source); }

private:
    FieldLink link_;
};

}  // namespace zt::controls
