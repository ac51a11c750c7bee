#pragma once

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "phone/Session.h"

#include <QDate>

#include <functional>

class QWidget;

namespace hd::organizer::ui {

// What the organizer windows need from the program around them: the phone, the
// progress window, the settings they read, and calls back into the main window. The main window
// fills it once; tests fill it with their own objects.
struct OrganizerContext {
    OrganizerContext(phone::Session& session, base::Progress& progress) : session(session), progress(progress) {}

    phone::Session& session;
    base::Progress& progress;

    const bool* nonModalDialogs = nullptr;  // "NonModalDialogs"
    // The settings file (section "CallHistory" keeps the grid layout); none in some tests.
    base::IniFile* settingsFile = nullptr;
    // Parent of the dialogs.
    QWidget* owner = nullptr;
    // Whether a phone is connected (commands that talk to it refuse otherwise).
    std::function<bool()> connected;
    // Shows (true) or hides the progress window around long operations.
    std::function<void(bool)> showProgress;
    // Editors opened non-modally register here (DialogList).
    std::function<void(QWidget*)> registerDialog;
    // Today's date, for the creation date of saved items and the year of call dates.
    std::function<QDate()> today;
    // The file an export writes, chosen by the user for this extension ("csv"); empty: cancelled.
    // None: the window offers no export.
    std::function<QString(const QString& suffix)> chooseExportFile;

    bool NonModalDialogs() const { return nonModalDialogs && *nonModalDialogs; }
    bool Connected() const { return !connected || connected(); }
    QDate Today() const { return today ? today() : QDate::currentDate(); }
    QString Text(int resource) const { return QString::fromStdString(session.texts.Text(resource)); }
};

}  // namespace hd::organizer::ui
