#pragma once
// Where the window's runs go: a front end runs them on a worker thread while the window
// keeps painting; the run reaches back to the window's thread through Call and Post.
#include <functional>

#include "platform/progress.h"

namespace kolvi {

class RunHost {
  public:
    virtual ~RunHost() = default;
    // Runs work to its end and rethrows what it threw. Meanwhile the window paints and
    // answers the desktop, and takes no input but a close.
    virtual void Run(const std::function<void()>& work) = 0;
    // From the work: runs fn on the window's thread and waits for it.
    virtual void Call(const std::function<void()>& fn) = 0;
    // From the work: has the window's thread run fn, in the order posted, without waiting.
    virtual void Post(std::function<void()> fn) = 0;
};

// Runs everything where it is called: the window logic's tests, and any caller that has
// no window to keep alive.
class InlineRunHost : public RunHost {
  public:
    void Run(const std::function<void()>& work) override { work(); }
    void Call(const std::function<void()>& fn) override { fn(); }
    void Post(std::function<void()> fn) override { fn(); }
};

// The window's bar as a run on another thread drives it: the run steps a copy of the bar's
// state, and every position it takes reaches the real bar, in order, on the window's thread.
class BarRelay : public Progress {
  public:
    BarRelay(Progress& bar, RunHost& host)
        : bar_(bar), host_(host), min_(bar.Min()), max_(bar.Max()),
          position_(bar.Position()), step_(bar.Step()) {}
    int Min() const override { return min_; }
    int Max() const override { return max_; }
    int Position() const override { return position_; }
    void SetPosition(int position) override {
        if (position == position_) return;
        position_ = position;
        host_.Post([&bar = bar_, position] { bar.SetPosition(position); });
    }
    int Step() const override { return step_; }
    void SetStep(int step) override {
        step_ = step;
        host_.Post([&bar = bar_, step] { bar.SetStep(step); });
    }
    void SetVisible(bool visible) override {
        host_.Post([&bar = bar_, visible] { bar.SetVisible(visible); });
    }

  private:
    Progress& bar_;
    RunHost& host_;
    const int min_, max_;
    int position_, step_;
};

}  // namespace kolvi
