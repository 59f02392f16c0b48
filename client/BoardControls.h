#pragma once
// The data-aware controls of the board window: each shows one field of its data source's current record
// (the grid: the visible fields of every row shown) and writes what the user changes back into it while
// the record is being edited. The record is put into edit state only by explicit commands, never by typing.

#include "db/DataLink.h"
#include "db/DataSource.h"
#include "db/Table.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QWidget>

class QToolButton;

// A field link that a control sets up once.
class FieldLink : public zt::db::TDataLink {
public:
    void Bind(zt::db::TDataSource *source, const QString &fieldName) {
        SetDataSource(source);
        SetFieldName(fieldName);
    }
};

class BoardEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit BoardEdit(QWidget *parent = nullptr);
    void SetDataField(zt::db::TDataSource *source, const QString &fieldName);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    FieldLink &Link() { return link_; }

private:
    void showField();
    void updateReadOnly();
    FieldLink link_;
    bool readOnly_ = false;
};

class BoardMemo : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit BoardMemo(QWidget *parent = nullptr);
    void SetDataField(zt::db::TDataSource *source, const QString &fieldName);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);

private:
    void showField();
    void updateReadOnly();
    FieldLink link_;
    bool readOnly_ = false;
    bool showing_ = false;
};

// A drop-down list whose chosen item is the field's text.
class BoardComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit BoardComboBox(QWidget *parent = nullptr);
    void SetDataField(zt::db::TDataSource *source, const QString &fieldName);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // Shows the field again, for a list whose items changed.
    void ShowField();
    std::function<void()> OnDropDown;
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool changeable() const;
    FieldLink link_;
    bool readOnly_ = false;
    bool showing_ = false;
};

// A drop-down list of a lookup field: the lookup table's result values; choosing one writes its key.
class BoardLookupComboBox : public BoardComboBox {
    Q_OBJECT
public:
    explicit BoardLookupComboBox(QWidget *parent = nullptr);
    void SetLookupField(zt::db::TDataSource *source, const QString &lookupFieldName);
    void showPopup() override;

private:
    void fill();
    zt::db::TDataSource *source_ = nullptr;
    QString fieldName_;
};

class BoardCheckBox : public QCheckBox {
    Q_OBJECT
public:
    BoardCheckBox(const QString &caption, QWidget *parent = nullptr);
    void SetDataField(zt::db::TDataSource *source, const QString &fieldName);

private:
    FieldLink link_;
    bool showing_ = false;
};

class BoardText : public QLabel {
    Q_OBJECT
public:
    explicit BoardText(QWidget *parent = nullptr);
    void SetDataField(zt::db::TDataSource *source, const QString &fieldName);

private:
    FieldLink link_;
};

// The time of day of a date-time field, shown in the short time format.
class BoardTimeEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool CanModify READ CanModify WRITE SetCanModify)
public:
    explicit BoardTimeEdit(QWidget *parent = nullptr);
    void SetDataField(zt::db::TDataSource *source, const QString &fieldName);
    bool CanModify() const { return canModify_; }
    void SetCanModify(bool value);

private:
    FieldLink link_;
    bool canModify_ = false;
};

// The rows shown by a table, one column per visible field, titled with the display label.
class BoardGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit BoardGridModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    void SetTable(zt::db::TTable *table);
    void Reset();
    zt::db::TField *Column(int column) const { return columns_.at(column); }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    zt::db::TTable *table_ = nullptr;
    std::vector<zt::db::TField *> columns_;
};

// Read-only, whole-row selection; selecting a row makes it the table's current record. Column widths
// follow the fields' display widths in characters.
class BoardGrid : public QTableView {
    Q_OBJECT
public:
    explicit BoardGrid(QWidget *parent = nullptr);
    void SetDataSource(zt::db::TDataSource *source);
    // Reads the column widths back into the fields' display widths, in characters.
    void StoreColumnWidths();

private:
    void reload();
    void showCurrent();
    void applyWidths();
    FieldLink link_;
    BoardGridModel model_;
    std::vector<int> applied_;
    bool moving_ = false;
};

// Up and down arrows that step a position within its range and show it in their associated edit.
class BoardUpDown : public QWidget {
    Q_OBJECT
public:
    explicit BoardUpDown(QWidget *parent = nullptr);
    void SetAssociate(QLineEdit *edit);
    void SetRange(int min, int max);
    void SetIncrement(int increment) { increment_ = increment; }
    int Position() const { return position_; }
    void SetPosition(int position);
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Increment() const { return increment_; }
    std::function<void()> OnChanged;

private:
    void step(int direction);
    QLineEdit *associate_ = nullptr;
    QToolButton *up_, *down_;
    int min_ = 0, max_ = 100, increment_ = 1, position_ = 0;
};
