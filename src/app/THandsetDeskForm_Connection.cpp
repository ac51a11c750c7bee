// The connection flow: connecting and disconnecting, busy mode, the start-up load and the
// reload commands.
#include "app/THandsetDeskForm.h"

#include "app/ModelPicture.h"
#include "app/TGroupBar.h"
#include "app/THandsetDeskForm_Parts.h"
#include "app/TProgressForm.h"
#include "base/ResultCode.h"
#include "base/ResultText.h"
#include "phone/IdentifyCommands.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include <chrono>
#include <thread>

namespace hd::app {

using mainwindow::FromUtf8;

// Counts the window's own long commands in m_operations for as long as the scope lives. The
// destructor lowers the count and then calls ClosePendingIfIdle, so a close refused while the
// command ran is carried out when the last scope ends.
class THandsetDeskForm::OperationScope {
public:
    explicit OperationScope(THandsetDeskForm& window) : m_window(window) { ++m_window.m_operations; }
    ~OperationScope() {
        --m_window.m_operations;
        m_window.ClosePendingIfIdle();
    }
    // Copying is deleted so that each increment in the constructor is matched by exactly one
    // decrement.
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

private:
    THandsetDeskForm& m_window;
};

// The injected sleep is used when one is set. Otherwise the calling thread blocks for `ms`
// milliseconds, and no events are handled during that time.
void THandsetDeskForm::Pause(int ms) {
    if (m_options.sleep) {
        m_options.sleep(ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

// Panel 8 is the 20-pixel icon panel made in BuildStatusBar. repaint() draws it at once instead of
// scheduling a paint, so the change shows even though the connection flow does not return to the
// event loop in between.
void THandsetDeskForm::SetConnectedIcon(bool connected) {
    m_panels[8]->setPixmap(connected ? ConnectionIcon() : QPixmap());
    m_panels[8]->repaint();
}

// The values go to the odd panels 1, 3, 5 and 7, each right after its caption panel. For example,
// k = 2 gives panel 5, the IMEI value. With a phone, each panel is fixed to its text's width plus
// 20 pixels. With null, the texts are emptied and the fixed width is undone by resetting the
// minimum and maximum.
void THandsetDeskForm::SetPhonePanels(const phone::PhoneInfo* info) {
    const std::string texts[4] = {
        info ? phone::PhoneInfo::Text(info->model) : std::string(),
        info ? phone::PhoneInfo::Text(info->firmware) : std::string(),
        info ? phone::PhoneInfo::Text(info->imei) : std::string(),
        info ? phone::PhoneInfo::Text(info->imsi) : std::string(),
    };
    for (int k = 0; k < 4; ++k) {
        QLabel* panel = m_panels[static_cast<std::size_t>(1 + 2 * k)];
        panel->setText(FromUtf8(texts[k]));
        if (info) {
            panel->setFixedWidth(panel->fontMetrics().horizontalAdvance(panel->text()) + 20);
        } else {
            panel->setMinimumWidth(0);
            panel->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    }
}

// Phone commands are disabled first. If the port fails to open, a message is shown and its code is
// returned. If identification fails, its code is returned with no message. In both cases the
// commands stay disabled and `connected` stays false. Only a full success enables them again.
base::ResultCode THandsetDeskForm::ConnectPhone() {
    // Phone commands wait until the phone is identified.
    m_menus.value("mnuPhonebook")->setEnabled(false);
    m_menus.value("mnuPhonebook")->menuAction()->setEnabled(false);
    for (const char* name : {"miReloadAll", "miReloadPhonebook", "miReloadSMS", "miReloadSchedule",
                             "miReloadCallHistory"}) {
        m_actions.value(name)->setEnabled(false);
    }
    m_menus.value("mnuUpload")->menuAction()->setEnabled(false);
    m_phonebook.memoryInfoRead = false;
    m_phonebook.connected = false;
    SetConnectedIcon(false);

    // The stored link settings are applied to the link's state before the port is opened with the
    // configured name and speed.
    m_settings.link.ApplyTo(m_link.State());
    const base::ResultCode opened = m_link.OpenLink(m_settings.link.portName, m_settings.link.Speed());
    if (opened != base::rc::kOk) {
        base::Message message;
        message.caption = base::CaptionError(m_lang);
        // IrDA gets its own text (452). Any other type gets text 60 followed by the port name and
        // a closing quote. Only a busy port adds the result text on a second line.
        message.text = m_settings.link.connectionType == link::kConnectionIrda
                           ? m_lang.Text(452)
                           : m_lang.Text(60) + m_settings.link.portName + "'";
        if (opened == base::rc::kPortBusy) message.text += "\n" + base::ResultText(opened, {}, m_lang);
        message.icon = base::MessageIcon::Error;
        message.buttons = base::Buttons::Ok;
        m_prompter->Show(message);
        return opened;
    }

    // The model is reset to 0 so the progress picture starts generic. The bar is set up with
    // SetBar(2, 0) and advanced twice: once by the identify callback at step 1 and once after
    // identification succeeds.
    m_session.handsetModel = 0;
    m_progress->ShowProgressPicture(0);
    m_progress->SetLabels({}, {});
    m_progress->SetBar(2, 0);
    m_progress->SetStep(FromUtf8(m_lang.Text(61)));

    // Resets, identity, the manufacturer question and the model row.
    const base::ResultCode identified = phone::IdentifyHandset(m_session, [this](int step) {
        if (step == 1) m_progress->Advance();
    });
    if (identified != base::rc::kOk) return identified;

    m_progress->ShowProgressPicture(m_session.handsetModel);
    m_progress->Advance();

    m_phonebook.connected = true;
    SetPhonePanels(&m_session.phoneInfo);
    SetConnectedIcon(true);

    // The phonebook view's `connected` hook receives the handset generation found during
    // identification.
    if (const auto& connected = Hooks(View::Phonebook).connected) connected(m_session.handsetGeneration);
    m_phonebook.phonebookFromFile = false;

    m_menus.value("mnuPhonebook")->setEnabled(true);
    // The phonebook menu is enabled, but its menu-bar entry is enabled only while the phonebook
    // view is current.
    m_menus.value("mnuPhonebook")->menuAction()->setEnabled(m_currentView == View::Phonebook);
    for (const char* name : {"miReloadAll", "miReloadPhonebook", "miReloadSMS", "miReloadSchedule",
                             "miReloadCallHistory", "miImport"}) {
        m_actions.value(name)->setEnabled(true);
    }
    m_menus.value("mnuUpload")->setEnabled(true);
    m_menus.value("mnuUpload")->menuAction()->setEnabled(true);
    m_actions.value("miFileManager")->setEnabled(true);

    if (const auto& open = Hooks(View::Phonebook).openTable) open();
    // SetBusy(false) re-enables the menu bar, toolbar, client area and group bar, and runs any
    // close that is waiting.
    SetBusy(false);
    return base::rc::kOk;
}

// Dialogs are closed and deleted only when the window keeps a dialog list. The list is copied and
// cleared before the loop, and QPointer skips dialogs that are already gone. The link is closed if
// the phone was connected or the port is still open. The result is always kOk.
base::ResultCode THandsetDeskForm::DisconnectPhone() {
    if (m_hasDialogList && !m_dialogList.empty()) {
        const auto dialogs = m_dialogList;
        m_dialogList.clear();
        for (const auto& dialog : dialogs) {
            if (dialog) {
                dialog->close();
                delete dialog.data();
            }
        }
    }
    // Pending events are handled before the link is closed, including those queued by the dialogs
    // closed above.
    QApplication::processEvents();
    if (m_phonebook.connected || m_link.IsLinkOpen()) m_link.CloseLink();
    for (const auto& hooks : m_views) {
        if (hooks.closeTables) hooks.closeTables();
    }
    m_phonebook.connected = false;
    m_phonebook.memoryInfoRead = false;
    // The group bar stays disabled until the next SetBusy(false).
    m_groupBar->setEnabled(false);
    SetPhonePanels(nullptr);
    SetConnectedIcon(false);
    m_phonebook.phonebookFromFile = false;
    m_phonebook.phonebookModified = false;
    return base::rc::kOk;
}

// m_busy is set here and is read by OperationRunning. When busy ends, the file manager, the group
// bar, "send message" and control items 1–3 are enabled again; control item 0 (the phonebook) is
// left as it was.
void THandsetDeskForm::SetBusy(bool busy) {
    // The window's own parts, not the window: the progress window is its child and keeps its
    // abort button.
    m_busy = busy;
    menuBar()->setEnabled(!busy);
    m_toolBar->setEnabled(!busy);
    centralWidget()->setEnabled(!busy);
    if (!busy) {
        m_actions.value("miFileManager")->setEnabled(true);
        m_groupBar->setEnabled(true);
        m_actions.value("miPBSendMessage")->setEnabled(true);
        for (int item = 1; item < 4; ++item) m_groupBar->SetItemEnabled(kGroupControl, item, true);
        ClosePendingIfIdle();
    }
}

// Export is enabled only when not busy and the phonebook or the schedule holds records. A view
// without a recordCount hook counts as 0 records.
void THandsetDeskForm::UpdateExportEnabled(bool busy) {
    auto records = [this](View view) {
        const auto& count = Hooks(view).recordCount;
        return count ? count() : 0;
    };
    m_actions.value("miExport")->setEnabled(!busy && (records(View::Phonebook) > 0 || records(View::Schedule) > 0));
}

// Import is enabled only when not busy and the phonebook or schedule table is open. A view without
// a tableOpen hook counts as closed.
void THandsetDeskForm::UpdateImportEnabled(bool busy) {
    auto open = [this](View view) {
        const auto& isOpen = Hooks(view).tableOpen;
        return isOpen && isOpen();
    };
    m_actions.value("miImport")->setEnabled(!busy && (open(View::Phonebook) || open(View::Schedule)));
}

// The timer is stopped first, so start-up runs once. The scope keeps a close from happening
// mid-way. StartupFinished is emitted and m_startupLoad cleared whether or not connecting was
// configured or succeeded.
void THandsetDeskForm::OnStartupTimer() {
    OperationScope running(*this);
    m_startupTimer->stop();
    if (m_settings.connectAtStartup) {
        m_progress->SetLabels({}, {});
        m_progress->ShowCentered();
        if (ConnectPhone() == base::rc::kOk) {
            // Busy mode is turned on after connecting, because ConnectPhone itself ends with
            // SetBusy(false).
            SetBusy(true);
            if (m_settings.loadDataAtStartup) {
                UpdateExportEnabled(true);
                UpdateImportEnabled(true);
                // The chain stops at the first loader that finds the phone gone.
                for (int v = 0; v < kViewCount; ++v) {
                    // Loaders run in view order. If Messages reports kNoPhone, Schedule and
                    // CallHistory are skipped; any other error does not stop the chain.
                    if (RunLoader(static_cast<View>(v)) == base::rc::kNoPhone) break;
                }
                UpdateExportEnabled(false);
                UpdateImportEnabled(false);
            }
            SetBusy(false);
        }
        m_progress->hide();
    }
    m_startupLoad = false;
    emit StartupFinished();
}

// Import and export are disabled during the load and then recomputed with busy off, so they
// reflect the rows just loaded.
void THandsetDeskForm::RunBusy(const std::function<void()>& load) {
    m_progress->SetLabels({}, {});
    m_progress->ShowCentered();
    SetBusy(true);
    UpdateExportEnabled(true);
    UpdateImportEnabled(true);
    load();
    UpdateExportEnabled(false);
    UpdateImportEnabled(false);
    SetBusy(false);
    m_progress->hide();
}

// Unlike the start-up chain, every loader runs here, whatever the earlier ones return.
void THandsetDeskForm::ReloadAll() {
    OperationScope running(*this);
    RunBusy([this] {
        for (int v = 0; v < kViewCount; ++v) RunLoader(static_cast<View>(v));
    });
}

// `registered` is read before loading because RunLoader also returns 0 for a view without a
// loader. The phonebook is shown only if its loader exists and succeeded.
void THandsetDeskForm::Reload(View view) {
    OperationScope running(*this);
    const bool registered = static_cast<bool>(Hooks(view).load);
    base::ResultCode result = base::rc::kOk;
    RunBusy([this, view, &result] { result = RunLoader(view); });
    if (view == View::Phonebook && registered && result == base::rc::kOk) ShowView(View::Phonebook);
}

// The save offer is made only for a phonebook that came from a file and was changed.
// ConnectPhone's result is not checked; it shows its own message when the port fails to open.
void THandsetDeskForm::Reconnect() {
    OperationScope running(*this);
    if (m_phonebook.phonebookFromFile && m_phonebook.phonebookModified && m_saveOffer) m_saveOffer();
    DisconnectPhone();
    Pause(500);
    m_progress->ShowCentered();
    ConnectPhone();
    m_progress->hide();
}

}  // namespace hd::app
