#include "common/ProductInfo.h"

// The resource lives in a static library: it is linked in only when something names it. (Outside any
// namespace, as the resource's start-up routine is.)
static void loadResources() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(zentary);
        return true;
    }();
    (void)loaded;
}

QPixmap ProductPicture() {
    loadResources();
    return QPixmap(QStringLiteral(":/zentary/zentary.png"));
}

QIcon ProductIcon() { return QIcon(ProductPicture()); }
