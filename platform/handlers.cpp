/*
 * Runs one handler and shows anything it throws as a single error box with the failure's message.
 */
#include "platform/handlers.h"

#include <exception>

#include "platform/errors.h"

namespace kolvi {

void RunHandler(Dialogs& dialogs, const std::function<void()>& handler) {
    std::string message;
    try {
        handler();
        return;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown error";
    }
    dialogs.Error(ErrorBoxText(message));
}

}  // namespace kolvi
