#pragma once

#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "messages/MessageStore.h"
#include "phone/Session.h"

namespace hd::messages {

// DeleteMessage: after the question, deletes the message of `row` with every part of it found in
// SMSData (missing parts are skipped); each row goes only once the handset deleted it. Stops at
// the first part that cannot be deleted (shown). 0 also when the user said No (nothing done).
base::ResultCode DeleteMessage(MessageStore& store, phone::Session& session, int row, base::Progress& progress);

// DeleteAllMessages: after the question, deletes every row that passes the memory filter.
base::ResultCode DeleteAllMessages(MessageStore& store, phone::Session& session, base::Progress& progress);

}  // namespace hd::messages
