/*
 * Tells whether a folder takes a media kind by searching its fixed kind list. kKindNone is never
 * taken.
 */
#include "phonefs/PhoneFolder.h"

#include "phonefs/PhoneFile.h"

#include <algorithm>

namespace hd::phonefs {

bool PhoneFolder::Accepts(media::MediaKind kind) const {
    return kind != media::kKindNone && std::find(acceptedKinds.begin(), acceptedKinds.end(), kind) != acceptedKinds.end();
}

}  // namespace hd::phonefs
