#pragma once
// Failed system calls go to the journal as error entries of "ZentaryServer", or to standard output when
// there is no journal.

#include <string>
#include <string_view>

namespace zt::service {

inline constexpr const char *kServiceName = "ZentaryServer";

// The system's message text for an errno-style code.
std::string SysErrorText(int error);

// "CreateProcess() failed - No such file or directory"
std::string ErrorMessage(std::string_view functionName, int error);

// Logs the failure of `functionName` with `error` and returns `error`.
int ReportError(std::string_view functionName, int error);

// Logs that failure in the journal alone; false when there is no journal.
bool JournalError(std::string_view functionName, int error);

// Logs one error line of the service's own (a server that ended unasked).
void ReportLine(const std::string &text);

}  // namespace zt::service
