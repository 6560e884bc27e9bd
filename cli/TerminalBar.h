#pragma once
// A run's progress drawn on one line of a terminal: percent, bytes, speed and time left,
// redrawn at most ten times a second.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/progress.h"

namespace kolvi::cli {

class TerminalBar : public Progress {
  public:
    // The run steps the bar once per block it copies; bytesAfter tells how many bytes of
    // total that many steps stand for. Nothing is drawn unless shown.
    TerminalBar(bool shown, std::int64_t total,
                std::function<std::int64_t(std::int64_t)> bytesAfter);
    // A run that failed leaves the line to the message that says so.
    ~TerminalBar() override;

    int Min() const override { return 0; }
    // Wide, so the steps the run sizes for it lose nothing to rounding.
    int Max() const override { return 1 << 24; }
    int Position() const override { return position_; }
    void SetPosition(int position) override;
    int Step() const override { return step_; }
    void SetStep(int step) override { step_ = step; }
    void SetVisible(bool) override {}

    // Takes the line away, for a question or a message; the next step draws it again.
    void Clear();
    // Draws the end state (all of it when done) and leaves the line.
    void Finish(bool done);

    // The bar's line for bytes of total after elapsed seconds, in columns.
    static std::string Line(std::int64_t bytes, std::int64_t total, double seconds, int columns);

  private:
    void Draw(std::int64_t bytes);

    const bool shown_;
    const std::int64_t total_;
    const std::function<std::int64_t(std::int64_t)> bytesAfter_;
    int position_ = 0, step_ = 1;
    std::int64_t steps_ = 0;
    bool onScreen_ = false;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point drawn_{};
};

}  // namespace kolvi::cli
