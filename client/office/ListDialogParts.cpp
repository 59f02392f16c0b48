/*
 * Free functions that each list dialog's constructor and close query call. They keep no state of
 * their own. Sizes go through ReadAppInteger and WriteAppInteger, the close question goes through
 * ProductMessageBox, and the buttons go into layouts the caller adds to its form.
 */
#include "office/ListDialogParts.h"

#include "common/MessageBoxes.h"
#include "settings/AppSettings.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QScrollBar>

using zt::ui::TButton;

void SetUpListDialog(zt::ui::TForm *form, const QString &objectName, const QString &title) {
    form->setObjectName(objectName);
    form->setWindowTitle(title);
    form->SetPosition(zt::ui::TPosition::ScreenCenter);
}

QGridLayout *MakeRecordButtons(QWidget *form, const QString &list, const QString &record, RecordButtons &buttons) {
    struct Verb {
        const char *name, *longHint;
    };
    // Listed in RecordButtons order; %1 takes the record word.
    static constexpr Verb verbs[] = {
        {"Insert", "Creates a %1 record"},     {"Delete", "Deletes current %1 record"},
        {"Edit", "Edits current %1 record"},   {"Refresh", "Refreshes list of %1 records"},
        {"Post", "Saves changes to %1 record"}, {"Cancel", "Cancels changes to %1 record"},
    };
    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    for (int i = 0; i < 6; ++i) {
        const QString verb = QString::fromLatin1(verbs[i].name);
        auto *button = new TButton(verb, form);
        // For example, list "Holiday" with "Insert" gives "BitBtnHolidayInsert".
        button->setObjectName(QStringLiteral("BitBtn") + list + verb);
        // The short and long hints are joined by '|', as in "Delete|Deletes current Holiday
        // record".
        zt::ui::SetHint(button, verb + u'|' + QString::fromLatin1(verbs[i].longHint).arg(record));
        // Index to cell: Post, at i = 4, goes to row 1, column 1.
        grid->addWidget(button, i / 3, i % 3);
        buttons[i] = button;
    }
    buttons[4]->setEnabled(false);
    buttons[5]->setEnabled(false);
    buttons[5]->SetCancel(true);
    return grid;
}

void ReadDialogSize(QWidget *form, const QString &section) {
    // Section "Holiday" reads "Holiday\Height", and the current size is the default.
    const int height = ReadAppInteger(section + QStringLiteral("\\Height"), form->height());
    const int width = ReadAppInteger(section + QStringLiteral("\\Width"), form->width());
    form->resize(width, height);
}

void WriteDialogSize(const QWidget *form, const QString &section) {
    WriteAppInteger(section + QStringLiteral("\\Height"), form->height());
    WriteAppInteger(section + QStringLiteral("\\Width"), form->width());
}

void FitGridColumns(zt::ui::TDBGrid *grid) {
    // Adds the row header, all columns, the vertical scrollbar and the frame on both sides, so the
    // columns fit even while the scrollbar shows.
    const int width = grid->verticalHeader()->sizeHint().width() + grid->horizontalHeader()->length() +
                      grid->verticalScrollBar()->sizeHint().width() + 2 * grid->frameWidth();
    grid->setMinimumWidth(width);
}

bool ListDialogCanClose(zt::db::DataSetState state, const QString &record) {
    QString text;
    if (state == zt::db::dsInsert) text = QStringLiteral("New %1 record will be lost.").arg(record);
    else if (state == zt::db::dsEdit) text = QStringLiteral("Changes to %1 record will be lost.").arg(record);
    else return true;
    // MB_DEFBUTTON2 makes Cancel the default, so Enter keeps the dialog open; only IDOK gives
    // true.
    return ProductMessageBox(text, zt::ui::MB_OKCANCEL | zt::ui::MB_ICONEXCLAMATION | zt::ui::MB_DEFBUTTON2) ==
           zt::ui::IDOK;
}

TButton *AddCloseButton(QWidget *form, QBoxLayout *layout) {
    auto *button = new TButton(QStringLiteral("Close"), form);
    button->setObjectName(QStringLiteral("ButtonClose"));
    button->SetDefault(true);
    button->SetModalResult(zt::ui::mrOk);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(button);
    layout->addLayout(bottom);
    return button;
}
