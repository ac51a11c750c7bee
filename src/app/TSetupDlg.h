#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/LanguageTable.h"
#include "base/Prompter.h"
#include "link/SerialPortList.h"
#include "phone/Session.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;

namespace hd::app {

class TProgressForm;
class TDavSettingsPage;

// What the settings dialog works on: the process-wide settings and the settings file, the phone
// for the service centre number, and the system's ports. The choosers and the port functions
// default to the real ones; tests give their own.
struct SetupContext {
    SetupContext(AppSettings& settings, phone::Session& session, const LanguageTable& texts,
                 base::Prompter& prompter)
        : settings(settings), session(session), texts(texts), prompter(prompter) {}

    AppSettings& settings;
    phone::Session& session;
    const LanguageTable& texts;
    base::Prompter& prompter;
    QString settingsFile;      // written at once on OK
    QString languagePath;      // the language file in use, full path
    QString transTablesDir;    // where choosing a translation table starts
    bool irdaAllowed = false;  // the IrDA layer reports a usable stack
    std::function<bool()> connected;
    std::function<void(bool)> enableTray;
    std::function<void(int ms)> sleep;  // between attempts; real sleeps when null

    std::function<std::vector<link::SerialPortEntry>()> listPorts;
    std::function<std::optional<std::string>(const std::string& port, int speed, const link::LinkSettings&)>
        probePort;
    // (title, filter in the "Text|*.ext" form, start) -> chosen file or "".
    std::function<QString(const QString& title, const QString& filter, const QString& start)> chooseFile;
    // (title, start) -> chosen folder or "".
    std::function<QString(const QString& title, const QString& start)> chooseFolder;
};

// The settings dialog: every value of section "init" that the user may change. On OK it checks
// the service centre number and the translation file, copies the controls into the settings,
// writes its keys to the settings file at once and leaves the connection type, the reports
// folder and the message lengths to the main window. Cancel changes nothing.
class TSetupDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TSetupDlg(SetupContext& context, QWidget* parent = nullptr);

    // The connection type the radio buttons chose (1 = IrDA), for the main window.
    int ConnectionType() const;

    // The commands behind the dialog's buttons.
    void ReadServiceCentre();
    void WriteServiceCentre();
    void FindPhone();
    // Leaving either message-length box: a UCS2 length above what the 7-bit length's message
    // size holds comes down to it.
    void MessageLengthLeft();

    void accept() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString T(int res, const char* builtIn) const;
    QString Hint(int res) const;
    void BuildConnectionPage(QTabWidget* pages);
    void BuildCommonPage(QTabWidget* pages);
    void BuildWindowsPage(QTabWidget* pages);
    void BuildSmsPage(QTabWidget* pages);
    void BuildLocalizationPage(QTabWidget* pages);
    void BuildSearchPage(QTabWidget* pages);
    void BuildPrintPage(QTabWidget* pages);
    void FillPorts();
    void FillControls();
    void ApplyConnectionRule();
    void ApplyLoadRule();
    void ShowError(const std::string& text);
    void Pause(int ms);
    void ChooseLanguageFile();
    void ChooseTranslationFile();
    void ChooseReportsFolder();

    SetupContext& m_ctx;
    QTabWidget* m_pages = nullptr;
    QRadioButton* m_rbIrDA = nullptr;
    QRadioButton* m_rbComPort = nullptr;
    QComboBox* m_cbPortName = nullptr;
    QToolButton* m_btnFindPhone = nullptr;
    QComboBox* m_cbSpeed = nullptr;
    QLabel* m_lblPortName = nullptr;
    QLabel* m_lblSpeed = nullptr;
    QCheckBox* m_cbCOMDebug = nullptr;
    QSpinBox* m_seCOMDelay = nullptr;
    QSpinBox* m_seReadTimeout = nullptr;
    QSpinBox* m_seWriteTimeout = nullptr;
    QCheckBox* m_cbConnectAtStartup = nullptr;
    QCheckBox* m_cbLoadDataAtStartup = nullptr;
    QTabWidget* m_pcLoad = nullptr;
    QCheckBox* m_cbLoadMemory = nullptr;
    QCheckBox* m_cbLoadSIM = nullptr;
    QCheckBox* m_cbSMSLoadMemory = nullptr;
    QCheckBox* m_cbSMSLoadSIM = nullptr;
    QCheckBox* m_cbScheduleLoadMemory = nullptr;
    QCheckBox* m_cbCallHistoryLoadMemory = nullptr;
    QCheckBox* m_cbMinimize2Tray = nullptr;
    QCheckBox* m_cbNonModalDialog = nullptr;
    QLineEdit* m_edSMSSCNumber = nullptr;
    QSpinBox* m_seSMSTimeout = nullptr;
    QComboBox* m_cbEMSProtocolID = nullptr;
    QSpinBox* m_seMaxSMSLenUCS2 = nullptr;
    QSpinBox* m_seMaxSMSLenAnsi = nullptr;
    QLineEdit* m_FilenameEdit1 = nullptr;
    QCheckBox* m_cbEnableTranslate = nullptr;
    QLineEdit* m_feTranslateFile = nullptr;
    QToolButton* m_btnTranslateFile = nullptr;
    QLineEdit* m_edPrefiksWhat = nullptr;
    QLineEdit* m_edPrefiksWith = nullptr;
    QLineEdit* m_RzButtonEdit1 = nullptr;
    TDavSettingsPage* m_davPage = nullptr;
};

}  // namespace hd::app
