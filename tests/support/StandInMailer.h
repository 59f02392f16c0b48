#pragma once
// A stand-in xdg-email in a folder of its own: it records the argument vector of each run (the program's
// own path first) and exits with the status it was made with. Tests put its folder on PATH.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace zt::testing {

class StandInMailer {
public:
    // exitStatus: what every run exits with. runFirst: shell lines run after the recording (e.g. a sleep).
    explicit StandInMailer(int exitStatus = 0, const QString &runFirst = QString());

    QString folder() const { return dir_.path() + QStringLiteral("/bin"); }
    QString program() const { return folder() + QStringLiteral("/xdg-email"); }
    // One argument vector per run, oldest first.
    std::vector<QStringList> runs() const;

    // Writes an executable script.
    static void writeScript(const QString &path, const QString &body);

private:
    QTemporaryDir dir_;
};

}  // namespace zt::testing
