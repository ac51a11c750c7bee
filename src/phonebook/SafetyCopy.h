#pragma once

#include <QDate>
#include <QString>

#include "base/ResultCode.h"
#include "base/TextSource.h"
#include "phonebook/PhonebookStore.h"

namespace hd::phonebook {

// Copies of the whole phonebook taken before a delete or a move of several contacts, so that a
// mistake can be undone by writing the file back: one file a day in `folder`
// ("phonebook-YYYY-MM-DD.qtx", replaced by the day's next copy, so it holds the phonebook as it
// was before the day's last such command); copies older than kSafetyCopyDays are removed.
inline constexpr int kSafetyCopyDays = 30;

QString SafetyCopyName(const QDate& day);

// Writes today's copy and prunes the old ones. The tables, their current row and the modified
// flag are as before. 0, or the file's error code (nothing else is touched then).
base::ResultCode WriteSafetyCopy(PhonebookStore& store, const QString& folder, const QDate& today,
                                 int handsetModel, const base::TextSource& texts);

}  // namespace hd::phonebook
