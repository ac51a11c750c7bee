/*
 * Identifies the handset on an open session link: it resets it, reads its identity fields, checks
 * the manufacturer and stores the chosen model row and generation in the session. The parsers take
 * the answer buffer as writable text, find the part after the echoed command, cut it to one line
 * and copy it into a fixed-width PhoneInfo field. ResetPhone and GetPhoneInfo run their exchanges
 * inside RunCommand, and IdentifyHandset retries each of them. The model has to be read before the
 * firmware, because the model's table row decides which firmware query is sent.
 */
#include "phone/IdentifyCommands.h"

#include "base/ResultText.h"
#include "phone/AnswerParsing.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace hd::phone {
namespace {

// Answer buffer size passed to Exchange for every identity query in GetPhoneInfo.
constexpr std::size_t kInfoAnswerSize = 100;
// Commas to skip in the "+INFO:" answer before the quote that opens the firmware field.
constexpr int kInfoCommas = 9;

// Strings returned by Exchange may hold zeros; the parsers see the text up to the first one.
char* Text(std::string& answer) { return answer.data(); }

}  // namespace

// Exchange failures pass through unchanged. A missing echo is checked before the missing "OK", so
// an answer with neither gives kBadAnswer.
base::ResultCode ResetPhone(Session& session) {
    return RunCommand(session, "ResetPhone", [&]() -> base::ResultCode {
        if (!session.link.IsLinkOpen()) return base::rc::kNotOpen;
        std::string answer;
        const auto result = Exchange(session, "ATZ\r", 50, answer);
        if (result != base::rc::kOk) return result;
        if (AfterEcho(answer.c_str(), "ATZ\r") == nullptr) return base::rc::kBadAnswer;
        if (std::strstr(answer.c_str(), "OK") == nullptr) return base::rc::kSendFailed;
        return base::rc::kOk;
    });
}

// Shared by the CGMI, CGMM and ATI3 answers. Only the first line after the echo is kept, at most
// kWidth characters.
base::ResultCode ParseManufacturerOrModel(char* answer, const char* command, char (&field)[PhoneInfo::kWidth]) {
    char* text = AfterEcho(answer, command);
    if (text == nullptr) return base::rc::kBadAnswer;
    CutLine(text, PhoneInfo::kWidth);
    CopyField(field, PhoneInfo::kWidth, text);
    return base::rc::kOk;
}

// A missing "+INFO:" gives 0, so identification goes on with an empty firmware field. Only an
// answer that ends early gives 1.
int ParseInfoFirmware(char* answer, char (&field)[PhoneInfo::kWidth]) {
    // Cleared first, so every early return leaves the field empty.
    std::memset(field, 0, PhoneInfo::kWidth);
    char* text = std::strstr(answer, "+INFO:");
    if (text == nullptr) return 0;
    // Steps over the six characters of "+INFO:".
    text += 6;
    while (*text == ' ') ++text;
    if (*text == 0) return 1;
    for (int i = 0; i < kInfoCommas; ++i) {
        text = SkipPast(text, ',', false);
        if (text == nullptr) return 1;
    }
    // After the ninth comma, the text up to the next quote is skipped and the field is cut at the
    // closing quote.
    text = SkipPast(text, '"', false);
    if (text == nullptr) return 1;
    CutLine(text, PhoneInfo::kWidth, '"');
    CopyField(field, PhoneInfo::kWidth, text);
    return 0;
}

// `done` is set only when "OK" is missing. That case is not an error: the field stays empty and
// the result is kOk.
base::ResultCode ParseImsi(char* answer, char (&field)[PhoneInfo::kWidth], bool& done) {
    done = false;
    char* text = AfterEcho(answer, "AT+CIMI\r");
    if (text == nullptr) return base::rc::kBadAnswer;
    std::memset(field, 0, PhoneInfo::kWidth);
    if (std::strstr(answer, "OK") == nullptr) {
        done = true;
        return base::rc::kOk;
    }
    // The "<IMSI>:" tag is optional. When present, its seven characters are skipped.
    if (char* tagged = std::strstr(text, "<IMSI>:")) text = tagged + 7;
    while (*text == ' ') ++text;
    // "OK" came but no digits followed, so the answer is malformed.
    if (*text == 0) return base::rc::kBadAnswer;
    CutLine(text, PhoneInfo::kWidth);
    CopyField(field, PhoneInfo::kWidth, text);
    return base::rc::kOk;
}

// Sends CGMI, CGMM, the firmware query, CGSN and CIMI in that order and reuses one answer string.
// Each step returns its first failure.
base::ResultCode GetPhoneInfo(Session& session, PhoneInfo& info) {
    return RunCommand(session, "GetPhoneInfo", [&]() -> base::ResultCode {
        if (!session.link.IsLinkOpen()) return base::rc::kNotOpen;
        constexpr std::size_t n = kInfoAnswerSize;
        std::string answer;

        auto result = Exchange(session, "AT+CGMI\r", n, answer);
        if (result != base::rc::kOk) return result;
        if ((result = ParseManufacturerOrModel(Text(answer), "AT+CGMI\r", info.manufacturer)) != base::rc::kOk)
            return result;

        if ((result = Exchange(session, "AT+CGMM\r", n, answer)) != base::rc::kOk) return result;
        if ((result = ParseManufacturerOrModel(Text(answer), "AT+CGMM\r", info.model)) != base::rc::kOk) return result;

        // The row indexes kModelTable directly, and its firmwareQuery value picks ATI3 (1) or
        // AT+INFO (any other value).
        const int row = FindModelRow(PhoneInfo::Text(info.model), 0);
        const bool ati3 = kModelTable[static_cast<std::size_t>(row)].firmwareQuery == 1;
        const char* query = ati3 ? "ATI3\r" : "AT+INFO\r";
        if ((result = Exchange(session, query, n, answer)) != base::rc::kOk) return result;
        if (AfterEcho(answer.c_str(), query) == nullptr) return base::rc::kBadAnswer;
        if (ati3) {
            // The echo was already confirmed just above, so this parse cannot fail and its result
            // is not needed.
            ParseManufacturerOrModel(Text(answer), query, info.firmware);
        } else if (ParseInfoFirmware(Text(answer), info.firmware) != 0) {
            // Stops early with success, leaving the IMEI and IMSI fields as they were.
            return base::rc::kOk;
        }

        if ((result = Exchange(session, "AT+CGSN\r", n, answer)) != base::rc::kOk) return result;
        char* imei = AfterEcho(Text(answer), "AT+CGSN\r");
        if (imei == nullptr) return base::rc::kBadAnswer;
        // Cleared even when "OK" is absent, so a stale IMEI never survives.
        std::memset(info.imei, 0, PhoneInfo::kWidth);
        if (std::strstr(answer.c_str(), "OK") != nullptr) {
            CutLine(imei, PhoneInfo::kWidth);
            CopyField(info.imei, PhoneInfo::kWidth, imei);
        }

        if ((result = Exchange(session, "AT+CIMI\r", n, answer)) != base::rc::kOk) return result;
        bool done = false;
        // The IMSI parse decides the final result. A blank IMSI after "OK" gives kBadAnswer, which
        // makes IdentifyHandset try again.
        return ParseImsi(Text(answer), info.imsi, done);
    });
}

// Every failure path closes the link. All of them except the declined question also show the code.
base::ResultCode IdentifyHandset(Session& session, const std::function<void(int step)>& onStep) {
    auto& link = session.link;
    auto fail = [&](base::ResultCode code) {
        link.CloseLink();
        base::ShowResult(code, base::Buttons::Ok, {}, session.prompter, session.texts);
        return code;
    };

    base::ResultCode result = base::rc::kOk;
    // Sleeps after every failed reset, the last one included.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if ((result = ResetPhone(session)) == base::rc::kOk) break;
        link.Sleep(50);
    }
    if (result != base::rc::kOk) return fail(result);

    for (int attempt = 0; attempt < 3; ++attempt) {
        if ((result = GetPhoneInfo(session, session.phoneInfo)) == base::rc::kOk) break;
        link.Sleep(100);
    }
    // Step 1 is reported even when all three attempts failed, just before the failure is shown.
    if (onStep) onStep(1);
    if (result != base::rc::kOk) return fail(result);

    auto& maker = session.phoneInfo.manufacturer;
    // Upper-cases the stored field in place, so the comparison ignores case and the session keeps
    // the upper-cased name.
    for (char& c : maker) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (PhoneInfo::Text(maker) != "SAMSUNG") {
        base::Message question;
        question.caption = base::CaptionQuestion(session.texts);
        question.text = session.texts.Text(kResNotSamsung);
        question.icon = base::MessageIcon::Question;
        question.buttons = base::Buttons::YesNo;
        question.defaultAnswer = base::Answer::Yes;
        // Declining closes the link without showing a result.
        if (session.prompter.Show(question) != base::Answer::Yes) {
            link.CloseLink();
            return base::rc::kBadAnswer;
        }
    }

    const ModelChoice choice = ChooseModel(PhoneInfo::Text(session.phoneInfo.model));
    session.handsetModel = choice.row;
    session.handsetGeneration = choice.generation;
    session.rangeReadsRefused = false;  // another handset may take them
    // Cleared with the flag above, so no value from an earlier handset carries over.
    session.rangeWindowCeiling = 0;
    if (onStep) onStep(2);
    return base::rc::kOk;
}

}  // namespace hd::phone
