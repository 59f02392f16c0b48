/*
 * Builds the Hotkeys form and reads its values back. Six THotKey boxes and their accelerator
 * labels sit in a three-by-two grid, above three lines of directions and the OK and Cancel
 * buttons. RunHotKeysDialog loads the six values into the boxes, can grey the boxes for viewing
 * only, and copies the values out only after OK. The caller's ints pass through unchanged on any
 * other close.
 */
#include "office/HotKeysDialog.h"

#include "office/DialogButtons.h"

#include <QGridLayout>
#include <QVBoxLayout>

using namespace zt::ui;

namespace {

THotKey *hotKeyBox(const char *name, QWidget *parent) {
    auto *box = new THotKey(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Refuses keys pressed with no modifier or with Shift alone.
    box->SetInvalidKeys(THotKey::hcNone | THotKey::hcShift);
    return box;
}

QLabel *label(const char *name, const QString &caption, QWidget *buddy, QWidget *parent) {
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    // The buddy makes the label's & key move the focus to its box; the direction lines have no
    // buddy.
    if (buddy) l->setBuddy(buddy);
    return l;
}

}  // namespace

TFormHotKeys::TFormHotKeys(QObject *owner) : TForm(owner, TBorderStyle::Dialog) {
    setObjectName(QStringLiteral("FormHotKeys"));
    setWindowTitle(QStringLiteral("Hotkeys"));
    SetPosition(TPosition::ScreenCenter);

    // Created in the tab order: In, Home, Lunch, Break, Out, Desk.
    HotKeyIn = hotKeyBox("HotKeyIn", this);
    HotKeyHome = hotKeyBox("HotKeyHome", this);
    HotKeyLunch = hotKeyBox("HotKeyLunch", this);
    HotKeyBreak = hotKeyBox("HotKeyBreak", this);
    HotKeyOut = hotKeyBox("HotKeyOut", this);
    HotKeyDesk = hotKeyBox("HotKeyDesk", this);
    Label1 = label("Label1", QStringLiteral("&In:"), HotKeyIn, this);
    Label2 = label("Label2", QStringLiteral("&Home:"), HotKeyHome, this);
    Label3 = label("Label3", QStringLiteral("&Lunch:"), HotKeyLunch, this);
    Label9 = label("Label9", QStringLiteral("&Break:"), HotKeyBreak, this);
    Label4 = label("Label4", QStringLiteral("&Out:"), HotKeyOut, this);
    Label5 = label("Label5", QStringLiteral("&Desk:"), HotKeyDesk, this);
    Label6 = label("Label6", QStringLiteral("Directions: To change a key combination, hold down"), nullptr, this);
    Label7 = label("Label7", QStringLiteral("the Alt, Ctrl or Shift keys or combinations of them and"), nullptr, this);
    Label8 = label("Label8", QStringLiteral("type another key."), nullptr, this);

    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // An 8-pixel gap column between the two pairs.
    grid->setColumnMinimumWidth(2, 8);
    const std::pair<QLabel *, THotKey *> cells[3][2] = {{{Label1, HotKeyIn}, {Label2, HotKeyHome}},
                                                        {{Label3, HotKeyLunch}, {Label9, HotKeyBreak}},
                                                        {{Label4, HotKeyOut}, {Label5, HotKeyDesk}}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column) {
            // Labels go in column*3 and boxes one column to the right. Row 1, column 1 puts
            // Break's label in column 3 and its box in column 4.
            grid->addWidget(cells[row][column].first, row, column * 3);
            grid->addWidget(cells[row][column].second, row, column * 3 + 1);
        }
    // Only the box columns stretch, so extra width goes to the boxes.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    layout->addLayout(grid);
    layout->addSpacing(6);
    auto *directions = new QVBoxLayout;
    // No spacing, so the three lines read as one paragraph.
    directions->setSpacing(0);
    for (QLabel *line : {Label6, Label7, Label8}) directions->addWidget(line);
    layout->addLayout(directions);
    layout->addStretch(1);
    AddOkCancelButtons(this, layout, ButtonOK, ButtonCancel);
    SetClientSize(285, 233);
}

bool RunHotKeysDialog(QObject *owner, bool editable, int &inKey, int &homeKey, int &lunchKey, int &outKey,
                      int &deskKey, int &breakKey) {
    auto *dialog = new TFormHotKeys(owner);
    // SetHotKey keeps the low 16 bits of each int.
    dialog->HotKeyIn->SetHotKey(inKey);
    dialog->HotKeyHome->SetHotKey(homeKey);
    dialog->HotKeyLunch->SetHotKey(lunchKey);
    dialog->HotKeyOut->SetHotKey(outKey);
    dialog->HotKeyDesk->SetHotKey(deskKey);
    dialog->HotKeyBreak->SetHotKey(breakKey);
    if (!editable) {
        for (THotKey *box : {dialog->HotKeyIn, dialog->HotKeyHome, dialog->HotKeyLunch, dialog->HotKeyBreak,
                             dialog->HotKeyOut, dialog->HotKeyDesk})
            box->setEnabled(false);
        ShowOnlyCloseButton(dialog->ButtonOK, dialog->ButtonCancel);
    }
    const bool ok = dialog->ShowModal() == mrOk;
    if (ok) {
        // Each value is written from its own box, whatever the parameter order.
        inKey = dialog->HotKeyIn->HotKey();
        homeKey = dialog->HotKeyHome->HotKey();
        lunchKey = dialog->HotKeyLunch->HotKey();
        outKey = dialog->HotKeyOut->HotKey();
        deskKey = dialog->HotKeyDesk->HotKey();
        breakKey = dialog->HotKeyBreak->HotKey();
    }
    // Released only after the values are read, while the boxes still exist.
    dialog->Release();
    return ok;
}
