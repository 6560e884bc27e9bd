/*
 * Serves scripted answers and files from their queues in order, and records each box so tests can
 * read the texts later with Take.
 */
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace kolvi::test {

MsgAnswer ScriptedDialogs::Message(MsgKind kind, MsgButtons buttons, const std::string& text) {
    shown.push_back({static_cast<Shown::Kind>(kind), buttons, text});
    // A box with only an Ok button needs no scripted answer and never calls onQuestion.
    if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    if (onQuestion) onQuestion(text);
    // An unscripted question fails the test but still answers No, so the code under test can go
    // on.
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << text;
        return MsgAnswer::No;
    }
    MsgAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void ScriptedDialogs::Error(const std::string& message) {
    shown.push_back({Shown::Error, MsgButtons::Ok, message});
}

std::optional<std::string> ScriptedDialogs::OpenFile(const std::string& filter,
                                                     const std::string& initialPath) {
    lastFilter = filter;
    lastInitialPath = initialPath;
    if (files_.empty()) {
        ADD_FAILURE() << "unexpected open-file dialog";
        return std::nullopt;
    }
    auto file = files_.front();
    files_.pop_front();
    return file;
}

// Empties shown, so a second call returns only the boxes shown since the first.
std::vector<std::string> ScriptedDialogs::Take() {
    std::vector<std::string> texts;
    for (const Shown& s : shown) texts.push_back(s.text);
    shown.clear();
    return texts;
}

}  // namespace kolvi::test
