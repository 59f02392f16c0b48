/*
 * Loads the product picture from the Qt resource path on each call.
 */
#include "ProductTexts.h"

QPixmap ProductPicture() { return QPixmap(QStringLiteral(":/zentary/product.png")); }
