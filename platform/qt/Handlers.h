#pragma once
// Entry of every event handler. A failure that no handler catches ends the handler and
// shows one error box, then the program goes on. A handler run by another one (through a
// field's change signal) passes its failure to the outer handler instead: the exception
// is carried across Qt's signal machinery and raised again when SetText returns.
#include <QLineEdit>
#include <QString>
#include <functional>
#include <string>

#include "platform/dialogs.h"

namespace kolvi {

class Handlers {
  public:
    // Runs a handler from a toolkit signal.
    static void Run(Dialogs& dialogs, const std::function<void()>& handler);
    // Sets a field's text; its change handler runs only when the text really changes,
    // and a failure in it continues here as if it had been a direct call.
    static void SetText(QLineEdit* edit, const QString& text);
    static void SetText(QLineEdit* edit, const std::string& text) {
        SetText(edit, QString::fromStdString(text));
    }
};

}  // namespace kolvi
