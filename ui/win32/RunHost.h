#pragma once
#include <windows.h>

#include "cutter/RunHost.h"

namespace kolvi::win32 {

// Runs a split or a merge on a worker thread while the window's thread keeps pumping its
// messages: the window paints, moves and answers the system, the run's questions are shown
// on the window's thread, and input to the window is dropped meanwhile, all but a close.
class W32RunHost : public RunHost {
  public:
    explicit W32RunHost(HWND window);
    ~W32RunHost() override;
    W32RunHost(const W32RunHost&) = delete;
    W32RunHost& operator=(const W32RunHost&) = delete;

    void Run(const std::function<void()>& work) override;
    void Call(const std::function<void()>& fn) override;
    void Post(std::function<void()> fn) override;

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Input meant for the window or one of its controls.
    bool IsWindowInput(const MSG& message) const;

    HWND window_;
    HWND messages_ = nullptr;  // message-only: where the worker's calls arrive
    bool done_ = false;
};

}  // namespace kolvi::win32
