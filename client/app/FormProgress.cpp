/*
 * Builds the borderless splash form: a raised panel with the product picture on the left, then the
 * title, version, maker and home page separated by line bevels, a status label and a progress bar
 * across the bottom. The widgets are public members so start-up code can move the bar; the global
 * FormProgress pointer starts null, and AdvanceSplash checks it before use.
 */
#include "app/FormProgress.h"

#include "common/ProductInfo.h"
#include "ui/Controls.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TFormProgress *FormProgress = nullptr;

TFormProgress::TFormProgress(QObject *owner) : TForm(owner, zt::ui::TBorderStyle::None) {
    setObjectName(QStringLiteral("FormProgress"));
    SetPosition(zt::ui::TPosition::ScreenCenter);
    // The client size is set before the layout is built; the layout then places the panel inside
    // it.
    SetClientSize(278, 145);
    auto *outer = new QVBoxLayout(this);
    // No outer margins, so the raised panel fills the whole borderless window.
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(3);
    outer->addWidget(panel);

    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(10, 10, 10, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    Image1 = new QLabel(panel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(54, 50);
    // Scaling keeps the aspect ratio, so the picture fits inside 54 by 50 without being stretched.
    Image1->setPixmap(ProductPicture().scaled(54, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The picture spans rows 0 to 3 of the first column, level with the title at the top.
    grid->addWidget(Image1, 0, 0, 4, 1, Qt::AlignTop);

    // The lambda stores the new label in the member passed by reference and also returns it, so a
    // single call fills the member and feeds addWidget.
    auto label = [panel](QLabel *&l, const char *name, const QString &text, bool bold) {
        l = new QLabel(text, panel);
        l->setObjectName(QString::fromLatin1(name));
        if (bold) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        return l;
    };
    grid->addWidget(label(Label1, "Label1", kProductTitle, true), 0, 1);
    grid->addWidget(label(Label3, "Label3", kProductVersion, true), 1, 1);
    grid->addWidget(new zt::ui::TBevel(zt::ui::TBevelShape::TopLine, zt::ui::TBevelStyle::Lowered, panel), 2, 1);
    grid->addWidget(label(Label2, "Label2", kMakerName, false), 3, 1);
    grid->addWidget(label(Label5, "Label5", kMakerHomePage, false), 4, 1);
    // This second rule and the rows below span both columns, under the picture as well as the
    // texts.
    grid->addWidget(new zt::ui::TBevel(zt::ui::TBevelShape::TopLine, zt::ui::TBevelStyle::Lowered, panel), 5, 0, 1, 2);
    grid->addWidget(label(Label4, "Label4", QStringLiteral("Opening Tables..."), false), 6, 0, 1, 2, Qt::AlignHCenter);
    ProgressBar = new QProgressBar(panel);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // With a range of 0 to 10 the bar is full once the value set through it reaches 10.
    ProgressBar->setRange(0, 10);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedSize(161, 15);
    grid->addWidget(ProgressBar, 7, 0, 1, 2, Qt::AlignHCenter);
    // The empty row 8 takes any spare height, keeping the rows above packed at the top.
    grid->setRowStretch(8, 1);
}
