// The Win32 front end: every control found by its designer name at its place, a split and a
// merge driven through the controls with the boxes answered by the seam, and the system's
// open dialog given a typed path.
#include <windows.h>
// after windows.h, which they need
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <shellapi.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>
#include <filesystem>
#include <memory>
#include <thread>

#include "cutter/Texts.h"
#include "platform/paths.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "ui/win32/Dialogs.h"
#include "ui/win32/Form1.h"
#include "ui/win32/Form2.h"
#include "ui/win32/Start.h"
#include "ui/win32/Wide.h"

using namespace kolvi;
using namespace kolvi::test;
using namespace kolvi::win32;

namespace {

class Win32Test : public ::testing::Test {
  protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_PROGRESS_CLASS};
        ::InitCommonControlsEx(&controls);
        form = std::make_unique<Form1Window>(dialogs);
        Form1 = &form->Logic();
        chooser = std::make_unique<Form2Window>(dialogs, form->Handle(),
                                                std::vector<std::string>{dir.Path()}, dir.Path());
        ConnectChooser(*form, *chooser);
        Form2 = &chooser->Logic();
    }
    void TearDown() override {
        EXPECT_TRUE(dialogs.Idle());
        Form2 = nullptr;
        chooser.reset();
        Form1 = nullptr;
        form.reset();
    }

    HWND Control(const char* name) {
        HWND control = form->Control(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // As the user types: the edit control tells its window of the change.
    void Type(const char* name, const std::string& text) {
        ::SetWindowTextW(Control(name), Wide(text).c_str());
    }
    std::string Text(const char* name) { return WindowText(Control(name)); }
    void Click(const char* name) { ::SendMessageW(Control(name), BM_CLICK, 0, 0); }
    // As the user switches pages: the tab control tells its window.
    void SwitchPage(int page) {
        HWND tabs = Control("PageControl1");
        ::SendMessageW(tabs, TCM_SETCURSEL, page, 0);
        NMHDR header{tabs, 0, static_cast<UINT>(TCN_SELCHANGE)};
        ::SendMessageW(::GetParent(tabs), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    }
    RECT Place(const char* name) {
        HWND control = Control(name);
        RECT box;
        ::GetWindowRect(control, &box);
        ::MapWindowPoints(HWND_DESKTOP, ::GetParent(control), reinterpret_cast<POINT*>(&box), 2);
        return box;
    }

    ScriptedDialogs dialogs;
    TempDir dir;
    std::unique_ptr<Form1Window> form;
    std::unique_ptr<Form2Window> chooser;
};

bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST_F(Win32Test, EveryControlAtItsPlace) {
    EXPECT_EQ(WindowText(form->Handle()), texts::kCaption);
    RECT client;
    ::GetClientRect(form->Handle(), &client);
    EXPECT_EQ(client.right, 405);
    EXPECT_EQ(client.bottom, 268);
    EXPECT_FALSE(::GetWindowLongW(form->Handle(), GWL_STYLE) & WS_MAXIMIZEBOX);
    for (const char* name :
         {"Image1",       "PageControl1", "TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4",
          "ProgressBar1", "Image2",       "Edit1",     "Button1",   "Image3",    "Edit4",
          "Button2",      "Image4",       "Edit5",     "Label6",    "Button7",   "Image5",
          "Label7",       "Image12",      "Label2",    "Label3",    "Button3",   "Image6",
          "Edit3",        "Button4",      "Image7",    "Edit6",     "Button5",   "Image8",
          "Edit2",        "CheckBox1",    "Button6",   "Image9",    "Image10",   "Image27"})
        Control(name);
    const std::pair<const char*, RECT> places[] = {
        {"Edit1", {80, 4, 242, 28}},         {"Button1", {254, 4, 313, 29}},
        {"Edit5", {80, 100, 172, 124}},      {"Button3", {129, 187, 204, 212}},
        {"CheckBox1", {12, 150, 156, 167}},  {"ProgressBar1", {82, 248, 395, 258}},
        {"PageControl1", {72, 0, 405, 268}},
    };
    for (const auto& [name, box] : places) EXPECT_TRUE(Place(name) == box) << name;
    EXPECT_EQ(Text("Button3"), texts::kSplit);
    EXPECT_EQ(Text("Label6"), "MB");
    EXPECT_EQ(WindowText(chooser->Handle()), "选择文件夹");
    EXPECT_NE(chooser->Control("DriveComboBox1"), nullptr);
    EXPECT_NE(chooser->Control("DirectoryListBox1"), nullptr);
}

TEST_F(Win32Test, ASplitAndAMergeThroughTheControls) {
    namespace fs = std::filesystem;
    const std::string content = RandomBytes(2500);
    WriteBytes(dir / "movie.avi", content);
    Type("Edit1", dir / "movie.avi");
    EXPECT_EQ(Text("Label2"), "2.44");
    EXPECT_EQ(Text("Label3"), "KB");
    EXPECT_EQ(Text("Edit4"), ExtractFilePath(dir / "movie.avi"));
    Click("Button7");
    Click("Button7");
    EXPECT_EQ(Text("Label6"), "B");
    Type("Edit5", "1000");
    EXPECT_EQ(Text("Label7"), "3");
    Type("Edit4", dir / "out");
    Click("Button3");
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kSplitDone});
    EXPECT_EQ(::SendMessageW(Control("ProgressBar1"), PBM_GETPOS, 0, 0), 10000);
    std::string joined;
    for (const char* name : {"movie.001", "movie.002", "movie.003"})
        joined += ReadBytes(dir / ("out/" + std::string(name)));
    EXPECT_EQ(joined, content);

    SwitchPage(1);
    EXPECT_EQ(::SendMessageW(Control("ProgressBar1"), PBM_GETPOS, 0, 0), 0);
    Type("Edit3", dir / "out/movie.001");
    EXPECT_EQ(Text("Edit2"), ".avi");
    Type("Edit6", dir / "joined");
    ::SendMessageW(Control("CheckBox1"), BM_SETCHECK, BST_CHECKED, 0);
    Click("Button6");
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kMergeDone});
    EXPECT_EQ(ReadBytes(dir / "joined/movie.avi"), content);
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

// The visible dialog-class window of this thread: a box or the open dialog.
// Callbacks in the system's calling convention, which lambdas lack on 32-bit Windows.
BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    wchar_t cls[16] = {};
    ::GetClassNameW(window, cls, 16);
    if (std::wstring(cls) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

HWND ShownDialog() {
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    return dialog;
}

// Runs act on the dialog once it is up, from a timer its own message loop dispatches.
class WhenShown {
  public:
    explicit WhenShown(std::function<void(HWND)> act) {
        act_ = std::move(act);
        ticks_ = 0;
        timer_ = ::SetTimer(nullptr, 0, 100, Tick);
    }
    ~WhenShown() { ::KillTimer(nullptr, timer_); }
    WhenShown(const WhenShown&) = delete;
    WhenShown& operator=(const WhenShown&) = delete;

  private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        HWND dialog = ShownDialog();
        if (!dialog) return;
        if (++ticks_ > 50) {  // refused again and again: give up rather than hang
            ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        // Keys go where the focus is: once the dialog has it (the system gives it as the
        // dialog becomes active, a moment after it shows).
        const HWND focus = ::GetFocus();
        if (ticks_ < 20 && !(focus == dialog || ::IsChild(dialog, focus))) return;
        if (act_) std::exchange(act_, nullptr)(dialog);
    }
    static inline std::function<void(HWND)> act_;
    static inline int ticks_ = 0;
    UINT_PTR timer_;
};

// What a box shows: its caption, its buttons' texts in order, the one with the focus.
struct BoxLook {
    std::string caption;
    std::vector<std::string> buttons;
    std::string focused;
    RECT frame{};
    std::vector<std::string> texts;
};

BoxLook Look(HWND box) {
    BoxLook shown;
    shown.caption = WindowText(box);
    ::GetWindowRect(box, &shown.frame);
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        ::GetClassNameW(child, cls, 16);
        if (std::wstring(cls) == L"Button") shown.buttons.push_back(WindowText(child));
        else if (!WindowText(child).empty()) shown.texts.push_back(WindowText(child));
    }
    shown.focused = WindowText(::GetFocus());
    return shown;
}

// The user's keys, as the box's message loop gets them from the keyboard.
void Press(HWND box, WPARAM key) {
    HWND to = ::GetFocus() ? ::GetFocus() : box;
    ::PostMessageW(to, WM_KEYDOWN, key, 1);
    ::PostMessageW(to, WM_KEYUP, key, 0xC0000001);
}
void PressAlt(HWND box, wchar_t letter) {
    HWND to = ::GetFocus() ? ::GetFocus() : box;
    ::PostMessageW(to, WM_SYSCHAR, letter, 1 << 29);
}

TEST(Win32Boxes, CaptionsButtonsAndTheKeysThatAnswerThem) {
    enum class Act { Esc, Close, Enter, AltNo, Tab };
    const struct Case {
        MsgKind kind;
        MsgButtons buttons;
        Act act;
        const char* caption;
        std::vector<std::string> labels;
        MsgAnswer answer;
    } cases[] = {
        {MsgKind::Confirmation, MsgButtons::YesNo, Act::Esc, "Confirm", {"&Yes", "&No"}, MsgAnswer::No},
        {MsgKind::Confirmation, MsgButtons::YesNo, Act::Close, "Confirm", {"&Yes", "&No"}, MsgAnswer::No},
        {MsgKind::Warning, MsgButtons::YesNo, Act::Enter, "Warning", {"&Yes", "&No"}, MsgAnswer::Yes},
        {MsgKind::Warning, MsgButtons::YesNo, Act::AltNo, "Warning", {"&Yes", "&No"}, MsgAnswer::No},
        {MsgKind::Confirmation, MsgButtons::YesNo, Act::Tab, "Confirm", {"&Yes", "&No"}, MsgAnswer::No},
        {MsgKind::Warning, MsgButtons::StopGoOn, Act::Enter, "Warning",
         {texts::kStopButton, texts::kGoOnButton}, MsgAnswer::Yes},
        {MsgKind::Warning, MsgButtons::StopGoOn, Act::Esc, "Warning",
         {texts::kStopButton, texts::kGoOnButton}, MsgAnswer::No},
        {MsgKind::Information, MsgButtons::Ok, Act::Esc, "Information", {"OK"}, MsgAnswer::Ok},
        {MsgKind::Warning, MsgButtons::Ok, Act::Close, "Warning", {"OK"}, MsgAnswer::Ok},
    };
    W32Dialogs system(texts::kAppTitle);
    Dialogs& dialogs = system;
    for (const Case& c : cases) {
        BoxLook shown;
        const std::string no = c.buttons == MsgButtons::StopGoOn ? "c" : "n";
        WhenShown when([&](HWND box) {
            shown = Look(box);
            switch (c.act) {
                case Act::Esc: Press(box, VK_ESCAPE); break;
                case Act::Close: ::PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); break;
                case Act::Enter: Press(box, VK_RETURN); break;
                case Act::AltNo: PressAlt(box, static_cast<wchar_t>(no[0])); break;
                case Act::Tab:  // to the second button, then Enter presses it
                    Press(box, VK_TAB);
                    ::PostMessageW(box, WM_KEYDOWN, VK_RETURN, 1);
                    break;
            }
        });
        EXPECT_EQ(dialogs.Message(c.kind, c.buttons, "文件已存在"), c.answer) << c.caption;
        EXPECT_EQ(shown.caption, c.caption);
        EXPECT_EQ(shown.buttons, c.labels) << c.caption;
        EXPECT_EQ(shown.focused, c.labels.front()) << "the default button has the focus";
        EXPECT_EQ(shown.texts, std::vector<std::string>{"文件已存在"});
    }
    BoxLook shown;
    {
        WhenShown when([&](HWND box) {
            shown = Look(box);
            Press(box, VK_ESCAPE);
        });
        dialogs.Error("Access denied.");
    }
    EXPECT_EQ(shown.caption, texts::kAppTitle);
    EXPECT_EQ(shown.buttons, std::vector<std::string>{"OK"});
}

// A long name without blanks was once a box wider than the screen, placed off it.
TEST(Win32Boxes, LongTextIsBrokenAtHalfTheScreenAndTheBoxCentred) {
    W32Dialogs system(texts::kAppTitle);
    const std::string name = "C:\\" + std::string(300, 'x') + "\\movie.avi";
    BoxLook shown;
    WhenShown when([&](HWND box) {
        shown = Look(box);
        Press(box, VK_ESCAPE);
    });
    system.Message(MsgKind::Confirmation, MsgButtons::YesNo,
                   texts::kFile + ("\"" + name + "\"") + texts::kExistsOverwrite);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT work = monitor.rcWork;
    const int screen = monitor.rcMonitor.right - monitor.rcMonitor.left;
    const RECT f = shown.frame;
    EXPECT_LE(f.right - f.left, screen / 2 + 16) << "screen " << screen;
    EXPECT_LE(std::abs((f.left + f.right) - (work.left + work.right)), 1);
    EXPECT_LE(std::abs((f.top + f.bottom) - (work.top + work.bottom)), 1);
    ASSERT_EQ(shown.texts.size(), 1u);
    // Every character is there, in lines: the text begins on the first line.
    std::string joined = shown.texts[0];
    EXPECT_EQ(joined.rfind(texts::kFile, 0), 0u) << joined;
    std::erase(joined, '\r');
    const auto lines = std::count(joined.begin(), joined.end(), '\n');
    EXPECT_GE(lines, 2);
    std::erase(joined, '\n');
    EXPECT_EQ(joined, texts::kFile + ("\"" + name + "\"") + texts::kExistsOverwrite);
}

TEST(Win32Boxes, LinesBreakAfterBlanksAndBesideIdeographsAndInsideWordsOnlyWhenTheyMust) {
    const auto width = [](const std::wstring& t) { return static_cast<int>(t.size()) * 10; };
    const struct {
        std::wstring text;
        std::vector<std::wstring> lines;
    } cases[] = {
        {L"short", {L"short"}},
        {L"one two three", {L"one two", L"three"}},
        {L"aaaaaaaaaaaaa", {L"aaaaaaaaaa", L"aaa"}},            // a word longer than a line
        {L"文件已存在，是否覆盖它？", {L"文件已存在，是否覆盖", L"它？"}},
        {L"文件\"xxxxxxxxxxxxxxx\"", {L"文件\"xxxxxxx", L"xxxxxxxx\""}},  // no lone 文件
        {L"ab cd\n\nef", {L"ab cd", L"", L"ef"}},
        {L"", {L""}},
    };
    for (const auto& c : cases) EXPECT_EQ(BreakLines(c.text, width, 100), c.lines) << Utf8(c.text);
}

// What the user had focused has the focus again after a box, the open dialog or the chooser.
TEST_F(Win32Test, TheFocusComesBackToItsControl) {
    ::ShowWindow(form->Handle(), SW_SHOW);
    ::SetForegroundWindow(form->Handle());
    W32Dialogs system(texts::kAppTitle);
    ::SetFocus(Control("Edit5"));
    ASSERT_EQ(::GetFocus(), Control("Edit5"));
    {
        WhenShown when([](HWND box) { Press(box, VK_ESCAPE); });
        system.Message(MsgKind::Confirmation, MsgButtons::YesNo, "?");
    }
    EXPECT_EQ(::GetFocus(), Control("Edit5"));
    ::SetFocus(Control("Edit4"));
    {
        WhenShown when([](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
        system.OpenFile(texts::kAllFilesFilter, "");
    }
    EXPECT_EQ(::GetFocus(), Control("Edit4"));
    ::SetFocus(Control("Button2"));
    ::PostMessageW(chooser->Control("Button1"), BM_CLICK, 0, 0);
    Click("Button2");
    EXPECT_EQ(::GetFocus(), Control("Button2"));
    ::ShowWindow(form->Handle(), SW_HIDE);
}

TEST_F(Win32Test, TheOpenDialogTakesATypedPathThatExistsOrNot) {
    WriteBytes(dir / "typed.bin", "x");
    W32Dialogs system(texts::kAppTitle);
    // Typed as a person types a Windows path: with backslashes, which the dialog requires.
    // A name that does not exist is taken too: the page says what it makes of it.
    for (const char* name : {"typed.bin", "missing.bin"}) {
        std::string path = dir / name;
        std::replace(path.begin(), path.end(), '/', '\\');
        WhenShown when([typed = Wide(path)](HWND dialog) {
            for (int field : {cmb13, edt1}) ::SetDlgItemTextW(dialog, field, typed.c_str());
            ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        const std::optional<std::string> chosen = system.OpenFile(texts::kAllFilesFilter, "");
        ASSERT_TRUE(chosen.has_value()) << name;
        EXPECT_EQ(*chosen, path);
    }
}

TEST_F(Win32Test, TheChooserShowsModallyAndItsOkWritesTheSaveFolder) {
    Type("Edit4", "before");
    // Pressed once the chooser's own message loop runs.
    ::PostMessageW(chooser->Control("Button1"), BM_CLICK, 0, 0);
    Click("Button2");
    EXPECT_FALSE(chooser->Visible());
    EXPECT_EQ(Text("Edit4"), chooser->Logic().Directory());
    EXPECT_TRUE(::IsWindowEnabled(form->Handle()));
    EXPECT_GT(::SendMessageW(chooser->Control("DirectoryListBox1"), LB_GETCOUNT, 0, 0), 0);
}

TEST_F(Win32Test, ARunWorksOnAWorkerAndAClosingWindowAsksToStopIt) {
    WriteBytes(dir / "movie.avi", RandomBytes(3 << 20));
    Type("Edit1", dir / "movie.avi");
    Click("Button7");
    Click("Button7");
    Type("Edit5", std::to_string(1 << 20));
    Type("Edit4", dir / "out");
    std::filesystem::create_directories(dir.Path() + "/out");
    WriteBytes(dir / "out/movie.002", "old");
    std::thread::id copyThread;
    std::int64_t now = 0;
    form->Logic().CopyClock = [&] {
        copyThread = std::this_thread::get_id();
        return now += 1'000'000'000;  // every call takes one block
    };
    std::thread::id askedOn;
    dialogs.onQuestion = [&](const std::string& text) {
        if (text == texts::kStopSplit) return;
        askedOn = std::this_thread::get_id();
        // Input to the window while the run works is dropped; a close asks first.
        ::PostMessageW(Control("Edit5"), WM_CHAR, L'7', 0);
        ::SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    };
    dialogs.Answer(MsgAnswer::Yes);  // stop, asked while the overwrite question is up
    dialogs.Answer(MsgAnswer::Yes);  // overwrite piece 2
    Click("Button3");
    EXPECT_EQ(askedOn, std::this_thread::get_id());
    EXPECT_NE(copyThread, std::this_thread::get_id());
    EXPECT_EQ(Text("Edit5"), std::to_string(1 << 20));
    EXPECT_EQ(dialogs.Take(),
              (std::vector<std::string>{texts::kFile + std::string("\"movie.002\"") +
                                            texts::kExistsOverwrite,
                                        texts::kStopSplit}));
    // Piece 2 was being written when the stop came: what was written of it goes, the file
    // that had its name stays as it was, and no record is written.
    EXPECT_EQ(ListNames(dir / "out"), (std::set<std::string>{"movie.001", "movie.002"}));
    EXPECT_EQ(ReadBytes(dir / "out/movie.002"), "old");
    // The close comes once the run is over.
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    EXPECT_FALSE(::IsWindow(form->Handle()));
}

// kolvi.exe FILE: the file in the field of the page it belongs to, filled as that page fills it.
TEST_F(Win32Test, AGivenFileLandsOnItsPage) {
    WriteBytes(dir / "movie.avi", std::string(2048, 'x'));
    OpenGivenFile(*form, dir / "movie.avi");
    EXPECT_EQ(::SendMessageW(Control("PageControl1"), TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Text("Edit1"), dir / "movie.avi");
    EXPECT_EQ(Text("Label2"), "2.00");

    WriteBytes(dir / "movie.001", "x");
    WriteBytes(dir / "movie.nf", ".avi\r\n");
    OpenGivenFile(*form, dir / "movie.001");
    EXPECT_EQ(::SendMessageW(Control("PageControl1"), TCM_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Text("Edit3"), dir / "movie.001");
    EXPECT_EQ(Text("Edit2"), ".avi");
    EXPECT_EQ(form->Logic().OpenDialog1.Filter, texts::kFirstPieceFilter);
}

// A file manager's drop, as the system hands it to the field under the pointer.
void DropOn(HWND field, const std::string& path) {
    const std::wstring wide = Wide(path);
    const SIZE_T size = sizeof(DROPFILES) + (wide.size() + 2) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GHND, size);
    auto* files = static_cast<DROPFILES*>(::GlobalLock(memory));
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    std::copy(wide.begin(), wide.end(), reinterpret_cast<wchar_t*>(files + 1));
    ::GlobalUnlock(memory);
    ::SendMessageW(field, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);  // the field frees it
}

TEST_F(Win32Test, FilesAndFoldersDroppedOnThePathFieldsFillThemAsTyped) {
    WriteBytes(dir / "movie.avi", std::string(2048, 'x'));
    std::filesystem::create_directories(dir.Path() + "/out");
    for (const char* name : {"Edit1", "Edit4", "Edit3", "Edit6"})
        EXPECT_TRUE(::GetWindowLongW(Control(name), GWL_EXSTYLE) & WS_EX_ACCEPTFILES) << name;
    EXPECT_FALSE(::GetWindowLongW(Control("Edit5"), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);

    DropOn(Control("Edit1"), dir / "movie.avi");
    EXPECT_EQ(Text("Edit1"), dir / "movie.avi");
    EXPECT_EQ(Text("Label2"), "2.00");  // the page took it as a typed name
    EXPECT_EQ(Text("Edit4"), ExtractFilePath(dir / "movie.avi"));
    DropOn(Control("Edit4"), dir / "out");
    EXPECT_EQ(Text("Edit4"), dir / "out");

    WriteBytes(dir / "movie.001", "x");
    WriteBytes(dir / "movie.nf", ".avi\r\n");
    SwitchPage(1);
    DropOn(Control("Edit3"), dir / "movie.001");
    EXPECT_EQ(Text("Edit3"), dir / "movie.001");
    EXPECT_EQ(Text("Edit2"), ".avi");
    DropOn(Control("Edit6"), dir / "out");
    EXPECT_EQ(Text("Edit6"), dir / "out");
}

TEST_F(Win32Test, CtrlTabSwitchesPagesAsInQt) {
    auto press = [&](WPARAM key, bool shift) {
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[VK_CONTROL] = 0x80;
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        ::SetKeyboardState(keys);
        MSG message{Control("Edit1"), WM_KEYDOWN, key, 1, 0, {}};
        const bool taken = SwitchesPage(*form, message);
        keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
        ::SetKeyboardState(keys);
        return taken;
    };
    auto page = [&] { return ::SendMessageW(Control("PageControl1"), TCM_GETCURSEL, 0, 0); };
    auto shown = [&](const char* name) { return ::IsWindowVisible(Control(name)) != 0; };
    ::ShowWindow(form->Handle(), SW_SHOW);
    const struct {
        WPARAM key;
        bool shift;
        LRESULT page;
        const char* visible;
    } steps[] = {
        {VK_TAB, false, 1, "TabSheet2"}, {VK_TAB, false, 2, "TabSheet3"},
        {VK_TAB, false, 3, "TabSheet4"}, {VK_TAB, false, 0, "TabSheet1"},  // round again
        {VK_TAB, true, 3, "TabSheet4"},  {VK_NEXT, false, 0, "TabSheet1"},
        {VK_PRIOR, false, 3, "TabSheet4"},
    };
    for (const auto& s : steps) {
        EXPECT_TRUE(press(s.key, s.shift));
        EXPECT_EQ(page(), s.page);
        EXPECT_TRUE(shown(s.visible)) << s.visible;
    }
    EXPECT_FALSE(press('A', false));
    MSG plainTab{Control("Edit1"), WM_KEYDOWN, VK_TAB, 1, 0, {}};
    EXPECT_FALSE(SwitchesPage(*form, plainTab));  // Tab alone moves the focus, not the page
    ::ShowWindow(form->Handle(), SW_HIDE);
}

// Type sizes the Qt front end has: the check box in the page's 13 pixels, the chooser in 11.
TEST_F(Win32Test, TypeSizesAsInQt) {
    auto pixels = [](HWND control) {
        LOGFONTW font{};
        ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)),
                     sizeof font, &font);
        return -font.lfHeight;
    };
    EXPECT_EQ(pixels(Control("CheckBox1")), 13);
    EXPECT_EQ(pixels(Control("Edit3")), 13);
    for (const char* name : {"DriveComboBox1", "DirectoryListBox1", "Button1"})
        EXPECT_EQ(pixels(chooser->Control(name)), 11) << name;
}
