/*
 * Opens the export and import wizards, each on a new ExchangeContext. MakeContext gathers the
 * phone session, progress window, phonebook store and settings file. It rereads the DAV account to
 * choose between a server address book and the desktop one, and copies in the schedule callbacks
 * from SetSchedule and SetScheduleCompleteness. The host owns the address book and the context
 * holds only a raw pointer to it, so a context stays usable only until the next MakeContext
 * replaces the book.
 */
#include "app/ExchangeHost.h"

#include <QCheckBox>
#include <QPushButton>

#include "app/PhonebookHost.h"
#include "app/ProgramTexts.h"
#include "app/THandsetDeskForm.h"
#include "app/TProgressForm.h"
#include "exchange/dav/DavSettings.h"
#include "exchange/ui/TExportDlg.h"
#include "exchange/ui/TImportDlg.h"

namespace hd::app {

ExchangeHost::ExchangeHost(THandsetDeskForm& window, PhonebookHost& phonebook)
    : m_window(window), m_phonebook(phonebook), m_addressBook(exchange::CreateDesktopAddressBook()) {
    setObjectName("ExchangeHost");
    m_window.SetCommand("miExport", [this] { ExportCommand(); });
    m_window.SetCommand("miImport", [this] { ImportCommand(); });
}

ExchangeHost::~ExchangeHost() = default;

void ExchangeHost::SetSchedule(ScheduleSource source, std::function<bool()> open,
                               std::function<base::ResultCode(const std::vector<exchange::ScheduleItem>&, int,
                                                              exchange::ScheduleImportReport&)>
                                   writer) {
    m_scheduleSource = std::move(source);
    m_scheduleOpen = std::move(open);
    m_scheduleWriter = std::move(writer);
}

std::unique_ptr<exchange::ui::ExchangeContext> ExchangeHost::MakeContext() {
    TProgressForm* progress = m_window.ProgressForm();
    auto context = std::make_unique<exchange::ui::ExchangeContext>(m_window.PhoneSession(), *progress);
    context->store = &m_phonebook.Store();
    context->settingsFile = &m_window.SettingsFile();
    // The account of the settings page, read afresh: the settings dialog may have changed it.
    // Each wizard starts from what the server holds now.
    base::IniFile ini(m_window.SettingsFile().Path());
    exchange::dav::DavSettings dav;
    // When the file does not load, `dav` is never read and Configured alone decides between the
    // books.
    if (ini.Load()) dav.Read(ini);
    if (dav.Configured()) {
        auto book = exchange::dav::MakeDavAddressBook(dav);
        book->SetConflictNotice([this](const QString& label) {
            base::Prompter& prompter = m_window.Prompter();
            prompter.Show({base::CaptionError(m_window.Texts()),
                           ProgramText(m_window.Texts(), ProgramTextId::DavConflict).arg(label).toStdString(),
                           base::MessageIcon::Warning, base::Buttons::Ok, base::Answer::Ok});
        });
        // Replacing m_addressBook destroys the previous book, so any context made earlier must be
        // done with its book before this call.
        m_addressBook = std::move(book);
    } else
        m_addressBook = exchange::CreateDesktopAddressBook();
    context->addressBook = m_addressBook.get();
    // Unset callbacks: no `open` gives false, no completeness check counts as complete, and no
    // source leaves `schedule` at its default.
    context->scheduleOpen = m_scheduleOpen && m_scheduleOpen();
    if (m_scheduleSource) context->schedule = m_scheduleSource();
    context->scheduleComplete = !m_scheduleComplete || m_scheduleComplete();
    context->writeSchedule = m_scheduleWriter;
    context->showProgress = [this, progress](bool show) {
        // The window's busy state follows the progress window in both directions.
        m_window.SetBusy(show);
        if (show) {
            progress->ShowCentered();
        } else {
            progress->hide();
        }
    };
    return context;
}

void ExchangeHost::ExportCommand() {
    auto context = MakeContext();
    exchange::ui::TExportDlg dialog(*context, &m_window);
    dialog.exec();
}

void ExchangeHost::ImportCommand() {
    auto context = MakeContext();
    exchange::ui::TImportDlg dialog(*context, &m_window);
    dialog.exec();
}

QDialog* ExchangeHost::ShowExportForPicture() {
    // Kept in a member because the dialog outlives this call: it is shown, not run with exec, and
    // deletes itself on close. The next call replaces the context.
    m_pictureContext = MakeContext();
    auto* dialog = new exchange::ui::TExportDlg(*m_pictureContext, &m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->findChild<QWidget*>("rbVCard")->setProperty("checked", true);
    // Two NextClick calls come before the check boxes are set and a third after, so the wizard
    // ends on a later page with both options on.
    dialog->NextClick();
    dialog->NextClick();
    dialog->findChild<QCheckBox*>("cbConvert")->setChecked(true);
    dialog->findChild<QCheckBox*>("cbCapitalise")->setChecked(true);
    dialog->NextClick();
    return dialog;
}

}  // namespace hd::app
