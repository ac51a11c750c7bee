#pragma once

#include "base/ResultCode.h"
#include "phone/Session.h"

namespace hd::phonebook {

inline constexpr base::ResultCode kCellOccupied = -1;

// IsEntryEmpty retried only while it gives an error: 0 empty, -1 occupied, else the error.
base::ResultCode RetryIsEntryEmpty(phone::Session& session, int index);

}  // namespace hd::phonebook
