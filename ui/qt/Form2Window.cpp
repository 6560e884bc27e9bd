/*
 * Builds the folder chooser's three widgets at fixed places in a fixed-size dialog, wraps each in
 * an adapter and hands the adapters to a TForm2, which owns the behaviour. Members are built in
 * their declaration order: the widget pointers first, then the adapters that take them. The TForm2
 * comes last, in the constructor body, once every control is set up.
 */
#include "ui/qt/Form2Window.h"

#include "ui/qt/Pictures.h"

namespace {

// Sets the designer name and geometry and returns the widget, so one expression can build, place
// and store it in a member initialiser.
template <typename W>
W* Named(W* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

}  // namespace

Form2Window::Form2Window(kolvi::Dialogs& dialogs, std::vector<std::string> drives,
                         const std::string& startFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      DriveComboBox1(Named(new QComboBox(this), "DriveComboBox1", 8, 8, 145, 19)),
      Button1(Named(new QPushButton(QStringLiteral("确    定"), this), "Button1", 40, 184, 75, 25)),
      DirectoryListBox1(Named(new QListWidget(this), "DirectoryListBox1", 8, 32, 145, 137)),
      window_(this),
      drives_(DriveComboBox1, dialogs),
      ok_(Button1, dialogs),
      folders_(DirectoryListBox1, dialogs) {
    setObjectName(QStringLiteral("Form2"));
    setPalette(pictures::WindowPalette());
    setWindowTitle(QStringLiteral("选择文件夹"));
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(11);
    setFont(font);
    setSizeGripEnabled(false);
    setFixedSize(162, 215);  // a 170 × 242 frame; fixed, so no desktop offers to maximise it
    move(341, 194);
    // With neither flag set, QDialog's Enter handling does not click OK on its own.
    Button1->setAutoDefault(false);
    Button1->setDefault(false);
    DirectoryListBox1->setUniformItemSizes(true);
    setTabOrder(DriveComboBox1, Button1);
    setTabOrder(Button1, DirectoryListBox1);
    DriveComboBox1->setFocus();  // the first control in tab order, not the button
    logic_ = std::make_unique<TForm2>(TForm2::Controls{&window_, &drives_, &ok_, &folders_},
                                      std::move(drives), startFolder);
}

Form2Window::~Form2Window() = default;

void Form2Window::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The base handler runs first, and OnShow runs only if it has been set.
    if (window_.OnShow) window_.OnShow();
}
