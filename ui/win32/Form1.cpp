/*
 * Builds the main window and its four pages as named Win32 child windows at fixed places, wraps
 * them in adapters and hands those to TForm1, which carries the behaviour. The pages share one
 * registered class whose procedure, like the main one, routes commands and notifications through
 * HandleChildMessage to Dispatch. The same handler draws owner-drawn pictures and colours static
 * text from a shared map of window handles to colours. The constructor's order matters: every
 * control exists before Adapters looks it up by name, and the first page is shown before TForm1 is
 * made. The run buttons' handlers are then wrapped so that a close asked for during a run is
 * posted afterwards.
 */
#include "ui/win32/Form1.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <map>

#include "cutter/Pages.h"
#include "cutter/Texts.h"
#include "ui/win32/Paint.h"
#include "ui/win32/Wide.h"

namespace kolvi::win32 {
namespace {

// The class names this file registers for the main window and for the pages.
constexpr wchar_t kMainClass[] = L"KolviForm1";
constexpr wchar_t kPageClass[] = L"KolviPage";
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 125, 0);  // 4.5 : 1 on the page
const COLORREF kLabelBrown = RGB(83, 41, 13);

// Text colours of static controls that are not black.
std::map<HWND, COLORREF>& Colours() {
    // Made at first use; Figure adds entries and nothing in this file removes them.
    static std::map<HWND, COLORREF> colours;
    return colours;
}

// Each control is created without an id and gets its designer name, which Form1Window::Control
// looks up, and its font without a redraw.
HWND Child(HWND parent, const wchar_t* cls, const char* name, const std::string& text, DWORD style,
           int left, int top, int width, int height, HFONT font, DWORD exStyle = 0) {
    HWND child = ::CreateWindowExW(exStyle, cls, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                                   left, top, width, height, parent, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    Name(child, name);
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

// A single-line field 24 pixels high with a sunken edge that scrolls sideways for long paths.
HWND Edit(HWND page, const char* name, int left, int top, int width) {
    return Child(page, L"EDIT", name, "", WS_TABSTOP | ES_AUTOHSCROLL, left, top, width, 24,
                 UiFont(13), WS_EX_CLIENTEDGE);
}

// A file or folder dropped from a file manager onto a path field: its path in the field,
// as if typed there, and the focus with it, as in the Qt front end.
LRESULT CALLBACK PathFieldProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR, DWORD_PTR) {
    // Only the first dropped item is used; with a null buffer DragQueryFileW returns the length
    // without the terminator.
    if (message == WM_DROPFILES) {
        const auto drop = reinterpret_cast<HDROP>(wParam);
        const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        // The buffer has room for the terminator; an empty name or a failed copy leaves the field
        // as it was.
        const bool got = length > 0 && ::DragQueryFileW(drop, 0, path.data(), length + 1) > 0;
        ::DragFinish(drop);
        // The drop handle is freed on every path, and a read-only field ignores the drop.
        if (got && !(::GetWindowLongW(edit, GWL_STYLE) & ES_READONLY)) {
            // Drops the terminator's slot so the text carries no trailing NUL.
            path.resize(length);
            ::SetFocus(edit);
            ::SetWindowTextW(edit, path.c_str());
        }
        return 0;
    }
    // Removes the subclass as the field is destroyed; id 0 matches the SetWindowSubclass call in
    // PathField.
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(edit, PathFieldProcedure, 0);
    return ::DefSubclassProc(edit, message, wParam, lParam);
}

// DragAcceptFiles lets WM_DROPFILES reach the subclass procedure.
HWND PathField(HWND page, const char* name, int left, int top, int width) {
    HWND edit = Edit(page, name, left, top, width);
    ::SetWindowSubclass(edit, PathFieldProcedure, 0, 0);
    ::DragAcceptFiles(edit, TRUE);
    return edit;
}

// pixels sets the button font's size: 15 for Split, Merge and the split page's Open, 13 for the
// rest.
HWND PushButton(HWND page, const char* name, const char* text, int left, int top, int width,
                int height, int pixels) {
    return Child(page, L"BUTTON", name, text, WS_TABSTOP | BS_PUSHBUTTON, left, top, width, height,
                 ButtonFont(pixels));
}

// Created 0 pixels wide; the colour recorded here is what WM_CTLCOLORSTATIC draws its text in.
HWND Figure(HWND page, const char* name, const char* text, int left, int top, COLORREF colour) {
    HWND label = Child(page, L"STATIC", name, text, SS_LEFT | SS_CENTERIMAGE, left, top, 0, 20,
                       UiFont(16, true));
    Colours()[label] = colour;
    return label;
}

// Field labels are pictures drawn by TextPicture in brown, at x 9 and 64 pixels wide, not static
// text.
HWND FieldLabel(HWND page, const char* name, int top, const char* text) {
    return TextPicture(page, name, 9, top, 64, 20, {{Wide(text), kLabelBrown}}, UiFont(13));
}

// A page handles nothing itself: the shared child handling comes first, then the default.
LRESULT CALLBACK PageProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (HandleChildMessage(message, wParam, lParam, result)) return result;
    return ::DefWindowProcW(page, message, wParam, lParam);
}

// The static flag registers the page class once, although both the constructor and MakePage call
// this.
void RegisterClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSEXW page{};
    page.cbSize = sizeof page;
    page.lpfnWndProc = PageProcedure;
    page.hInstance = ::GetModuleHandleW(nullptr);
    page.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // The same system face colour HandleChildMessage paints behind static text, so the labels
    // blend with the page.
    page.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    page.lpszClassName = kPageClass;
    ::RegisterClassExW(&page);
}

// The size's unit stands at its place, or after a figure too wide for the room before it.
void PlaceUnit(HWND figure, HWND unit) {
    // Both rectangles are mapped from screen to parent coordinates, so they compare in page
    // coordinates.
    RECT f, u;
    ::GetWindowRect(figure, &f);
    ::GetWindowRect(unit, &u);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(figure), reinterpret_cast<POINT*>(&f), 2);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(unit), reinterpret_cast<POINT*>(&u), 2);
    // For example, a figure ending at 300 puts the unit at 302; one ending before 286 leaves it at
    // 288, where BuildSplitPage places it.
    const int left = std::max<int>(288, f.right + 2);
    ::SetWindowPos(unit, nullptr, left, u.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace

// Created hidden, without WS_VISIBLE; WS_EX_CONTROLPARENT lets Tab move into the page's controls.
HWND MakePage(HWND parent, const RECT& area) {
    RegisterClasses();
    return ::CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD | WS_CLIPSIBLINGS,
                             area.left, area.top, area.right - area.left, area.bottom - area.top,
                             parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

// Returns true with result set when the message is handled; false sends it on to DefWindowProc.
bool HandleChildMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY:
            // Dispatch's answer decides whether default processing still runs.
            return Dispatch(message, wParam, lParam);
        case WM_DRAWITEM:
            // Items that DrawPicture does not draw fall through to default handling.
            if (!DrawPicture(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return false;
            result = TRUE;
            return true;
        case WM_CTLCOLORSTATIC:
        // Every static and button gets the face background; only controls in Colours get their own
        // text colour.
        case WM_CTLCOLORBTN: {
            auto colour = Colours().find(reinterpret_cast<HWND>(lParam));
            HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
            if (colour != Colours().end()) ::SetTextColor(dc, colour->second);
            // A system brush, returned for painting and never deleted.
            result = reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
            return true;
        }
        default:
            return false;
    }
}

// Members are built in declaration order, each looking up its window by name, so every page must
// be built before this runs.
struct Form1Window::Adapters {
    Adapters(Form1Window& w, Dialogs& dialogs)
        : PageControl1(w.tabs_, w.pages_, dialogs),
          ProgressBar1(w.Control("ProgressBar1")),
          Edit1(w.Control("Edit1"), dialogs),
          Button1(w.Control("Button1"), dialogs),
          Edit4(w.Control("Edit4"), dialogs),
          Button2(w.Control("Button2"), dialogs),
          Edit5(w.Control("Edit5"), dialogs),
          Label6(w.Control("Label6")),
          Button7(w.Control("Button7"), dialogs),
          Label7(w.Control("Label7")),
          Label2(w.Control("Label2")),
          Label3(w.Control("Label3")),
          Button3(w.Control("Button3"), dialogs),
          Edit3(w.Control("Edit3"), dialogs),
          Button4(w.Control("Button4"), dialogs),
          Edit6(w.Control("Edit6"), dialogs),
          Button5(w.Control("Button5"), dialogs),
          Edit2(w.Control("Edit2"), dialogs),
          CheckBox1(w.Control("CheckBox1")),
          Button6(w.Control("Button6"), dialogs) {
        HWND figure = w.Control("Label2"), unit = w.Control("Label3");
        // Either label's placed callback moves the unit, so the unit follows the figure's width.
        Label2.placed = Label3.placed = [figure, unit] { PlaceUnit(figure, unit); };
    }

    // Pointers into this object stay valid while adapters_ lives; logic_ is declared after it and
    // is therefore destroyed first.
    TForm1::Controls Controls() {
        return {&PageControl1, &ProgressBar1, &Edit1,   &Button1, &Edit4,     &Button2, &Edit5,
                &Label6,       &Button7,      &Label7,  &Label2,  &Label3,    &Button3, &Edit3,
                &Button4,      &Edit6,        &Button5, &Edit2,   &CheckBox1, &Button6};
    }

    W32PageControl PageControl1;
    W32Progress ProgressBar1;
    W32TextField Edit1;
    W32Button Button1;
    W32TextField Edit4;
    W32Button Button2;
    W32TextField Edit5;
    W32Caption Label6;
    W32Button Button7;
    W32Caption Label7;
    W32Caption Label2;
    W32Caption Label3;
    W32Button Button3;
    W32TextField Edit3;
    W32Button Button4;
    W32TextField Edit6;
    W32Button Button5;
    W32TextField Edit2;
    W32CheckBox CheckBox1;
    W32Button Button6;
};

Form1Window::Form1Window(Dialogs& dialogs) : dialogs_(dialogs) {
    RegisterClasses();
    WNDCLASSEXW main{};
    main.cbSize = sizeof main;
    main.lpfnWndProc = Procedure;
    main.hInstance = ::GetModuleHandleW(nullptr);
    // The icon comes from the module's "MAINICON" resource.
    main.hIcon = ::LoadIconW(main.hInstance, L"MAINICON");
    main.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    main.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    main.lpszClassName = kMainClass;
    ::RegisterClassExW(&main);

    // A fixed single border: no maximize box, no sizing frame; a client area of 405 × 268.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    // A client area of 405 by 268 is turned into the outer size for these styles.
    RECT frame{0, 0, 405, 268};
    ::AdjustWindowRectEx(&frame, style, FALSE, WS_EX_CONTROLPARENT);
    // GWLP_USERDATA is set only after this returns, so Procedure finds a null self during creation
    // and its self checks skip those messages.
    window_ = ::CreateWindowExW(WS_EX_CONTROLPARENT, kMainClass, Wide(texts::kCaption).c_str(),
                                style, 199, 126, frame.right - frame.left, frame.bottom - frame.top,
                                nullptr, nullptr, main.hInstance, this);
    Name(window_, "Form1");
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont(11)), FALSE);

    // The tab control starts at x 72, one pixel inside the banner's 73-pixel width.
    Banner(window_, 0, 0, 73, 265);
    tabs_ = Child(window_, WC_TABCONTROLW, "PageControl1", "", WS_TABSTOP | WS_CLIPSIBLINGS, 72, 0,
                  333, 268, UiFont(13));
    const char* captions[] = {texts::kSplitTab, texts::kMergeTab, texts::kHelpTab,
                              texts::kAboutTab};
    for (int i = 0; i < 4; ++i) {
        std::wstring caption = Wide(captions[i]);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        ::SendMessageW(tabs_, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    // TCM_ADJUSTRECT with FALSE turns the tab control's rectangle into its display area; the
    // offset moves it into the main window's coordinates, because the pages are children of the
    // main window and not of the tab control.
    RECT area{0, 0, 333, 268};
    ::SendMessageW(tabs_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    ::OffsetRect(&area, 72, 0);
    const char* pageNames[] = {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4"};
    for (const char* pageName : pageNames) {
        // Each page is a sibling of the tab control raised to the top, so with WS_CLIPSIBLINGS it
        // draws over the tabs' display area.
        HWND page = MakePage(window_, area);
        Name(page, pageName);
        ::SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        pages_.push_back(page);
    }
    // pages_ is in tab order, so index i is tab i.
    BuildSplitPage(pages_[0]);
    BuildMergePage(pages_[1]);
    BuildHelpPage(pages_[2]);
    BuildAboutPage(pages_[3]);

    // The bar belongs to the main window and is raised above the tabs and pages, so it stays
    // visible on every page.
    HWND bar = Child(window_, PROGRESS_CLASSW, "ProgressBar1", "", PBS_SMOOTH, 82, 248, 313, 10,
                     UiFont(11));
    ::SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    // Adapters finds controls by name, so it is made after every page is built.
    adapters_ = std::make_unique<Adapters>(*this, dialogs);
    adapters_->PageControl1.ShowPage(0);
    // After the first page is shown, so only a user's switch runs the page handler.
    logic_ = std::make_unique<TForm1>(dialogs, adapters_->Controls());
    // The host is attached through a raw pointer; host_ is declared last and is destroyed first.
    host_ = std::make_unique<W32RunHost>(window_);
    logic_->Host = host_.get();
    // A close asked for during a run comes once the run and its last box are over.
    for (Button* run : {logic_->Button3, logic_->Button6}) {
        // The copy captured here holds TForm1's own handler, which the wrapper calls.
        run->OnClick = [this, click = run->OnClick] {
            // After's destructor runs when click returns, and also during unwinding, so the close
            // check follows every run.
            struct After {
                Form1Window& form;
                ~After() {
                    // Posted, not sent, so the close is handled only after this handler has
                    // returned to the message loop.
                    if (form.logic_->CloseAfterRun()) ::PostMessageW(form.window_, WM_CLOSE, 0, 0);
                }
            } after{*this};
            click();
        };
    }
}

Form1Window::~Form1Window() {
    // WM_DESTROY nulls window_, so a window that is already gone is not destroyed again.
    if (window_) ::DestroyWindow(window_);
}

// Fixed pixel places; the names match the ones Adapters looks up.
void Form1Window::BuildSplitPage(HWND p) {
    FieldLabel(p, "Image2", 6, texts::kChooseFile);
    PathField(p, "Edit1", 80, 4, 162);
    PushButton(p, "Button1", texts::kOpen, 254, 4, 59, 25, 15);
    FieldLabel(p, "Image3", 54, texts::kSaveLocation);
    PathField(p, "Edit4", 80, 52, 162);
    PushButton(p, "Button2", texts::kChoose, 254, 52, 59, 25, 13);
    FieldLabel(p, "Image4", 102, texts::kPieceSize);
    Edit(p, "Edit5", 80, 100, 92);
    // A temporary W32Caption sets the unit's initial text.
    W32Caption(Figure(p, "Label6", "", 192, 102, kBlue)).SetText("MB");
    PushButton(p, "Button7", texts::kUnitChoice, 254, 100, 59, 25, 13);
    FieldLabel(p, "Image5", 150, texts::kPieceCount);
    Figure(p, "Label7", "", 82, 150, kGreen);
    TextPicture(p, "Image12", 151, 150, 64, 20, {{Wide(texts::kFileSize), kLabelBrown}},
                UiFont(13));
    Figure(p, "Label2", "", 224, 150, kGreen);
    Figure(p, "Label3", "", 288, 150, kBlue);
    PushButton(p, "Button3", texts::kSplit, 129, 187, 75, 25, 15);
}

void Form1Window::BuildMergePage(HWND p) {
    FieldLabel(p, "Image6", 6, texts::kChooseFile);
    PathField(p, "Edit3", 80, 4, 162);
    PushButton(p, "Button4", texts::kOpen, 254, 4, 59, 25, 13);
    FieldLabel(p, "Image7", 54, texts::kSaveLocation);
    PathField(p, "Edit6", 80, 52, 162);
    PushButton(p, "Button5", texts::kChoose, 254, 52, 59, 25, 13);
    FieldLabel(p, "Image8", 102, texts::kExtension);
    Edit(p, "Edit2", 80, 100, 92);
    Child(p, L"BUTTON", "CheckBox1", texts::kDeleteAfter, WS_TABSTOP | BS_AUTOCHECKBOX, 12, 150,
          144, 17, UiFont(13));
    PushButton(p, "Button6", texts::kMerge, 129, 187, 75, 25, 15);
}

void Form1Window::BuildHelpPage(HWND p) {
    // Turns a pages::Colour's channels into a COLORREF.
    auto rgb = [](pages::Colour c) { return RGB(c.r, c.g, c.b); };
    for (const pages::HelpLine& l : pages::kHelp) {
        std::vector<Run> runs;
        // A line with no text is the tip, drawn as two runs.
        if (l.text) {
            runs.push_back({Wide(l.text), rgb(l.heading ? pages::kHeading : pages::kLine)});
        } else {  // the tip: a green heading, then the command's introduction in magenta
            runs.push_back({Wide(pages::kTipHeading), rgb(pages::kHeading)});
            runs.push_back({Wide(pages::kTipText), rgb(pages::kMagenta)});
        }
        // Each picture reaches at least to x 300 and is 2 pixels taller than its line.
        TextPicture(p, l.name, l.left, l.top, std::max(l.width, 300 - l.left), l.height + 2,
                    std::move(runs), SongFont(12), l.heading);
    }
}

void Form1Window::BuildAboutPage(HWND p) {
    // Every about line is 290 by 25 at x 16, with AboutFont and MonoFont passed as its two fonts.
    for (const pages::AboutLine& l : pages::kAbout)
        TextPicture(p, l.name, 16, l.top, 290, 25,
                    {{Wide(l.text), RGB(l.colour.r, l.colour.g, l.colour.b)}}, AboutFont(16), false,
                    MonoFont(16));
}

LRESULT CALLBACK Form1Window::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (HandleChildMessage(message, wParam, lParam, result)) return result;
    if (message == WM_CLOSE) {
        // During a split or a merge, asks whether to stop it instead of closing.
        auto* self = reinterpret_cast<Form1Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        // If CloseQuery returns false the close is swallowed; otherwise DefWindowProc destroys the
        // window.
        if (self && self->logic_ && !self->logic_->CloseQuery()) return 0;
    }
    // The system gives a window that is activated again the focus itself, not the control
    // that had it: kept when the window goes inactive (a box, the chooser, another program)
    // and given back when it returns.
    if (message == WM_ACTIVATE) {
        auto* self = reinterpret_cast<Form1Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        // On deactivation only a focused control inside this window is remembered.
        if (self && LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = ::GetFocus();
            if (focus && ::IsChild(window, focus)) self->focus_ = focus;
        } else if (self && self->focus_ && ::IsWindow(self->focus_) && !HIWORD(wParam)) {
            ::SetFocus(self->focus_);
            // HIWORD(wParam) is nonzero when the window is minimized, and then nothing is
            // restored; returning 0 skips DefWindowProc, which would focus the window itself.
            return 0;
        }
    }
    if (message == WM_DESTROY) {
        auto* self = reinterpret_cast<Form1Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        // Nulls window_ so the destructor does not destroy the window a second time.
        if (self) self->window_ = nullptr;
        // Only a window marked by EndProgramOnClose ends the message loop.
        if (self && self->endsProgram_) ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kolvi::win32
