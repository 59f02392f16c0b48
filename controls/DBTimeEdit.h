#pragma once
// A time edit bound to one field: shows the field of the current record and, while its popup is shown,
// writes every step into the field at once. Notices of the link are ignored while the popup is shown,
// since those changes come from the popup itself.

#include "TimeEdit.h"

#include <QString>
#include <memory>

namespace zt::db {
class TDataLink;
class TDataSource;
}  // namespace zt::db

namespace zt::controls {

class TDBTimeEdit : public TTimeEdit {
    Q_OBJECT

public:
    explicit TDBTimeEdit(QWidget *parent = nullptr);
    ~TDBTimeEdit() override;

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
