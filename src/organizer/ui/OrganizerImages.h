#pragma once

#include <QIcon>

namespace hd::organizer::ui {

// The small pictures of the organizer's grids, drawn by the program itself: a note and a
// birthday cake by item kind (other kinds: none), and one picture per call list (1 missed,
// 2 received, 3 dialled; others: none).
QIcon ScheduleKindImage(int kind);
QIcon CallListImage(int list);

}  // namespace hd::organizer::ui
