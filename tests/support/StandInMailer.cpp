#include "StandInMailer.h"

#include <QDir>
#include <QFile>

namespace zt::testing {

StandInMailer::StandInMailer(int exitStatus, const QString &runFirst) {
    QDir().mkpath(folder());
    // Each run appends its arguments, each ended by a NUL, and one more NUL to end the run.
    writeScript(program(), QStringLiteral("{ printf '%s\\0' \"$0\" \"$@\"; printf '\\0'; } >> '%1/runs'\n%2\nexit %3\n")
                               .arg(dir_.path(), runFirst)
                               .arg(exitStatus));
}

// Fields end at each NUL, and an empty field (two NULs in a row) closes a run. For example,
// "a\0b\0\0" gives one run {a, b}. Bytes after the last NUL, and a run that has no closing empty
// field, are left out.
std::vector<QStringList> StandInMailer::runs() const {
    QFile file(dir_.path() + QStringLiteral("/runs"));
    std::vector<QStringList> result;
    // No runs file means the script never ran, so the result is an empty list.
    if (!file.open(QIODevice::ReadOnly)) return result;
    const QByteArray data = file.readAll();
    QStringList run;
    qsizetype start = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] != '\0') continue;
        if (i == start) {
            result.push_back(run);
            run.clear();
        } else {
            run << QString::fromUtf8(data.mid(start, i - start));
        }
        start = i + 1;
    }
    return result;
}

void StandInMailer::writeScript(const QString &path, const QString &body) {
    QFile file(path);
    // If the file cannot be opened, nothing is written and the call returns without a sign.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    file.write("#!/bin/sh\n" + body.toUtf8());
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::ExeGroup);
}

}  // namespace zt::testing
