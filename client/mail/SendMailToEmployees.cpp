/*
 * Runs the Send Mail flow. The dialog is built, filled and shown modally inside an inner scope. OK
 * with at least one recipient creates the mail object and expands To and CC into it before the
 * dialog is released. Any refusal stops everything with one warning; otherwise logon, compose
 * dialog, logoff.
 */
#include "mail/SendMailToEmployees.h"

#include "mail/FormSendMail.h"
#include "mapi/KorlMapi.h"
#include "ui/MessageBox.h"

#include <QCheckBox>
#include <QItemSelectionModel>

using namespace zt::mapi;
using namespace zt::ui;

namespace {

void warn(const QString &text) { showMessageBox(text, QStringLiteral("Warning"), MB_OK | MB_ICONEXCLAMATION); }

// The dialog goes at the next pass of the message loop (its destroy handler stores its settings), also
// when a table error ends the flow early.
struct ReleaseDialog {
    TFormSendMail *form;
    ~ReleaseDialog() {
        form->Release();
        FormSendMail = nullptr;
    }
};

}  // namespace

void SendMailToEmployees(QObject *owner, const QString &indexName, const MailSystemFactory &mailSystem) {
    std::unique_ptr<TKorlMapi> mapi;
    QStringList refusals;
    bool useDefault = false;
    {
        auto *form = new TFormSendMail(owner);
        ReleaseDialog release{form};
        form->FillSourceList(indexName);
        if (form->ListBoxSource->count() > 0)
            form->ListBoxSource->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        form->ShowViewCaption();
        // Cancel, or OK with both lists empty, leaves mapi null and ends the call.
        if (form->ShowModal() == mrOk && form->ListBoxTo->count() + form->ListBoxCC->count() > 0) {
            mapi = std::make_unique<TKorlMapi>(nullptr, mailSystem ? mailSystem() : nullptr);
            form->ExpandRecipients(form->ListBoxTo, mapi->RecipientsTo, refusals);
            form->ExpandRecipients(form->ListBoxCC, mapi->RecipientsCC, refusals);
            // Read here because the dialog is released at the end of this scope.
            useDefault = form->CheckBoxDefault->isChecked();
        }
    }
    if (!mapi) return;
    if (!refusals.isEmpty()) {
        // An employee in both To and CC gives the same refusal twice.
        refusals.removeDuplicates();
        warn(refusals.join(QLatin1Char('\n')) + QStringLiteral("\n\nNo mail was sent."));
        return;
    }
    // Logon and SendMail each get their own options, so Options is set before each call.
    mapi->Options = {mfShowUI};
    if (useDefault) mapi->Options += mfUseDefault;
    mapi->Logon();
    mapi->Options = {mfDialog};
    const SendResult sent = mapi->SendMail();
    mapi->Logoff();
    if (!sent.ok()) warn(QString::fromStdString(sent.failure) + QStringLiteral("\n\nNo mail was sent."));
}
