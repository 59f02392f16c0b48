#pragma once
// A date edit bound to one date field: shows the field of the current record (empty for a null field)
// and, while its calendar is shown, writes every step into the field at once. Notices of the link are
// ignored while the calendar is shown, since those changes come from the calendar itself.

#include "DateEdit.h"

#include <QString>
#include <memory>

namespace zt::db {
class TDataLink;
class TDataSource;
}  // namespace zt::db

namespace zt::controls {

class TDBDateEdit : public TDateEdit {
    Q_OBJECT

public:
    explicit TDBDateEdit(QWidget *parent = nullptr);
    ~TDBDateEdit() override;

    QString DataField() const;
    void SetDataField(const QString &name);
    zt::db::TDataSource *DataSource() const;
    void SetDataSource(zt::db::TDataSource *source);

private:
    void DataChange();
    void UpdateData();

    std::unique_ptr<zt::db::TDataLink> dataLink_;
};

}  // namespace zt::controls
