#pragma once
// The workstation user's network user name, as the saved logon records it: the login name of the
// effective user. Plain C++, like the rest of the session helpers.

#include <optional>
#include <string>

namespace zt::session {

// The longest name that counts; a longer one is taken as no name.
inline constexpr std::size_t kNetworkUserNameMax = 63;

// None when the effective user has no entry in the user database, or a name longer than the maximum.
std::optional<std::string> NetworkUserName();

}  // namespace zt::session
