/*
 * Builds the modal about dialog: a raised box bevel holding the product picture beside the title,
 * version, maker and home page, with line bevels between them, and a Close button below. Close
 * carries mrOk as its modal result, so clicking it ends ShowModal without any handler; ShowAbout
 * creates the form, runs it modally and releases it after ShowModal returns.
 */
#include "board/AboutBox.h"

#include "common/ProductInfo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace zt::ui;

namespace {

QLabel *textLabel(const QString &name, const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text format keeps each product text from being read as rich text, whatever characters
    // it holds.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

TAboutBox::TAboutBox(QObject *owner) : TForm(owner, TBorderStyle::Dialog) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Zentary"));
    SetPosition(TPosition::ScreenCenter);

    Bevel1 = new TBevel(TBevelShape::Box, TBevelStyle::Raised, this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    // The texts and rules are children of Bevel1, so they are drawn inside its frame, where the
    // grid made on Bevel1 places them.
    Image1 = new QLabel(Bevel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ProductPicture());
    Image1->setFixedSize(54, 50);
    Label1 = textLabel(QStringLiteral("Label1"), kProductTitle, Bevel1);
    QFont title = Label1->font();
    title.setBold(true);
    // A pixel size makes the title 13 pixels high whatever point size the default font has.
    title.setPixelSize(13);
    Label1->setFont(title);
    Label3 = textLabel(QStringLiteral("Label3"), kProductVersion, Bevel1);
    QFont version = Label3->font();
    version.setBold(true);
    Label3->setFont(version);
    Bevel2 = new TBevel(TBevelShape::TopLine, TBevelStyle::Lowered, Bevel1);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Label2 = textLabel(QStringLiteral("Label2"), kMakerName, Bevel1);
    Label5 = textLabel(QStringLiteral("Label5"), kMakerHomePage, Bevel1);
    Bevel3 = new TBevel(TBevelShape::TopLine, TBevelStyle::Lowered, Bevel1);
    Bevel3->setObjectName(QStringLiteral("Bevel3"));
    Button1 = new TButton(QStringLiteral("Close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->SetDefault(true);
    // mrOk as the modal result closes the dialog by itself; Enter works too, since the button is
    // the default.
    Button1->SetModalResult(mrOk);
    Button1->setMinimumWidth(75);

    auto *frame = new QGridLayout(Bevel1);
    frame->setContentsMargins(10, 10, 10, 10);
    frame->setHorizontalSpacing(14);
    frame->setVerticalSpacing(4);
    // The picture spans rows 0 to 3 at the top of the first column; the home page and the last
    // rule sit below it in the second column.
    frame->addWidget(Image1, 0, 0, 4, 1, Qt::AlignTop);
    frame->addWidget(Label1, 0, 1);
    frame->addWidget(Label3, 1, 1);
    frame->addWidget(Bevel2, 2, 1);
    frame->addWidget(Label2, 3, 1);
    frame->addWidget(Label5, 4, 1);
    frame->addWidget(Bevel3, 5, 1);
    // The empty row 6 takes the spare height, so the texts stay at the top of the frame.
    frame->setRowStretch(6, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    // Stretch 1 gives the bevel all the extra height, leaving the button row at its natural size.
    layout->addWidget(Bevel1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    layout->addLayout(buttons);
    // The client size is set after both layouts exist.
    SetClientSize(285, 178);
    // With the focus on Close, Enter or Space dismisses the box at once.
    SetActiveControl(Button1);
}

void ShowAbout(QObject *owner) {
    auto *box = new TAboutBox(owner);
    box->ShowModal();
    box->Release();
}
