#pragma once
// The folder chooser: a drive list bound to a folder list. Only an opened folder (double
// click or Enter) becomes current; OK writes it into the save folder of the main window's
// active page.
#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "platform/dialogs.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

class TForm2 : public QDialog {
    Q_OBJECT
  public:
    // The main window's controls that OK writes to.
    struct Targets {
        QTabWidget* pages = nullptr;
        QLineEdit* splitFolder = nullptr;  // page 0
        QLineEdit* mergeFolder = nullptr;  // page 1
    };

    // drives: the drives to offer ("/" first); startFolder: the folder shown at first.
    TForm2(kolvi::Dialogs& dialogs, std::vector<std::string> drives, const std::string& startFolder,
           QWidget* parent = nullptr);

    QComboBox* DriveComboBox1;
    QPushButton* Button1;
    QListWidget* DirectoryListBox1;

    void SetTargets(const Targets& targets) { targets_ = targets; }
    const std::vector<std::string>& Drives() const { return drives_; }

    std::string Drive() const { return drive_; }
    // Switches the drive list and the folder list to drive and that drive's current
    // folder; nothing changes when it already shows drive. Throws EInOutError when the
    // drive cannot be entered, and then shows what it showed before.
    void SetDrive(const std::string& drive);
    // The folder list's current folder: a drive's root as listed, any other folder without
    // a trailing separator.
    std::string Directory() const { return directory_; }
    // Makes folder the current folder (as opening its entry does). Throws EInOutError.
    void SetDirectory(const std::string& folder);

    void Button1Click();

  protected:
    // The folders on disk may have changed since the window was last shown.
    void showEvent(QShowEvent* event) override;

  private:
    void ShowDirectory(const std::string& folder, const std::string& drive);

    kolvi::Dialogs& dialogs_;
    Targets targets_;
    std::vector<std::string> drives_;
    std::map<std::string, std::string> driveFolders_;  // each drive's current folder
    std::string drive_;
    std::string directory_;
};

// The folder chooser, from start-up on.
extern TForm2* Form2;

// Presets the chooser's drive from path and shows it modally. Throws EInOutError when
// that drive cannot be entered; the window is then not shown.
void ChooseFolder(const std::string& path);
