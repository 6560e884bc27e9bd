#include "ui/qt/QtDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpacerItem>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTranslator>
#include <algorithm>
#include <memory>

#include "cutter/Texts.h"
#include "ui/qt/PathText.h"

namespace kolvi {
namespace {

const char* const kAnswerProperty = "kolviAnswer";

QPointer<QWidget> boxOwner;

// A box stands over the window that asks: the chooser while it is open, else the main window.
// Right after another box no window is active, and Qt would tie the box to a hidden window
// of its own, which desktops stack and list apart from ours.
QWidget* BoxParent() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (boxOwner) return boxOwner;
    return QApplication::activeWindow();
}

// Wide enough that the desktop's title bar (a bold face of about 11 points, the window's
// icon and three buttons) shows the whole caption.
int CaptionWidth(const QString& caption) {
    QFont title = QApplication::font();
    title.setBold(true);
    title.setPointSizeF(std::max<qreal>(title.pointSizeF(), 11));
    constexpr int kIconAndButtons = 150;
    return QFontMetrics(title).horizontalAdvance(caption) + kIconAndButtons;
}

QScreen* ScreenOf(const QWidget& widget) {
    return widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
}

// text broken into lines of at most width pixels: between words where it can, inside a
// long unbroken name where it must. A name too long for any line starts on the line it
// follows, so no scrap of text (a lone "文") stands on a line before it.
QString Wrapped(const QString& text, const QFont& font, int width) {
    auto firstLine = [&](const QString& rest, QTextOption::WrapMode mode) {
        QTextLayout layout(rest, font);
        QTextOption option;
        option.setWrapMode(mode);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(width);
        const int length = line.textLength();
        layout.endLayout();
        return std::max(length, 1);
    };
    QStringList lines;
    for (const QString& paragraph : text.split(u'\n')) {
        if (paragraph.isEmpty()) lines << QString();
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph);
        for (qsizetype start = 0; start < paragraph.size();) {
            qsizetype length =
                firstLine(paragraph.mid(start), QTextOption::WrapAtWordBoundaryOrAnywhere);
            const qsizetype next = start + length;
            if (next < paragraph.size()) {
                // Does the word after this line fit on a line of its own?
                const qsizetype nextLength =
                    firstLine(paragraph.mid(next), QTextOption::WrapAtWordBoundaryOrAnywhere);
                breaks.setPosition(next + nextLength);
                if (next + nextLength < paragraph.size() && !breaks.isAtBoundary())
                    length = firstLine(paragraph.mid(start), QTextOption::WrapAnywhere);
            }
            lines << paragraph.mid(start, length).trimmed();
            start += length;
        }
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
    // A few pixels spare: a line filled to the last character measures a little wider in
    // the label than in the layout.
    const int width = limit - besideText - 6;
    if (width > 0) box.setText(Wrapped(text, label->font(), width));
    if (auto* buttons = box.findChild<QDialogButtonBox*>()) buttons->setCenterButtons(true);
    // The box takes its layout's minimum width: a strut across it keeps the caption whole.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(CaptionWidth(box.windowTitle()), 0, QSizePolicy::Fixed,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

// Boxes stand in the middle of the screen, not of the window that asks.
void CenterOnScreen(QMessageBox& box) {
    box.adjustSize();
    if (QScreen* screen = ScreenOf(box))
        box.move(screen->availableGeometry().center() - box.rect().center());
}

QMessageBox* NewBox(QMessageBox::Icon icon, const QString& caption, const std::string& text) {
    auto* box = new QMessageBox(BoxParent());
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
    QFileDialog dialog(BoxParent());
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

void SetBoxOwner(QWidget* window) { boxOwner = window; }

bool InstallQtTranslation() {
    static QTranslator translator;
    if (!translator.isEmpty()) return true;
    if (!translator.load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

}  // namespace kolvi
