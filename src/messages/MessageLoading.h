#pragma once

#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "messages/MessageStore.h"
#include "phone/MessageTypes.h"
#include "phone/Session.h"

namespace hd::messages {

// LoadMessages: reloads SMSData from both memories. Refuses with 9 when not connected; prepares
// the handset (3 attempts), counts both memories (3 attempts each), then loads the phone memory
// and the SIM as "SMSLoadMemory"/"SMSLoadSIM" allow at start-up (a manual reload, startupLoad
// false, loads both). A failure before loading is shown and returned; a failure while loading
// closes SMSData and is returned (shown for the SIM).
base::ResultCode LoadMessages(MessageStore& store, phone::Session& session, base::Progress& progress);

// LoadMessagesFromMemory: appends the `counts.readUsed` messages of one memory. A read error
// asks OK (skip) / Cancel (stop); the count of passes never exceeds the used count.
base::ResultCode LoadMessagesFromMemory(MessageStore& store, phone::Session& session, int memory,
                                        const phone::MessageMemoryCounts& counts, base::Progress& progress);

// The row SMSData keeps for a read record of `memory`.
SmsRow RowFromRecord(const phone::MessageRecord& record, int memory);

}  // namespace hd::messages
