/*
 * Builds the Work Week dialog and runs it against a work-week mask. The constructor makes seven
 * check boxes tagged 1 to 7 and lays them out in a row. RunWorkWeekDialog captions them from the
 * short day names and ticks each day whose mask bit is clear. On OK it rebuilds the mask from the
 * unticked boxes. The dialog is released after it closes, whatever the result.
 */
#include "office/WorkWeekDialog.h"

#include "office/DialogButtons.h"

#include "datetime/FormatSettings.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace zt::ui;

QString WorkWeekCaption(const QString &dayName) {
    QString caption = dayName;
    // The loop starts at 1, so the first character is never touched.
    for (qsizetype i = 1; i < caption.size(); ++i)
        if (caption[i] >= QLatin1Char('A') && caption[i] <= QLatin1Char('Z')) caption[i] = caption[i].toLower();
    return caption;
}

TFormWorkWeek::TFormWorkWeek(QObject *owner) : TForm(owner, TBorderStyle::Dialog) {
    setObjectName(QStringLiteral("FormWorkWeek"));
    setWindowTitle(QStringLiteral("Work Week"));
    SetPosition(TPosition::ScreenCenter);
    auto *layout = new QVBoxLayout(this);
    auto *days = new QHBoxLayout;
    for (int d = 1; d <= 7; ++d) {
        auto *box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(d));
        // RunWorkWeekDialog maps a box to its day name and mask bit through this tag, not through
        // its array slot; here slot d-1 and tag d agree.
        SetTag(box, d);
        CheckBoxes[d - 1] = box;
        days->addWidget(box);
    }
    layout->addLayout(days);
    layout->addStretch(1);
    AddOkCancelButtons(this, layout, ButtonOK, ButtonCancel);
    SetActiveControl(CheckBoxes[0]);
    SetClientSize(415, 79);
}

bool RunWorkWeekDialog(QObject *owner, bool editable, int &mask) {
    auto *dialog = new TFormWorkWeek(owner);
    const auto &names = zt::datetime::formatSettings().shortDayNames;
    for (QCheckBox *box : dialog->CheckBoxes) {
        const int d = Tag(box);
        box->setText(WorkWeekCaption(names[std::size_t(d - 1)]));
        // A clear bit means a working day, so the box is ticked then: with mask 0x41 (bits 0 and
        // 6), Sunday and Saturday show unticked and Monday to Friday ticked.
        box->setChecked((mask & (1 << (d - 1))) == 0);
        box->setEnabled(editable);
    }
    // Fitted again to the day names, which the design captions stood in for.
    dialog->SetClientSize(415, 79);
    if (!editable) {
        ShowOnlyCloseButton(dialog->ButtonOK, dialog->ButtonCancel);
        dialog->SetActiveControl(dialog->ButtonOK);
    }
    const bool ok = dialog->ShowModal() == mrOk;
    if (ok) {
        // Starting from zero drops any bits above the seven weekdays that came in with the mask.
        mask = 0;
        for (QCheckBox *box : dialog->CheckBoxes)
            if (!box->isChecked()) mask |= 1 << (Tag(box) - 1);
    }
    // Runs on both the OK and the Cancel path, after the boxes have been read.
    dialog->Release();
    return ok;
}
