#pragma once

#include "base/ResultCode.h"
#include "messages/SmsTable.h"
#include "phone/MessageTypes.h"
#include "phonebook/PhonebookStore.h"

#include <vector>

namespace hd::messages {

// The message state the main window owns: SMSData and the settings the message operations read.
struct MessageStore {
    SMSData sms;
    bool connected = false;
    bool startupLoad = false;
    bool loadMemory = true;      // "SMSLoadMemory"
    bool loadSim = true;         // "SMSLoadSIM"
    int maxLenUcs2 = 70;         // "MaxSMSLen_UCS2"
    int maxLenAnsi = 160;        // "MaxSMSLen_Ansi"
    phone::MessageSettings settings;  // "SMSCNumber", "EMSProtocolID"
    // How the last load ended: complete, or stopped short by `loadFailure` (a message that could
    // not be read and was skipped, a cancel, an abort). The window shows what was read either way;
    // the command line must not pass a partial list off as the whole.
    bool loadComplete = true;
    base::ResultCode loadFailure = 0;
    // Memories (codes) the last load could not count and so did not read.
    std::vector<int> unreadMemories;
    // A load that fails part-way closes SMSData, as the window wants; the command line keeps the
    // messages read before the failure to print them as a partial list.
    bool keepPartialLoad = false;
    // Names come from here when it holds a phonebook; none: names stay empty.
    const phonebook::PhonebookStore* phonebook = nullptr;
};

// Sets "Name" of every row from the phonebook (empty where no contact owns the number).
void RefreshMessageNames(MessageStore& store);

}  // namespace hd::messages
