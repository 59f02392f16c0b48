/*
 * Data-aware Qt widgets that show one field of a data source's current record and write user
 * changes back into it. Each field control holds a FieldLink whose callbacks refresh the widget
 * when the data or the link's active state changes, recheck read-only when editing starts or
 * stops, and push the widget's text into the field when the link asks for it. A showing_ flag
 * marks refreshes made by the code, so they are not taken as user changes. BoardGrid pairs a
 * QTableView with BoardGridModel, which reads the table's shown rows, and keeps the view's current
 * row and the table's current record in step in both directions, with moving_ stopping the
 * feedback loop. BoardUpDown is a stand-alone clamp-and-step spinner that writes its position into
 * an associated line edit.
 */
#include "BoardControls.h"

#include "datetime/DateFormat.h"
#include "db/Field.h"
#include "ui/Events.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

using zt::db::TField;

namespace {
// User input may reach a field only when all three hold: the link is active, its record is in edit
// state, and the data set can be modified. The edit, memo, combo box and check box all decide with
// this.
bool editing(const zt::db::TDataLink &link) { return link.Active() && link.Editing() && link.CanModify(); }
}  // namespace

// --- BoardEdit

BoardEdit::BoardEdit(QWidget *parent) : QLineEdit(parent) {
    link_.OnDataChange = [this] { showField(); };
    link_.OnActiveChange = [this] { showField(); };
    link_.OnEditingChange = [this] { updateReadOnly(); };
    // Stores the text as a string whatever the field type, so the field's own conversion decides
    // what text is accepted.
    link_.OnUpdateData = [this] {
        if (TField *f = link_.Field()) f->SetAsString(text());
    };
    // textEdited fires only for user typing, not for setText, so showField's refreshes never mark
    // the link modified.
    connect(this, &QLineEdit::textEdited, this, [this] { link_.Modified(); });
    updateReadOnly();
}

void BoardEdit::SetDataField(zt::db::TDataSource *source, const QString &fieldName) {
    link_.Bind(source, fieldName);
    // Only string fields get an input limit, equal to the field's Size.
    if (TField *f = link_.Field(); f && f->DataType() == zt::db::FieldType::String) setMaxLength(f->Size());
    showField();
}

void BoardEdit::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    updateReadOnly();
}

void BoardEdit::showField() {
    const TField *f = link_.Field();
    const QString value = f && link_.Active() ? f->DisplayText() : QString();
    // Setting the text only when it differs leaves the cursor and selection alone when the record
    // changes but this field's text does not.
    if (value != text()) setText(value);
    updateReadOnly();
}

// The widget is read-only when the user flag is set or the record is not editable, so typing alone
// never puts a record into edit state.
void BoardEdit::updateReadOnly() { setReadOnly(readOnly_ || !editing(link_)); }

// --- BoardMemo

BoardMemo::BoardMemo(QWidget *parent) : QPlainTextEdit(parent) {
    link_.OnDataChange = [this] { showField(); };
    link_.OnActiveChange = [this] { showField(); };
    link_.OnEditingChange = [this] { updateReadOnly(); };
    link_.OnUpdateData = [this] {
        if (TField *f = link_.Field()) f->SetAsString(toPlainText());
    };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires for setPlainText, so the showing_ flag set in showField keeps
        // refreshes from counting as edits.
        if (!showing_) link_.Modified();
    });
    updateReadOnly();
}

void BoardMemo::SetDataField(zt::db::TDataSource *source, const QString &fieldName) {
    link_.Bind(source, fieldName);
    showField();
}

void BoardMemo::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    updateReadOnly();
}

void BoardMemo::showField() {
    const TField *f = link_.Field();
    // Unlike BoardEdit, the memo shows the raw AsString value rather than DisplayText.
    const QString value = f && link_.Active() ? f->AsString() : QString();
    showing_ = true;
    if (value != toPlainText()) setPlainText(value);
    showing_ = false;
    updateReadOnly();
}

void BoardMemo::updateReadOnly() { setReadOnly(readOnly_ || !editing(link_)); }

// --- BoardComboBox

BoardComboBox::BoardComboBox(QWidget *parent) : QComboBox(parent) {
    link_.OnDataChange = [this] { ShowField(); };
    link_.OnActiveChange = [this] { ShowField(); };
    // activated fires only for a user choice. The chosen item's text is written only when the
    // field is changeable and no refresh is running.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (showing_ || !changeable()) return;
        if (TField *f = link_.Field()) f->SetAsString(itemText(index));
    });
}

void BoardComboBox::SetDataField(zt::db::TDataSource *source, const QString &fieldName) {
    link_.Bind(source, fieldName);
    ShowField();
}

void BoardComboBox::ShowField() {
    const TField *f = link_.Field();
    const QString value = f && link_.Active() ? f->DisplayText() : QString();
    showing_ = true;
    // The match is exact and case-sensitive, and no match gives -1, which clears the shown item. A
    // field holding "lunch" against an item "Lunch" shows blank.
    const int index = findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    setCurrentIndex(index);
    showing_ = false;
}

bool BoardComboBox::changeable() const { return !readOnly_ && editing(link_); }

void BoardComboBox::showPopup() {
    // OnDropDown runs before the list opens, so its owner can refill the items. It never runs for
    // a control that cannot change.
    if (!changeable()) return;
    if (OnDropDown) OnDropDown();
    QComboBox::showPopup();
}

void BoardComboBox::keyPressEvent(QKeyEvent *event) {
    // Only the drop-down opens the list; typing and the arrows never step the field.
    switch (event->key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home:
    case Qt::Key_End:
        // Without Alt these keys are swallowed, so they never step the value. With Alt they open
        // the list.
        if (event->modifiers() & Qt::AltModifier) showPopup();
        event->accept();
        return;
    case Qt::Key_F4: case Qt::Key_Space:
        showPopup();
        event->accept();
        return;
    default:
        // This skips QComboBox's own key handling, so typed letters never select an item.
        QWidget::keyPressEvent(event);
    }
}

// The wheel is ignored, so it scrolls the parent instead of stepping the value.
void BoardComboBox::wheelEvent(QWheelEvent *event) { event->ignore(); }

void BoardComboBox::mousePressEvent(QMouseEvent *event) {
    if (changeable()) QComboBox::mousePressEvent(event);
}

// --- BoardLookupComboBox

BoardLookupComboBox::BoardLookupComboBox(QWidget *parent) : BoardComboBox(parent) {
    // Runs after the base class's activated handler. It writes the chosen item's data, the lookup
    // key stored by fill, into the data set's key field, and only while the data set is in edit or
    // insert state and can be modified.
    connect(this, &QComboBox::activated, this, [this](int index) {
        TField *f = source_ && source_->DataSet() ? source_->DataSet()->FindField(fieldName_) : nullptr;
        if (!f || !f->LookupDataSet() || !source_->DataSet()->CanModify()) return;
        const auto state = source_->DataSet()->State();
        if (state != zt::db::dsEdit && state != zt::db::dsInsert) return;
        source_->DataSet()->FieldByName(f->KeyFields())->SetValue(itemData(index));
    });
}

void BoardLookupComboBox::SetLookupField(zt::db::TDataSource *source, const QString &lookupFieldName) {
    source_ = source;
    fieldName_ = lookupFieldName;
    SetDataField(source, lookupFieldName);
}

// Rebuilds the items every time the list opens. It reads them from the lookup table's shown rows
// as result text paired with key value. If there is no lookup table or it is inactive, the
// previous items stay as they are.
void BoardLookupComboBox::fill() {
    TField *f = source_ && source_->DataSet() ? source_->DataSet()->FindField(fieldName_) : nullptr;
    if (!f || !f->LookupDataSet() || !f->LookupDataSet()->Active()) return;
    zt::db::TTable *lookup = f->LookupDataSet();
    TField *key = lookup->FieldByName(f->LookupKeyFields());
    TField *result = lookup->FieldByName(f->LookupResultField());
    QList<std::pair<QString, QVariant>> items;
    for (int row = 0; row < lookup->ShownRecordCount(); ++row)
        items.append({lookup->TextAt(row, *result), lookup->ValueAt(row, *key)});
    // QString's operator< compares by code point, so the order is case-sensitive: "Zebra" sorts
    // before "apple".
    std::sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    clear();
    for (const auto &[text, value] : items) addItem(text, value);
    // clear() dropped the current item, so the field's value is selected again in the new list.
    ShowField();
}

void BoardLookupComboBox::showPopup() {
    fill();
    BoardComboBox::showPopup();
}

// --- BoardCheckBox

BoardCheckBox::BoardCheckBox(const QString &caption, QWidget *parent) : QCheckBox(caption, parent) {
    auto show = [this] {
        const TField *f = link_.Field();
        showing_ = true;
        // With no field or an inactive link, the box shows unchecked.
        setChecked(f && link_.Active() && f->AsBoolean());
        showing_ = false;
    };
    link_.OnDataChange = show;
    link_.OnActiveChange = show;
    connect(this, &QCheckBox::toggled, this, [this](bool checked) {
        if (showing_) return;
        TField *f = link_.Field();
        if (f && editing(link_))
            f->SetAsBoolean(checked);
        else {
            showing_ = true;
            setChecked(!checked);
            showing_ = false;
        }
    });
}

void BoardCheckBox::SetDataField(zt::db::TDataSource *source, const QString &fieldName) {
    link_.Bind(source, fieldName);
    // Calls the show callback directly to display the initial value after binding.
    if (link_.OnDataChange) link_.OnDataChange();
}

// --- BoardText

BoardText::BoardText(QWidget *parent) : QLabel(parent) {
    auto show = [this] {
        const TField *f = link_.Field();
        setText(f && link_.Active() ? f->DisplayText() : QString());
    };
    link_.OnDataChange = show;
    link_.OnActiveChange = show;
}

void BoardText::SetDataField(zt::db::TDataSource *source, const QString &fieldName) {
    link_.Bind(source, fieldName);
    link_.OnDataChange();
}

// --- BoardTimeEdit

BoardTimeEdit::BoardTimeEdit(QWidget *parent) : QLineEdit(parent) {
    setReadOnly(true);
    auto show = [this] {
        const TField *f = link_.Field();
        // A null date-time shows as empty text, and any other value as its time in the short "t"
        // format.
        setText(f && link_.Active() && !f->IsNull() ? zt::datetime::FormatDateTime("t", f->AsDateTime()) : QString());
    };
    link_.OnDataChange = show;
    link_.OnActiveChange = show;
}

void BoardTimeEdit::SetDataField(zt::db::TDataSource *source, const QString &fieldName) {
    link_.Bind(source, fieldName);
    link_.OnDataChange();
}

void BoardTimeEdit::SetCanModify(bool value) { canModify_ = value; }

// --- BoardGridModel

void BoardGridModel::SetTable(zt::db::TTable *table) {
    // Columns are a snapshot of the fields visible at this moment. A later change of visibility
    // needs another SetTable.
    beginResetModel();
    table_ = table;
    columns_.clear();
    if (table)
        for (int i = 0; i < table->FieldCount(); ++i)
            if (table->Fields(i)->Visible()) columns_.push_back(table->Fields(i));
    endResetModel();
}

// Re-reads rows with the same columns, for row counts that changed.
void BoardGridModel::Reset() {
    beginResetModel();
    endResetModel();
}

int BoardGridModel::rowCount(const QModelIndex &parent) const {
    // Child indexes, no table or an inactive table all report zero rows.
    return parent.isValid() || !table_ || !table_->Active() ? 0 : table_->ShownRecordCount();
}

int BoardGridModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant BoardGridModel::data(const QModelIndex &index, int role) const {
    // Rows past ShownRecordCount return empty, which covers a view that still holds more rows than
    // a table that shrank before the next reload.
    if (role != Qt::DisplayRole || !table_ || !table_->Active() || index.row() >= table_->ShownRecordCount())
        return {};
    return table_->TextAt(index.row(), *columns_.at(index.column()));
}

QVariant BoardGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return columns_.at(section)->DisplayLabel();
    return {};
}

// --- BoardGrid

BoardGrid::BoardGrid(QWidget *parent) : QTableView(parent) {
    setModel(&model_);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setShowGrid(true);
    setWordWrap(false);
    setTabKeyNavigation(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 2);
    // The vertical header shows no labels (headerData returns nothing for it). It is only a narrow
    // fixed strip.
    verticalHeader()->setFixedWidth(12);  // the indicator column
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    link_.OnDataSetChange = [this] { reload(); };
    link_.OnActiveChange = [this] { reload(); };
    link_.OnRecordChange = [this](TField *field) {
        // With a field, one field of the current record changed, so only that row is repainted.
        if (field) {
            const int row = link_.DataSet() ? link_.DataSet()->CurrentShownIndex() : -1;
            if (row >= 0) emit model_.dataChanged(model_.index(row, 0), model_.index(row, model_.columnCount() - 1));
            return;
        }
        // A record change may come with new rows (a detail table re-read for its master).
        if (link_.DataSet() && model_.rowCount() != link_.DataSet()->ShownRecordCount()) reload();
        else {
            viewport()->update();
            showCurrent();
        }
    };
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        zt::db::TTable *t = link_.DataSet();
        // moving_ is set while showCurrent moves the selection, so that move never feeds back into
        // the table.
        if (moving_ || !t || !t->Active() || !current.isValid()) return;
        if (current.row() == t->CurrentShownIndex()) return;
        moving_ = true;
        zt::ui::Guarded(this, [&] { t->MoveToShown(current.row()); });
        moving_ = false;
        // If the table refused the move or landed on another row, the selection snaps back to the
        // table's real current record.
        if (current.row() != t->CurrentShownIndex()) showCurrent();
    });
}

// Order matters: the link first, then the model's columns from the source's data set, then the
// widths of those columns, then the rows and current row.
void BoardGrid::SetDataSource(zt::db::TDataSource *source) {
    link_.SetDataSource(source);
    model_.SetTable(source ? source->DataSet() : nullptr);
    applyWidths();
    reload();
}

void BoardGrid::reload() {
    model_.Reset();
    showCurrent();
}

void BoardGrid::showCurrent() {
    zt::db::TTable *t = link_.DataSet();
    const int row = t && t->Active() ? t->CurrentShownIndex() : -1;
    moving_ = true;
    if (row >= 0) {
        // Keeps the current column when the row moves. A missing column (-1) becomes 0.
        const QModelIndex index = model_.index(row, std::max(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    } else {
        // With no current record, or no active table, nothing is selected.
        selectionModel()->clear();
    }
    moving_ = false;
}

namespace {
// A field's display width counts characters as wide as the digit zero, as the platform's grids do.
int characterWidth(const QWidget *w) { return QFontMetrics(w->font()).horizontalAdvance(u'0'); }
int gridPadding() { return 10; }
}  // namespace

void BoardGrid::applyWidths() {
    const int cw = characterWidth(this);
    // A title is never cut: a column is at least as wide as its title.
    const QFontMetrics titles(horizontalHeader()->font());
    applied_.clear();
    for (int c = 0; c < model_.columnCount(); ++c) {
        // Width is the larger of the display width in zero-digit widths and the title's width,
        // plus padding. With DisplayWidth 8, a character width of 7 and a title of 70 px: max(56,
        // 70) + 10 = 80.
        applied_.push_back(std::max(std::max(0, model_.Column(c)->DisplayWidth()) * cw,
                                    titles.horizontalAdvance(model_.Column(c)->DisplayLabel())) + gridPadding());
        setColumnWidth(c, applied_.back());
    }
}
void BoardGrid::StoreColumnWidths() {
    const int cw = characterWidth(this);
    for (int c = 0; c < model_.columnCount(); ++c) {
        // A column the user left alone keeps its width in characters, whatever its title needed.
        if (c < int(applied_.size()) && columnWidth(c) == applied_[c]) continue;
        // Converts pixels back to characters, rounded to the nearest. At 7 px per character, a
        // column dragged to 80 px gives (80 − 10 + 3) / 7 = 10 characters.
        model_.Column(c)->SetDisplayWidth(std::max(0, columnWidth(c) - gridPadding() + cw / 2) / cw);
    }
}

// --- BoardUpDown

BoardUpDown::BoardUpDown(QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {up_, down_}) {
        // Holding a button repeats its clicks, so the position keeps stepping.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(16, 11);
        layout->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
}

void BoardUpDown::SetAssociate(QLineEdit *edit) {
    associate_ = edit;
    // Shows the current position in the new edit right away.
    SetPosition(position_);
}

void BoardUpDown::SetRange(int min, int max) {
    min_ = min;
    max_ = max;
    // Clamps the current position into the new range and shows it again.
    SetPosition(position_);
}

void BoardUpDown::SetPosition(int position) {
    // Every position set, by code or by the arrows, is clamped to min..max.
    position_ = std::clamp(position, min_, max_);
    if (associate_) associate_->setText(QString::number(position_));
}

void BoardUpDown::step(int direction) {
    const int before = position_;
    SetPosition(position_ + direction * increment_);
    // OnChanged fires only when the position moved. With max 100 and increment 5, 99 steps to 100
    // and fires; the next step stays at 100 and does not.
    if (position_ != before && OnChanged) OnChanged();
}
