#pragma once
// The client's hold on the activity library (libidlesens.so): loaded with dlopen from the program's own
// library folder only, never from the working folder or through LD_LIBRARY_PATH, with its notices
// queued to the GUI thread.

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

namespace zt::activity {

class TActivityLibrary : public QObject {
    Q_OBJECT
public:
    // lib/zentary/ beside the program's bin/ folder, as an absolute path.
    static QString ProgramLibraryFolder();

    // folder: where libidlesens.so is looked for; an absolute path.
    explicit TActivityLibrary(QObject *parent = nullptr, QString folder = ProgramLibraryFolder());
    ~TActivityLibrary() override;

    // Called on the GUI thread, from the message loop: the user gave input after the time of the last
    // SetStatus. This is activity, never the minute tick.
    std::function<void()> OnActivity;

    // Loads the library and starts it watching. False, with nothing loaded and one line on standard
    // error, when the library is missing, lacks an entry or cannot watch input.
    bool Load();
    // Stops and unloads it; no OnActivity follows, not even for input it had already seen.
    void Unload();
    bool Loaded() const { return handle_ != nullptr; }
    // The file that was loaded.
    QString Path() const { return folder_ + QStringLiteral("/libidlesens.so"); }

    // Only while loaded. Times are on the client's tick counter (GetTickCount) as it stood against the
    // system's at the load: a test that set the counter ahead before the load, and moves it on
    // afterwards, makes time pass for the client's comparisons with the real library. A status's time
    // is placed by the counter as it stood at the load or as it stands now, whichever is earlier: a
    // counter moved on never holds off input that comes after the status, as real time would not.
    void SetStatus(bool atDesk, std::uint32_t tick);
    std::uint32_t GetLastTime() const;

private:
    static void notice(void *context);
    bool fail(const QString &cause);

    using SetHooksEntry = int (*)(void (*)(void *), void *);
    using UnSetHooksEntry = void (*)();
    using SetStatusEntry = void (*)(int, std::uint32_t);
    using GetLastTimeEntry = std::uint32_t (*)();

    QString folder_;
    void *handle_ = nullptr;
    UnSetHooksEntry unSetHooks_ = nullptr;
    SetStatusEntry setStatus_ = nullptr;
    GetLastTimeEntry getLastTime_ = nullptr;
    // Raised at every unload: a notice queued under an older value is dropped.
    std::atomic<unsigned> generation_{0};
    // A notice is queued and not yet delivered: more input meanwhile adds none.
    std::atomic<bool> queued_{false};
    // Client tick counter minus the system's, at the load.
    std::uint32_t tickOffset_ = 0;
};

}  // namespace zt::activity
