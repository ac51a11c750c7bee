// The message window and the composer in the main window, connected to the simulated phone.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>
#include <QTextBrowser>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/MessagesHost.h"
#include "app/PhonebookHost.h"
#include "app/TGroupBar.h"
#include "app/THandsetDeskForm.h"
#include "base/IniFile.h"
#include "gui/MessagesWindow.h"
#include "messages/MessageDeleting.h"
#include "messages/SmsDate.h"
#include "messages/ui/SmsTableModel.h"
#include "messages/ui/TSMSEditor.h"
#include "messages/ui/TSMSFrm.h"
#include "support/SimProcess.h"

namespace hd::app {
namespace {

using messages::ui::SmsTableModel;
using messages::ui::TSMSEditor;

class MessagesHostTest : public test::MessagesWindowTest {
  protected:
    // Four ME messages and one SIM message make the five rows. The two parts of message reference
    // 5 are stored with part 2 at index 3 before part 1 at index 4, so joining must follow the
    // part numbers and not the storage order.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        nlohmann::json me = nlohmann::json::array(
            {{{"index", 1},
              {"name", "Петрова Анна"},
              {"numbers", {{{"kind", 0}, {"number", "+79262223344"}, {"type", 145}}}}}});
        nlohmann::json sm = nlohmann::json::array(
            {{{"index", 1}, {"name", "Мама"}, {"number", "89161234501"}, {"type", 129}}});
        auto item = [](int index, const char* status, const char* number, const char* text) {
            return nlohmann::json{{"index", index},
                                  {"status", status},
                                  {"number", number},
                                  {"date", "06/06/01,12:00:05+12"},
                                  {"text", text}};
        };
        nlohmann::json messagesMe =
            nlohmann::json::array({item(1, "REC READ", "+79262223344", "Привет от Анны"),
                                   item(2, "REC READ", "+79990000000", "Unknown sender")});
        auto part = [&](int index, int no, const char* text) {
            auto p = item(index, "REC READ", "+79262223344", text);
            p["reference"] = 5;
            p["parts"] = 2;
            p["part"] = no;
            return p;
        };
        messagesMe.push_back(part(3, 2, "world"));
        messagesMe.push_back(part(4, 1, "Hello "));
        // "+7" is replaced by "8" when looking the number up.
        nlohmann::json messagesSm =
            nlohmann::json::array({item(1, "REC UNREAD", "+79161234501", "SIM message")});
        ASSERT_NO_FATAL_FAILURE(
            Start({{"phonebook", {{"SM", {{"cells", sm}}}, {"ME", {{"cells", me}}}}},
                   {"messages", {{"ME", {{"items", messagesMe}}}, {"SM", {{"items", messagesSm}}}}}}));
        // The messages view must be visible for the grid and group bar used by the tests.
        window->ShowView(View::Messages);
    }

    QTableView* Grid() const { return messages->MessagesView().Grid(); }
    // Reads the display role of the grid's current model, so it follows any sort or search applied
    // to the grid.
    QString Cell(int row, int column) const { return Grid()->model()->index(row, column).data().toString(); }

};

TEST_F(MessagesHostTest, ListShowsBothMemoriesWithNamesFromThePhonebook) {
    // In Fatal mode the tester aborts on any inconsistent signal or index from the model for as
    // long as it lives, that is for the whole test.
    QAbstractItemModelTester tester(messages->MessagesView().Model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Each part of the long message is its own row; the parts are joined only in the reader and
    // the conversations.
    ASSERT_EQ(Grid()->model()->rowCount(), 5);
    EXPECT_EQ(Cell(0, SmsTableModel::Body), "Привет от Анны");
    EXPECT_EQ(Cell(0, SmsTableModel::Name), "Петрова Анна");
    // The sender +79990000000 is in neither phonebook, so the name stays empty.
    EXPECT_EQ(Cell(1, SmsTableModel::Name), "");
    EXPECT_EQ(Cell(4, SmsTableModel::Name), "Мама");  // found with the number prefix replaced
    EXPECT_EQ(Cell(4, SmsTableModel::Index), "1");
    EXPECT_TRUE(Grid()->isColumnHidden(SmsTableModel::PartId));
    EXPECT_EQ(messages->MessagesView().findChild<QLabel*>("lblStatusNew")->text(), "Ctrl+Ins - написать SMS");
    // "Где смотрим": SIM only, then everywhere.
    window->GroupBar()->ItemButton(THandsetDeskForm::kGroupWhere, 2)->click();
    ASSERT_EQ(Grid()->model()->rowCount(), 1);
    EXPECT_EQ(Cell(0, SmsTableModel::Body), "SIM message");
    window->GroupBar()->ItemButton(THandsetDeskForm::kGroupWhere, 0)->click();
    EXPECT_EQ(Grid()->model()->rowCount(), 5);
    // A phonebook reload without the contact clears the name.
    phonebook->Store().contacts.Close();
    // Closing and reopening leaves the contacts table without Петрова Анна, so refreshing the
    // names has nothing to match row 0 against.
    phonebook->Store().contacts.Open();
    phonebook::RefreshNamesFromPhonebook(phonebook->Store());
    EXPECT_EQ(Cell(0, SmsTableModel::Name), "");
}

// The list reads as people read it: a status in words, the date as the interface writes dates,
// sorted by a column on request and narrowed by a search; the conversations join the parts.
TEST_F(MessagesHostTest, ReadableListSearchSortAndConversations) {
    auto& view = messages->MessagesView();
    EXPECT_EQ(Cell(0, SmsTableModel::Status), "Прочитано");
    EXPECT_EQ(Cell(4, SmsTableModel::Status), "Не прочитано");
    const QDateTime stamp = messages::ParseSmsDate(QStringLiteral("06/06/01,12:00:05+12"));
    // The expected text is built the same way the grid should build it: the SMS timestamp parsed,
    // turned into local time and written in the Russian short format.
    EXPECT_EQ(Cell(0, SmsTableModel::SmsDate), QLocale(QLocale::Russian).toString(stamp.toLocalTime(), QLocale::ShortFormat));
    // Sorted by text, then back in the phone's order.
    Grid()->sortByColumn(SmsTableModel::Body, Qt::AscendingOrder);
    // Latin texts sort before Cyrillic ones, so "Hello " comes first and the Cyrillic greeting
    // last, at row 4.
    EXPECT_EQ(Cell(0, SmsTableModel::Body), "Hello ");
    EXPECT_EQ(Cell(4, SmsTableModel::Body), "Привет от Анны");
    // Column -1 removes the sort and restores the phone's order, with the greeting back at row 0.
    Grid()->sortByColumn(-1, Qt::AscendingOrder);
    EXPECT_EQ(Cell(0, SmsTableModel::Body), "Привет от Анны");
    // Search by name, by number and by text.
    auto* search = view.findChild<QLineEdit*>("edSearch");
    ASSERT_NE(search, nullptr);
    search->setText(QStringLiteral("петрова"));
    // The lower-case search still finds the name; messages 1, 3 and 4 come from her number, so
    // three rows remain.
    EXPECT_EQ(Grid()->model()->rowCount(), 3);
    // "99900" occurs only in +79990000000, so the number is searched too.
    search->setText(QStringLiteral("99900"));
    ASSERT_EQ(Grid()->model()->rowCount(), 1);
    EXPECT_EQ(Cell(0, SmsTableModel::Body), "Unknown sender");
    // Mixed case still matches "SIM message", so the text search ignores case.
    search->setText(QStringLiteral("sim MESSAGE"));
    EXPECT_EQ(Grid()->model()->rowCount(), 1);
    search->clear();
    EXPECT_EQ(Grid()->model()->rowCount(), 5);
    // The conversation of Петрова Анна: the long message joined.
    view.Tabs()->setCurrentWidget(view.ConversationView());
    const QString conversations = view.ConversationView()->toPlainText();
    EXPECT_TRUE(conversations.contains(QStringLiteral("Петрова Анна (+79262223344)")));
    // The two parts come out as "Hello world" in part order, though part 2 is stored first.
    EXPECT_TRUE(conversations.contains(QStringLiteral("Hello world")));
    EXPECT_TRUE(conversations.contains(QStringLiteral("Мама (+79161234501)")));
}

// An open reader keeps its message, not a row: after the row before it is deleted, forwarding
// sends the same message; once the message is gone, it says so.
TEST_F(MessagesHostTest, ReaderKeepsItsMessageAcrossDeletes) {
    auto& store = messages->Context().store;
    // The row of the message at index 2, the one from the unknown sender.
    const int unknown = store.sms.RowOf(1, 2);
    ASSERT_GE(unknown, 0);
    TSMSEditor reader(messages->Context());
    reader.SetEditorMode(TSMSEditor::Mode::Reading);
    reader.OpenMessage(unknown);
    // Deleting the message at index 1, which sits on the row above, moves the reader's message up
    // a row while the reader stays open.
    ASSERT_EQ(messages::DeleteMessage(store, messages->Context().session, store.sms.RowOf(1, 1),
                                      messages->Context().progress),
              0);
    ASSERT_EQ(store.sms.RowOf(1, 2), 0);  // the reader's message moved up a row
    TSMSEditor* composer = nullptr;
    // The zero-delay timer runs only once events are processed, after ForwardCommand has shown the
    // composer as a non-modal window, and it picks out the visible editor that is not the reader.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<TSMSEditor*>(w); e && e != &reader && e->isVisible()) composer = e;
        if (composer) {
            EXPECT_EQ(composer->Text(), "Unknown sender");
            composer->close();
        }
    });
    reader.ForwardCommand();
    QApplication::processEvents();  // a free window is shown and checked here
    EXPECT_NE(composer, nullptr);
    ASSERT_EQ(messages::DeleteMessage(store, messages->Context().session, store.sms.RowOf(1, 2),
                                      messages->Context().progress),
              0);
    prompter.shown.clear();
    reader.ForwardCommand();
    ASSERT_EQ(prompter.shown.size(), 1u);
    // The expected warning is entry 388 of the session's texts, and it is the only message shown.
    EXPECT_EQ(prompter.shown[0].text, messages->Context().session.texts.Text(388));
}

TEST_F(MessagesHostTest, ComposerCounterPartLabelAndSendButton) {
    TSMSEditor editor(messages->Context());
    auto* text = editor.findChild<QPlainTextEdit*>("SMSEdit");
    auto* number = editor.findChild<QLineEdit*>("edNumber");
    auto* send = editor.findChild<QPushButton*>("btnSend");
    auto* counter = editor.findChild<QLabel*>("lblCharCounter");
    auto* parts = editor.findChild<QLabel*>("lblSMSCount");
    EXPECT_EQ(parts->text(), "1 SMS");
    EXPECT_FALSE(send->isEnabled());
    // 160 plain Latin characters are the most that fit in one 7-bit GSM SMS.
    text->setPlainText(QString(160, QLatin1Char('a')));
    EXPECT_EQ(counter->text(), "160");
    EXPECT_EQ(parts->text(), "1 SMS");
    // Sending needs both a text and a number.
    EXPECT_FALSE(send->isEnabled());  // no number yet
    QTest::keyClicks(number, "+79031112233");
    EXPECT_TRUE(send->isEnabled());
    // Ctrl+End moves the cursor to the end, so the typed B becomes character 161 and the message
    // needs a second part; the part label starts blinking.
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_B);
    EXPECT_EQ(counter->text(), "161");
    EXPECT_EQ(parts->text(), "2 SMS");
    EXPECT_TRUE(editor.PartLabelBlinking());
    // A single Cyrillic letter switches to 16-bit coding, one part, and the blinking stops.
    text->setPlainText(QStringLiteral("Ж"));
    EXPECT_EQ(parts->text(), "1 SMS");
    EXPECT_FALSE(editor.PartLabelBlinking());
    // 71 characters of U+0416 go over the 70-character limit of a single UCS-2 SMS, so two parts
    // are needed.
    text->setPlainText(QString(71, QChar(0x0416)));
    EXPECT_EQ(parts->text(), "2 SMS");
    text->clear();
    EXPECT_FALSE(send->isEnabled());
    // Transliteration and its undo (the scripted user says Yes).
    text->setPlainText(QStringLiteral("Щука"));
    // The transliterate button rewrites the Cyrillic text in Latin letters and enables the undo
    // button, which restores the original after the scripted Yes.
    editor.findChild<QToolButton*>("SpeedButton2")->click();
    EXPECT_EQ(text->toPlainText(), "SCHuka");
    EXPECT_TRUE(editor.findChild<QToolButton*>("SpeedButton3")->isEnabled());
    editor.findChild<QToolButton*>("SpeedButton3")->click();
    EXPECT_EQ(text->toPlainText(), "Щука");
}

TEST_F(MessagesHostTest, GridLayoutIsKeptOnlyWhenWholeAndChecked) {
    auto& view = messages->MessagesView();
    base::IniFile ini(dir.path().toStdString() + "/layout.ini");
    view.Grid()->setColumnWidth(SmsTableModel::Index, 999);
    view.Grid()->setColumnWidth(SmsTableModel::Status, 1000);
    view.Grid()->setColumnWidth(SmsTableModel::Num, 120);
    view.StoreLayout(ini);
    const std::string stored = ini.ReadString("SMS", "GridData", "");
    // The stored layout is a fixed 64-character string.
    ASSERT_EQ(stored.size(), 64u);
    // Columns 1 to 3 are set to 50 first, so any width the restore brings back shows up as a
    // change.
    for (const int c : {1, 2, 3}) view.Grid()->setColumnWidth(c, 50);
    view.RestoreLayout(ini);
    EXPECT_EQ(view.Grid()->columnWidth(SmsTableModel::Index), 999);
    // The width 1000 is not applied on restore, though 999 and 120 are.
    EXPECT_EQ(view.Grid()->columnWidth(SmsTableModel::Status), 50);  // 1000 is not applied
    EXPECT_EQ(view.Grid()->columnWidth(SmsTableModel::Num), 120);
    std::string wrongCheck = stored;
    wrongCheck[2] = stored[2] == '0' ? '1' : '0';  // a width changed under the old check value
    // A string one character short, one character long, or changed at position 2 is refused as a
    // whole, so no column is restored from it.
    for (const std::string& bad : {stored.substr(0, 63), stored + "0", wrongCheck}) {
        // Num is set back to 50 each time, so a restore that wrongly went ahead would show 120.
        view.Grid()->setColumnWidth(SmsTableModel::Num, 50);
        ini.WriteString("SMS", "GridData", bad);
        view.RestoreLayout(ini);
        EXPECT_EQ(view.Grid()->columnWidth(SmsTableModel::Num), 50) << bad;
    }
}

TEST_F(MessagesHostTest, PickerButtonFillsNumberAndOwnersName) {
    TSMSEditor editor(messages->Context());
    auto* pick = editor.findChild<QToolButton*>("SpeedButton1");
    ASSERT_TRUE(pick->isEnabled());
    // The timer fires inside the modal picker's event loop, which pick->click() enters. It selects
    // the row whose first column is the ME contact's number and confirms. An ASSERT here leaves
    // only the lambda.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* tree = dialog->findChild<QTreeWidget*>("TreeView1");
        ASSERT_NE(tree, nullptr);
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->text(0) == "+79262223344") tree->setCurrentItem(*it);
        }
        dialog->findChild<QPushButton*>("btnSelect")->click();
    });
    pick->click();
    EXPECT_EQ(editor.findChild<QLineEdit*>("edNumber")->text(), "+79262223344");
    EXPECT_EQ(editor.findChild<QLineEdit*>("edUserName")->text(), "Петрова Анна");
}

TEST_F(MessagesHostTest, ReadingJoinsPartsAndPhonebookSendAddressesTheContact) {
    std::vector<std::pair<QString, QString>> seen;  // number, text
    QObject::connect(
        &messages->MessagesView(), &messages::ui::TSMSFrm::EditorOpened, [&](TSMSEditor* editor) {
            seen.emplace_back(editor->findChild<QLineEdit*>("edNumber")->text(), editor->Text());
            EXPECT_EQ(editor->EditorMode(),
                      seen.size() == 1 ? TSMSEditor::Mode::Reading : TSMSEditor::Mode::Composing);
            QTimer::singleShot(0, editor, &QDialog::reject);
        });
    // Row 2 is part 2 of the long message, "world"; reading it must still show the whole joined
    // text.
    messages->MessagesView().SetCurrentRow(2);
    messages->MessagesView().ReadCommand();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "+79262223344");
    EXPECT_EQ(seen[0].second, "Hello world");
    window->ShowView(View::Phonebook);
    // Sending from the phonebook opens an empty composer addressed to the contact's number.
    window->Action("miPBSendMessage")->trigger();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].first, "+79262223344");
    EXPECT_TRUE(seen[1].second.isEmpty());
}

}  // namespace
}  // namespace hd::app
