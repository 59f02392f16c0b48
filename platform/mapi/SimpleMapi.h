#pragma once
// The three mail calls the mail component relies on, with their records and flag values, as one small
// interface over the workstation's mail system. Strings are copies of the component's properties
// (UTF-8); the records are built and released by the component around each call.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zt::mapi {

using ULONG = std::uint32_t;
using LHANDLE = std::uint32_t;

inline constexpr ULONG SUCCESS_SUCCESS = 0;
inline constexpr ULONG MAPI_E_FAILURE = 2;
inline constexpr ULONG MAPI_E_LOGIN_FAILURE = 3;

// Logon and send flags.
inline constexpr ULONG MAPI_LOGON_UI = 0x1;
inline constexpr ULONG MAPI_NEW_SESSION = 0x2;
inline constexpr ULONG MAPI_DIALOG = 0x8;
inline constexpr ULONG MAPI_EXPLICIT_PROFILE = 0x10;
inline constexpr ULONG MAPI_USE_DEFAULT = 0x40;
inline constexpr ULONG MAPI_FORCE_DOWNLOAD = 0x1000;
inline constexpr ULONG MAPI_PASSWORD_UI = 0x20000;

// Recipient classes.
inline constexpr ULONG MAPI_TO = 1;
inline constexpr ULONG MAPI_CC = 2;
inline constexpr ULONG MAPI_BCC = 3;

struct MapiRecipDesc {
    ULONG ulReserved = 0;
    ULONG ulRecipClass = 0;
    std::string lpszName;
    std::string lpszAddress;
    ULONG ulEIDSize = 0;
};

struct MapiFileDesc {
    ULONG ulReserved = 0;
    ULONG flFlags = 0;
    ULONG nPosition = 0xFFFFFFFFu;  // no position
    std::string lpszPathName;
    std::string lpszFileName;
};

struct MapiMessage {
    ULONG ulReserved = 0;
    std::string lpszSubject;
    std::string lpszNoteText;  // lines ended by CR LF
    ULONG flFlags = 0;
    std::vector<MapiRecipDesc> lpRecips;
    std::vector<MapiFileDesc> lpFiles;
};

// What a sending came to. The mail system's own answer is a code; ours also says, in words a user can
// read, what failed, so that a composer that did not open is never taken as sent.
struct SendResult {
    ULONG code = SUCCESS_SUCCESS;
    std::string failure;  // empty on success
    bool ok() const { return code == SUCCESS_SUCCESS; }
};

// The mail system behind the component: the real one over the desktop's composer, or a test's.
class MailSystem {
public:
    virtual ~MailSystem() = default;
    virtual ULONG Logon(std::uintptr_t uiParam, const std::string &profile, const std::string &password,
                        ULONG flags, LHANDLE &session) = 0;
    virtual ULONG Logoff(LHANDLE session, std::uintptr_t uiParam, ULONG flags) = 0;
    virtual SendResult SendMail(LHANDLE session, std::uintptr_t uiParam, const MapiMessage &message,
                                ULONG flags) = 0;
};

}  // namespace zt::mapi
