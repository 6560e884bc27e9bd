#include "platform/qt/Handlers.h"

#include <exception>
#include <utility>

#include "platform/errors.h"

namespace kolvi {
namespace {

// Set while SetText runs a change handler: that handler's failure belongs to SetText's
// caller. A handler started from a nested event loop (a modal window) stands alone.
bool viaSetText = false;
std::exception_ptr pending;

std::string MessageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

}  // namespace

void Handlers::Run(Dialogs& dialogs, const std::function<void()>& handler) {
    const bool nested = std::exchange(viaSetText, false);
    std::exception_ptr error;
    try {
        handler();
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) return;
    if (nested) {
        pending = error;  // raised again by the SetText that ran this handler
        return;
    }
    dialogs.Error(ErrorBoxText(MessageOf(error)));
}

void Handlers::SetText(QLineEdit* edit, const QString& text) {
    if (edit->text() == text) return;
    const bool saved = std::exchange(viaSetText, true);
    edit->setText(text);
    viaSetText = saved;
    if (pending) std::rethrow_exception(std::exchange(pending, nullptr));
}

}  // namespace kolvi
