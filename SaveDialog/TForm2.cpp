#include "SaveDialog/TForm2.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "SaveDialog/drives.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/qt/Handlers.h"

using kolvi::Handlers;

TForm2* Form2 = nullptr;

namespace {

constexpr int kPathRole = Qt::UserRole;

QString ToQt(const std::string& text) { return QString::fromStdString(text); }

// The folders inside folder, sorted as a person reads them. Throws EInOutError.
std::vector<std::string> SubFolders(const std::string& folder) {
    std::error_code ec;
    std::vector<std::string> names;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) names.push_back(it->path().filename().string());
    }
    if (ec) throw kolvi::EInOutError(ec.value());
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return QString::compare(ToQt(a), ToQt(b), Qt::CaseInsensitive) < 0;
    });
    return names;
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

TForm2::TForm2(kolvi::Dialogs& dialogs, std::vector<std::string> drives,
               const std::string& startFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      drives_(std::move(drives)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("选择文件夹"));
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(11);
    setFont(font);
    setSizeGripEnabled(false);
    resize(162, 215);  // a 170 × 242 frame
    move(341, 194);

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setGeometry(8, 8, 145, 19);
    for (const std::string& drive : drives_)
        DriveComboBox1->addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), ToQt(drive),
                                QString::fromStdString(drive));

    Button1 = new QPushButton(QStringLiteral("确    定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(40, 184, 75, 25);
    Button1->setAutoDefault(false);
    Button1->setDefault(false);

    DirectoryListBox1 = new QListWidget(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setGeometry(8, 32, 145, 137);
    DirectoryListBox1->setUniformItemSizes(true);
    setTabOrder(DriveComboBox1, Button1);
    setTabOrder(Button1, DirectoryListBox1);

    std::string folder = kolvi::DirectoryExists(startFolder) ? startFolder : "/";
    const std::string drive = kolvi::DriveOf(folder, drives_);
    driveFolders_[drive] = folder;
    try {
        ShowDirectory(folder, drive);
    } catch (const kolvi::EInOutError&) {
        ShowDirectory(drive, drive);  // the start folder cannot be listed: show its drive
    }

    connect(Button1, &QPushButton::clicked, this,
            [this] { Handlers::Run(dialogs_, [this] { Button1Click(); }); });
    connect(DirectoryListBox1, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        Handlers::Run(dialogs_, [this, item] {
            SetDirectory(item->data(kPathRole).toByteArray().toStdString());
        });
    });
    connect(DriveComboBox1, &QComboBox::activated, this, [this](int index) {
        Handlers::Run(dialogs_, [this, index] {
            SetDrive(DriveComboBox1->itemData(index).toString().toStdString());
        });
    });
}

void TForm2::SetDrive(const std::string& drive) {
    if (drive == drive_) return;
    auto known = driveFolders_.find(drive);
    std::string folder = known != driveFolders_.end() && kolvi::DirectoryExists(known->second)
                             ? known->second
                             : drive;
    try {
        if (!kolvi::DirectoryExists(folder)) throw kolvi::EInOutError(ENOENT);
        ShowDirectory(folder, drive);
    } catch (...) {
        DriveComboBox1->setCurrentIndex(DriveComboBox1->findData(QString::fromStdString(drive_)));
        throw;
    }
}

void TForm2::SetDirectory(const std::string& folder) {
    ShowDirectory(folder, kolvi::DriveOf(folder, drives_));
}

void TForm2::ShowDirectory(const std::string& folder, const std::string& drive) {
    const std::vector<std::string> children = SubFolders(folder);  // throws before any change

    DirectoryListBox1->clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto add = [&](const std::string& path, const std::string& name, int level, const QIcon& icon) {
        auto* item = new QListWidgetItem(icon, QString(level * 2, u' ') + ToQt(name));
        item->setData(kPathRole, QByteArray::fromStdString(path));
        item->setSizeHint(QSize(0, 16));
        DirectoryListBox1->addItem(item);
        return item;
    };
    // The drive's root, the folders down to the current one, then the folders inside it.
    int level = 0;
    std::string path = drive;
    QListWidgetItem* current = add(drive, drive, level, open);
    std::string rest = folder.size() > drive.size() ? folder.substr(drive.size()) : std::string();
    std::size_t start = 0;
    while (start < rest.size()) {
        std::size_t slash = rest.find('/', start);
        std::string name =
            rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        start = slash == std::string::npos ? rest.size() : slash + 1;
        if (name.empty()) continue;
        path = Join(path, name);
        current = add(path, name, ++level, open);
    }
    for (const std::string& child : children) add(Join(folder, child), child, level + 1, closed);
    DirectoryListBox1->setCurrentItem(current);

    drive_ = drive;
    directory_ = folder;
    driveFolders_[drive] = folder;
    DriveComboBox1->setCurrentIndex(DriveComboBox1->findData(QString::fromStdString(drive)));
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    try {
        ShowDirectory(directory_, drive_);
    } catch (const kolvi::EInOutError&) {
        try {
            ShowDirectory(drive_, drive_);  // the folder went away: show its drive's root
        } catch (const kolvi::EInOutError&) {
        }
    }
}

void TForm2::Button1Click() {
    int page = targets_.pages ? targets_.pages->currentIndex() : -1;
    if (page == 0) Handlers::SetText(targets_.splitFolder, directory_);
    if (page == 1) Handlers::SetText(targets_.mergeFolder, directory_);
    close();
}

void ChooseFolder(const std::string& path) {
    Form2->SetDrive(kolvi::DriveOf(path, Form2->Drives()));
    Form2->exec();
}
