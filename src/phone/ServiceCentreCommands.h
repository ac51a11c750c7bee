#pragma once

#include "base/ResultCode.h"
#include "phone/Session.h"

#include <string>

namespace hd::phone {

// The message service centre address ("+CSCA"), kept by the handset or its SIM.

// Address type of a number in international form ("+" anywhere in it), else the national type.
inline constexpr int kAddressInternational = 145;
inline constexpr int kAddressNational = 129;
int ServiceCentreAddressType(const std::string& number);

// Reads the number and its address type. 7 when the answer lacks the echo, "OK" or "+CSCA:".
base::ResultCode SMSGetSCNumber(Session& session, std::string& number, int& type);
// Writes the number with the given address type. A number that is not a phone number (digits,
// '*', '#', one leading '+') is refused with 8 before anything is sent: it would be embedded in
// the command between quotes.
base::ResultCode SMSSetSCNumber(Session& session, const std::string& number, int type);

// Parser of the "+CSCA?" answer, pure, for tests and fuzzing. The number is bounded to
// kServiceCentreWidth bytes.
inline constexpr std::size_t kServiceCentreWidth = 50;
base::ResultCode ParseServiceCentre(const std::string& answer, std::string& number, int& type);

}  // namespace hd::phone
