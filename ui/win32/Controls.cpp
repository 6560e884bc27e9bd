/*
 * Keeps a process-wide map from child windows to notification actions. The top-level procedure
 * calls Dispatch, which takes the child and code from WM_COMMAND or WM_NOTIFY and runs that
 * child's action. Each control wrapper registers itself in its constructor, capturing this, so a
 * child must be forgotten before its wrapper is destroyed. Wrappers run the logic's handlers
 * through RunHandler with the dialogs given at construction. Named children carry a window
 * property holding a static string, which FindNamed searches across all descendants.
 */
#include "ui/win32/Controls.h"

#include <commctrl.h>

#include <map>
#include <utility>

#include "platform/handlers.h"
#include "ui/win32/Wide.h"

namespace kolvi::win32 {
namespace {

// A function-local static, so the map exists before any wrapper registers.
std::map<HWND, std::function<void(UINT)>>& Routes() {
    static std::map<HWND, std::function<void(UINT)>> routes;
    return routes;
}

constexpr wchar_t kNameProperty[] = L"kolvi.name";

}  // namespace

void OnNotify(HWND child, std::function<void(UINT code)> action) {
    // Registering a child again replaces its earlier action.
    Routes()[child] = std::move(action);
}

void Forget(HWND child) { Routes().erase(child); }

bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND child = nullptr;
    UINT code = 0;
    // A WM_COMMAND with lParam zero comes from a menu or accelerator, not a control: child stays
    // null and Dispatch returns false.
    if (message == WM_COMMAND && lParam) {
        child = reinterpret_cast<HWND>(lParam);
        code = HIWORD(wParam);
    } else if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        child = header->hwndFrom;
        code = header->code;
    }
    auto route = Routes().find(child);
    if (!child || route == Routes().end()) return false;
    auto action = route->second;  // the action may forget the route
    action(code);
    return true;
}

void Name(HWND window, const char* name) {
    // The atom-free property holds a pointer to a static string literal.
    ::SetPropW(window, kNameProperty, const_cast<char*>(name));
}

std::string NameOf(HWND window) {
    const auto* name = static_cast<const char*>(::GetPropW(window, kNameProperty));
    return name ? name : "";
}

namespace {

struct Search {
    const std::string& name;
    HWND found;
};

// A function of the system's calling convention (a lambda has the compiler's, which 32-bit
// Windows does not share).
BOOL CALLBACK MatchName(HWND child, LPARAM data) {
    auto* s = reinterpret_cast<Search*>(data);
    // Returning TRUE goes on enumerating; FALSE stops at the first match.
    if (NameOf(child) != s->name) return TRUE;
    s->found = child;
    return FALSE;
}

}  // namespace

HWND FindNamed(HWND top, const std::string& name) {
    // EnumChildWindows visits grandchildren too; found stays null when nothing matches.
    Search search{name, nullptr};
    ::EnumChildWindows(top, MatchName, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

W32TextField::W32TextField(HWND edit, Dialogs& dialogs) : edit_(edit) {
    OnNotify(edit, [this, &dialogs](UINT code) {
        // quiet_ is set only inside Show, so only a user's edit runs Changed.
        if (code == EN_CHANGE && !quiet_) RunHandler(dialogs, [this] { Changed(); });
    });
}

std::string W32TextField::Text() const { return WindowText(edit_); }

void W32TextField::Show(const std::string& text) {
    // The EN_CHANGE that SetWindowTextW raises arrives while quiet_ is true and is ignored.
    quiet_ = true;
    ::SetWindowTextW(edit_, Wide(text).c_str());
    quiet_ = false;
}

std::string W32Caption::Text() const { return WindowText(label_); }

void W32Caption::SetText(const std::string& text) {
    const std::wstring wide = Wide(text);
    ::SetWindowTextW(label_, wide.c_str());
    HDC dc = ::GetDC(label_);
    // Measured in the label's own font: a text 98 pixels wide gets a window 100 wide and 20 high.
    HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(label_, WM_GETFONT, 0, 0)));
    SIZE size{0, 0};
    ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(label_, dc);
    ::SetWindowPos(label_, nullptr, 0, 0, size.cx + 2, 20, SWP_NOMOVE | SWP_NOZORDER);
    ::InvalidateRect(::GetParent(label_), nullptr, TRUE);
    // Runs after the resize, so the owner can place neighbours by the label's new width.
    if (placed) placed();
}

bool W32CheckBox::Checked() const { return ::SendMessageW(box_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

W32Button::W32Button(HWND button, Dialogs& dialogs) {
    OnNotify(button, [this, &dialogs](UINT code) {
        if (code == BN_CLICKED)
            RunHandler(dialogs, [this] {
                if (OnClick) OnClick();
            });
    });
}

W32PageControl::W32PageControl(HWND tabs, std::vector<HWND> pages, Dialogs& dialogs)
    : tabs_(tabs), pages_(std::move(pages)) {
    OnNotify(tabs, [this, &dialogs](UINT code) {
        // TCN_SELCHANGE is negative and is cast to compare with the unsigned code.
        if (code != static_cast<UINT>(TCN_SELCHANGE)) return;
        // The page is shown before OnChange runs, so the handler sees the new page visible.
        ShowPage(ActivePage());
        RunHandler(dialogs, [this] {
            if (OnChange) OnChange();
        });
    });
}

int W32PageControl::ActivePage() const {
    return static_cast<int>(::SendMessageW(tabs_, TCM_GETCURSEL, 0, 0));
}

void W32PageControl::ShowPage(int page) {
    ::SendMessageW(tabs_, TCM_SETCURSEL, page, 0);
    // Only the window at index page is shown; a page of -1 (no tab selected) hides them all.
    for (std::size_t i = 0; i < pages_.size(); ++i)
        ::ShowWindow(pages_[i], static_cast<int>(i) == page ? SW_SHOW : SW_HIDE);
}

W32Progress::W32Progress(HWND bar) : bar_(bar) {
    ::SendMessageW(bar, PBM_SETRANGE32, 0, 10000);
    ::SendMessageW(bar, PBM_SETPOS, 0, 0);
}

void W32Progress::SetPosition(int position) {
    // An unchanged position sends no message.
    if (position == position_) return;
    position_ = position;
    ::SendMessageW(bar_, PBM_SETPOS, position, 0);
    RECT area;
    ::GetClientRect(bar_, &area);
    // For a bar 300 pixels wide, position 5000 gives 150. It repaints only when that pixel count
    // changes, so at most about 300 repaints happen over the whole range. The long long keeps
    // position times width from overflowing.
    const int painted = static_cast<int>(static_cast<long long>(position) * area.right / 10000);
    if (painted != painted_) {
        painted_ = painted;
        ::UpdateWindow(bar_);
    }
}

void W32Progress::SetVisible(bool visible) { ::ShowWindow(bar_, visible ? SW_SHOW : SW_HIDE); }

W32DriveList::W32DriveList(HWND box, Dialogs& dialogs) : box_(box) {
    OnNotify(box, [this, &dialogs](UINT code) {
        if (code != CBN_SELCHANGE) return;
        const auto index = ::SendMessageW(box_, CB_GETCURSEL, 0, 0);
        // CB_GETCURSEL gives -1 when nothing is selected; that, or an index beyond drives_, is
        // ignored.
        if (index < 0 || static_cast<std::size_t>(index) >= drives_.size()) return;
        // Copied, so the handler keeps its drive even if it calls SetDrives.
        const std::string drive = drives_[static_cast<std::size_t>(index)];
        RunHandler(dialogs, [this, drive] {
            if (OnSelect) OnSelect(drive);
        });
    });
}

void W32DriveList::SetDrives(const std::vector<std::string>& drives) {
    // drives_ holds the strings that a selected index is looked up in.
    drives_ = drives;
    ::SendMessageW(box_, CB_RESETCONTENT, 0, 0);
    for (const std::string& drive : drives)
        ::SendMessageW(box_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(drive).c_str()));
}

void W32DriveList::SetCurrent(const std::string& drive) {
    // A drive not listed leaves the selection as it was; with duplicates, the last match is
    // selected.
    for (std::size_t i = 0; i < drives_.size(); ++i)
        if (drives_[i] == drive) ::SendMessageW(box_, CB_SETCURSEL, i, 0);
}

W32FolderList::W32FolderList(HWND list, Dialogs& dialogs) : list_(list) {
    OnNotify(list, [this, &dialogs](UINT code) {
        if (code == LBN_DBLCLK) OpenSelected(dialogs);
    });
}

void W32FolderList::OpenSelected(Dialogs& dialogs) {
    const auto index = ::SendMessageW(list_, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL gives -1 when nothing is selected.
    if (index < 0 || static_cast<std::size_t>(index) >= paths_.size()) return;
    const std::string path = paths_[static_cast<std::size_t>(index)];
    RunHandler(dialogs, [this, path] {
        if (OnOpen) OnOpen(path);
    });
}

// Redraw is off while the list refills, so it paints once at the end. An entry at level 2 that is
// open shows as four spaces, then "- name".
void W32FolderList::SetEntries(const std::vector<FolderEntry>& entries, int current) {
    ::SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(list_, LB_RESETCONTENT, 0, 0);
    // paths_ stays parallel to the list's lines, one path per line added.
    paths_.clear();
    for (const FolderEntry& entry : entries) {
        // An open folder shows as "-", one inside the current folder as "+".
        const std::wstring line = std::wstring(static_cast<std::size_t>(entry.level) * 2, L' ') +
                                  (entry.open ? L"- " : L"+ ") + Wide(entry.name);
        ::SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        paths_.push_back(entry.path);
    }
    ::SendMessageW(list_, LB_SETCURSEL, current, 0);
    ::SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list_, nullptr, TRUE);
}

}  // namespace kolvi::win32
