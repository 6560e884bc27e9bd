#pragma once
// The real Qt windows, offscreen, with scripted boxes: for what only the toolkit shows
// (places, faces, access keys, real boxes and dialogs) and for the wiring of its signals.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "ui/qt/Form1Window.h"
#include "ui/qt/Form2Window.h"

namespace kolvi::test {

class QtFormFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // As the user types it: the field's textChanged runs its handler through the guard.
    void Type(QLineEdit* edit, const std::string& text) {
        edit->setText(QString::fromStdString(text));
    }
    void Click(QPushButton* button) { button->click(); }
    std::string Text(const QLineEdit* edit) const { return edit->text().toStdString(); }
    std::string Text(const QLabel* label) const { return label->text().toStdString(); }
    int Bar() const { return form->ProgressBar1->value(); }

    ScriptedDialogs dialogs;
    TempDir dir;
    std::unique_ptr<Form1Window> form;
    std::unique_ptr<Form2Window> chooser;
};

}  // namespace kolvi::test
