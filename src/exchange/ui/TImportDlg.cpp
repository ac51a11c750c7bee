/*
 * Drives the import wizard through source, kind, target media, file, records, write mode and a
 * summary page. Next pushes the page left into m_history and calls the Enter* step for the
 * following page. Leaving the file page, or the media page for the address book, calls ReadSource
 * to fill m_tables, and the page stays when reading fails. ImportClick writes the chosen keys
 * through ContactImporter or the context's writeSchedule hook, ShowSummary lists the counts and
 * every dropped or changed value, and CloseClick saves the choices.
 */
#include "exchange/ui/TImportDlg.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "base/ResultText.h"
#include "exchange/AddressBookExchange.h"
#include "exchange/ICalendarReader.h"
#include "exchange/VCardReader.h"
#include "exchange/ui/SelectionLists.h"
#include "exchange/ui/TruncatedNameDelegate.h"
#include "exchange/ui/WizardParts.h"
#include "phone/ModelTable.h"
#include "phonebook/PhonebookFile.h"

namespace hd::exchange::ui {

TImportDlg::TImportDlg(ExchangeContext& context, QWidget* parent) : QDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("ImportDlg"));
    // Reading and writing the settings both take FixedTruncPart(). When it is true, the
    // truncated-part highlight is forced on and its checkbox is disabled a few steps below.
    if (m_context.settingsFile) m_settings.Read(*m_context.settingsFile, FixedTruncPart());
    if (FixedTruncPart()) m_settings.showTruncPart = true;
    BuildPages();
    if (!m_context.addressBook) {
        m_sourceButtons[kSourceAddressBook]->setEnabled(false);
        if (m_settings.lastOrigin == kSourceAddressBook) m_settings.lastOrigin = kSourceInternal;
    }
    // lastOrigin indexes m_sourceButtons directly, so it is moved to the own format above when the
    // address book is disabled.
    m_sourceButtons[m_settings.lastOrigin]->setChecked(true);
    (m_settings.lastKind ? m_rbSchedule : m_rbPhonebook)->setChecked(true);
    // lastMedia indexes this array, with 0 for native media, 1 for phone memory and 2 for SIM, the
    // order CloseClick writes.
    QRadioButton* media[] = {m_rbNative, m_rbPhone, m_rbSim};
    media[m_settings.lastMedia]->setChecked(true);
    m_cbUpCase->setChecked(m_settings.lastUpCase);
    m_cbShowTruncPart->setChecked(m_settings.showTruncPart);
    m_cbShowTruncPart->setEnabled(!FixedTruncPart());
    (m_settings.lastOptions == 1 ? m_rbMode2 : m_rbMode1)->setChecked(true);
    GoTo(kPageSource);
}

bool TImportDlg::FixedTruncPart() const {
    // A nonzero phonebook write variant of the model fixes the truncated-part display.
    return m_context.session.Model().phonebookWriteVariant != 0;
}

void TImportDlg::BuildPages() {
    const auto& texts = m_context.session.texts;
    setWindowTitle(Res(texts, 54));
    m_pages = new QStackedWidget(this);
    auto addPage = [&](const char* name) { return AddWizardPage(m_pages, name); };

    QVBoxLayout* source = addPage("ImportSource");
    source->addWidget(new QLabel(QStringLiteral("Откуда переносим данные?"), this));
    m_sourceButtons[kSourceAddressBook] = Radio("rbOutlook", SourceName(kSourceAddressBook), this, source);
    m_sourceButtons[kSourceInternal] = Radio("rbInternal", SourceName(kSourceInternal), this, source);
    m_sourceButtons[kSourceVCard] = Radio("rbVCard", SourceName(kSourceVCard), this, source);
    source->addStretch();

    QVBoxLayout* kind = addPage("ImportKind");
    kind->addWidget(new QLabel(QStringLiteral("Что переносим?"), this));
    m_rbPhonebook = Radio("rbPhonebook", Res(texts, 32), this, kind);
    m_rbSchedule = Radio("rbSchedule", Res(texts, 34), this, kind);
    kind->addStretch();

    QVBoxLayout* options = addPage("ImportOptionsInt");
    m_rbNative = Radio("rbNative", QStringLiteral("Записывать на \"родной\" носитель"), this, options);
    m_rbPhone = Radio("rbPhone", QStringLiteral("Записывать в память телефона"), this, options);
    m_rbSim = Radio("rbSim", QStringLiteral("Записывать на SIM-карту"), this, options);
    m_cbUpCase = new QCheckBox(QStringLiteral("Переводить русские слова в верхний регистр"), this);
    m_cbUpCase->setObjectName(QStringLiteral("cbUpCase"));
    options->addWidget(m_cbUpCase);
    options->addStretch();

    QVBoxLayout* file = addPage("SelectFile");
    const BrowseLine fileLine = MakeBrowseLine(this, QStringLiteral("Файл:"), "edFileName", "btnBrowseFile");
    m_edFileName = fileLine.edit;
    file->addLayout(fileLine.layout);
    file->addStretch();
    connect(fileLine.browse, &QPushButton::clicked, this, [this] {
        const auto& t = m_context.session.texts;
        const bool other = SourceChoice() == kSourceVCard;
        // A vCard source gets its filter by kind. The own format takes its filters from texts 334
        // and 207, whose '|' separators are turned into ';;' only for the standard dialog; a
        // chooseFile hook receives them unchanged.
        const QString filter = other && ScheduleChosen() ? QStringLiteral("iCalendar (*.ics);;* (*)")
                               : other                   ? QStringLiteral("vCard (*.vcf);;* (*)")
                               : ScheduleChosen()        ? Res(t, 334)
                                                         : Res(t, 207);
        const QString name = m_context.chooseFile
                                 ? m_context.chooseFile(false, filter, m_edFileName->text())
                                 : QFileDialog::getOpenFileName(
                                       this, QString(), m_edFileName->text(),
                                       QString(filter).replace(QLatin1Char('|'), QStringLiteral(";;")));
        if (!name.isEmpty()) m_edFileName->setText(name);
    });

    QVBoxLayout* records = addPage("SelectRecords");
    auto* titles = new QHBoxLayout;
    auto* readTitle = new QLabel(QStringLiteral("Импортируемые записи"), this);
    readTitle->setObjectName(QStringLiteral("lblRead"));
    auto* phoneTitle = new QLabel(Res(texts, 32), this);
    phoneTitle->setObjectName(QStringLiteral("lblPhone"));
    titles->addWidget(readTitle);
    titles->addStretch();
    titles->addWidget(phoneTitle);
    records->addLayout(titles);
    // The left list holds everything read, the right one what will be written.
    m_lists = new SelectionLists(QStringLiteral("lbImport"), QStringLiteral("lbPhone"), this);
    records->addWidget(m_lists);
    m_cbShowTruncPart = new QCheckBox(QStringLiteral("Выделять отсекаемую часть имени"), this);
    m_cbShowTruncPart->setObjectName(QStringLiteral("cbShowTruncPart"));
    records->addWidget(m_cbShowTruncPart);
    // The right list's delegate gets two callbacks. The first says whether to mark the cut-off
    // part: the checkbox is on, a phonebook is imported and the model's encoding is not 8-bit. The
    // second gives the phone memory's text limit, with 0 read as 1000.
    auto* delegate = new TruncatedNameDelegate(
        [this] {
            return m_cbShowTruncPart->isChecked() && !ScheduleChosen() &&
                   m_context.session.Model().textEncoding != phone::kEncoding8Bit;
        },
        [this] {
            const int limit = m_context.session.phonebookInfo[phone::kMemoryPhone].maxTextLength;
            return limit == 0 ? 1000 : limit;
        },
        this);
    m_lists->To()->setItemDelegate(delegate);
    // Toggling the checkbox only repaints the list, so the delegate's callback is asked again with
    // the new state.
    connect(m_cbShowTruncPart, &QCheckBox::toggled, this, [this] { m_lists->To()->viewport()->update(); });
    connect(m_lists, &SelectionLists::Changed, this, [this] { UpdateButtons(); });

    QVBoxLayout* modes = addPage("ImportOptions2");
    m_rbMode1 = Radio("rbMode1", Res(texts, 231), this, modes);
    m_rbMode2 = Radio("rbMode2", Res(texts, 232), this, modes);
    m_rbMode3 = Radio("rbMode3", Res(texts, 233), this, modes);
    modes->addStretch();

    // What the import did, and every value it left out or changed, named.
    QVBoxLayout* summary = addPage("ImportSummary");
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblSummary"));
    m_summary->setWordWrap(true);
    summary->addWidget(m_summary);
    m_dropped = new QListWidget(this);
    m_dropped->setObjectName(QStringLiteral("lbDropped"));
    summary->addWidget(m_dropped);

    const WizardButtons buttons = AddWizardButtons(this, m_pages, "btnImport", Res(texts, 234));
    m_btnBack = buttons.back;
    m_btnNext = buttons.next;
    m_btnImport = buttons.action;
    connect(m_btnBack, &QPushButton::clicked, this, &TImportDlg::BackClick);
    connect(m_btnNext, &QPushButton::clicked, this, &TImportDlg::NextClick);
    connect(m_btnImport, &QPushButton::clicked, this, &TImportDlg::ImportClick);
    connect(buttons.close, &QPushButton::clicked, this, &TImportDlg::CloseClick);
}

QString TImportDlg::SourceName(int source) const {
    switch (source) {
        case kSourceAddressBook:
            return QStringLiteral("Outlook");
        case kSourceInternal:
            return QStringLiteral("Внутренний формат HandsetDesk");
        default:
            return QStringLiteral("Файл vCard (2.1, 3.0, 4.0) или iCalendar");
    }
}

int TImportDlg::CurrentPage() const {
    return m_pages->currentIndex();
}

int TImportDlg::SourceChoice() const {
    // Returns the first checked of the three source buttons, or the own format when none is
    // checked.
    for (int s = 0; s < 3; ++s)
        if (m_sourceButtons[s]->isChecked()) return s;
    return kSourceInternal;
}

bool TImportDlg::ScheduleChosen() const {
    return m_rbSchedule->isChecked();
}

ImportDestination TImportDlg::Destination() const {
    // SIM applies only to phonebooks and native media only to own-format files; every other
    // combination writes to phone memory, so native media with a vCard source gives Phone.
    if (m_rbSim->isChecked() && !ScheduleChosen()) return ImportDestination::Sim;
    if (m_rbNative->isChecked() && SourceChoice() == kSourceInternal) return ImportDestination::Native;
    return ImportDestination::Phone;
}

int TImportDlg::Mode() const {
    // A mode counts only while its button is visible, and mode 2 also only while it is enabled,
    // since EnterOptions2 hides or disables them per kind and handset. Any other case falls back
    // to adding missing records.
    if (m_rbMode3->isChecked() && !m_rbMode3->isHidden()) return kModeAddAsNew;
    if (m_rbMode2->isChecked() && !m_rbMode2->isHidden() && m_rbMode2->isEnabled()) return kModeAddAndUpdate;
    return kModeAddMissing;
}

void TImportDlg::GoTo(int page) {
    m_pages->setCurrentIndex(page);
    UpdateButtons();
}

void TImportDlg::NextClick() {
    const int page = CurrentPage();
    m_history.Push(page);
    switch (page) {
        case kPageSource:
            EnterKind();
            break;
        case kPageKind:
            EnterOptionsInt();
            break;
        case kPageOptionsInt:
            // The address book has no file page, so it is read when leaving the media page. A
            // failed read forgets the push, so Back does not point at the page still shown.
            if (SourceChoice() == kSourceAddressBook) {
                if (!ReadSource()) {
                    m_history.Forget();
                    return;
                }
                EnterRecords();
            } else {
                EnterFile();
            }
            break;
        case kPageFile:
            if (!ReadSource()) {
                m_history.Forget();
                return;  // the message was shown; the page stays
            }
            EnterRecords();
            break;
        case kPageRecords:
            EnterOptions2();
            break;
        default:
            m_history.Forget();
            break;
    }
}

void TImportDlg::BackClick() {
    const int page = m_history.Pop();
    if (page >= 0) GoTo(page);
}

void TImportDlg::EnterKind() {
    const bool fromFile = m_context.store && m_context.store->phonebookFromFile;
    // Schedule items need the organizer's writer; from files of other programs they come from
    // iCalendar.
    const bool schedule = static_cast<bool>(m_context.writeSchedule);
    // Phonebook import needs a store that was not loaded from a file.
    m_rbPhonebook->setEnabled(!fromFile && m_context.store);
    m_rbSchedule->setEnabled(schedule);
    // When exactly one kind is available it is checked; with neither available, UpdateButtons
    // keeps Next off.
    if (!m_rbPhonebook->isEnabled() && schedule) m_rbSchedule->setChecked(true);
    if (!schedule && m_rbPhonebook->isEnabled()) m_rbPhonebook->setChecked(true);
    GoTo(kPageKind);
}

void TImportDlg::EnterOptionsInt() {
    const bool internal = SourceChoice() == kSourceInternal;
    // Native media is offered only for own-format files, SIM only for phonebooks, and upper-casing
    // only for the address book.
    m_rbNative->setVisible(internal);
    m_rbSim->setVisible(!ScheduleChosen());
    m_cbUpCase->setVisible(SourceChoice() == kSourceAddressBook);
    // A checked choice that is now hidden moves to phone memory, so Destination() and the saved
    // settings match what is shown.
    if (m_rbNative->isChecked() && !internal) m_rbPhone->setChecked(true);
    if (m_rbSim->isChecked() && ScheduleChosen()) m_rbPhone->setChecked(true);
    setWindowTitle(Res(m_context.session.texts, 235) + SourceName(SourceChoice()));
    GoTo(kPageOptionsInt);
}

void TImportDlg::EnterFile() {
    // The last own-format file of the chosen kind is filled in only when the field is empty, so a
    // name typed earlier survives Back and Next.
    if (m_edFileName->text().isEmpty() && SourceChoice() == kSourceInternal)
        m_edFileName->setText(QString::fromStdString(ScheduleChosen() ? m_settings.lastFileNameSch
                                                                      : m_settings.lastFileNamePB));
    GoTo(kPageFile);
}

bool TImportDlg::ReadSource() {
    const auto& texts = m_context.session.texts;
    phone::Session& session = m_context.session;
    m_context.progress.SetLabels(texts.Text(236), {});
    if (SourceChoice() == kSourceAddressBook) {
        // Without an address book this returns false and shows no message.
        if (!m_context.addressBook) return false;
        if (ScheduleChosen()) {
            ReadAddressBookTasks(*m_context.addressBook, m_tables, m_cbUpCase->isChecked(), session);
        } else {
            ReadAddressBookContacts(*m_context.addressBook, m_tables, Destination(), m_cbUpCase->isChecked(),
                                    session);
        }
        return true;
    }
    QFile in(m_edFileName->text());
    if (!in.open(QIODevice::ReadOnly)) {
        Message(Res(texts, 213), true);
        return false;
    }
    // Every file source reads the whole file into memory before parsing.
    const QByteArray data = in.readAll();
    // m_readDropped is filled only by the iCalendar path, and it is cleared before each file read.
    m_readDropped.clear();
    if (SourceChoice() == kSourceVCard && ScheduleChosen()) {
        // Data without a calendar start is rejected before m_tables is cleared, so the earlier
        // tables stay.
        if (!data.contains("BEGIN:VCALENDAR")) {
            Message(Res(texts, 237), true);
            return false;
        }
        m_tables.Clear();
        // The texts as the file has them: the import names each one the phone changes.
        m_tables.schedule = ParseICalendar(data, session.Model().organizerVariant != 1, &m_readDropped);
        return true;
    }
    if (SourceChoice() == kSourceVCard) {
        DroppedValues dropped;
        const auto cards = ParseVCards(data, &dropped);
        m_tables.ReadVCards(cards, Destination(), session, dropped);
        // A vCard file that yields no contacts is treated as unreadable.
        if (m_tables.contacts.empty()) {
            Message(Res(texts, 237), true);
            return false;
        }
        return true;
    }
    if (ScheduleChosen()) {
        std::vector<ScheduleReadItem> items;
        if (ParseSchedule(data, QDate::currentDate(), items) != base::rc::kOk) {
            Message(Res(texts, 237), true);
            return false;
        }
        // Items with bad fields are still passed to the tables; each one gets its own error
        // message naming those fields.
        for (const ScheduleReadItem& item : items) {
            if (item.badFields.isEmpty()) continue;
            Message(QStringLiteral("\"%1\": неверное значение (%2)")
                        .arg(item.item.body, item.badFields.join(", ")),
                    true);
        }
        m_tables.ReadScheduleFile(items);
        // The file name is kept for the next opening only after a successful parse; the phonebook
        // branch below does the same.
        m_settings.lastFileNameSch = m_edFileName->text().toStdString();
        return true;
    }
    phonebook::QtxFile file;
    if (phonebook::ParseQtx(data, file) != base::rc::kOk) {
        Message(Res(texts, 237), true);
        return false;
    }
    m_tables.ReadPhonebookFile(file, session, Destination());
    m_settings.lastFileNamePB = m_edFileName->text().toStdString();
    return true;
}

void TImportDlg::EnterRecords() {
    // The lists are rebuilt from scratch, since m_tables was just reread by ReadSource.
    m_lists->Clear();
    if (ScheduleChosen()) {
        // Schedule items are keyed by their index in m_tables.schedule, which ImportClick uses to
        // pick them back out.
        for (std::size_t i = 0; i < m_tables.schedule.size(); ++i)
            m_lists->Offer(static_cast<int>(i), m_tables.schedule[i].body, 1);
    } else {
        const bool addressBook = SourceChoice() == kSourceAddressBook;
        for (const ImportContact& c : m_tables.contacts)
            m_lists->Offer(c.id, c.name, addressBook ? 255 : c.mediaType);
    }
    GoTo(kPageRecords);
}

void TImportDlg::EnterOptions2() {
    const auto& texts = m_context.session.texts;
    const bool schedule = ScheduleChosen();
    const bool generation2 = m_context.session.handsetGeneration == 2;
    m_rbMode1->setText(Res(texts, schedule ? 335 : 231));
    // Mode 2 appears only for phonebooks on handsets other than generation 2, and only own-format
    // files enable it; mode 3 takes its place for schedules and for generation 2.
    m_rbMode2->setVisible(!schedule && !generation2);
    m_rbMode2->setEnabled(SourceChoice() == kSourceInternal);
    m_rbMode3->setVisible(schedule || generation2);
    // A checked mode that is now hidden or disabled falls back to mode 1.
    if ((m_rbMode2->isChecked() && (m_rbMode2->isHidden() || !m_rbMode2->isEnabled())) ||
        (m_rbMode3->isChecked() && m_rbMode3->isHidden()))
        m_rbMode1->setChecked(true);
    GoTo(kPageOptions2);
}

void TImportDlg::UpdateButtons() {
    const int page = CurrentPage();
    // Import needs the mode page and at least one record in the right list.
    m_btnImport->setEnabled(page == kPageOptions2 && m_lists->To()->count() > 0);
    bool next = page < kPageOptions2 && page != kPageSummary;
    // On the kind page, Next depends only on at least one kind being enabled.
    if (page == kPageKind) next = m_rbPhonebook->isEnabled() || m_rbSchedule->isEnabled();
    m_btnNext->setEnabled(next);
    m_btnBack->setEnabled(!m_history.Empty());
}

void TImportDlg::Message(const QString& text, bool error) {
    WizardMessage(m_context.session, text, error);
}

void TImportDlg::ImportClick() {
    const auto& texts = m_context.session.texts;
    const std::vector<int> keys = m_lists->ChosenKeys();
    m_context.progress.SetLabels(texts.Text(239), {});
    if (m_context.showProgress) m_context.showProgress(true);
    base::ResultCode result = base::rc::kOk;
    m_report = {};
    m_scheduleReport = {};
    if (ScheduleChosen()) {
        std::vector<ScheduleItem> items;
        // Each key is an index into m_tables.schedule, as offered by EnterRecords.
        for (const int key : keys) items.push_back(m_tables.schedule[static_cast<std::size_t>(key)]);
        if (m_context.writeSchedule)
            result = m_context.writeSchedule(items, Mode() == kModeAddAsNew ? 3 : 1, m_scheduleReport);
    } else if (m_context.store) {
        ContactImporter importer(*m_context.store, m_context.session);
        result = importer.Import(m_tables, keys, Destination(), Mode(), m_context.progress, m_report);
        // The cards' birthdays and anniversaries go to the organizer, replacing their namesakes.
        const std::vector<ScheduleItem> dates = DatesOf(m_tables, keys);
        // Dates are written only after a successful, unaborted contact import and only when a
        // schedule writer exists.
        if (result == base::rc::kOk && !m_report.aborted && !dates.empty() && m_context.writeSchedule)
            result = m_context.writeSchedule(dates, 1, m_scheduleReport);
    }
    if (m_context.showProgress) m_context.showProgress(false);
    const bool aborted = m_report.aborted || m_scheduleReport.aborted;
    if (aborted) {
        // Reports how much was written before the abort: added plus replaced for a schedule,
        // written numbers for contacts.
        Message(QStringLiteral("Импорт прерван. Записано до прерывания: %1")
                    .arg(ScheduleChosen() ? m_scheduleReport.added + m_scheduleReport.replaced
                                          : m_report.written),
                false);
    } else if (result == base::rc::kOk) {
        Message(Res(texts, 269), false);
    }
    // The summary page follows in every case, including a failed result.
    ShowSummary(result);
}

void TImportDlg::ShowSummary(base::ResultCode result) {
    QStringList lines;
    if (ScheduleChosen()) {
        lines << QStringLiteral("Добавлено: %1, заменено: %2, не записано: %3")
                     .arg(m_scheduleReport.added)
                     .arg(m_scheduleReport.replaced)
                     .arg(m_scheduleReport.failed);
    } else {
        lines << QStringLiteral("Записано номеров: %1, уже были: %2, не записано: %3")
                     .arg(m_report.written)
                     .arg(m_report.skipped)
                     .arg(m_report.failed);
    }
    // The birthdays line for a contact import appears only when the organizer writer reported any
    // count.
    if (!ScheduleChosen() && m_scheduleReport.added + m_scheduleReport.replaced + m_scheduleReport.failed > 0)
        lines << QStringLiteral("Дни рождения в органайзере: добавлено %1, заменено %2, не записано %3")
                     .arg(m_scheduleReport.added)
                     .arg(m_scheduleReport.replaced)
                     .arg(m_scheduleReport.failed);
    if (m_report.aborted || m_scheduleReport.aborted) lines << QStringLiteral("Импорт прерван.");
    // A failed result adds its text to the summary lines.
    if (result != base::rc::kOk)
        lines << QString::fromStdString(base::ResultText(result, {}, m_context.session.texts));
    // Dropped values come from the iCalendar read for a schedule, and from reading the tables plus
    // the importer's report for contacts. The organizer writer's dropped values are added in both
    // cases.
    DroppedValues dropped = ScheduleChosen() ? m_readDropped : m_tables.dropped;
    if (!ScheduleChosen()) dropped.insert(dropped.end(), m_report.dropped.begin(), m_report.dropped.end());
    dropped.insert(dropped.end(), m_scheduleReport.dropped.begin(), m_scheduleReport.dropped.end());
    lines << (dropped.empty() ? QStringLiteral("Все значения перенесены без изменений.")
                              : QStringLiteral("Не перенесено или изменено: %1").arg(dropped.size()));
    m_summary->setText(lines.join(QLatin1Char('\n')));
    m_dropped->clear();
    for (const DroppedValue& d : dropped)
        m_dropped->addItem(QStringLiteral("%1 — %2: %3 (%4)").arg(d.contact, d.field, d.value, d.reason));
    // The mode page is pushed so Back from the summary returns to it.
    m_history.Push(CurrentPage());
    GoTo(kPageSummary);
}

void TImportDlg::CloseClick() {
    m_settings.lastOrigin = SourceChoice();
    m_settings.lastKind = ScheduleChosen() ? 1 : 0;
    // The media are stored as 2 for SIM, 1 for phone and 0 for native, the order the constructor
    // indexes.
    m_settings.lastMedia = m_rbSim->isChecked() ? 2 : (m_rbPhone->isChecked() ? 1 : 0);
    m_settings.lastUpCase = m_cbUpCase->isChecked();
    // Only mode 2 is recorded, so a chosen mode 3 comes back as mode 1.
    m_settings.lastOptions = m_rbMode2->isChecked() ? 1 : 0;
    m_settings.showTruncPart = m_cbShowTruncPart->isChecked();
    if (m_context.settingsFile) {
        // The settings are written with the same FixedTruncPart() flag used when reading them,
        // then the file is saved before the dialog closes.
        m_settings.Write(*m_context.settingsFile, FixedTruncPart());
        m_context.settingsFile->Save();
    }
    accept();
}

}  // namespace hd::exchange::ui
