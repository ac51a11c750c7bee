/*
 * Starts the program: it refuses to run beside another copy, builds the main window and the hosts
 * that add its commands, and wires the hosts to one another. Environment variables can turn a run
 * into a screenshot run that grabs a window after start-up and exits with 0 or 1. After the event
 * loop ends, every window and host is destroyed, the instance lock is released, and a restart the
 * window asked for launches a fresh copy.
 */
#include "app/AppPaths.h"
#include "app/ArchiveHost.h"
#include "app/CallHistoryHost.h"
#include "app/ExchangeHost.h"
#include "app/FileManagerHost.h"
#include "app/IrdaHost.h"
#include "app/MediaToolsHost.h"
#include "app/MessagesHost.h"
#include "app/PhonebookHost.h"
#include "app/ReportHost.h"
#include "app/ScheduleHost.h"
#include "app/SetupHost.h"
#include "app/SingleInstance.h"
#include "app/THandsetDeskForm.h"
#include "app/TransTableEditorHost.h"
#include "link/IrdaLink.h"
#include "translation/ui/TTransTableEditor.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <exception>

namespace {

// An exception that reaches the event loop is shown, and the program goes on.
class HandsetDeskApplication : public QApplication {
public:
    using QApplication::QApplication;
    // Any std::exception thrown from an event handler is caught here and shown over the active
    // window; the event then counts as not handled. Other exception types still propagate.
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            QMessageBox::critical(activeWindow(), applicationDisplayName(), QString::fromLocal8Bit(e.what()));
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    HandsetDeskApplication app(argc, argv);
    QApplication::setApplicationName("handsetdesk");
    QApplication::setApplicationDisplayName("HandsetDesk");
    QApplication::setQuitOnLastWindowClosed(true);

    hd::app::SingleInstance instance;
    // While another copy holds the instance, this one quits at once with status 0.
    if (!instance.Acquire()) return 0;

    const hd::app::AppPaths paths = hd::app::AppPaths::Detect();
    hd::app::MainWindowOptions options;
    options.settingsFile = paths.settingsFile;
    options.languagesDir = paths.languagesDir;
    options.exchangeLog = paths.exchangeLog;
    // IrDA is offered only where the IrDA layer reports a usable stack.
    options.irdaAllowed = hd::link::IrdaAvailable;

    int status = 0;
    bool restart = false;
    {
        hd::app::THandsetDeskForm window(options);
        hd::app::PhonebookHost phonebook(window);
        hd::app::SetupHost setup(window);
        hd::app::IrdaHost irda(window);
        // Hosts are destroyed in reverse order of declaration, so each one is gone before the
        // window and phonebook it refers to.
        hd::app::TransTableEditorHost transTableEditor(window, phonebook, paths.dataDir + "/TransTables");
        hd::app::ReportHost reports(window, phonebook, paths.exeDir);
        hd::app::ScheduleHost schedule(window);
        hd::app::CallHistoryHost calls(window, &phonebook);
        hd::app::MediaToolsHost mediaTools(window);
        hd::app::FileManagerHost fileManager(window);
        // fileManager is declared after mediaTools, so it is destroyed first and the captured
        // reference never outlives its target.
        fileManager.SetEditorOpener([&mediaTools] { mediaTools.OpenAnimationEditor(); });
        hd::app::MessagesHost messages(window, phonebook);
        calls.SetSendMessage([&messages](const QString& number, const QString& name) { messages.SendTo(number, name); });
        hd::app::ExchangeHost exchange(window, phonebook);
        hd::app::ArchiveHost archive(window);
        // The report and exchange hosts are offered to the views that can print or exchange.
        schedule.OfferReport(reports);
        schedule.OfferExchange(exchange);
        calls.OfferReport(reports);
        messages.OfferReport(reports);
        QObject::connect(&instance, &hd::app::SingleInstance::Activated, &window,
                         &hd::app::THandsetDeskForm::ActivateFromOtherInstance);
        window.show();
        // For people who want to see the window without a display (scripts/screenshots): once
        // start-up is done, the window is saved as a picture and the program ends.
        const QString screenshot = qEnvironmentVariable("HANDSETDESK_SCREENSHOT");
        // HANDSETDESK_SCREENSHOT_COMMAND names a menu command whose window is pictured instead;
        // HANDSETDESK_SCREENSHOT_TRA is a table the translation-table editor shows for it.
        const QString command = qEnvironmentVariable("HANDSETDESK_SCREENSHOT_COMMAND");
        const QString table = qEnvironmentVariable("HANDSETDESK_SCREENSHOT_TRA");
        // Plain screenshot mode, used only when no command is named.
        if (!screenshot.isEmpty() && command.isEmpty()) {
            // HANDSETDESK_SCREENSHOT_VIEW picks the view by number (1 messages .. 3 call history), or
            // "messages" / "conversations" / "composer" for the message window (list or conversations)
            // or the composer, or "file-manager".
            const QString viewName = qEnvironmentVariable("HANDSETDESK_SCREENSHOT_VIEW");
            QObject::connect(&window, &hd::app::THandsetDeskForm::StartupFinished, &window,
                             [&window, &messages, &fileManager, screenshot, viewName] {
                // A name such as "messages" converts to 0 and switches no view; "2" shows view 2
                // if it is below kViewCount.
                const int view = viewName.toInt();
                if (view > 0 && view < hd::app::kViewCount) window.ShowView(static_cast<hd::app::View>(view));
                QWidget* shown = messages.ScreenshotWidget(viewName);
                // If neither host returns a widget for the name, the whole main window is grabbed.
                if (shown == nullptr) shown = fileManager.ScreenshotWidget(viewName);
                QTimer::singleShot(300, &window, [&window, shown, screenshot] {
                    const bool saved = (shown != nullptr ? shown : &window)->grab().save(screenshot);
                    // The exit status is 0 when the picture was saved and 1 otherwise.
                    QApplication::exit(saved ? 0 : 1);
                });
            });
        } else if (!screenshot.isEmpty()) {
            // HANDSETDESK_SCREENSHOT_VIEW shows a view first (the print commands report it).
            const int view = qEnvironmentVariableIntValue("HANDSETDESK_SCREENSHOT_VIEW");
            QObject::connect(&window, &hd::app::THandsetDeskForm::StartupFinished, &window,
                             [&window, screenshot, command, table, view] {
                if (view > 0 && view < hd::app::kViewCount) window.ShowView(static_cast<hd::app::View>(view));
                QTimer::singleShot(300, &window, [&window, screenshot, command, table] {
                    QAction* action = window.Action(command);
                    // An unknown command name ends the run with status 1.
                    if (!action) {
                        QApplication::exit(1);
                        return;
                    }
                    // The command's window is modal: it is pictured from inside its own loop.
                    QTimer::singleShot(800, &window, [screenshot, table] {
                        QWidget* shown = QApplication::activeModalWidget();
                        if (auto* editor = qobject_cast<hd::translation::ui::TTransTableEditor*>(shown)) {
                            // The table is loaded only when the modal window is the
                            // translation-table editor.
                            if (!table.isEmpty()) editor->LoadFile(table);
                        }
                        QTimer::singleShot(300, [shown, screenshot] {
                            // With no modal window, shown is null and the status is 1.
                            const bool saved = shown && shown->grab().save(screenshot);
                            // Rejecting ends the modal loop so trigger() can return.
                            if (auto* dialog = qobject_cast<QDialog*>(shown)) dialog->reject();
                            QApplication::exit(saved ? 0 : 1);
                        });
                    });
                    action->trigger();
                });
            });
        }
        // The same for the settings dialog: one picture per page, PREFIX-1.png, PREFIX-2.png, ...
        const QString settingsShot = qEnvironmentVariable("HANDSETDESK_SCREENSHOT_SETTINGS");
        if (!settingsShot.isEmpty()) {
            QObject::connect(&window, &hd::app::THandsetDeskForm::StartupFinished, &window, [&window, settingsShot] {
                // This timer is started before the settings command is queued, so it fires while
                // that command's window is the active modal widget; with no dialog, or no tab
                // widget named pcSetup inside it, saved stays false.
                QTimer::singleShot(300, &window, [settingsShot] {
                    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                    auto* pages = dialog ? dialog->findChild<QTabWidget*>("pcSetup") : nullptr;
                    bool saved = pages != nullptr;
                    // Each page becomes PREFIX-n.png with n starting at 1, and the loop stops at
                    // the first save that fails.
                    for (int i = 0; saved && i < pages->count(); ++i) {
                        pages->setCurrentIndex(i);
                        saved = dialog->grab().save(QString("%1-%2.png").arg(settingsShot).arg(i + 1));
                    }
                    if (dialog) dialog->reject();
                    // The exit is queued, so it runs after this handler has returned to the
                    // dialog's loop.
                    QTimer::singleShot(0, [saved] { QApplication::exit(saved ? 0 : 1); });
                });
                QTimer::singleShot(0, &window, &hd::app::THandsetDeskForm::SettingsCommand);
            });
        }
        // The same for the export wizard, on its page of converted names.
        const QString exportPicture = qEnvironmentVariable("HANDSETDESK_SCREENSHOT_EXPORT");
        if (!exportPicture.isEmpty()) {
            // Everything is captured by reference, which holds because exchange and exportPicture
            // live until exec() returns.
            QObject::connect(&window, &hd::app::THandsetDeskForm::StartupFinished, &window, [&] {
                QTimer::singleShot(300, &window, [&] {
                    QWidget* wizard = exchange.ShowExportForPicture();
                    // The wizard is the timer's context object, so the grab is dropped if the
                    // wizard is destroyed within those 300 ms.
                    QTimer::singleShot(300, wizard, [wizard, exportPicture] {
                        const bool saved = wizard->grab().save(exportPicture);
                        QApplication::exit(saved ? 0 : 1);
                    });
                });
            });
        }
        status = QApplication::exec();
        // The restart flag is read while the window still exists.
        restart = window.RestartRequested();
    }
    instance.Release();
    // The new copy gets the same arguments, without the program name.
    if (restart) QProcess::startDetached(QApplication::applicationFilePath(), QApplication::arguments().mid(1));
    return status;
}
