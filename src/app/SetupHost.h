#pragma once

#include <QObject>

#include "app/TSetupDlg.h"

namespace hd::app {

class THandsetDeskForm;

// The settings dialog inside the main window: enables the window's settings command and runs
// the dialog on the window's settings, phone and texts. The port functions and the choosers of
// `hooks` replace the system's (tests); the rest of `hooks` is filled from the window.
class SetupHost : public QObject {
    Q_OBJECT
  public:
    struct Hooks {
        std::function<std::vector<link::SerialPortEntry>()> listPorts;
        std::function<std::optional<std::string>(const std::string&, int, const link::LinkSettings&)>
            probePort;
        std::function<QString(const QString&, const QString&, const QString&)> chooseFile;
        std::function<QString(const QString&, const QString&)> chooseFolder;
        std::function<void(int ms)> sleep;
    };

    explicit SetupHost(THandsetDeskForm& window, Hooks hooks = {});
    ~SetupHost() override;

  private:
    bool Run(int& connectionType);

    THandsetDeskForm& m_window;
    Hooks m_hooks;
};

}  // namespace hd::app
