#include "common/HelpPages.h"

#include "common/MessageBoxes.h"
#include "common/ProductInfo.h"
#include "ui/DesktopServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QUrl>

namespace {

QString &helpProgramDir() {
    static QString dir;
    return dir;
}

// F1 still reaches the program while the box is open, and the handlers of quick presses fail together:
// one box at a time says it.
void showOpenerError(const QString &text) {
    static bool showing = false;
    if (showing) return;
    const QScopedValueRollback<bool> shown(showing, true);
    ShowError(text);
}

// The box comes once the desktop's handler has given up, which may be a while after the command.
void open(const QUrl &url) {
    zt::ui::OpenUrl(url, [url] {
        showOpenerError(QStringLiteral("No program is set up to open %1.").arg(url.toDisplayString()));
    });
}

}  // namespace

QString HelpContentsFile(const QString &programDir) {
    const QDir dir(programDir);
    for (const QString &relative : {QStringLiteral("help/index.html"), QStringLiteral("../share/zentary/help/index.html")}) {
        const QFileInfo file(dir.filePath(relative));
        if (file.isFile()) return file.canonicalFilePath();
    }
    return {};
}

QString HelpProgramDir() {
    return helpProgramDir().isEmpty() ? QCoreApplication::applicationDirPath() : helpProgramDir();
}

void SetHelpProgramDir(const QString &dir) { helpProgramDir() = dir; }

void OpenHelpContents() { OpenHelpContext(0); }

void OpenHelpContents(const QString &programDir) { OpenHelpContext(0, programDir); }

void OpenHelpContext(int context) { OpenHelpContext(context, HelpProgramDir()); }

void OpenHelpContext(int context, const QString &programDir) {
    const QString file = HelpContentsFile(programDir);
    if (file.isEmpty()) {
        showOpenerError(QStringLiteral("The help page cannot be found. It belongs in %1.")
                            .arg(QDir::cleanPath(programDir + QStringLiteral("/../share/zentary/help"))));
        return;
    }
    QUrl url = QUrl::fromLocalFile(file);
    if (context > 0) url.setFragment(QStringLiteral("context-%1").arg(context));
    open(url);
}

void OpenHomePage() { open(QUrl(kMakerHomePage)); }
