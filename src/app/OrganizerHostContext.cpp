#include "app/OrganizerHostContext.h"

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
    return context;
}

}  // namespace hd::app
