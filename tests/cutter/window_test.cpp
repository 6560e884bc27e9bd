// The main window: start state, page switches, the shared open dialog, the box
// conventions on real message boxes, the error box and access keys.
#include <sys/stat.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "cutter/Texts.h"
#include "platform/qt/QtDialogs.h"
#include "tests/support/FormFixture.h"

using namespace kolvi;
using namespace kolvi::test;

namespace {

using WindowTest = FormFixture;

}  // namespace

// The start state is a fixed 405 by 268 window (its minimum equals its maximum) with no maximize
// button. It has four tabs with the split page current, empty edit fields, "MB" as the unit, zero
// counters and a visible bar running 0 to 10000.
TEST_F(WindowTest, StartState) {
    EXPECT_EQ(form->objectName(), "Form1");
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Kolvi文件切割器1.31beta"));
    EXPECT_EQ(form->size(), QSize(405, 268));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());  // cannot be resized
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(form->pos(), QPoint(199, 126));

    // The ASSERT stops the test before the caption loop can read a tab that does not exist.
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
    EXPECT_EQ(form->OpenDialog1.Filter, "所有文件(*.*)|*.*");
    EXPECT_EQ(form->UnitClicks, 0);
    EXPECT_EQ(form->PieceSize, 0);
    EXPECT_EQ(form->SavedExt, "");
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
    // The '&' in these captions marks the Alt+C and Alt+A access keys that
    // AccessKeysActOnlyOnThePageShown presses.
    EXPECT_EQ(form->Button3->text(), QString::fromUtf8("切  割(&C)"));
    EXPECT_EQ(form->Button6->text(), QString::fromUtf8("合  并(&A)"));
    EXPECT_EQ(form->Button3->geometry(), QRect(129, 187, 75, 25));
    EXPECT_EQ(form->Edit5->geometry(), QRect(80, 100, 92, 24));
}

// The bar is filled before each switch, so the 0 afterwards shows that the switch itself reset it.
// The help and about pages (2 and 3) hide the bar. Only the merge page (1) sets the shared dialog
// to the first-piece filter.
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
        EXPECT_EQ(form->OpenDialog1.Filter, step.filter) << step.page;
        EXPECT_EQ(Bar(), 0) << step.page;
    }
}

// The split and merge open buttons use the same OpenDialog1. Its filter follows the page, and on
// the merge page it starts at the file last chosen on the split page.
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

// Shows a real box and acts on it as a user would once it is up.
MsgAnswer Drive(MsgButtons buttons, const std::function<void(QMessageBox*)>& act) {
    // Message blocks in the box's own event loop, so a 10 ms timer polls for the active modal
    // widget from inside that loop. Once a visible QMessageBox is up, the timer stops so act runs
    // only once. The box is activated so that key clicks reach it, and act's answer becomes
    // Message's return value.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        poll.stop();
        box->activateWindow();
        (void)QTest::qWaitForWindowActive(box, 1000);
        act(box);
    });
    poll.start();
    // A real QtDialogs, not the fixture's scripted one, so an actual QMessageBox is shown.
    QtDialogs dialogs;
    return dialogs.Message(MsgKind::Warning, buttons, "text");
}

}  // namespace

// MakeBox builds a box without showing it, so each box's caption, icon, text and buttons can be
// read directly. Plain text format keeps "a<b>" as written instead of reading it as markup. Yes/No
// boxes put Yes first and make it the default.
TEST(MessageBoxes, KindsCaptionsIconsAndButtons) {
    struct Case {
        MsgKind kind;
        const char* caption;
        QMessageBox::Icon icon;
    } cases[] = {{MsgKind::Warning, "Warning", QMessageBox::Warning},
                 {MsgKind::Information, "Information", QMessageBox::Information},
                 {MsgKind::Confirmation, "Confirm", QMessageBox::Question}};
    for (const Case& c : cases) {
        // The unique_ptr owns each unshown box and deletes it at the end of its iteration.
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

// On a Yes/No box, Return picks the default Yes, while Escape, closing the box and Alt+N (the No
// button's access key) all answer No. On an OK box, Return, Escape and closing all answer Ok.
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
    // mkfifo makes a POSIX named pipe with mode 0666, so this test needs a POSIX system; the
    // ASSERT stops it if the pipe cannot be made.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);

    Type(form->Edit1, fifo);
    // The box text is the short description with the full stop that ErrorBoxText adds.
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{"File access denied."});
    // Take removed the one box, so this shows that no second box came from the handlers around the
    // failure.
    EXPECT_EQ(dialogs.shown.size(), 0u);
    EXPECT_EQ(Text(form->Edit4), dir.Path() + "/");  // the steps before the failure ran

    // Through Edit6's change, inside the merge page's open button: the failure ends the
    // handlers around it too (no record read, bar not reset) and shows one box.
    std::filesystem::create_directory(dir / "other");
    WriteBytes(dir / "other/movie.001", "abc");
    WriteBytes(dir / "other/movie.nf", ".avi\r\n");
    form->PageControl1->setCurrentIndex(1);
    form->ProgressBar1->setValue(5000);
    // Edit1 still names the FIFO, so setting Edit6 inside Button4's handler fails again. Edit3 and
    // Edit6 are already set, but the steps after the failure never run.
    dialogs.Choose(dir / "other/movie.001");
    Click(form->Button4);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{"File access denied."});
    EXPECT_EQ(Text(form->Edit3), dir / "other/movie.001");
    EXPECT_EQ(Text(form->Edit6), dir / "other/");
    EXPECT_EQ(form->SavedExt, "");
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
    // The form is shown and made the active window, because the Alt key clicks go to it as a real
    // window.
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    dialogs.Choose(std::nullopt);
    // Which button Alt+O pressed is told apart by the filter the dialog last received.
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
    // Take returns only the merge refusal, which shows that the Alt+C pressed on the merge page
    // showed nothing.
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kEmptyInputMerge});

    form->PageControl1->setCurrentIndex(0);
    altKey(Qt::Key_C);
    // Back on the split page, Alt+C presses the split command, whose first refusal is the
    // empty-input message.
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kEmptyInput});
}
