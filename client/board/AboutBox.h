#pragma once
// The about box: the product's name, version, picture, maker and home page.

#include "ui/Controls.h"
#include "ui/Form.h"

#include <QLabel>

class TAboutBox : public zt::ui::TForm {
    Q_OBJECT
public:
    explicit TAboutBox(QObject *owner);

    zt::ui::TBevel *Bevel1;
    QLabel *Image1;
    QLabel *Label1;
    QLabel *Label3;
    zt::ui::TBevel *Bevel2;
    QLabel *Label2;
    QLabel *Label5;
    zt::ui::TBevel *Bevel3;
    zt::ui::TButton *Button1;
};

// Shows the about box modally, then releases it.
void ShowAbout(QObject *owner);
