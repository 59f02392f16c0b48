/*
 * Runs the Return dialog against the data module's return-time field and applies a picked status
 * to the edited row. Both calls do nothing while DataMod is unset.
 */
#include "status/ReturnTime.h"

#include "data/DataMod.h"
#include "status/StatusRules.h"

#include <QWidget>

using zt::db::TField;

namespace {
ReturnDialogEntry &returnDialog() {
    static ReturnDialogEntry entry;
    return entry;
}
}  // namespace

void SetReturnDialogEntry(ReturnDialogEntry entry) { returnDialog() = std::move(entry); }

void AskReturnTime(QWidget *owner, bool focusTime) {
    if (!DataMod) return;
    TField *returnField = DataMod->TableEmpEmpReturn;
    // An unset entry leaves the field untouched, but the return text below is still refreshed.
    if (returnDialog()) returnField->SetAsDateTime(returnDialog()(owner, focusTime, returnField->AsDateTime()));
    DataMod->UpdateReturnText();
}

void StatusChanged(QWidget *form, const QString &status, QWidget *returnButton, QWidget *focusControl) {
    if (!DataMod) return;
    DataMod->ApplyStatusDefaults(status, true, true);
    if (returnButton) returnButton->setEnabled(StatusHasReturnTime(status));
    if (StatusAsksReturnTime(status)) {
        // Only In opens the time popup, so Out asks without it.
        AskReturnTime(form, status == status::kIn);
        if (focusControl) focusControl->setFocus();
    }
}
