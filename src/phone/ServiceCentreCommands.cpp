/*
 * Reads and writes the message service centre address: each command runs inside RunCommand and
 * exchanges into a 100-byte answer that must hold the echoed command and "\r\nOK\r".
 * ParseServiceCentre takes the first quoted text after "+CSCA:" as the number and the value after
 * the next comma as the type.
 */
#include "phone/ServiceCentreCommands.h"

#include "phone/AnswerParsing.h"
#include "text/TextRoutines.h"

namespace hd::phone {
namespace {

using base::ResultCode;
namespace rc = base::rc;

constexpr std::size_t kAnswerSize = 100;
constexpr const char* kQuery = "AT+CSCA?\r";

bool Contains(const std::string& answer, const char* text) {
    return answer.find(text) != std::string::npos;
}

}  // namespace

int ServiceCentreAddressType(const std::string& number) {
    return number.find('+') != std::string::npos ? kAddressInternational : kAddressNational;
}

ResultCode ParseServiceCentre(const std::string& answer, std::string& number, int& type) {
    // The answer buffer is zero-filled: the parse sees the text up to the first zero, as the
    // handset's bytes would be scanned.
    const std::string text(answer.c_str());
    // Both the final OK and the echo of the query are required; lacking either gives kBadAnswer.
    if (!Contains(text, "\r\nOK\r") || AfterEcho(text.c_str(), kQuery) == nullptr) return rc::kBadAnswer;
    const auto tag = text.find("+CSCA:");
    if (tag == std::string::npos) return rc::kBadAnswer;
    const auto open = text.find('"', tag);
    if (open == std::string::npos) return rc::kBadAnswer;
    const auto close = text.find('"', open + 1);
    if (close == std::string::npos) return rc::kBadAnswer;
    const auto comma = text.find(',', close + 1);
    if (comma == std::string::npos) return rc::kBadAnswer;
    const std::size_t length = close - open - 1;
    // A quoted text longer than kServiceCentreWidth is cut to its first 50 bytes; "+4412" gives
    // length 5 and is kept whole.
    number = text.substr(open + 1, length < kServiceCentreWidth ? length : kServiceCentreWidth);
    // Only the low byte is kept, so the type always lies in 0..255.
    type = static_cast<int>(ReadNumber(text.c_str() + comma + 1) & 0xff);
    return rc::kOk;
}

ResultCode SMSGetSCNumber(Session& session, std::string& number, int& type) {
    return RunCommand(session, "SMSGetSCNumber", [&]() -> ResultCode {
        if (!session.link.IsLinkOpen()) return rc::kNotOpen;
        std::string answer;
        const ResultCode result = Exchange(session, kQuery, kAnswerSize, answer);
        if (result != rc::kOk) return result;
        return ParseServiceCentre(answer, number, type);
    });
}

ResultCode SMSSetSCNumber(Session& session, const std::string& number, int type) {
    return RunCommand(session, "SMSSetSCNumber", [&]() -> ResultCode {
        if (!session.link.IsLinkOpen()) return rc::kNotOpen;
        if (!media::IsPhoneNumber(number)) return rc::kBadParameter;
        // The type is masked as the parse masks it: 401 is sent as 145.
        const std::string command = "AT+CSCA=\"" + number + "\"," + std::to_string(type & 0xff) + "\r";
        std::string answer;
        const ResultCode result = Exchange(session, command, kAnswerSize, answer);
        if (result != rc::kOk) return result;
        // A write has nothing to parse; success needs only the echo and the final OK.
        if (!Contains(answer, "\r\nOK\r") || AfterEcho(answer.c_str(), command.c_str()) == nullptr) {
            return rc::kBadAnswer;
        }
        return rc::kOk;
    });
}

}  // namespace hd::phone
