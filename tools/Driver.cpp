#include "tools/Driver.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace kolvi {

MsgAnswer YesDialogs::Message(MsgKind, MsgButtons buttons, const std::string& text) {
    shown.push_back("box: " + text);
    return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Yes;
}

void YesDialogs::Error(const std::string& message) { shown.push_back("error: " + message); }

std::optional<std::string> YesDialogs::OpenFile(const std::string&, const std::string&) {
    return std::nullopt;
}

void DriveSplit(Form1Window& form, const std::string& source, long long pieceBytes,
                const std::string& folder) {
    while (form.Logic().UnitClicks % 3 != 2) form.Button7->click();  // unit B
    form.Edit1->setText(QString::fromStdString(source));
    form.Edit5->setText(QString::number(pieceBytes));
    form.Edit4->setText(QString::fromStdString(folder));
    form.Button3->click();
}

void DriveMerge(Form1Window& form, const std::string& firstPiece, const std::string& ext,
                const std::string& folder, bool deleting) {
    form.Edit3->setText(QString::fromStdString(firstPiece));
    form.Edit2->setText(QString::fromStdString(ext));
    form.Edit6->setText(QString::fromStdString(folder));
    form.CheckBox1->setChecked(deleting);
    form.Button6->click();
}

}  // namespace kolvi
