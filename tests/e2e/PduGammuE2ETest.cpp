// What `handsetdesk-cli pdu submit` writes, read back by an independent decoder (python-gammu).
#include "support/SimProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace hd::test {
namespace {

// Debian's gammu module is seen only by the system interpreter.
constexpr const char* kDecoder = R"(
import gammu, json, sys
d = gammu.DecodePDU(bytes.fromhex(sys.argv[1]))
t = d["Text"]
print(json.dumps({"smsc": d["SMSC"]["Number"], "number": d["Number"], "type": d["Type"],
                  "coding": d["Coding"], "length": d["Length"],
                  "text": t if isinstance(t, str) else t.hex()}))
)";

// One row of the table: the options passed after `pdu submit`, then the SMSC, destination, gammu
// coding name and text that the decoder must report for the PDU those options build.
struct GammuCase {
    const char* name;
    std::vector<std::string> options;
    std::string smsc;
    std::string number;
    std::string coding;
    // Holds the decoded text as a string; when gammu returns bytes instead, the decoder script
    // prints them as hex, so the comparison is still against a string.
    std::string text;
};

TEST(PduGammuE2E, IndependentDecoderReadsWhatWeBuild) {
    // The user data stays the same across the 7-bit cases, so only the addresses change. The UCS-2
    // case sets `--dcs 8`, and its `--udl` of 4 counts octets: two 16-bit characters.
    const GammuCase cases[] = {
        {"international numbers, 7-bit",
         {"--to", "+79031234567", "--smsc", "+79168999100", "--ud", "E8329BFD06", "--udl", "5"},
         "+79168999100", "+79031234567", "Default_No_Compression", "hello"},
        {"national numbers",
         {"--to", "89031234567", "--type", "129", "--smsc", "89168999100", "--ud", "E8329BFD06", "--udl", "5"},
         "89168999100", "89031234567", "Default_No_Compression", "hello"},
        {"no destination", {"--to", "", "--smsc", "+7916", "--ud", "E8329BFD06", "--udl", "5"},
         "+7916", "", "Default_No_Compression", "hello"},
        {"UCS-2 text", {"--to", "+7903", "--smsc", "+7916", "--dcs", "8", "--ud", "04160436", "--udl", "4"},
         "+7916", "+7903", "Unicode_No_Compression", "Жж"},
    };
    for (const auto& c : cases) {
        // The CLI path comes first, then the subcommand, then the case's own options in table
        // order.
        std::vector<std::string> argv{HD_CLI_PATH, "pdu", "submit"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        const auto built = RunProgram(argv);
        ASSERT_EQ(built.status, 0) << c.name;
        // The builder prints JSON, and its "pdu" field carries the hex string that is handed to
        // the decoder.
        const auto pdu = nlohmann::json::parse(built.out);

        // The script runs under the system interpreter by absolute path, with the hex as its only
        // argument. A failed import or a DecodePDU exception gives a non-zero status.
        const auto decoded = RunProgram({"/usr/bin/python3", "-c", kDecoder, pdu.at("pdu").get<std::string>()});
        ASSERT_EQ(decoded.status, 0) << c.name << ": python-gammu missing or the PDU was refused";
        const auto fields = nlohmann::json::parse(decoded.out);
        // Every case builds an SMS-SUBMIT, so gammu must classify each one as "Submit".
        EXPECT_EQ(fields.at("type"), "Submit") << c.name;
        EXPECT_EQ(fields.at("smsc"), c.smsc) << c.name;
        EXPECT_EQ(fields.at("number"), c.number) << c.name;
        EXPECT_EQ(fields.at("coding"), c.coding) << c.name;
        EXPECT_EQ(fields.at("text"), c.text) << c.name;
    }
}

}  // namespace
}  // namespace hd::test
