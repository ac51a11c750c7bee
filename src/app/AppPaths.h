#pragma once

#include <QString>

namespace hd::app {

// Where the program keeps its files. A program whose folder is writable (a portable copy or a
// build-tree run) keeps everything beside the executable; an installed one keeps the settings
// file in the per-user config folder, its data (exchange log) in the per-user data folder, and
// reads the shipped language files from the install prefix.
struct AppPaths {
    QString exeDir;
    bool portable = true;
    QString settingsFile;  // "<executable name>.ini"
    QString dataDir;
    QString languagesDir;  // ends without a separator
    QString exchangeLog;   // "qtx_debug.dat" in dataDir

    // From the running executable. HANDSETDESK_INI, when set, names the settings file (the demo
    // and the screenshot script run with their own).
    static AppPaths Detect();
    // "Languages" beside the executable in `exeDir`, else the installed copy; the command line
    // looks its language files up the same way.
    static QString LanguagesDir(const QString& exeDir);
};

}  // namespace hd::app
