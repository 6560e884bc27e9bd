/*
 * Adapts Qt widgets to the window logic's control interfaces. Each constructor connects a widget
 * signal to a lambda that hands the logic's callback to RunHandler together with the dialogs. The
 * Set methods rebuild widget contents from the logic's data. Every lambda captures the adapter's
 * this, and the connection's context object is the widget itself.
 */
#include "ui/qt/Controls.h"

#include <QFontMetrics>
#include <QSignalBlocker>
#include <QStyle>

#include "platform/handlers.h"
#include "ui/qt/PathText.h"

namespace kolvi {

QtTextField::QtTextField(QLineEdit* edit, Dialogs& dialogs) : edit_(edit) {
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [this, &dialogs] { RunHandler(dialogs, [this] { Changed(); }); });
}

std::string QtTextField::Text() const { return PathFieldText(edit_); }

void QtTextField::Show(const std::string& text) { ShowPathBytes(edit_, text, false); }

void QtCaption::SetText(const std::string& text) {
    label_->setText(QString::fromStdString(text));
    label_->adjustSize();
    label_->resize(label_->width(), 20);
    if (placed) placed();
}

// Tries the base font first. If the text is too wide, a narrow face goes in front of the families
// and is tried at the base size, then the pixel size drops by one while the text still overflows,
// stopping at 4. With a 16-pixel base the sizes tried are 16, 15, 14 and so on. A base set in
// points has pixelSize -1 and is never shrunk.
void FitFigure(QLabel* label, const QFont& base, int room) {
    QFont font = base;
    const QString text = label->text();
    auto fits = [&] { return QFontMetrics(font).horizontalAdvance(text) <= room; };
    if (!fits()) {
        // A narrow face of the same size first, then smaller sizes of it.
        QStringList families = base.families();
        families.prepend(QStringLiteral("Liberation Sans Narrow"));
        font.setFamilies(families);
        for (int pixels = base.pixelSize(); pixels > 4 && !fits(); --pixels)
            font.setPixelSize(pixels - 1);
    }
    // The font is set only when it changed, and the height is pinned back to 20 after adjustSize.
    if (label->font() != font) label->setFont(font);
    label->adjustSize();
    label->resize(label->width(), 20);
}

QtButton::QtButton(QPushButton* button, Dialogs& dialogs) {
    QObject::connect(button, &QPushButton::clicked, button, [this, &dialogs] {
        RunHandler(dialogs, [this] {
            if (OnClick) OnClick();
        });
    });
}

QtPageControl::QtPageControl(QTabWidget* pages, Dialogs& dialogs) : pages_(pages) {
    QObject::connect(pages, &QTabWidget::currentChanged, pages, [this, &dialogs] {
        RunHandler(dialogs, [this] {
            if (OnChange) OnChange();
        });
    });
}

QtDriveList::QtDriveList(QComboBox* box, Dialogs& dialogs) : box_(box) {
    // activated fires only for a user's choice, so SetDrives and SetCurrent never run OnSelect.
    QObject::connect(box, &QComboBox::activated, box, [this, &dialogs](int index) {
        RunHandler(dialogs, [this, index] {
            if (OnSelect) OnSelect(box_->itemData(index).toString().toStdString());
        });
    });
}

void QtDriveList::SetDrives(const std::vector<std::string>& drives) {
    box_->clear();
    for (const std::string& drive : drives)
        box_->addItem(box_->style()->standardIcon(QStyle::SP_DriveHDIcon),
                      QString::fromStdString(drive), QString::fromStdString(drive));
}

void QtDriveList::SetCurrent(const std::string& drive) {
    // A drive that is not in the list gives index -1, which leaves no item selected.
    box_->setCurrentIndex(box_->findData(QString::fromStdString(drive)));
}

QtFolderList::QtFolderList(QListWidget* list, Dialogs& dialogs) : list_(list) {
    QObject::connect(
        list, &QListWidget::itemActivated, list, [this, &dialogs](QListWidgetItem* item) {
            // The path is copied out before the handler runs, because OnOpen may rebuild the list
            // and delete this item.
            const std::string path = item->data(Qt::UserRole).toByteArray().toStdString();
            RunHandler(dialogs, [this, path] {
                if (OnOpen) OnOpen(path);
            });
        });
}

void QtFolderList::SetEntries(const std::vector<FolderEntry>& entries, int current) {
    list_->clear();
    const QIcon open = list_->style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = list_->style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (const FolderEntry& entry : entries) {
        auto* item =
            new QListWidgetItem(entry.open ? open : closed, QString(entry.level * 2, u' ') +
                                                                QString::fromStdString(entry.name));
        item->setData(Qt::UserRole, QByteArray::fromStdString(entry.path));
        item->setSizeHint(QSize(0, 16));
        list_->addItem(item);
    }
    // A current row that is out of range, such as -1, leaves no row selected.
    if (current >= 0 && current < list_->count()) list_->setCurrentRow(current);
}

}  // namespace kolvi
