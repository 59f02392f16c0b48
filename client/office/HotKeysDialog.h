#pragma once
// The Hotkeys dialog: six hot-key boxes, one per status a hot key sets. It only edits values; the
// callers store them and register the keys.

#include "office/HotKey.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <QLabel>

class TFormHotKeys : public zt::ui::TForm {
    Q_OBJECT
public:
    explicit TFormHotKeys(QObject *owner);

    THotKey *HotKeyIn, *HotKeyHome, *HotKeyLunch, *HotKeyBreak, *HotKeyOut, *HotKeyDesk;
    QLabel *Label1, *Label2, *Label3, *Label9, *Label4, *Label5, *Label6, *Label7, *Label8;
    zt::ui::TButton *ButtonOK, *ButtonCancel;
};

// Read-only (editable false): the boxes greyed and one Close button. True only when closed with OK; only
// then are the six values written. Mind the parameter order: In, Home, Lunch, Out, Desk, Break.
bool RunHotKeysDialog(QObject *owner, bool editable, int &inKey, int &homeKey, int &lunchKey, int &outKey,
                      int &deskKey, int &breakKey);

