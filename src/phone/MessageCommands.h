#pragma once

#include "base/ResultCode.h"
#include "phone/MessageTypes.h"
#include "phone/Session.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hd::phone {

// The message commands ("+CMGF", "+CSDH", "+CPMS", "+CMGR", "+CSMP", "+CMGW", "+CMGS", "+CMGD").

// Text mode with header details.
base::ResultCode InitSMS(Session& session);
// memory: 0 SIM, 1 phone memory; all three memories of "+CPMS" are set to it.
base::ResultCode SMSSelectMedia(Session& session, int memory, MessageMemoryCounts& counts);
// The first stored message at or after `index` up to `highest`; `index` becomes its index, or
// on a failed read the index of the slot that failed. 16 when none is left. SMSGetEntryInfo serves HandsetGeneration 1, SMSGetEntryInfo1 2.
base::ResultCode SMSGetEntryInfo(Session& session, int& index, int highest, MessageRecord& record);
base::ResultCode SMSGetEntryInfo1(Session& session, int& index, int highest, MessageRecord& record);
base::ResultCode SMSSetFlags(Session& session, const MessageSettings& settings, int firstOctet, int validity,
                             int protocolId, int dcs);
// Stores or sends finished data: a PDU as hexadecimal text (PDU mode) or the text-mode payload.
// `pduLength` is the number the command announces. On a refusal the handset's error number (as
// it printed it) goes to `errorNumber` and the result is 7.
// `format` chooses PDU (0) or text mode (1) against the model's own (-1): a text-mode handset
// may take one message in PDU mode (see SMSPduModeAccepted).
base::ResultCode SMSSend(Session& session, const MessageSettings& settings, int action, std::string_view data,
                         int pduLength, int& errorNumber, const std::string& number, int numberType,
                         int format = -1);
// True when the handset switches to PDU mode ("AT+CMGF=0" answered OK); it is left in text mode.
bool SMSPduModeAccepted(Session& session);
base::ResultCode SMSDelete(Session& session, int index);

// --- Pure parsers, for tests and fuzzing ---------------------------------------------------

// The "+CPMS:" answer: 0 with the counts, 7 when it is malformed before the first total.
base::ResultCode ParseMemoryCounts(std::string_view answer, MessageMemoryCounts& counts);

// The command's final result line: the last line of the answer that is not empty. Lines of a
// message text before it ("OK", "+CMS ERROR: 321") never count.
struct FinalResult {
    enum class Kind { None, Ok, Error };
    Kind kind = Kind::None;
    long code = 0;              // the number of "+CMS ERROR:"/"+CME ERROR:", 0 for a bare "ERROR"
    std::size_t lineStart = 0;  // where the final line begins in the answer
};
FinalResult FinalResultOf(std::string_view answer);

// A text-mode payload must not hold the byte that ends the data (Ctrl-Z) or cancels it (Esc):
// the position of the first such byte, npos when there is none.
std::size_t TerminatorIn(std::string_view payload);

// One "+CMGR" answer (the text after the echo). 0 with the decoded record, kMessageSlotEmpty for a
// "+CMS ERROR: 321" (invalid index) answer, 7 for any other refusal or when malformed.
inline constexpr base::ResultCode kMessageSlotEmpty = -1;
base::ResultCode ParseMessageAnswer(std::string_view answer, const MessageFormat& format, MessageRecord& record);

// True when a "+CMGR" answer (the text after the echo) ended at its final "OK" for certain: the
// data hold exactly the length the header declares (characters, or two hexadecimal digits an
// octet). A text line "OK" ends the exchange early; only then must the rest be waited for.
bool AnswerIsProvablyWhole(std::string_view answer, const MessageFormat& format);

// Delivery-report test on the text after the status field.
bool IsDeliveryReport(std::string_view afterStatus, std::string_view answer, int generation);

// Fills raw, body, visible, isEms, reference and parts of `record` from the data line as the
// handset sent it (`data`: for variant 3 everything after the header line, else the line itself).
void DecodeUserData(std::string_view data, const MessageFormat& format, MessageRecord& record);

// Little-endian UTF-16 units to UTF-8; a surrogate pair gives one character, a lone one U+FFFD.
std::string Ucs2LeToUtf8(std::span<const std::uint8_t> bytes);

// Where the text of a decoded part starts in its raw data (after the header, if any).
std::size_t TextOffset(const MessageRecord& record);

// The part's text as a reader reads it: plain text as stored, UCS2 from the units, 7-bit data
// after a header from its septets; empty when the part holds none.
std::string PartText(std::span<const std::uint8_t> raw, int dcs, bool isEms, std::string_view body, bool visible);

}  // namespace hd::phone
