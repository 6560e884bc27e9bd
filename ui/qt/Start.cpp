#include "ui/qt/Start.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "SaveDialog/drives.h"
#include "cutter/FieldRules.h"
#include "cutter/Texts.h"
#include "platform/files.h"
#include "ui/qt/Form1Window.h"
#include "ui/qt/Form2Window.h"
#include "ui/qt/PathText.h"
#include "ui/qt/QtDialogs.h"

namespace {

// What Qt said while it looked for a display: shown only when it found one (its warnings then
// matter), replaced by our own words when it found none.
QtMessageHandler qtHandler = nullptr;
const char* programName = "kolvi";
std::vector<std::pair<QtMsgType, QString>> startMessages;
bool qtWayland = true;

// Tells a user without a display what to do, naming the program as they started it.
[[noreturn]] void NoDisplay() {
    auto value = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v && *v ? v : "";
    };
    std::string reason;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (!value(name).empty())
            reason += (reason.empty() ? "" : ", ") + std::string(name) + "=" + value(name);
    reason = reason.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set"
                            : reason + " cannot be reached";
    std::fprintf(stderr,
                 "%s: no display to show the window on (%s).\n"
                 "Run it in a desktop session, or under a virtual display:\n"
                 "    xvfb-run -a %s\n",
                 programName, reason.c_str(), programName);
    if (!qtWayland)
        std::fprintf(stderr, "Qt's Wayland support is in the package qt6-wayland.\n");
    std::fflush(stderr);
    std::_Exit(2);
}

// Qt ends the process through a fatal message (exit 134) when no platform can start.
void WhileStarting(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.contains(QLatin1String("platform plugin \"wayland\""))) qtWayland = false;
    if (type == QtFatalMsg) NoDisplay();
    startMessages.emplace_back(type, message);
}

bool DisplaySet() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0 &&
        std::strncmp(platform, "wayland", 7) != 0)
        return true;  // offscreen, vnc, ...
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace

void ConnectChooser(Form1Window& form1, Form2Window& form2) {
    TForm1& main = form1.Logic();
    form2.Logic().SetTargets({main.PageControl1, main.Edit4, main.Edit6});
}

void OpenGivenFile(Form1Window& form1, const std::string& file) {
    if (file.empty()) return;
    QLineEdit* field = form1.Edit1;
    if (kolvi::OpensOnMergePage(file)) {
        form1.PageControl1->setCurrentWidget(form1.TabSheet2);
        field = form1.Edit3;
    }
    kolvi::ShowPathBytes(field, file, true);  // a name's bytes reach the page as given
}

int RunKolvi(int argc, char** argv, const std::string& file) {
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : const_cast<char*>("kolvi"), nullptr};
    int qtArgc = 1;
#ifndef _WIN32
    programName = qtArgv[0];
    if (!DisplaySet()) NoDisplay();
    qtHandler = qInstallMessageHandler(WhileStarting);
#endif
    kolvi::InitFileServices();
    // Qt takes options of its own from the command line (-reverse, -qwindowtitle, ...);
    // the program reads none, so Qt sees only the program's name.
    QApplication app(qtArgc, qtArgv);
#ifndef _WIN32
    qInstallMessageHandler(qtHandler);
    for (const auto& [type, message] : startMessages) {
        if (qtHandler)
            qtHandler(type, QMessageLogContext(), message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    startMessages.clear();
#endif
    // No display name: Qt would append it to every window title.
    QApplication::setApplicationName(QStringLiteral("kolvi"));
    QApplication::setApplicationVersion(QStringLiteral("1.1.0.0"));
    QGuiApplication::setDesktopFileName(QStringLiteral("kolvi"));
    kolvi::InstallQtTranslation();
    // No help file: the help page is the program's only help.

    kolvi::QtDialogs dialogs(texts::kAppTitle);
    Form1Window form1(dialogs);
    Form1 = &form1.Logic();
    kolvi::SetBoxOwner(&form1);
    QApplication::setWindowIcon(form1.windowIcon());
    Form2Window form2(dialogs, kolvi::SystemDrives(), QDir::currentPath().toStdString(), &form1);
    ConnectChooser(form1, form2);
    form2.Logic().SetDriveSource(kolvi::SystemDrives);
    Form2 = &form2.Logic();

    OpenGivenFile(form1, file);
    form1.show();
    int code = app.exec();
    Form2 = nullptr;
    Form1 = nullptr;
    return code;
}
