#pragma once
// The binding of a date or time edit to one field, a base of the data-aware edits: shows the field
// whenever the link says it changed, except while the edit's popup is shown (those changes come from the
// popup itself), and writes the edit's value into the field.

#include "datetime/DateTime.h"

#include <QString>
#include <functional>
#include <memory>

class QObject;

namespace zt::db {
class TDataLink;
class TDataSource;
class TField;
}  // namespace zt::db

namespace zt::controls {

class FieldLink {
public:
    // control is the edit, the sender of a failed write; show gets the bound field, or null when none is
    // bound (no source, no field, a closed table).
    FieldLink(QObject *control, std::function<bool()> popupShown, std::function<void(zt::db::TField *)> show);
    ~FieldLink();
    FieldLink(const FieldLink &) = delete;
    FieldLink &operator=(const FieldLink &) = delete;

    QString DataField() const;
    void SetDataField(const QString &name);
    zt::db::TDataSource *DataSource() const;
    void SetDataSource(zt::db::TDataSource *source);

protected:
    // Writes the value into the bound field, if any. A refusal (the table is not in edit or insert state)
    // goes to the application's exception handler.
    void UpdateData(zt::datetime::TDateTime value);
    void DataChange();

private:
    QObject *control_;
    std::unique_ptr<zt::db::TDataLink> link_;
    std::function<bool()> popupShown_;
    std::function<void(zt::db::TField *)> show_;
};

}  // namespace zt::controls
