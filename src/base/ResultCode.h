#pragma once

#include <string>

namespace hd::base {

// Outcome of every link, command, file-system and file operation. 0 is success; 1..18 and
// 120..131 are the program's own codes; 19..67 are the handset's "+CME ERROR" numbers plus 19.
using ResultCode = int;

namespace rc {
inline constexpr ResultCode kOk = 0;
inline constexpr ResultCode kPortOpen = 1;
inline constexpr ResultCode kWrite = 2;
inline constexpr ResultCode kRead = 3;
inline constexpr ResultCode kNotOpen = 4;
inline constexpr ResultCode kSendFailed = 5;
inline constexpr ResultCode kNoMediaSelected = 6;
inline constexpr ResultCode kBadAnswer = 7;
inline constexpr ResultCode kBadParameter = 8;
inline constexpr ResultCode kNoPhone = 9;
inline constexpr ResultCode kUnexpected = 10;
inline constexpr ResultCode kBadSmsc = 11;
inline constexpr ResultCode kFileOpen = 12;
inline constexpr ResultCode kFileFormat = 13;
inline constexpr ResultCode kOutOfMemory = 14;
inline constexpr ResultCode kFileWrite = 15;
inline constexpr ResultCode kSmsNotFound = 16;
inline constexpr ResultCode kPhoneMemoryFull = 17;
inline constexpr ResultCode kUtf8Encode = 18;
inline constexpr ResultCode kCmeBase = 19;
inline constexpr ResultCode kImageTooLarge = 120;
inline constexpr ResultCode kTooManyFrames = 121;
inline constexpr ResultCode kUnsupportedImage = 122;
inline constexpr ResultCode kTooLargeToSend = 123;
inline constexpr ResultCode kFsNotPrepared = 124;
inline constexpr ResultCode kBadCrc = 126;
inline constexpr ResultCode kNotSupported = 127;
inline constexpr ResultCode kIrDeviceOpen = 128;
inline constexpr ResultCode kIrNoDevice = 129;
inline constexpr ResultCode kIrNotConnected = 130;
// The serial port exists but another program holds it open or locked.
inline constexpr ResultCode kPortBusy = 131;
}  // namespace rc

// Extra data for the texts with placeholders: a file name for 12, 13 and 15; (limit, attempted)
// for 123.
struct ResultData {
    std::string fileName;
    int limit = 0;
    int attempted = 0;
};

}  // namespace hd::base
