#pragma once
// The Work Week dialog: one check box per weekday, Sunday to Saturday, ticked for a working day. Bit d-1
// of the work-week mask set means weekday d (1 = Sunday) is no working day.

#include "ui/Controls.h"
#include "ui/Form.h"

#include <QCheckBox>
#include <QString>
#include <array>

class TFormWorkWeek : public zt::ui::TForm {
    Q_OBJECT
public:
    explicit TFormWorkWeek(QObject *owner);

    // CheckBox1 (Sunday) to CheckBox7 (Saturday); each box's tag is its weekday.
    std::array<QCheckBox *, 7> CheckBoxes;
    zt::ui::TButton *ButtonOK, *ButtonCancel;
};

// A day name as the box shows it: the first character as it is, the letters A to Z after it in lower
// case, every other character as it is ("SUN" shows as "Sun").
QString WorkWeekCaption(const QString &dayName);

// Read-only (editable false): the boxes greyed and one Close button. True only when closed with OK; only
// then is the mask written, holding just the seven weekday bits.
bool RunWorkWeekDialog(QObject *owner, bool editable, int &mask);
