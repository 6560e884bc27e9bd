#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "cutter/RunHost.h"

namespace kolvi {

// Runs a split or a merge on a worker thread while the window's thread goes on with its
// event loop: the window paints, answers the window manager and shows the run's questions.
// Input to the window is dropped meanwhile, all but a close.
class QtRunHost : public QObject, public RunHost {
    Q_OBJECT
  public:
    explicit QtRunHost(QWidget* window);
    void Run(const std::function<void()>& work) override;
    void Call(const std::function<void()>& fn) override;
    void Post(std::function<void()> fn) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> window_;
    bool running_ = false;
};

}  // namespace kolvi
