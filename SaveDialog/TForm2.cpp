/*
 * Binds a drive list and a folder list into a folder chooser whose state is the current drive, the
 * current folder and a remembered folder per drive. Every change of folder goes through
 * ShowDirectory. It lists the folder's subfolders before it changes anything, so a folder that
 * cannot be read throws and leaves both lists and the stored state as they were. The constructor
 * shows a start folder and wires the controls' events. FormShow rereads the shown folder, and OK
 * copies it into the text field of the main window's active page.
 */
#include "SaveDialog/TForm2.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "SaveDialog/drives.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"

// ChooseFolder reaches the chooser only through this pointer, so it must be set before
// ChooseFolder is called.
TForm2* Form2 = nullptr;

namespace {

// Letters compared without case (ASCII), then as bytes: the order a person reads.
bool ReadsBefore(const std::string& a, const std::string& b) {
    // Only ASCII letters are lowered; other bytes, UTF-8 included, compare unchanged.
    auto folded = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    // Ties are broken on the raw bytes, so names that differ only in case still get a fixed order:
    // "A" (0x41) comes before "a" (0x61), and both come before "b".
    return std::pair(folded(a), a) < std::pair(folded(b), b);
}

// Our texts are UTF-8 on every system; a plain string path would be read in the ANSI code
// page on Windows.
std::filesystem::path FsPath(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8Name(const std::filesystem::path& path) {
    const std::u8string name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

// The folders inside folder, sorted as a person reads them. Throws EInOutError.
std::vector<std::string> SubFolders(const std::string& folder) {
    std::error_code ec;
    std::vector<std::string> names;
    // With the error_code forms, a failure lands in ec instead of throwing a std::filesystem
    // error, and the loop stops at the first one.
    std::filesystem::directory_iterator it(FsPath(folder), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // An entry whose type cannot be read is left out rather than failing the whole listing.
        if (it->is_directory(typeError)) names.push_back(Utf8Name(it->path()));
    }
    if (ec) throw kolvi::EInOutError(kolvi::SystemErrorCode(ec));
    std::sort(names.begin(), names.end(), ReadsBefore);
    return names;
}

std::string Join(const std::string& folder, const std::string& name) {
    // A separator is added only when folder does not already end in one, so the roots "/" and
    // "D:\" give "/srv" and "D:\out", never a doubled separator.
    return kolvi::IsPathDelimiter(folder.back()) ? folder + name
                                                 : folder + kolvi::PathDelimiter() + name;
}

}  // namespace

TForm2::TForm2(const Controls& c, std::vector<std::string> drives, const std::string& startFolder)
    : Window(c.window),
      DriveComboBox1(c.DriveComboBox1),
      Button1(c.Button1),
      DirectoryListBox1(c.DirectoryListBox1),
      drives_(std::move(drives)) {
    DriveComboBox1->SetDrives(drives_);
    std::string folder =
        kolvi::DirectoryExists(startFolder) ? startFolder : kolvi::DriveOf({}, drives_);
    const std::string drive = kolvi::DriveOf(folder, drives_);
    driveFolders_[drive] = folder;
    try {
        ShowDirectory(folder, drive);
    } catch (const kolvi::EInOutError&) {
        // If the drive's root cannot be listed either, that exception leaves the constructor.
        ShowDirectory(drive, drive);  // the start folder cannot be listed: show its drive
    }
    // The handlers are attached only after the first showing, so until then no control event
    // reaches this object.
    Button1->OnClick = [this] { Button1Click(); };
    DirectoryListBox1->OnOpen = [this](const std::string& path) { SetDirectory(path); };
    DriveComboBox1->OnSelect = [this](const std::string& drive) { SetDrive(drive); };
    Window->OnShow = [this] { FormShow(); };
}

void TForm2::SetDrive(const std::string& drive) {
    // Picking the drive already shown keeps its current folder.
    if (drive == drive_) return;
    auto known = driveFolders_.find(drive);
    // The drive's root is used when no folder is remembered for it or the remembered one is gone.
    std::string folder = known != driveFolders_.end() && kolvi::DirectoryExists(known->second)
                             ? known->second
                             : drive;
    try {
        if (!kolvi::DirectoryExists(folder))
            throw kolvi::EInOutError(kolvi::SystemErrorCode(
                std::make_error_code(std::errc::no_such_file_or_directory)));
        ShowDirectory(folder, drive);
    } catch (...) {
        // The drive list may already show the newly picked drive, so it is set back to the drive
        // still shown before the error goes on.
        DriveComboBox1->SetCurrent(drive_);
        throw;
    }
}

void TForm2::SetDirectory(const std::string& folder) {
    // The drive is worked out from the folder, so opening a folder on another mount or drive also
    // switches the drive list.
    ShowDirectory(folder, kolvi::DriveOf(folder, drives_));
}

void TForm2::ShowDirectory(const std::string& folder, const std::string& drive) {
    const std::vector<std::string> children = SubFolders(folder);  // throws before any change

    // The drive's root, the folders down to the current one, then the folders inside it.
    std::vector<kolvi::FolderEntry> entries{{drive, drive, 0, true}};
    int level = 0;
    std::string path = drive;
    // rest is the part below the drive. For drive "/" and folder "/srv/data/out" it is
    // "srv/data/out", giving entries "/" (level 0), "/srv" (1), "/srv/data" (2) and
    // "/srv/data/out" (3, current), with its subfolders at level 4.
    std::string rest = folder.size() > drive.size() ? folder.substr(drive.size()) : std::string();
    std::size_t start = 0;
    while (start < rest.size()) {
        std::size_t slash = start;
        while (slash < rest.size() && !kolvi::IsPathDelimiter(rest[slash])) ++slash;
        if (slash == rest.size()) slash = std::string::npos;
        std::string name =
            rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        start = slash == std::string::npos ? rest.size() : slash + 1;
        // Doubled or trailing separators give empty names, which are skipped: "D:\out\\x\" still
        // yields only out and x.
        if (name.empty()) continue;
        path = Join(path, name);
        entries.push_back({path, name, ++level, true});
    }
    const int current = static_cast<int>(entries.size()) - 1;
    for (const std::string& child : children)
        entries.push_back({Join(folder, child), child, level + 1, false});
    DirectoryListBox1->SetEntries(entries, current);

    // The state changes only after the listing has succeeded.
    drive_ = drive;
    directory_ = folder;
    // This is remembered so that coming back to this drive through SetDrive reopens this folder.
    driveFolders_[drive] = folder;
    DriveComboBox1->SetCurrent(drive);
}

void TForm2::FormShow() {
    try {
        ShowDirectory(directory_, drive_);
    } catch (const kolvi::EInOutError&) {
        try {
            // If even the root fails, the list keeps what it showed and the window still opens.
            ShowDirectory(drive_, drive_);  // the folder went away: show its drive's root
        } catch (const kolvi::EInOutError&) {
        }
    }
}

void TForm2::RereadDrives() {
    if (!driveSource_) return;
    std::vector<std::string> drives = driveSource_();
    // An empty result is ignored and the old list kept; an unchanged list needs no refresh.
    if (drives.empty() || drives == drives_) return;
    drives_ = std::move(drives);
    DriveComboBox1->SetDrives(drives_);
    if (std::find(drives_.begin(), drives_.end(), drive_) != drives_.end()) {
        DriveComboBox1->SetCurrent(drive_);
        return;
    }
    // The medium shown was taken out.
    try {
        ShowDirectory(drives_.front(), drives_.front());
    } catch (const kolvi::EInOutError&) {
        // Only the drive choice moves to the first drive; directory_ and the folder list keep what
        // they showed.
        drive_ = drives_.front();
        DriveComboBox1->SetCurrent(drive_);
    }
}

void TForm2::Button1Click() {
    // The page is -1 when no page control was set, so no field is written; pages other than 0 and
    // 1 write nothing either, and the window closes in every case.
    const int page = targets_.pages ? targets_.pages->ActivePage() : -1;
    if (page == 0) targets_.splitFolder->SetText(directory_);
    if (page == 1) targets_.mergeFolder->SetText(directory_);
    Window->Close();
}

void ChooseFolder(const std::string& path) {
    // The drives are reread first so that SetDrive resolves path against the media present now.
    Form2->RereadDrives();
    // SetDrive throws before ShowModal when the drive cannot be entered, so the window is not
    // shown.
    Form2->SetDrive(kolvi::DriveOf(path, Form2->Drives()));
    Form2->Window->ShowModal();
}
