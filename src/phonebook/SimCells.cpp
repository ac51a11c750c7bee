/*
 * Decides which numbers a SIM cell may hold and fits names to a memory's byte limit. NameBytes
 * measures a name as it would be sent: UTF-8 bytes on UTF-8 handsets, otherwise the length of
 * TextToPhone's output. ShortenedName chops characters until NameBytes is within NameLimit.
 */
#include "phonebook/SimCells.h"

#include <algorithm>

#include "phone/PhoneText.h"
#include "phone/Session.h"
#include "phonebook/PhonebookTables.h"
#include "text/TextRoutines.h"

namespace hd::phonebook {

bool SimCellTakes(int kind, const QString& number) {
    if (kind == kKindEMail || kind == kKindWWW) return false;
    const QString trimmed = number.trimmed();
    return !trimmed.isEmpty() && media::IsPhoneNumber(trimmed.toStdString());
}

int NameLimit(const phone::Session& session, int memory) {
    // Entry 0 of phonebookInfo is the SIM's and entry 1 serves every other memory; a negative
    // maximum becomes 0.
    return std::max(0, session.phonebookInfo[memory == phone::kMemorySim ? 0 : 1].maxTextLength);
}

int NameBytes(const phone::Session& session, const QString& name) {
    if (session.Model().textEncoding == phone::kEncodingUtf8) return static_cast<int>(name.toUtf8().size());
    std::string wire;
    phone::TextToPhone(session, name.toStdString(), wire);
    return static_cast<int>(wire.size());
}

QString ShortenedName(const phone::Session& session, int memory, const QString& name) {
    const int limit = NameLimit(session, memory);
    QString cut = name;
    // A limit of 0 leaves the name whole.
    while (limit > 0 && !cut.isEmpty() && NameBytes(session, cut) > limit) {
        cut.chop(1);
        // Chopping a low surrogate leaves its high surrogate behind, so that is removed too and a
        // pair is never split.
        if (!cut.isEmpty() && cut.back().isHighSurrogate()) cut.chop(1);
    }
    return cut;
}

}  // namespace hd::phonebook
