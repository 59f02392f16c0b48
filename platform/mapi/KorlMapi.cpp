/*
 * Fills MAPI-style structures from the component's string lists and passes them to a mail system:
 * the one given, or, when none is given, the one XdgEmailSystem::Find returns. FLoaded records
 * whether there is one, and without it every call does nothing. Logon keeps the session handle in
 * FSession, SendMail sends with whatever FSession holds (0 included), and the destructor logs off
 * an open session.
 */
#include "mapi/KorlMapi.h"

#include "mapi/XdgEmail.h"
#include "ui/MessageBox.h"

namespace zt::mapi {

namespace {

// Names, file names and the subject reach the mail system cut to this many characters. Addresses and
// paths are not cut: a cut one would mail someone else or attach another file.
constexpr int kTextLimit = 255;

// left keeps at most kTextLimit UTF-16 units before the UTF-8 conversion, so a 300-character name
// reaches the mail system as its first 255.
std::string cut(const QString &text) { return text.left(kTextLimit).toStdString(); }

void warn(const QString &text) {
    zt::ui::showMessageBox(text, QStringLiteral("Warning"), zt::ui::MB_OK | zt::ui::MB_ICONEXCLAMATION);
}

}  // namespace

ULONG LogonFlags(TFlagList options) {
    ULONG flags = 0;
    if (options.contains(mfShowUI)) flags |= MAPI_LOGON_UI;
    if (options.contains(mfNewSession)) flags |= MAPI_NEW_SESSION;
    if (options.contains(mfForceDownload)) flags |= MAPI_FORCE_DOWNLOAD;
    if (options.contains(mfPasswordUI)) flags |= MAPI_PASSWORD_UI;
    if (options.contains(mfExplicitProfile)) flags |= MAPI_EXPLICIT_PROFILE;
    if (options.contains(mfUseDefault)) flags |= MAPI_USE_DEFAULT;
    return flags;
}

// Only the options that apply to sending are translated; the rest of Options is ignored here.
ULONG SendFlags(TFlagList options) {
    ULONG flags = 0;
    if (options.contains(mfNewSession)) flags |= MAPI_NEW_SESSION;
    if (options.contains(mfDialog)) flags |= MAPI_DIALOG;
    if (options.contains(mfShowUI)) flags |= MAPI_LOGON_UI;
    return flags;
}

std::pair<QString, QString> SplitRecipient(const QString &recipient) {
    // Splits "name|address" at the first bar. A text without a bar is all name with an empty
    // address, and anything after a second bar is dropped. Example: "A|b|c" gives A and b.
    const qsizetype bar = recipient.indexOf(QLatin1Char('|'));
    if (bar < 0) return {recipient, QString()};
    const qsizetype second = recipient.indexOf(QLatin1Char('|'), bar + 1);
    return {recipient.left(bar), second < 0 ? recipient.mid(bar + 1) : recipient.mid(bar + 1, second - bar - 1)};
}

std::pair<QString, QString> SplitAttachment(const QString &attachment) {
    const qsizetype bar = attachment.indexOf(QLatin1Char('|'));
    const QString path = bar < 0 ? attachment : attachment.left(bar);
    QString name = bar < 0 ? QString() : attachment.mid(bar + 1);
    // With no name given, or an empty one after the bar, the name is what follows the last slash,
    // backslash or colon of the path. Example: C:\docs\a.txt gives a.txt, and a path with none of
    // them is its own name.
    if (name.isEmpty()) {
        qsizetype last = -1;
        for (const char c : {'/', '\\', ':'}) last = std::max(last, path.lastIndexOf(QLatin1Char(c)));
        name = path.mid(last + 1);
    }
    return {path, name};
}

TKorlMapi::TKorlMapi(QObject *owner, std::unique_ptr<MailSystem> system) : QObject(owner) {
    system_ = system ? std::move(system) : XdgEmailSystem::Find();
    FLoaded = system_ != nullptr;
}

TKorlMapi::~TKorlMapi() {
    if (FSession != 0) Logoff();
}

void TKorlMapi::SetAttachments(const QStringList &value) {
    Attachments.clear();
    for (const QString &text : value) Attachments.push_back({text, std::nullopt});
}

void TKorlMapi::Logon() {
    if (!FLoaded) return;
    // A second Logon closes the earlier session first, so its handle is not lost.
    if (FSession != 0) Logoff();
    LHANDLE session = 0;
    const ULONG result = system_->Logon(windowParam(), UserName.toStdString(), UserPassword.toStdString(),
                                        LogonFlags(Options), session);
    if (result != SUCCESS_SUCCESS) {
        FSession = 0;
        if (Options.contains(mfShowUI)) warn(QStringLiteral("Unable to Logon."));
        return;
    }
    FSession = session;
}

void TKorlMapi::Logoff() {
    if (!FLoaded || FSession == 0) return;
    // FSession is cleared only when the system confirms the logoff, so a failed logoff leaves the
    // session for a later Logoff or for the destructor.
    if (system_->Logoff(FSession, windowParam(), 0) == SUCCESS_SUCCESS) {
        FSession = 0;
    } else if (Options.contains(mfShowUI)) {
        warn(QStringLiteral("Unable to Logoff."));
    }
}

MapiMessage TKorlMapi::BuildMessage() const {
    MapiMessage message;
    const auto addRecipients = [&](const QStringList &list, ULONG recipClass) {
        for (const QString &text : list) {
            const auto [name, address] = SplitRecipient(text);
            message.lpRecips.push_back({0, recipClass, cut(name), address.toStdString(), 0});
        }
    };
    addRecipients(RecipientsTo, MAPI_TO);
    addRecipients(RecipientsCC, MAPI_CC);
    addRecipients(RecipientsBCC, MAPI_BCC);
    for (const TAttachment &a : Attachments) {
        const auto [path, name] = SplitAttachment(a.text);
        message.lpFiles.push_back({0, 0, a.position ? static_cast<ULONG>(*a.position) : 0xFFFFFFFFu,
                                   path.toStdString(), cut(name)});
    }
    message.lpszSubject = cut(Subject);
    QString note;
    // Every line, the last one included, ends with CR LF, and an empty NoteText gives an empty
    // body.
    for (const QString &line : NoteText) note += line + QStringLiteral("\r\n");
    message.lpszNoteText = note.toStdString();
    return message;
}

SendResult TKorlMapi::SendMail() {
    if (!FLoaded) return {};
    return system_->SendMail(FSession, windowParam(), BuildMessage(), SendFlags(Options));
}

}  // namespace zt::mapi
