#pragma once

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "phone/Session.h"
#include "phonebook/PhonebookStore.h"

#include <functional>

class QWidget;

namespace hd::phonebook::ui {

// What the phonebook windows need from the program around them: the tables and the phone, the
// progress window, the settings they read and write, and a few calls back into the main window.
// The main window fills it once; tests fill it with their own objects.
struct PhonebookContext {
    PhonebookContext(PhonebookStore& store, phone::Session& session, base::Progress& progress)
        : store(store), session(session), progress(progress) {}

    PhonebookStore& store;
    phone::Session& session;
    base::Progress& progress;

    // Process-wide settings of section "init" the windows use; they point into the program's
    // settings so changes are written back when the program closes.
    int* phoneBookSearchOptions = nullptr;  // "PhoneBookSearchOptions": 1 starts with, 2 contains
    bool* nameSearchAutoExpand = nullptr;   // "NameSearchAutoExpand"
    const bool* nonModalDialogs = nullptr;  // "NonModalDialogs"
    // The settings file (section "PhoneBook" keeps the grid layout); none in some tests.
    base::IniFile* settingsFile = nullptr;

    // Parent of the dialogs and owner of the number picker.
    QWidget* owner = nullptr;
    // Shows (true) or hides the progress window around long operations.
    std::function<void(bool)> showProgress;
    // UpdateExportEnabled(busy) after the tables gained or lost their last rows.
    std::function<void(bool)> updateExportEnabled;
    // Editors opened non-modally register here (DialogList).
    std::function<void(QWidget*)> registerDialog;

    int SearchOptions() const { return phoneBookSearchOptions ? *phoneBookSearchOptions : 1; }
    bool AutoExpand() const { return nameSearchAutoExpand && *nameSearchAutoExpand; }
    bool NonModalDialogs() const { return nonModalDialogs && *nonModalDialogs; }
};

}  // namespace hd::phonebook::ui
