// The HTML page, the CSV and the Android backup XML, read back by Python's own parsers.
#include "base/TextSource.h"
#include "messages/MessageExport.h"
#include "base/qt/CsvField.h"
#include "messages/MessageJoining.h"
#include "messages/SmsDate.h"
#include "support/SimProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace hd::messages {
namespace {

// Builds a stored message. Memory 1 shows as ME with mem_icon and memory 0 as SIM with sim_icon,
// as the exports below show.
SmsRow Row(int memory, int index, const char* status, const char* num, const char* date, const QString& body,
           const char* name = "") {
    SmsRow r;
    r.mediaType = memory;
    r.index = index;
    r.status = QString::fromUtf8(status);
    r.num = QString::fromUtf8(num);
    r.smsDate = QString::fromUtf8(date);
    r.body = body;
    r.name = QString::fromUtf8(name);
    return r;
}

// One part of a three-part EMS message with reference 42 from a named sender. Rows sharing partId
// are joined by the CSV and XML exports.
SmsRow Part(int index, int no, int total, const QString& body) {
    SmsRow r = Row(1, index, "REC READ", "+79262223344", "06/06/01,12:00:05+12", body, "Анна");
    r.partId = 42;
    r.partNo = no;
    r.partTotal = total;
    r.isEms = true;
    r.smsFlags = 68;
    return r;
}

const QString kMarkup = QStringLiteral("<b>bold</b> & \"quoted\" 'single' <script>x</script>");

class Exports : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Six rows in all: a handset message whose text and name contain markup; parts 3 and 1 of
        // the split message, appended out of order with part 2 missing; a draft with CR LF and an
        // emoji but no number or date; a SIM message with a negative zone; and a dateless sent SIM
        // message.
        sms.Append(Row(1, 1, "REC READ", "+79161234501", "07/05/12,10:15:30+12", kMarkup, "Мама <Дом>"));
        sms.Append(Part(3, 3, 3, QStringLiteral("третья.")));
        sms.Append(Part(4, 1, 3, QStringLiteral("Первая, ")));
        sms.Append(Row(1, 5, "STO UNSENT", "", "", QStringLiteral("Черновик,\r\nв две строки 😀")));
        sms.Append(Row(0, 1, "REC UNREAD", "+79161234502", "05/12/31,23:59:00-08", QStringLiteral("SIM text")));
        sms.Append(Row(0, 2, "STO SENT", "+79161234502", "", QStringLiteral("Sent from SIM")));
    }

    // Writes the script into the temporary folder, runs it with python3 on the file and parses its
    // standard output as JSON. A non-zero exit fails the test and prints that output.
    nlohmann::json Python(const char* script, const QString& file) {
        const std::string path = dir.filePath("read.py").toStdString();
        std::ofstream(path) << script;
        const auto result = test::RunProgram({"/usr/bin/python3", path, file.toStdString()});
        EXPECT_EQ(result.status, 0) << result.out;
        return nlohmann::json::parse(result.out);
    }

    QTemporaryDir dir;
    SMSData sms;
    base::BuiltInTexts texts;
};

// Collects the page title, every tag name seen, and the text of each table cell, adding an
// [img:src] mark for each picture inside a cell.
constexpr const char* kHtmlReader = R"(
import html.parser, json, sys
class P(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(); self.cells = []; self.inside = False; self.tags = []; self.title = ""; self.t = False
    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        if tag == "td": self.cells.append("")
        if tag == "img": self.cells[-1] += "[img:" + dict(attrs)["src"] + "]"
        if tag == "title": self.t = True
    def handle_endtag(self, tag):
        if tag == "title": self.t = False
    def handle_data(self, data):
        if self.t: self.title += data
        elif self.cells: self.cells[-1] += data
p = P()
p.feed(open(sys.argv[1], encoding="utf-8").read())
print(json.dumps({"title": p.title, "cells": [c.strip() for c in p.cells], "tags": sorted(set(p.tags))}))
)";

TEST_F(Exports, HtmlShowsMarkupAsTextAndOnlyFilteredRows) {
    const QString page = dir.filePath("out.html");
    ASSERT_EQ(ExportMessagesToHtml(sms, page, texts), 0);
    auto parsed = Python(kHtmlReader, page);
    EXPECT_EQ(parsed.at("title"), "SMS");
    // No element of the message became markup.
    for (const auto& tag : parsed.at("tags")) {
        EXPECT_NE(tag, "b");
        EXPECT_NE(tag, "script");
    }
    const auto& cells = parsed.at("cells");
    // The title's cell and the two of the number/name caption, then six cells per row.
    ASSERT_EQ(cells.size(), 3u + 6 * 6);
    // Each row has six cells: memory icon, index, status, number with name, date, text.
    EXPECT_EQ(cells[3], "[img:mem_icon.bmp]");
    EXPECT_EQ(cells[4], "1");
    EXPECT_EQ(cells[5], "REC READ");
    EXPECT_EQ(cells[7], "07/05/12,10:15:30+12");
    EXPECT_EQ(cells[8], kMarkup.toStdString());
    EXPECT_NE(cells[6].get<std::string>().find("Мама <Дом>"), std::string::npos);
    // The fifth row is the first SIM row and gets the SIM icon.
    EXPECT_EQ(cells[3 + 6 * 4], "[img:sim_icon.bmp]");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("mem_icon.bmp")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("sim_icon.bmp")));

    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A literal percent sign in the page must not come out doubled.
    EXPECT_TRUE(bytes.contains("width=\"100%\""));
    EXPECT_FALSE(bytes.contains("100%%"));
    EXPECT_TRUE(bytes.endsWith("</html>\r\n"));
    file.close();

    // The SIM filter: only SIM rows, and a second export replaces the first.
    sms.SetMessageMemoryFilter(true, 0);
    // After the SIM filter only the two SIM rows remain, and the export overwrites the same page.
    ASSERT_EQ(ExportMessagesToHtml(sms, page, texts), 0);
    parsed = Python(kHtmlReader, page);
    EXPECT_EQ(parsed.at("cells").size(), 3u + 6 * 2);
    EXPECT_EQ(parsed.at("cells")[8], "SIM text");
    EXPECT_EQ(parsed.at("cells")[6], "+79161234502");  // no name: the filler renders as nothing
}

constexpr const char* kCsvReader = R"(
import csv, json, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    print(json.dumps(list(csv.reader(f))))
)";

TEST_F(Exports, CsvJoinsPartsAndKeepsTexts) {
    const QString path = dir.filePath("out.csv");
    ASSERT_EQ(ExportMessagesToCsv(sms, path), 0);
    const auto rows = Python(kCsvReader, path);
    ASSERT_EQ(rows.size(), 6u);  // header and five messages
    EXPECT_EQ(rows[0], nlohmann::json({"memory", "index", "status", "number", "name", "date", "text"}));
    // Memory 1 shows as ME. The number keeps an apostrophe against spreadsheet formulas. The zone
    // +12 counts quarter hours, so it becomes +03:00.
    EXPECT_EQ(rows[1], nlohmann::json({"ME", "1", "REC READ", "'+79161234501", "Мама <Дом>", "2007-05-12T10:15:30+03:00",
                                       kMarkup.toStdString()}));
    EXPECT_EQ(rows[2][1], "4");
    // The two stored parts become one message under part 1's index 4, with the missing-part mark
    // where part 2 belongs.
    EXPECT_EQ(rows[2][6], "Первая, " + MissingPartMark(2).toStdString() + "третья.");
    EXPECT_EQ(rows[3][6], "Черновик,\r\nв две строки 😀");
    // The draft has no date, so the field stays empty.
    EXPECT_EQ(rows[3][5], "");
    // Zone -08 is minus eight quarter hours, that is -02:00, and the date keeps its local time.
    EXPECT_EQ(rows[4][5], "2005-12-31T23:59:00-02:00");
}

// Fields a spreadsheet would run as formulas keep a leading apostrophe and stay text.
TEST(CsvFieldTest, GuardsFormulasAndQuotes) {
    // A leading =, +, - or @ gets an apostrophe and the field is quoted. Embedded quotes are
    // doubled. A separator or line break also forces quotes. An = not at the start, and an empty
    // field, are left as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+79161234501", "\"'+79161234501\""},
        {"-5", "\"'-5\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"a,b", "\"a,b\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"", ""},
        {"x=1", "x=1"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(base::CsvField(QString::fromUtf8(in)).toStdString(), out) << in;
    // The second argument is the separator: with ';' a semicolon forces quotes and a comma does
    // not.
    EXPECT_EQ(base::CsvField(QStringLiteral("a;b"), QLatin1Char(';')).toStdString(), "\"a;b\"");
    EXPECT_EQ(base::CsvField(QStringLiteral("a,b"), QLatin1Char(';')).toStdString(), "a,b");
}

constexpr const char* kXmlReader = R"(
import json, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(json.dumps({"tag": root.tag, "count": root.get("count"), "sms": [dict(e.attrib) for e in root]}))
)";

TEST_F(Exports, AndroidBackupXml) {
    // Adding part 2 completes the split message, so its body comes out whole, with no missing-part
    // mark.
    sms.Append(Part(5, 2, 3, QStringLiteral("вторая, ")));
    const QString path = dir.filePath("sms.xml");
    ASSERT_EQ(ExportMessagesToAndroidXml(sms, path), 0);
    const auto xml = Python(kXmlReader, path);
    EXPECT_EQ(xml.at("tag"), "smses");
    // Five messages, because the three parts count once.
    EXPECT_EQ(xml.at("count"), "5");
    const auto& list = xml.at("sms");
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].at("address"), "+79161234501");
    EXPECT_EQ(list[0].at("body"), kMarkup.toStdString());
    EXPECT_EQ(list[0].at("date"), "1178954130000");  // 2007-05-12 07:15:30 UTC
    // Type 1 is received, 2 sent and 3 the draft. read is 1 for REC READ and 0 for REC UNREAD.
    EXPECT_EQ(list[0].at("type"), "1");
    EXPECT_EQ(list[0].at("read"), "1");
    EXPECT_EQ(list[1].at("body"), "Первая, вторая, третья.");  // every part present: one message
    EXPECT_EQ(list[2].at("type"), "3");
    EXPECT_EQ(list[2].at("body"), "Черновик,\r\nв две строки 😀");
    EXPECT_EQ(list[3].at("read"), "0");
    EXPECT_EQ(list[3].at("date"), "1136080740000");  // 2006-01-01 01:59:00 UTC
    EXPECT_EQ(list[4].at("type"), "2");
}

// Sent and draft messages carry no time stamp: they get the time of reading, not 1970. Delivery
// reports are no messages of the backup and are counted instead.
TEST_F(Exports, AndroidBackupDatesAndDeliveryReports) {
    // A delivery report on the SIM, which the export must leave out and count.
    SmsRow report = Row(0, 3, "REC UNREAD", "+79166667788", "06/01/02,10:00:00+12", QStringLiteral("Delivered"));
    report.deliveryReport = true;
    sms.Append(report);
    const QString path = dir.filePath("sms.xml");
    const QDateTime readTime(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC);
    // Starting at -1 shows that the export wrote the count.
    int reports = -1;
    ASSERT_EQ(ExportMessagesToAndroidXml(sms, path, &reports, readTime), 0);
    EXPECT_EQ(reports, 1);
    const auto xml = Python(kXmlReader, path);
    // Still five, because the report is not written.
    EXPECT_EQ(xml.at("count"), "5");
    for (const auto& m : xml.at("sms")) {
        EXPECT_NE(m.at("body"), "Delivered");
        EXPECT_NE(m.at("date"), "0");
        // Every message that was not received gets the given reading time as its date.
        if (m.at("type") != "1") {
            EXPECT_EQ(m.at("date"), std::to_string(readTime.toMSecsSinceEpoch()));
        }
    }
}

// The page shows a message's line breaks; a page whose icons cannot be written is not written.
TEST_F(Exports, HtmlKeepsLineBreaksAndReportsFailedIcons) {
    const QString page = dir.filePath("out.html");
    ASSERT_EQ(ExportMessagesToHtml(sms, page, texts), 0);
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The draft's CR LF becomes <br> on the page.
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("Черновик,<br>в две строки")));
    file.close();
    // An icon's name taken by a folder: the icon cannot be written.
    QTemporaryDir other;
    ASSERT_TRUE(QDir(other.path()).mkdir(QStringLiteral("sim_icon.bmp")));
    const QString blocked = QDir(other.path()).filePath(QStringLiteral("out.html"));
    // The icon cannot be written, so the export returns 15 and leaves no page behind.
    EXPECT_EQ(ExportMessagesToHtml(sms, blocked, texts), 15);
    EXPECT_FALSE(QFileInfo::exists(blocked));
}

TEST(SmsDates, StampsAndZones) {
    // The zone suffix counts quarter hours, so +12 prints as +03:00. The two-digit years 07 and 99
    // map to 2007 and 1999.
    EXPECT_EQ(IsoDate(ParseSmsDate(QStringLiteral("07/05/12,10:15:30+12"))).toStdString(), "2007-05-12T10:15:30+03:00");
    // No zone means UTC, printed as Z.
    EXPECT_EQ(IsoDate(ParseSmsDate(QStringLiteral("99/01/02,03:04:05"))).toStdString(), "1999-01-02T03:04:05Z");
    // Month 13, an empty string and zone 99 all give an invalid date.
    EXPECT_FALSE(ParseSmsDate(QStringLiteral("07/13/12,10:15:30+12")).isValid());
    EXPECT_FALSE(ParseSmsDate(QStringLiteral("")).isValid());
    EXPECT_FALSE(ParseSmsDate(QStringLiteral("07/05/12,10:15:30+99")).isValid());
}

TEST(Joining, CountersFollowTheParts) {
    SMSData sms;
    SmsRow single = Row(1, 1, "REC READ", "+7", "", QStringLiteral("Привет"));
    single.flags = 8;
    sms.Append(single);
    auto joined = JoinMessage(sms, 0);
    EXPECT_EQ(joined.text.toStdString(), "Привет");
    // With flags 8 the six letters count as 12, two for each letter.
    EXPECT_EQ(joined.counter, 12);
    SmsRow hidden = Row(1, 2, "REC READ", "+7", "", QStringLiteral("[EMS]"));
    hidden.visible = false;
    hidden.isEms = true;
    hidden.rawData = QByteArray(30, 'x');
    sms.Append(hidden);
    joined = JoinMessage(sms, 1);
    // A hidden EMS row shows its text with a space on each side. Its counter is the size of its 30
    // raw octets, and its row index goes into emsRows.
    EXPECT_EQ(joined.text.toStdString(), " [EMS] ");
    EXPECT_EQ(joined.counter, 30);
    EXPECT_EQ(joined.emsRows, std::vector<int>{1});
}

}  // namespace
}  // namespace hd::messages
