#pragma once
// The main window on Win32: a banner, four pages (split, merge, help, about) and the
// progress bar, every control at its place and named by its designer name. The behaviour
// is TForm1's; this class builds the child windows, hands them to it and draws the pictures.
#include <windows.h>

#include <memory>
#include <vector>

#include "cutter/TForm1.h"
#include "ui/win32/Controls.h"
#include "ui/win32/RunHost.h"

namespace kolvi::win32 {

class Form1Window {
  public:
    explicit Form1Window(Dialogs& dialogs);
    ~Form1Window();
    Form1Window(const Form1Window&) = delete;
    Form1Window& operator=(const Form1Window&) = delete;

    HWND Handle() const { return window_; }
    // Closing the window ends the program (its message loop).
    void EndProgramOnClose() { endsProgram_ = true; }
    TForm1& Logic() { return *logic_; }
    // The child window of a designer name (Edit1, Button3, PageControl1, ...).
    HWND Control(const char* name) const { return FindNamed(window_, name); }

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void BuildSplitPage(HWND page);
    void BuildMergePage(HWND page);
    void BuildHelpPage(HWND page);
    void BuildAboutPage(HWND page);

    Dialogs& dialogs_;
    HWND window_ = nullptr;
    HWND focus_ = nullptr;  // the control that had the focus when the window went inactive
    bool endsProgram_ = false;
    HWND tabs_ = nullptr;
    std::vector<HWND> pages_;
    struct Adapters;
    std::unique_ptr<Adapters> adapters_;
    std::unique_ptr<TForm1> logic_;
    std::unique_ptr<W32RunHost> host_;
};

// A child window of the pages' class: hands its children's notifications to the top-level
// window and paints them on the page's ground.
HWND MakePage(HWND parent, const RECT& area);
// The window procedure's part shared by both windows: notifications, colours, pictures.
bool HandleChildMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

}  // namespace kolvi::win32
