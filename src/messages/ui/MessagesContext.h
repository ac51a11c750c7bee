#pragma once

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "messages/MessageStore.h"
#include "phone/Session.h"

#include <QString>

#include <functional>

class QWidget;

namespace hd::messages::ui {

// What the message windows need from the program: the store, the connected handset, the
// progress window and the window plumbing. The host in the application fills it in.
struct MessagesContext {
    MessagesContext(MessageStore& store, phone::Session& session, base::Progress& progress)
        : store(store), session(session), progress(progress) {}

    MessageStore& store;
    phone::Session& session;
    base::Progress& progress;
    std::function<void(bool show)> showProgress;
    bool nonModalDialogs = false;
    base::IniFile* settingsFile = nullptr;
    QWidget* owner = nullptr;
    std::function<void(QWidget*)> registerDialog;
    // The save dialog for an export ("html", "csv" or "xml"); empty when cancelled.
    std::function<QString(const QString& suffix)> chooseExportFile;
    // The phonebook picker: the chosen number and its contact's name; false when cancelled.
    std::function<bool(QString& number, QString& name)> pickNumber;
};

}  // namespace hd::messages::ui
