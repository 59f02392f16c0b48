/*
 * Passes each box to zt::ui::showMessageBox; ProductMessageBox adds the product-name caption and
 * ShowError a stop icon.
 */
#include "common/MessageBoxes.h"

int AppMessageBox(const QString &text, const QString &caption, unsigned short flags) {
    return zt::ui::showMessageBox(text, caption, flags);
}

int ProductMessageBox(const QString &text, unsigned short flags) { return AppMessageBox(text, kProductName, flags); }

void ShowError(const QString &text) { ProductMessageBox(text, zt::ui::MB_ICONSTOP); }
