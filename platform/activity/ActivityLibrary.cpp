/*
 * Loads libidlesens.so from one absolute folder, resolves its four entries and forwards status
 * changes and last-input queries, converting between the client's tick counter and the system's.
 * The library's notices arrive on its own thread and are turned into at most one pending call
 * queued to this object's thread. generation_ makes calls queued before an Unload do nothing.
 */
#include "activity/ActivityLibrary.h"

#include "ui/Events.h"
#include "ui/TickClock.h"
#include "ui/Timers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <dlfcn.h>

namespace zt::activity {

QString TActivityLibrary::ProgramLibraryFolder() {
    // Resolved from the executable's folder, never the working folder; cleanPath folds the "..".
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/zentary"));
}

TActivityLibrary::TActivityLibrary(QObject *parent, QString folder) : QObject(parent), folder_(std::move(folder)) {}

TActivityLibrary::~TActivityLibrary() { Unload(); }

// Each failure path after dlopen comes here, so a half-loaded library is closed and Loaded stays
// false; an empty cause prints nothing.
bool TActivityLibrary::fail(const QString &cause) {
    if (!cause.isEmpty()) std::fprintf(stderr, "zentary: the activity library is not loaded: %s\n", qPrintable(cause));
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
    return false;
}

bool TActivityLibrary::Load() {
    if (handle_) return true;
    // A path with a slash is opened as it stands: no search of LD_LIBRARY_PATH or the working folder.
    if (!QDir::isAbsolutePath(folder_)) return fail(QStringLiteral("%1 is not an absolute path").arg(folder_));
    // RTLD_NOW resolves every symbol at once, so a missing dependency fails here and not at a
    // later call.
    handle_ = dlopen(QFile::encodeName(Path()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) return fail(QString::fromLocal8Bit(dlerror()));
    auto entry = [this](const char *name) { return dlsym(handle_, name); };
    auto setHooks = reinterpret_cast<SetHooksEntry>(entry("IdleSensSetHooks"));
    unSetHooks_ = reinterpret_cast<UnSetHooksEntry>(entry("IdleSensUnSetHooks"));
    setStatus_ = reinterpret_cast<SetStatusEntry>(entry("IdleSensSetStatus"));
    getLastTime_ = reinterpret_cast<GetLastTimeEntry>(entry("IdleSensGetLastTime"));
    if (!setHooks || !unSetHooks_ || !setStatus_ || !getLastTime_)
        return fail(QStringLiteral("%1 lacks one of its four entries").arg(Path()));
    // Reset so that a notice dropped by an earlier unload cannot leave the flag raised and hold
    // off every later one.
    queued_ = false;
    // Client 5000 against system 2000 gives 3000; GetLastTime adds it and SetStatus subtracts it.
    tickOffset_ = ui::GetTickCount() - ui::SystemTickCount();
    // The library has written its line on why it cannot watch.
    if (setHooks(&TActivityLibrary::notice, this) == 0) return fail(QString());
    return true;
}

void TActivityLibrary::Unload() {
    if (!handle_) return;
    // The hooks are removed first so the library's thread has stopped before the generation
    // changes and the code is unmapped.
    unSetHooks_();
    ++generation_;
    dlclose(handle_);
    handle_ = nullptr;
}

void TActivityLibrary::SetStatus(bool atDesk, std::uint32_t tick) {
    if (!handle_) return;
    // Offset 3000 at load, 8000 now, tick 10000: atLoad 7000, byNow 2000; the difference is
    // negative, so the earlier 2000 is sent.
    const std::uint32_t atLoad = tick - tickOffset_, byNow = tick - (ui::GetTickCount() - ui::SystemTickCount());
    setStatus_(atDesk ? 1 : 0, std::int32_t(byNow - atLoad) < 0 ? byNow : atLoad);
}

std::uint32_t TActivityLibrary::GetLastTime() const { return handle_ ? getLastTime_() + tickOffset_ : 0; }

// On the library's thread, which the library stops before UnSetHooks returns, so the object is there.
void TActivityLibrary::notice(void *context) {
    auto *self = static_cast<TActivityLibrary *>(context);
    // Only the first notice since the last delivery queues a call.
    if (self->queued_.exchange(true)) return;
    const unsigned generation = self->generation_;
    QMetaObject::invokeMethod(
        self,
        [self, generation] {
            // Cleared before the checks so that input from here on queues a new call even when
            // this one is dropped.
            self->queued_ = false;
            if (generation != self->generation_ || !self->handle_ || !self->OnActivity) return;
            ui::Guarded(self, [&] { self->OnActivity(); });
        },
        Qt::QueuedConnection);
}

}  // namespace zt::activity
