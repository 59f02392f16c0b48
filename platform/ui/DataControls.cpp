/*
 * Implements data-aware controls that show and edit one field through a data link (link_), plus a
 * record grid and an up-down arrow pair. Each field control sets callbacks on its link:
 * OnDataChange redraws from the field, OnUpdateData writes the value back, and the control calls
 * Modified on a user change. A change first enters edit state through beginChange, and losing
 * focus posts it with UpdateRecord. List controls mask their own selection changes with showing_.
 * The grid keeps its current row and the data set's record in step, with syncing_ stopping the two
 * from chasing each other.
 */
#include "ui/DataControls.h"

#include "ui/Timers.h"

#include "db/DataSource.h"
#include "db/Field.h"
#include "db/Table.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QStyle>
#include <algorithm>
#include <QKeyEvent>
#include <QTimer>
#include <QPainter>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace zt::ui {

namespace {

using zt::db::DataSetState;

// Keys that change the text of an edit.
bool changesText(const QKeyEvent *event) {
    // Editing shortcuts count as changes even though their text is empty or non-printing.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
        event->matches(QKeySequence::DeleteEndOfWord) || event->matches(QKeySequence::DeleteStartOfWord)) {
        return true;
    }
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) return true;
    const QString text = event->text();
    // Printable text counts only without Ctrl or Alt, which would make it a shortcut; e.g. "a"
    // types, Ctrl+A does not.
    return !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// Keys that leave a drop-down list alone: moving on, the form's buttons, shortcuts.
bool passesList(const QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: return true;
    // Any Ctrl or Alt combination passes, so accelerators and menu shortcuts still reach the form.
    default: return (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0;
    }
}

}  // namespace

TFieldControl::TFieldControl() {
    // A state change of the data set can make the field editable or not, so the read-only look is
    // recomputed.
    link_.OnStateChange = [this] { updateReadOnly(); };
}

void TFieldControl::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    updateReadOnly();
}

bool TFieldControl::changeable() const {
    // Reports whether a change could begin, without starting one: already editing, or browsing a
    // source that enters edit state on its own.
    if (readOnly_ || !link_.CanModify()) return false;
    if (link_.Editing()) return true;
    const zt::db::TDataSource *source = link_.DataSource();
    return source && source->AutoEdit() && source->State() == DataSetState::Browse;
}

bool TFieldControl::beginChange() {
    if (readOnly_ || !link_.CanModify()) return false;
    bool editing = false;
    // Edit state takes the record's lock: a refusal goes to the exception handler.
    Guarded(dynamic_cast<QObject *>(this), [&] { editing = link_.Edit(); });
    return editing;
}

void TFieldControl::updateRecord() {
    Guarded(dynamic_cast<QObject *>(this), [this] { link_.UpdateRecord(); });
}

bool TFieldControl::takesTextKey(QKeyEvent *event, bool typing) {
    if (event->key() == Qt::Key_Escape) {
        // Esc undoes unsaved typing by resetting the link from the field.
        if (link_.IsModified()) link_.Reset();
        event->ignore();  // the form's cancel button still hears it
        return false;
    }
    // A key that would change the text is refused with a beep when edit state cannot be entered,
    // e.g. on a read-only control; movement keys still pass.
    if (typing && !beginChange()) {
        MessageBeep();
        return false;
    }
    return true;
}

// ---- TDBEdit

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent) {
    link_.OnDataChange = [this] { showField(); };
    link_.OnUpdateData = [this] {
        if (zt::db::TField *field = Field()) field->SetAsString(text());
    };
    // textEdited fires only for user edits, so the setText in showField does not mark the link
    // modified.
    connect(this, &QLineEdit::textEdited, this, [this] { link_.Modified(); });
    updateReadOnly();
}

void TDBEdit::showField() {
    zt::db::TField *field = Field();
    const bool sized = field && field->DataType() == zt::db::FieldType::String && field->Size() > 0;
    // Setting the length sets the text anew, which would drop a selection.
    const int length = sized ? field->Size() : 32767;
    if (length != maxLength()) setMaxLength(length);
    const QString shown = field && link_.Active() ? field->AsString() : QString();
    // Only a differing value is set, so redrawing the same record keeps the cursor and selection.
    if (shown != text()) setText(shown);
    updateReadOnly();
}

void TDBEdit::keyPressEvent(QKeyEvent *event) {
    if (takesTextKey(event, changesText(event))) QLineEdit::keyPressEvent(event);
}

void TDBEdit::focusOutEvent(QFocusEvent *event) {
    updateRecord();
    QLineEdit::focusOutEvent(event);
}

// ---- TDBMemo

TDBMemo::TDBMemo(QWidget *parent) : QPlainTextEdit(parent) {
    link_.OnDataChange = [this] { showField(); };
    link_.OnUpdateData = [this] {
        if (zt::db::TField *field = Field()) field->SetAsString(toPlainText());
    };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // QPlainTextEdit has no user-only signal, so showing_ masks the textChanged that
        // setPlainText causes.
        if (!showing_) link_.Modified();
    });
    updateReadOnly();
}

void TDBMemo::showField() {
    zt::db::TField *field = Field();
    const QString shown = field && link_.Active() ? field->AsString() : QString();
    if (shown != toPlainText()) {
        showing_ = true;
        setPlainText(shown);
        showing_ = false;
    }
    updateReadOnly();
}

void TDBMemo::keyPressEvent(QKeyEvent *event) {
    // In a memo Return and Enter insert a line, so they count as typing too.
    const bool typing = changesText(event) || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (takesTextKey(event, typing)) QPlainTextEdit::keyPressEvent(event);
}

void TDBMemo::focusOutEvent(QFocusEvent *event) {
    updateRecord();
    QPlainTextEdit::focusOutEvent(event);
}

// ---- TDBCheckBox

TDBCheckBox::TDBCheckBox(const QString &caption, QWidget *parent) : QCheckBox(caption, parent) {
    link_.OnDataChange = [this] {
        zt::db::TField *field = Field();
        setChecked(field && link_.Active() && field->AsBoolean());
    };
    link_.OnUpdateData = [this] {
        if (zt::db::TField *field = Field()) field->SetAsBoolean(isChecked());
    };
}

void TDBCheckBox::nextCheckState() {
    // A refused edit leaves the box unchanged. Otherwise the toggle is marked and posted at once,
    // since a check box has no typing phase to end on focus loss.
    if (!beginChange()) return;
    QCheckBox::nextCheckState();
    link_.Modified();
    updateRecord();
}

// ---- TDBListControl

TDBListControl::TDBListControl(QWidget *parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this](int index) { chosen(index); });
}

void TDBListControl::showPopup() {
    // The list does not open on a control that could not take a change; dropDown runs first so the
    // items can be refreshed.
    if (!changeable()) return;
    dropDown();
    QComboBox::showPopup();
}

void TDBListControl::keyPressEvent(QKeyEvent *event) {
    // When no change is possible, keys that would select another item are eaten, while navigation
    // and shortcuts pass.
    if (!changeable() && !passesList(event)) return;
    QComboBox::keyPressEvent(event);
}

void TDBListControl::wheelEvent(QWheelEvent *event) {
    if (!changeable()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

// ---- TDBComboBox

TDBComboBox::TDBComboBox(QWidget *parent) : TDBListControl(parent) {
    link_.OnDataChange = [this] { showField(); };
}

void TDBComboBox::SetItems(const QStringList &items) {
    showing_ = true;
    clear();
    addItems(items);
    showing_ = false;
    // After new items, the field's value is selected again, or nothing when it is not among them.
    showField();
}

QStringList TDBComboBox::Items() const {
    QStringList items;
    for (int i = 0; i < count(); ++i) items << itemText(i);
    return items;
}

void TDBComboBox::showField() {
    zt::db::TField *field = Field();
    showing_ = true;
    // The match is exact and case-sensitive. A value not in the list, or no active field, shows no
    // selection (index -1).
    setCurrentIndex(field && link_.Active() ? findText(field->AsString(), Qt::MatchExactly | Qt::MatchCaseSensitive) : -1);
    showing_ = false;
}

void TDBComboBox::chosen(int index) {
    if (showing_) return;
    // With no item or a refused change, the display falls back to the field's current value.
    if (index < 0 || !beginChange()) {
        showField();
        return;
    }
    const QString text = itemText(index);
    // OnChange fires only when the field accepted the text; showField then shows what the field
    // actually holds.
    if (Guarded(this, [&] { Field()->SetAsString(text); })) Fire(OnChange, this);
    showField();
}

// ---- TDBLookupComboBox

TDBLookupComboBox::TDBLookupComboBox(QWidget *parent) : TDBListControl(parent) {
    link_.OnDataChange = [this] { showField(); };
}

// Rebuilds the items from the lookup data set's shown records, keeping each row's key value in
// keys_ at the same index as its text.
void TDBLookupComboBox::fillList() {
    showing_ = true;
    clear();
    keys_.clear();
    zt::db::TField *field = Field();
    zt::db::TTable *list = field ? field->LookupDataSet() : nullptr;
    if (list && list->Active()) {
        // Only the first of several semicolon-separated key fields is used; e.g. "Id;Branch" looks
        // up by Id.
        const zt::db::TField *key = list->FindField(field->LookupKeyFields().section(QLatin1Char(';'), 0, 0));
        const zt::db::TField *result = list->FindField(field->LookupResultField());
        for (int i = 0; key && result && i < list->ShownRecordCount(); ++i) {
            addItem(list->TextAt(i, *result));
            keys_.push_back(list->ValueAt(i, *key));
        }
    }
    showing_ = false;
}

void TDBLookupComboBox::showField() {
    // The list is refilled on every data change, so it follows changes in the lookup data set.
    fillList();
    zt::db::TField *field = Field();
    zt::db::TTable *table = link_.DataSet();
    const zt::db::TField *key =
        field && table ? table->FindField(field->KeyFields().section(QLatin1Char(';'), 0, 0)) : nullptr;
    int index = -1;
    // A null key in the record, or one not found among the keys, shows no selection.
    if (key && link_.Active() && !key->IsNull()) {
        for (size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i] == key->Value()) {
                index = int(i);
                break;
            }
        }
    }
    showing_ = true;
    setCurrentIndex(index);
    showing_ = false;
}

void TDBLookupComboBox::chosen(int index) {
    if (showing_) return;
    zt::db::TField *field = Field();
    zt::db::TTable *table = link_.DataSet();
    if (index < 0 || size_t(index) >= keys_.size() || !field || !table || !beginChange()) {
        showField();
        return;
    }
    const QVariant key = keys_[size_t(index)];
    // The choice sets the key field in this control's own data set, not the lookup field itself;
    // the row's result text is then shown through showField.
    Guarded(this, [&] { table->FieldByName(field->KeyFields().section(QLatin1Char(';'), 0, 0))->SetValue(key); });
    showField();
}

void TDBLookupComboBox::dropDown() {
    // OnDropDown runs first, so a handler can refresh the lookup data set before the list is
    // refilled.
    Fire(OnDropDown, this);
    showField();
}

// ---- TDBText

TDBText::TDBText(QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    link_.OnDataChange = [this] {
        zt::db::TField *field = Field();
        setText(field && link_.Active() ? field->AsString() : QString());
    };
}

// ---- TDBGrid

int TDBGridModel::rowCount(const QModelIndex &parent) const {
    const zt::db::TTable *table = grid_->DataSet();
    // Rows come from the shown records of an active data set; a parent index has no children.
    return parent.isValid() || !table || !table->Active() ? 0 : table->ShownRecordCount();
}

int TDBGridModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(grid_->Columns().size());
}

QVariant TDBGridModel::data(const QModelIndex &index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const zt::db::TTable *table = grid_->DataSet();
    if (!table || !table->Active()) return {};
    return table->TextAt(index.row(), *grid_->Columns()[size_t(index.column())]);
}

QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        return section < columnCount() ? grid_->Columns()[size_t(section)]->DisplayLabel() : QVariant();
    }
    const zt::db::TTable *table = grid_->DataSet();
    return table && table->Active() && table->CurrentShownIndex() == section ? QStringLiteral("\u25B8") : QString();
}

TDBGrid::TDBGrid(QWidget *parent) : QTableView(parent), model_(std::make_unique<TDBGridModel>(this)) {
    setModel(model_.get());
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    // A whole-row grid has no cells to walk: Tab goes on to the next control, the arrows move the row.
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is one text line plus 6 pixels; the narrow row header holds only the current-row
    // marker.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(14);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TDBGrid::userResized);

    link_.OnActiveChange = [this] { rebuildColumns(); };
    link_.OnDataSetChange = [this] { model_->reset(); };
    link_.OnRecordChange = [this](zt::db::TField *field) {
        if (field) {
            model_->rowsChanged();
        } else {
            showCurrent();
        }
    };
}

// The model is detached here because model_ is destroyed before the view base, so the view never
// holds a dangling model.
TDBGrid::~TDBGrid() { setModel(nullptr); }

// Widths are measured in '0' digits plus 4 pixels of padding; e.g. with an 8-pixel digit, 10 chars
// give 84 pixels.
int TDBGrid::PixelsForChars(int chars) const { return chars * fontMetrics().horizontalAdvance(QLatin1Char('0')) + 4; }

int TDBGrid::CharsForPixels(int pixels) const {
    const int digit = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0')));
    // Inverse of PixelsForChars, rounded to the nearest: 84 pixels with an 8-pixel digit gives
    // (80+4)/8 = 10. max(1) avoids dividing by a zero-width digit.
    return (pixels - 4 + digit / 2) / digit;
}

int TDBGrid::ColumnsWidth() const {
    // The width needed to show every column without horizontal scrolling: the row header, the
    // frame on both sides, a vertical scroll bar, then each column.
    int width = verticalHeader()->width() + 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (int i = 0; i < model_->columnCount(); ++i) width += columnWidth(i);
    return width;
}

void TDBGrid::rebuildColumns() {
    columns_.clear();
    if (zt::db::TTable *table = DataSet(); table && table->Active()) {
        for (int i = 0; i < table->FieldCount(); ++i) {
            if (table->Fields(i)->Visible()) columns_.push_back(table->Fields(i));
        }
    }
    // syncing_ keeps these set widths from being written back by userResized as the fields'
    // display widths.
    syncing_ = true;
    model_->reset();
    for (size_t i = 0; i < columns_.size(); ++i) {
        // As the platform's grid does, a column is never narrower than its title.
        const int title = horizontalHeader()->fontMetrics().horizontalAdvance(columns_[i]->DisplayLabel()) +
                          2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) + 4;
        // E.g. a field 5 chars wide with an 80-pixel title gets 80 pixels.
        setColumnWidth(int(i), std::max({0, PixelsForChars(columns_[i]->DisplayWidth()), title}));
    }
    syncing_ = false;
    showCurrent();
}

void TDBGrid::showCurrent() {
    zt::db::TTable *table = DataSet();
    syncing_ = true;
    const int row = table && table->Active() ? table->CurrentShownIndex() : -1;
    if (row >= 0 && row < model_->rowCount()) {
        const int column = std::max(0, currentIndex().column());
        selectionModel()->setCurrentIndex(model_->index(row, column),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(model_->index(row, column));
    } else {
        selectionModel()->clear();
    }
    // Every row header is refreshed, since the marker may have moved from any row.
    model_->headerDataChanged(Qt::Vertical, 0, std::max(0, model_->rowCount() - 1));
    syncing_ = false;
}

void TDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTableView::currentChanged(current, previous);
    zt::db::TTable *table = DataSet();
    // Ignores moves that the grid itself made in showCurrent, and moves to the record that is
    // already current.
    if (syncing_ || !current.isValid() || !table || current.row() == table->CurrentShownIndex()) return;
    const int row = current.row();
    Guarded(this, [&] { table->MoveToShown(row); });
    // The row is shown again from the data set, so a refused move snaps the selection back to the
    // actual record.
    showCurrent();
}

void TDBGrid::userResized(int column, int, int newSize) {
    if (syncing_ || column < 0 || size_t(column) >= columns_.size()) return;
    // A user's drag of a column edge is stored back in the field as a character width.
    columns_[size_t(column)]->SetDisplayWidth(CharsForPixels(newSize));
}

void TDBGrid::keyPressEvent(QKeyEvent *event) {
    if (OnKeyDown) {
        int key = event->key();
        Guarded(this, [&] { OnKeyDown(this, key, event->modifiers()); });
        // A handler that sets key to 0 consumes the key, and the grid does not act on it.
        if (key == 0) return;
    }
    QTableView::keyPressEvent(event);
}

void TDBGrid::focusInEvent(QFocusEvent *event) {
    Fire(OnEnter, this);
    QTableView::focusInEvent(event);
}

// ---- TUpDown

TUpDown::TUpDown(QWidget *parent) : QWidget(parent), repeat_(new QTimer(this)) {
    setFocusPolicy(Qt::NoFocus);
    // The widget is 17 pixels wide on its own; SetAssociate lifts the fixed width once it becomes
    // a child of an edit.
    setFixedWidth(17);
    // Held down, an arrow steps again and again, at the pace of the desktop's spin boxes.
    connect(repeat_, &QTimer::timeout, this, [this] {
        // The first repeat waits for the style's threshold, set in mousePressEvent; later ones use
        // the repeat rate.
        repeat_->setInterval(style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate, nullptr, this));
        step(pressed_);
    });
}

void TUpDown::SetAssociate(QLineEdit *edit) {
    if (associate_) associate_->removeEventFilter(this);
    associate_ = edit;
    if (!associate_) return;
    associate_->installEventFilter(this);
    associate_->setText(QString::number(position_));
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
    setParent(associate_);
    place();
    show();
}

void TUpDown::SetRange(int min, int max) {
    min_ = min;
    // A max below min collapses to min; the position is then clamped into the new range.
    max_ = std::max(min, max);
    SetPosition(position_);
}

void TUpDown::SetPosition(int position) {
    // Out-of-range values are clamped, e.g. 15 in 0..10 becomes 10, and the edit's text is
    // overwritten with the number.
    position_ = std::clamp(position, min_, max_);
    if (associate_) associate_->setText(QString::number(position_));
    update();
}

void TUpDown::step(int direction) {
    if (!isEnabled() || direction == 0) return;
    const int before = position_;
    SetPosition(position_ + direction * increment_);
    // OnClick fires only when the position actually moved, so holding an arrow at a limit is
    // silent.
    if (position_ != before) Fire(OnClick, this);
}

QStyleOptionSpinBox TUpDown::spinOption() const {
    QStyleOptionSpinBox option;
    option.initFrom(this);
    // The field at its own origin: Fusion moves the arrows with the rectangle's origin when painting but
    // not when hit-testing, so both work in the field's coordinates.
    option.rect = associate_ ? associate_->rect() : rect();
    option.frame = associate_ != nullptr;
    option.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    if (associate_) option.subControls |= QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
    if (isEnabled()) {
        if (position_ < max_) option.stepEnabled |= QAbstractSpinBox::StepUpEnabled;
        if (position_ > min_) option.stepEnabled |= QAbstractSpinBox::StepDownEnabled;
    }
    if (pressed_ != 0) {
        option.activeSubControls = pressed_ > 0 ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown;
        option.state |= QStyle::State_Sunken;
    }
    return option;
}

// Maps this widget's coordinates to the edit's, since the widget lies at pos() inside the edit.
QPoint TUpDown::fieldOffset() const { return associate_ ? -pos() : QPoint(0, 0); }

QRect TUpDown::arrowRect(int direction) const {
    const QStyleOptionSpinBox option = spinOption();
    return style()
        ->subControlRect(QStyle::CC_SpinBox, &option, direction > 0 ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, this)
        .translated(fieldOffset());
}

QPoint TUpDown::ArrowCenter(int direction) const { return arrowRect(direction).center(); }

void TUpDown::place() {
    if (!associate_) return;
    // The arrows' place in a spin box as large as the edit's field.
    const QStyleOptionSpinBox option = spinOption();
    const QRect arrows = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, this) |
                         style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, this);
    setGeometry(arrows);
    const QMargins margins = associate_->textMargins();
    // The right text margin reserves the space from the arrows' left edge to the edit's right
    // edge, so the text stays clear of the arrows.
    associate_->setTextMargins(margins.left(), margins.top(), associate_->width() - arrows.left(), margins.bottom());
}

void TUpDown::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.translate(fieldOffset());
    const QStyleOptionSpinBox option = spinOption();
    style()->drawComplexControl(QStyle::CC_SpinBox, &option, &painter, this);
}

void TUpDown::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) return;
    // pressed_ becomes 1 for the up arrow, -1 for down and 0 for neither, and it doubles as the
    // step direction.
    pressed_ = arrowRect(1).contains(event->position().toPoint()) ? 1
               : arrowRect(-1).contains(event->position().toPoint()) ? -1
                                                                       : 0;
    if (pressed_ == 0) return;
    step(pressed_);
    repeat_->start(style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold, nullptr, this));
    update();
}

void TUpDown::mouseReleaseEvent(QMouseEvent *) {
    repeat_->stop();
    pressed_ = 0;
    update();
}

void TUpDown::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::StyleChange) update();
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        repeat_->stop();
        pressed_ = 0;
    }
}

bool TUpDown::eventFilter(QObject *watched, QEvent *event) {
    if (watched == associate_) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::StyleChange) place();
        if (event->type() == QEvent::KeyPress && isEnabled()) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                step(key == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zt::ui
