#include "ui/qt/Start.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SaveDialog/drives.h"
#include "cutter/FieldRules.h"
#include "cutter/Texts.h"
#include "platform/files.h"
#include "ui/qt/Form1Window.h"
#include "ui/qt/Form2Window.h"
#include "ui/qt/QtDialogs.h"

namespace {

// Qt aborts with a terse message when no display can be reached; say what to do instead.
bool DisplayReachable() {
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
    field->setText(QString::fromStdString(file));
}

int RunKolvi(int argc, char** argv, const std::string& file) {
#ifndef _WIN32
    if (!DisplayReachable()) {
        std::fprintf(stderr,
                     "kolvi: no display to show the window on (DISPLAY is not set).\n"
                     "Run it in a desktop session, or under a virtual display:\n"
                     "    xvfb-run -a build/kolvi\n");
        return 2;
    }
#endif
    kolvi::InitFileServices();
    // Qt takes options of its own from the command line (-reverse, -qwindowtitle, ...);
    // the program reads none, so Qt sees only the program's name.
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : const_cast<char*>("kolvi"), nullptr};
    int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);
    // No display name: Qt would append it to every window title.
    QApplication::setApplicationName(QStringLiteral("kolvi"));
    QApplication::setApplicationVersion(QStringLiteral("1.1.0.0"));
    QGuiApplication::setDesktopFileName(QStringLiteral("kolvi"));
    kolvi::InstallQtTranslation();
    // No help file: the help page is the program's only help.

    kolvi::QtDialogs dialogs(texts::kAppTitle);
    Form1Window form1(dialogs);
    Form1 = &form1.Logic();
    QApplication::setWindowIcon(form1.windowIcon());
    Form2Window form2(dialogs, kolvi::SystemDrives(), QDir::currentPath().toStdString(), &form1);
    ConnectChooser(form1, form2);
    Form2 = &form2.Logic();

    OpenGivenFile(form1, file);
    form1.show();
    int code = app.exec();
    Form2 = nullptr;
    Form1 = nullptr;
    return code;
}
