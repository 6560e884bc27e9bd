#pragma once
// A fresh main window and folder chooser for each test, with scripted boxes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <memory>
#include <string>

#include "SaveDialog/TForm2.h"
#include "cutter/TForm1.h"
#include "platform/qt/ProgressBar.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace kolvi::test {

class FormFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // A new main window and chooser, as at start.
    void Renew();

    // As the user types it: the field's change handler runs through the handler guard.
    void Type(QLineEdit* edit, const std::string& text);
    void Click(QPushButton* button) { button->click(); }
    std::string Text(const QLineEdit* edit) const { return edit->text().toStdString(); }
    std::string Text(const QLabel* label) const { return label->text().toStdString(); }
    int Bar() const { return form->ProgressBar1->value(); }

    // Opens source on the split page and enters a piece size in the given unit
    // (0 MB, 1 KB, 2 B); save folder as given (the source's folder when empty).
    void PrepareSplit(const std::string& source, const std::string& pieceSize, int unit = 2,
                      const std::string& folder = "");

    ScriptedDialogs dialogs;
    TempDir dir;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm2> chooser;
};

// Runs kolvi_drive (one split or merge in a child process) with arguments, the command
// line prefixed by prefix (prlimit, strace, ...); returns what it printed.
std::string RunDrive(const std::string& prefix, const std::string& arguments);

// Makes every kernel call of the window's copies seem to take ns nanoseconds: with 0 the
// calls grow until one covers a whole piece, with a second each covers one block.
void CallsTake(TForm1& form, std::int64_t ns);

// Runs action once, when the main window's progress bar has moved for the k-th time from
// now on: a change of the disk at an exact block of a running command. Each copy call then
// covers one block, so that the change falls between the same bytes every time.
void AtStep(TForm1& form, int k, std::function<void()> action);

}  // namespace kolvi::test
