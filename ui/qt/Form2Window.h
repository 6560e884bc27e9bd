#pragma once
// The folder chooser on Qt: a drive list, OK and a folder list in a small fixed dialog.
// The behaviour is TForm2's; this class builds the widgets and hands them to it.
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "SaveDialog/TForm2.h"
#include "ui/qt/Controls.h"

class Form2Window : public QDialog {
    Q_OBJECT
  public:
    // drives: the drives to offer ("/" first); startFolder: the folder shown at first.
    Form2Window(kolvi::Dialogs& dialogs, std::vector<std::string> drives,
                const std::string& startFolder, QWidget* parent = nullptr);
    ~Form2Window() override;

    QComboBox* DriveComboBox1;
    QPushButton* Button1;
    QListWidget* DirectoryListBox1;

    TForm2& Logic() { return *logic_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    kolvi::QtModalWindow window_;
    kolvi::QtDriveList drives_;
    kolvi::QtButton ok_;
    kolvi::QtFolderList folders_;
    std::unique_ptr<TForm2> logic_;
};
