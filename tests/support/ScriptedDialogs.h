#pragma once
// Answers boxes and the open-file dialog from a queue, records every box shown, and fails
// the test on a box or dialog nobody expected.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace kolvi::test {

struct Shown {
    enum Kind { Warning, Information, Confirmation, Error } kind;
    MsgButtons buttons;
    std::string text;
};

class ScriptedDialogs : public Dialogs {
  public:
    MsgAnswer Message(MsgKind kind, MsgButtons buttons, const std::string& text) override;
    void Error(const std::string& message) override;
    std::optional<std::string> OpenFile(const std::string& filter,
                                        const std::string& initialPath) override;

    // Answers for the next Yes/No boxes, in order.
    void Answer(MsgAnswer answer) { answers_.push_back(answer); }
    // The next open-file dialog chooses path; nullopt cancels it.
    void Choose(std::optional<std::string> path) { files_.push_back(std::move(path)); }

    // Runs when a question is asked, before it is answered: to change the disk meanwhile.
    std::function<void(const std::string& text)> onQuestion;

    std::vector<Shown> shown;
    std::string lastFilter, lastInitialPath;

    // The texts of all boxes shown, then forgets them.
    std::vector<std::string> Take();
    bool Idle() const { return answers_.empty() && files_.empty(); }

  private:
    std::deque<MsgAnswer> answers_;
    std::deque<std::optional<std::string>> files_;
};

}  // namespace kolvi::test
