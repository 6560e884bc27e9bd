// Draws the main window's four pages and the folder chooser offscreen into PNG files, for
// the README: kolvi_screenshots OUTPUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QFile>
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

    // A sample source, so the split page shows its figures.
    QTemporaryDir folder;
    const QString movie = folder.filePath(QStringLiteral("movie.avi"));
    QFile sample(movie);
    if (!sample.open(QIODevice::WriteOnly) || !sample.resize(3500000)) return 1;
    sample.close();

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
