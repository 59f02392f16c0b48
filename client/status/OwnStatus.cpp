/*
 * Keeps the one dialog entry in a function-local static; running it while the entry is unset gives
 * false.
 */
#include "status/OwnStatus.h"

namespace {
OwnStatusDialogEntry &entry() {
    static OwnStatusDialogEntry e;
    return e;
}
}  // namespace

void SetOwnStatusDialogEntry(OwnStatusDialogEntry e) { entry() = std::move(e); }
bool HasOwnStatusDialog() { return bool(entry()); }
bool RunOwnStatusDialog(const QString &status) { return entry() && entry()(status); }
