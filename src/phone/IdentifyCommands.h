#pragma once

#include "base/ResultCode.h"
#include "phone/Session.h"

#include <functional>

namespace hd::phone {

// "ATZ": 7 when nothing follows the echo, 5 without "OK".
base::ResultCode ResetPhone(Session& session);

// Fills `info` (manufacturer, model, firmware, IMEI, IMSI); 0 once manufacturer and model are
// read, even when later fields stay empty.
base::ResultCode GetPhoneInfo(Session& session, PhoneInfo& info);

// Parsers of the single answers, for tests and fuzzing; `answer` is modified in place.
base::ResultCode ParseManufacturerOrModel(char* answer, const char* command, char (&field)[PhoneInfo::kWidth]);
// 1 = stop the identification here and return 0 (the "+INFO:" text ended early).
int ParseInfoFirmware(char* answer, char (&field)[PhoneInfo::kWidth]);
base::ResultCode ParseImsi(char* answer, char (&field)[PhoneInfo::kWidth], bool& done);

// The identification the main window runs after opening the link: up to three resets 50 ms
// apart, up to three GetPhoneInfo attempts 100 ms apart, the manufacturer check (a question
// through the prompter; No closes the link and gives 7), then the model row and generation.
// Failures close the link and show the code. `onStep` is told after the info was read (1)
// and after the row was chosen (2), for the progress bar.
base::ResultCode IdentifyHandset(Session& session, const std::function<void(int step)>& onStep = {});

inline constexpr int kResNotSamsung = 62;
inline constexpr const char* kTextNotSamsung =
    "Что-то не сознается телефон, что он произведен Samsung'ом. Продолжаем?";

}  // namespace hd::phone
