#include "exchange/ScheduleImporter.h"

#include <set>

#include "organizer/Schedule.h"
#include "organizer/ScheduleTable.h"
#include "phone/SessionDialogs.h"

namespace hd::exchange {

using base::ResultCode;
namespace rc = base::rc;

namespace {

QString KindName(int kind) {
    return kind == kScheduleBirthday ? QStringLiteral("birthday") : QString::number(kind);
}

bool HoldsLineBreakOrQuote(const QString& text, bool olderList) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || (olderList && c == QLatin1Char('"'))) return true;
    return false;
}

}  // namespace

bool SameScheduleItem(const ScheduleItem& a, const ScheduleItem& b) {
    return a.type == b.type && a.date == b.date && a.time == b.time && a.body.trimmed() == b.body.trimmed();
}

ResultCode ImportSchedule(ScheduleRows& table, ScheduleCommands& commands, phone::Session& session,
                          const std::vector<ScheduleItem>& items, int mode, base::Progress& progress,
                          ScheduleImportReport& report) {
    const bool oneList = commands.OrganizerVariant() == 1;
    const int count = static_cast<int>(items.size());
    progress.SetLabels(session.texts.Text(239), {});
    progress.SetBar(count, 0);
    std::set<int> ours;  // rows written by this import
    for (int i = 0; i < count; ++i) {
        if (progress.AbortRequested()) {
            report.aborted = true;
            break;
        }
        ScheduleItem item = items[static_cast<std::size_t>(i)];
        item.body = item.body.trimmed();
        // A kind the organizer cannot keep would be stored as another one (the older list keeps
        // notes only): refused and named instead.
        if (item.type != kScheduleNote && (oneList || item.type != kScheduleBirthday)) {
            report.dropped.push_back({item.body, QStringLiteral("kind"), KindName(item.type),
                                      QString::fromUtf8(kReasonKindNotKept)});
            ++report.failed;
            progress.SetBar(count, i + 1);
            continue;
        }
        // Named before the write, so that a refused item is named as refused only.
        DroppedValues changes;
        if (item.body.size() > organizer::kBodyLimit)
            changes.push_back(
                {item.body, QStringLiteral("text"), item.body, QString::fromUtf8(kReasonShortened)});
        // The text goes as the phone will keep it, so that the row and the matching below hold
        // what is stored; a change on the way is named.
        std::string untranslatable;
        const QString kept = organizer::TextAsKept(session, item.body, oneList, &untranslatable);
        if (kept != item.body.left(organizer::kBodyLimit)) {
            const char* reason = !untranslatable.empty()                     ? kReasonCodePage
                                 : HoldsLineBreakOrQuote(item.body, oneList) ? kReasonLineBreak
                                                                             : kReasonCharset;
            changes.push_back({item.body, QStringLiteral("text"), kept, QString::fromUtf8(reason)});
        }
        // The handset gets the text itself (its commands encode it); the row and the matching
        // take the text as it will read back.
        const ScheduleItem toWrite = item;
        item.body = kept;
        int replaced = -1;
        if (mode != 3) {
            for (int row = 0; row < table.Count() && replaced < 0; ++row)
                if (!ours.count(row) && SameScheduleItem(table.At(row), item)) replaced = row;
        }
        if (!oneList && item.type != kScheduleBirthday && item.alarm && item.alarmTime.isValid() &&
            item.alarmTime != item.time)
            changes.push_back({item.body, QStringLiteral("alarm time"),
                               item.alarmTime.toString(QStringLiteral("HH:mm")),
                               QStringLiteral("the phone rings at the item's own time")});
        int newIndex = 0;
        const ResultCode written = phone::Retry(session, 3, 100, [&] {
            if (oneList) return commands.AddItem(toWrite, newIndex);
            return item.type == kScheduleBirthday ? commands.SetAnniversary(toWrite, newIndex)
                                                  : commands.SetTask(toWrite, newIndex);
        });
        if (written != rc::kOk) {
            phone::ShowFailure(session, written);
            ++report.failed;
            progress.SetBar(count, i + 1);
            continue;
        }
        item.index = newIndex;
        report.dropped.insert(report.dropped.end(), changes.begin(), changes.end());
        if (replaced >= 0) {
            const ScheduleItem old = table.At(replaced);
            const ResultCode deleted = phone::Retry(session, 3, 100, [&] {
                return oneList ? commands.DeleteItem(kScheduleNote, old.index - 1)
                               : commands.DeleteItem(old.type, old.index);
            });
            if (deleted != rc::kOk) {
                // The new item is on the phone; the old one stays too, and both rows show it.
                phone::ShowFailure(session, deleted);
                table.Append(item);
                ours.insert(table.Count() - 1);
                ++report.added;
            } else {
                table.Update(replaced, item);
                ours.insert(replaced);
                ++report.replaced;
            }
        } else {
            table.Append(item);
            ours.insert(table.Count() - 1);
            ++report.added;
        }
        progress.SetBar(count, i + 1);
    }
    return rc::kOk;
}

}  // namespace hd::exchange
