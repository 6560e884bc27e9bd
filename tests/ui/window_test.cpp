// The main window: start state, page switches, the shared open dialog, the box
// conventions on real message boxes, the error box and access keys.
#include <sys/stat.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <iostream>

#include "cutter/Texts.h"
#include "platform/files.h"
#include "tests/support/QtFormFixture.h"
#include "ui/qt/PathText.h"
#include "ui/qt/Pictures.h"
#include "ui/qt/QtDialogs.h"

using namespace kolvi;
using namespace kolvi::test;
namespace fs = std::filesystem;

namespace {

using WindowTest = QtFormFixture;

}  // namespace

TEST_F(WindowTest, StartState) {
    EXPECT_EQ(form->objectName(), "Form1");
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Kolvi文件切割器1.31beta"));
    EXPECT_EQ(form->size(), QSize(405, 268));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());  // cannot be resized
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(form->pos(), QPoint(199, 126));

    ASSERT_EQ(form->PageControl1->count(), 4);
    const char* captions[] = {"切割文件", "合并文件", "帮    助", "关    于"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form->PageControl1->tabText(i), QString::fromUtf8(captions[i]));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);

    for (QLineEdit* edit :
         {form->Edit1, form->Edit4, form->Edit5, form->Edit3, form->Edit6, form->Edit2})
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
    EXPECT_EQ(Text(form->Label6), "MB");
    EXPECT_EQ(Text(form->Label7), "");
    EXPECT_EQ(Text(form->Label2), "");
    EXPECT_EQ(Text(form->Label3), "");
    EXPECT_FALSE(form->CheckBox1->isChecked());
    EXPECT_FALSE(form->ProgressBar1->isHidden());
    EXPECT_EQ(Bar(), 0);
    EXPECT_EQ(form->ProgressBar1->minimum(), 0);
    EXPECT_EQ(form->ProgressBar1->maximum(), 10000);
    EXPECT_EQ(form->Logic().OpenDialog1.Filter, "所有文件(*.*)|*.*");
    EXPECT_EQ(form->Logic().UnitClicks, 0);
    EXPECT_EQ(form->Logic().PieceSize, 0);
    EXPECT_EQ(form->Logic().SavedExt, "");
    EXPECT_FALSE(chooser->isVisible());

    // Every control carries its designer name.
    for (const char* name :
         {"Image1",    "PageControl1", "ProgressBar1", "Image2",    "Edit1",   "Button1",
          "Image3",    "Edit4",        "Button2",      "Image4",    "Edit5",   "Label6",
          "Button7",   "Image5",       "Label7",       "Image12",   "Label2",  "Label3",
          "Button3",   "Image6",       "Edit3",        "Button4",   "Image7",  "Edit6",
          "Button5",   "Image8",       "Edit2",        "CheckBox1", "Button6", "TabSheet1",
          "TabSheet2", "TabSheet3",    "TabSheet4"})
        EXPECT_NE(form->findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(form->Button3->text(), QString::fromUtf8("切  割(&C)"));
    EXPECT_EQ(form->Button6->text(), QString::fromUtf8("合  并(&A)"));
    EXPECT_EQ(form->Button3->geometry(), QRect(129, 187, 75, 25));
    // Captions keep their sizes and fit their buttons.
    const std::pair<QPushButton*, int> buttonFaces[] = {
        {form->Button1, 15}, {form->Button2, 13}, {form->Button7, 13}, {form->Button3, 15},
        {form->Button4, 13}, {form->Button5, 13}, {form->Button6, 15}};
    for (auto [button, pixels] : buttonFaces) {
        EXPECT_EQ(button->font().pixelSize(), pixels) << button->objectName().toStdString();
        EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text().remove(u'&')),
                  button->width() - 2)
            << button->objectName().toStdString();
    }
    EXPECT_EQ(form->Edit5->geometry(), QRect(80, 100, 92, 24));
}

TEST_F(WindowTest, PageSwitchesShowHideAndResetTheBarAndSetTheFilter) {
    struct Step {
        int page;
        bool barShown;
        const char* filter;
    } steps[] = {{1, true, texts::kFirstPieceFilter},
                 {2, false, texts::kAllFilesFilter},
                 {3, false, texts::kAllFilesFilter},
                 {1, true, texts::kFirstPieceFilter},
                 {0, true, texts::kAllFilesFilter}};
    for (const Step& step : steps) {
        form->ProgressBar1->setValue(10000);
        form->PageControl1->setCurrentIndex(step.page);
        EXPECT_EQ(!form->ProgressBar1->isHidden(), step.barShown) << step.page;
        EXPECT_EQ(form->Logic().OpenDialog1.Filter, step.filter) << step.page;
        EXPECT_EQ(Bar(), 0) << step.page;
    }
}

TEST_F(WindowTest, BothOpenButtonsShareOneDialog) {
    WriteBytes(dir / "movie.avi", "x");
    dialogs.Choose(dir / "movie.avi");
    Click(form->Button1);
    EXPECT_EQ(dialogs.lastFilter, texts::kAllFilesFilter);

    form->PageControl1->setCurrentIndex(1);
    dialogs.Choose(std::nullopt);
    Click(form->Button4);
    EXPECT_EQ(dialogs.lastFilter, texts::kFirstPieceFilter);
    EXPECT_EQ(dialogs.lastInitialPath, dir / "movie.avi");
    EXPECT_EQ(Text(form->Edit3), "");  // cancelled: nothing changes
}

namespace {

// Acts once on the first modal window of type W that is up, as a user would, while the
// modal loop that shows it runs.
template <typename W>
class OnModal {
  public:
    explicit OnModal(std::function<void(W*)> act) : act_(std::move(act)) {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
            if (!window || !window->isVisible()) return;
            poll_.stop();
            window->activateWindow();
            (void)QTest::qWaitForWindowActive(window, 1000);
            act_(window);
        });
        poll_.start();
    }

  private:
    std::function<void(W*)> act_;
    QTimer poll_;
};

// Shows a real box and acts on it as a user would once it is up.
MsgAnswer Drive(MsgButtons buttons, const std::function<void(QMessageBox*)>& act,
                const std::string& text = "text") {
    OnModal<QMessageBox> acting(act);
    QtDialogs dialogs(texts::kAppTitle);
    return dialogs.Message(MsgKind::Warning, buttons, text);
}

// The rectangle that holds all of a box's buttons, in the box's coordinates.
QRect ButtonRow(QMessageBox* box) {
    QRect row;
    for (QAbstractButton* button : box->buttons())
        row |= QRect(button->mapTo(box, QPoint(0, 0)), button->size());
    return row;
}

}  // namespace

TEST(MessageBoxes, KindsCaptionsIconsAndButtons) {
    struct Case {
        MsgKind kind;
        const char* caption;
        QMessageBox::Icon icon;
    } cases[] = {{MsgKind::Warning, "Warning", QMessageBox::Warning},
                 {MsgKind::Information, "Information", QMessageBox::Information},
                 {MsgKind::Confirmation, "Confirm", QMessageBox::Question}};
    for (const Case& c : cases) {
        std::unique_ptr<QMessageBox> box(QtDialogs::MakeBox(c.kind, MsgButtons::YesNo, "a<b>"));
        EXPECT_EQ(box->windowTitle(), c.caption);
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->text(), "a<b>");
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        ASSERT_EQ(box->buttons().size(), 2);
        EXPECT_EQ(box->buttons()[0]->text(), "&Yes");
        EXPECT_EQ(box->buttons()[1]->text(), "&No");
        EXPECT_EQ(box->defaultButton()->text(), "&Yes");
    }
    // The open dialog's "description|pattern" filters in Qt's form; "*.*" is every file here.
    EXPECT_EQ(QtDialogs::QtFilter(texts::kAllFilesFilter), QString::fromUtf8("所有文件(*.*) (*)"));
    EXPECT_EQ(QtDialogs::QtFilter(texts::kFirstPieceFilter),
              QString::fromUtf8("001文件(*.001) (*.001)"));

    std::unique_ptr<QMessageBox> ok(QtDialogs::MakeBox(MsgKind::Warning, MsgButtons::Ok, "t"));
    ASSERT_EQ(ok->buttons().size(), 1);
    EXPECT_EQ(ok->buttons()[0]->text(), "OK");
}

// A box with a one-letter message still leaves its caption room on a desktop's title bar:
// the caption in a bold 11-point face, the window's icon and three buttons beside it.
TEST(MessageBoxes, EveryBoxIsAsWideAsItsCaptionNeeds) {
    QFont title = QApplication::font();
    title.setBold(true);
    title.setPointSizeF(11);
    const int besideCaption = 16 + 3 * 24 + 2 * 8;  // icon, buttons, margins: the least usual
    for (MsgKind kind : {MsgKind::Warning, MsgKind::Information, MsgKind::Confirmation}) {
        OnModal<QMessageBox> acting([&](QMessageBox* box) {
            EXPECT_GE(box->width(), QFontMetrics(title).horizontalAdvance(box->windowTitle()) +
                                        besideCaption)
                << box->windowTitle().toStdString() << " " << box->width();
            box->close();
        });
        QtDialogs(texts::kAppTitle).Message(kind, MsgButtons::Ok, "x");
    }
    OnModal<QMessageBox> acting([&](QMessageBox* box) {
        EXPECT_GE(box->width(),
                  QFontMetrics(title).horizontalAdvance(box->windowTitle()) + besideCaption);
        box->close();
    });
    QtDialogs(texts::kAppTitle).Error("x");
}

TEST(MessageBoxes, EnterEscAndClosingAnswerAsOnWindows) {
    auto key = [](Qt::Key k) { return [k](QMessageBox* box) { QTest::keyClick(box, k); }; };
    auto close = [](QMessageBox* box) { box->close(); };
    EXPECT_EQ(Drive(MsgButtons::YesNo, key(Qt::Key_Return)), MsgAnswer::Yes);
    EXPECT_EQ(Drive(MsgButtons::YesNo, key(Qt::Key_Escape)), MsgAnswer::No);
    EXPECT_EQ(Drive(MsgButtons::YesNo, close), MsgAnswer::No);
    EXPECT_EQ(Drive(MsgButtons::YesNo,
                    [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_N, Qt::AltModifier); }),
              MsgAnswer::No);
    for (auto act : {key(Qt::Key_Return), key(Qt::Key_Escape)})
        EXPECT_EQ(Drive(MsgButtons::Ok, act), MsgAnswer::Ok);
    EXPECT_EQ(Drive(MsgButtons::Ok, close), MsgAnswer::Ok);
}

TEST_F(WindowTest, AFailureNoHandlerCatchesShowsOneErrorBoxAlsoFromNestedHandlers) {
    // A FIFO exists as a file but cannot be measured as one.
    const std::string fifo = dir / "pipe.avi";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);

    Type(form->Edit1, fifo);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{"File access denied."});
    EXPECT_EQ(dialogs.shown.size(), 0u);
    EXPECT_EQ(Text(form->Edit4), dir.Path() + "/");  // the steps before the failure ran

    // Through Edit6's change, inside the merge page's open button: the failure ends the
    // handlers around it too (no record read, bar not reset) and shows one box.
    std::filesystem::create_directory(dir / "other");
    WriteBytes(dir / "other/movie.001", "abc");
    WriteBytes(dir / "other/movie.nf", ".avi\r\n");
    form->PageControl1->setCurrentIndex(1);
    form->ProgressBar1->setValue(5000);
    dialogs.Choose(dir / "other/movie.001");
    Click(form->Button4);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{"File access denied."});
    EXPECT_EQ(Text(form->Edit3), dir / "other/movie.001");
    EXPECT_EQ(Text(form->Edit6), dir / "other/");
    EXPECT_EQ(form->Logic().SavedExt, "");
    EXPECT_EQ(Text(form->Edit2), "");
    EXPECT_EQ(Bar(), 5000);

    // The window answers as before.
    Type(form->Edit1, "");
    Type(form->Edit6, dir / "x");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(WindowTest, AccessKeysActOnlyOnThePageShown) {
    // A button's access key presses it after a short visible delay.
    auto altKey = [this](Qt::Key key) {
        QTest::keyClick(form.get(), key, Qt::AltModifier);
        QTest::qWait(250);
    };
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    dialogs.Choose(std::nullopt);
    altKey(Qt::Key_O);  // split page: Button1
    EXPECT_EQ(dialogs.lastFilter, texts::kAllFilesFilter);

    form->PageControl1->setCurrentIndex(1);
    dialogs.Choose(std::nullopt);
    altKey(Qt::Key_O);  // merge page: Button4 only
    EXPECT_EQ(dialogs.lastFilter, texts::kFirstPieceFilter);

    // Alt+C belongs to the split page's button: nothing happens on the merge page.
    altKey(Qt::Key_C);
    // Alt+A runs the merge command: its first refusal shows.
    altKey(Qt::Key_A);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kEmptyInputMerge});

    form->PageControl1->setCurrentIndex(0);
    altKey(Qt::Key_C);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kEmptyInput});
}

TEST(MessageBoxes, LongTextBreaksAtHalfTheScreenAlsoInsideNamesAndButtonsSitCentred) {
    const std::string name = "/home/user/" + std::string(200, 'n') + ".001";
    const std::string words =
        "a sentence of many short words that is far too long for one line of a box";
    const struct {
        MsgButtons buttons;
        std::string text;
    } cases[] = {{MsgButtons::YesNo, texts::kFile + name + texts::kExistsOverwrite},
                 {MsgButtons::Ok, std::string(texts::kFile) + "\"" + std::string(300, 'a') +
                                      "\"在合并时被改动,合并中止!"},
                 {MsgButtons::Ok, words + " " + words},
                 {MsgButtons::Ok, "short"}};
    for (const auto& c : cases) {
        Drive(
            c.buttons,
            [&](QMessageBox* box) {
                const QString shown = box->text();
                EXPECT_LE(box->frameGeometry().width(), box->screen()->geometry().width() / 2)
                    << c.text;
                // Every character is there, every line whole.
                EXPECT_EQ(QString(shown).remove(u'\n').remove(u' '),
                          QString::fromStdString(c.text).remove(u' '));
                auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                ASSERT_NE(label, nullptr);
                const QFontMetrics metrics(label->font());
                const QStringList lines = shown.split(u'\n');
                for (const QString& line : lines)
                    EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width())
                        << line.toStdString();
                // A name too long for a line starts on the line before it: no lone "文".
                for (qsizetype i = 0; i + 1 < lines.size(); ++i)
                    EXPECT_GT(lines[i].size(), 2) << shown.toStdString();
                EXPECT_GE(label->height(), label->sizeHint().height());
                // One row of buttons, centred below the text, Yes before No.
                const QRect row = ButtonRow(box);
                EXPECT_GE(row.top(), label->geometry().bottom());
                EXPECT_NEAR(row.left(), box->width() - 1 - row.right(), 2) << c.text;
                const QList<QAbstractButton*> buttons = box->buttons();
                if (buttons.size() == 2) {
                    EXPECT_LT(buttons[0]->x(), buttons[1]->x());
                }
                box->close();
            },
            c.text);
    }
}

TEST(OpenFileDialog, ShowsEachFilterOnceInChineseAndOffersTheLastPathOnlyWhereListed) {
    TempDir dir;
    WriteBytes(dir / "movie.avi", "x");
    WriteBytes(dir / "movie.001", "x");
    const struct {
        const char* filter;
        const char* description;
        std::string last;
        const char* offered;
    } cases[] = {{texts::kAllFilesFilter, "所有文件(*.*)", dir / "movie.avi", "movie.avi"},
                 {texts::kFirstPieceFilter, "001文件(*.001)", dir / "movie.avi", ""},
                 {texts::kFirstPieceFilter, "001文件(*.001)", dir / "movie.001", "movie.001"}};
    for (const auto& c : cases) {
        OnModal<QFileDialog> check([&](QFileDialog* dialog) {
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(types, nullptr);
            ASSERT_EQ(types->count(), 1);
            EXPECT_EQ(types->itemText(0), QString::fromUtf8(c.description));
            EXPECT_EQ(dialog->directory().absolutePath().toStdString(), dir.Path());
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text(), QString::fromUtf8(c.offered)) << c.last;
            // Qt's own words in the program's language.
            auto* label = dialog->findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
            ASSERT_NE(label, nullptr) << "Qt's translation installed? (qt6-translations-l10n)";
            EXPECT_EQ(label->text().toStdString(), "文件类型：");
            dialog->reject();
        });
        EXPECT_EQ(QtDialogs(texts::kAppTitle).OpenFile(c.filter, c.last), std::nullopt);
    }
    // The dialog's folder watcher goes with deferred deletes: let it go before other tests
    // count descriptors.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // "*.*" means every file here, also one without a dot.
    EXPECT_TRUE(QDir::match(QtDialogs::Patterns(texts::kAllFilesFilter), QStringLiteral("README")));
    EXPECT_FALSE(
        QDir::match(QtDialogs::Patterns(texts::kFirstPieceFilter), QStringLiteral("movie.avi")));
}

TEST_F(WindowTest, ALocalFileDroppedOnAPathFieldIsTypedAsItsPath) {
    WriteBytes(dir / "movie.avi", std::string(1500, 'x'));
    fs::create_directory(dir / "out");
    auto drop = [](QLineEdit* edit, const QUrl& url) {
        QMimeData data;
        data.setUrls({url});
        data.setText(url.toString());
        const QPoint at = edit->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &dropped);
        return enter.isAccepted() && dropped.isAccepted();
    };
    // The field's change handler runs: the size shows, the save folder follows.
    EXPECT_TRUE(drop(form->Edit1, QUrl::fromLocalFile(QString::fromStdString(dir / "movie.avi"))));
    EXPECT_EQ(Text(form->Edit1), dir / "movie.avi");
    EXPECT_EQ(Text(form->Label2), "1.46");
    EXPECT_EQ(Text(form->Edit4), dir.Path() + "/");

    EXPECT_TRUE(drop(form->Edit6, QUrl::fromLocalFile(QString::fromStdString(dir / "out"))));
    EXPECT_EQ(Text(form->Edit6), dir / "out");
    EXPECT_TRUE(dialogs.shown.empty());
}

// What a screen reader reads (Qt's accessibility interfaces, which its AT-SPI bridge
// passes on): each field named by the picture of text before it, the figures labelled by
// theirs, the bar named.
TEST_F(WindowTest, AScreenReaderNamesFieldsFiguresAndTheBar) {
    auto name = [](QWidget* widget) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
        return a ? a->text(QAccessible::Name).toStdString() : std::string("<none>");
    };
    auto labelledBy = [](QWidget* widget) {
        std::vector<std::string> labels;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
        if (!a) return labels;
        for (const auto& [label, relation] : a->relations(QAccessible::Label))
            labels.push_back(label->text(QAccessible::Name).toStdString());
        return labels;
    };
    using Labels = std::vector<std::string>;
    const struct {
        QWidget* widget;
        const char* label;
    } fields[] = {{form->Edit1, texts::kChooseFile}, {form->Edit4, texts::kSaveLocation},
                  {form->Edit5, texts::kPieceSize},  {form->Edit3, texts::kChooseFile},
                  {form->Edit6, texts::kSaveLocation}, {form->Edit2, texts::kExtension}};
    for (const auto& f : fields) {
        EXPECT_EQ(name(f.widget), f.label) << f.widget->objectName().toStdString();
        EXPECT_EQ(labelledBy(f.widget), Labels{f.label});
    }
    WriteBytes(dir / "movie.avi", std::string(1500, 'x'));
    Type(form->Edit1, dir / "movie.avi");
    Type(form->Edit5, "1");
    Click(form->Button7);  // KB
    EXPECT_EQ(name(form->Label7), "2");
    EXPECT_EQ(labelledBy(form->Label7), Labels{texts::kPieceCount});
    EXPECT_EQ(name(form->Label2), "1.46");
    EXPECT_EQ(labelledBy(form->Label2), Labels{texts::kFileSize});
    EXPECT_EQ(name(form->ProgressBar1), texts::kProgress);
}

// The largest figures the page can be given (a 64-bit size in MB, a count of one-byte
// pieces) show whole, with their unit, inside the page and clear of the pictures beside them.
TEST_F(WindowTest, TheLargestFiguresShowWholeAndOverlapNothing) {
    TForm1& logic = form->Logic();
    const int pageRight = form->TabSheet1->width();
    const struct {
        const char* size;
        const char* unit;
        const char* count;
    } cases[] = {{"8796093022208.00", "MB", "9223372036854775807"},
                 {"11773.76", "MB", "123456"},
                 {"1023.99", "KB", "1"},
                 {"1023", "B", "999"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        logic.Label3->SetText(c.unit);
        logic.Label2->SetText(c.size);
        logic.Label7->SetText(c.count);
        for (QLabel* figure : {form->Label2, form->Label3, form->Label7}) {
            const QFontMetrics metrics(figure->font());
            EXPECT_LE(metrics.horizontalAdvance(figure->text()), figure->width())
                << figure->text().toStdString();
        }
        EXPECT_LE(form->Label7->geometry().right(), form->Image12->x() - 1);
        EXPECT_LT(form->Label2->geometry().right(), form->Label3->x());
        EXPECT_GE(form->Label3->x(), 288);
        EXPECT_LE(form->Label3->geometry().right(), pageRight - 1);
    }
    // What fits keeps the page's face; six digits of pieces keep its size.
    EXPECT_EQ(form->Label2->font(), pictures::UiFont(16, true));
    EXPECT_EQ(form->Label7->font(), pictures::UiFont(16, true));
    logic.Label7->SetText("123456");
    EXPECT_EQ(form->Label7->font().pixelSize(), 16);
    EXPECT_LE(form->Label7->geometry().right(), form->Image12->x() - 1);
}

TEST_F(WindowTest, TheSizeUnitStandsAfterAFigureTooWideForItsPlace) {
    for (std::int64_t size :
         {std::int64_t{0}, std::int64_t{1023}, std::int64_t{1048570}, std::int64_t{3} << 30}) {
        const std::string path = dir / ("f" + std::to_string(size));
        WriteBytes(path, "");
        std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));  // sparse
        Type(form->Edit1, path);
        const QLabel* figure = form->Label2;
        const int figureRight =
            figure->x() + QFontMetrics(figure->font()).horizontalAdvance(figure->text());
        EXPECT_GT(form->Label3->x(), figureRight) << size;
        if (figure->text().size() <= 4) {
            EXPECT_EQ(form->Label3->x(), 288) << size;
        }
        EXPECT_LE(form->Label3->x() + form->Label3->width(), form->PageControl1->width() - 4)
            << size;
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

// A name in GBK (a zip from Chinese Windows unpacked on Linux) is no UTF-8: no QString
// turns back into its bytes. The fields show it readably and hand the logic its bytes.
TEST_F(WindowTest, NamesThatAreNotUtf8KeepTheirBytesFromDropAndDialogToThePieces) {
    const std::string gbk = "\xD6\xD0\xCE\xC4";  // 中文 in GBK
    const std::string content = RandomBytes(1500);
    WriteBytes(dir / (gbk + ".avi"), content);
    fs::create_directory(dir / "out");
    auto drop = [](QLineEdit* edit, const std::string& path) {
        QMimeData data;
        data.setUrls({QUrl(QStringLiteral("file://") +
                           QString::fromLatin1(QByteArray::fromStdString(path).toPercentEncoding("/")))});
        const QPoint at = edit->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &dropped);
    };

    drop(form->Edit1, dir / (gbk + ".avi"));
    EXPECT_EQ(form->Edit1->text(), QString::fromStdString(dir / "中文.avi"));
    EXPECT_EQ(PathFieldText(form->Edit1), dir / (gbk + ".avi"));
    EXPECT_EQ(Text(form->Label2), "1.46");  // the logic found the file
    Type(form->Edit5, "1");
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kSplitDone});
    EXPECT_EQ(ReadBytes(dir / (gbk + ".001")), content);
    EXPECT_TRUE(FileExists(dir / (gbk + ".nf")));

    // The first piece through the real open dialog, then merged into another folder.
    // Qt reads the name with replacement characters, as the dialog lists it.
    OnModal<QFileDialog> choose([&](QFileDialog* dialog) {
        dialog->setDirectory(QString::fromStdString(dir.Path()));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QFile::decodeName(QByteArray::fromStdString(gbk + ".001")));
        static_cast<QDialog*>(dialog)->accept();  // as the Open button does
        if (dialog->isVisible()) dialog->reject();
    });
    const auto chosen = QtDialogs(texts::kAppTitle).OpenFile(texts::kFirstPieceFilter, "");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, dir / (gbk + ".001"));

    drop(form->Edit3, *chosen);
    EXPECT_EQ(PathFieldText(form->Edit3), dir / (gbk + ".001"));
    Type(form->Edit6, dir / "out");
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kMergeDone});
    EXPECT_EQ(ReadBytes(dir / ("out/" + gbk + ".avi")), content);

    // Typed over, the field is what it shows again.
    Type(form->Edit1, dir / "typed.avi");
    EXPECT_EQ(PathFieldText(form->Edit1), dir / "typed.avi");
}
