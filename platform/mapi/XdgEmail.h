#pragma once
// The mail system over the desktop's mail composer, xdg-email: a logon always gives a session of its own,
// a logoff always succeeds (xdg-email has neither profiles nor sessions), and a sending starts the
// composer with an argument vector, never through a shell.

#include "mapi/SimpleMapi.h"

#include <string>
#include <vector>

namespace zt::mapi {

// The first folder of `path` (a PATH value) that holds `program` as an executable file, joined with it;
// empty when none does. Empty and relative entries are left out, so the working folder is never searched.
std::string FindOnPath(const std::string &program, const char *path);

// "Name" <address> with the name as an RFC 5322 quoted string, or the bare address when the name is empty.
std::string RecipientArgument(const std::string &name, const std::string &address);

// Why a recipient cannot be handed to the composer, or empty when it can: an address that is empty or
// starts with "-", a name or address holding a line break.
std::string RecipientProblem(const MapiRecipDesc &recipient);

// The composer's argument vector: the program, --utf8, each recipient after its own --to, --cc or --bcc,
// each attachment after --attach, then the subject and the body (each only when not empty).
std::vector<std::string> XdgEmailArguments(const std::string &program, const MapiMessage &message);

class XdgEmailSystem : public MailSystem {
public:
    // How long a started composer is watched for a failure; one still running then has opened.
    static constexpr int kDefaultGraceMs = 3000;

    // xdg-email on this process's PATH, or null when it is not there.
    static std::unique_ptr<XdgEmailSystem> Find(int graceMs = kDefaultGraceMs);

    explicit XdgEmailSystem(std::string program, int graceMs = kDefaultGraceMs);

    const std::string &Program() const { return program_; }

    ULONG Logon(std::uintptr_t uiParam, const std::string &profile, const std::string &password, ULONG flags,
                LHANDLE &session) override;
    ULONG Logoff(LHANDLE session, std::uintptr_t uiParam, ULONG flags) override;
    // Starts the composer and does not wait for it to end: a non-zero exit within the grace time is a
    // failure, a composer still running then counts as opened and is reaped whenever it ends. While it
    // watches, the message loop runs with the user's input held back.
    SendResult SendMail(LHANDLE session, std::uintptr_t uiParam, const MapiMessage &message, ULONG flags) override;

private:
    std::string program_;
    int graceMs_;
    LHANDLE lastSession_ = 0;
};

}  // namespace zt::mapi
