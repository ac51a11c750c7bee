/*
 * Adds a sequence check in front of the slot listing. GetFileSequence sends two test commands for
 * the folder's kind, checks only the prefix of the first answer and parses the second with
 * ParseSequence. GetFileList reads the slots, with names cut to 99 bytes, only once that check
 * succeeded or listed something.
 */
#include "phonefs/TFileSystemType1.h"

#include "phone/AnswerParsing.h"
#include "phone/MediaCommands.h"

#include <exception>

namespace hd::phonefs {
namespace {

using base::ResultCode;
namespace rc = base::rc;

constexpr std::size_t kSequenceAnswerSize = 1000;
constexpr std::size_t kNameBytes = 99;

}  // namespace

std::vector<int> ParseSequence(std::string_view answer, std::string_view prefix) {
    std::vector<int> numbers;
    std::size_t p = answer.find(prefix);
    if (p == std::string_view::npos) return numbers;
    p += prefix.size();
    // Numbers are read only on the line that holds the prefix. A 0 from ReadNumber ends the list,
    // as does a missing comma or a comma past the line end. Example: after "+IMGC:", the text
    // "4,7\r\n" gives {4, 7} where ReadNumber reads 4 and 7. Each read sees at most 16 characters.
    while (p < answer.size() && answer[p] != '\r' && answer[p] != '\n') {
        const std::string piece(answer.substr(p, 16));
        const long value = phone::ReadNumber(piece.c_str());
        if (value == 0) break;
        numbers.push_back(static_cast<int>(value));
        const std::size_t comma = answer.find(',', p);
        const std::size_t lineEnd = answer.find_first_of("\r\n", p);
        if (comma == std::string_view::npos || (lineEnd != std::string_view::npos && comma > lineEnd)) break;
        p = comma + 1;
    }
    return numbers;
}

ResultCode TFileSystemType1::GetFileSequence(int mediaKind, std::vector<int>& numbers) {
    numbers.clear();
    if (!m_session.link.IsLinkOpen()) return rc::kNotOpen;
    const char *first, *firstPrefix, *second, *secondPrefix;
    if (mediaKind == phone::kMediaMelody) {
        first = "AT+MELF=?\r", firstPrefix = "+MELF:", second = "AT+MELP=?\r", secondPrefix = "+MELP:";
    } else if (mediaKind == phone::kMediaPicture) {
        first = "AT+IMGF=?\r", firstPrefix = "+IMGF:", second = "AT+IMGC=?\r", secondPrefix = "+IMGC:";
    } else {
        return rc::kBadParameter;
    }
    // Any std::exception from the exchanges becomes kUnexpected. Its text is logged only when the
    // link's comDebug is on.
    try {
        std::string answer;
        ResultCode result = phone::Exchange(m_session, first, kSequenceAnswerSize, answer, "ERROR");
        if (result != rc::kOk) return result;
        const char* rest = phone::AfterEcho(answer.c_str(), first);
        // The first answer is only checked for its prefix; its contents are not kept.
        if (rest == nullptr || std::string_view(rest).find(firstPrefix) == std::string_view::npos) return rc::kBadAnswer;
        result = phone::Exchange(m_session, second, kSequenceAnswerSize, answer, "ERROR");
        if (result != rc::kOk) return result;
        rest = phone::AfterEcho(answer.c_str(), second);
        if (rest == nullptr) return rc::kBadAnswer;
        numbers = ParseSequence(rest, secondPrefix);
        return rc::kOk;
    } catch (const std::exception& e) {
        if (m_session.link.State().comDebug) {
            m_session.link.Log().LogWrite("TFileSystemType1::GetFileSequence:\r\n");
            m_session.link.Log().LogWrite(e.what());
            m_session.link.Log().LogWrite("\r\n");
        }
        return rc::kUnexpected;
    }
}

ResultCode TFileSystemType1::GetFileList(const std::string&, PhoneFolder* folder) {
    if (!m_session.link.IsLinkOpen()) return rc::kNotOpen;
    if (folder == nullptr) return rc::kBadParameter;
    std::vector<int> numbers;
    const ResultCode check = GetFileSequence(folder->mediaKind, numbers);
    // The numbers are not used further. A sequence with entries lets a failed query pass.
    if (check != rc::kOk && numbers.empty()) return check;
    return ReadSlots(folder, kNameBytes);
}

}  // namespace hd::phonefs
