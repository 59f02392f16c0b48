#pragma once
// A date edit bound to one date field: shows the field of the current record (empty for a null field)
// and, while its calendar is shown, writes every step into the field at once.

#include "DateEdit.h"
#include "FieldLink.h"

namespace zt::controls {

class TDBDateEdit : public TDateEdit {
    Q_OBJECT

public:
    explicit TDBDateEdit(QWidget *parent = nullptr);

    QString DataField() const { return link_.DataField(); }
    void SetDataField(const QString &name) { link_.SetDataField(name); }
    zt::db::TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(zt::db::TDataSource *source) { link_.SetDataSource(source); }

private:
    FieldLink link_;
};

}  // namespace zt::controls
