#pragma once
// The "Connection Settings" dialog: the protocol and network address by which this workstation reaches
// the database server (the machine's database client configuration), and the per-user laptop switch
// (System\Abort) that makes a failed connection at start-up end the program quietly.

#include "ui/Controls.h"
#include "ui/Form.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <optional>

// The protocol item for a stored protocol text (exact comparison): "Single User" 0, "NetBIOS" 1,
// "TCP/IP" 2, anything else 3.
int ProtocolItemOf(const QString &protocol);
// The network address shown for a stored server name: the text after its first "@", or empty.
QString NetAddressOf(const QString &serverName);

struct ConnectionChoice {
    QString protocol;
    QString serverName;
};
// What the OK button stores for a protocol item and a typed address; nothing when the item needs an
// address and none was typed.
std::optional<ConnectionChoice> ConnectionChoiceFor(int item, const QString &address);

inline const QString kNetAddressRequired =
    QStringLiteral("Network address is required if protocol is TCP/IP or IPX/SPX!");
inline const QString kMachineSettingsRefused = QStringLiteral(
    "The connection settings could not be stored. Changing them needs the right to write this "
    "computer's settings.");

class TFormConnParms : public zt::ui::TForm {
    Q_OBJECT
public:
    explicit TFormConnParms(QObject *owner);

    zt::ui::TRadioGroup *RadioGroupProtocol;
    QLabel *Label1;
    QLineEdit *EditNetAddr;
    QCheckBox *CheckBoxAbort;
    QLabel *StaticText1;
    zt::ui::TButton *ButtonOK;
    zt::ui::TButton *ButtonCancel;

    // ButtonOK's click: validates, writes and closes with OK.
    void OnClick(QObject *sender);
};

// Reads the settings into the dialog, runs it modally and releases it; the OK button writes.
void RunConnectionSettings(QObject *owner);
