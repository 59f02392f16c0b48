#pragma once
// The product's texts and picture, shown by the about box and the splash window, and the picture as
// the program's icon (tray icon, window icon).

#include <QIcon>
#include <QPixmap>
#include <QString>

inline const QString kProductTitle = QStringLiteral("Zentary for Linux");
inline const QString kProductVersion = QStringLiteral("Version 2.1");
inline const QString kMakerName = QStringLiteral("Vostrand Software");
inline const QString kMakerHomePage = QStringLiteral("https://www.vostrand.example/");

// The in/out board emblem, 54 by 50 pixels.
QPixmap ProductPicture();
QIcon ProductIcon();
