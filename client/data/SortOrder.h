#pragma once
// The board's two sort orders, as the settings store them and the view menu names them.

#include <QString>

inline const QString kSortFirstLast = QStringLiteral("First Last");
inline const QString kSortLastFirst = QStringLiteral("Last, First");
