#pragma once

#include <QWidget>

#include "app/LanguageTable.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "exchange/dav/DavSettings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace hd::app {

// The settings page of the CardDAV/CalDAV account: server address, user and password (kept in
// the system keyring, never in the settings file), the collections the exports write to, and
// "Test", which runs the discovery and lists what the account holds. A certificate that does not
// verify is offered once for acceptance; an accepted one is kept for that server.
class TDavSettingsPage : public QWidget {
    Q_OBJECT
  public:
    TDavSettingsPage(const LanguageTable& texts, base::Prompter& prompter, const base::IniFile& ini,
                     QWidget* parent = nullptr);

    void Test();
    // Writes section "Dav" into `ini` and a typed password into the keyring. False (with the
    // reason shown) when the keyring refused the password; the other values are written anyway.
    bool Apply(base::IniFile& ini);

  private:
    exchange::dav::DavSettings Current() const;
    QString Text(int id) const;

    const LanguageTable& m_texts;
    base::Prompter& m_prompter;
    exchange::dav::DavSettings m_settings;
    QLineEdit* m_edUrl = nullptr;
    QLineEdit* m_edUser = nullptr;
    QLineEdit* m_edPassword = nullptr;
    QComboBox* m_cbContacts = nullptr;
    QComboBox* m_cbTasks = nullptr;
    QPushButton* m_btnTest = nullptr;
    QListWidget* m_lbCollections = nullptr;
    QLabel* m_lblResult = nullptr;
};

}  // namespace hd::app
