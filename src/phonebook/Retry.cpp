/*
 * Asks up to three times whether a phonebook cell is empty, calling Sleep(100) between tries; it
 * returns at once on 0 or kCellOccupied, otherwise it returns the third error.
 */
#include "phonebook/Retry.h"

#include "phone/PhonebookCommands.h"

namespace hd::phonebook {

base::ResultCode RetryIsEntryEmpty(phone::Session& session, int index) {
    base::ResultCode result = base::rc::kOk;
    for (int attempt = 0; attempt < 3; ++attempt) {
        result = phone::IsEntryEmpty(session, index);
        if (result == 0 || result == kCellOccupied) return result;
        if (attempt + 1 < 3) session.link.Sleep(100);
    }
    return result;
}

}  // namespace hd::phonebook
