#pragma once
// TKorlMapi: the mail component. It hands one message to the workstation's mail system (the desktop's
// composer, xdg-email): log on, send with the composer window, log off. Without a mail system every
// operation quietly does nothing. Recipients are strings of a name, a bar and an address; attachments
// strings of a path, a bar and the file name shown, each with an optional position in the text.
//
// The flags, the profile and Use Default Profile reach the mail system as they are; xdg-email has no use
// for them. SendMail says what the sending came to, so that a caller can tell a failed composer.

#include "mapi/SimpleMapi.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

namespace zt::mapi {

enum TMapiFlags : int {
    mfShowUI, mfNewSession, mfDialog, mfEnvelopeOnly, mfSuppressAttach, mfBodyAsFile, mfPeek, mfUnreadOnly,
    mfGuaranteeFifo, mfABNoModify, mfForceDownload, mfPasswordUI, mfExplicitProfile, mfExtended, mfUseDefault,
};

// A set of TMapiFlags: bit n stands for the option of ordinal n.
class TFlagList {
public:
    constexpr TFlagList() = default;
    constexpr TFlagList(std::initializer_list<TMapiFlags> flags) {
        for (TMapiFlags f : flags) bits_ |= static_cast<std::uint16_t>(1u << f);
    }
    constexpr bool contains(TMapiFlags f) const { return bits_ & (1u << f); }
    constexpr TFlagList &operator+=(TMapiFlags f) {
        bits_ |= static_cast<std::uint16_t>(1u << f);
        return *this;
    }
    constexpr std::uint16_t bits() const { return bits_; }
    constexpr bool operator==(const TFlagList &) const = default;

private:
    std::uint16_t bits_ = 0;
};

// The flag words the mail calls get for a set of options.
ULONG LogonFlags(TFlagList options);
ULONG SendFlags(TFlagList options);

// Name and address of a recipient string: the name before the first bar, the address up to a second bar.
std::pair<QString, QString> SplitRecipient(const QString &recipient);
// Path and shown file name of an attachment string: the path before the first bar, the name all after it
// (when empty: the last part of the path, after its last slash, backslash or colon).
std::pair<QString, QString> SplitAttachment(const QString &attachment);

struct TAttachment {
    QString text;
    std::optional<std::int32_t> position;  // none: -1
};

class TKorlMapi : public QObject {
    Q_OBJECT
public:
    // system: the mail system to use; null looks for xdg-email on PATH (none found: not loaded).
    explicit TKorlMapi(QObject *owner = nullptr, std::unique_ptr<MailSystem> system = nullptr);
    ~TKorlMapi() override;

    QStringList RecipientsTo, RecipientsCC, RecipientsBCC;
    QList<TAttachment> Attachments;
    QString UserName, UserPassword;
    TFlagList Options{mfShowUI};
    QString Subject;
    QStringList NoteText;
    int RecipTypeCount = 2;
    QString AddressCaption = QStringLiteral("Address Book");
    bool UseWindowHandle = false;
    QString EditLabel;

    void SetRecipientsTo(const QStringList &value) { RecipientsTo = value; }
    void SetRecipientsCC(const QStringList &value) { RecipientsCC = value; }
    void SetRecipientsBCC(const QStringList &value) { RecipientsBCC = value; }
    // Only the strings: no entry keeps a position.
    void SetAttachments(const QStringList &value);
    void SetNoteText(const QStringList &value) { NoteText = value; }
    void SetOptions(TFlagList value) { Options = value; }

    bool Loaded() const { return FLoaded; }
    LHANDLE Session() const { return FSession; }

    void Logon();
    void Logoff();
    // Not loaded: nothing, and a success. Otherwise the mail system's answer.
    SendResult SendMail();

    // The message SendMail hands over, built from the properties.
    MapiMessage BuildMessage() const;

private:
    std::uintptr_t windowParam() const { return UseWindowHandle ? FWindowHandle : 0; }

    std::unique_ptr<MailSystem> system_;
    bool FLoaded = false;
    LHANDLE FSession = 0;
    std::uintptr_t FWindowHandle = 0;
};

}  // namespace zt::mapi
