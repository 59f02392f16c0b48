#pragma once
// TFormProgress: the splash window shown while the data module opens its tables; its bar advances by
// one for each table opened.

#include "ui/Form.h"

class QLabel;
class QProgressBar;

class TFormProgress : public zt::ui::TForm {
    Q_OBJECT
public:
    explicit TFormProgress(QObject *owner);

    QLabel *Image1, *Label1, *Label3, *Label2, *Label5, *Label4;
    QProgressBar *ProgressBar;
};

// The splash window between its creation and its release at start-up; null at all other times.
extern TFormProgress *FormProgress;
