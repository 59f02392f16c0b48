/*
 * Implements the standard controls and the property-based helpers. Tags and the grey-text flag are
 * stored as dynamic Qt properties, so any widget can carry them. Hints split at the first bar into
 * the tooltip and the status tip. The application's notify turns the status tip into its hint.
 */
#include "ui/Controls.h"

#include "ui/Form.h"

#include <QAction>
#include <QApplication>
#include <QPalette>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zt::ui {

namespace {

const char *const kTagProperty = "zt_tag";
const char *const kGrayProperty = "zt_gray_text";

}  // namespace

TButton::TButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent) {
    // autoDefault is off, so a focused button does not take over Enter; only the button set with
    // SetDefault acts as the default.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &TButton::clicked);
}

void TButton::SetDefault(bool value) {
    default_ = value;
    setDefault(value);  // the default button's look
}

void TButton::clicked() {
    // A modal result of 0 means none: the form is left alone.
    if (modalResult_ != 0) {
        if (TForm *form = ParentForm(this)) form->SetModalResult(modalResult_);
    }
    Fire(OnClick, this);
}

TRadioGroup::TRadioGroup(const QString &caption, QWidget *parent) : QGroupBox(caption, parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(0);
}

void TRadioGroup::SetItems(const QStringList &items) {
    // Deleting the old buttons also removes them from the layout.
    for (QRadioButton *button : buttons_) delete button;
    buttons_.clear();
    for (const QString &item : items) {
        auto *button = new QRadioButton(item, this);
        layout()->addWidget(button);
        connect(button, &QRadioButton::clicked, this, [this] {
            updateFocusProxy();
            Fire(OnClick, this);
        });
        buttons_.push_back(button);
    }
    updateFocusProxy();
}

QStringList TRadioGroup::Items() const {
    QStringList items;
    for (const QRadioButton *button : buttons_) items << button->text();
    return items;
}

int TRadioGroup::ItemIndex() const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i]->isChecked()) return int(i);
    }
    return -1;
}

void TRadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < int(buttons_.size())) {
        buttons_[size_t(index)]->setChecked(true);
    } else {
        for (QRadioButton *button : buttons_) {
            // Qt refuses to uncheck a button in an auto-exclusive group, so exclusivity is turned
            // off around it. Any index outside 0..count-1, such as -1, clears all.
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    }
    updateFocusProxy();
}

QRadioButton *TRadioGroup::Button(int index) const {
    return index >= 0 && index < int(buttons_.size()) ? buttons_[size_t(index)] : nullptr;
}

void TRadioGroup::updateFocusProxy() {
    const int index = ItemIndex();
    // With none checked, the focus goes to the first button; with no buttons, the proxy is
    // removed.
    setFocusProxy(index >= 0 ? buttons_[size_t(index)] : (buttons_.empty() ? nullptr : buttons_.front()));
}

TBevel::TBevel(TBevelShape shape, TBevelStyle style, QWidget *parent) : QFrame(parent) {
    const Shadow shadow = style == TBevelStyle::Raised ? Raised : Sunken;
    // TopLine and BottomLine both become a horizontal line.
    setFrameShape(shape == TBevelShape::Box ? Panel : HLine);
    setFrameShadow(shadow);
    setLineWidth(1);
}

// A null or untagged control gives 0, since an absent property converts to 0.
int Tag(const QObject *control) { return control ? control->property(kTagProperty).toInt() : 0; }
void SetTag(QObject *control, int tag) { control->setProperty(kTagProperty, tag); }

void SetTextColor(QWidget *control, TTextColor color) {
    const bool gray = color == TTextColor::GrayText;
    control->setProperty(kGrayProperty, gray);
    QPalette palette = control->palette();
    const QPalette standard = QApplication::palette(control);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        // Grey uses the standard palette's disabled colour for the role. The control stays
        // enabled; only its active and inactive colours change.
        const QColor shade = gray ? standard.color(QPalette::Disabled, role) : standard.color(QPalette::Active, role);
        palette.setColor(QPalette::Active, role, shade);
        palette.setColor(QPalette::Inactive, role, shade);
    }
    control->setPalette(palette);
}

TTextColor TextColor(const QWidget *control) {
    return control->property(kGrayProperty).toBool() ? TTextColor::GrayText : TTextColor::WindowText;
}

QString GetShortHint(const QString &hint) {
    // Only the first bar splits: "A|B|C" gives the short part "A" and the long part "B|C".
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString GetLongHint(const QString &hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void SetHint(QWidget *control, const QString &hint) {
    control->setToolTip(GetShortHint(hint));
    control->setStatusTip(GetLongHint(hint));
}

void SetHint(QAction *item, const QString &hint) {
    item->setToolTip(GetShortHint(hint));
    item->setStatusTip(GetLongHint(hint));
}

}  // namespace zt::ui
