/*
 * Gives each test a fresh main window and folder chooser built on fake controls, and drives them
 * as a user would. Renew and RenewChooser build the forms and point Form1 and Form2 at them,
 * clearing each pointer before its form is destroyed. Type, Click and SwitchPage run each event
 * through RunHandler with the scripted dialogs, and TearDown fails a test that left scripted
 * answers or files unused. CallsTake and AtStep replace the copy clock so that a change of the
 * disk lands at an exact step of the bar.
 */
#include "tests/support/FormFixture.h"

#include <cstdio>
#include <utility>
#include <memory>

#include "platform/handlers.h"

namespace kolvi::test {

void FormFixture::SetUp() { Renew(); }

void FormFixture::Renew() {
    // The chooser goes before the main window, because its targets are fields of the main window.
    Form2 = nullptr;
    chooser.reset();
    Form1 = nullptr;
    form.reset();
    main = std::make_unique<MainControls>();
    form = std::make_unique<TForm1>(dialogs, main->Controls());
    Form1 = form.get();
    RenewChooser({"/"}, dir.Path());
}

void FormFixture::RenewChooser(const std::vector<std::string>& drives,
                               const std::string& startFolder) {
    Form2 = nullptr;
    chooser.reset();
    chooserControls = std::make_unique<ChooserControls>();
    chooser = std::make_unique<TForm2>(chooserControls->Controls(), drives, startFolder);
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

void FormFixture::Type(TextField* edit, const std::string& text) {
    // The cast holds because MainControls makes every text field a FakeTextField.
    RunHandler(dialogs, [&] { static_cast<FakeTextField*>(edit)->UserTypes(text); });
}

void FormFixture::Click(Button* button) {
    RunHandler(dialogs, [&] {
        if (button->OnClick) button->OnClick();
    });
}

void FormFixture::SwitchPage(int page) {
    if (main->PageControl1.page == page) return;
    main->PageControl1.page = page;
    RunHandler(dialogs, [&] { main->PageControl1.OnChange(); });
}

std::vector<int> FormFixture::BarMoves() { return std::exchange(main->ProgressBar1.values, {}); }

void FormFixture::PrepareSplit(const std::string& source, const std::string& pieceSize, int unit,
                               const std::string& folder) {
    while (form->UnitClicks % 3 != unit) Click(form->Button7);
    Type(form->Edit1, source);
    Type(form->Edit5, pieceSize);
    if (!folder.empty()) Type(form->Edit4, folder);
    // Boxes shown while preparing are forgotten, so a test sees only those that its own steps
    // show.
    dialogs.shown.clear();
}

#ifndef _WIN32
std::string RunDrive(const std::string& prefix, const std::string& arguments) {
    // KOLVI_DRIVE is a string literal joined to the command when compiled; stderr is discarded, so
    // the output holds only what the child wrote to stdout.
    std::string command = prefix + " '" KOLVI_DRIVE "' " + arguments + " 2>/dev/null";
    std::string output;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        ::pclose(pipe);
    }
    // Empty when popen fails.
    return output;
}
#endif

void CallsTake(TForm1& form, std::int64_t ns) {
    // The counter is shared by every copy of the lambda, so the clock keeps counting across calls:
    // with ns of 1e9 the calls return 1e9, 2e9, and so on.
    auto now = std::make_shared<std::int64_t>(0);
    form.CopyClock = [=] { return *now += ns; };
}

void AtStep(TForm1& form, int k, std::function<void()> action) {
    CallsTake(form, 1'000'000'000);
    auto& bar = static_cast<FakeProgress&>(*form.ProgressBar1);
    // left counts down on each move of the bar and action runs only when it reaches 0; later moves
    // take it below 0, so action runs once.
    bar.onMove = [left = k, action = std::move(action)]() mutable {
        if (--left == 0) action();
    };
}

}  // namespace kolvi::test
