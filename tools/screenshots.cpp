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

#include "cutter/Texts.h"
#include "ui/qt/Form1Window.h"
#include "ui/qt/Form2Window.h"
#include "ui/qt/Pictures.h"
#include "ui/qt/QtDialogs.h"
#include "ui/qt/Start.h"

int main(int argc, char** argv) {
    // Draws offscreen unless the caller has already chosen a platform, so no display is needed.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    kolvi::InstallQtTranslation();
    QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    kolvi::QtDialogs dialogs(texts::kAppTitle);
    Form1Window form(dialogs);
    Form1 = &form.Logic();
    Form2Window chooser(dialogs, {"/"}, "/usr/share", &form);
    ConnectChooser(form, chooser);
    Form2 = &chooser.Logic();
    form.show();

    // A sample source where a person keeps one, so the pictures show a real-looking path;
    // it and its folder go again afterwards. Nothing there is overwritten.
    QDir videos(QDir::home().filePath(QStringLiteral("视频")));
    // True only when this run created the folder, so cleanup removes only a folder it made itself.
    const bool madeFolder = !videos.exists() && QDir().mkpath(videos.path());
    QTemporaryDir spare;
    QDir folder = videos;
    // An existing movie.avi is never touched. A folder that could not be made also falls back to
    // the temporary one, which is removed together with spare.
    if (QFileInfo::exists(videos.filePath(QStringLiteral("movie.avi"))) || !videos.exists())
        folder = QDir(spare.path());
    const QString movie = folder.filePath(QStringLiteral("movie.avi"));
    QFile sample(movie);
    // resize makes the sample 3500000 bytes long without writing any data to it; if the file
    // cannot be made, the program ends with status 1.
    if (!sample.open(QIODevice::WriteOnly) || !sample.resize(3500000)) return 1;
    sample.close();
    // When main returns, this removes the sample and any folder this run made, including when one
    // of the icon writes below fails.
    struct CleanUp {
        QString file, folder;
        ~CleanUp() {
            QFile::remove(file);
            if (!folder.isEmpty()) QDir().rmdir(folder);
        }
    } cleanUp{movie, madeFolder ? videos.path() : QString()};

    const char* names[] = {"split", "merge", "help", "about"};
    for (int page = 0; page < 4; ++page) {
        // The page is switched first and its fields filled next, and events are processed before
        // grab, so each page is laid out and repainted when it is captured.
        form.PageControl1->setCurrentIndex(page);
        if (page == 0) {
            form.Edit1->setText(movie);
            // The split page shows the sample path with a piece size of 1; the merge page shows
            // its first piece and an extension.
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
    // The icon for desktops (hicolor sizes and scalable) and for the Windows resource.
    for (int size : pictures::kIconSizes) {
        const QString folder = out + QStringLiteral("/icons/%1x%1").arg(size);
        QDir().mkpath(folder);
        pictures::MainIconImage(size).save(folder + QStringLiteral("/kolvi.png"));
    }
    QDir().mkpath(out + QStringLiteral("/icons/scalable"));
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        // True only when the file opens and every byte is written; only these two writes decide
        // the exit status.
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    if (!write(out + QStringLiteral("/icons/scalable/kolvi.svg"), pictures::MainIconSvg()) ||
        !write(out + QStringLiteral("/kolvi.ico"), pictures::MainIconIco()))
        return 1;
    std::printf("screenshots written to %s\n", qPrintable(out));
    return 0;
}
