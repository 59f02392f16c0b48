/*
 * Adds the shared OK and Cancel row to an office dialog; ShowOnlyCloseButton turns that same pair
 * into one Close button for read-only use.
 */
#include "office/DialogButtons.h"

#include <QBoxLayout>

using namespace zt::ui;

void AddOkCancelButtons(TForm *form, QBoxLayout *layout, TButton *&ok, TButton *&cancel) {
    ok = new TButton(QStringLiteral("OK"), form);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    cancel = new TButton(QStringLiteral("Cancel"), form);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
}

void ShowOnlyCloseButton(TButton *ok, TButton *cancel) {
    // The row's stretch moves OK to the right edge, where Cancel stood.
    cancel->hide();
    ok->setText(QStringLiteral("Close"));
    // Closing reports Cancel, so callers that act only on mrOk write nothing.
    ok->SetModalResult(mrCancel);
}
