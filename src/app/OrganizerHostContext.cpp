/*
 * Builds the context the organizer views work in from the main window. It points at the window's
 * settings and settings file, and it wraps the window's connection state, progress window and
 * dialog list in callbacks. The views reach the window only through this context.
 */
#include "app/OrganizerHostContext.h"

#include <QFileDialog>

#include "app/THandsetDeskForm.h"
#include "app/TProgressForm.h"

namespace hd::app {

std::unique_ptr<organizer::ui::OrganizerContext> MakeOrganizerContext(THandsetDeskForm& window) {
    TProgressForm* progress = window.ProgressForm();
    auto context = std::make_unique<organizer::ui::OrganizerContext>(window.PhoneSession(), *progress);
    context->nonModalDialogs = &window.Settings().nonModalDialogs;
    context->settingsFile = &window.SettingsFile();
    context->owner = &window;
    context->connected = [&window] { return window.Connected(); };
    context->showProgress = [progress](bool show) {
        if (show) {
            progress->ShowCentered();
        } else {
            progress->hide();
        }
    };
    context->registerDialog = [&window](QWidget* dialog) { window.RegisterDialog(dialog); };
    // Returns the chosen save path, or an empty string when the dialog is cancelled. Both the
    // catch-all filter and the suffix's own filter are offered, with the own one preselected, so a
    // name typed without an extension gets the suffix.
    context->chooseExportFile = [&window](const QString& suffix) {
        QFileDialog dialog(&window);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        const QString own = QStringLiteral("*.") + suffix;
        dialog.setNameFilters({QStringLiteral("*.*"), own});
        dialog.selectNameFilter(own);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().first()
                   : QString();
    };
    return context;
}

}  // namespace hd::app
