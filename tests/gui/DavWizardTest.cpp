// The address-book exchange of the window against a CardDAV server: the account on the settings
// page, then the export and import wizards over it, with Radicale on the loopback address.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/ExchangeHost.h"
#include "app/PhonebookHost.h"
#include "app/TDavSettingsPage.h"
#include "app/THandsetDeskForm.h"
#include "exchange/ui/TExportDlg.h"
#include "exchange/ui/TImportDlg.h"
#include "gui/TestWindow.h"
#include "support/RadicaleProcess.h"
#include "support/SimProcess.h"

namespace hd::app {
namespace {

// The only account the server is started with; the password contains a space.
const std::string kUser = "alice";
const std::string kPassword = "pass word";

// Looks a child up by object name. When it is absent, a test failure naming it is recorded, but
// null is still returned, so a later dereference crashes the test.
template <typename T = QWidget>
T* Find(QWidget* parent, const char* name) {
    T* w = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// QPushButton::click emits clicked directly, without sending mouse events.
void Click(QWidget* parent, const char* name) {
    Find<QPushButton>(parent, name)->click();
}

// Starts Radicale with one user and creates the address book at Books(). It exports the password
// through HANDSETDESK_DAV_PASSWORD so that the window can log in without a stored one.
class DavWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        server = std::make_unique<test::RadicaleProcess>(std::map<std::string, std::string>{{kUser, kPassword}});
        ASSERT_TRUE(server->Started());
        // The answer to this PROPFIND on the user's home is ignored; only the MakeAddressBook call
        // below is asserted.
        test::Http("PROPFIND", server->Url() + "alice/", kUser, kPassword, {}, {"Depth: 0"});
        ASSERT_TRUE(test::MakeAddressBook(Books(), kUser, kPassword));
        ::setenv("HANDSETDESK_DAV_PASSWORD", kPassword.c_str(), 1);
    }
    // Removes the variable so that it does not leak into later tests.
    void TearDown() override { ::unsetenv("HANDSETDESK_DAV_PASSWORD"); }
    std::string Books() const { return server->Url() + "alice/friends/"; }
    // Lists the members of the address book. It uses a Depth 1 PROPFIND and takes each text that
    // follows "<href>" up to the next '<'. Hrefs ending in '/' are collections, such as the book
    // itself, and are dropped, which leaves only the card paths.
    std::vector<std::string> Stored() const {
        const test::HttpAnswer a = test::Http("PROPFIND", Books(), kUser, kPassword, {}, {"Depth: 1"});
        std::vector<std::string> out;
        for (std::size_t at = 0; (at = a.body.find("<href>", at)) != std::string::npos;) {
            // 6 is the length of "<href>".
            at += 6;
            const std::string href = a.body.substr(at, a.body.find('<', at) - at);
            if (href.back() != '/') out.push_back(href);
        }
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<test::RadicaleProcess> server;
};

// The password variable is removed so that the page can use only the typed passwords.
TEST_F(DavWindow, SettingsPageTestsTheAccountAndKeepsNoPassword) {
    ::unsetenv("HANDSETDESK_DAV_PASSWORD");
    base::ScriptedPrompter prompter;
    LanguageTable texts;
    base::IniFile ini;
    TDavSettingsPage page(texts, prompter, ini);
    Find<QLineEdit>(&page, "edDavUrl")->setText(QString::fromStdString(server->Url()));
    Find<QLineEdit>(&page, "edDavUser")->setText(QString::fromStdString(kUser));
    // A wrong password must fill no collections and show the server's refusal.
    Find<QLineEdit>(&page, "edDavPassword")->setText("wrong");
    Click(&page, "btnDavTest");
    EXPECT_EQ(Find<QListWidget>(&page, "lbDavCollections")->count(), 0);
    EXPECT_TRUE(Find<QLabel>(&page, "lblDavResult")->text().contains("refused the user name or the password"));

    Find<QLineEdit>(&page, "edDavPassword")->setText(QString::fromStdString(kPassword));
    Click(&page, "btnDavTest");
    // With the right password the single address book is listed.
    ASSERT_EQ(Find<QListWidget>(&page, "lbDavCollections")->count(), 1);
    auto* contacts = Find<QComboBox>(&page, "cbDavContacts");
    ASSERT_EQ(contacts->count(), 2);  // the first found, and the one address book
    contacts->setCurrentIndex(1);

    // The keyring may be missing on this machine: then the page says so. Either way the
    // password is not in the settings.
    page.Apply(ini);
    // The page's settings are checked as INI text.
    const std::string text = ini.ToText();
    EXPECT_NE(text.find("Url=" + server->Url()), std::string::npos) << text;
    EXPECT_NE(text.find("ContactsCollection=/alice/friends/"), std::string::npos) << text;
    // The password must not appear anywhere in the written settings.
    EXPECT_EQ(text.find(kPassword), std::string::npos) << text;
    // Any message shown must be about the keyring, so a run with a working keyring shows none.
    for (const auto& m : prompter.shown) EXPECT_NE(m.text.find("keyring"), std::string::npos) << m.text;
}

TEST_F(DavWindow, ExportAndImportThroughTheWizards) {
    // Two contacts in ME, with number kinds 0 and 1; SM stays empty.
    nlohmann::json me = {{"size", 100},
                         {"cells",
                          {{{"index", 1}, {"name", "Мама"}, {"numbers", {{{"kind", 0}, {"number", "+79161234501"}, {"type", 145}}}}},
                           {{"index", 2}, {"name", "Работа"}, {"numbers", {{{"kind", 1}, {"number", "4951234567"}, {"type", 129}}}}}}}};
    const std::string data = dir.filePath("phone.json").toStdString();
    std::ofstream(data) << nlohmann::json{{"phonebook", {{"SM", {{"cells", nlohmann::json::array()}}}, {"ME", me}}}}.dump();
    test::SimProcess sim({"--model", "SGH-E700", "--data", data});
    ASSERT_TRUE(sim.Started());
    // The [Dav] section points at the test server. The password comes from the variable set in
    // SetUp.
    ASSERT_TRUE(test::WriteConnectingIni(dir.path(), sim.Path(),
                                         "LoadDataAtStartup=1\r\n[Dav]\r\nUrl=" + server->Url() + "\r\nUser=" + kUser + "\r\n"));
    base::ScriptedPrompter prompter;
    THandsetDeskForm window(test::TestWindowOptions(dir.path(), prompter));
    PhonebookHost phonebook(window);
    ExchangeHost exchange(window, phonebook);
    ASSERT_TRUE(test::ShowAndAwaitStartup(window));
    ASSERT_EQ(phonebook.Store().contacts.Count(), 2);

    // The zero-delay timer fires inside the modal export dialog that trigger() opens below. A
    // failed ASSERT in the lambda only leaves the lambda.
    QTimer::singleShot(0, [&] {
        auto* dialog = window.findChild<exchange::ui::TExportDlg*>();
        ASSERT_NE(dialog, nullptr);
        auto* book = Find<QRadioButton>(dialog, "rbOutlook");
        ASSERT_TRUE(book->isEnabled());
        book->setChecked(true);
        // Four Next clicks reach the record page, which ends the address-book export.
        for (int i = 0; i < 4; ++i) Click(dialog, "btnNext");
        Click(dialog, "btnAddAll");
        Click(dialog, "btnExport");
        // Rejecting closes the modal dialog so that trigger() returns.
        dialog->reject();
    });
    window.Action("miExport")->trigger();
    for (const auto& m : prompter.shown) EXPECT_NE(m.icon, base::MessageIcon::Error) << m.text;
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 2u);

    // Another client gives Мама a home number.
    for (const std::string& href : stored) {
        // Each href starts with '/' and Url() ends with one, so the leading slash is dropped to
        // avoid doubling it.
        const std::string url = server->Url() + href.substr(1);
        const test::HttpAnswer card = test::Http("GET", url, kUser, kPassword);
        if (card.body.find("FN:Мама") == std::string::npos) continue;
        std::string changed = card.body;
        // The TEL line goes just before END:VCARD. If-Match carries the fetched ETag, so the PUT
        // replaces exactly the version that was read; 201 and 204 are both success.
        changed.insert(changed.find("END:VCARD"), "TEL;TYPE=HOME:84950001122\r\n");
        const int status =
            test::Http("PUT", url, kUser, kPassword, changed, {"Content-Type: text/vcard", "If-Match: " + card.etag}).status;
        ASSERT_TRUE(status == 201 || status == 204) << status;
    }

    // Cleared so that only the import's messages are checked below.
    prompter.shown.clear();
    int read = -1;
    QTimer::singleShot(0, [&] {
        auto* dialog = window.findChild<exchange::ui::TImportDlg*>();
        ASSERT_NE(dialog, nullptr);
        auto* book = Find<QRadioButton>(dialog, "rbOutlook");
        ASSERT_TRUE(book->isEnabled());
        book->setChecked(true);
        Click(dialog, "btnNext");
        Find<QRadioButton>(dialog, "rbPhonebook")->setChecked(true);
        Click(dialog, "btnNext");
        Find<QRadioButton>(dialog, "rbPhone")->setChecked(true);
        Click(dialog, "btnNext");
        // The read list is counted before Add All moves its entries.
        read = Find<QListWidget>(dialog, "lbImport")->count();
        Click(dialog, "btnAddAll");
        Click(dialog, "btnNext");
        Find<QRadioButton>(dialog, "rbMode1")->setChecked(true);
        Click(dialog, "btnImport");
        dialog->reject();
    });
    window.Action("miImport")->trigger();
    EXPECT_EQ(read, 2);
    for (const auto& m : prompter.shown) EXPECT_NE(m.icon, base::MessageIcon::Error) << m.text;
    const auto& store = phonebook.Store();
    // Memory 1 is the one the ME contacts were loaded into.
    const int mama = store.contacts.FindByName(1, QString::fromUtf8("Мама"));
    ASSERT_GE(mama, 0);
    std::set<std::string> numbers;
    // Each number becomes "type:number". Here type holds the number kind: 0 for the phone's own
    // mobile number, 2 for the HOME number added on the server, not the 129/145 address type.
    for (const int row : store.numbers.RowsOf(store.contacts.At(mama).id))
        numbers.insert(std::to_string(store.numbers.At(row).type) + ":" + store.numbers.At(row).num.toStdString());
    EXPECT_EQ(numbers, (std::set<std::string>{"0:+79161234501", "2:84950001122"}));
}

}  // namespace
}  // namespace hd::app
