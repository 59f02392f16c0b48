/*
 * Implements the mail system over xdg-email: FindOnPath locates the program, RecipientProblem and
 * XdgEmailArguments turn a MapiMessage into checks and an argument vector, and SendMail starts it
 * with process::Spawn. SendMail refuses the whole message on the first bad recipient before
 * anything starts, then polls the child every 20 ms until the grace time ends, with pause keeping
 * the message loop alive. A composer still running at the deadline counts as opened and is handed
 * to a detached thread that reaps it. Logon and Logoff ignore every argument; only the session
 * number changes.
 */
#include "mapi/XdgEmail.h"

#include "process/Process.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zt::mapi {

// The code SendMail answers with when RecipientProblem refuses a recipient.
inline constexpr ULONG MAPI_E_UNKNOWN_RECIPIENT = 14;

namespace {

// A pause in the watch of the composer. In a program with a message loop the windows keep painting and
// the timers keep running meanwhile; the user's input waits until the send is done.
void pause(int ms) {
    // Without an application object there is no event loop to run, so the thread just sleeps.
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // Timers and painting run during the pause; user input is queued until a later loop takes it.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

std::string FindOnPath(const std::string &program, const char *path) {
    if (!path) return {};
    std::string_view rest(path);
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // Only absolute folders are tried: with PATH "/usr/bin::bin" only /usr/bin/xdg-email is
        // checked.
        if (!folder.empty() && folder.front() == '/') {
            std::string candidate(folder);
            if (candidate.back() != '/') candidate += '/';
            candidate += program;
            struct stat info {};
            // A folder or a non-executable file of that name is passed over, and the search goes
            // on to the next entry.
            if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        // The last entry has been tried without a match.
        if (colon == std::string_view::npos) return {};
        rest.remove_prefix(colon + 1);
    }
}

std::string RecipientArgument(const std::string &name, const std::string &address) {
    if (name.empty()) return address;
    std::string quoted = "\"";
    for (const char c : name) {
        // Quotes and backslashes get a backslash: name Jo "J" with address j@x gives "Jo \"J\""
        // <j@x>.
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\" <" + address + ">";
}

std::string RecipientProblem(const MapiRecipDesc &recipient) {
    const auto breaks = [](const std::string &s) { return s.find_first_of("\r\n") != std::string::npos; };
    const std::string who = recipient.lpszName.empty() ? recipient.lpszAddress : recipient.lpszName;
    // Tested first, so front() below never runs on an empty address.
    if (recipient.lpszAddress.empty()) return "\"" + who + "\" has no e-mail address.";
    // A leading "-" could be read as one of the composer's own options.
    if (recipient.lpszAddress.front() == '-')
        return "The e-mail address \"" + recipient.lpszAddress + "\" starts with \"-\".";
    if (breaks(recipient.lpszName) || breaks(recipient.lpszAddress))
        return "The name or e-mail address of \"" + who + "\" holds a line break.";
    return {};
}

std::vector<std::string> XdgEmailArguments(const std::string &program, const MapiMessage &message) {
    std::vector<std::string> argv{program, "--utf8"};
    for (const MapiRecipDesc &r : message.lpRecips) {
        // Any class other than CC or BCC, 0 included, goes as --to.
        argv.emplace_back(r.ulRecipClass == MAPI_CC ? "--cc" : r.ulRecipClass == MAPI_BCC ? "--bcc" : "--to");
        argv.push_back(RecipientArgument(r.lpszName, r.lpszAddress));
    }
    for (const MapiFileDesc &f : message.lpFiles) {
        argv.emplace_back("--attach");
        // Only the path is passed; the shown file name and the position are dropped.
        argv.push_back(f.lpszPathName);
    }
    if (!message.lpszSubject.empty()) {
        argv.emplace_back("--subject");
        argv.push_back(message.lpszSubject);
    }
    if (!message.lpszNoteText.empty()) {
        // The composer takes plain line feeds.
        std::string body;
        // Drops each CR directly before an LF; a lone CR stays: "a\r\nb\rc" becomes "a\nb\rc".
        for (std::size_t i = 0; i < message.lpszNoteText.size(); ++i)
            if (!(message.lpszNoteText[i] == '\r' && i + 1 < message.lpszNoteText.size() &&
                  message.lpszNoteText[i + 1] == '\n'))
                body += message.lpszNoteText[i];
        argv.emplace_back("--body");
        argv.push_back(body);
    }
    return argv;
}

std::unique_ptr<XdgEmailSystem> XdgEmailSystem::Find(int graceMs) {
    std::string program = FindOnPath("xdg-email", std::getenv("PATH"));
    if (program.empty()) return nullptr;
    return std::make_unique<XdgEmailSystem>(std::move(program), graceMs);
}

XdgEmailSystem::XdgEmailSystem(std::string program, int graceMs) : program_(std::move(program)), graceMs_(graceMs) {}

ULONG XdgEmailSystem::Logon(std::uintptr_t, const std::string &, const std::string &, ULONG, LHANDLE &session) {
    // Skips 0 on wrap-around, so the session after 0xFFFFFFFF is 1 and is never 0.
    session = ++lastSession_ == 0 ? ++lastSession_ : lastSession_;
    return SUCCESS_SUCCESS;
}

ULONG XdgEmailSystem::Logoff(LHANDLE, std::uintptr_t, ULONG) { return SUCCESS_SUCCESS; }

SendResult XdgEmailSystem::SendMail(LHANDLE, std::uintptr_t, const MapiMessage &message, ULONG) {
    for (const MapiRecipDesc &r : message.lpRecips) {
        const std::string problem = RecipientProblem(r);
        if (!problem.empty()) return {MAPI_E_UNKNOWN_RECIPIENT, problem};
    }
    const process::SpawnResult started = process::Spawn(XdgEmailArguments(program_, message));
    // A program that could not be executed also lands here: Spawn reaps such a child and reports
    // its errno.
    if (started.pid < 0)
        return {MAPI_E_FAILURE, "The mail composer " + program_ + " could not be started: " +
                                    process::ErrorText(started.error) + "."};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs_);
    while (true) {
        if (const std::optional<int> status = process::TryReap(started.pid)) {
            // Only exit status 0 within the grace time is a success; any other exit or a signal is
            // a failure.
            if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return {};
            return {MAPI_E_FAILURE, "The mail composer " + program_ + " failed (" +
                                        process::WaitStatusText(*status) + ")."};
        }
        // Checked after the reap, so with a grace of 0 the child is still polled once.
        if (std::chrono::steady_clock::now() >= deadline) break;
        pause(20);
    }
    // Still running: it has opened (a mail program that was not running yet keeps it until it quits).
    // Reaped whenever it ends, so that it is never left a zombie.
    std::thread([pid = started.pid] {
        int status;
        // The thread owns the pid from here on; the blocking wait is only restarted after a signal
        // interrupts it.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {};
}

}  // namespace zt::mapi
