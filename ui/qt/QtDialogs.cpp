#include "ui/qt/QtDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextLayout>
#include <QTranslator>
#include <algorithm>
#include <memory>

#include "cutter/Texts.h"
#include "ui/qt/PathText.h"

namespace kolvi {
namespace {

const char* const kAnswerProperty = "kolviAnswer";

QScreen* ScreenOf(const QWidget& widget) {
    return widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
}

// text broken into lines of at most width pixels: between words where it can, inside a
// long unbroken name where it must.
QString Wrapped(const QString& text, const QFont& font, int width) {
    QStringList lines;
    for (const QString& paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
            any = true;
        }
        layout.endLayout();
        if (!any) lines << QString();
    }
    return lines.join(u'\n');
}

// Lines no wider than half the screen, the buttons centred below them. A box sizes itself
// to its widest unbreakable line, so the text is broken here, to the width the box leaves
// it beside its icon.
void FitText(QMessageBox& box, const QString& text) {
    box.setText(text);
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QScreen* screen = ScreenOf(box);
    if (!label || !screen || !box.layout()) return;
    // Qt's boxes wrap on their own past 500 pixels, and then only between words.
    const int limit = std::min(screen->geometry().width() / 2, 500);
    box.ensurePolished();
    label->setWordWrap(false);
    box.layout()->activate();
    const int besideText =
        box.layout()->totalMinimumSize().width() - label->minimumSizeHint().width();
    const int width = limit - besideText - 2;
    if (width > 0) box.setText(Wrapped(text, label->font(), width));
    if (auto* buttons = box.findChild<QDialogButtonBox*>()) buttons->setCenterButtons(true);
}

// Boxes stand in the middle of the screen, not of the window that asks.
void CenterOnScreen(QMessageBox& box) {
    box.adjustSize();
    if (QScreen* screen = ScreenOf(box))
        box.move(screen->availableGeometry().center() - box.rect().center());
}

QMessageBox* NewBox(QMessageBox::Icon icon, const QString& caption, const std::string& text) {
    auto* box = new QMessageBox(QApplication::activeWindow());
    box->setIcon(icon);
    box->setWindowTitle(caption);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::ApplicationModal);
    FitText(*box, QString::fromStdString(text));
    return box;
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
    if (buttons == MsgButtons::Ok) {
        QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        ok->setProperty(kAnswerProperty, int(MsgAnswer::Ok));
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
    } else {
        const bool ours = buttons == MsgButtons::StopGoOn;
        QPushButton* yes = box->addButton(
            ours ? QString::fromUtf8(texts::kStopButton) : QStringLiteral("&Yes"),
            QMessageBox::YesRole);
        QPushButton* no = box->addButton(
            ours ? QString::fromUtf8(texts::kGoOnButton) : QStringLiteral("&No"),
            QMessageBox::NoRole);
        yes->setProperty(kAnswerProperty, int(MsgAnswer::Yes));
        no->setProperty(kAnswerProperty, int(MsgAnswer::No));
        box->setDefaultButton(yes);
        box->setEscapeButton(no);
    }
    return box;
}

MsgAnswer QtDialogs::AnswerOf(QMessageBox& box) {
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked) return MsgAnswer::No;
    return static_cast<MsgAnswer>(clicked->property(kAnswerProperty).toInt());
}

MsgAnswer QtDialogs::Message(MsgKind kind, MsgButtons buttons, const std::string& text) {
    std::unique_ptr<QMessageBox> box(MakeBox(kind, buttons, text));
    CenterOnScreen(*box);
    box->exec();
    MsgAnswer answer = AnswerOf(*box);
    if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    return answer == MsgAnswer::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}

void QtDialogs::Error(const std::string& message) {
    std::unique_ptr<QMessageBox> box(NewBox(QMessageBox::Critical, errorCaption_, message));
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    CenterOnScreen(*box);
    box->exec();
}

QString QtDialogs::QtFilter(const std::string& filter) {
    QString text = QString::fromStdString(filter);
    qsizetype bar = text.indexOf(u'|');
    if (bar < 0) return text;
    QString pattern = text.mid(bar + 1);
#ifndef _WIN32
    if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
#endif
    return text.left(bar) + QStringLiteral(" (") + pattern + QStringLiteral(")");
}

QStringList QtDialogs::Patterns(const std::string& filter) {
    const QString qtFilter = QtFilter(filter);
    const qsizetype open = qtFilter.lastIndexOf(u'(');
    if (open < 0 || !qtFilter.endsWith(u')')) return {QStringLiteral("*")};
    return qtFilter.mid(open + 1, qtFilter.size() - open - 2)
        .split(QRegularExpression(QStringLiteral("[ ;]")), Qt::SkipEmptyParts);
}

std::optional<std::string> QtDialogs::OpenFile(const std::string& filter,
                                               const std::string& initialPath) {
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);  // a typed name need not exist
    dialog.setOption(QFileDialog::ReadOnly, false);
    // The descriptions name their patterns already; Qt's own pattern part stays hidden.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(QtFilter(filter));
    dialog.setSizeGripEnabled(true);
    if (!initialPath.empty()) {
        // The last path is offered where the filter lists it; elsewhere Enter would pick a
        // file the page then refuses, so the dialog only opens in its folder.
        const QFileInfo last(QFile::decodeName(initialPath.c_str()));
        if (QDir::match(Patterns(filter), last.fileName()))
            dialog.selectFile(last.absoluteFilePath());
        else
            dialog.setDirectory(last.absolutePath());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // Qt's text for a name that is not UTF-8 is not its bytes: the file's own are returned.
    return LocalPathBytes(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath());
}

bool InstallQtTranslation() {
    static QTranslator translator;
    if (!translator.isEmpty()) return true;
    if (!translator.load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

}  // namespace kolvi
