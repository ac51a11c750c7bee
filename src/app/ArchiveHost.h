#pragma once

#include "archive/PhoneArchive.h"

#include <QObject>
#include <QString>

#include <functional>

namespace hd::app {

class THandsetDeskForm;

// "Сохранить всё из телефона…": the whole connected phone into a folder the user picks, with
// the progress window and its abort button. Running it again on the same folder completes an
// archive an abort or a lost link left incomplete.
class ArchiveHost : public QObject {
    Q_OBJECT
public:
    // Asks for the folder; an empty answer cancels. The folder dialog when unset.
    using FolderChooser = std::function<QString()>;

    explicit ArchiveHost(THandsetDeskForm& window, FolderChooser chooseFolder = {});
    ~ArchiveHost() override;

    void SaveEverythingCommand();

    // How the last run ended, for the status line and tests.
    base::ResultCode LastResult() const { return m_lastResult; }
    const archive::ArchiveSummary& LastSummary() const { return m_lastSummary; }

private:
    QString Text(const char* key) const;

    THandsetDeskForm& m_window;
    FolderChooser m_chooseFolder;
    base::ResultCode m_lastResult = 0;
    archive::ArchiveSummary m_lastSummary;
};

}  // namespace hd::app
