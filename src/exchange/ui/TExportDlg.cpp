/*
 * Drives the export wizard as a stack of pages. The constructor restores the last choices from the
 * settings file. Next then calls the Enter* step for the current page, which prepares the
 * following page and shows it through GoTo, while m_history records each page left so Back can
 * return to it. The chosen phonebook or schedule is loaded into m_tables, where the optional name
 * conversion runs, and the result fills the grid and the SelectionLists. ExportClick asks about a
 * partial source and an existing file, then RunExport picks the writer by destination and collects
 * values written with changes in m_changed. CloseClick saves the choices for the next opening.
 */
#include "exchange/ui/TExportDlg.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/ResultText.h"
#include "exchange/AddressBookExchange.h"
#include "exchange/ICalendarWriter.h"
#include "exchange/VCardWriter.h"
#include "exchange/ui/SelectionLists.h"
#include "exchange/ui/WizardParts.h"

namespace hd::exchange::ui {
namespace {

const char* const kConvertHint =
    "Если в слове будет найдена хотя-бы одна русская буква, то все английские буквы будут перетранслированы "
    "в "
    "русские (по возможности)";
const char* const kCapitaliseHint =
    "Все русские слова переводятся в нижний регистр, после чего первая буква делается заглавной. На "
    "следующей "
    "странице результаты можно подправить.";

// Texts of this program without a resource number: Russian built in, English with a language file.
QString Wording(const base::TextSource& texts, const char* russian, const char* english) {
    // Picks the English text only when a language file is loaded and the Russian one otherwise, so
    // both arguments must be UTF-8 literals.
    return texts.LanguageLoaded() ? QString::fromUtf8(english) : QString::fromUtf8(russian);
}

}  // namespace

TExportDlg::TExportDlg(ExchangeContext& context, QWidget* parent) : QDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("ExportDlg"));
    // The settings only land in m_settings here; they reach the widgets after BuildPages, because
    // the radio buttons and checkboxes are created there.
    if (m_context.settingsFile) m_settings.Read(*m_context.settingsFile);
    BuildPages();
    // Without an address book its choice is off and the own format takes its place.
    if (!m_context.addressBook) {
        m_destButtons[kDestAddressBook]->setEnabled(false);
        if (m_settings.lastDest == kDestAddressBook) m_settings.lastDest = kDestInternal;
    }
    // lastDest indexes m_destButtons directly, which is why it is moved off the address book just
    // above when that button is disabled.
    m_destButtons[m_settings.lastDest]->setChecked(true);
    (m_settings.lastSource ? m_rbSchedule : m_rbPhonebook)->setChecked(true);
    // lastOptions is a bit set, the same one CloseClick writes: bit value 1 turns on conversion
    // and 2 turns on capitalising, so a stored 3 checks both boxes.
    m_cbConvert->setChecked(m_settings.lastOptions & 1);
    m_cbCapitalise->setChecked(m_settings.lastOptions & 2);
    (m_settings.vCardCharset ? m_rbUtf8 : m_rbNative)->setChecked(true);
    // Only the folder of the per-contact vCard destination is restored; the file name field starts
    // empty.
    m_edFolder->setText(QString::fromStdString(m_settings.lastDirName));
    // GoTo is used rather than setCurrentIndex so the buttons get their state as well; the history
    // is still empty, so Back starts disabled.
    GoTo(kPageKind);
}

void TExportDlg::BuildPages() {
    const auto& texts = m_context.session.texts;
    setWindowTitle(Res(texts, 53));
    m_pages = new QStackedWidget(this);
    // Pages are appended to the stack in the order of these calls, and GoTo takes Page values as
    // stack indices, so the order must stay kind, source, options, convert, records, file (0 to
    // 5).
    auto addPage = [&](const char* name) { return AddWizardPage(m_pages, name); };

    QVBoxLayout* kind = addPage("ExportKind");
    kind->addWidget(new QLabel(QStringLiteral("Куда переносим данные?"), this));
    // m_destButtons is indexed by the Dest values, which lets Destination() return the index of
    // the checked button directly.
    m_destButtons[kDestAddressBook] = Radio("rbOutlook", DestinationName(kDestAddressBook), this, kind);
    m_destButtons[kDestInternal] = Radio("rbInternal", DestinationName(kDestInternal), this, kind);
    m_destButtons[kDestVCard] = Radio("rbVCard", DestinationName(kDestVCard), this, kind);
    m_destButtons[kDestModern] = Radio("rbModern", DestinationName(kDestModern), this, kind);
    kind->addStretch();

    QVBoxLayout* source = addPage("ExportSource");
    source->addWidget(new QLabel(QStringLiteral("Что переносим?"), this));
    m_rbPhonebook = Radio("rbPhonebook", Res(texts, 32), this, source);
    m_rbSchedule = Radio("rbSchedule", Res(texts, 34), this, source);
    source->addStretch();

    QVBoxLayout* options = addPage("ExportOptions");
    m_cbConvert = new QCheckBox(QStringLiteral("Конвертировать латинские буквы в русские"), this);
    m_cbConvert->setObjectName(QStringLiteral("cbConvert"));
    options->addWidget(m_cbConvert);
    auto* hint1 = new QLabel(QString::fromUtf8(kConvertHint), this);
    hint1->setWordWrap(true);
    options->addWidget(hint1);
    m_cbCapitalise = new QCheckBox(QStringLiteral("Делать первую букву заглавной"), this);
    m_cbCapitalise->setObjectName(QStringLiteral("cbCapitalise"));
    options->addWidget(m_cbCapitalise);
    auto* hint2 = new QLabel(QString::fromUtf8(kCapitaliseHint), this);
    hint2->setWordWrap(true);
    options->addWidget(hint2);
    options->addStretch();
    // Toggling either option marks the tables as needing conversion, so the next step into the
    // grid or the record lists runs ConvertAll again with the current choices.
    for (QCheckBox* box : {m_cbConvert, m_cbCapitalise})
        connect(box, &QCheckBox::toggled, this, [this] { m_tables.conversionDue = true; });

    QVBoxLayout* convert = addPage("ConvertResult");
    // Columns: the media icon, the name as read, and the converted name. FillGrid makes only
    // column 2 editable by leaving ItemIsEditable off the other two.
    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("DBGridPro1"));
    m_grid->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Имя"), QStringLiteral("Имя после конвертации")});
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_grid->setColumnWidth(0, 28);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // With ActionsContextMenu, the two actions added below form the grid's context menu. Each acts
    // on the current row and then rebuilds the whole grid from m_tables.
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* convertOne = new QAction(QStringLiteral("Конвертировать выбранную запись"), m_grid);
    convertOne->setObjectName(QStringLiteral("actConvertRecord"));
    auto* revertOne = new QAction(QStringLiteral("Отменить конвертацию выбранной записи"), m_grid);
    revertOne->setObjectName(QStringLiteral("actRevertRecord"));
    m_grid->addAction(convertOne);
    m_grid->addAction(revertOne);
    connect(convertOne, &QAction::triggered, this, [this] {
        m_tables.ConvertRecord(m_grid->currentRow(), m_cbCapitalise->isChecked());
        FillGrid();
    });
    connect(revertOne, &QAction::triggered, this, [this] {
        m_tables.RevertRecord(m_grid->currentRow());
        FillGrid();
    });
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // setItem in FillGrid emits itemChanged, so m_fillingGrid blocks this handler while rows
        // are rebuilt. Only edits to column 2 are copied into nameNew, and rows outside
        // m_tables.records are ignored.
        if (m_fillingGrid || item->column() != 2) return;
        const int row = item->row();
        if (row >= 0 && row < static_cast<int>(m_tables.records.size()))
            m_tables.records[static_cast<std::size_t>(row)].nameNew = item->text();
    });
    convert->addWidget(m_grid);

    QVBoxLayout* records = addPage("SelectRecords");
    m_recordsTitle = new QLabel(this);
    m_recordsTitle->setObjectName(QStringLiteral("lblRecords"));
    records->addWidget(m_recordsTitle);
    m_lists = new SelectionLists(QStringLiteral("lbAvailable"), QStringLiteral("lbExport"), this);
    records->addWidget(m_lists);
    // Each move between the two lists recomputes the button state.
    connect(m_lists, &SelectionLists::Changed, this, [this] { UpdateButtons(); });

    QVBoxLayout* file = addPage("SelectFile");
    m_fileRow = new QWidget(this);
    const BrowseLine fileLine =
        MakeBrowseLine(m_fileRow, QStringLiteral("Файл:"), "edFileName", "btnBrowseFile");
    m_fileRow->setLayout(fileLine.layout);
    m_edFileName = fileLine.edit;
    file->addWidget(m_fileRow);
    connect(fileLine.browse, &QPushButton::clicked, this, [this] {
        const bool schedule = ScheduleChosen();
        const bool modern = Destination() == kDestModern;
        // The single-file modern format is offered as .ics for a schedule or .vcf for contacts;
        // the own format is offered as .sch or .qtx.
        const QString filter =
            modern ? (schedule ? QStringLiteral("iCalendar (*.ics)") : QStringLiteral("vCard (*.vcf)"))
                   : (schedule ? QStringLiteral("*.sch") : QStringLiteral("*.qtx"));
        QString name;
        // A chooseFile hook in the context, when set, takes the place of the standard save dialog.
        if (m_context.chooseFile) {
            name = m_context.chooseFile(true, filter, m_edFileName->text());
        } else {
            // Overwriting is not confirmed here, because ExportClick asks about an existing file
            // once TargetFileName has added the extension.
            name = QFileDialog::getSaveFileName(this, QString(), m_edFileName->text(), filter, nullptr,
                                                QFileDialog::DontConfirmOverwrite);
        }
        // A cancelled dialog returns an empty name and leaves the field as it was.
        if (!name.isEmpty()) m_edFileName->setText(name);
    });
    // The folder row, together with the charset choice, replaces the file row for the
    // one-file-per-contact vCard destination; EnterFile switches between the two.
    m_folderRow = new QWidget(this);
    auto* folderLayout = new QVBoxLayout(m_folderRow);
    const BrowseLine folderLine =
        MakeBrowseLine(m_folderRow, QStringLiteral("Папка:"), "edFolder", "btnBrowseFolder");
    m_edFolder = folderLine.edit;
    folderLayout->addLayout(folderLine.layout);
    auto* charset = new QGroupBox(QStringLiteral("Кодировка"), m_folderRow);
    auto* charsetLayout = new QVBoxLayout(charset);
    m_rbNative = Radio("rbNative", QStringLiteral("Родная Windows"), charset, charsetLayout);
    m_rbUtf8 = Radio("rbUtf8", QStringLiteral("UTF-8"), charset, charsetLayout);
    folderLayout->addWidget(charset);
    file->addWidget(m_folderRow);
    file->addStretch();
    connect(folderLine.browse, &QPushButton::clicked, this, [this] {
        const QString folder = m_context.chooseFolder
                                   ? m_context.chooseFolder(m_edFolder->text())
                                   : QFileDialog::getExistingDirectory(this, QString(), m_edFolder->text());
        if (!folder.isEmpty()) m_edFolder->setText(folder);
    });

    const WizardButtons buttons = AddWizardButtons(this, m_pages, "btnExport", QStringLiteral("Экспорт"));
    m_btnBack = buttons.back;
    m_btnNext = buttons.next;
    m_btnExport = buttons.action;
    connect(m_btnBack, &QPushButton::clicked, this, &TExportDlg::BackClick);
    connect(m_btnNext, &QPushButton::clicked, this, &TExportDlg::NextClick);
    connect(m_btnExport, &QPushButton::clicked, this, &TExportDlg::ExportClick);
    connect(buttons.close, &QPushButton::clicked, this, &TExportDlg::CloseClick);
    // Changing the destination can change which page is the last one, so the buttons are
    // recomputed on every toggle.
    for (QRadioButton* b : m_destButtons)
        connect(b, &QRadioButton::toggled, this, [this] { UpdateButtons(); });
}

QString TExportDlg::DestinationName(int dest) const {
    switch (dest) {
        case kDestAddressBook:
            return QStringLiteral("Outlook");
        case kDestInternal:
            return QStringLiteral("Внутренний формат HandsetDesk");
        case kDestVCard:
            return QStringLiteral("vCard (файл на каждый контакт)");
        // Covers kDestModern and any other value.
        default:
            return QStringLiteral("Один файл vCard 3.0 / iCalendar");
    }
}

int TExportDlg::CurrentPage() const {
    return m_pages->currentIndex();
}

int TExportDlg::Destination() const {
    // Returns the index of the first checked button, falling back to the own format when none is
    // checked.
    for (int d = 0; d < 4; ++d)
        if (m_destButtons[d]->isChecked()) return d;
    return kDestInternal;
}

bool TExportDlg::ScheduleChosen() const {
    return m_rbSchedule->isChecked();
}

bool TExportDlg::SourceComplete() const {
    return ScheduleChosen() ? m_context.scheduleComplete : m_context.PhonebookComplete();
}

void TExportDlg::GoTo(int page) {
    m_pages->setCurrentIndex(page);
    UpdateButtons();
}

void TExportDlg::NextClick() {
    const int page = CurrentPage();
    // The page being left is pushed before the Enter* call so that Back returns to it. The
    // schedule skips the grid page because FillGrid shows only phonebook records.
    m_history.Push(page);
    switch (page) {
        case kPageKind:
            EnterSource();
            break;
        case kPageSource:
            EnterOptions();
            break;
        case kPageOptions:
            if (ScheduleChosen())
                EnterRecords();
            else
                EnterConvert();
            break;
        case kPageConvert:
            EnterRecords();
            break;
        case kPageRecords:
            EnterFile();
            break;
        default:
            // The file page has no next page, so the push just made is undone.
            m_history.Forget();
            break;
    }
}

void TExportDlg::BackClick() {
    const int page = m_history.Pop();
    // A negative value from Pop means there is nothing to return to, and the page stays.
    if (page >= 0) GoTo(page);
}

void TExportDlg::EnterSource() {
    const bool phonebook = m_context.PhonebookOpen();
    bool schedule = m_context.scheduleOpen;
    // A phonebook file has no schedule with it; vCard files hold contacts only.
    if (m_context.store && m_context.store->phonebookFromFile) {
        schedule = false;
        m_rbPhonebook->setChecked(true);
    }
    // The per-contact vCard destination turns the schedule choice off even when a schedule is
    // open.
    if (Destination() == kDestVCard) schedule = false;
    m_rbPhonebook->setEnabled(phonebook);
    m_rbSchedule->setEnabled(schedule);
    // When exactly one source is available it is checked, so a disabled choice is not left
    // selected; with neither available, UpdateButtons keeps Next off.
    if (!phonebook && schedule) m_rbSchedule->setChecked(true);
    if (!schedule && phonebook) m_rbPhonebook->setChecked(true);
    GoTo(kPageSource);
}

void TExportDlg::EnterOptions() {
    const auto& texts = m_context.session.texts;
    // The lists are emptied only here and not in EnterRecords. Going back from the records page
    // and forward again therefore keeps the user's moves, while Offer only refreshes the texts of
    // keys already listed.
    m_lists->Clear();
    QString title;
    if (ScheduleChosen()) {
        // m_tables is refilled from the chosen source on every pass through this page.
        m_tables.CopySchedule(m_context.schedule);
        title = Res(texts, 34);
    } else {
        m_tables.CopyPhonebook(*m_context.store);
        title = Res(texts, 32);
    }
    // A partly read source is marked in the records page title.
    if (!SourceComplete())
        title += QStringLiteral(" (%1)").arg(Wording(texts, "прочитано не полностью", "read in part"));
    m_recordsTitle->setText(title);
    // Conversion is forced due because the tables were just refilled, whatever the checkboxes say.
    m_tables.conversionDue = true;
    const int dest = Destination();
    setWindowTitle(Res(texts, 211) + DestinationName(dest));
    // The own format skips the options and grid pages. Names are left unconverted by calling
    // ConvertAll with both flags off, and the wizard lands on the records page, where Back returns
    // to the source page because only kPageSource was pushed.
    if (dest == kDestInternal) {
        // The own format keeps the texts exactly as they are.
        m_cbConvert->setChecked(false);
        m_cbCapitalise->setChecked(false);
        m_tables.ConvertAll(false, false);
        EnterRecords();
        return;
    }
    GoTo(kPageOptions);
}

void TExportDlg::RunConversionIfDue() {
    // Converts with the current checkbox states only when an option changed or the tables were
    // reloaded since the last run.
    if (m_tables.conversionDue) m_tables.ConvertAll(m_cbConvert->isChecked(), m_cbCapitalise->isChecked());
}

void TExportDlg::FillGrid() {
    m_fillingGrid = true;
    // The current row is kept and restored afterwards, in column 2, if that row still exists;
    // right after the context actions this keeps the same record selected.
    const int current = m_grid->currentRow();
    // setRowCount drops surplus rows when the table shrinks; every remaining row then gets new
    // items.
    m_grid->setRowCount(static_cast<int>(m_tables.records.size()));
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const ExportRecord& r = m_tables.records[static_cast<std::size_t>(row)];
        auto* icon = new QTableWidgetItem(RecordIcon(r.mediaType), QString());
        icon->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto* name = new QTableWidgetItem(r.name);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_grid->setItem(row, 0, icon);
        m_grid->setItem(row, 1, name);
        m_grid->setItem(row, 2, new QTableWidgetItem(r.nameNew));
    }
    if (current >= 0 && current < m_grid->rowCount()) m_grid->setCurrentCell(current, 2);
    m_fillingGrid = false;
}

void TExportDlg::EnterConvert() {
    RunConversionIfDue();
    FillGrid();
    GoTo(kPageConvert);
}

void TExportDlg::EnterRecords() {
    RunConversionIfDue();
    // Offer ignores keys already present in either list and only updates their text, so entering
    // this page again adds nothing twice.
    if (ScheduleChosen()) {
        for (const ExportScheduleRecord& r : m_tables.schedule) {
            // The converted body is shown when there is one and the original body otherwise;
            // schedule items always get icon kind 1.
            const QString text = r.bodyNew.isEmpty() ? r.item.body : r.bodyNew;
            m_lists->Offer(r.key, text, 1);
        }
    } else {
        for (const ExportRecord& r : m_tables.records)
            m_lists->Offer(r.id, r.nameNew.isEmpty() ? r.name : r.nameNew, r.mediaType);
    }
    GoTo(kPageRecords);
}

void TExportDlg::EnterFile() {
    // Only the per-contact vCard destination writes into a folder; the others write one named
    // file.
    const bool folder = Destination() == kDestVCard;
    m_fileRow->setVisible(!folder);
    m_folderRow->setVisible(folder);
    GoTo(kPageFile);
}

void TExportDlg::UpdateButtons() {
    const int page = CurrentPage();
    const bool addressBook = Destination() == kDestAddressBook;
    // The address book has no file page, so its last page is the records page: destination 0 gives
    // last = 4 and every other destination gives 5. Export is enabled only on the last page.
    const int last = addressBook ? kPageRecords : kPageFile;
    const bool sourceAvailable = m_context.PhonebookOpen() || m_context.scheduleOpen;
    m_btnExport->setEnabled(page == last);
    // Next needs a page before the last one and at least one open source, and on the source page
    // at least one enabled source button.
    m_btnNext->setEnabled(page < last && sourceAvailable &&
                          (page != kPageSource || m_rbPhonebook->isEnabled() || m_rbSchedule->isEnabled()));
    m_btnBack->setEnabled(!m_history.Empty());
}

void TExportDlg::Message(const QString& text, bool error) {
    WizardMessage(m_context.session, text, error);
}

bool TExportDlg::RunExport() {
    const auto& texts = m_context.session.texts;
    // Keys are taken in the order of the "to" list.
    const std::vector<int> keys = m_lists->ChosenKeys();
    const bool schedule = ScheduleChosen();
    base::Progress& progress = m_context.progress;
    // Maps a writer's code to the result and shows the code's text as an error for anything other
    // than kExportDone.
    auto fileResult = [&](int code) {
        if (code != kExportDone) Message(Res(texts, code), true);
        return code == kExportDone;
    };
    switch (Destination()) {
        case kDestAddressBook:
            // Without an address book this returns false and shows no message.
            if (!m_context.addressBook) return false;
            return schedule ? ExportTasksToAddressBook(*m_context.addressBook, m_tables, keys,
                                                       m_context.session.prompter, progress)
                            : ExportContactsToAddressBook(*m_context.addressBook, m_tables, *m_context.store,
                                                          keys, m_context.session.handsetGeneration,
                                                          m_context.session.prompter, progress);
        case kDestInternal:
            return fileResult(
                schedule
                    ? m_tables.WriteScheduleFile(m_edFileName->text(), keys, progress, nullptr, &m_changed)
                    : m_tables.WritePhonebookFile(m_edFileName->text(), *m_context.store, keys,
                                                  m_context.session.handsetModel, texts, progress));
        case kDestVCard: {
            // With nothing chosen, this destination and the single-file one write nothing and
            // return true.
            if (keys.empty()) return true;
            QStringList written;
            return WriteVCardFiles(m_edFolder->text(), m_tables.ContactsFor(*m_context.store, keys, texts),
                                   m_rbUtf8->isChecked() ? VCardCharset::Utf8 : VCardCharset::Native,
                                   m_context.session.prompter, texts, progress, written, &m_changed);
        }
        default: {
            if (keys.empty()) return true;
            const QString name = TargetFileName();
            // An empty name is reported as kExportNoFile before any data is built.
            if (name.isEmpty()) return fileResult(kExportNoFile);
            std::vector<VCardContact> contacts;
            if (!schedule) {
                contacts = m_tables.ContactsFor(*m_context.store, keys, texts);
                // The organizer's birthdays of these contacts go with them.
                if (m_context.scheduleOpen) AttachDates(contacts, m_context.schedule);
            }
            const QByteArray data =
                schedule ? ScheduleToICalendar(m_tables.ScheduleFor(keys), QDateTime::currentDateTimeUtc())
                         : VCard30(contacts);
            // A failed WriteFileSafely is reported as kExportOpenFailed.
            return fileResult(WriteFileSafely(name, data) ? kExportDone : kExportOpenFailed);
        }
    }
}

QString TExportDlg::TargetFileName() const {
    QString name = m_edFileName->text().trimmed();
    // The trimmed name is returned as it is when it is empty or already has a suffix. For example,
    // "book" becomes "book.vcf" for modern contacts and "book.sch" for an own-format schedule,
    // while "book.txt" stays unchanged.
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return name;
    const bool schedule = ScheduleChosen();
    if (Destination() == kDestModern)
        return name + (schedule ? QStringLiteral(".ics") : QStringLiteral(".vcf"));
    return name + (schedule ? QStringLiteral(".sch") : QStringLiteral(".qtx"));
}

void TExportDlg::ExportClick() {
    const auto& texts = m_context.session.texts;
    const bool complete = SourceComplete();
    if (!complete) {
        // The file would hold only what was read; the user decides whether that is worth having.
        const QString question =
            ScheduleChosen()
                ? Wording(
                      texts,
                      "Заметки прочитаны из телефона не полностью: в файл попадут только прочитанные. "
                      "Продолжить экспорт?",
                      "The schedule was read from the phone in part: only the items read will be exported. "
                      "Export anyway?")
                : Wording(texts,
                          "Телефонная книга прочитана из телефона не полностью: в файл попадут только "
                          "прочитанные контакты. Продолжить экспорт?",
                          "The phonebook was read from the phone in part: only the contacts read will be "
                          "exported. Export anyway?");
        // The default answer is No, and anything but Yes cancels before the progress is shown.
        if (m_context.session.prompter.Show({base::CaptionQuestion(texts), question.toStdString(),
                                             base::MessageIcon::Question, base::Buttons::YesNo,
                                             base::Answer::No}) != base::Answer::Yes)
            return;
    }
    // The overwrite question is asked only for the two single-file destinations.
    if (Destination() == kDestInternal || Destination() == kDestModern) {
        // The question asks about the file the writer will replace, extension added.
        const QString name = TargetFileName();
        if (!name.isEmpty() && QFileInfo::exists(name) &&
            m_context.session.prompter.Show({base::CaptionQuestion(texts), texts.Text(337),
                                             base::MessageIcon::Question, base::Buttons::YesNo,
                                             base::Answer::No}) != base::Answer::Yes)
            return;
    }
    m_context.progress.SetLabels(texts.Text(215), {});
    if (m_context.showProgress) m_context.showProgress(true);
    // Cleared before each run so the report names only this export's changed values.
    m_changed.clear();
    const bool done = RunExport();
    if (m_context.showProgress) m_context.showProgress(false);
    if (!m_changed.empty()) {
        // The file holds these as it could, not as they are: say which.
        QStringList names;
        // Each entry is written as "contact (reason)", one per line, after the count.
        for (const DroppedValue& d : m_changed) names << QStringLiteral("%1 (%2)").arg(d.contact, d.reason);
        Message(QStringLiteral("Записано с изменениями: %1\n%2")
                    .arg(m_changed.size())
                    .arg(names.join(QLatin1Char('\n'))),
                false);
    }
    // Success messages follow only a true result from RunExport, with a note added for a partial
    // source; a false result gets no message here.
    if (done && complete) Message(Res(texts, 216), false);
    if (done && !complete)
        Message(Res(texts, 216) + QLatin1Char('\n') +
                    (ScheduleChosen()
                         ? Wording(texts, "Экспортированы не все заметки: органайзер прочитан не полностью.",
                                   "Not every item was exported: the organizer was read in part.")
                         : Wording(texts,
                                   "Экспортированы не все контакты: телефонная книга прочитана не "
                                   "полностью.",
                                   "Not every contact was exported: the phonebook was read in part.")),
                false);
}

void TExportDlg::CloseClick() {
    // Stores the choices in the encoding the constructor reads: source 1 means schedule, charset 1
    // means UTF-8, and the options are bits, so conversion on with capitalising off gives 1.
    m_settings.lastDest = Destination();
    m_settings.lastSource = ScheduleChosen() ? 1 : 0;
    m_settings.lastOptions = (m_cbConvert->isChecked() ? 1 : 0) | (m_cbCapitalise->isChecked() ? 2 : 0);
    m_settings.vCardCharset = m_rbUtf8->isChecked() ? 1 : 0;
    // Only the folder is saved as the last directory name.
    m_settings.lastDirName = m_edFolder->text().toStdString();
    if (m_context.settingsFile) {
        m_settings.Write(*m_context.settingsFile);
        // The settings are written into the settings file and the file is then saved, before the
        // dialog closes with accept.
        m_context.settingsFile->Save();
    }
    accept();
}

}  // namespace hd::exchange::ui
