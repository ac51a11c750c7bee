#pragma once

#include "link/Link.h"
#include "base/Prompter.h"
#include "base/TextSource.h"
#include "phone/ModelTable.h"
#include "phone/PhoneInfo.h"
#include "phone/PhonebookTypes.h"
#include "translation/TransTable.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace hd::phone {

// The connected handset as the command functions see it: the link, the identity and the row
// of the model table, and where questions and messages go. The program has one; tests and the
// CLI make their own.
struct Session {
    Session(link::Link& link, base::Prompter& prompter, const base::TextSource& texts)
        : link(link), prompter(prompter), texts(texts) {}

    link::Link& link;
    base::Prompter& prompter;
    const base::TextSource& texts;
    PhoneInfo phoneInfo{};
    int handsetModel = 0;
    int handsetGeneration = 1;

    // Per memory (SIM 0, phone 1): set by a phonebook read of that memory whose answer carried a
    // kind field, cleared by one without; chooses the form of SetEntryInfo for that memory. The
    // two memories of one handset may answer differently, so neither decides for the other.
    std::array<bool, 2> numberTypesSupported{true, true};
    // The memory the last successful SelectMedia chose (valid while link.memorySelected).
    int selectedMemory = -1;
    // The limits of the SIM (0) and the phone memory (1), as "AT+CPBR=?" reported them.
    std::array<PhonebookMemoryInfo, 2> phonebookInfo{};
    // Set when the handset refused a range of phonebook cells: later reads go cell by cell.
    bool rangeReadsRefused = false;
    // The largest window whose range answer came whole after one was cut (0: none cut yet).
    int rangeWindowCeiling = 0;
    // The translation table for 8-bit handsets; none means bytes pass unchanged.
    const translation::TransTable* transTable = nullptr;

    const ModelInfo& Model() const { return ModelRow(handsetModel); }
};

// Runs a command function's body with the shared contract: an exception escaping it is logged
// (when the exchange log is on) as "Name:\r\n<message>\r\n", shown in the exception box, and
// returned as 10. `onFailure` runs after that record, for commands that log more.
base::ResultCode RunCommand(Session& session, std::string_view name, const std::function<base::ResultCode()>& body,
                            const std::function<void(const std::string& what)>& onFailure = {});

// One exchange into a fresh zeroed buffer of `capacity` bytes; `answer` receives the bytes
// (echo first). Returns the exchange result.
base::ResultCode Exchange(Session& session, std::string_view command, std::size_t capacity, std::string& answer,
                          std::string_view stop = {}, bool stopAtOnce = false, std::uint8_t expectedCount = 1);

}  // namespace hd::phone
