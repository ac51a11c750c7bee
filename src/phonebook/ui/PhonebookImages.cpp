/*
 * Maps the mobile, work, home and e-mail number kinds to small images; every other kind gets an
 * empty icon.
 */
#include "phonebook/ui/PhonebookImages.h"

#include "phonebook/PhonebookTables.h"

namespace hd::phonebook::ui {

QIcon KindImage(int kind) {
    switch (kind) {
        case kKindMobile: return SmallImage(0);
        case kKindWork: return SmallImage(5);
        case kKindHome: return SmallImage(4);
        case kKindEMail: return SmallImage(12);
        default: return {};
    }
}

}  // namespace hd::phonebook::ui
