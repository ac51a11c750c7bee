#pragma once

// The main window as the GUI tests start it: its settings file, languages and exchange log in a
// temporary folder, questions answered by a scripted prompter, no language dialog, no pauses.

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QString>
#include <string>

#include "app/THandsetDeskForm.h"
#include "base/Prompter.h"

namespace hd::test {

inline app::MainWindowOptions TestWindowOptions(const QString& dir, base::Prompter& prompter) {
    app::MainWindowOptions options;
    options.settingsFile = QDir(dir).filePath("handsetdesk.ini");
    options.languagesDir = QDir(dir).filePath("Languages");
    options.exchangeLog = QDir(dir).filePath("qtx_debug.dat");
    options.prompter = &prompter;
    options.chooseLanguage = [](const std::string&) { return std::string(); };
    options.sleep = [](int) {};
    return options;
}

// Writes the settings file of TestWindowOptions(dir): connect to `port` at 115200 Bd at start-up;
// `more` adds lines to [init], each ending in "\r\n". False when the file cannot be written.
inline bool WriteConnectingIni(const QString& dir, const std::string& port, const std::string& more) {
    QFile ini(QDir(dir).filePath("handsetdesk.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return false;
    const std::string text =
        "[init]\r\nPortName=" + port + "\r\nPortSpeed=6\r\nConnectAtStartup=1\r\n" + more;
    return ini.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

// Shows the window and waits up to 20 s for its start-up (connecting and loading) to finish.
inline bool ShowAndAwaitStartup(app::THandsetDeskForm& window) {
    QSignalSpy finished(&window, &app::THandsetDeskForm::StartupFinished);
    window.show();
    return finished.wait(20000);
}

}  // namespace hd::test
