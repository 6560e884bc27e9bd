#include "ui/win32/Dialogs.h"

#include <windows.h>
// after windows.h, which it needs
#include <commdlg.h>

#include <algorithm>
#include <cwctype>

#include "cutter/Texts.h"
#include "platform/paths.h"
#include "ui/win32/Wide.h"

namespace kolvi::win32 {

MsgAnswer W32Dialogs::Message(MsgKind kind, MsgButtons buttons, const std::string& text) {
    const wchar_t* caption = L"Warning";
    UINT flags = MB_ICONWARNING;
    if (kind == MsgKind::Information) {
        caption = L"Information";
        flags = MB_ICONINFORMATION;
    } else if (kind == MsgKind::Confirmation) {
        caption = L"Confirm";
        flags = MB_ICONQUESTION;
    }
    flags |= buttons == MsgButtons::Ok ? MB_OK : MB_YESNO;
    // The system's box has no buttons of our own: a hook on this thread names them as the
    // box comes up.
    static thread_local bool stopGoOn = false;
    stopGoOn = buttons == MsgButtons::StopGoOn;
    HHOOK hook = nullptr;
    if (stopGoOn)
        hook = ::SetWindowsHookExW(
            WH_CBT,
            [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
                if (code == HCBT_ACTIVATE && stopGoOn) {
                    const auto box = reinterpret_cast<HWND>(wParam);
                    ::SetDlgItemTextW(box, IDYES, Wide(texts::kStopButton).c_str());
                    ::SetDlgItemTextW(box, IDNO, Wide(texts::kGoOnButton).c_str());
                    stopGoOn = false;
                }
                return ::CallNextHookEx(nullptr, code, wParam, lParam);
            },
            nullptr, ::GetCurrentThreadId());
    const int answer =
        ::MessageBoxW(::GetActiveWindow(), Wide(text).c_str(), caption, flags | MB_TASKMODAL);
    if (hook) ::UnhookWindowsHookEx(hook);
    stopGoOn = false;
    if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    return answer == IDYES ? MsgAnswer::Yes : MsgAnswer::No;
}

void W32Dialogs::Error(const std::string& message) {
    ::MessageBoxW(::GetActiveWindow(), Wide(message).c_str(), Wide(errorCaption_).c_str(),
                  MB_ICONERROR | MB_OK | MB_TASKMODAL);
}

std::wstring DialogFilter(const std::string& filter) {
    std::wstring wide = Wide(filter);
    std::replace(wide.begin(), wide.end(), L'|', L'\0');
    wide.push_back(L'\0');
    wide.push_back(L'\0');
    return wide;
}

bool FilterLists(const std::string& filter, const std::string& path) {
    const std::string pattern = filter.substr(filter.find('|') + 1);
    if (pattern == "*.*" || pattern == "*") return true;
    if (pattern.rfind("*.", 0) != 0) return true;
    std::string ext = ExtractFileExt(path), wanted = pattern.substr(1);
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    return lower(ext) == lower(wanted);
}

std::optional<std::string> W32Dialogs::OpenFile(const std::string& filter,
                                                const std::string& initialPath) {
    const std::wstring filters = DialogFilter(filter);
    // The last path is offered only where the filter lists it; elsewhere the dialog opens in
    // its folder.
    std::wstring file(32768, L'\0');
    std::wstring folder = Wide(ExtractFilePath(initialPath));
    if (!initialPath.empty() && FilterLists(filter, initialPath)) {
        const std::wstring offered = Wide(initialPath);
        std::copy(offered.begin(), offered.begin() + std::min(offered.size(), file.size() - 1),
                  file.begin());
    }
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = ::GetActiveWindow();
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!::GetOpenFileNameW(&dialog)) return std::nullopt;
    return Utf8(file.c_str());
}

}  // namespace kolvi::win32
