#pragma once
// A fresh main window and folder chooser for each test, as the window logic with plain
// controls and scripted boxes: no toolkit, no display.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "SaveDialog/TForm2.h"
#include "cutter/TForm1.h"
#include "tests/support/FakeControls.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace kolvi::test {

// The main window's controls.
struct MainControls {
    FakePageControl PageControl1;
    FakeProgress ProgressBar1;
    FakeTextField Edit1, Edit4, Edit5, Edit3, Edit6, Edit2;
    FakeCaption Label6{"MB"}, Label7, Label2, Label3;
    Button Button1, Button2, Button7, Button3, Button4, Button5, Button6;
    FakeCheckBox CheckBox1;

    TForm1::Controls Controls() {
        return {&PageControl1, &ProgressBar1, &Edit1,   &Button1, &Edit4,     &Button2, &Edit5,
                &Label6,       &Button7,      &Label7,  &Label2,  &Label3,    &Button3, &Edit3,
                &Button4,      &Edit6,        &Button5, &Edit2,   &CheckBox1, &Button6};
    }
};

// The folder chooser's controls.
struct ChooserControls {
    FakeModalWindow Window;
    FakeDriveList DriveComboBox1;
    Button Button1;
    FakeFolderList DirectoryListBox1;

    TForm2::Controls Controls() { return {&Window, &DriveComboBox1, &Button1, &DirectoryListBox1}; }
};

class FormFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // A new main window and chooser, as at start.
    void Renew();

    // As the user types it: the field's change handler runs through the handler guard.
    void Type(TextField* edit, const std::string& text);
    // As the user presses it, through the handler guard.
    void Click(Button* button);
    // The user switches to page (0 split, 1 merge, 2 help, 3 about).
    void SwitchPage(int page);
    // The user ticks or clears the merge page's check box.
    void Tick(bool checked) { main->CheckBox1.checked = checked; }
    std::string Text(const TextField* edit) const { return edit->Text(); }
    std::string Text(const Caption* label) const { return label->Text(); }
    int Bar() const { return form->ProgressBar1->Position(); }
    // Every position the bar took since the last call, then forgets them.
    std::vector<int> BarMoves();

    // Opens source on the split page and enters a piece size in the given unit
    // (0 MB, 1 KB, 2 B); save folder as given (the source's folder when empty).
    void PrepareSplit(const std::string& source, const std::string& pieceSize, int unit = 2,
                      const std::string& folder = "");
    // A chooser offering these drives, starting in startFolder, in place of the first one.
    void RenewChooser(const std::vector<std::string>& drives, const std::string& startFolder);

    ScriptedDialogs dialogs;
    TempDir dir;
    std::unique_ptr<MainControls> main;
    std::unique_ptr<ChooserControls> chooserControls;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm2> chooser;
};

#ifndef _WIN32
// Runs kolvi_drive (one split or merge in a child process) with arguments, the command
// line prefixed by prefix (prlimit, strace, ...); returns what it printed.
std::string RunDrive(const std::string& prefix, const std::string& arguments);
#endif

// Makes every kernel call of the window's copies seem to take ns nanoseconds: with 0 the
// calls grow until one covers a whole piece, with a second each covers one block.
void CallsTake(TForm1& form, std::int64_t ns);

// Runs action once, when the main window's progress bar has moved for the k-th time from
// now on: a change of the disk at an exact block of a running command. Each copy call then
// covers one block, so that the change falls between the same bytes every time.
void AtStep(TForm1& form, int k, std::function<void()> action);

}  // namespace kolvi::test
