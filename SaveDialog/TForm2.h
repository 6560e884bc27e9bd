#pragma once
// The folder chooser: a drive list bound to a folder list. Only an opened folder (double
// click or Enter) becomes current; OK writes it into the save folder of the main window's
// active page. No toolkit here: a front end builds the window and its controls.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/controls.h"

class TForm2 {
  public:
    struct Controls {
        kolvi::ModalWindow* window;
        kolvi::DriveList* DriveComboBox1;
        kolvi::Button* Button1;
        kolvi::FolderList* DirectoryListBox1;
    };
    // The main window's controls that OK writes to.
    struct Targets {
        kolvi::PageControl* pages = nullptr;
        kolvi::TextField* splitFolder = nullptr;  // page 0
        kolvi::TextField* mergeFolder = nullptr;  // page 1
    };

    // drives: the drives to offer ("/" first); startFolder: the folder shown at first.
    TForm2(const Controls& controls, std::vector<std::string> drives,
           const std::string& startFolder);
    TForm2(const TForm2&) = delete;
    TForm2& operator=(const TForm2&) = delete;

    kolvi::ModalWindow* const Window;
    kolvi::DriveList* const DriveComboBox1;
    kolvi::Button* const Button1;
    kolvi::FolderList* const DirectoryListBox1;

    void SetTargets(const Targets& targets) { targets_ = targets; }
    // Where the drives come from each time the chooser opens (media come and go while the
    // program runs); without a source the drives given at start stay.
    void SetDriveSource(std::function<std::vector<std::string>()> source) {
        driveSource_ = std::move(source);
    }
    // Reads the drives again from the source and lists them; the drive shown stays while it
    // is still there, else the first drive's root is shown.
    void RereadDrives();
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
    // The folders on disk may have changed since the window was last shown.
    void FormShow();

  private:
    void ShowDirectory(const std::string& folder, const std::string& drive);

    Targets targets_;
    std::function<std::vector<std::string>()> driveSource_;
    std::vector<std::string> drives_;
    std::map<std::string, std::string> driveFolders_;  // each drive's current folder
    std::string drive_;
    std::string directory_;
};

// The folder chooser, from start-up on.
extern TForm2* Form2;

// Reads the drives again, presets the chooser's drive from path and shows it modally. Throws EInOutError when
// that drive cannot be entered; the window is then not shown.
void ChooseFolder(const std::string& path);
