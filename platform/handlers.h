#pragma once
// Entry of every event handler. A failure that no handler catches ends the handler and
// shows one error box, then the program goes on. Handlers that run one another (through a
// field's change) are plain calls: a failure ends the outer one too.
#include <functional>

#include "platform/dialogs.h"

namespace kolvi {

void RunHandler(Dialogs& dialogs, const std::function<void()>& handler);

}  // namespace kolvi
