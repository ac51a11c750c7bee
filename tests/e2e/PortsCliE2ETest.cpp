// handsetdesk-cli ports: the system's ports plus those given, and with --probe who answers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/SimProcess.h"

namespace hd::test {
namespace {

// Returns the first item whose "port" equals the given port, or nullptr if none does. Items
// without a "port" key read as an empty string. The pointer points into the list, so it is only
// valid while that list exists.
const nlohmann::json* Entry(const nlohmann::json& list, const std::string& port) {
    for (const auto& item : list) {
        if (item.value("port", "") == port) return &item;
    }
    return nullptr;
}

// Starts two simulators, one that answers and one started with --silent. They show the two results
// --probe can give for a port that is actually there.
TEST(PortsCli, ProbeReportsTheHandsetOnItsPtyAndNullForASilentOne) {
    SimProcess phone({"--model", "SGH-E700"});
    SimProcess silent({"--model", "SGH-E700", "--silent"});
    ASSERT_TRUE(phone.Started());
    ASSERT_TRUE(silent.Started());

    // Without --probe the extra pty is still listed. Its description is just its path, and the
    // entry has no "model" key at all.
    const RunResult listed = RunProgram({HD_CLI_PATH, "ports", "--also", phone.Path()});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const auto plain = nlohmann::json::parse(listed.out);
    ASSERT_TRUE(plain.is_array());
    const auto* entry = Entry(plain, phone.Path());
    ASSERT_NE(entry, nullptr) << listed.out;
    EXPECT_EQ(entry->value("description", ""), phone.Path());
    EXPECT_FALSE(entry->contains("model"));

    const RunResult probed =
        RunProgram({HD_CLI_PATH, "ports", "--probe", "--also", phone.Path(), "--also", silent.Path()});
    ASSERT_EQ(probed.status, 0) << probed.err;
    const auto list = nlohmann::json::parse(probed.out);
    const auto* answering = Entry(list, phone.Path());
    const auto* quiet = Entry(list, silent.Path());
    ASSERT_NE(answering, nullptr);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(answering->at("model"), "SGH-E700");
    EXPECT_TRUE(quiet->at("model").is_null());
    // With --probe every entry gets a "model" key, including system ports found on their own, even
    // where its value is null.
    for (const auto& item : list) EXPECT_TRUE(item.contains("model")) << item.dump();
    // The probe let both ports go: the handset still answers.
    const RunResult again = RunCli(phone, {"identify"});
    EXPECT_EQ(again.status, 0) << again.err;
}

// The simulator gives a valid model but NOKIA as its maker. The probe still reports null, so an
// answer to the model query is not enough on its own.
TEST(PortsCli, ForeignMakerIsNotASamsungHandset) {
    SimProcess other({"--model", "SGH-E700", "--manufacturer", "NOKIA"});
    ASSERT_TRUE(other.Started());
    const RunResult probed = RunProgram({HD_CLI_PATH, "ports", "--probe", "--also", other.Path()});
    ASSERT_EQ(probed.status, 0) << probed.err;
    const auto list = nlohmann::json::parse(probed.out);
    const auto* entry = Entry(list, other.Path());
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->at("model").is_null());
}

}  // namespace
}  // namespace hd::test
