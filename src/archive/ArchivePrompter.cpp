/*
 * Records each text shown and agrees only to the first showing of a given error text; Take hands
 * over and empties the collected texts.
 */
#include "archive/ArchivePrompter.h"

namespace hd::archive {

base::Answer ArchivePrompter::Show(const base::Message& message) {
    shown.push_back(message.text);
    const bool failure = message.icon == base::MessageIcon::Error;
    const bool yes = failure && m_failureYes[message.text]++ < 1;
    return base::Agreeing(message.buttons, yes);
}

std::vector<std::string> ArchivePrompter::Take() {
    std::vector<std::string> taken;
    taken.swap(shown);
    return taken;
}

}  // namespace hd::archive
