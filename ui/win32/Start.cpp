/*
 * Starts the Win32 program and wires its two windows together. RunKolvi sets up the common
 * controls and file services, builds the main window and the folder chooser, sets Form1 and Form2
 * to their logic objects while the loop runs, and then pumps messages. SwitchesPage sees each
 * message before IsDialogMessageW and catches Ctrl+Tab and the other page keys. Page changes,
 * there and in OpenGivenFile, set the tab and then send the parent the TCN_SELCHANGE notification
 * that a user's click would send.
 */
#include "ui/win32/Start.h"

#include <commctrl.h>

#include <string>

#include "SaveDialog/drives.h"
#include "cutter/FieldRules.h"
#include "cutter/Texts.h"
#include "platform/files.h"
#include "ui/win32/Dialogs.h"
#include "ui/win32/Form1.h"
#include "ui/win32/Form2.h"
#include "ui/win32/Wide.h"

namespace kolvi::win32 {

// The chooser's targets are the main window's tab control and its two folder fields.
void ConnectChooser(Form1Window& form1, Form2Window& form2) {
    TForm1& main = form1.Logic();
    form2.Logic().SetTargets({main.PageControl1, main.Edit4, main.Edit6});
}

void OpenGivenFile(Form1Window& form1, const std::string& file) {
    if (file.empty()) return;
    const char* field = "Edit1";
    if (OpensOnMergePage(file)) {
        // As the tab control tells of a user's switch.
        HWND tabs = form1.Control("PageControl1");
        ::SendMessageW(tabs, TCM_SETCURSEL, TForm1::kMergePage, 0);
        // TCM_SETCURSEL sends no TCN_SELCHANGE, so the notification is made here for the parent.
        NMHDR header{tabs, 0, static_cast<UINT>(TCN_SELCHANGE)};
        ::SendMessageW(::GetParent(tabs), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
        field = "Edit3";
    }
    ::SetWindowTextW(form1.Control(field), Wide(file).c_str());
}

bool SwitchesPage(Form1Window& form1, const MSG& message) {
    // The high bit of GetKeyState means the key was down when this message was queued.
    if (message.message != WM_KEYDOWN || !(::GetKeyState(VK_CONTROL) & 0x8000)) return false;
    // Keys typed in the chooser or in other windows are left alone.
    if (message.hwnd != form1.Handle() && !::IsChild(form1.Handle(), message.hwnd)) return false;
    const bool shift = ::GetKeyState(VK_SHIFT) & 0x8000;
    int step = 0;
    if (message.wParam == VK_TAB) step = shift ? -1 : 1;
    else if (message.wParam == VK_NEXT && !shift) step = 1;
    else if (message.wParam == VK_PRIOR && !shift) step = -1;
    // Ctrl+Shift+PageDown and other keys fall through here.
    if (step == 0) return false;
    HWND tabs = form1.Control("PageControl1");
    const int count = static_cast<int>(::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    if (count <= 0) return false;
    const int page = static_cast<int>(::SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
    ::SendMessageW(tabs, TCM_SETCURSEL, (page + step + count) % count, 0);
    // The control that had the focus is on a page now hidden: the tabs take it, as in a
    // property sheet.
    ::SetFocus(tabs);
    NMHDR header{tabs, 0, static_cast<UINT>(TCN_SELCHANGE)};
    ::SendMessageW(::GetParent(tabs), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    return true;
}

int RunKolvi(HINSTANCE, int show, const std::string& file) {
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    InitFileServices();
    // No help file: the help page is the program's only help.

    W32Dialogs dialogs(texts::kAppTitle);
    Form1Window form1(dialogs);
    form1.EndProgramOnClose();
    Form1 = &form1.Logic();
    std::wstring current(MAX_PATH, L'\0');
    // resize trims the buffer to the length returned, which does not count the terminator.
    current.resize(::GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data()));
    Form2Window form2(dialogs, form1.Handle(), SystemDrives(), Utf8(current));
    ConnectChooser(form1, form2);
    // Gives the chooser a function it can call again to read the drives.
    form2.Logic().SetDriveSource(SystemDrives);
    Form2 = &form2.Logic();

    // Filled before the window is shown, so it first appears with the file in place.
    OpenGivenFile(form1, file);
    ::ShowWindow(form1.Handle(), show);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (SwitchesPage(form1, message)) continue;
        if (!::IsDialogMessageW(form1.Handle(), &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    // Cleared before form2 and form1 are destroyed at the end of the scope.
    Form2 = nullptr;
    Form1 = nullptr;
    // After WM_QUIT, wParam holds the code passed to PostQuitMessage.
    return static_cast<int>(message.wParam);
}

}  // namespace kolvi::win32
