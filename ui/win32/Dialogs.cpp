/*
 * Builds the program's own message boxes from an empty dialog template and wraps the system's
 * open-file dialog. The box's icon, wrapped text and one or two buttons are sized and placed only
 * once the dialog exists. Message and Error fill a Box and hand it to ShowBox, which passes its
 * address to BoxProcedure as the creation parameter. On WM_INITDIALOG the procedure stores that
 * address in DWLP_USER and calls LayOut, which measures the text through BreakLines in the box
 * font before creating the children. A click ends the dialog with a MsgAnswer, and KeepFocus then
 * gives the focus back to the control that had it before.
 */
#include "ui/win32/Dialogs.h"

#include <windows.h>
// after windows.h, which it needs
#include <commdlg.h>

#include <algorithm>
#include <cwctype>
#include <vector>

#include "cutter/Texts.h"
#include "platform/paths.h"
#include "ui/win32/Paint.h"
#include "ui/win32/Wide.h"

namespace kolvi::win32 {

namespace {

// Pixel sizes used by LayOut: the margin around and between parts, the icon's side, the button
// height and the gap between buttons.
constexpr int kMargin = 12, kIcon = 32, kButtonHeight = 23, kButtonGap = 6;

// Only space and tab count as blanks, so any other character, such as a no-break space, keeps a
// word together.
bool IsBlankChar(wchar_t c) { return c == L' ' || c == L'\t'; }
// Four ranges of single UTF-16 code units count as wide; a surrogate falls in none of them, so a
// character outside the BMP never counts as wide.
bool IsWide(wchar_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}
// A line may end before i: after a blank, or beside an ideograph (Chinese breaks anywhere
// between characters, not inside a Latin word or a path).
bool BreakBefore(const std::wstring& text, std::size_t i) {
    // The start and the end always allow a break, which also stops BreakLines' backward scan at a
    // line's start.
    if (i == 0 || i >= text.size()) return true;
    // A low surrogate stays with the high one before it, so a pair is never split.
    if (IS_LOW_SURROGATE(text[i])) return false;
    // For example, in "a b" index 2 follows a blank and may start a line, while no index inside
    // "path" can.
    return IsBlankChar(text[i - 1]) || IsWide(text[i - 1]) || IsWide(text[i]);
}

// Everything a box shows; ShowBox passes its address, and the caller's Box lives through the whole
// modal loop.
struct Box {
    MsgButtons buttons;
    // True when OK is the only button: it selects the OK label and IDOK, and makes Esc and the
    // close button answer Ok instead of No.
    bool onlyOk;
    std::wstring caption, text;
    // A system icon id, loaded with LoadIconW and a null instance.
    LPCWSTR icon;
    // Labels of the first and second button, used only when onlyOk is false; '&' marks the access
    // key.
    std::wstring yes, no;
};

// Width in pixels of text[from, to) in the font currently selected into dc; only the extent's cx
// is kept.
int TextWidth(HDC dc, const std::wstring& text, std::size_t from, std::size_t to) {
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.data() + from, static_cast<int>(to - from), &size);
    return size.cx;
}

// Both the children and every measurement use this font, so the measured widths match what the
// controls draw.
HFONT BoxFont() { return UiFont(13); }

// Work area of the monitor that holds window, or of the primary monitor when the window is on
// none.
RECT WorkAreaOf(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork;
}

// The child gets the given control id and the box font, with no redraw; the statics pass -1
// because nothing looks them up.
HWND BoxChild(HWND box, const wchar_t* cls, const std::wstring& text, DWORD style, int id, int left,
              int top, int width, int height) {
    HWND child = ::CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, left, top,
                                   width, height, box, reinterpret_cast<HMENU>(INT_PTR(id)),
                                   ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(BoxFont()), FALSE);
    return child;
}

// Measures first, then creates the children, then sizes and centres the window, so it needs an
// existing window and runs once, from WM_INITDIALOG.
void LayOut(HWND window, const Box& box) {
    // One DC serves every measurement; its old font is put back and the DC released before any
    // child is created.
    HDC dc = ::GetDC(window);
    HGDIOBJ old = ::SelectObject(dc, BoxFont());
    const RECT work = WorkAreaOf(::GetWindow(window, GW_OWNER));
    // No wider than half the screen, as the Qt boxes.
    const int limit = std::min<int>((work.right - work.left) / 2, 500);
    const int textLeft = kMargin + kIcon + kMargin;
    // With a limit of 500 the text gets 500 - 56 - 12 = 432 pixels, and never less than 40 on a
    // very narrow screen.
    const int lines = std::max(limit - textLeft - kMargin, 40);
    const std::vector<std::wstring> broken = BreakLines(
        box.text, [&](const std::wstring& t) { return TextWidth(dc, t, 0, t.size()); }, lines);
    std::wstring shown;
    int textWidth = 0;
    // Joins the lines with CRLF for the static control and keeps the widest line, so the text
    // column is no wider than it must be.
    for (const std::wstring& line : broken) {
        if (!shown.empty()) shown += L"\r\n";
        shown += line;
        textWidth = std::max(textWidth, TextWidth(dc, line, 0, line.size()));
    }
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    // An empty message still takes one line's height.
    const int textHeight = static_cast<int>(std::max<std::size_t>(broken.size(), 1)) * metrics.tmHeight;
    // Either OK alone, or the yes label then the no label; the first entry is always the default
    // button.
    std::vector<std::wstring> labels{box.onlyOk ? L"OK" : box.yes};
    if (!box.onlyOk) labels.push_back(box.no);
    // Every button gets the same width: at least 75 pixels, or the widest label plus a margin on
    // each side.
    int buttonWidth = 75;
    for (const std::wstring& label : labels) {
        RECT r{};
        ::DrawTextW(dc, label.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
        buttonWidth = std::max<int>(buttonWidth, r.right + 2 * kMargin);
    }
    // The caption whole in the title bar: its face, the icon and the close button beside it.
    NONCLIENTMETRICSW nonClient{};
    nonClient.cbSize = sizeof nonClient;
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof nonClient, &nonClient, 0);
    // The system's title-bar font, selected only to measure the caption and deleted once the old
    // font is back.
    HFONT captionFont = ::CreateFontIndirectW(&nonClient.lfCaptionFont);
    ::SelectObject(dc, captionFont);
    const int captionWidth = TextWidth(dc, box.caption, 0, box.caption.size()) + 80;
    ::SelectObject(dc, old);
    ::DeleteObject(captionFont);
    ::ReleaseDC(window, dc);

    const int count = static_cast<int>(labels.size());
    const int buttonsWidth = count * buttonWidth + (count - 1) * kButtonGap;
    // The widest of text column, button row and caption wins; e.g. text 300 wide gives 56 + 300 +
    // 12 = 368, while two 75-pixel buttons need only 150 + 6 + 24 = 180.
    const int width =
        std::max({textLeft + textWidth + kMargin, buttonsWidth + 2 * kMargin, captionWidth});
    // The body is at least as tall as the icon, and the text is centred vertically against it.
    const int body = std::max(kIcon, textHeight);
    const int buttonsTop = kMargin + body + kMargin + 2;
    const int height = buttonsTop + kButtonHeight + kMargin;

    HWND icon = BoxChild(window, L"STATIC", L"", SS_ICON, -1, kMargin, kMargin, kIcon, kIcon);
    ::SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(::LoadIconW(nullptr, box.icon)), 0);
    // SS_NOPREFIX shows an '&' in the message as written instead of as an access key.
    BoxChild(window, L"STATIC", shown, SS_LEFT | SS_NOPREFIX, -1, textLeft,
             kMargin + (body - textHeight) / 2, textWidth + 1, textHeight);
    // The button row is centred in the client width.
    int left = (width - buttonsWidth) / 2;
    // These ids match BoxProcedure's cases; the IDNO entry is unused when only OK is shown.
    const int ids[] = {box.onlyOk ? IDOK : IDYES, IDNO};
    for (int i = 0; i < count; ++i, left += buttonWidth + kButtonGap)
        BoxChild(window, L"BUTTON", labels[static_cast<std::size_t>(i)],
                 WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), ids[i], left, buttonsTop,
                 buttonWidth, kButtonHeight);

    // Turns the client size into an outer size for this window's own styles, so the client area is
    // exactly width by height.
    RECT frame{0, 0, width, height};
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongW(window, GWL_EXSTYLE));
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int outerWidth = frame.right - frame.left, outerHeight = frame.bottom - frame.top;
    // In the middle of the screen, not of the window that asks, as on Linux.
    ::SetWindowPos(window, nullptr, work.left + (work.right - work.left - outerWidth) / 2,
                   work.top + (work.bottom - work.top - outerHeight) / 2, outerWidth, outerHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowTextW(window, box.caption.c_str());
    ::SendMessageW(window, DM_SETDEFID, ids[0], 0);
}

// Returning FALSE leaves every message it does not handle to the dialog manager.
INT_PTR CALLBACK BoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // lParam is the Box address from ShowBox; it is kept in DWLP_USER for the WM_COMMAND case.
        const auto& box = *reinterpret_cast<const Box*>(lParam);
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        LayOut(window, box);
        ::SetFocus(::GetDlgItem(window, box.onlyOk ? IDOK : IDYES));
        return FALSE;  // the focus is set
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        // Null if a command came before WM_INITDIALOG; IDCANCEL then answers No.
        const auto* box = reinterpret_cast<const Box*>(::GetWindowLongPtrW(window, DWLP_USER));
        switch (LOWORD(wParam)) {
            case IDOK: ::EndDialog(window, static_cast<INT_PTR>(MsgAnswer::Ok)); return TRUE;
            case IDYES: ::EndDialog(window, static_cast<INT_PTR>(MsgAnswer::Yes)); return TRUE;
            case IDNO: ::EndDialog(window, static_cast<INT_PTR>(MsgAnswer::No)); return TRUE;
            case IDCANCEL:  // Esc and the close button
                ::EndDialog(window, static_cast<INT_PTR>(box && box->onlyOk ? MsgAnswer::Ok
                                                                            : MsgAnswer::No));
                return TRUE;
        }
    }
    return FALSE;
}

// The focus where it was before a box or dialog: the system gives it back to the window
// that owned the box, not to the control in it.
class KeepFocus {
  public:
    // Records the calling thread's focused window before the box or dialog takes the focus.
    KeepFocus() : focus_(::GetFocus()) {}
    ~KeepFocus() {
        // The focus is restored only to a window that still exists and is enabled.
        if (focus_ && ::IsWindow(focus_) && ::IsWindowEnabled(focus_)) ::SetFocus(focus_);
    }
    KeepFocus(const KeepFocus&) = delete;
    KeepFocus& operator=(const KeepFocus&) = delete;

  private:
    HWND focus_;
};

// The KeepFocus destructor runs after the modal loop has ended, so the focus goes back once the
// box is gone.
MsgAnswer ShowBox(const Box& box) {
    KeepFocus focus;
    // An empty template: the controls are made at their sizes once the box exists.
    struct alignas(DWORD) {
        // A header followed by three zero words (no menu, the default dialog class, an empty
        // title) and no controls; the template must be DWORD aligned.
        DLGTEMPLATE head;
        WORD menu = 0, cls = 0, title = 0;
    } layout{};
    // No DS_SETFONT, so no font data follows the header; BoxChild gives each child its font.
    layout.head.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND;
    // The active window owns the box and is disabled while it runs; LayOut centres on that
    // window's monitor.
    HWND owner = ::GetActiveWindow();
    const INT_PTR answer = ::DialogBoxIndirectParamW(
        ::GetModuleHandleW(nullptr), &layout.head, owner, BoxProcedure,
        reinterpret_cast<LPARAM>(&box));
    // A negative result means the box could not be shown, and it is answered as Esc would be.
    if (answer < 0) return box.onlyOk ? MsgAnswer::Ok : MsgAnswer::No;
    return static_cast<MsgAnswer>(answer);
}

}  // namespace

// Splits at each '\n' and drops a '\r' before it. Each line is then filled greedily up to limit,
// backing off to the last place a break is allowed.
std::vector<std::wstring> BreakLines(const std::wstring& text,
                                     const std::function<int(const std::wstring&)>& width,
                                     int limit) {
    std::vector<std::wstring> lines;
    std::size_t paragraphStart = 0;
    // The test is <=, so a text ending in '\n' ends with an empty line, and an empty text gives
    // one: "a\n" gives "a" and "".
    while (paragraphStart <= text.size()) {
        std::size_t paragraphEnd = text.find(L'\n', paragraphStart);
        if (paragraphEnd == std::wstring::npos) paragraphEnd = text.size();
        std::wstring paragraph = text.substr(paragraphStart, paragraphEnd - paragraphStart);
        if (!paragraph.empty() && paragraph.back() == L'\r') paragraph.pop_back();
        // The filling loop adds nothing for an empty paragraph, so its blank line is added here.
        if (paragraph.empty()) lines.emplace_back();
        // How far from start fits on one line, and the last place a line may end in it.
        auto fits = [&](std::size_t start) {
            std::size_t end = start + 1;
            if (end < paragraph.size() && IS_LOW_SURROGATE(paragraph[end])) ++end;
            while (end < paragraph.size()) {
                std::size_t next = end + 1;
                if (next < paragraph.size() && IS_LOW_SURROGATE(paragraph[next])) ++next;
                // Measures the whole candidate line on every step, not the added character alone.
                if (width(paragraph.substr(start, next - start)) > limit) break;
                end = next;
            }
            return end;
        };
        for (std::size_t start = 0; start < paragraph.size();) {
            std::size_t end = fits(start);
            // Backs off only when the greedy end falls inside an unbreakable run.
            if (end < paragraph.size() && !BreakBefore(paragraph, end)) {
                std::size_t at = end;
                while (at > start && !BreakBefore(paragraph, at)) --at;
                // Back to the last break when the word after it fits on a line of its own;
                // a name too long for any line starts where it stands.
                if (at > start) {
                    // Scans to the next break so the whole word that starts at 'at' can be
                    // measured.
                    std::size_t wordEnd = at + 1;
                    while (wordEnd < paragraph.size() && !BreakBefore(paragraph, wordEnd)) ++wordEnd;
                    // With a limit of 100, if the cut falls inside "world" in "hello world" and
                    // "world" fits within 100, the line ends after "hello "; otherwise the word is
                    // cut where the greedy pass stopped.
                    if (width(paragraph.substr(at, wordEnd - at)) <= limit) end = at;
                }
            }
            std::wstring line = paragraph.substr(start, end - start);
            while (!line.empty() && IsBlankChar(line.back())) line.pop_back();
            lines.push_back(line);
            start = end;
            while (start < paragraph.size() && IsBlankChar(paragraph[start])) ++start;
        }
        paragraphStart = paragraphEnd + 1;
    }
    return lines;
}

MsgAnswer W32Dialogs::Message(MsgKind kind, MsgButtons buttons, const std::string& text) {
    // Starts from the warning caption and icon with Yes and No labels; the kinds below replace the
    // caption and icon.
    Box box{buttons, buttons == MsgButtons::Ok, L"Warning", Wide(text), IDI_WARNING, L"&Yes", L"&No"};
    if (kind == MsgKind::Information) {
        box.caption = L"Information";
        box.icon = IDI_INFORMATION;
    } else if (kind == MsgKind::Confirmation) {
        box.caption = L"Confirm";
        box.icon = IDI_QUESTION;
    }
    // Stop takes the Yes slot and Go on the No slot, so Stop answers Yes.
    if (buttons == MsgButtons::StopGoOn) {
        box.yes = Wide(texts::kStopButton);
        box.no = Wide(texts::kGoOnButton);
    }
    const MsgAnswer answer = ShowBox(box);
    // An OK box always answers Ok; otherwise only a click on the first button gives Yes, and
    // anything else gives No.
    if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    return answer == MsgAnswer::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}

void W32Dialogs::Error(const std::string& message) {
    // A single OK box with the error icon and the caption given at construction; the yes and no
    // labels go unused.
    ShowBox({MsgButtons::Ok, true, Wide(errorCaption_), Wide(message), IDI_ERROR, L"", L""});
}

// For example, "Text|*.txt" becomes "Text", NUL, "*.txt", NUL, NUL; every '|' becomes a NUL.
std::wstring DialogFilter(const std::string& filter) {
    std::wstring wide = Wide(filter);
    std::replace(wide.begin(), wide.end(), L'|', L'\0');
    wide.push_back(L'\0');
    wide.push_back(L'\0');
    return wide;
}

bool FilterLists(const std::string& filter, const std::string& path) {
    // The pattern is everything after the first '|'; with no '|' the npos + 1 wraps to 0, and the
    // whole string is the pattern.
    const std::string pattern = filter.substr(filter.find('|') + 1);
    if (pattern == "*.*" || pattern == "*") return true;
    // A pattern that does not start with "*." counts as listing any path.
    if (pattern.rfind("*.", 0) != 0) return true;
    // wanted keeps the dot ("*.TXT" gives ".TXT"), so a match needs ExtractFileExt to return the
    // dot as well.
    std::string ext = ExtractFileExt(path), wanted = pattern.substr(1);
    // Lowers ASCII letters only, whatever the locale, so ".TXT" matches ".txt".
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    return lower(ext) == lower(wanted);
}

std::optional<std::string> W32Dialogs::OpenFile(const std::string& filter,
                                                const std::string& initialPath) {
    // Must outlive the dialog call, because lpstrFilter points into it.
    const std::wstring filters = DialogFilter(filter);
    // The last path is offered only where the filter lists it; elsewhere the dialog opens in
    // its folder.
    std::wstring file(32768, L'\0');
    // The last path's folder is always the starting folder, whether or not the file itself is
    // offered.
    std::wstring folder = Wide(ExtractFilePath(initialPath));
    if (!initialPath.empty() && FilterLists(filter, initialPath)) {
        const std::wstring offered = Wide(initialPath);
        // Copies at most size - 1 characters, so the 32768-character buffer always keeps a
        // terminating NUL.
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
    // Any typed name is taken, as on Linux: the page says what it makes of it.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
    KeepFocus focus;
    // False both on cancel and on a failure; either one counts as no choice.
    if (!::GetOpenFileNameW(&dialog)) return std::nullopt;
    // c_str stops at the first NUL, which leaves out the rest of the buffer.
    return Utf8(file.c_str());
}

}  // namespace kolvi::win32
