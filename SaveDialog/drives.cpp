/*
 * Works out the drives that the folder chooser offers and which of them holds a path.
 * Windows-style drive parts are parsed on every system. On Windows the list is the system's
 * logical drives. Elsewhere it is /proc/self/mountinfo filtered down to mounts that are existing
 * folders and not pseudo file systems, with "/" kept first. DriveOf then picks the drive holding a
 * path, spelled as the list spells it.
 */
#include "SaveDialog/drives.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/files.h"

#ifdef _WIN32
#include <windows.h>

#include <cwchar>

#include "platform/win32_text.h"
#endif

namespace kolvi {

std::string DrivePart(const std::string& path) {
    // "d:\out" gives "d:", and the letter keeps its case here.
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        // \\server\share: up to, not including, the separator after the share
        auto server = path.find('\\', 2);
        // "\\host" has no share yet, so the whole path is the drive part; "\\host\pub\a" gives
        // "\\host\pub".
        if (server == std::string::npos) return path;
        auto share = path.find('\\', server + 1);
        return share == std::string::npos ? path : path.substr(0, share);
    }
    return {};
}

char DriveLetter(const std::string& path) {
    std::string drive = DrivePart(path);
    // A UNC drive part yields '\'.
    return drive.empty() ? 'C' : drive[0];
}

namespace {

// Mount points escape blanks, tabs, newlines and backslashes as octal.
std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() &&
            std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            // Three octal digits become one byte: "\040" is a blank, so "/media/usb\040key"
            // becomes "/media/usb key".
            out += static_cast<char>(std::stoi(text.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool Under(const std::string& path, const std::string& folder) {
    // The prefix must end at a whole component: "/mnt/usb" is under "/mnt", but "/mntx" is not.
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

bool IsPseudo(const std::string& type, const std::string& mountPoint) {
    static const std::set<std::string> kPseudo = {
        "proc",       "sysfs",     "cgroup",          "cgroup2",     "devpts",   "mqueue",
        "securityfs", "debugfs",   "tracefs",         "pstore",      "bpf",      "configfs",
        "fusectl",    "hugetlbfs", "autofs",          "binfmt_misc", "devtmpfs", "efivarfs",
        "rpc_pipefs", "nsfs",      "fuse.gvfsd-fuse", "fuse.portal"};
    if (kPseudo.count(type)) return true;
    for (const char* system : {"/proc", "/sys", "/dev"})
        if (Under(mountPoint, system)) return true;
    // /run holds the system's own tmpfs mounts, and also removable media (/run/media/...).
    return type == "tmpfs" && Under(mountPoint, "/run");
}

}  // namespace

std::vector<std::string> ParseMountInfo(const std::string& mountinfo) {
    std::vector<std::string> drives{"/"};
    std::istringstream lines(mountinfo);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, field;
        // Lines with fewer than five fields are skipped; the fifth field is the mount point.
        if (!(fields >> id >> parent >> device >> root >> mountPoint)) continue;
        // The optional fields run up to the "-" separator, and the word after it is the file
        // system type, empty when the line ends there.
        while (fields >> field && field != "-") {
        }
        std::string type;
        fields >> type;
        mountPoint = Unescape(mountPoint);
        if (IsPseudo(type, mountPoint) || !DirectoryExists(mountPoint)) continue;
        // The mountinfo line for "/" and repeated mounts at one point are listed only once.
        if (std::find(drives.begin(), drives.end(), mountPoint) == drives.end())
            drives.push_back(mountPoint);
    }
    // Sorting from the second element keeps "/" first, where the chooser expects it.
    std::sort(drives.begin() + 1, drives.end());
    return drives;
}

#ifdef _WIN32
std::vector<std::string> SystemDrives() {
    // "C:\\", "D:\\", ... each ended by a NUL, the list by another.
    std::vector<wchar_t> buffer(::GetLogicalDriveStringsW(0, nullptr) + 1, L'\0');
    const DWORD n = ::GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
    std::vector<std::string> drives;
    // A failed call (n of 0) or a list that grew between the two calls (n not below the size)
    // gives no drives; names that fail to convert are skipped.
    for (const wchar_t* p = buffer.data(); n && n < buffer.size() && *p; p += std::wcslen(p) + 1)
        if (auto drive = win32::WideToUtf8(p)) drives.push_back(*drive);
    return drives;
}

std::string DriveOf(const std::string& path, const std::vector<std::string>& drives) {
    std::string drive = DrivePart(path);
    // An empty or relative path maps to "C:\" whether or not it is listed.
    if (drive.empty()) return "C:\\";
    if (drive.size() == 2) drive[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
    drive += '\\';
    // Listed drives are matched without regard to case, and the list's own spelling is returned:
    // "d:\x" finds a listed "D:\".
    for (const std::string& known : drives) {
        if (known.size() == drive.size() &&
            std::equal(known.begin(), known.end(), drive.begin(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) ==
                       std::toupper(static_cast<unsigned char>(b));
            }))
            return known;
    }
    // A drive that is not listed is still returned, with its letter uppercased and a separator
    // added.
    return drive;
}
#else
std::vector<std::string> SystemDrives() {
    std::ifstream file("/proc/self/mountinfo");
    std::stringstream text;
    text << file.rdbuf();
    return ParseMountInfo(text.str());
}

std::string DriveOf(const std::string& path, const std::vector<std::string>& drives) {
    if (path.empty() || path[0] != '/') return "/";
    std::string best = "/";
    for (const std::string& drive : drives)
        if (drive != "/" && Under(path, drive) && drive.size() > best.size()) best = drive;
    return best;
}

#endif

}  // namespace kolvi
