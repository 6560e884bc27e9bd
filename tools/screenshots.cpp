// Draws the main window's four pages and the folder chooser offscreen into PNG files, for
// the README: kolvi_screenshots OUTPUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "SaveDialog/TForm2.h"
#include "cutter/Pictures.h"
#include "cutter/TForm1.h"
#include "cutter/Texts.h"
#include "platform/qt/QtDialogs.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    kolvi::InstallQtTranslation();
    QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    kolvi::QtDialogs dialogs(texts::kAppTitle);
    TForm1 form(dialogs);
    Form1 = &form;
    TForm2 chooser(dialogs, {"/"}, "/usr/share", &form);
    chooser.SetTargets({form.PageControl1, form.Edit4, form.Edit6});
    Form2 = &chooser;
    form.show();

    // A sample source where a person keeps one, so the pictures show a real-looking path;
    // it and its folder go again afterwards. Nothing there is overwritten.
    QDir videos(QDir::home().filePath(QStringLiteral("视频")));
    const bool madeFolder = !videos.exists() && QDir().mkpath(videos.path());
    QTemporaryDir spare;
    QDir folder = videos;
    if (QFileInfo::exists(videos.filePath(QStringLiteral("movie.avi"))) || !videos.exists())
        folder = QDir(spare.path());
    const QString movie = folder.filePath(QStringLiteral("movie.avi"));
    QFile sample(movie);
    if (!sample.open(QIODevice::WriteOnly) || !sample.resize(3500000)) return 1;
    sample.close();
    struct CleanUp {
        QString file, folder;
        ~CleanUp() {
            QFile::remove(file);
            if (!folder.isEmpty()) QDir().rmdir(folder);
        }
    } cleanUp{movie, madeFolder ? videos.path() : QString()};

    const char* names[] = {"split", "merge", "help", "about"};
    for (int page = 0; page < 4; ++page) {
        form.PageControl1->setCurrentIndex(page);
        if (page == 0) {
            form.Edit1->setText(movie);
            form.Edit5->setText(QStringLiteral("1"));
        }
        if (page == 1) {
            form.Edit3->setText(folder.filePath(QStringLiteral("movie.001")));
            form.Edit2->setText(QStringLiteral(".avi"));
        }
        QApplication::processEvents();
        form.grab().save(out + QStringLiteral("/page-%1.png").arg(names[page]));
    }
    chooser.show();
    QApplication::processEvents();
    chooser.grab().save(out + QStringLiteral("/folder-chooser.png"));
    // The icon for desktops and for the Windows resource.
    pictures::MainIconImage().save(out + QStringLiteral("/kolvi.png"));
    pictures::MainIconImage().save(out + QStringLiteral("/kolvi.ico"), "ICO");
    std::printf("screenshots written to %s\n", qPrintable(out));
    return 0;
}
