#pragma once
// Data-aware controls over the database layer's data links: each shows a field of its data source's
// current record and writes what the user changes back into it (the table must be in edit or insert
// state, which the source's AutoEdit may bring about when the user starts typing).
//
// Every field control has a read-only switch of its own (SetReadOnly) beside the field's and the
// table's; the edits show it as read-only text, and with SetTextColor (Controls.h) it gives the grey
// read-only look. A grid shows the visible fields as columns.

#include "db/DataLink.h"
#include "ui/Events.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleOptionSpinBox>
#include <QTableView>
#include <memory>

class QKeyEvent;
class QTimer;

namespace zt::db {
class TDataSource;
class TField;
class TTable;
}  // namespace zt::db

namespace zt::ui {

// Key handler: key is a Qt key code; setting it to 0 swallows the key.
using TKeyEvent = THandler<void(QObject *sender, int &key, Qt::KeyboardModifiers modifiers)>;

// The part every field control shares: the link, set up with the control's display and write steps.
class TFieldControl {
public:
    void SetDataSource(zt::db::TDataSource *source) { link_.SetDataSource(source); }
    zt::db::TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataField(const QString &name) { link_.SetFieldName(name); }
    QString DataField() const { return link_.FieldName(); }
    zt::db::TField *Field() const { return link_.Field(); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);

protected:
    TFieldControl();
    virtual ~TFieldControl() = default;
    zt::db::TDataLink link_;
    bool readOnly_ = false;
    // Shows whether the field can take a change now; called at every state change of the table.
    void updateReadOnly() { showReadOnly(!changeable()); }
    // The edits make their text read-only; the other controls refuse the change when it comes.
    virtual void showReadOnly(bool) {}
    // Writes the user's change into the field; a refusal goes to the application's exception handler.
    void updateRecord();
    // True when the user may change the field now (asking for edit state through AutoEdit).
    bool beginChange();
    // The field can take a change now, or would through AutoEdit.
    bool changeable() const;
    // For an edit's key: Esc takes the user's change back (and goes on to the form's cancel button), a
    // typing key that cannot change the field beeps. True when the edit handles the key as usual.
    bool takesTextKey(QKeyEvent *event, bool typing);
};

class TDBEdit : public QLineEdit, public TFieldControl {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showReadOnly(bool readOnly) override { QLineEdit::setReadOnly(readOnly); }

private:
    void showField();
};

class TDBMemo : public QPlainTextEdit, public TFieldControl {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showReadOnly(bool readOnly) override { QPlainTextEdit::setReadOnly(readOnly); }

private:
    void showField();
    bool showing_ = false;
};

// A Boolean field; a click that cannot change the field does nothing.
class TDBCheckBox : public QCheckBox, public TFieldControl {
    Q_OBJECT
public:
    explicit TDBCheckBox(const QString &caption, QWidget *parent = nullptr);

protected:
    void nextCheckState() override;
};

// What both drop-down lists share: no list, key or wheel choice while the field cannot change.
class TDBListControl : public QComboBox, public TFieldControl {
    Q_OBJECT
public:
    explicit TDBListControl(QWidget *parent = nullptr);
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    // The list is about to open.
    virtual void dropDown() {}
    virtual void chosen(int index) = 0;
    bool showing_ = false;
};

// A text field chosen from the items (a drop-down list): an item is selected when the field holds its
// text exactly, else none. Choosing an item writes its text; OnChange follows every change the user makes.
class TDBComboBox : public TDBListControl {
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget *parent = nullptr);
    void SetItems(const QStringList &items);
    QStringList Items() const;

    TNotifyEvent OnChange;

protected:
    void chosen(int index) override;

private:
    void showField();
};

// A lookup field: the list holds the lookup table's result values; choosing one writes its key into the
// record's key field, and the lookup field follows.
class TDBLookupComboBox : public TDBListControl {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget *parent = nullptr);
    void SetDropDownRows(int rows) { setMaxVisibleItems(rows); }
    int DropDownRows() const { return maxVisibleItems(); }

    TNotifyEvent OnDropDown;

protected:
    void dropDown() override;
    void chosen(int index) override;

private:
    void fillList();
    void showField();
    std::vector<QVariant> keys_;
};

// A read-only text of a field.
class TDBText : public QLabel, public TFieldControl {
    Q_OBJECT
public:
    explicit TDBText(QWidget *parent = nullptr);
};

class TDBGrid;

class TDBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDBGridModel(TDBGrid *grid) : grid_(grid) {}
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reset() {
        beginResetModel();
        endResetModel();
    }
    void rowsChanged() { Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1)); }

private:
    TDBGrid *grid_;
};

// The visible fields of a table as columns (title: display label; width: display width in characters,
// and a column the user resizes gives its field the new width), one row per record shown, the current
// record selected as a whole row, read-only.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget *parent = nullptr);
    ~TDBGrid() override;

    void SetDataSource(zt::db::TDataSource *source) { link_.SetDataSource(source); }
    zt::db::TDataSource *DataSource() const { return link_.DataSource(); }
    zt::db::TTable *DataSet() const { return link_.DataSet(); }
    const std::vector<zt::db::TField *> &Columns() const { return columns_; }
    // Pixels of a column that is the given number of characters wide, and back.
    int PixelsForChars(int chars) const;
    int CharsForPixels(int pixels) const;
    // The width that shows every column at its width without scrolling sideways: the columns, the row
    // indicator, the frame and room for the vertical scroll bar.
    int ColumnsWidth() const;

    TKeyEvent OnKeyDown;
    TNotifyEvent OnEnter;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void rebuildColumns();
    void showCurrent();
    void userResized(int column, int oldSize, int newSize);

    zt::db::TDataLink link_;
    std::unique_ptr<TDBGridModel> model_;
    std::vector<zt::db::TField *> columns_;
    bool syncing_ = false;
};

// Up and down arrows that step a number between Min and Max and show it in their associate edit
// (usually a read-only one). With an associate they sit inside its field at the right, drawn as the
// desktop's spin box draws its arrows, so that the two look like one spin box; they take no place in a
// layout then.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget *parent = nullptr);

    void SetAssociate(QLineEdit *edit);
    QLineEdit *Associate() const { return associate_; }
    void SetRange(int min, int max);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetIncrement(int increment) { increment_ = increment; }
    int Increment() const { return increment_; }
    int Position() const { return position_; }
    void SetPosition(int position);
    // The middle of the up (+1) or down (-1) arrow, in this control's coordinates.
    QPoint ArrowCenter(int direction) const;

    // After the user stepped the position.
    TNotifyEvent OnClick;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void step(int direction);
    // The spin box the arrows belong to: the associate's whole field, in the field's coordinates.
    QStyleOptionSpinBox spinOption() const;
    // Where the field's origin lies in this control's coordinates.
    QPoint fieldOffset() const;
    QRect arrowRect(int direction) const;
    void place();

    QLineEdit *associate_ = nullptr;
    QTimer *repeat_;
    int pressed_ = 0;
    int min_ = 0, max_ = 100, increment_ = 1, position_ = 0;
};

}  // namespace zt::ui
