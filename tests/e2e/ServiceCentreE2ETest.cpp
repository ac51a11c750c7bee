// The service centre number through the real serial code against the simulator.
#include "phone/ServiceCentreCommands.h"
#include "support/ClientSession.h"
#include "support/SimProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace hd::test {
namespace {

TEST(ServiceCentreOverPty, ReadsWritesAndReadsBack) {
    const auto data = std::filesystem::temp_directory_path() / "hd_smsc_e2e.json";
    // The simulator's data file stores the centre as +79168999100 with type 145, the GSM address
    // type for an international number, which the first read must return.
    std::ofstream(data) << nlohmann::json{{"smsc", {{"number", "+79168999100"}, {"type", 145}}}}.dump();
    SimProcess sim({"--model", "SGH-E700", "--data", data.string()});
    ASSERT_TRUE(sim.Started());
    ClientSession client;
    auto& [log, link, prompter, texts, session] = client;
    link.State().comDelay = 0;
    ASSERT_EQ(link.OpenLink(sim.Path(), 115200), 0);

    std::string number;
    int type = 0;
    ASSERT_EQ(phone::SMSGetSCNumber(session, number, type), 0);
    EXPECT_EQ(number, "+79168999100");
    EXPECT_EQ(type, 145);

    // A number without a leading '+' is written with the type ServiceCentreAddressType picks for
    // it; the read back expects 129, the GSM type for a number not in international form.
    ASSERT_EQ(phone::SMSSetSCNumber(session, "89160001122", phone::ServiceCentreAddressType("89160001122")), 0);
    ASSERT_EQ(phone::SMSGetSCNumber(session, number, type), 0);
    EXPECT_EQ(number, "89160001122");
    EXPECT_EQ(type, 129);
    link.CloseLink();
    std::filesystem::remove(data);
}

TEST(ServiceCentreOverPty, HandsetWithoutOneReportsAnEmptyNumber) {
    SimProcess sim({"--model", "SGH-C100"});
    ASSERT_TRUE(sim.Started());
    ClientSession client;
    auto& [log, link, prompter, texts, session] = client;
    link.State().comDelay = 0;
    ASSERT_EQ(link.OpenLink(sim.Path(), 115200), 0);
    // The number starts non-empty, so the check shows that a read from a handset with no centre
    // clears it rather than leaving the old value.
    std::string number = "old";
    int type = 0;
    ASSERT_EQ(phone::SMSGetSCNumber(session, number, type), 0);
    EXPECT_EQ(number, "");
    link.CloseLink();
}

}  // namespace
}  // namespace hd::test
