/*
 * Shows and stores how this workstation reaches the database server. RunConnectionSettings fills
 * the dialog from the machine's Protocol and ServerName values and the user's System\Abort switch,
 * using ProtocolItemOf and NetAddressOf to turn stored texts into the radio item and the address
 * field. On OK, ConnectionChoiceFor maps item and address back to a protocol and server name. Both
 * are written together to the machine settings when either differs, and then the laptop switch
 * goes to the user's settings. A missing address or a refused machine write keeps the dialog open.
 */
#include "connection/FormConnParms.h"

#include "common/MessageBoxes.h"
#include "settings/AppSettings.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace zt::ui;

namespace {

const QString kServerName = QStringLiteral("Zentary");
const QString kAbortPath = QStringLiteral("System\\Abort");

}  // namespace

// Any other protocol text, an empty one included, lands on item 3, the IPX/SPX choice.
int ProtocolItemOf(const QString &protocol) {
    if (protocol == QLatin1String("Single User")) return 0;
    if (protocol == QLatin1String("NetBIOS")) return 1;
    if (protocol == QLatin1String("TCP/IP")) return 2;
    return 3;
}

QString NetAddressOf(const QString &serverName) {
    const qsizetype at = serverName.indexOf(QLatin1Char('@'));
    return at < 0 ? QString() : serverName.mid(at + 1);
}

std::optional<ConnectionChoice> ConnectionChoiceFor(int item, const QString &address) {
    switch (item) {
    case 0: return ConnectionChoice{QStringLiteral("Single User"), kServerName};
    case 1: return ConnectionChoice{QStringLiteral("NetBIOS"), kServerName};
    }
    // An address-based protocol with an empty address yields nothing, and OnClick then shows the
    // error.
    if (address.isEmpty()) return std::nullopt;
    return ConnectionChoice{item == 2 ? QStringLiteral("TCP/IP") : QStringLiteral("IPX/SPX"),
                            kServerName + QLatin1Char('@') + address};
}

TFormConnParms::TFormConnParms(QObject *owner) : TForm(owner, TBorderStyle::Dialog) {
    setObjectName(QStringLiteral("FormConnParms"));
    setWindowTitle(QStringLiteral("Connection Settings"));
    SetPosition(TPosition::ScreenCenter);

    RadioGroupProtocol = new TRadioGroup(QStringLiteral("Protocol"), this);
    RadioGroupProtocol->setObjectName(QStringLiteral("RadioGroupProtocol"));
    RadioGroupProtocol->SetItems({QStringLiteral("Single &user"), QStringLiteral("Net&BIOS"),
                                  QStringLiteral("&Winsock TCP/IP"), QStringLiteral("Winsock IPX/SP&X")});
    Label1 = new QLabel(QStringLiteral("&Network Address:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    EditNetAddr = new QLineEdit(this);
    EditNetAddr->setObjectName(QStringLiteral("EditNetAddr"));
    // No more than the server name, "Zentary@" and the address, can be read back at the next start.
    EditNetAddr->setMaxLength(int(kMaxStringLength - kServerName.size() - 1));
    // The buddy makes the label's &N mnemonic move focus into the address field.
    Label1->setBuddy(EditNetAddr);
    CheckBoxAbort = new QCheckBox(QStringLiteral("This is a &laptop; abort if cannot connect to server"), this);
    CheckBoxAbort->setObjectName(QStringLiteral("CheckBoxAbort"));
    StaticText1 = new QLabel(QStringLiteral("Note: These settings will apply the next time you run Zentary."), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setWordWrap(true);
    StaticText1->setTextFormat(Qt::PlainText);
    ButtonOK = new TButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->SetDefault(true);
    // OK runs OnClick rather than carrying a fixed modal result, so it can refuse and keep the
    // dialog open; Cancel closes through its modal result alone.
    ButtonOK->OnClick = [this](QObject *sender) { OnClick(sender); };
    ButtonCancel = new TButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->SetCancel(true);
    ButtonCancel->SetModalResult(mrCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(RadioGroupProtocol);
    layout->addSpacing(4);
    layout->addWidget(Label1);
    layout->addWidget(EditNetAddr);
    layout->addSpacing(6);
    layout->addWidget(CheckBoxAbort);
    layout->addSpacing(6);
    layout->addWidget(StaticText1);
    layout->addStretch(1);
    layout->addSpacing(6);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (TButton *button : {ButtonOK, ButtonCancel}) {
        button->setMinimumWidth(75);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    SetClientSize(284, 269);
    SetActiveControl(RadioGroupProtocol);
}

// Validates first, then writes the machine values, then the user switch; SetModalResult(mrOk) is
// reached only when every step got through.
void TFormConnParms::OnClick(QObject *) {
    const std::optional<ConnectionChoice> choice =
        ConnectionChoiceFor(RadioGroupProtocol->ItemIndex(), EditNetAddr->text());
    if (!choice) {
        ShowError(kNetAddressRequired);
        // Focus goes back to the empty address so the user can type it at once.
        EditNetAddr->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Machine values left as they were need no write: a user who may not write the machine's settings
    // still stores their own laptop switch.
    const bool machineUnchanged = RegReadString(HKEY_LOCAL_MACHINE, kProtocolPath, QString()) == choice->protocol &&
                                  RegReadString(HKEY_LOCAL_MACHINE, kServerNamePath, QString()) == choice->serverName;
    // Both values or neither: a new protocol with the old address reaches no server. A refused write is
    // told, not passed off as stored; the dialog stays open.
    if (!machineUnchanged && !RegWriteGroup(HKEY_LOCAL_MACHINE)
             .WriteString(kProtocolPath, choice->protocol)
             .WriteString(kServerNamePath, choice->serverName)
             .Store()) {
        ShowError(kMachineSettingsRefused);
        return;
    }
    // Written only after the machine write succeeded or was not needed, so a refused change stores
    // nothing from the dialog.
    WriteAppString(kAbortPath, CheckBoxAbort->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
    SetModalResult(mrOk);
}

void RunConnectionSettings(QObject *owner) {
    auto *dialog = new TFormConnParms(owner);
    // A missing protocol shows as item 0, Single User, the same default ConfiguredConnection uses.
    const int item = ProtocolItemOf(RegReadString(HKEY_LOCAL_MACHINE, kProtocolPath, QStringLiteral("Single User")));
    dialog->RadioGroupProtocol->SetItemIndex(item);
    // Only the address-based items 2 and 3 show an address; for the others the field starts empty.
    if (item >= 2) dialog->EditNetAddr->setText(NetAddressOf(RegReadString(HKEY_LOCAL_MACHINE, kServerNamePath, QString())));
    dialog->CheckBoxAbort->setChecked(ReadAppString(kAbortPath, QStringLiteral("No")) == QLatin1String("Yes"));
    dialog->ShowModal();
    // The dialog is released once ShowModal returns, whichever button closed it.
    dialog->Release();
}
