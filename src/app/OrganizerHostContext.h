#pragma once

#include "organizer/ui/OrganizerContext.h"

#include <memory>

namespace hd::app {

class THandsetDeskForm;

// The context the schedule and call history views work in, tied to the main window: its phone
// session, progress window, settings, connection state and dialog list.
std::unique_ptr<organizer::ui::OrganizerContext> MakeOrganizerContext(THandsetDeskForm& window);

}  // namespace hd::app
