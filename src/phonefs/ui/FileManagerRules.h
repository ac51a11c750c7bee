#pragma once

#include <QString>
#include <string>

#include "media/MediaKind.h"

namespace hd::phonefs::ui {

// A folder's usage as "used/total" with thousands separators, or "?/?" when the handset gave
// no figures (both 0).
QString UsageText(long long used, long long free);

// The name a PC file takes on the handset (phonefs::PhoneFileName of its file name).
std::string PhoneFileName(const QString& pcPath, media::MediaKind kind, int fileManagerParameter);

// Where a handset file named `name` lands inside `folder`: only its last part counts, with
// drive letters, ".." and characters no file name may hold removed, so it never leaves `folder`.
QString LocalTarget(const QString& folder, const QString& name);

}  // namespace hd::phonefs::ui
