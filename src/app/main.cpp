#include "app/AppPaths.h"
#include "app/ExchangeHost.h"
#include "app/PhonebookHost.h"
#include "app/SingleInstance.h"
#include "app/THandsetDeskForm.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <exception>

namespace {

// An exception that reaches the event loop is shown, and the program goes on.
class HandsetDeskApplication : public QApplication {
public:
    using QApplication::QApplication;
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
    if (!instance.Acquire()) return 0;

    const hd::app::AppPaths paths = hd::app::AppPaths::Detect();
    hd::app::MainWindowOptions options;
    options.settingsFile = paths.settingsFile;
    options.languagesDir = paths.languagesDir;
    options.exchangeLog = paths.exchangeLog;

    int status = 0;
    bool restart = false;
    {
        hd::app::THandsetDeskForm window(options);
        hd::app::PhonebookHost phonebook(window);
        hd::app::ExchangeHost exchange(window, phonebook);
        QObject::connect(&instance, &hd::app::SingleInstance::Activated, &window,
                         &hd::app::THandsetDeskForm::ActivateFromOtherInstance);
        window.show();
        // For people who want to see the window without a display (scripts/screenshots): once
        // start-up is done, the window is saved as a picture and the program ends.
        const QString screenshot = qEnvironmentVariable("HANDSETDESK_SCREENSHOT");
        if (!screenshot.isEmpty()) {
            QObject::connect(&window, &hd::app::THandsetDeskForm::StartupFinished, &window, [&window, screenshot] {
                QTimer::singleShot(300, &window, [&window, screenshot] {
                    const bool saved = window.grab().save(screenshot);
                    QApplication::exit(saved ? 0 : 1);
                });
            });
        }
        // The same for the export wizard, on its page of converted names.
        const QString exportPicture = qEnvironmentVariable("HANDSETDESK_SCREENSHOT_EXPORT");
        if (!exportPicture.isEmpty()) {
            QObject::connect(&window, &hd::app::THandsetDeskForm::StartupFinished, &window, [&] {
                QTimer::singleShot(300, &window, [&] {
                    QWidget* wizard = exchange.ShowExportForPicture();
                    QTimer::singleShot(300, wizard, [wizard, exportPicture] {
                        const bool saved = wizard->grab().save(exportPicture);
                        QApplication::exit(saved ? 0 : 1);
                    });
                });
            });
        }
        status = QApplication::exec();
        restart = window.RestartRequested();
    }
    instance.Release();
    if (restart) QProcess::startDetached(QApplication::applicationFilePath(), QApplication::arguments().mid(1));
    return status;
}
