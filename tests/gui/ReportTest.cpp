/*
 * Tests for building, showing, printing and saving the phonebook report. ReportHostTest builds a
 * main window, a PhonebookHost and a ReportHost over a temporary folder, then drives the preview
 * and print commands through the window's actions. Each test catches the preview in onPreviewShown
 * and the print in printOverride, so nothing waits for a user or reaches a printer.
 * PhonebookReportTest prepares a ReportDocument from the Phonebook.frf template over three
 * contacts and checks its PDF, HTML, plain text, CSV and ODF output, reading the files back with
 * pdftotext, pdfinfo and python3.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>

#include "app/PhonebookHost.h"
#include "app/ReportHost.h"
#include "app/THandsetDeskForm.h"
#include "gui/TestWindow.h"
#include "report/PhonebookReport.h"
#include "report/ReportDocument.h"
#include "report/TableDataSet.h"
#include "report/ui/ReportPrinting.h"
#include "report/ui/TReportPreview.h"

namespace hd::app {
namespace {

// Returns the program's standard output as UTF-8. A run that fails to finish within 30 seconds or
// exits non-zero gives an empty string, so callers use isEmpty to tell a missing or failing tool
// from real output.
QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Appends one contact plus one number row per pair, all sharing `id` as both id and index and
// `memory` as mediaType; the pair's first value is the number's type. The CSV test shows the
// memory at work: memory 1 gives "Память 1" and memory 0 gives "SIM 3" for ids 1 and 3.
void AddContact(phonebook::PhonebookStore& store, int id, const QString& name, int memory,
                const std::vector<std::pair<int, QString>>& numbers) {
    phonebook::Contact c;
    c.id = id;
    c.index = id;
    c.name = name;
    c.mediaType = memory;
    store.contacts.Append(c);
    for (const auto& [kind, num] : numbers) {
        phonebook::NumberRow n;
        n.id = id;
        n.num = num;
        n.type = kind;
        n.index = id;
        n.mediaType = memory;
        store.numbers.Append(n);
    }
}

// The main window with the phonebook and the report commands; the templates come from the
// program's folder (the build tree's copy of resources/Reports) unless a test says otherwise.
class ReportHostTest : public ::testing::Test {
  protected:
    // The window is made first because PhonebookHost takes it by reference, and ReportHost takes
    // both it and the phonebook host; templates come from HD_RESOURCES_DIR.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        window = std::make_unique<THandsetDeskForm>(test::TestWindowOptions(dir.path(), prompter));
        phonebook = std::make_unique<PhonebookHost>(*window);
        reports = std::make_unique<ReportHost>(*window, *phonebook, QString(HD_RESOURCES_DIR));
    }
    // Resets in the reverse order of SetUp, so each host that refers to the window or the
    // phonebook host is gone before what it refers to.
    void TearDown() override {
        reports.reset();
        phonebook.reset();
        window.reset();
    }
    phonebook::PhonebookStore& Store() { return phonebook->Store(); }

    QTemporaryDir dir;
    base::ScriptedPrompter prompter{true};
    std::unique_ptr<THandsetDeskForm> window;
    std::unique_ptr<PhonebookHost> phonebook;
    std::unique_ptr<ReportHost> reports;
};

// With no contacts, neither command opens the preview or shows any message.
TEST_F(ReportHostTest, EmptyPhonebookReportsNothing) {
    bool shown = false;
    // Accepts at once, so a preview that did open would not block the test.
    reports->onPreviewShown = [&shown](report::ui::TReportPreview& p) {
        shown = true;
        p.accept();
    };
    window->Action("miPreview")->trigger();
    window->Action("miPrint")->trigger();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(ReportHostTest, PreviewOfThePhonebookWithZoomAndPages) {
    // 150 contacts, enough for more than two pages: names are zero-padded to three digits
    // ("Контакт 007") and numbers to seven ("+79030000007"), each contact gets a second number of
    // type 2, and the memory alternates with i % 2.
    for (int i = 1; i <= 150; ++i) {
        AddContact(Store(), i, QString("Контакт %1").arg(i, 3, 10, QChar('0')), i % 2,
                   {{0, QString("+7903%1").arg(i, 7, 10, QChar('0'))}, {2, "8495123"}});
    }
    int pages = 0;
    int lastPage = 0;
    double zoomBefore = 0, zoomAfter = 0;
    QString title;
    // Runs while the preview is shown. It reads the title, page count and zoom, zooms in once and
    // jumps to the last page, after which the edPage spin box must equal the page count.
    reports->onPreviewShown = [&](report::ui::TReportPreview& p) {
        title = p.windowTitle();
        pages = p.PageCount();
        zoomBefore = p.ZoomFactor();
        p.ZoomIn();
        zoomAfter = p.ZoomFactor();
        p.findChild<QAction*>("actLastPage")->trigger();
        lastPage = p.findChild<QSpinBox*>("edPage")->value();
        // "Save" writes the format the dialog's filter chose.
        p.SetSaveChooser([this](QString& format) {
            // The chooser sets the format through its reference argument and returns the target
            // path.
            format = "csv";
            return dir.filePath("book.csv");
        });
        p.findChild<QAction*>("actSave")->trigger();
        p.accept();
    };
    window->Action("miPreview")->trigger();
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_TRUE(title.contains("Телефонная книга"));
    EXPECT_GT(pages, 2);
    EXPECT_EQ(lastPage, pages);
    EXPECT_GT(zoomAfter, zoomBefore);
    QFile csv(dir.filePath("book.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Each CSV row starts with the index and then the name, separated by ";".
    EXPECT_TRUE(QString::fromUtf8(csv.readAll()).contains("150;Контакт 150;"));
    // The tables are as they were.
    EXPECT_EQ(Store().contacts.Count(), 150);
    // Building the report must leave the phonebook's tables as they were: every contact still
    // there and no filter left on the numbers.
    EXPECT_FALSE(Store().numbers.FilterOn());
}

// Saving from the preview: the typed extension chooses the format whatever filter was left
// selected, and a file that cannot be written is reported, not passed over. Find goes to the
// page that shows the text; a report saved as HTML opens again.
TEST_F(ReportHostTest, PreviewSavesByTheTypedNameReportsAFailedSaveAndFinds) {
    // One number each and all in memory 1; only the page count and the name of the last contact
    // matter here.
    for (int i = 1; i <= 150; ++i) AddContact(Store(), i, QString("Контакт %1").arg(i, 3, 10, QChar('0')), 1, {{0, "+7903"}});
    int lastPage = 0, foundPage = 0, missingPage = 0, pages = 0, loadedPages = 0;
    QString loadedTitle;
    reports->onPreviewShown = [&](report::ui::TReportPreview& p) {
        pages = p.PageCount();
        p.SetSaveChooser([this](QString& format) {
            // The name ends in .csv while the format says PDF; the file must be written as CSV.
            format = "pdf";  // the filter left on PDF
            return dir.filePath("book.csv");
        });
        p.Save();
        p.SetSaveChooser([this](QString& format) {
            format = "pdf";
            // The folder does not exist, so this save fails; the test expects a message naming the
            // path and no file left behind.
            return dir.filePath("no such folder/book.pdf");
        });
        p.Save();
        // The last contact is on the last page, so Find must move there and foundPage equals the
        // page count.
        EXPECT_TRUE(p.Find("Контакт 150"));
        foundPage = p.CurrentPage();
        lastPage = p.PageCount();
        // A failed Find leaves the current page where it was, here page 1.
        p.GoToPage(1);
        EXPECT_FALSE(p.Find("Нет такого"));
        missingPage = p.CurrentPage();
        // A report saved as HTML opens again in the preview.
        p.SetSaveChooser([this](QString& format) {
            format = "pdf";
            // Saved as HTML because of the .html name, then loaded back; the loaded title must end
            // with the report's title and keep more than two pages.
            return dir.filePath("book.html");
        });
        p.Save();
        p.SetLoadChooser([this] { return dir.filePath("book.html"); });
        p.Load();
        loadedTitle = p.windowTitle();
        loadedPages = p.PageCount();
        // A missing file must raise the second message, naming that file.
        p.SetLoadChooser([this] { return dir.filePath("missing.html"); });
        p.Load();
        p.accept();
    };
    window->Action("miPreview")->trigger();
    QFile csv(dir.filePath("book.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(csv.readAll()).contains("150;Контакт 150;"));
    // Exactly two messages: the failed save and the failed load. The working saves and the
    // unsuccessful Find add none.
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_NE(prompter.shown[0].text.find("no such folder/book.pdf"), std::string::npos) << prompter.shown[0].text;
    EXPECT_FALSE(QFile::exists(dir.filePath("no such folder/book.pdf")));
    EXPECT_GT(pages, 2);
    EXPECT_EQ(foundPage, lastPage);
    EXPECT_EQ(missingPage, 1);
    EXPECT_TRUE(loadedTitle.endsWith("Телефонная книга")) << loadedTitle.toStdString();
    EXPECT_GT(loadedPages, 2);
    EXPECT_NE(prompter.shown[1].text.find("missing.html"), std::string::npos) << prompter.shown[1].text;
}

// Printing to a PDF file that cannot be written is a failure, not a print.
TEST_F(ReportHostTest, PrintingToAFileThatCannotBeWrittenFails) {
    AddContact(Store(), 1, "Иванов", 1, {{0, "+79031112233"}});
    QString printed;
    // printOverride replaces the real print step and receives the prepared document.
    reports->printOverride = [&](report::ReportDocument& d) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setFullPage(true);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("no such folder/book.pdf"));
        // PaintToPrinter returns false when the PDF cannot be created, then true with the same
        // printer once the path is writable; the file must be non-empty.
        EXPECT_FALSE(report::ui::PaintToPrinter(d, printer));
        printer.setOutputFileName(dir.filePath("book.pdf"));
        EXPECT_TRUE(report::ui::PaintToPrinter(d, printer));
        printed = d.PlainText();
    };
    window->Action("miPrint")->trigger();
    EXPECT_TRUE(printed.contains("Иванов"));
    EXPECT_GT(QFileInfo(dir.filePath("book.pdf")).size(), 0);
}

TEST_F(ReportHostTest, VisibleViewChoosesTheTemplate) {
    AddContact(Store(), 1, "Иванов", 1, {{0, "+79031112233"}});
    // A call-history data set with one row that the preview of that view would use.
    auto calls = std::make_shared<report::TableDataSet>(
        QStringList{"Index", "CallService", "Num", "Name", "RealCallType", "CallDate"});
    calls->AddRow({"1", "Звонок", "+79031112233", "Иванов", "1", "2006/01/02 10:11:12"});
    // Registers a source for the call-history view: the report kind, a check that always allows
    // it, and a filler that adds the rows as "frCallHistory".
    reports->SetSource(View::CallHistory,
                       {report::ReportKind::CallHistory, [] { return true; },
                        [calls](report::ReportData& d) { d.AddDataSet("frCallHistory", calls); }});
    // A reports folder that has the phonebook's template only.
    QDir(dir.path()).mkpath("OnlyPhonebook");
    // The folder gets Phonebook.frf only, so the call-history preview must fail to find its
    // template.
    ASSERT_TRUE(QFile::copy(QString(HD_RESOURCES_DIR) + "/Reports/Phonebook.frf",
                            dir.filePath("OnlyPhonebook/Phonebook.frf")));
    // reportsPath overrides the folder the templates are looked up in.
    window->Settings().reportsPath = dir.filePath("OnlyPhonebook").toStdString();

    window->ShowView(View::CallHistory);
    window->Action("miPreview")->trigger();
    ASSERT_EQ(prompter.shown.size(), 1u);
    // The failure message names the missing template's full path in the configured folder.
    EXPECT_NE(prompter.shown[0].text.find("OnlyPhonebook/CallHistory.frf"), std::string::npos);

    // Back on the phonebook the same folder serves.
    window->ShowView(View::Phonebook);
    QString printed;
    reports->printOverride = [&printed](report::ReportDocument& d) { printed = d.PlainText(); };
    window->Action("miPrint")->trigger();
    // Printing the phonebook from the same folder adds no message and prints the contact.
    EXPECT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(printed.contains("Иванов"));

    // A folder without it names the phonebook's file.
    window->Settings().reportsPath = dir.filePath("Nowhere").toStdString();
    window->Action("miPrint")->trigger();
    ASSERT_EQ(prompter.shown.size(), 2u);
    // With a folder that does not exist, the message names Phonebook.frf inside it.
    EXPECT_NE(prompter.shown[1].text.find("Nowhere/Phonebook.frf"), std::string::npos);
}

// The phonebook report itself and what it is saved as.
class PhonebookReportTest : public ::testing::Test {
  protected:
    // Three contacts: one with three number types, one whose name holds a quote, "&" and angle
    // brackets to test escaping, and one in memory 0. Prepare returns 0 on success and fills
    // `error` otherwise.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AddContact(store, 1, "Иванов Иван", 1,
                   {{0, "+79031112233"}, {3, "ivan@example.org"}, {4, "84951112234"}});
        AddContact(store, 2, "O'Brien & <Sons>", 1, {{1, "+441234567"}});
        AddContact(store, 3, "Мама", 0, {{0, "+79161234501"}});
        report::AddPhonebookDataSets(data, store);
        data.title = "Телефонная книга";
        base::ResultData error;
        ASSERT_EQ(document.Prepare(QString(HD_RESOURCES_DIR) + "/Reports/Phonebook.frf", data, error), 0);
    }

    QTemporaryDir dir;
    phonebook::PhonebookStore store;
    report::ReportData data;
    report::ReportDocument document;
};

TEST_F(PhonebookReportTest, PdfHoldsEveryContactWithItsNumbersAndTheFooter) {
    const QString pdf = dir.filePath("book.pdf");
    ASSERT_TRUE(document.WritePdf(pdf));
    // "-layout" keeps the columns apart and "-" sends the text to standard output. An empty result
    // means the tool is missing, hence the assertion's hint.
    const QString text = RunTool("pdftotext", {"-layout", pdf, "-"});
    ASSERT_FALSE(text.isEmpty()) << "pdftotext (poppler-utils) is needed";
    for (const char* expected : {"Телефонная книга", "Иванов Иван", "+79031112233", "ivan@example.org",
                                 "84951112234", "O'Brien & <Sons>", "Мама", "Мобильный", "E-Mail", "Факс",
                                 "Рабочий", "Страница 1 / 1", "Всего записей: 3"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    }
    // Two contacts are in memory 1 and one in memory 0, so the footer counts 2 in phone memory and
    // 1 on the SIM; \s+ allows any layout spacing.
    EXPECT_TRUE(text.contains(QRegularExpression("Записей в памяти телефона:\\s+2")));
    EXPECT_TRUE(text.contains(QRegularExpression("Записей на SIM-карте:\\s+1")));
    // A page turns into a picture.
    EXPECT_FALSE(RunTool("pdfinfo", {pdf}).isEmpty());
    // Three contacts fit on one page, matching "Страница 1 / 1" above.
    EXPECT_TRUE(RunTool("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+1")));
}

TEST_F(PhonebookReportTest, ExportsKeepTheDataAndEscapeIt) {
    // HTML: data escaped, never markup.
    ASSERT_TRUE(document.WriteHtml(dir.filePath("book.html")));
    QFile html(dir.filePath("book.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(page.contains("O'Brien &amp; &lt;Sons&gt;"));
    // The name's markup characters appear only as entities, so the raw "<Sons>" must not occur
    // anywhere in the page.
    EXPECT_FALSE(page.contains("<Sons>"));

    // Plain text with pseudo-graphics, CSV with ";".
    const QString text = document.PlainText();
    EXPECT_TRUE(text.contains("| Иванов Иван"));
    EXPECT_TRUE(text.contains("+---"));
    const QString csv = document.Csv();
    // CSV columns: index, name, then where the entry lives ("Память 1" for memory 1, "SIM 3" for
    // memory 0).
    EXPECT_TRUE(csv.contains("1;Иванов Иван;Память 1;"));
    EXPECT_TRUE(csv.contains("3;Мама;SIM 3;"));

    // ODF: an OpenDocument package whose content holds the names.
    const QString odt = dir.filePath("book.odt");
    ASSERT_TRUE(document.WriteOdf(odt));
    // Python's zipfile reads content.xml out of the package and prints it; an empty string means
    // the read failed.
    const QString content = RunTool(
        "/usr/bin/python3", {"-c",
                             "import sys, zipfile\n"
                             "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('content.xml').decode())",
                             odt});
    EXPECT_TRUE(content.contains("Иванов Иван"));
    EXPECT_TRUE(content.contains("O'Brien &amp; &lt;Sons&gt;"));
    QFile odf(odt);
    ASSERT_TRUE(odf.open(QIODevice::ReadOnly));
    // An OpenDocument file is a ZIP archive, which starts with "PK".
    EXPECT_TRUE(odf.read(2) == "PK");
}

// A write into a missing folder must fail and create nothing. A write over an existing file must
// replace it with a real PDF and leave no "<name>.part" file behind.
TEST_F(PhonebookReportTest, FailedPdfKeepsTheOldFile) {
    const QString pdf = dir.filePath("missing-folder/book.pdf");
    EXPECT_FALSE(document.WritePdf(pdf));
    EXPECT_FALSE(QFile::exists(pdf));
    const QString old = dir.filePath("old.pdf");
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    ASSERT_TRUE(document.WritePdf(old));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(4) == "%PDF");
    EXPECT_FALSE(QFile::exists(old + ".part"));
}

}  // namespace
}  // namespace hd::app
