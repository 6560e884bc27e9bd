#pragma once
// The window logic's controls on Win32 child windows. A control's notification reaches the
// top-level window's procedure, which hands it to the control (Dispatch); the control runs
// its handler through the handler guard. A text set by a handler is shown quietly, since
// the logic runs the change handler itself.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/progress.h"

namespace kolvi::win32 {

// Routes WM_COMMAND and WM_NOTIFY of a child window to the code that owns it.
void OnNotify(HWND child, std::function<void(UINT code)> action);
void Forget(HWND child);
// True when the message belonged to a registered child.
bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

// The designer name of a child window, as tests and tools find it.
void Name(HWND window, const char* name);
std::string NameOf(HWND window);
HWND FindNamed(HWND top, const std::string& name);

class W32TextField : public TextField {
  public:
    W32TextField(HWND edit, Dialogs& dialogs);
    std::string Text() const override;

  protected:
    void Show(const std::string& text) override;

  private:
    HWND edit_;
    bool quiet_ = false;
};

// A static text sized to its text, 20 pixels high; placed runs after every change.
class W32Caption : public Caption {
  public:
    explicit W32Caption(HWND label) : label_(label) {}
    std::string Text() const override;
    void SetText(const std::string& text) override;
    std::function<void()> placed;

  private:
    HWND label_;
};

class W32CheckBox : public CheckBox {
  public:
    explicit W32CheckBox(HWND box) : box_(box) {}
    bool Checked() const override;

  private:
    HWND box_;
};

class W32Button : public Button {
  public:
    W32Button(HWND button, Dialogs& dialogs);
};

// A tab control over page windows: a user's switch shows its page and runs OnChange.
class W32PageControl : public PageControl {
  public:
    W32PageControl(HWND tabs, std::vector<HWND> pages, Dialogs& dialogs);
    int ActivePage() const override;
    void ShowPage(int page);

  private:
    HWND tabs_;
    std::vector<HWND> pages_;
};

// A smooth bar from 0 to 10000 that repaints at once when its drawn length changes, so it
// moves while a copy keeps the message loop waiting.
class W32Progress : public Progress {
  public:
    explicit W32Progress(HWND bar);
    int Min() const override { return 0; }
    int Max() const override { return 10000; }
    int Position() const override { return position_; }
    void SetPosition(int position) override;
    int Step() const override { return step_; }
    void SetStep(int step) override { step_ = step; }
    void SetVisible(bool visible) override;

  private:
    HWND bar_;
    int position_ = 0;
    int step_ = 10;
    int painted_ = 0;
};

class W32DriveList : public DriveList {
  public:
    W32DriveList(HWND box, Dialogs& dialogs);
    void SetDrives(const std::vector<std::string>& drives) override;
    void SetCurrent(const std::string& drive) override;

  private:
    HWND box_;
    std::vector<std::string> drives_;
};

// Entries are indented by their depth; a double click or Enter opens the selected one.
class W32FolderList : public FolderList {
  public:
    W32FolderList(HWND list, Dialogs& dialogs);
    void SetEntries(const std::vector<FolderEntry>& entries, int current) override;
    // Opens the selected entry, as Enter does.
    void OpenSelected(Dialogs& dialogs);

  private:
    HWND list_;
    std::vector<std::string> paths_;
};

}  // namespace kolvi::win32
