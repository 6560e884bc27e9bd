// What the X server holds for the program's windows, under a private Xvfb: titles exactly
// as given (nothing appended by the toolkit) and Qt's own command-line options ignored.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cutter/Texts.h"
#include "tests/support/TempDir.h"
#include "tests/x11/Ping.h"
#include "ui/qt/QtDialogs.h"

namespace {

// A command's standard output; empty when it fails.
std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    ::pclose(pipe);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The window's title as the X server holds it (UTF-8 _NET_WM_NAME), as a desktop shows it.
std::string Title(const std::string& window) {
    std::string line = Output("xprop -id " + window + " -notype _NET_WM_NAME");
    // _NET_WM_NAME = "text"
    const auto open = line.find('"');
    if (open == std::string::npos || line.back() != '"') return "<" + line + ">";
    return line.substr(open + 1, line.size() - open - 2);
}

// Waits for a visible window with exactly this title; its id, or empty text.
std::string WaitForWindow(const std::string& title, int tries = 200) {
    for (int i = 0; i < tries; ++i) {
        const std::string ids = Output("xdotool search --onlyvisible --name '^" + title + "$'");
        if (!ids.empty()) return ids.substr(0, ids.find('\n'));
        // Processes events meanwhile, for windows of this process.
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

// The real program, started with Qt options that it must not read.
class Program {
  public:
    explicit Program(std::vector<std::string> args) {
        pid_ = ::fork();
        if (pid_ == 0) {
            std::vector<char*> argv{const_cast<char*>(KOLVI_PROGRAM)};
            for (std::string& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
            ::execv(KOLVI_PROGRAM, argv.data());
            ::_exit(127);
        }
    }
    ~Program() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }

  private:
    pid_t pid_ = -1;
};

QImage Grab(const std::string& window, QRect part) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(std::stoul(window, nullptr, 0), part.x(), part.y(), part.width(),
                     part.height())
        .toImage();
}

// The window a window is transient for, as the X server holds it ("0x400006"), or empty.
std::string TransientFor(const std::string& window) {
    const std::string line = Output("xprop -id " + window + " WM_TRANSIENT_FOR");
    const auto hash = line.find("# ");
    return hash == std::string::npos ? std::string() : line.substr(hash + 2);
}

std::string Hex(const std::string& window) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", std::stoul(window, nullptr, 0));
    return text;
}

// A window fixed in size for the desktop: its minimum and maximum sizes are its size, and
// the Motif functions (what openbox, KWin and others offer) leave out maximise, and minimise
// too where asked.
void ExpectFixed(const std::string& window, bool minimise) {
    const std::string hints = Output("xprop -id " + window + " WM_NORMAL_HINTS");
    auto size = [&](const std::string& what) {
        const auto at = hints.find(what);
        return at == std::string::npos ? std::string("none")
                                       : hints.substr(at + what.size(), hints.find('\n', at) -
                                                                            at - what.size());
    };
    EXPECT_NE(size("program specified minimum size: "), "none") << hints;
    EXPECT_EQ(size("program specified minimum size: "), size("program specified maximum size: "))
        << hints;
    // _MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = flags, functions, decorations, ...
    const std::string motif = Output("xprop -id " + window + " _MOTIF_WM_HINTS");
    const auto equals = motif.find("= ");
    ASSERT_NE(equals, std::string::npos) << motif;
    const unsigned long functions =
        std::stoul(motif.substr(motif.find(", ", equals) + 2), nullptr, 0);
    constexpr unsigned long kAll = 0x1, kMinimise = 0x8, kMaximise = 0x10;
    EXPECT_EQ(functions & (kAll | kMaximise), 0u) << motif;
    EXPECT_EQ((functions & kMinimise) != 0, minimise) << motif;
}

void Keys(const std::string& window, const std::string& keys) {
    Output("xdotool windowfocus --sync " + window + " key --clearmodifiers " + keys);
}

// A window manager for one test, as on a desktop: it reparents, decorates and pings.
class WindowManager {
  public:
    WindowManager() {
        if (Output("command -v openbox").empty()) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ~WindowManager() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    bool Running() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

// The program started as argv0 with only the display variables given set: its standard
// error and exit code.
struct Exit {
    int code;
    std::string error;
};
Exit RunWithout(const std::string& argv0, const std::vector<std::string>& environment) {
    int fds[2];
    if (::pipe(fds) != 0) return {-1, "pipe"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], 2);
        ::dup2(fds[1], 1);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            ::unsetenv(name);
        for (const std::string& assignment : environment)
            ::putenv(const_cast<char*>(assignment.c_str()));
        std::vector<char*> argv{const_cast<char*>(argv0.c_str()), nullptr};
        ::execv(KOLVI_PROGRAM, argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string error;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) error.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), error};
}

}  // namespace

TEST(X11, DuringALongRunTheWindowPaintsAndAnswersTheDesktop) {
    WindowManager manager;
    if (!manager.Running()) GTEST_SKIP() << "openbox is not installed";
    kolvi::test::TempDir dir;
    // 2 GiB without data: long to copy where a file system must write what it reads.
    const std::string source = dir / "big.bin";
    kolvi::test::WriteBytes(source, "");
    ASSERT_EQ(::truncate(source.c_str(), 2LL << 30), 0);

    Program program({});
    const std::string window = WaitForWindow(texts::kCaption);
    ASSERT_FALSE(window.empty()) << "the main window did not appear";
    // Where the boxes stand, in the middle of the screen.
    Output("xdotool windowmove --sync " + window + " 437 378");
    // Into the source field, as a user types; then 4 MB pieces (512 of them), and the focus
    // on a button, which does not blink.
    Output("xdotool mousemove --window " + window + " 235 42 click 1");
    Output("xdotool type --delay 0 '" + source + "'");
    Output("xdotool key --clearmodifiers Tab Tab Tab Tab 4 Tab");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const QImage before = Grab(window, QRect(0, 0, 405, 240));
    Keys(window, "alt+c");
    const std::string box = WaitForWindow("Warning");
    ASSERT_FALSE(box.empty()) << "no question about the 512 pieces";
    Keys(box, "Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // The run goes on; the box is gone from the page it stood on, and the window answers.
    const int pong = PingMs(window, 200);
    const QImage during = Grab(window, QRect(0, 0, 405, 240));
    // The record comes last: without it, the run was still going when we looked.
    if (kolvi::test::ListNames(dir.Path()).count("big.nf"))
        GTEST_SKIP() << "the split ended before the window could be looked at";
    EXPECT_GE(pong, 0) << "no answer to the ping within 200 ms";
    EXPECT_TRUE(during == before) << "the page does not show what it showed before the box";
    const std::string done = WaitForWindow("Information", 1200);
    ASSERT_FALSE(done.empty()) << "the split did not end";
    Keys(done, "Return");
}

TEST(X11, TitlesAreExactlyTheProgramsAndItsQtOptionsAreIgnored) {
    const std::string caption = texts::kCaption;
    std::string plain;
    QImage plainTabs;
    {
        Program program({});
        plain = WaitForWindow(caption);
        ASSERT_FALSE(plain.empty()) << "the main window did not appear";
        EXPECT_EQ(Title(plain), caption);
        plainTabs = Grab(plain, QRect(72, 0, 333, 24));

        // A box of the split page: Alt+C with every field empty.
        Keys(plain, "alt+c");
        const std::string box = WaitForWindow("Warning");
        ASSERT_FALSE(box.empty()) << "no warning box";
        EXPECT_EQ(Title(box), "Warning");
        EXPECT_EQ(TransientFor(box), Hex(plain));
        Keys(box, "Return");
        ExpectFixed(plain, true);

        // The folder chooser.
        Keys(plain, "alt+s");
        const std::string chooser = WaitForWindow("选择文件夹");
        ASSERT_FALSE(chooser.empty()) << "no folder chooser";
        EXPECT_EQ(Title(chooser), "选择文件夹");
        EXPECT_EQ(TransientFor(chooser), Hex(plain));
        ExpectFixed(chooser, false);
        Keys(chooser, "Escape");
    }
    {
        Program program({"-qwindowtitle", "X", "-reverse", "-style", "windows"});
        const std::string window = WaitForWindow(caption);
        ASSERT_FALSE(window.empty()) << "the window was retitled";
        EXPECT_EQ(Title(window), caption);
        // Neither mirrored nor restyled: the tabs look as without the options.
        EXPECT_EQ(Grab(window, QRect(72, 0, 333, 24)), plainTabs);
    }
}

TEST(X11, TheErrorBoxIsCaptionedWithTheApplicationTitle) {
    std::string title;
    QTimer::singleShot(0, [&] {
        const std::string box = WaitForWindow(texts::kAppTitle);
        title = box.empty() ? "<none>" : Title(box);
        if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            shown->close();
        else
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QMessageBox*>(w)) w->close();
    });
    kolvi::QtDialogs(texts::kAppTitle).Error("File access denied.");
    EXPECT_EQ(title, texts::kAppTitle);
}

// A box shown right after another, while no window of ours is active, still stands over the
// main window, not over a hidden window of the toolkit's.
TEST(X11, BoxesOneAfterAnotherAreTransientForTheMainWindow) {
    QWidget main;
    main.setWindowTitle(QStringLiteral("main"));
    main.resize(300, 200);
    main.show();
    const std::string mainId = Hex(WaitForWindow("main"));
    kolvi::SetBoxOwner(&main);
    kolvi::QtDialogs dialogs(texts::kAppTitle);
    std::vector<std::string> owners;
    auto answerNext = [&] {
        QTimer::singleShot(0, [&] {
            const std::string box = WaitForWindow("Information");
            owners.push_back(box.empty() ? "<no box>" : TransientFor(box));
            if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                shown->close();
        });
    };
    for (int i = 0; i < 3; ++i) {
        answerNext();
        dialogs.Message(kolvi::MsgKind::Information, kolvi::MsgButtons::Ok, "one of three");
    }
    kolvi::SetBoxOwner(nullptr);
    EXPECT_EQ(owners, std::vector<std::string>(3, mainId));
}

// Whatever keeps a display out of reach, the user reads what to do, addressed to the program
// as they started it, and the program ends with 2, not with Qt's abort.
TEST(NoDisplay, EveryCaseGetsTheSameAdviceAndExitTwo) {
    struct Case {
        std::vector<std::string> environment;
        std::string reason;
    } cases[] = {
        {{}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {{"DISPLAY=:77"}, "DISPLAY=:77 cannot be reached"},
        {{"WAYLAND_DISPLAY=wayland-77"}, "WAYLAND_DISPLAY=wayland-77 cannot be reached"},
        {{"WAYLAND_DISPLAY=wayland-77", "XDG_SESSION_TYPE=wayland"},
         "WAYLAND_DISPLAY=wayland-77 cannot be reached"},
        {{"WAYLAND_DISPLAY=wayland-77", "QT_QPA_PLATFORM=wayland"},
         "WAYLAND_DISPLAY=wayland-77 cannot be reached"},
        {{"DISPLAY=:77", "QT_QPA_PLATFORM=xcb"}, "DISPLAY=:77 cannot be reached"},
    };
    for (const std::string& program : {std::string(KOLVI_PROGRAM), std::string("build/kolvi"),
                                      std::string("kolvi")})
        for (const Case& c : cases) {
            SCOPED_TRACE(program + " with " + ::testing::PrintToString(c.environment));
            const Exit run = RunWithout(program, c.environment);
            EXPECT_EQ(run.code, 2) << run.error;
            EXPECT_EQ(run.error.rfind(program + ": no display to show the window on (" +
                                          c.reason + ").\n",
                                      0),
                      0u)
                << run.error;
            EXPECT_NE(run.error.find("    xvfb-run -a " + program + "\n"), std::string::npos)
                << run.error;
            EXPECT_EQ(run.error.find("Reinstalling"), std::string::npos) << run.error;
        }
}

// Starts a private X server for the whole run, so the tests need no display of their own.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    int fds[2];
    if (::pipe(fds) != 0) return 2;
    const pid_t server = ::fork();
    if (server == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                 "1280x1024x24", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // The server writes its display number, then a line end, once it accepts clients.
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) {
        std::fprintf(stderr, "Xvfb did not start (package xvfb; ./scripts/setup.sh installs it)\n");
        return 1;
    }
    const std::string display = ":" + number;
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    int result;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    return result;
}
