// The file manager window in the main window, against the simulated directory handset.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QDragMoveEvent>
#include <QFile>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <deque>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/FileManagerHost.h"
#include "app/THandsetDeskForm.h"
#include "gui/TestWindow.h"
#include "media/ui/TMediaPreview.h"
#include "phonefs/ui/FileManagerRules.h"
#include "phonefs/ui/TQTXFileManager.h"
#include "support/SimProcess.h"

namespace hd::app {
namespace {

using phonefs::ui::TQTXFileManager;

// Answers questions from a script (No once it runs out) and keeps every message.
class QueuePrompter final : public base::Prompter {
  public:
    // Every message is recorded first. A message offering only Ok is answered Ok without using a
    // scripted answer, so `answers` has to hold only the replies to real questions, in the order
    // they are asked.
    base::Answer Show(const base::Message& message) override {
        shown.push_back(message);
        if (message.buttons == base::Buttons::Ok) return base::Answer::Ok;
        if (answers.empty()) return base::Answer::No;
        const base::Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Exceptions are kept in `shown` too, so a test that expects no messages also fails when an
    // exception is reported.
    void ShowException(const std::string& what) override { shown.push_back({"", what}); }
    // Used both to compare the whole sequence of texts and as failure output after `<<`. Gtest
    // evaluates that output only when the check fails, so `front()` is reached only when `shown`
    // is not empty.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& m : shown) texts.push_back(m.text);
        return texts;
    }

    // Scripted replies are consumed from the front; once they run out, every further question gets
    // No.
    std::deque<base::Answer> answers;
    std::vector<base::Message> shown;
};

// The bytes the simulator makes up for a file given by its size.
QByteArray SimBytes(int size) {
    // Byte i is (i*7+3) mod 256: i=0 gives 3, i=1 gives 10, and i=37 gives 262&0xff=6. Comparing a
    // download with this checks every byte of the file, not just its length.
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + 3) & 0xff);
    return data;
}

// A file that cannot be opened reads as "<missing>", so a failed comparison prints something
// telling rather than matching an empty file.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE only works in a void function; on failure it returns before writing.
void WriteFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// The explicit length of 22 is needed because the literal holds NUL bytes. Without it the array
// would stop at the first NUL.
const QByteArray kMidi("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\0", 22);

class FileManagerTest : public ::testing::Test {
  protected:
    // The data file is written here, before any simulator starts. Open passes its path to the
    // simulator with --data, and a test may rewrite it before calling Open.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        using nlohmann::json;
        // Sounds holds four files, one named with "../.." parts and an empty date. The download
        // test uses it to check where such a name may be written on the PC.
        json sounds = {{"name", "Sounds"},
                       {"kinds", {302, 303, 306}},
                       {"files",
                        {{{"name", "Утро.mid"}, {"date", "2005/06/01 08:30"}, {"size", 4210}},
                         {{"name", "Ringer.mmf"}, {"date", "2005/06/02 19:05"}, {"size", 12288}},
                         {{"name", "Dance.mid"}, {"date", "2005/07/11 21:45"}, {"size", 1876}},
                         {{"name", "../../x.mid"}, {"date", ""}, {"size", 100}}}}};
        // Pictures is the folder the photo test drops onto; the converted result must be of a kind
        // this folder takes.
        json pictures = {{"name", "Pictures"},
                         {"kinds", {106, 110, 112}},
                         {"files", {{{"name", "Wall.jpg"}, {"size", 300}}}}};
        // Other has no kinds of its own, only the subfolder Inner, so the tree test can reach a
        // second-level path.
        json other = {{"name", "Other"},
                      {"kinds", json::array()},
                      {"folders", {{{"name", "Inner"}, {"kinds", {306}}}}}};
        // Slot handsets report their stores' bytes in use and free.
        json media = {
            {"melody",
             {{"storeBytes", 5000}, {"items", {{{"slot", 1}, {"name", "Звонок"}, {"size", 1200}}}}}},
            {"picture", {{"storeBytes", 2000}}}};
        // Bytes in use are taken from the items: 1200 for the melody store and none for the
        // picture store. The tree test reads the usage figures back.
        std::ofstream(dir.filePath("phone.json").toStdString()) << json{
            {"files", {{"pageSize", 3}, {"folders", {sounds, pictures, other}}}},
            {"media", media}}.dump();
        // "pc" is the source folder for drags; "chosen/sub" is a nested download target for
        // checking that files stay inside it.
        ASSERT_TRUE(QDir(dir.path()).mkpath("pc"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("chosen/sub"));
    }
    // The host is built on `*window`, so it is destroyed first.
    void TearDown() override {
        host.reset();
        window.reset();
    }

    // Starts the simulator with the model, the data file and any fault flags. It then writes a
    // connection ini pointing at the simulator with MediaBlockSize=2, builds the window and host,
    // waits for the connection and opens the manager through its menu action. EXPECT is used
    // rather than ASSERT because ASSERT cannot return from a function returning a reference.
    TQTXFileManager& Open(std::vector<std::string> faults = {}) {
        std::vector<std::string> options{"--model", model, "--data",
                                         dir.filePath("phone.json").toStdString()};
        options.insert(options.end(), faults.begin(), faults.end());
        sim = std::make_unique<test::SimProcess>(options);
        EXPECT_TRUE(sim->Started());
        EXPECT_TRUE(
            test::WriteConnectingIni(dir.path(), sim->Path(), "LoadDataAtStartup=0\r\nMediaBlockSize=2\r\n"));
        window = std::make_unique<THandsetDeskForm>(test::TestWindowOptions(dir.path(), prompter));
        // The first callback is the folder chooser and always returns `chosen`. The second is the
        // name prompt: it pops the next entry of `names`, and answers false, as if cancelled, once
        // they run out.
        host = std::make_unique<FileManagerHost>(
            *window, [this](const QString&, const QString&) { return chosen; },
            [this](const QString&, const QString&, QString& text) {
                if (names.empty()) return false;
                text = names.front();
                names.pop_front();
                return true;
            });
        EXPECT_TRUE(test::ShowAndAwaitStartup(*window));
        EXPECT_TRUE(window->Connected());
        window->Action("miFileManager")->trigger();
        TQTXFileManager* manager = host->FileManager();
        EXPECT_NE(manager, nullptr);
        return *manager;
    }

    // Searches the whole tree for an exact match and takes the first one found; returns nullptr
    // when there is none.
    static QTreeWidgetItem* Node(TQTXFileManager& fm, const QString& name) {
        const auto found = fm.PhoneTree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    static QListWidgetItem* Item(TQTXFileManager& fm, const QString& name) {
        const auto found = fm.PhoneList()->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Sorted so tests do not depend on list order. QString sorts by code unit, so "../../x.mid"
    // ('.' is 0x2E) comes before "Dance.mid" ('D' is 0x44), and Cyrillic names come after Latin
    // ones.
    static QStringList Names(TQTXFileManager& fm) {
        QStringList names;
        for (int i = 0; i < fm.PhoneList()->count(); ++i) names << fm.PhoneList()->item(i)->text();
        names.sort();
        return names;
    }
    // Reads a status label by its object name.
    static QString Pane(TQTXFileManager& fm, const char* name) { return fm.findChild<QLabel*>(name)->text(); }

    // Shows the PC folder and selects the given files in the PC list.
    void SelectPcFiles(TQTXFileManager& fm, const QStringList& files) {
        const QString pc = dir.filePath("pc");
        // QFileSystemModel fills in rows asynchronously, so its indexes are only valid once the
        // folder has loaded.
        fm.SetLocalFolder(pc);
        QFileSystemModel* model = fm.LocalModel();
        // QDir::count includes "." and "..", hence minus 2. With tune.mid and Ringer.mid in pc,
        // count is 4 and two rows are awaited.
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(model->index(pc)), QDir(pc).count() - 2, 5000);
        // Clears any selection from an earlier call so only the given files are dragged.
        fm.LocalList()->clearSelection();
        for (const QString& file : files) {
            const QModelIndex index = model->index(dir.filePath("pc/" + file));
            ASSERT_TRUE(index.isValid()) << file.toStdString();
            fm.LocalList()->selectionModel()->select(index, QItemSelectionModel::Select);
        }
    }

    // A drag of the PC list's selection held over `pos` of the view; true when it would be taken.
    static bool DragOver(TQTXFileManager& fm, QAbstractItemView* view, QPoint pos) {
        // The mime data comes from the PC model itself, as a drag started in the PC list would;
        // the test at the end of DropsThatCannotBeServedAreRefusedAtDragOver shows that bare URLs
        // are not taken.
        std::unique_ptr<QMimeData> mime(
            fm.LocalModel()->mimeData(fm.LocalList()->selectionModel()->selectedIndexes()));
        QDragEnterEvent enter(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        // A refused enter ends the drag, as in Qt's drag protocol; only an accepted enter is
        // followed by a move.
        if (!enter.isAccepted()) return false;
        QDragMoveEvent move(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
        return move.isAccepted();
    }
    // Drags the PC list's selection to `pos` and lets go; true when the drop was taken (and has
    // been served).
    static bool Drop(TQTXFileManager& fm, QAbstractItemView* view, QPoint pos) {
        // Sends enter and move first so the view sees the same sequence as a real drag. New mime
        // data is built because DragOver's copy is already gone.
        DragOver(fm, view, pos);
        std::unique_ptr<QMimeData> mime(
            fm.LocalModel()->mimeData(fm.LocalList()->selectionModel()->selectedIndexes()));
        // The spy is attached before the drop is sent. wait() then expects DropFinished to arrive
        // within 20 s after the event has returned.
        QSignalSpy finished(&fm, &TQTXFileManager::DropFinished);
        QDropEvent drop(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &drop);
        if (!drop.isAccepted()) return false;
        EXPECT_TRUE(finished.wait(20000));
        return true;
    }
    // The centre of the named item's rectangle; the item must be listed.
    static QPoint At(TQTXFileManager& fm, const QString& name) {
        return fm.PhoneList()->visualItemRect(Item(fm, name)).center();
    }

    QTemporaryDir dir;
    std::unique_ptr<test::SimProcess> sim;
    QueuePrompter prompter;
    std::unique_ptr<THandsetDeskForm> window;
    std::unique_ptr<FileManagerHost> host;
    // Passed to the simulator on start; tests change it before Open for other handset types.
    std::string model = "SGH-E700";
    // What the folder chooser returns; empty unless a test sets it.
    QString chosen;
    std::deque<QString> names;
};

TEST_F(FileManagerTest, TreeAndStatusPanesFollowTheSelection) {
    TQTXFileManager& fm = Open();
    QTreeWidgetItem* root = fm.PhoneTree()->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->text(0), "Телефон");
    // The ini gave MediaBlockSize=2 and the button shows 512. Closing after SetBlockSize(256)
    // stores 1, so the setting is the size in units of 256 bytes: 2*256=512 and 256/256=1.
    EXPECT_EQ(fm.findChild<QToolButton*>("RzFieldStatus5")->text(), "Блок: 512");

    fm.PhoneTree()->setCurrentItem(Node(fm, "Sounds"));
    EXPECT_EQ(Pane(fm, "RzStatusPane1"), "/Sounds");
    EXPECT_EQ(Pane(fm, "RzStatusPane2"), "?/?");  // a directory handset gives no usage figures
    EXPECT_EQ(Names(fm), (QStringList{"../../x.mid", "Dance.mid", "Ringer.mmf", "Утро.mid"}));

    Item(fm, "Dance.mid")->setSelected(true);
    EXPECT_EQ(Pane(fm, "RzFieldStatus1"), "Размер: 1876");
    EXPECT_EQ(Pane(fm, "RzFieldStatus2"), "Дата: 2005/07/11 21:45");
    Item(fm, "Ringer.mmf")->setSelected(true);
    EXPECT_EQ(Pane(fm, "RzFieldStatus1"), "Размер: 14164");
    EXPECT_EQ(Pane(fm, "RzFieldStatus2"), "Дата: ???");

    // The root shows "/" and nothing; a first-level folder without kinds lists its folders.
    fm.PhoneTree()->setCurrentItem(root);
    EXPECT_EQ(Pane(fm, "RzStatusPane1"), "/");
    EXPECT_EQ(fm.PhoneList()->count(), 0);
    fm.PhoneTree()->setCurrentItem(Node(fm, "Other"));
    ASSERT_NE(Node(fm, "Inner"), nullptr);
    fm.PhoneTree()->setCurrentItem(Node(fm, "Inner"));
    EXPECT_EQ(Pane(fm, "RzStatusPane1"), "/Other/Inner");

    // Closing keeps the window's settings and hands the chosen block size back to the program.
    fm.SetBlockSize(256);
    fm.SetPhoneViewMode(TQTXFileManager::kList);
    fm.close();
    EXPECT_EQ(window->Settings().mediaBlockSize, 1);
    // The view mode kList is stored as 2. No PC folder was set in this test, so the last work
    // folder is expected to be the home folder.
    EXPECT_EQ(window->SettingsFile().ReadInteger("FileManager", "FSPhoneViewMode", -1), 2);
    EXPECT_EQ(window->SettingsFile().ReadString("FileManager", "LastWorkDir", ""),
              QDir::homePath().toStdString());
}

TEST_F(FileManagerTest, UsagePaneFollowsTheFolderOfASlotHandset) {
    // The en-US locale makes the group separator a comma (1200 reads "1,200"); the default locale
    // is restored at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    model = "SGH-X400";
    TQTXFileManager& fm = Open();
    fm.PhoneTree()->setCurrentItem(Node(fm, "Мелодии"));
    // The melody store has one item of 1200 bytes against storeBytes 5000; the picture store, with
    // no items, shows 0/2,000.
    EXPECT_EQ(Pane(fm, "RzStatusPane2"), "1,200/5,000");
    EXPECT_EQ(Names(fm), QStringList{"Звонок"});
    fm.PhoneTree()->setCurrentItem(Node(fm, "Картинки"));
    EXPECT_EQ(Pane(fm, "RzStatusPane2"), "0/2,000");
    fm.PhoneTree()->setCurrentItem(fm.PhoneTree()->topLevelItem(0));
    EXPECT_EQ(Pane(fm, "RzStatusPane2"), "?/?");
    QLocale::setDefault(QLocale::system());
}

TEST_F(FileManagerTest, DroppingOneFileOnAPhoneFileAsksToOverwriteIt) {
    WriteFile(dir.filePath("pc/tune.mid"), kMidi);
    WriteFile(dir.filePath("pc/Ringer.mid"), kMidi);
    TQTXFileManager& fm = Open();
    fm.PhoneTree()->setCurrentItem(Node(fm, "Sounds"));
    SelectPcFiles(fm, {"tune.mid"});
    ASSERT_TRUE(DragOver(fm, fm.PhoneList(), At(fm, "Dance.mid")));

    // A single No to the overwrite question leaves the folder as it was.
    prompter.answers = {base::Answer::No};
    ASSERT_TRUE(Drop(fm, fm.PhoneList(), At(fm, "Dance.mid")));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "Вы хотите перезаписать выбранный файл?");
    EXPECT_TRUE(Names(fm).contains("Dance.mid"));
    EXPECT_FALSE(Names(fm).contains("tune.mid"));

    // Yes to writing over it, and Yes to losing it should the upload fail: the handset cannot
    // rename, so the old file goes first.
    SelectPcFiles(fm, {"tune.mid"});
    prompter.shown.clear();
    prompter.answers = {base::Answer::Yes, base::Answer::Yes};
    ASSERT_TRUE(Drop(fm, fm.PhoneList(), At(fm, "Dance.mid")));
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_NE(prompter.shown[1].text.find("'Dance.mid'"), std::string::npos) << prompter.shown[1].text;
    // The handset agrees: the old file went, the new one is there under its PC name.
    fm.RefreshCommand();
    EXPECT_EQ(Names(fm), (QStringList{"../../x.mid", "Ringer.mmf", "tune.mid", "Утро.mid"}));

    // A file of the same name already in the folder is asked about by name.
    SelectPcFiles(fm, {"tune.mid"});
    prompter.shown.clear();
    prompter.answers = {base::Answer::No};
    // A point near the bottom-left of the viewport, below the listed items, so the drop goes to
    // the folder itself rather than onto a file.
    ASSERT_TRUE(Drop(fm, fm.PhoneList(), QPoint(2, fm.PhoneList()->viewport()->height() - 2)));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "Файл 'tune.mid' уже существует. Переписать?");
}

TEST_F(FileManagerTest, DropsThatCannotBeServedAreRefusedAtDragOver) {
    for (const char* name : {"a.mid", "b.mid", "c.mid"})
        WriteFile(dir.filePath(QString("pc/") + name), kMidi);
    TQTXFileManager& fm = Open();
    fm.PhoneTree()->setCurrentItem(Node(fm, "Sounds"));
    SelectPcFiles(fm, {"a.mid", "b.mid", "c.mid"});
    // Three files cannot replace one phone file, so the drag is refused before any question is
    // asked.
    EXPECT_FALSE(DragOver(fm, fm.PhoneList(), At(fm, "Dance.mid")));
    EXPECT_FALSE(Drop(fm, fm.PhoneList(), At(fm, "Dance.mid")));
    EXPECT_TRUE(prompter.shown.empty());
    // The same files on the folder itself are welcome; on the picture folder or the phone not.
    EXPECT_TRUE(DragOver(fm, fm.PhoneList(), QPoint(2, fm.PhoneList()->viewport()->height() - 2)));
    // An empty name stands for the root node, which takes no drop.
    auto onNode = [&](const QString& name) {
        QTreeWidget* tree = fm.PhoneTree();
        QTreeWidgetItem* node = name.isEmpty() ? tree->topLevelItem(0) : Node(fm, name);
        return DragOver(fm, tree, tree->visualItemRect(node).center());
    };
    EXPECT_TRUE(onNode("Sounds"));
    EXPECT_FALSE(onNode("Pictures"));
    EXPECT_FALSE(onNode(""));
    // A drag from anywhere else is not taken.
    QMimeData foreign;
    foreign.setUrls({QUrl::fromLocalFile(dir.filePath("pc/a.mid"))});
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(fm.PhoneList()->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(FileManagerTest, DownloadLandsInTheChosenFolderOnly) {
    // The target is a nested folder; the checks below make sure nothing climbs out of it.
    chosen = dir.filePath("chosen/sub");
    WriteFile(dir.filePath("chosen/sub/Dance.mid"), "old");
    TQTXFileManager& fm = Open();
    fm.PhoneTree()->setCurrentItem(Node(fm, "Sounds"));
    Item(fm, "../../x.mid")->setSelected(true);
    Item(fm, "Dance.mid")->setSelected(true);
    // Dance.mid is there already: not written over, but saved under a new name whose folder
    // part counts for nothing.
    prompter.answers = {base::Answer::No};
    names = {"../../elsewhere/renamed.mid"};
    fm.DownloadCommand();

    EXPECT_EQ(ReadFile(dir.filePath("chosen/sub/x.mid")), SimBytes(100));
    EXPECT_EQ(ReadFile(dir.filePath("chosen/sub/renamed.mid")), SimBytes(1876));
    EXPECT_EQ(ReadFile(dir.filePath("chosen/sub/Dance.mid")), "old");
    EXPECT_FALSE(QFile::exists(dir.filePath("chosen/x.mid")));
    EXPECT_FALSE(QFile::exists(dir.filePath("x.mid")));
    // Exactly three files: the untouched old Dance.mid, x.mid and renamed.mid.
    EXPECT_EQ(QDir(dir.filePath("chosen/sub")).entryList(QDir::Files).size(), 3);
    // Only the overwrite question is shown; x.mid goes in without being asked about.
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "Файл '" + dir.filePath("chosen/sub/Dance.mid").toStdString() +
                                          "' уже существует, перезаписать его?");
    EXPECT_TRUE(fm.PhoneList()->selectedItems().isEmpty());  // done items are deselected
}

TEST_F(FileManagerTest, StopEndsADownloadAfterTheCurrentFile) {
    chosen = dir.filePath("chosen");
    TQTXFileManager& fm = Open();
    fm.PhoneTree()->setCurrentItem(Node(fm, "Sounds"));
    fm.SelectAllCommand();
    // The stop button is pressed while the first file is on its way, and confirmed.
    QTimer::singleShot(0, &fm, [&fm] { fm.findChild<QToolButton*>("RzToolButton1")->click(); });
    prompter.answers = {base::Answer::Yes};
    fm.DownloadCommand();
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"Прервать выполнение операции?"});
    EXPECT_EQ(QDir(chosen).entryList(QDir::Files).size(), 1);
    // All four files were selected; the finished one is deselected and the other three stay
    // selected.
    EXPECT_EQ(fm.PhoneList()->selectedItems().size(), 3);
    EXPECT_FALSE(fm.findChild<QToolButton*>("RzToolButton1")->isVisible());
}

// A photo of today dropped on a picture folder is made into a picture the handset shows whole:
// scaled and cropped to the screen and written as a kind the folder takes.
TEST_F(FileManagerTest, DroppedPhotoIsFittedToTheHandset) {
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(QColor(30, 60, 200));
    ASSERT_TRUE(photo.save(dir.filePath("pc/holiday.png"), "PNG"));
    TQTXFileManager& fm = Open();
    fm.PhoneTree()->setCurrentItem(Node(fm, "Pictures"));
    SelectPcFiles(fm, {"holiday.png"});
    QTreeWidget* tree = fm.PhoneTree();
    // The drop goes onto the Pictures node in the tree rather than into the list.
    ASSERT_TRUE(Drop(fm, tree, tree->visualItemRect(Node(fm, "Pictures")).center()));
    EXPECT_TRUE(prompter.shown.empty()) << prompter.Texts().front();
    EXPECT_EQ(Names(fm), (QStringList{"Wall.jpg", "holiday.wbmp"}));
    chosen = dir.filePath("chosen");
    Item(fm, "holiday.wbmp")->setSelected(true);
    fm.DownloadCommand();
    // The .wbmp file is read with the BMP reader and is expected to be 128 by 128.
    const QImage back(dir.filePath("chosen/holiday.wbmp"), "BMP");
    EXPECT_EQ(back.size(), QSize(128, 128));

    // A look at the phone's copy: read into memory and shown, nothing written anywhere.
    QFile::remove(dir.filePath("chosen/holiday.wbmp"));
    Item(fm, "holiday.wbmp")->setSelected(true);
    fm.PreviewCommand();
    EXPECT_TRUE(prompter.shown.empty()) << prompter.Texts().front();
    EXPECT_EQ(fm.Preview()->ShownPicture().size(), QSize(128, 128));
    const QColor shown(fm.Preview()->ShownPicture().pixel(64, 64));
    // The colour is compared within 8 of the fill colour to allow for the conversion.
    EXPECT_NEAR(shown.blue(), 200, 8);
    EXPECT_NEAR(shown.red(), 30, 8);
    EXPECT_TRUE(QDir(dir.filePath("chosen")).entryList(QDir::Files).isEmpty());
}

// A camera handset's photos are listed, but no command copies or deletes them: a download says
// so plainly, and a delete is refused without touching the picture slot of the same number.
TEST_F(FileManagerTest, CameraPhotosAreNeitherCopiedNorDeletedThroughAPictureSlot) {
    using nlohmann::json;
    // Rewrites the data file before Open: a camera folder with one photo, and a picture slot 1
    // holding Logo.
    std::ofstream(dir.filePath("phone.json").toStdString()) << json{
        {"files", {{"camera", {{{"name", "Photo001.jpg"}, {"date", "2005/07/01 10:20"}, {"size", 2048}}}}}},
        {"media", {{"picture", {{"items", {{{"slot", 1}, {"name", "Logo"}, {"size", 300}}}}}}}}}.dump();
    model = "SGH-E300";
    chosen = dir.filePath("chosen");
    TQTXFileManager& fm = Open();
    fm.PhoneTree()->setCurrentItem(Node(fm, "Камера"));
    ASSERT_EQ(Names(fm), QStringList{"Photo001.jpg"});
    Item(fm, "Photo001.jpg")->setSelected(true);
    fm.DownloadCommand();
    ASSERT_EQ(prompter.shown.size(), 1u);
    // A single message about camera photos is shown and nothing is written.
    EXPECT_NE(prompter.shown[0].text.find("снимков камеры"), std::string::npos) << prompter.shown[0].text;
    EXPECT_TRUE(QDir(chosen).entryList(QDir::Files).isEmpty());

    prompter.shown.clear();
    // The Yes answers the delete confirmation. The second message is the refusal, and Logo in slot
    // 1 is still listed afterwards.
    prompter.answers = {base::Answer::Yes};
    fm.DeleteCommand();
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[1].text, "Данная возможность не поддерживается телефоном");
    EXPECT_EQ(Names(fm), QStringList{"Photo001.jpg"});
    fm.PhoneTree()->setCurrentItem(Node(fm, "Картинки"));
    EXPECT_EQ(Names(fm), QStringList{"Logo"});
}

// A folder chosen while a download or a delete runs is shown only once it has ended: the running
// command keeps its list items and its line to the handset (a listing in the middle of a
// transfer would break it; a cleared list would free the items the delete loop works on).
TEST_F(FileManagerTest, ChoosingAnotherFolderWaitsForTheRunningCommand) {
    chosen = dir.filePath("chosen");
    TQTXFileManager& fm = Open();
    fm.PhoneTree()->setCurrentItem(Node(fm, "Sounds"));
    // The timer fires inside the running command: it checks that the tree is disabled, then picks
    // Pictures. The switch is expected only after the command ends, hence the QTRY checks.
    auto chooseWhileRunning = [&fm] {
        QTimer::singleShot(0, &fm, [&fm] {
            EXPECT_FALSE(fm.PhoneTree()->isEnabled());
            fm.PhoneTree()->setCurrentItem(Node(fm, "Pictures"));
        });
    };

    Item(fm, "Ringer.mmf")->setSelected(true);
    chooseWhileRunning();
    fm.DownloadCommand();
    EXPECT_EQ(ReadFile(dir.filePath("chosen/Ringer.mmf")), SimBytes(12288));
    EXPECT_TRUE(prompter.shown.empty()) << prompter.Texts().front();
    QTRY_COMPARE(Names(fm), QStringList{"Wall.jpg"});
    EXPECT_TRUE(fm.PhoneTree()->isEnabled());

    fm.PhoneTree()->setCurrentItem(Node(fm, "Sounds"));
    QTRY_COMPARE(Names(fm).size(), 4);
    // Three of the four files are deleted, so only "../../x.mid" should remain after the refresh.
    for (const char* name : {"Dance.mid", "Ringer.mmf", "Утро.mid"}) Item(fm, QString::fromUtf8(name))->setSelected(true);
    prompter.answers = {base::Answer::Yes};
    chooseWhileRunning();
    fm.DeleteCommand();
    // A single confirmation covers the whole selection.
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"Удалить выбранные файлы?"});
    QTRY_COMPARE(Names(fm), QStringList{"Wall.jpg"});
    fm.PhoneTree()->setCurrentItem(Node(fm, "Sounds"));
    fm.RefreshCommand();
    EXPECT_EQ(Names(fm), QStringList{"../../x.mid"});
}

// A download that breaks off, by a wrong checksum or a link that falls silent, writes nothing
// and leaves the file it was to replace as it was.
class FileManagerFaultTest : public FileManagerTest,
                             public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(FileManagerFaultTest, FailedDownloadKeepsTheOldFileAndLeavesNoPart) {
    chosen = dir.filePath("chosen");
    // The old file's content "old" must survive a failed download.
    WriteFile(dir.filePath("chosen/Dance.mid"), "old");
    TQTXFileManager& fm = Open(GetParam());
    fm.PhoneTree()->setCurrentItem(Node(fm, "Sounds"));
    Item(fm, "Dance.mid")->setSelected(true);
    // Yes to overwriting, so the failure happens during the transfer itself rather than at the
    // question.
    prompter.answers = {base::Answer::Yes};
    fm.DownloadCommand();

    EXPECT_EQ(ReadFile(dir.filePath("chosen/Dance.mid")), "old");
    // The only file in the folder is the old one, so no partial file is left behind.
    EXPECT_EQ(QDir(dir.filePath("chosen")).entryList(QDir::Files), QStringList{"Dance.mid"});
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[1].icon, base::MessageIcon::Error);
    // The item stays selected because the download did not finish; only finished items are
    // deselected.
    EXPECT_TRUE(Item(fm, "Dance.mid")->isSelected());
}

INSTANTIATE_TEST_SUITE_P(Faults, FileManagerFaultTest,
                         ::testing::Values(std::vector<std::string>{"--fs-crc-error"},
                                           std::vector<std::string>{"--fs-drop-after", "700"}),
                         [](const auto& info) {
                             // Gtest needs unique names. Every index other than 0 gets the second
                             // name, so a third fault needs its own name here.
                             return info.index == 0 ? "WrongChecksum" : "LinkFallsSilent";
                         });

TEST(FileManagerRules, UsageNamesAndTargets) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(phonefs::ui::UsageText(0, 0), "?/?");
    // The second figure is the sum of the two arguments: 1234+4321=5555. Zero for both gives
    // "?/?".
    EXPECT_EQ(phonefs::ui::UsageText(1234, 4321), "1,234/5,555");
    EXPECT_EQ(phonefs::ui::UsageText(0, 10), "0/10");
    QLocale::setDefault(QLocale::system());

    struct NameCase {
        const char* pc;
        media::MediaKind kind;
        int parameter;
        const char* phone;
    };
    // With parameter 0 the extension is dropped; with parameter 1, BMP becomes .wbmp and MIDI
    // keeps .mid. For "a.b.gif" only the last extension goes.
    for (const NameCase& c : {NameCase{"/p/photo.jpg", media::kKindJpeg, 0, "photo"},
                              NameCase{"/p/sun.bmp", media::kKindBmp, 1, "sun.wbmp"},
                              NameCase{"/p/sun.bmp", media::kKindBmp, 0, "sun"},
                              NameCase{"/p/tune.mid", media::kKindMidi, 1, "tune.mid"},
                              NameCase{"/p/a.b.gif", media::kKindGif, 0, "a.b"}}) {
        EXPECT_EQ(phonefs::ui::PhoneFileName(c.pc, c.kind, c.parameter), c.phone)
            << c.pc << " " << c.parameter;
    }
    // Only the last part of the name counts, split on both '/' and '\\'. ".." becomes "file", and
    // non-Latin names are kept as they are.
    for (const auto& [name, target] :
         std::vector<std::pair<QString, QString>>{{"../../x", "/d/x"},
                                                  {"C:\\evil\\a.mid", "/d/a.mid"},
                                                  {"..", "/d/file"},
                                                  {"Утро.mid", "/d/Утро.mid"}}) {
        EXPECT_EQ(phonefs::ui::LocalTarget("/d", name), target) << name.toStdString();
    }
}

}  // namespace
}  // namespace hd::app
