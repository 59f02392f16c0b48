#pragma once
// The product's name, version, maker and picture as the splash window shows them.

#include <QPixmap>
#include <QString>

inline const QString kProductTitle = QStringLiteral("Zentary for 32-bit Windows");
inline const QString kProductVersion = QStringLiteral("Version 2.1");
inline const QString kMakerName = QStringLiteral("Vostrand Software");
inline const QString kMakerHomePage = QStringLiteral("https://zentary.example.org/");

QPixmap ProductPicture();
