/*
 * Builds the fixed-size main window from absolute geometry and ties it to the TForm1 logic. The
 * constructor fills the window, then the split, merge, help and about pages, and only then calls
 * Wire. Wire wraps the widgets in adapters, hands them to TForm1 in one fixed order and gives
 * TForm1 a run host. Closing goes through TForm1::CloseQuery, and a close asked for during a run
 * waits until that run's button handler has finished. Most placements share one grid: rows 48
 * pixels apart, with field pictures 2 pixels below their fields.
 */
#include "ui/qt/Form1Window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QTimer>
#include <algorithm>

#include "cutter/Texts.h"
#include "ui/qt/PathDrop.h"
#include "ui/qt/Pictures.h"

namespace {

const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 125, 0);  // 4.5 : 1 on the page
const QColor kLabelBrown(83, 41, 13);

template <typename W>
W* Make(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(left, top, width, height);
    return w;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, int left, int top,
                        int width, int height, int fontPixels) {
    auto* b = Make<QPushButton>(parent, name, left, top, width, height);
    QString caption = QString::fromUtf8(text);
    b->setText(caption);
    // The caption keeps its size; where our faces are still a little too wide for the
    // button, its letters stand closer together, never clipped.
    caption.remove(u'&');
    QFont font = pictures::ButtonFont(fontPixels);
    // The first check uses the unchanged font. Each overflow then tightens the spacing by 0.25, at
    // most six times, down to -1.5. A 59-pixel button leaves 55 pixels of room.
    const int room = width - 4;
    for (qreal spacing = -0.25;
         spacing >= -1.5 && QFontMetricsF(font).horizontalAdvance(caption) > room; spacing -= 0.25)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    b->setFont(font);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int left, int top, int width) {
    // Every edit is 24 pixels high. The 20-pixel pictures beside them sit 2 pixels lower, so both
    // are centred at the same height: 4 + 12 = 6 + 10 = 16.
    return Make<QLineEdit>(parent, name, left, top, width, 24);
}

QLineEdit* MakePathEdit(QWidget* parent, const char* name, int left, int top, int width) {
    QLineEdit* edit = MakeEdit(parent, name, left, top, width);
    kolvi::AcceptDroppedPaths(edit);
    return edit;
}

// A label sized to its text, 20 pixels high, in bold 16-pixel type.
QLabel* MakeFigure(QWidget* parent, const char* name, const char* text, int left, int top,
                   const QColor& colour) {
    auto* label = Make<QLabel>(parent, name, left, top, 0, 20);
    label->setFont(pictures::UiFont(16, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setText(QString::fromUtf8(text));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->adjustSize();
    label->resize(label->width(), 20);
    return label;
}

void TabOrder(std::initializer_list<QWidget*> widgets) {
    // Each widget is placed after the one before it, so the list sets the whole tab chain.
    const QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (previous) QWidget::setTabOrder(const_cast<QWidget*>(previous), w);
        previous = w;
    }
}

QLabel* FieldLabel(QWidget* page, const char* name, int top, const char* text) {
    return pictures::TextPicture(page, name, 9, top, 64, 20, QString::fromUtf8(text), kLabelBrown,
                                 pictures::UiFont(13));
}

// A screen reader names a field (or a figure) by the picture of text before it: the
// picture is its label, and a field takes the label's text as its name.
void Labels(QLabel* label, QWidget* field) {
    label->setBuddy(field);
    // Only line edits take the label's name; figures, which are QLabels, get only the buddy link.
    if (qobject_cast<QLineEdit*>(field)) field->setAccessibleName(label->accessibleName());
}

// The size's unit stands at its place in the layout, or after a figure too wide for the
// room before it (four digits before the point); a figure too wide for the page with its
// unit narrows.
void PlaceUnit(QLabel* figure, QLabel* unit) {
    // The room is what is left before the page's right edge after the unit and the gap. For Label2
    // at x 224 and a unit 20 pixels wide, the room is 325 - 20 - 2 - 224 = 79. A 50-pixel figure
    // leaves the unit at 288, while a 70-pixel figure moves it to 296.
    constexpr int kUnitLeft = 288, kGap = 2, kPageRight = 325;
    kolvi::FitFigure(figure, pictures::UiFont(16, true),
                        kPageRight - unit->width() - kGap - figure->x());
    unit->move(std::max(kUnitLeft, figure->x() + figure->width() + kGap), unit->y());
}

// The piece count ends before the 文件容量 picture.
void FitCount(QLabel* count, QLabel* next) {
    // With Label7 at x 82 and the picture at x 151, the count gets 151 - 2 - 82 = 67 pixels.
    kolvi::FitFigure(count, pictures::UiFont(16, true), next->x() - 2 - count->x());
}

}  // namespace

struct Form1Window::Adapters {
    // Wraps every widget the logic drives. The members are built in declaration order, and the
    // initialiser list follows that order.
    Adapters(Form1Window& w, kolvi::Dialogs& dialogs)
        : PageControl1(w.PageControl1, dialogs),
          Edit1(w.Edit1, dialogs),
          Button1(w.Button1, dialogs),
          Edit4(w.Edit4, dialogs),
          Button2(w.Button2, dialogs),
          Edit5(w.Edit5, dialogs),
          Label6(w.Label6),
          Button7(w.Button7, dialogs),
          Label7(w.Label7),
          Label2(w.Label2),
          Label3(w.Label3),
          Button3(w.Button3, dialogs),
          Edit3(w.Edit3, dialogs),
          Button4(w.Button4, dialogs),
          Edit6(w.Edit6, dialogs),
          Button5(w.Button5, dialogs),
          Edit2(w.Edit2, dialogs),
          CheckBox1(w.CheckBox1),
          Button6(w.Button6, dialogs) {
        // A change to either caption can move the unit, so both rerun the same placement.
        Label2.placed = Label3.placed = [&w] { PlaceUnit(w.Label2, w.Label3); };
        Label7.placed = [&w] { FitCount(w.Label7, w.Image12); };
    }

    TForm1::Controls Controls(Form1Window& w) {
        // The order must match the fields of TForm1::Controls. The progress bar is passed as the
        // widget itself, with no adapter.
        return {&PageControl1, w.ProgressBar1, &Edit1,   &Button1, &Edit4,     &Button2, &Edit5,
                &Label6,       &Button7,       &Label7,  &Label2,  &Label3,    &Button3, &Edit3,
                &Button4,      &Edit6,         &Button5, &Edit2,   &CheckBox1, &Button6};
    }

    kolvi::QtPageControl PageControl1;
    kolvi::QtTextField Edit1;
    kolvi::QtButton Button1;
    kolvi::QtTextField Edit4;
    kolvi::QtButton Button2;
    kolvi::QtTextField Edit5;
    kolvi::QtCaption Label6;
    kolvi::QtButton Button7;
    kolvi::QtCaption Label7;
    kolvi::QtCaption Label2;
    kolvi::QtCaption Label3;
    kolvi::QtButton Button3;
    kolvi::QtTextField Edit3;
    kolvi::QtButton Button4;
    kolvi::QtTextField Edit6;
    kolvi::QtButton Button5;
    kolvi::QtTextField Edit2;
    kolvi::QtCheckBox CheckBox1;
    kolvi::QtButton Button6;
};

// The flags give a title, a system menu, and minimise and close buttons, but no maximise button;
// together with setFixedSize, the window keeps one size.
Form1Window::Form1Window(kolvi::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    BuildWindow();
    BuildSplitPage();
    BuildMergePage();
    BuildHelpPage();
    BuildAboutPage();
    Wire(dialogs);
}

Form1Window::~Form1Window() = default;

void Form1Window::Wire(kolvi::Dialogs& dialogs) {
    // After the first page is set, so only a user's switch runs the page handler.
    adapters_ = std::make_unique<Adapters>(*this, dialogs);
    // TForm1 receives pointers into adapters_, so the adapters are made first and live as long as
    // the window does.
    logic_ = std::make_unique<TForm1>(dialogs, adapters_->Controls(*this));
    // Parented to the window, so Qt deletes the host along with it.
    host_ = new kolvi::QtRunHost(this);
    logic_->Host = host_;
    // After the handler's own connection: a close asked for during the run comes once the
    // run and its last box are over.
    for (QPushButton* run : {Button3, Button6})
        connect(run, &QPushButton::clicked, this, [this] {
            // The close is queued for the event loop, so the click handlers return before the
            // window closes.
            if (logic_->CloseAfterRun()) QTimer::singleShot(0, this, &QWidget::close);
        });
}

void Form1Window::closeEvent(QCloseEvent* event) {
    // A refused close is ignored, so the window stays open.
    if (logic_->CloseQuery())
        event->accept();
    else
        event->ignore();
}

void Form1Window::BuildWindow() {
    setObjectName(QStringLiteral("Form1"));
    setPalette(pictures::WindowPalette());
    setWindowTitle(QString::fromUtf8(texts::kCaption));
    setWindowIcon(pictures::MainIcon());
    setFont(pictures::UiFont(11));
    // The 73-pixel banner and the 333-pixel tab widget starting at x 72 fill the 405-pixel width,
    // overlapping by one pixel.
    setFixedSize(405, 268);
    move(199, 126);

    Image1 = Make<QLabel>(this, "Image1", 0, 0, 73, 265);
    // Drawn for the screen's pixel ratio.
    Image1->setPixmap(pictures::Banner(devicePixelRatioF()));

    PageControl1 = Make<QTabWidget>(this, "PageControl1", 72, 0, 333, 268);
    PageControl1->setFont(pictures::UiFont(13));
    auto page = [this](const char* name, const char* caption) {
        // addTab reparents the sheet to the tab widget.
        auto* sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(name));
        PageControl1->addTab(sheet, QString::fromUtf8(caption));
        return sheet;
    };
    TabSheet1 = page("TabSheet1", texts::kSplitTab);
    TabSheet2 = page("TabSheet2", texts::kMergeTab);
    TabSheet3 = page("TabSheet3", texts::kHelpTab);
    TabSheet4 = page("TabSheet4", texts::kAboutTab);
    // Set before Wire connects the page adapter, so this first page does not run the logic's page
    // handler.
    PageControl1->setCurrentIndex(0);

    // Made after PageControl1, so it is drawn above the tab widget's lower edge. It takes no focus
    // and is named for screen readers.
    ProgressBar1 = Make<kolvi::ProgressBar>(this, "ProgressBar1", 82, 248, 313, 10);
    ProgressBar1->setFocusPolicy(Qt::NoFocus);
    ProgressBar1->setAccessibleName(QString::fromUtf8(texts::kProgress));
}

void Form1Window::BuildSplitPage() {
    QWidget* p = TabSheet1;
    // Rows start at 4, 52, 100 and 150. The buttons at x 254 end at 313, inside the 333-pixel
    // page.
    Image2 = FieldLabel(p, "Image2", 6, texts::kChooseFile);
    Edit1 = MakePathEdit(p, "Edit1", 80, 4, 162);
    Button1 = MakeButton(p, "Button1", texts::kOpen, 254, 4, 59, 25, 15);
    Image3 = FieldLabel(p, "Image3", 54, texts::kSaveLocation);
    Edit4 = MakePathEdit(p, "Edit4", 80, 52, 162);
    Button2 = MakeButton(p, "Button2", texts::kChoose, 254, 52, 59, 25, 13);
    Image4 = FieldLabel(p, "Image4", 102, texts::kPieceSize);
    Edit5 = MakeEdit(p, "Edit5", 80, 100, 92);
    // Starts as "MB" and can be changed through its QtCaption adapter.
    Label6 = MakeFigure(p, "Label6", "MB", 192, 102, kBlue);
    Button7 = MakeButton(p, "Button7", texts::kUnitChoice, 254, 100, 59, 25, 13);
    Image5 = FieldLabel(p, "Image5", 150, texts::kPieceCount);
    // The count and size figures start empty; Label3 starts at 288, the place PlaceUnit uses for
    // the unit unless it has to move it.
    Label7 = MakeFigure(p, "Label7", "", 82, 150, kGreen);
    Image12 =
        pictures::TextPicture(p, "Image12", 151, 150, 64, 20, QString::fromUtf8(texts::kFileSize),
                              kLabelBrown, pictures::UiFont(13));
    Label2 = MakeFigure(p, "Label2", "", 224, 150, kGreen);
    Label3 = MakeFigure(p, "Label3", "", 288, 150, kBlue);
    // Centred on the page: (333 - 75) / 2 = 129.
    Button3 = MakeButton(p, "Button3", texts::kSplit, 129, 187, 75, 25, 15);
    TabOrder({Edit1, Button1, Edit4, Button2, Edit5, Button7, Button3});
    Labels(Image2, Edit1);
    Labels(Image3, Edit4);
    Labels(Image4, Edit5);
    // These two calls pair pictures with figures, which get only a buddy link.
    Labels(Image5, Label7);
    Labels(Image12, Label2);
}

void Form1Window::BuildMergePage() {
    QWidget* p = TabSheet2;
    Image6 = FieldLabel(p, "Image6", 6, texts::kChooseFile);
    Edit3 = MakePathEdit(p, "Edit3", 80, 4, 162);
    Button4 = MakeButton(p, "Button4", texts::kOpen, 254, 4, 59, 25, 13);
    Image7 = FieldLabel(p, "Image7", 54, texts::kSaveLocation);
    Edit6 = MakePathEdit(p, "Edit6", 80, 52, 162);
    Button5 = MakeButton(p, "Button5", texts::kChoose, 254, 52, 59, 25, 13);
    Image8 = FieldLabel(p, "Image8", 102, texts::kExtension);
    Edit2 = MakeEdit(p, "Edit2", 80, 100, 92);
    // The check box takes the row where the split page shows the count and the size.
    CheckBox1 = Make<QCheckBox>(p, "CheckBox1", 12, 150, 144, 17);
    CheckBox1->setText(QString::fromUtf8(texts::kDeleteAfter));
    Button6 = MakeButton(p, "Button6", texts::kMerge, 129, 187, 75, 25, 15);
    TabOrder({Edit3, Button4, Edit6, Button5, Edit2, CheckBox1, Button6});
    Labels(Image6, Edit3);
    Labels(Image7, Edit6);
    Labels(Image8, Edit2);
}
