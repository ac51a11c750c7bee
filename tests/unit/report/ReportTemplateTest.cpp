/*
 * Tests the report layer from quoting to whole reports. QuoteForReport and UnquoteReportString
 * form the string syntax that template variables use. ReportTemplate::Parse builds a template from
 * comment markers for variables, bands and a footer, and ExpandBody and ExpandFooter fill it from
 * a ReportData of linked table data sets. SetReportVariables and ReportTitle take their texts from
 * a language source and set nothing when no language is loaded. PrepareReport checks the source's
 * ready callback before it looks for a template, and the shipped templates must parse and give a
 * value to each variable the program sets.
 */
#include "report/ReportKind.h"
#include "report/ReportRunner.h"
#include "report/ReportTemplate.h"
#include "report/TableDataSet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>

namespace hd::report {
namespace {

// Each quoted form wraps the text in apostrophes and doubles any apostrophe inside, so "''"
// becomes six apostrophes and "" becomes a bare pair; unquoting reverses this exactly.
TEST(QuoteForReport, DoublesApostrophesAndRoundTrips) {
    const struct {
        const char* text;
        const char* quoted;
    } cases[] = {{"Страница", "'Страница'"}, {"O'Brien", "'O''Brien'"}, {"''", "''''''"}, {"", "''"}};
    for (const auto& c : cases) {
        EXPECT_EQ(QuoteForReport(QString::fromUtf8(c.text)), QString::fromUtf8(c.quoted));
        EXPECT_EQ(UnquoteReportString(QString::fromUtf8(c.quoted)), QString::fromUtf8(c.text));
    }
    // Text without surrounding apostrophes comes back from UnquoteReportString unchanged.
    EXPECT_EQ(UnquoteReportString("plain"), "plain");
}

// A fake text source whose loaded flag drives LanguageLoaded; a number with no entry comes back as
// "#" and the number, so a test can see which text was asked for.
class Texts : public base::TextSource {
public:
    bool LanguageLoaded() const override { return loaded; }
    std::string LangText(int n) const override {
        const auto it = texts.find(n);
        return it == texts.end() ? "#" + std::to_string(n) : it->second;
    }
    bool loaded = true;
    std::map<int, std::string> texts;
};

// Three contacts with numbers linked to them by ID: contact 1 has two numbers, contact 2 has one
// and contact 3 has none, and two of the three have MediaType 1.
ReportData PhonebookData() {
    ReportData data;
    auto contacts = std::make_shared<TableDataSet>(QStringList{"ID", "Name", "MediaType"});
    contacts->AddRow({"1", "Иванов <Иван> & Co", "1"});
    contacts->AddRow({"2", "Мама", "0"});
    contacts->AddRow({"3", "Пустой", "1"});
    auto numbers = std::make_shared<TableDataSet>(QStringList{"ID", "Num", "Type"});
    numbers->AddRow({"1", "+79031112233", "0"});
    numbers->AddRow({"2", "+79161234501", "0"});
    numbers->AddRow({"1", "ivan@example.org", "3"});
    data.AddDataSet("frPhonebook", contacts);
    data.AddDataSet("frNumbers", numbers);
    data.LinkDetail("frNumbers", "frPhonebook", "ID", "ID");
    return data;
}

// [frPhonebook.#] gives the 1-based row number, names are HTML-escaped, and each detail band
// repeats only for the numbers whose ID matches the current contact. Type 0 maps to TypeMobile,
// which the template defines as 'Mob', so its value is printed; TypeEMail has no value, so its
// bare name is printed. Count gives 3 rows, or 2 with the MediaType=1 condition, while an unknown
// name or a band field used outside its band stays as literal text.
TEST(ReportTemplate, BandsRepeatAndDetailRowsFollowTheirMaster) {
    const auto t = ReportTemplate::Parse(
        "<!--var TypeMobile = 'Mob'-->"
        "<!--band frPhonebook-->{[frPhonebook.#]:[frPhonebook.Name]"
        "<!--band frNumbers-->([frNumbers.Type|0=TypeMobile|3=TypeEMail|*=?] [frNumbers.Num])<!--end frNumbers-->}"
        "<!--end frPhonebook-->"
        " total [Count(frPhonebook)] phone [Count(frPhonebook.MediaType=1)] [Unknown] [frPhonebook.Name]");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ExpandBody(PhonebookData()),
              "{1:Иванов &lt;Иван&gt; &amp; Co(Mob +79031112233)(TypeEMail ivan@example.org)}"
              "{2:Мама(Mob +79161234501)}{3:Пустой} total 3 phone 2 [Unknown] [frPhonebook.Name]");
}

// The template's own value 'Page' fills [PageName]. [Page] and [Pages] are left alone in the body
// and filled only in the footer, here page 2 of 5. A value set on the data replaces the
// template's, is unquoted, and is then HTML-escaped.
TEST(ReportTemplate, ProgramVariablesReplaceTheTemplatesAndAreEscaped) {
    const auto t = ReportTemplate::Parse("<!--var PageName = 'Page'--><p>[PageName] [Page]</p>"
                                         "<!--footer-->[PageName] [Page]/[Pages]<!--end footer-->");
    ASSERT_TRUE(t);
    ReportData data;
    EXPECT_EQ(t->ExpandBody(data), "<p>Page [Page]</p>");
    EXPECT_EQ(t->ExpandFooter(data, 2, 5), "Page 2/5");
    data.SetVariable("PageName", QuoteForReport("O'Neil <b>"));
    EXPECT_EQ(t->ExpandBody(data), "<p>O'Neil &lt;b&gt; [Page]</p>");
}

// Parse gives no template for empty text, a body made only of variables, an unclosed band or
// footer, an end with no band or with the wrong name, two footers, or a data set's band nested
// inside its own band, whether directly or through another band.
TEST(ReportTemplate, MalformedOrEmptyTemplatesHaveNoPages) {
    for (const char* text : {"", "  \n <!--var A = 'x'-->\n", "<!--band A-->x", "x<!--end A-->",
                             "<!--band A-->x<!--end B-->", "<!--footer-->x", "<!--footer-->a<!--end footer--><!--footer-->b<!--end footer-->",
                             // A set's band inside its own band: rows to the power of the depth.
                             "<!--band A--><!--band A-->x<!--end A--><!--end A-->",
                             "<!--band A--><!--band B--><!--band A-->x<!--end A--><!--end B--><!--end A-->"}) {
        EXPECT_FALSE(ReportTemplate::Parse(text)) << text;
    }
}

// Each text is stored quoted, so "O'Mobile" becomes 'O''Mobile', and the phonebook kind sets 12
// variables. With no language loaded no variable is set, and the title comes from the built-in
// text or from the default the caller passes.
TEST(ReportVariables, SetOnlyWithALanguageAndQuoted) {
    Texts texts;
    texts.texts = {{411, "Page"}, {15, "Phone book"}, {79, "O'Mobile"}};
    ReportData data;
    SetReportVariables(data, ReportKind::Phonebook, texts);
    EXPECT_EQ(data.Variables().value("TypeMobile"), "'O''Mobile'");
    EXPECT_EQ(data.Variables().value("PageName"), "'Page'");
    EXPECT_EQ(data.Variables().size(), 12);
    EXPECT_EQ(ReportTitle(ReportKind::Phonebook, texts), "Phone book");

    texts.loaded = false;
    ReportData none;
    SetReportVariables(none, ReportKind::CallHistory, texts);
    EXPECT_TRUE(none.Variables().isEmpty());
    EXPECT_EQ(ReportTitle(ReportKind::Messages, texts), "Сообщения");
    EXPECT_EQ(ReportTitle(ReportKind::CallHistory, texts, "Calls"), "Calls");
}

// When the ready callback is false the fill callback never runs and nothing is shown. When it is
// true but the template file is absent, one error message names the full path that was expected,
// built from the folder and the kind.
TEST(PrepareReport, NothingToReportOrAMissingTemplate) {
    QTemporaryDir dir;
    base::BuiltInTexts texts;
    base::ScriptedPrompter prompter;
    ReportDocument document;
    bool filled = false;
    ReportSource source{ReportKind::Schedule, [] { return false; }, [&filled](ReportData&) { filled = true; }};
    EXPECT_EQ(PrepareReport(source, dir.path(), "t", texts, prompter, document), kNothingToReport);
    EXPECT_FALSE(filled);
    EXPECT_TRUE(prompter.shown.empty());

    source.ready = [] { return true; };
    EXPECT_EQ(PrepareReport(source, dir.path(), "t", texts, prompter, document), 12);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_NE(prompter.shown[0].text.find((dir.path() + "/Schedule.frf").toStdString()), std::string::npos);
    EXPECT_EQ(prompter.shown[0].icon, base::MessageIcon::Error);

    // A template that exists but holds no body is refused the same way.
    QFile empty(dir.filePath("Schedule.frf"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("<!--var A = 'x'-->\n");
    empty.close();
    EXPECT_EQ(PrepareReport(source, dir.path(), "t", texts, prompter, document), 12);
}

// For each kind, its shipped template must parse, hold a band marker for every data set the kind
// fills, and declare each variable of KindInfo with a value of its own.
TEST(ShippedTemplates, ParseAndUseTheirDataSets) {
    const std::pair<ReportKind, QStringList> expected[] = {
        {ReportKind::Phonebook, {"frPhonebook", "frNumbers"}},
        {ReportKind::Messages, {"frSMSData"}},
        {ReportKind::Schedule, {"frSchedule"}},
        {ReportKind::CallHistory, {"frCallHistory"}},
    };
    for (const auto& [kind, sets] : expected) {
        const QString path = TemplatePath(HD_REPORTS_DIR, kind);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        const auto t = ReportTemplate::Parse(text);
        ASSERT_TRUE(t) << path.toStdString();
        for (const QString& set : sets) EXPECT_TRUE(text.contains("<!--band " + set + "-->")) << set.toStdString();
        // Every variable the program sets has a value of its own in the template.
        for (const ReportVariable& v : KindInfo(kind).variables) {
            EXPECT_TRUE(t->Variables().contains(v.name)) << path.toStdString() << " " << v.name;
        }
    }
}

}  // namespace
}  // namespace hd::report
