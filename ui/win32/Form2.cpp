/*
 * Builds the Win32 window for the folder chooser and hands its controls to TForm2, which holds the
 * behaviour. The constructor registers a class and creates a fixed popup owned by the main window,
 * holding a drop-down drive combo, an OK button and a folder list, each wrapped in its W32 control
 * class. ShowModal disables the owner and runs its own message loop until Close clears visible_,
 * then gives back the owner and the focus. The window procedure reaches the object through
 * GWLP_USERDATA, turns WM_CLOSE into Close and makes Enter in the folder list open the selected
 * folder.
 */
#include "ui/win32/Form2.h"

#include "ui/win32/Form1.h"
#include "ui/win32/Paint.h"
#include "ui/win32/Wide.h"

namespace kolvi::win32 {
namespace {

constexpr wchar_t kChooserClass[] = L"KolviForm2";

// Creates a visible tab-stop child and names it, so Control and FindNamed can find it later by
// that name.
HWND Child(HWND parent, const wchar_t* cls, const char* name, const wchar_t* text, DWORD style,
           int left, int top, int width, int height, DWORD exStyle = 0) {
    HWND child =
        ::CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, left, top,
                          width, height, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    Name(child, name);
    // 11 pixels, as the Qt chooser.
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont(11)), FALSE);
    return child;
}

}  // namespace

Form2Window::Form2Window(Dialogs& dialogs, HWND owner, std::vector<std::string> drives,
                         const std::string& startFolder)
    : dialogs_(dialogs), owner_(owner) {
    // A second construction registers the same class again, which fails because the class exists;
    // the result is ignored and CreateWindowExW still uses the existing class.
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = Procedure;
    cls.hInstance = ::GetModuleHandleW(nullptr);
    cls.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    cls.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    cls.lpszClassName = kChooserClass;
    ::RegisterClassExW(&cls);

    // A frame of 170 × 242 with a caption and a close box only.
    window_ = ::CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kChooserClass,
                                L"选择文件夹", WS_POPUP | WS_CAPTION | WS_SYSMENU, 341, 194, 170,
                                242, owner, nullptr, cls.hInstance, nullptr);
    // The object is stored in GWLP_USERDATA just after this, so messages sent while the window was
    // being created find no object and go to DefWindowProcW.
    Name(window_, "Form2");
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    HWND combo = Child(window_, L"COMBOBOX", "DriveComboBox1", L"", CBS_DROPDOWNLIST | WS_VSCROLL,
                       8, 8, 145, 200);
    HWND ok = Child(window_, L"BUTTON", "Button1", L"确    定", BS_PUSHBUTTON, 40, 184, 75, 25);
    HWND list =
        Child(window_, L"LISTBOX", "DirectoryListBox1", L"",
              LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL, 8, 32, 145, 137, WS_EX_CLIENTEDGE);
    // TForm2 gets raw pointers to these wrappers; logic_ is declared after them, so it is
    // destroyed first and never outlives them.
    drives_ = std::make_unique<W32DriveList>(combo, dialogs);
    ok_ = std::make_unique<W32Button>(ok, dialogs);
    folders_ = std::make_unique<W32FolderList>(list, dialogs);
    logic_ =
        std::make_unique<TForm2>(TForm2::Controls{this, drives_.get(), ok_.get(), folders_.get()},
                                 std::move(drives), startFolder);
}

// The window is destroyed in the body, before the members are destroyed in reverse order: logic_,
// then folders_, ok_ and drives_.
Form2Window::~Form2Window() {
    if (window_) ::DestroyWindow(window_);
}

void Form2Window::ShowModal() {
    if (OnShow) OnShow();  // the folders may have changed since it was last shown
    visible_ = true;
    HWND focus = ::GetFocus();  // given back to the owner's control it was on
    // The owner stays disabled while this loop runs, so clicks and keys cannot reach the main
    // window.
    if (owner_) ::EnableWindow(owner_, FALSE);
    ::ShowWindow(window_, SW_SHOW);
    ::SetFocus(Control("DirectoryListBox1"));
    MSG message;
    // Ends when Close clears visible_, or when GetMessageW returns 0 for WM_QUIT or -1 for an
    // error.
    while (visible_ && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // IsDialogMessageW moves the focus with Tab and turns Enter into WM_COMMAND IDOK with
        // lParam 0, which Procedure handles.
        if (!::IsDialogMessageW(window_, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    if (visible_) ::PostQuitMessage(0);  // the program ends: let the outer loop see it too
    // The owner is enabled before this window hides, so the system has a window it may activate.
    if (owner_) ::EnableWindow(owner_, TRUE);
    ::ShowWindow(window_, SW_HIDE);
    if (owner_) ::SetActiveWindow(owner_);
    if (focus && ::IsWindow(focus)) ::SetFocus(focus);
    // Also reset when the loop ended on WM_QUIT with visible_ still true.
    visible_ = false;
}

void Form2Window::Close() {
    visible_ = false;
    ::ShowWindow(window_, SW_HIDE);
}

LRESULT CALLBACK Form2Window::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Form2Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == WM_CLOSE) {
        self->Close();
        return 0;
    }
    // Enter in the folder list opens the selected folder, as a double click does.
    if (self && message == WM_COMMAND && LOWORD(wParam) == IDOK && lParam == 0) {
        // Enter while the focus is anywhere else is swallowed by the return below.
        if (::GetFocus() == self->Control("DirectoryListBox1"))
            self->folders_->OpenSelected(self->dialogs_);
        return 0;
    }
    LRESULT result = 0;
    // HandleChildMessage fills result when it handles a message; all other messages get default
    // processing.
    if (HandleChildMessage(message, wParam, lParam, result)) return result;
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kolvi::win32
