// The command line's "sms" commands against the simulated phone of the demo data.
#include "support/SimFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

namespace hd::test {
namespace {

class SmsCli : public SimCliTest<> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        StartSim({"--model", "SGH-E700", "--data", HD_SOURCE_DIR "/resources/demo/phone.json"});
    }
};

TEST_F(SmsCli, ReadOpenSendDeleteAndExport) {
    auto read = Cli({"sms", "read", "--memory", "all"});
    ASSERT_EQ(read.status, 0);
    const auto parts = nlohmann::json::parse(read.out);
    ASSERT_EQ(parts.size(), 19u);
    EXPECT_EQ(parts[0].at("memory"), "ME");
    EXPECT_EQ(parts[0].at("body"), "С 8 Марта! Целую, мама");
    const auto& picture = parts[4];
    EXPECT_TRUE(picture.at("isEms").get<bool>());
    EXPECT_EQ(picture.at("body"), "Happy birthday!");
    EXPECT_EQ(picture.at("raw").get<std::string>().substr(0, 6), "231121");

    auto open = Cli({"sms", "open", "--memory", "ME", "--index", "4", "--names"});
    ASSERT_EQ(open.status, 0);
    const auto message = nlohmann::json::parse(open.out);
    EXPECT_EQ(message.at("parts"), nlohmann::json({3, 4}));
    EXPECT_EQ(message.at("missing"), nlohmann::json({2}));
    EXPECT_EQ(message.at("name"), "Петрова Анна");
    EXPECT_EQ(message.at("date"), "06/06/01,12:00:05+12");

    // No service centre: nothing sent, exit 11.
    EXPECT_EQ(Cli({"sms", "send", "--to", "+7903", "--text", "hi"}).status, 11);
    auto sent = Cli({"sms", "send", "--smsc", "+79168999100", "--store", "--memory", "SM", "--to", "+7903", "--text", "hi"});
    ASSERT_EQ(sent.status, 0);
    EXPECT_EQ(nlohmann::json::parse(sent.out).at("parts"), 1);

    auto del = Cli({"--yes", "sms", "delete", "--memory", "ME", "--index", "8"});
    ASSERT_EQ(del.status, 0);
    EXPECT_EQ(nlohmann::json::parse(del.out).at("deleted"), nlohmann::json({8, 9}));

    const std::string xml = dir.filePath("sms.xml").toStdString();
    const auto exported = Cli({"sms", "export", "--format", "android-xml", "--out", xml});
    ASSERT_EQ(exported.status, 0);
    EXPECT_EQ(nlohmann::json::parse(exported.out).at("deliveryReportsLeftOut"), 1);
    const auto check = RunProgram({"/usr/bin/python3", "-c",
                                   "import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
                                   "print(r.get('count'), len(r))",
                                   xml});
    ASSERT_EQ(check.status, 0);
    // 18 parts left; parts of one long message are one message, the delivery report is none.
    EXPECT_EQ(check.out, "13 13\n");
}

// Conversations: one per number, each message once with its parts joined, oldest first.
TEST_F(SmsCli, ThreadsGroupByNumberOldestFirst) {
    const auto read = Cli({"sms", "read", "--threads", "--names"});
    ASSERT_EQ(read.status, 0) << read.err;
    const auto threads = nlohmann::json::parse(read.out);
    ASSERT_TRUE(threads.is_array());
    std::set<std::string> numbers;
    bool joined = false;
    for (const auto& t : threads) {
        EXPECT_TRUE(numbers.insert(t.at("number").get<std::string>()).second) << t.at("number");
        std::string last;
        for (const auto& m : t.at("messages")) {
            if (m.at("text") == "Первая, третья." || m.at("missing") == nlohmann::json({2})) joined = true;
            const std::string date = m.at("date");
            if (date.empty()) continue;
            // "yy/MM/dd,hh:mm:ss": the demo's stamps share a zone and a century.
            EXPECT_LE(last, date.substr(0, 17)) << t.at("number");
            last = date.substr(0, 17);
        }
    }
    EXPECT_TRUE(joined);
    EXPECT_EQ(threads[0].contains("name"), true);
}

// A handset of message variant 4 sends a UCS2 part's header as 16-bit units: the part total is
// the element's own field, and an emoji stays one character.
TEST(SmsCliVariant4, LongUcs2MessagesJoinWithTheirEmoji) {
    SimProcess sim({"--model", "SGH-X120", "--data", HD_SOURCE_DIR "/resources/demo/phone.json"});
    ASSERT_TRUE(sim.Started());
    const auto read = RunCli(sim, {"sms", "read", "--memory", "ME"});
    ASSERT_EQ(read.status, 0) << read.err;
    int seen = 0;
    for (const auto& part : nlohmann::json::parse(read.out)) {
        if (part.at("index") == 15 || part.at("index") == 16) {
            EXPECT_EQ(part.at("parts"), 2) << part.dump();
            EXPECT_EQ(part.at("reference"), 33);
            ++seen;
        }
        if (part.at("index") == 4) {
            EXPECT_EQ(part.at("parts"), 3);
            EXPECT_EQ(part.at("body"), "В общем, всё отлично, скоро увидимся! 😀");
        }
    }
    EXPECT_EQ(seen, 2);
    const auto open = RunCli(sim, {"sms", "open", "--memory", "ME", "--index", "16"});
    ASSERT_EQ(open.status, 0) << open.err;
    EXPECT_EQ(nlohmann::json::parse(open.out).at("text"), "Длинное сообщение в UCS2: первая часть, вторая часть. ✓");
}

// Recipients: a number typed with blanks, dashes and parentheses is sent to its digits; one that
// cannot be dialled is refused with nothing sent, and "pdu submit" refuses it as well.
TEST_F(SmsCli, RecipientsAreNormalisedOrRefused) {
    auto sent = Cli({"sms", "send", "--smsc", "+79168999100", "--store", "--memory", "SM", "--to", "+7 (903) 111-22-33",
                     "--text", "hi"});
    ASSERT_EQ(sent.status, 0) << sent.err;
    const auto read = nlohmann::json::parse(Cli({"sms", "read", "--memory", "SM"}).out);
    bool found = false;
    for (const auto& part : read)
        if (part.at("status") == "STO UNSENT") found = part.at("number") == "+79031112233";
    EXPECT_TRUE(found);
    const auto bad = Cli({"sms", "send", "--smsc", "+79168999100", "--to", "Anna", "--text", "hi"});
    EXPECT_EQ(bad.status, 8);
    EXPECT_NE(bad.err.find("Anna"), std::string::npos);
    const auto pdu = RunProgram({HD_CLI_PATH, "pdu", "submit", "--to", "+7 903", "--smsc", "+7916", "--ud", "00"});
    EXPECT_EQ(pdu.status, 8);
    EXPECT_EQ(pdu.out, "");
}

TEST_F(SmsCli, DeleteAnsweredNoSaysItWasCancelled) {
    const auto del = Cli({"sms", "delete", "--memory", "ME", "--index", "8"});
    EXPECT_EQ(del.status, 10);
    EXPECT_NE(del.err.find("\"error\""), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(Cli({"sms", "read", "--memory", "all"}).out).size(), 19u);
}

// A handset that takes UCS2 as raw bytes in text mode: "К" (U+041A) and "Л" (U+041B) would put
// Ctrl-Z or Esc into the data. Such a message goes in PDU mode when the handset takes it, and is
// refused, naming the character, when it does not; nothing empty is stored.
TEST(SmsCliRawUcs2, TerminatorBytesGoInPduModeOrAreRefused) {
    QTemporaryDir dir;
    const std::string data = dir.filePath("phone.json").toStdString();
    std::ofstream(data) << R"({"messages": {"textModeOnly": true}})";
    SimProcess textOnly({"--model", "SGH-A800", "--data", data});
    ASSERT_TRUE(textOnly.Started());
    auto send = [](SimProcess& sim, const char* text) {
        return RunCli(sim, {"sms", "send", "--smsc", "+79168999100", "--store", "--to",
                           "+7903", "--text", text});
    };
    for (const char* text : {"Кот", "Лес"}) {
        const auto sent = send(textOnly, text);
        EXPECT_EQ(sent.status, 8) << text;
        EXPECT_NE(sent.err.find("U+041"), std::string::npos) << sent.err;
    }
    auto read = RunCli(textOnly, {"sms", "read", "--memory", "all"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(nlohmann::json::parse(read.out).size(), 0u);
    // Other Cyrillic letters still go in text mode.
    EXPECT_EQ(send(textOnly, "Мир").status, 0);

    SimProcess both({"--model", "SGH-A800"});
    ASSERT_TRUE(both.Started());
    ASSERT_EQ(send(both, "Кот и Лес").status, 0);
    read = RunCli(both, {"sms", "read", "--memory", "ME"});
    ASSERT_EQ(read.status, 0) << read.err;
    const auto parts = nlohmann::json::parse(read.out);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].at("body"), "Кот и Лес");
}

}  // namespace
}  // namespace hd::test
