#pragma once
// The main window: a banner, four pages (split, merge, help, about), the progress bar
// and the open-file dialog. Handlers of each page live in their own source file.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/dialogs.h"
#include "platform/opendialog.h"
#include "platform/pace.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kolvi {
class ProgressBar;
}

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(kolvi::Dialogs& dialogs, QWidget* parent = nullptr);

    // Window
    QLabel* Image1;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QWidget* TabSheet4;
    kolvi::ProgressBar* ProgressBar1;
    kolvi::OpenDialog OpenDialog1;

    // Split page
    QLabel* Image2;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QLabel* Image3;
    QLineEdit* Edit4;
    QPushButton* Button2;
    QLabel* Image4;
    QLineEdit* Edit5;
    QLabel* Label6;
    QPushButton* Button7;
    QLabel* Image5;
    QLabel* Label7;
    QLabel* Image12;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* Button3;

    // Merge page
    QLabel* Image6;
    QLineEdit* Edit3;
    QPushButton* Button4;
    QLabel* Image7;
    QLineEdit* Edit6;
    QPushButton* Button5;
    QLabel* Image8;
    QLineEdit* Edit2;
    QCheckBox* CheckBox1;
    QPushButton* Button6;

    // Shared state of the handlers
    std::int32_t UnitClicks = 0;
    std::int32_t PieceSize = 0;
    std::string SavedExt;
    // What the copy loops time their kernel calls by; tests fix it to decide how many
    // blocks each call covers.
    kolvi::Clock CopyClock = kolvi::SteadyNanoseconds;

    // Handlers, run by the controls' signals and by one another.
    void FormCreate();
    void PageControl1Change();
    void Button1Click();
    void Edit1Change();
    void Button7Click();
    void Edit5Change();
    void Button3Click();
    void Button4Click();
    void Edit3Change();
    void Button6Click();
    void Button2Click();
    void Button5Click();

  private:
    void BuildWindow();
    void BuildSplitPage();
    void BuildMergePage();
    void BuildHelpPage();
    void BuildAboutPage();
    void Wire();
    // Connects a signal to a handler through the guard of every handler.
    template <typename Sender, typename Signal>
    void Bind(Sender* sender, Signal signal, void (TForm1::*handler)());

    // A field's text as the file layer takes it (UTF-8).
    static std::string Text(const QLineEdit* edit);
    kolvi::MsgAnswer Warn(const std::string& text,
                          kolvi::MsgButtons buttons = kolvi::MsgButtons::Ok);
    void Inform(const std::string& text);

    kolvi::Dialogs& dialogs_;
};

// The main window, from start-up on.
extern TForm1* Form1;
