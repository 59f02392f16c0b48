#include "XInput.h"

#include <QProcess>

namespace zt::testing {

bool Xdotool(const QStringList &arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool MovePointer() {
    // Alternating directions keeps the pointer near the corner whatever the number of calls.
    static int step = 0;
    const int delta = (step++ % 2 == 0) ? 7 : -7;
    return Xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QString::number(delta),
                    QString::number(delta)});
}

}  // namespace zt::testing
