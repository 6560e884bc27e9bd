#pragma once
#include <QProgressBar>

#include "platform/progress.h"

namespace kolvi {

// A smooth bar without text. QProgressBar repaints synchronously whenever a new value
// changes the painted length, so it visibly moves while a copy blocks the event loop.
class ProgressBar : public QProgressBar, public Progress {
    Q_OBJECT
  public:
    explicit ProgressBar(QWidget* parent = nullptr);

    int Min() const override { return minimum(); }
    int Max() const override { return maximum(); }
    int Position() const override { return value(); }
    void SetPosition(int position) override { setValue(position); }
    int Step() const override { return step_; }
    void SetStep(int step) override { step_ = step; }
    void SetVisible(bool visible) override { setVisible(visible); }

  private:
    int step_ = 10;
};

}  // namespace kolvi
