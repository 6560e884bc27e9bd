// Runs the real split or merge handler on an offscreen main window, answering Yes to
// every question and printing every box, so that tests can run a command in a child
// process under real limits (RLIMIT_FSIZE) or under strace.
//   kolvi_drive split SOURCE PIECE_BYTES FOLDER
//   kolvi_drive merge FIRST_PIECE EXTENSION FOLDER [delete]
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cutter/TForm1.h"
#include "platform/files.h"

namespace {

class YesDialogs : public kolvi::Dialogs {
public:
    kolvi::MsgAnswer Message(kolvi::MsgKind, kolvi::MsgButtons buttons,
                             const std::string& text) override {
        std::printf("box: %s\n", text.c_str());
        return buttons == kolvi::MsgButtons::Ok ? kolvi::MsgAnswer::Ok : kolvi::MsgAnswer::Yes;
    }
    void Error(const std::string& message) override { std::printf("error: %s\n", message.c_str()); }
    std::optional<std::string> OpenFile(const std::string&, const std::string&) override {
        return std::nullopt;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: kolvi_drive split|merge ...\n");
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    kolvi::InitFileServices();
    QApplication app(argc, argv);
    YesDialogs dialogs;
    TForm1 form(dialogs);
    Form1 = &form;
    if (std::strcmp(argv[1], "split") == 0) {
        form.Button7->click();
        form.Button7->click();  // unit B
        form.Edit1->setText(QString::fromLocal8Bit(argv[2]));
        form.Edit5->setText(QString::fromLocal8Bit(argv[3]));
        form.Edit4->setText(QString::fromLocal8Bit(argv[4]));
        form.Button3->click();
    } else {
        form.Edit3->setText(QString::fromLocal8Bit(argv[2]));
        form.Edit2->setText(QString::fromLocal8Bit(argv[3]));
        form.Edit6->setText(QString::fromLocal8Bit(argv[4]));
        form.CheckBox1->setChecked(argc > 5 && std::strcmp(argv[5], "delete") == 0);
        form.Button6->click();
    }
    std::fflush(stdout);
    return 0;
}
