/*
 * Builds and runs the program's modal message boxes and its open-file dialog with Qt. MakeBox
 * creates a box of the given kind and tags each button with the MsgAnswer it stands for in a
 * dynamic property. Message centres that box on the screen, runs it with exec and reads the answer
 * back through AnswerOf. Error shows a one-button critical box titled with the application's
 * display name. OpenFile turns a "label|pattern" filter into Qt's form through QtFilter and
 * returns the chosen path made absolute, or nothing when the dialog is cancelled.
 */
#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <memory>

namespace kolvi {
namespace {

// Dynamic property on each button that holds the int of its MsgAnswer, so AnswerOf can read the
// answer without relying on button roles or texts.
const char* const kAnswerProperty = "kolviAnswer";

// The box is parented to the active window, if there is one, and is owned by the caller; Message
// and Error hold it in a unique_ptr until exec returns.
QMessageBox* NewBox(QMessageBox::Icon icon, const QString& caption, const std::string& text) {
    auto* box = new QMessageBox(QApplication::activeWindow());
    box->setIcon(icon);
    box->setWindowTitle(caption);
    // Plain text, so a message holding characters such as '<' (a file name, say) is shown
    // literally and not read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(text));
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

// Boxes stand in the middle of the screen, not of the window that asks.
void CenterOnScreen(QMessageBox& box) {
    box.adjustSize();
    QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    if (screen) box.move(screen->availableGeometry().center() - box.rect().center());
}

}  // namespace

QMessageBox* QtDialogs::MakeBox(MsgKind kind, MsgButtons buttons, const std::string& text) {
    QMessageBox* box = nullptr;
    switch (kind) {
        case MsgKind::Warning:
            box = NewBox(QMessageBox::Warning, QStringLiteral("Warning"), text);
            break;
        case MsgKind::Information:
            box = NewBox(QMessageBox::Information, QStringLiteral("Information"), text);
            break;
        case MsgKind::Confirmation:
            box = NewBox(QMessageBox::Question, QStringLiteral("Confirm"), text);
            break;
    }
    // With one OK button, that button is both default and escape, so Enter and Esc both answer Ok;
    // with Yes and No, Enter gives Yes and Esc gives No.
    if (buttons == MsgButtons::Ok) {
        QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        ok->setProperty(kAnswerProperty, int(MsgAnswer::Ok));
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
    } else {
        QPushButton* yes = box->addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
        QPushButton* no = box->addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        yes->setProperty(kAnswerProperty, int(MsgAnswer::Yes));
        no->setProperty(kAnswerProperty, int(MsgAnswer::No));
        box->setDefaultButton(yes);
        box->setEscapeButton(no);
    }
    return box;
}

MsgAnswer QtDialogs::AnswerOf(QMessageBox& box) {
    QAbstractButton* clicked = box.clickedButton();
    // When no button was clicked, the answer counts as No.
    if (!clicked) return MsgAnswer::No;
    return static_cast<MsgAnswer>(clicked->property(kAnswerProperty).toInt());
}

MsgAnswer QtDialogs::Message(MsgKind kind, MsgButtons buttons, const std::string& text) {
    std::unique_ptr<QMessageBox> box(MakeBox(kind, buttons, text));
    CenterOnScreen(*box);
    box->exec();
    MsgAnswer answer = AnswerOf(*box);
    // An Ok box always answers Ok; for Yes/No, anything but Yes becomes No, so no other property
    // value can leak out.
    if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    return answer == MsgAnswer::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}

void QtDialogs::Error(const std::string& message) {
    std::unique_ptr<QMessageBox> box(
        NewBox(QMessageBox::Critical, QApplication::applicationDisplayName(), message));
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    CenterOnScreen(*box);
    box->exec();
}

// Only the first '|' splits the filter: "Text files|*.txt" becomes "Text files (*.txt)", and a
// filter without '|' passes through unchanged.
QString QtDialogs::QtFilter(const std::string& filter) {
    QString text = QString::fromStdString(filter);
    qsizetype bar = text.indexOf(u'|');
    if (bar < 0) return text;
    QString pattern = text.mid(bar + 1);
#ifndef _WIN32
    // Outside Windows, the glob "*.*" matches only names that hold a dot, so it becomes "*" to
    // show every file.
    if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
#endif
    return text.left(bar) + QStringLiteral(" (") + pattern + QStringLiteral(")");
}

std::optional<std::string> QtDialogs::OpenFile(const std::string& filter,
                                               const std::string& initialPath) {
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);  // a typed name need not exist
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setNameFilter(QtFilter(filter));
    dialog.setSizeGripEnabled(true);
    if (!initialPath.empty()) dialog.selectFile(QString::fromStdString(initialPath));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // Only the first selected file is used, made absolute even when the user typed a relative
    // name.
    return QFileInfo(dialog.selectedFiles().first()).absoluteFilePath().toStdString();
}

}  // namespace kolvi
