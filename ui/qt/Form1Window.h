#pragma once
// The main window on Qt: a banner, four pages (split, merge, help, about) and the progress
// bar, every control at its place with its designer name as objectName. The behaviour is
// TForm1's; this class builds the widgets, hands them to it and draws the pictures.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>
#include <memory>

#include "cutter/TForm1.h"
#include "ui/qt/Controls.h"
#include "ui/qt/ProgressBar.h"
#include "ui/qt/QtRunHost.h"

class Form1Window : public QWidget {
    Q_OBJECT
  public:
    explicit Form1Window(kolvi::Dialogs& dialogs, QWidget* parent = nullptr);
    ~Form1Window() override;

    // Window
    QLabel* Image1;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QWidget* TabSheet4;
    kolvi::ProgressBar* ProgressBar1;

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

    // The window's behaviour.
    TForm1& Logic() { return *logic_; }

  protected:
    // During a split or a merge, asks whether to stop it instead of closing.
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildWindow();
    void BuildSplitPage();
    void BuildMergePage();
    void BuildHelpPage();
    void BuildAboutPage();
    void Wire(kolvi::Dialogs& dialogs);

    struct Adapters;
    std::unique_ptr<Adapters> adapters_;
    std::unique_ptr<TForm1> logic_;
    kolvi::QtRunHost* host_ = nullptr;
};
