#include "exchange/ScheduleImporter.h"

#include <set>

#include "organizer/ScheduleTable.h"
#include "phonebook/Retry.h"

namespace hd::exchange {

using base::ResultCode;
namespace rc = base::rc;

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
        int replaced = -1;
        if (mode != 3) {
            for (int row = 0; row < table.Count() && replaced < 0; ++row)
                if (!ours.count(row) && SameScheduleItem(table.At(row), item)) replaced = row;
        }
        // Named before the write, so that a refused item is named as refused only.
        DroppedValues changes;
        if (!oneList && item.type != kScheduleBirthday && item.alarm && item.alarmTime.isValid() &&
            item.alarmTime != item.time)
            changes.push_back({item.body, QStringLiteral("alarm time"),
                               item.alarmTime.toString(QStringLiteral("HH:mm")),
                               QStringLiteral("the phone rings at the item's own time")});
        if (item.body.size() > organizer::kBodyLimit)
            changes.push_back(
                {item.body, QStringLiteral("text"), item.body, QString::fromUtf8(kReasonShortened)});
        int newIndex = 0;
        const ResultCode written = phonebook::Retry(session, 3, 100, [&] {
            if (oneList) return commands.AddItem(item, newIndex);
            return item.type == kScheduleBirthday ? commands.SetAnniversary(item, newIndex)
                                                  : commands.SetTask(item, newIndex);
        });
        if (written != rc::kOk) {
            phonebook::ShowFailure(session, written);
            ++report.failed;
            progress.SetBar(count, i + 1);
            continue;
        }
        item.index = newIndex;
        report.dropped.insert(report.dropped.end(), changes.begin(), changes.end());
        if (replaced >= 0) {
            const ScheduleItem old = table.At(replaced);
            const ResultCode deleted = phonebook::Retry(session, 3, 100, [&] {
                return oneList ? commands.DeleteItem(kScheduleNote, old.index - 1)
                               : commands.DeleteItem(old.type, old.index);
            });
            if (deleted != rc::kOk) {
                // The new item is on the phone; the old one stays too, and both rows show it.
                phonebook::ShowFailure(session, deleted);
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
