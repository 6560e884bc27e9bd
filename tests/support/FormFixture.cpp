#include "tests/support/FormFixture.h"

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

}  // namespace kolvi::test
