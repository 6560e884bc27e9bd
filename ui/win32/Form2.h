#pragma once
// The folder chooser on Win32: a drive list, OK and a folder list in a small fixed window
// shown modally over the main window. The behaviour is TForm2's.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "SaveDialog/TForm2.h"
#include "ui/win32/Controls.h"

namespace kolvi::win32 {

class Form2Window : public ModalWindow {
  public:
    Form2Window(Dialogs& dialogs, HWND owner, std::vector<std::string> drives,
                const std::string& startFolder);
    ~Form2Window() override;
    Form2Window(const Form2Window&) = delete;
    Form2Window& operator=(const Form2Window&) = delete;

    HWND Handle() const { return window_; }
    TForm2& Logic() { return *logic_; }
    HWND Control(const char* name) const { return FindNamed(window_, name); }
    bool Visible() const { return visible_; }

    void ShowModal() override;
    void Close() override;

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Dialogs& dialogs_;
    HWND owner_;
    HWND window_ = nullptr;
    bool visible_ = false;
    std::unique_ptr<W32DriveList> drives_;
    std::unique_ptr<W32Button> ok_;
    std::unique_ptr<W32FolderList> folders_;
    std::unique_ptr<TForm2> logic_;
};

}  // namespace kolvi::win32
