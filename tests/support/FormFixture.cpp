#include "tests/support/FormFixture.h"

#include <cstdio>
#include <memory>

#include "SaveDialog/drives.h"

namespace kolvi::test {

void FormFixture::SetUp() { Renew(); }

void FormFixture::Renew() {
    Form2 = nullptr;
    chooser.reset();
    form = std::make_unique<TForm1>(dialogs);
    Form1 = form.get();
    chooser = std::make_unique<TForm2>(dialogs, std::vector<std::string>{"/"}, dir.Path());
    chooser->SetTargets({form->PageControl1, form->Edit4, form->Edit6});
    Form2 = chooser.get();
}

void FormFixture::TearDown() {
    EXPECT_TRUE(dialogs.Idle()) << "answers or files left unused";
    Form2 = nullptr;
    chooser.reset();
    Form1 = nullptr;
    form.reset();
}

void FormFixture::Type(QLineEdit* edit, const std::string& text) {
    edit->setText(QString::fromStdString(text));
}

void FormFixture::PrepareSplit(const std::string& source, const std::string& pieceSize, int unit,
                               const std::string& folder) {
    while (form->UnitClicks % 3 != unit) Click(form->Button7);
    Type(form->Edit1, source);
    Type(form->Edit5, pieceSize);
    if (!folder.empty()) Type(form->Edit4, folder);
    dialogs.shown.clear();
}

std::string RunDrive(const std::string& prefix, const std::string& arguments) {
    std::string command = prefix + " '" KOLVI_DRIVE "' " + arguments + " 2>/dev/null";
    std::string output;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        ::pclose(pipe);
    }
    return output;
}

void CallsTake(TForm1& form, std::int64_t ns) {
    auto now = std::make_shared<std::int64_t>(0);
    form.CopyClock = [=] { return *now += ns; };
}

void AtStep(TForm1& form, int k, std::function<void()> action) {
    CallsTake(form, 1'000'000'000);
    auto left = std::make_shared<int>(k);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(form.ProgressBar1, &QProgressBar::valueChanged, [=] {
        if (--*left != 0) return;
        QObject::disconnect(*connection);
        action();
    });
}

}  // namespace kolvi::test
