#include "ServiceLog.h"

#include "process/Process.h"


#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

namespace zt::service {

namespace {

// sd_journal_send reports success when there is no journal at all, so its absence is seen here.
bool JournalAvailable() {
    struct stat st;
    return stat("/run/systemd/journal/socket", &st) == 0 && S_ISSOCK(st.st_mode);
}

// Standard output, where there is no journal.
void writeLine(const std::string &text) {
    const std::string line = text + '\n';
    // Nowhere left to tell a failed write.
    [[maybe_unused]] ssize_t written = write(STDOUT_FILENO, line.data(), line.size());
}

}  // namespace

std::string SysErrorText(int error) {
    return process::ErrorText(error);
}

std::string ErrorMessage(std::string_view functionName, int error) {
    return std::string(functionName) + "() failed - " + SysErrorText(error);
}

bool JournalError(std::string_view functionName, int error) {
    const std::string message = ErrorMessage(functionName, error);
    const std::string name(functionName);
    // The entry carries the message, then the function name alone.
    return JournalAvailable() && sd_journal_send("MESSAGE=%s", message.c_str(), "PRIORITY=%i", LOG_ERR,
                                                 "SYSLOG_IDENTIFIER=%s", kServiceName, "ZENTARY_FUNCTION=%s",
                                                 name.c_str(), nullptr) >= 0;
}

int ReportError(std::string_view functionName, int error) {
    if (!JournalError(functionName, error)) writeLine(ErrorMessage(functionName, error));
    return error;
}

void ReportLine(const std::string &text) {
    const bool logged = JournalAvailable() && sd_journal_send("MESSAGE=%s", text.c_str(), "PRIORITY=%i", LOG_ERR,
                                                              "SYSLOG_IDENTIFIER=%s", kServiceName, nullptr) >= 0;
    if (!logged) writeLine(text);
}

}  // namespace zt::service
