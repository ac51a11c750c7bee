/*
 * Tests the translation-table editor on its own and two of the main window's tool dialogs.
 * TransTableEditorTest builds one editor per test over a temporary folder, with a prompter that
 * answers Yes and a model tester watching the grid model, and its file chooser hands back
 * `saveName` or `loadName`, so clicking Save As or Load uses a fixed path without a dialog.
 * MainWindowToolsTest builds the real main window from TestWindowOptions plus a phonebook host,
 * and drives each dialog through the `on...Shown` hook its host calls once the dialog is up.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include "app/IrdaHost.h"
#include "app/PhonebookHost.h"
#include "app/THandsetDeskForm.h"
#include "app/TIrDeviceSelector.h"
#include "app/TransTableEditorHost.h"
#include "gui/TestWindow.h"
#include "link/MemoryIrdaSockets.h"
#include "translation/TransTable.h"
#include "translation/ui/TTransTableEditor.h"

namespace hd::app {
namespace {

using translation::ui::TransTableModel;
using translation::ui::TTransTableEditor;

class TransTableEditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Save As asks with `save` true and gets `saveName`; Load gets `loadName`; each test sets
        // the name before clicking the button.
        editor.SetFileChooser([this](bool save) { return save ? saveName : loadName; });
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Returns the model's setData result, so false means the model refused the text and left the
    // cell as it was.
    bool SetPhoneChar(int row, const QString& text) {
        return editor.Model()->setData(editor.Model()->index(row, TransTableModel::ColPhoneChar), text,
                                       Qt::EditRole);
    }
    QPushButton* Button(const char* name) const { return editor.findChild<QPushButton*>(name); }

    // Members are built in declaration order: `dir` must exist before the editor takes
    // `dir.path()`, and the editor before the tester takes `editor.Model()`.
    QTemporaryDir dir;
    base::BuiltInTexts texts;
    base::ScriptedPrompter prompter{true};
    TTransTableEditor editor{texts, prompter, dir.path()};
    QAbstractItemModelTester tester{editor.Model()};
    QString saveName, loadName;
};

// An empty grid is neither saved by the button nor by SaveFile, leaves Save disabled, and does so
// without showing any message.
TEST_F(TransTableEditorTest, EmptyGridSavesNoFile) {
    saveName = Path("empty.tra");
    Button("btnSaveAs")->click();
    EXPECT_FALSE(QFile::exists(saveName));
    EXPECT_FALSE(editor.SaveFile(saveName));
    EXPECT_FALSE(QFile::exists(saveName));
    EXPECT_FALSE(Button("btnSave")->isEnabled());
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(TransTableEditorTest, VersionOneFileShowsEveryRowBothWays) {
    // "VORN", version 1, two 4-byte pairs: phone 0x80 <-> 'Ж' (0xC6 in 1251), phone 0x0A <-> 'A'.
    const char bytes[] =
        "VORN\x01\x00\x02\x00\x00\x00\x00\x00"
        "\x80\x00\xC6\x00"
        "\x0A\x00\x41\x00";
    loadName = Path("old.tra");
    QFile file(loadName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The literal holds 20 listed bytes plus the terminating NUL, so sizeof is 21 and `- 1` writes
    // exactly the 20.
    file.write(bytes, sizeof bytes - 1);
    file.close();

    // Load reads `loadName`; phone characters come back as two-digit hex text, and the file label
    // shows the bare file name.
    Button("btnLoad")->click();
    ASSERT_EQ(editor.Model()->rowCount(), 2);
    const auto& rows = editor.Model()->Rows();
    EXPECT_EQ(rows[0].phoneChar, "80");
    EXPECT_EQ(rows[0].winChar, "Ж");
    EXPECT_EQ(rows[1].phoneChar, "0A");
    EXPECT_EQ(rows[1].phoneCharCode, 10);
    for (const auto& row : rows) EXPECT_EQ(row.direction, translation::kBothWays);
    EXPECT_EQ(editor.findChild<QLabel*>("lblFileName")->text(), "old.tra");
    EXPECT_TRUE(Button("btnSave")->isEnabled());

    // "Сохранить таблицу" writes the same pairs back as a version 2 file.
    Button("btnSave")->click();
    // The saved file is read back with LoadTransTable rather than through the editor, so the check
    // covers the bytes on disk; a row shown as both ways is expected with Direction 1.
    translation::TransTable saved;
    ASSERT_EQ(translation::LoadTransTable(loadName.toStdString(), saved), 0);
    EXPECT_EQ(saved.version, 2);
    ASSERT_EQ(saved.entries.size(), 2u);
    EXPECT_EQ(saved.entries[0].PhoneCharCode, 0x80);
    EXPECT_EQ(saved.entries[0].WinChar, 0xC6);
    EXPECT_EQ(saved.entries[0].Direction, 1);

    // Clearing empties the grid and disables Save again, as for a grid that was never loaded.
    Button("btnClear")->click();
    EXPECT_EQ(editor.Model()->rowCount(), 0);
    EXPECT_FALSE(Button("btnSave")->isEnabled());
}

// A failed load shows one message naming the file and keeps the rows already in the grid.
TEST_F(TransTableEditorTest, MissingFileKeepsTheGridAndNamesTheFile) {
    ASSERT_TRUE(editor.Model()->AppendRow("x", "78", 1));
    loadName = Path("none.tra");
    Button("btnLoad")->click();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_NE(prompter.shown[0].text.find("none.tra"), std::string::npos);
    EXPECT_EQ(editor.Model()->rowCount(), 1);
}

TEST_F(TransTableEditorTest, PostingRulesAndSavedCodes) {
    struct Case {
        const char* text;
        bool posted;
        int code;
    };
    // Hex text posts and sets the code ("0a" gives 10, "ff" gives 255), empty text posts with code
    // 0, "A" is expected to give 160, and "G1", "1 " (trailing space) and a Cyrillic letter are
    // refused with code 0.
    const Case cases[] = {{"A", true, 160}, {"0a", true, 10}, {"ff", true, 255}, {"", true, 0},
                          {"G1", false, 0}, {"1 ", false, 0}, {"Я", false, 0}};
    // Each case starts from one fresh empty row and no shown messages, so every refusal must show
    // exactly one message.
    for (const Case& c : cases) {
        editor.Model()->Clear();
        ASSERT_TRUE(editor.Model()->AppendRow("", "", 0));
        prompter.shown.clear();
        EXPECT_EQ(SetPhoneChar(0, c.text), c.posted) << c.text;
        EXPECT_EQ(editor.Model()->Rows()[0].phoneCharCode, c.code) << c.text;
        if (!c.posted) {
            ASSERT_EQ(prompter.shown.size(), 1u);
            EXPECT_EQ(prompter.shown[0].text, "Код символа в телефоне должен быть записан в HEX-формате");
        }
    }
    // A single "A" is saved as phone code 160.
    editor.Model()->Clear();
    // Direction 2 is stored as given; the saved row is checked for the phone code set through the
    // cell, the win char and that direction.
    ASSERT_TRUE(editor.Model()->AppendRow("Б", "", 2));
    ASSERT_TRUE(SetPhoneChar(0, "A"));
    saveName = Path("new.tra");
    Button("btnSaveAs")->click();
    translation::TransTable saved;
    ASSERT_EQ(translation::LoadTransTable(saveName.toStdString(), saved), 0);
    ASSERT_EQ(saved.entries.size(), 1u);
    EXPECT_EQ(saved.entries[0].PhoneCharCode, 160);
    EXPECT_EQ(saved.entries[0].WinChar, 0xC1);
    EXPECT_EQ(saved.entries[0].Direction, 2);
    // After Save As the editor remembers the chosen path, so a later Save writes there.
    EXPECT_EQ(editor.FileName(), saveName);
    EXPECT_TRUE(Button("btnSave")->isEnabled());
}

// The picker's name becomes one row per letter, saved with Direction 0, and TranslateToPhone
// leaves text made of those letters unchanged.
TEST_F(TransTableEditorTest, RowsFromThePhonebookHaveNoDirectionAndNeverTranslate) {
    editor.SetNamePicker([] { return std::optional<QString>("Аб"); });
    Button("btnAddFromPhonebook")->click();
    ASSERT_EQ(editor.Model()->rowCount(), 2);
    EXPECT_EQ(editor.Model()->Rows()[0].phoneChar, "C0");
    EXPECT_EQ(editor.Model()->Rows()[1].phoneChar, "E1");
    saveName = Path("names.tra");
    Button("btnSaveAs")->click();
    translation::TransTable saved;
    ASSERT_EQ(translation::LoadTransTable(saveName.toStdString(), saved), 0);
    ASSERT_EQ(saved.entries.size(), 2u);
    EXPECT_EQ(saved.entries[0].Direction, 0);
    std::string text = "\xC0\xE1";
    translation::TranslateToPhone(saved, text);
    EXPECT_EQ(text, "\xC0\xE1");

    // A cancelled picker adds nothing.
    editor.SetNamePicker([] { return std::nullopt; });
    // A picker returning nullopt leaves the two rows as they were.
    Button("btnAddFromPhonebook")->click();
    EXPECT_EQ(editor.Model()->rowCount(), 2);
}

// A Windows character outside the code page would be saved as "?", and the table would then
// translate every "?" the user types: the save is refused naming it, and nothing is written.
TEST_F(TransTableEditorTest, CharactersOutsideTheCodePageAreRefusedByName) {
    // Both rows are valid except for the code-page check on the second win char, so the refusal
    // comes from that check alone.
    ASSERT_TRUE(editor.Model()->AppendRow("Б", "C1", 1));
    ASSERT_TRUE(editor.Model()->AppendRow(QString::fromUtf8("Ω"), "80", 1));
    saveName = Path("euro.tra");
    Button("btnSaveAs")->click();
    EXPECT_FALSE(QFile::exists(saveName));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_NE(prompter.shown[0].text.find("Ω"), std::string::npos) << prompter.shown[0].text;
    // The message names the character both as itself and as its code point.
    EXPECT_NE(prompter.shown[0].text.find("U+03A9"), std::string::npos) << prompter.shown[0].text;

    // A name from the phonebook with such a character adds the others only.
    prompter.shown.clear();
    editor.Model()->Clear();
    // Of the two letters only the first can be stored, so one row is added and one message is
    // shown.
    editor.SetNamePicker([] { return std::optional<QString>(QString::fromUtf8("АΩ")); });
    Button("btnAddFromPhonebook")->click();
    ASSERT_EQ(editor.Model()->rowCount(), 1);
    EXPECT_EQ(editor.Model()->Rows()[0].phoneChar, "C0");
    EXPECT_EQ(prompter.shown.size(), 1u);
}

TEST_F(TransTableEditorTest, DeletingARowAsksFirst) {
    ASSERT_TRUE(editor.Model()->AppendRow("a", "61", 1));
    ASSERT_TRUE(editor.Model()->AppendRow("b", "62", 1));
    editor.Grid()->setCurrentIndex(editor.Model()->index(0, TransTableModel::ColPhoneChar));
    // The prompter answers Yes, so the current row, row 0, is removed and only "b" remains.
    editor.DeleteCurrentRow();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "Удалить этот символ?");
    ASSERT_EQ(editor.Model()->rowCount(), 1);
    EXPECT_EQ(editor.Model()->Rows()[0].winChar, "b");
}

// The program's own windows: the editor from the tools menu, the IrDA chooser on connecting.
class MainWindowToolsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The window's settings, languages and exchange log all live in the test's temporary
        // folder.
        window = std::make_unique<THandsetDeskForm>(test::TestWindowOptions(dir.path(), prompter));
        phonebook = std::make_unique<PhonebookHost>(*window);
    }
    // The phonebook host is destroyed before the window it was built on.
    void TearDown() override {
        phonebook.reset();
        window.reset();
    }

    QTemporaryDir dir;
    base::ScriptedPrompter prompter{true};
    std::unique_ptr<THandsetDeskForm> window;
    std::unique_ptr<PhonebookHost> phonebook;
};

TEST_F(MainWindowToolsTest, ToolsMenuOpensTheEditor) {
    // The host is given a TransTables folder inside the temporary folder; opening the editor
    // creates it.
    TransTableEditorHost host(*window, *phonebook, dir.filePath("TransTables"));
    QString title;
    // The hook reads the title and clicks Close, so triggering the menu action returns with the
    // editor already closed.
    host.onEditorShown = [&title](TTransTableEditor& editor) {
        title = editor.windowTitle();
        editor.findChild<QPushButton*>("btnClose")->click();
    };
    window->Action("miTransTableEditor")->trigger();
    EXPECT_EQ(title, "Редактор таблиц перекодировки");
    EXPECT_TRUE(QFileInfo(dir.filePath("TransTables")).isDir());
}

TEST_F(MainWindowToolsTest, SeveralIrdaDevicesAreChosenInTheSelector) {
    auto sockets = std::make_unique<link::MemoryIrdaSockets>();
    // The reference is taken before the sockets are moved into IrdaHost, so the test can still
    // read what was connected.
    link::MemoryIrdaSockets& memory = *sockets;
    memory.devices = {{1, "SGH-E700"}, {2, "SGH-X450"}};
    IrdaHost irda(*window, std::move(sockets));
    QStringList shown;
    QString title;
    int choose = 1;
    bool ok = true;
    // The chooser opens on the first device; the hook picks row `choose` and presses OK or Cancel
    // according to `ok`.
    irda.onChooserShown = [&](TIrDeviceSelector& selector) {
        title = selector.windowTitle();
        shown.clear();
        for (int i = 0; i < selector.List()->count(); ++i) shown << selector.List()->item(i)->text();
        EXPECT_EQ(selector.SelectedIndex(), 0);
        selector.List()->setCurrentRow(choose);
        selector.findChild<QPushButton*>(ok ? "btnOk" : "btnCancel")->click();
    };
    link::Link& link = window->PhoneLink();
    // With the IrDA connection type OpenLink ignores the empty port name and shows the chooser.
    link.State().connectionType = link::kConnectionIrda;
    ASSERT_EQ(link.OpenLink("", 115200), 0);
    EXPECT_EQ(title, "Выбор телефона");
    EXPECT_EQ(shown, (QStringList{"SGH-E700", "SGH-X450"}));
    // Row 1 was chosen, so the connected address is the second device's, 2.
    EXPECT_EQ(memory.connectedAddress, 2u);
    link.CloseLink();

    ok = false;
    // With Cancel the open is expected to return 128 and leave the link closed.
    EXPECT_EQ(link.OpenLink("", 115200), 128);
    EXPECT_FALSE(link.IsLinkOpen());
}

}  // namespace
}  // namespace hd::app
