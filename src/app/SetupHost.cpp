/*
 * Runs the settings dialog on behalf of the main window. The constructor installs Run as the
 * window's settings callback, and the destructor clears it again so the window cannot call into a
 * destroyed host. Run builds a SetupContext from the window's current state and the test hooks,
 * shows the dialog modally, and reports the chosen connection type only when the user accepts.
 */
#include "app/SetupHost.h"

#include <QCoreApplication>

#include "app/THandsetDeskForm.h"

namespace hd::app {

SetupHost::SetupHost(THandsetDeskForm& window, Hooks hooks) : m_window(window), m_hooks(std::move(hooks)) {
    setObjectName("SetupHost");
    m_window.SetSettingsDialog([this](int& connectionType) { return Run(connectionType); });
}

SetupHost::~SetupHost() {
    m_window.SetSettingsDialog({});
}

bool SetupHost::Run(int& connectionType) {
    SetupContext context(m_window.Settings(), m_window.PhoneSession(), m_window.Texts(), m_window.Prompter());
    context.settingsFile = QString::fromStdString(m_window.SettingsFile().Path());
    context.languagePath = m_window.LanguagePath();
    context.transTablesDir = QCoreApplication::applicationDirPath() + "/TransTables";
    context.irdaAllowed = m_window.IrdaAllowed();
    context.connected = [this] { return m_window.Connected(); };
    context.enableTray = [this](bool on) { m_window.SetTrayEnabled(on); };
    context.sleep = m_hooks.sleep;
    context.listPorts = m_hooks.listPorts;
    context.probePort = m_hooks.probePort;
    context.chooseFile = m_hooks.chooseFile;
    context.chooseFolder = m_hooks.chooseFolder;
    TSetupDlg dialog(context, &m_window);
    // A cancelled dialog leaves connectionType untouched, so the caller keeps its previous value
    // and skips its follow-up work.
    if (dialog.exec() != QDialog::Accepted) return false;
    connectionType = dialog.ConnectionType();
    return true;
}

}  // namespace hd::app
