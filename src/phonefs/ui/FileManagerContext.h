#pragma once

#include <QString>
#include <functional>

#include "base/IniFile.h"
#include "media/playback/SynthModule.h"
#include "phone/Session.h"

namespace hd::phonefs::ui {

// What the file manager needs from the program around it: the connected phone, the settings
// file (section "FileManager") and the transfer block size of section "init", and the two
// questions a message box cannot ask. The main window fills it; tests fill it with their own.
struct FileManagerContext {
    FileManagerContext(phone::Session& session, base::IniFile& settings,
                       media::playback::ModuleLoader& synthLibraries)
        : session(session), settings(settings), synthLibraries(synthLibraries) {}

    phone::Session& session;
    base::IniFile& settings;
    media::playback::ModuleLoader& synthLibraries;

    // "MediaBlockSize" of section "init": read on opening, written back on closing.
    int* mediaBlockSize = nullptr;
    // A folder for downloads ("" when cancelled), starting at `start`.
    std::function<QString(const QString& title, const QString& start)> chooseFolder;
    // A line of text; false when cancelled. `text` comes in pre-filled.
    std::function<bool(const QString& title, const QString& prompt, QString& text)> askText;
    // The progress line of a transfer: %1 bytes done, %2 bytes in all, %3 kilobytes per second.
    // Empty: the built-in wording.
    QString transferFormat;
    // Opens the animation editor for the preview's "Редактор" button; none hides nothing.
    std::function<void()> openEditor;
};

}  // namespace hd::phonefs::ui
