/*
 * Builds the settings page for a CardDAV/CalDAV account from the settings read out of the ini
 * file, lets the user test the account by running discovery, and writes the edited values on
 * Apply. Current merges the edited fields into the stored settings, and both Test and Apply work
 * from its result. Test refills the collection combos with what the server reports while keeping
 * the user's previous choice. It may also add an accepted certificate fingerprint to m_settings,
 * so later copies from Current carry it.
 */
#include "app/TDavSettingsPage.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ProgramTexts.h"
#include "exchange/dav/DavClient.h"
#include "exchange/dav/DavPassword.h"

namespace hd::app {
namespace {

using exchange::dav::DavKind;

// Selects the entry whose data equals path. An unknown non-empty path is appended as its own
// entry, so a stored collection stays selectable before any discovery. Otherwise index 0 is
// selected. For example, a stored "/dav/tasks/" not yet in the list becomes a new last item and is
// selected.
void SetCollection(QComboBox* box, const QString& path) {
    const int at = box->findData(path);
    if (at >= 0) {
        box->setCurrentIndex(at);
    } else if (!path.isEmpty()) {
        box->addItem(path, path);
        box->setCurrentIndex(box->count() - 1);
    } else {
        box->setCurrentIndex(0);
    }
}

}  // namespace

TDavSettingsPage::TDavSettingsPage(const LanguageTable& texts, base::Prompter& prompter, const base::IniFile& ini,
                                   QWidget* parent)
    : QWidget(parent), m_texts(texts), m_prompter(prompter) {
    setObjectName("tsDav");
    m_settings.Read(ini);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_edUrl = new QLineEdit(m_settings.url, this);
    m_edUrl->setObjectName("edDavUrl");
    m_edUrl->setPlaceholderText("https://dav.example.org/");
    m_edUser = new QLineEdit(m_settings.user, this);
    m_edUser->setObjectName("edDavUser");
    m_edPassword = new QLineEdit(this);
    m_edPassword->setObjectName("edDavPassword");
    m_edPassword->setEchoMode(QLineEdit::Password);
    m_edPassword->setPlaceholderText(ProgramText(texts, ProgramTextId::DavPasswordHint));
    m_cbContacts = new QComboBox(this);
    m_cbContacts->setObjectName("cbDavContacts");
    m_cbTasks = new QComboBox(this);
    m_cbTasks->setObjectName("cbDavTasks");
    // Index 0 of each combo carries an empty path. SetCollection falls back to it, and the removal
    // loop in Test keeps it, so it must stay first.
    for (QComboBox* box : {m_cbContacts, m_cbTasks}) box->addItem(ProgramText(texts, ProgramTextId::DavFirstCollection), QString());
    SetCollection(m_cbContacts, m_settings.contactsCollection);
    SetCollection(m_cbTasks, m_settings.tasksCollection);
    form->addRow(ProgramText(texts, ProgramTextId::DavUrl), m_edUrl);
    form->addRow(ProgramText(texts, ProgramTextId::DavUser), m_edUser);
    form->addRow(ProgramText(texts, ProgramTextId::DavPassword), m_edPassword);
    form->addRow(ProgramText(texts, ProgramTextId::DavContacts), m_cbContacts);
    form->addRow(ProgramText(texts, ProgramTextId::DavTasks), m_cbTasks);
    layout->addLayout(form);
    m_btnTest = new QPushButton(ProgramText(texts, ProgramTextId::DavTest), this);
    m_btnTest->setObjectName("btnDavTest");
    connect(m_btnTest, &QPushButton::clicked, this, &TDavSettingsPage::Test);
    layout->addWidget(m_btnTest, 0, Qt::AlignLeft);
    m_lblResult = new QLabel(this);
    m_lblResult->setObjectName("lblDavResult");
    m_lblResult->setWordWrap(true);
    layout->addWidget(m_lblResult);
    m_lbCollections = new QListWidget(this);
    m_lbCollections->setObjectName("lbDavCollections");
    layout->addWidget(m_lbCollections, 1);
}

exchange::dav::DavSettings TDavSettingsPage::Current() const {
    // Starts from the stored settings so values not on the page, such as accepted certificates,
    // carry through. The collections come from each combo's item data (the path), not its visible
    // text.
    exchange::dav::DavSettings s = m_settings;
    s.url = m_edUrl->text().trimmed();
    s.user = m_edUser->text().trimmed();
    s.contactsCollection = m_cbContacts->currentData().toString();
    s.tasksCollection = m_cbTasks->currentData().toString();
    return s;
}

void TDavSettingsPage::Test() {
    m_lbCollections->clear();
    m_lblResult->clear();
    exchange::dav::DavAccount account = Current().Account();
    // A typed password wins. Otherwise the one stored for this address and user is fetched, and a
    // lookup error is shown and ends the test before the wait cursor is set.
    if (!m_edPassword->text().isEmpty()) {
        account.password = m_edPassword->text();
    } else {
        QString error;
        account.password = exchange::dav::DavPassword(account.url, account.user, error);
        if (!error.isEmpty()) {
            m_lblResult->setText(error);
            return;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // At most two rounds. The second happens only after the user accepts an unverified certificate
    // in the first, with its fingerprint added to the account.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            exchange::dav::DavClient client(account);
            const auto found = client.Discover();
            // The current choices are read before the combos are rebuilt, so SetCollection can
            // reselect them, or re-add them if the server no longer lists them.
            const QString contacts = m_cbContacts->currentData().toString();
            const QString tasks = m_cbTasks->currentData().toString();
            for (QComboBox* box : {m_cbContacts, m_cbTasks})
                while (box->count() > 1) box->removeItem(1);
            for (const auto& c : found) {
                // Address books feed the contacts combo and every other kind feeds the tasks
                // combo. Each item's data is the collection's path, which Current later stores.
                const bool book = c.kind == DavKind::AddressBook;
                m_lbCollections->addItem(QStringLiteral("%1 — %2 (%3)")
                                             .arg(c.displayName, c.url.path(),
                                                  book ? QStringLiteral("CardDAV")
                                                       : QStringLiteral("CalDAV ") + c.components.join(QLatin1Char(' '))));
                (book ? m_cbContacts : m_cbTasks)->addItem(c.displayName + QStringLiteral(" (") + c.url.path() + QLatin1Char(')'),
                                                           c.url.path());
            }
            SetCollection(m_cbContacts, contacts);
            SetCollection(m_cbTasks, tasks);
            m_lblResult->setText(found.empty() ? ProgramText(m_texts, ProgramTextId::DavNone)
                                               : ProgramText(m_texts, ProgramTextId::DavFound).arg(found.size()));
            break;
        } catch (const exchange::dav::DavError& e) {
            // Only a certificate failure on the first round that carries a fingerprint is offered
            // for acceptance. The wait cursor is lifted while the question is up and set again
            // afterwards, keeping the override stack balanced.
            if (e.failure == exchange::dav::DavFailure::Certificate && attempt == 0 && !e.fingerprint.isEmpty()) {
                const QString fingerprint = exchange::dav::FingerprintText(e.fingerprint);
                QApplication::restoreOverrideCursor();
                const base::Answer answer = m_prompter.Show(
                    {base::CaptionQuestion(m_texts),
                     ProgramText(m_texts, ProgramTextId::DavAcceptCertificate).arg(account.url.host(), fingerprint).toStdString(),
                     base::MessageIcon::Warning, base::Buttons::YesNo, base::Answer::No});
                QApplication::setOverrideCursor(Qt::WaitCursor);
                if (answer == base::Answer::Yes) {
                    // Also kept in m_settings, so Current and any later test include it. The
                    // continue retries discovery with the fingerprint accepted.
                    m_settings.acceptedCertificates << fingerprint;
                    account.acceptedCertificates << fingerprint;
                    continue;
                }
            }
            // Any other failure, a declined certificate, or a second certificate failure ends the
            // loop with the error text shown.
            m_lblResult->setText(QString::fromStdString(e.what()));
            break;
        }
    }
    QApplication::restoreOverrideCursor();
}

bool TDavSettingsPage::Apply(base::IniFile& ini) {
    const exchange::dav::DavSettings s = Current();
    s.Write(ini);
    // The settings are written before the password step, so a keyring failure still leaves them
    // saved. An empty password field keeps whatever the keyring already holds, and an unconfigured
    // account stores no password.
    if (m_edPassword->text().isEmpty() || !s.Configured()) return true;
    const QString error = exchange::dav::StoreDavPassword(QUrl(s.url), s.user, m_edPassword->text());
    if (error.isEmpty()) return true;
    m_prompter.Show({base::CaptionError(m_texts), error.toStdString(), base::MessageIcon::Error, base::Buttons::Ok,
                     base::Answer::Ok});
    return false;
}

}  // namespace hd::app
