/*
 * Builds the main window and a chooser that starts in the test folder, wires them together, and
 * tears them down in reverse order.
 */
#include "tests/support/QtFormFixture.h"

#include "ui/qt/Start.h"

namespace kolvi::test {

void QtFormFixture::SetUp() {
    form = std::make_unique<Form1Window>(dialogs);
    Form1 = &form->Logic();
    chooser = std::make_unique<Form2Window>(dialogs, std::vector<std::string>{"/"}, dir.Path());
    ConnectChooser(*form, *chooser);
    Form2 = &chooser->Logic();
}

void QtFormFixture::TearDown() {
    EXPECT_TRUE(dialogs.Idle()) << "answers or files left unused";
    // Each pointer is cleared before the window holding its target is destroyed.
    Form2 = nullptr;
    chooser.reset();
    Form1 = nullptr;
    form.reset();
}

}  // namespace kolvi::test
