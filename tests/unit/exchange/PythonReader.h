#pragma once

#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace hd::test {

// Runs a Python snippet with the system interpreter (where Debian's vobject and icalendar live)
// and returns the JSON it prints; a null document when it failed.
inline QJsonDocument RunPythonJson(const QString& code, const QStringList& args, QString* errors = nullptr) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), code} + args);
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        if (errors) *errors = QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput());
}

}  // namespace hd::test
