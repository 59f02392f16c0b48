#pragma once
// The message boxes that every part of the client shows its messages through.

#include "ui/MessageBox.h"

#include <QString>

inline const QString kProductName = QStringLiteral("Zentary");

int AppMessageBox(const QString &text, const QString &caption, unsigned short flags);
int ProductMessageBox(const QString &text, unsigned short flags);
void ShowError(const QString &text);
