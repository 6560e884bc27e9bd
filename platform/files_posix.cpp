#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <utility>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/files_detail.h"

namespace kolvi {
namespace {

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

[[noreturn]] void Fail(int code = errno) { throw EInOutError(code); }

bool IsReadOnly(const struct stat& st) { return (st.st_mode & kWriteBits) == 0; }

std::int64_t Nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

FileId IdOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size), Nanoseconds(st.st_mtim),
            Nanoseconds(st.st_ctim)};
}

bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The system would take only the text before a NUL: such a path names no file of ours.
bool HasNul(const std::string& path) { return path.find('\0') != std::string::npos; }
void RefuseNul(const std::string& path) {
    if (HasNul(path)) Fail(ENOENT);
}

// Where a file in the same folder as path is made: the folder part, "./" for none.
std::string FolderOf(const std::string& path) {
    const std::string folder = ExtractFilePath(path);
    return folder.empty() ? "./" : folder;
}

// An open descriptor, closed on every path out.
class OwnedFd {
  public:
    explicit OwnedFd(int fd = -1) : fd_(fd) {}
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// A broken lease is announced with SIGIO, whose default action ends the process.
void IgnoreLeaseBreaks() {
    struct sigaction current {};
    if (::sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        ::signal(SIGIO, SIG_IGN);
}

}  // namespace

void InitFileServices() {
    ::signal(SIGXFSZ, SIG_IGN);
    IgnoreLeaseBreaks();
    RaiseOpenFileLimit();  // a merge holds every piece of its set open
}

bool FileExists(const std::string& path) {
    struct stat st;
    return !HasNul(path) && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return !HasNul(path) && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const std::string& path) { return !HasNul(path) && ::mkdir(path.c_str(), 0777) == 0; }

// A symbolic link has no attributes of its own here, and its target's are never changed
// through it: the link is not the file the caller asked about.
int FileGetAttr(const std::string& path) {
    struct stat st;
    if (HasNul(path) || ::lstat(path.c_str(), &st) != 0) return -1;
    if (S_ISLNK(st.st_mode)) return 0;
    int attr = 0;
    if (IsReadOnly(st)) attr |= faReadOnly;
    if (S_ISDIR(st.st_mode)) attr |= faDirectory;
    return attr;
}

// The mode is changed on the very file that was looked at, through a handle that cannot
// follow a link: a link swapped in meanwhile gets nothing, nor does its target.
bool FileSetAttr(const std::string& path, int attr) {
    if (HasNul(path)) return false;
    // O_PATH opens nothing of the file: a device or a FIFO has no effect opened this way.
    OwnedFd fd(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
    mode_t mode = st.st_mode & 07777;
    if (attr & faReadOnly) {
        mode &= ~kWriteBits;
    } else if (IsReadOnly(st)) {
        mode |= S_IWUSR;
    }
    if (mode == (st.st_mode & 07777)) return true;
    // The descriptor's entry in /proc names the opened file itself, never a path again.
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    if (::chmod(self.c_str(), mode) == 0) return true;
    if (errno != ENOENT) return false;
    // No /proc: open the file itself, without following a link, and check it is the one.
    OwnedFd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat opened;
    return file.get() >= 0 && ::fstat(file.get(), &opened) == 0 && SameInode(opened, st) &&
           ::fchmod(file.get(), mode) == 0;
}

bool DeleteFile(const std::string& path, DeleteMode mode) {
    struct stat st;
    if (HasNul(path) || ::lstat(path.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return false;
    if (S_ISREG(st.st_mode) && IsReadOnly(st) && mode != DeleteMode::EvenReadOnly) return false;
    // unlink needs no write bit on the file: the mode, shared with other hard links, stays.
    return ::unlink(path.c_str()) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return !HasNul(a) && !HasNul(b) && ::stat(a.c_str(), &sa) == 0 &&
           ::stat(b.c_str(), &sb) == 0 && SameInode(sa, sb);
}

namespace {

// The absolute form of a path whose end may not exist yet: the real path of its longest
// existing beginning, then the rest as written.
std::string RealPathOf(const std::string& path) {
    std::string head = path.empty() ? "." : path, tail;
    for (;;) {
        if (char* real = ::realpath(head.c_str(), nullptr)) {
            std::string result(real);
            std::free(real);
            if (!tail.empty()) result += (result == "/" ? "" : "/") + tail;
            return result;
        }
        while (head.size() > 1 && head.back() == '/') head.pop_back();
        const auto slash = head.rfind('/');
        const std::string last = slash == std::string::npos ? head : head.substr(slash + 1);
        tail = tail.empty() ? last : last + "/" + tail;
        if (slash == std::string::npos) head = ".";
        else head = slash == 0 ? "/" : head.substr(0, slash);
        if (last.empty()) return path;  // nothing left to resolve
    }
}

// A path's folders and name each folded as FoldedName does.
std::string FoldedPath(const std::string& path) {
    std::string folded, part;
    std::istringstream parts(path);
    while (std::getline(parts, part, '/'))
        if (!part.empty()) folded += "/" + FoldedName(part);
    return folded.empty() ? "/" : folded;
}

}  // namespace

bool SameFileOrAlias(const std::string& a, const std::string& b) {
    if (HasNul(a) || HasNul(b)) return true;
    struct stat sa, sb;
    const bool hasA = ::stat(a.c_str(), &sa) == 0, hasB = ::stat(b.c_str(), &sb) == 0;
    if (hasA && hasB && SameInode(sa, sb)) return true;
    if (!SameNameOnCaseFoldingFs(ExtractFileName(a), ExtractFileName(b))) return false;
    struct stat fa, fb;
    const bool folderA = ::stat(FolderOf(a).c_str(), &fa) == 0;
    const int errorA = errno;
    const bool folderB = ::stat(FolderOf(b).c_str(), &fb) == 0;
    const int errorB = errno;
    if ((!folderA && errorA != ENOENT && errorA != ENOTDIR) ||
        (!folderB && errorB != ENOENT && errorB != ENOTDIR))
        return true;  // a folder we may not look at could be the other one
    if (folderA && folderB && SameInode(fa, fb)) return true;
    return FoldedPath(RealPathOf(FolderOf(a))) == FoldedPath(RealPathOf(FolderOf(b)));
}

std::int64_t RaiseOpenFileLimit() {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
    if (limit.rlim_cur != limit.rlim_max) {
        struct rlimit raised = limit;
        // An unlimited hard limit still stops at the kernel's fs.nr_open.
        if (raised.rlim_max == RLIM_INFINITY) {
            raised.rlim_cur = 1048576;
            std::ifstream nrOpen("/proc/sys/fs/nr_open");
            unsigned long n = 0;
            if (nrOpen >> n && n > 0) raised.rlim_cur = n;
        } else {
            raised.rlim_cur = raised.rlim_max;
        }
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? INT64_MAX : static_cast<std::int64_t>(limit.rlim_cur);
}

namespace {

constexpr std::int64_t kFatMaxFile = (std::int64_t{1} << 32) - 1;

// A line of /proc/self/mountinfo decoded: its device, mount point and type.
struct MountEntry {
    std::string device, mountPoint, type, source;
};

std::string Unescape(const std::string& field) {  // "\040" for a blank, and so on
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::isdigit(static_cast<unsigned char>(field[i + 1]))) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The mount that holds realFolder on device dev: the deepest mount point above it.
std::optional<MountEntry> MountOf(dev_t dev, const std::string& realFolder) {
    std::ifstream mountinfo("/proc/self/mountinfo");
    const std::string wanted = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
    std::optional<MountEntry> best;
    std::string line;
    while (std::getline(mountinfo, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point, field;
        if (!(fields >> id >> parent >> device >> root >> point) || device != wanted) continue;
        while (fields >> field && field != "-") {
        }
        MountEntry entry{device, Unescape(point), "", ""};
        fields >> entry.type >> entry.source;
        entry.source = Unescape(entry.source);
        const std::string& p = entry.mountPoint;
        const bool above = p == "/" || realFolder == p ||
                           (realFolder.rfind(p, 0) == 0 && realFolder[p.size()] == '/');
        if (above && (!best || p.size() >= best->mountPoint.size())) best = entry;
    }
    return best;
}

// What the boot sector of a block device or image says it holds: "fat", "exfat", "ntfs",
// or empty text when it cannot be read or tells nothing.
std::string BootSectorKind(const std::string& source) {
    struct stat st;
    if (source.empty() || source[0] != '/' || ::stat(source.c_str(), &st) != 0 ||
        (!S_ISBLK(st.st_mode) && !S_ISREG(st.st_mode)))
        return {};
    OwnedFd fd(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    unsigned char sector[512];
    if (fd.get() < 0 || ::pread(fd.get(), sector, sizeof sector, 0) != sizeof sector) return {};
    if (sector[510] != 0x55 || sector[511] != 0xAA) return {};
    const auto at = [&](std::size_t offset, const char* text) {
        return std::string(reinterpret_cast<const char*>(sector) + offset,
                           std::char_traits<char>::length(text)) == text;
    };
    if (at(3, "EXFAT   ")) return "exfat";
    if (at(3, "NTFS    ")) return "ntfs";
    if (at(0x36, "FAT") || at(0x52, "FAT32")) return "fat";
    return {};
}

bool IsFatName(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "vfat" || name == "msdos" || name == "fat" || name == "fat12" ||
           name == "fat16" || name == "fat32" || name == "fusefat" || name == "umsdos";
}

}  // namespace

FsLimits QueryFsLimits(const std::string& folder) {
    RefuseNul(folder);
    const std::string path = folder.empty() ? "." : folder;
    struct statvfs vfs;
    struct statfs fs;
    struct stat st;
    if (::statvfs(path.c_str(), &vfs) != 0 || ::statfs(path.c_str(), &fs) != 0 ||
        ::stat(path.c_str(), &st) != 0)
        Fail();
    FsLimits limits;
    limits.freeBytes = static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
    limits.maxFileSize = INT64_MAX;
    const auto mount = MountOf(st.st_dev, RealPathOf(path));
    limits.type = mount ? mount->type : std::string();
    if (fs.f_type == MSDOS_SUPER_MAGIC) {
        limits.maxFileSize = kFatMaxFile;
        if (limits.type.empty()) limits.type = "vfat";
    } else if (fs.f_type == FUSE_SUPER_MAGIC && mount) {
        // fuse.SUBTYPE or fuseblk.SUBTYPE where the driver named one; else its device.
        const auto dot = mount->type.find('.');
        const std::string subtype = dot == std::string::npos ? "" : mount->type.substr(dot + 1);
        if (IsFatName(subtype)) {
            limits.maxFileSize = kFatMaxFile;
        } else if (subtype.empty() || subtype == "fuseblk") {
            const std::string kind = BootSectorKind(mount->source);
            if (kind == "fat") limits.maxFileSize = kFatMaxFile;
            if (!kind.empty()) limits.type += "(" + kind + ")";
        }
    }
    return limits;
}

std::optional<FileId> StatFile(const std::string& path) {
    struct stat st;
    if (HasNul(path) || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    return IdOf(st);
}

void SyncFolderChain(const std::string& folder) {
    RefuseNul(folder);
    std::string level = folder.empty() ? "." : folder;
    struct stat below {};
    for (int depth = 0;; ++depth, level += "/..") {
        int fd = ::open(level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            if (depth == 0) Fail();
            return;  // a folder above that we may not read: nothing of ours is there
        }
        struct stat st;
        const bool statted = ::fstat(fd, &st) == 0;
        // Folders the run created all lie on the output's file system: stop at its root.
        if (!statted || (depth > 0 && (st.st_dev != below.st_dev || st.st_ino == below.st_ino))) {
            ::close(fd);
            return;
        }
        const int synced = ::fsync(fd), error = errno;
        ::close(fd);
        if (synced != 0 && error != EINVAL && error != EROFS) Fail(error);
        below = st;
    }
}

File File::OpenRead(const std::string& path) {
    RefuseNul(path);
    // Opening a device or a FIFO can have effects of its own: look at the type first.
    struct stat named;
    if (::stat(path.c_str(), &named) != 0) Fail();
    if (!S_ISREG(named.st_mode)) Fail(S_ISDIR(named.st_mode) ? EISDIR : EACCES);
    // O_NONBLOCK keeps a FIFO put there meanwhile from hanging the window.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) Fail();
    File file(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0) Fail();
    if (!S_ISREG(st.st_mode) || !IdOf(st).SameFileAs(IdOf(named))) Fail(EACCES);
    ::fcntl(fd, F_SETFL, 0);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return file;
}

File File::CreateNew(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_CREAT | O_EXCL,
                    0666);
    if (fd < 0) Fail();
    return File(fd);
}

namespace detail {

void CheckReplaceable(const std::string& path, const std::vector<FileId>& avoid) {
    struct stat named;
    if (::lstat(path.c_str(), &named) != 0) {
        if (errno != ENOENT) Fail();
        return;
    }
    if (S_ISDIR(named.st_mode)) Fail(EISDIR);
    if (S_ISLNK(named.st_mode)) return;  // the link goes, its target stays as it is
    if (!S_ISREG(named.st_mode)) Fail(EACCES);  // a device or a FIFO keeps its name
    const FileId id = IdOf(named);
    if (IsReadOnly(named) ||
        std::any_of(avoid.begin(), avoid.end(), [&](const FileId& a) { return a.SameFileAs(id); }))
        Fail(EACCES);
}

void RenameOver(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) Fail();
}

}  // namespace detail

File File::Create(const std::string& path, const std::vector<FileId>& avoid) {
    RefuseNul(path);
    constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
    auto createNew = [&] {
        int fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
        if (fd < 0) Fail();
        return File(fd);
    };
    // Writing through a link would change a file outside the run: replace the name instead.
    auto replace = [&] {
        if (::unlink(path.c_str()) != 0) Fail();
        return createNew();
    };

    struct stat named;
    if (::lstat(path.c_str(), &named) != 0) {
        if (errno != ENOENT) Fail();
        return createNew();
    }
    if (S_ISLNK(named.st_mode)) return replace();
    if (S_ISDIR(named.st_mode)) Fail(EISDIR);
    if (!S_ISREG(named.st_mode)) Fail(EACCES);  // never open a device to write
    // A read-only file is refused before anything of it is lost; so is one the run reads
    // or has written.
    const FileId id = IdOf(named);
    if (IsReadOnly(named) ||
        std::any_of(avoid.begin(), avoid.end(), [&](const FileId& a) { return a.SameFileAs(id); }))
        Fail(EACCES);
    if (named.st_nlink > 1) return replace();

    int fd = ::open(path.c_str(), kFlags | O_NONBLOCK);
    if (fd < 0) Fail();
    File file(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0) Fail();
    if (!IdOf(st).SameFileAs(id)) Fail(EACCES);  // replaced while we looked
    ::fcntl(fd, F_SETFL, 0);
    if (::ftruncate(fd, 0) != 0) Fail();
    return file;
}

namespace {

// A temporary name beside finalPath that no piece set, record or hidden file of the
// person's has: ".NAME.kolvi-XXXXXX.tmp", NAME cut short enough for any file system.
std::string TempNameFor(const std::string& finalPath) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ExtractFileName(finalPath);
    if (name.size() > 200) {
        std::size_t cut = 200;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);  // at a character's start, so a UTF-8 name stays UTF-8
    }
    std::random_device random;
    std::string tag;
    for (int i = 0; i < 6; ++i) tag += kLetters[random() % (sizeof kLetters - 1)];
    return ExtractFilePath(finalPath) + "." + name + ".kolvi-" + tag + ".tmp";
}

}  // namespace

File File::CreateTemp(const std::string& finalPath, const std::vector<FileId>& avoid) {
    RefuseNul(finalPath);
    if (ExtractFileName(finalPath).empty()) Fail(EISDIR);
    struct stat named;
    if (::lstat(finalPath.c_str(), &named) == 0) {
        // What a commit could never replace is refused before anything is written.
        if (S_ISDIR(named.st_mode)) Fail(EISDIR);
        if (!S_ISREG(named.st_mode) && !S_ISLNK(named.st_mode)) Fail(EACCES);
    }
    for (int attempt = 0;; ++attempt) {
        const std::string temp = TempNameFor(finalPath);
        int fd = ::open(temp.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0) {
            if (errno == EEXIST && attempt < 100) continue;
            Fail();
        }
        File file(fd);
        file.tempPath_ = temp;
        file.finalPath_ = finalPath;
        file.avoid_ = avoid;
        return file;
    }
}

void File::Commit(bool replaceExisting) { CommitAs(replaceExisting, true); }

void File::CommitUnsynced(bool replaceExisting) { CommitAs(replaceExisting, false); }

void File::CommitAs(bool replaceExisting, bool sync) {
    if (tempPath_.empty() || committed_ || fd_ < 0) Fail(EINVAL);
    if (sync) Sync();
    // The temporary name must still be this file: never move someone else's into place.
    struct stat own, named;
    if (::fstat(fd_, &own) != 0) Fail();
    if (::lstat(tempPath_.c_str(), &named) != 0) Fail();
    if (!SameInode(own, named)) Fail(EACCES);

    const char* from = tempPath_.c_str();
    const char* to = finalPath_.c_str();
    if (replaceExisting) {
        if (::lstat(to, &named) == 0) {
            if (S_ISDIR(named.st_mode)) Fail(EISDIR);
            const FileId id = IdOf(named);
            if (!S_ISLNK(named.st_mode) &&
                (!S_ISREG(named.st_mode) || IsReadOnly(named) ||
                 std::any_of(avoid_.begin(), avoid_.end(),
                             [&](const FileId& a) { return a.SameFileAs(id); })))
                Fail(EACCES);
        } else if (errno != ENOENT) {
            Fail();
        }
        if (::rename(from, to) != 0) Fail();
    } else if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) Fail();
        // A file system without it: a hard link is made only where no name is, ...
        if (::link(from, to) == 0) {
            ::unlink(from);
        } else {
            if (errno == EEXIST) Fail();
            // ... and where there are no hard links (FAT), the name is looked up just
            // before; the set's lock keeps our own runs out of the gap.
            if (::lstat(to, &named) == 0) Fail(EEXIST);
            if (errno != ENOENT) Fail();
            if (::rename(from, to) != 0) Fail();
        }
    }
    committed_ = true;
}

void File::RemoveTemp() noexcept {
    if (tempPath_.empty() || committed_) return;
    struct stat own, named;
    if (fd_ >= 0 && ::fstat(fd_, &own) == 0 && ::lstat(tempPath_.c_str(), &named) == 0 &&
        SameInode(own, named))
        ::unlink(tempPath_.c_str());
    tempPath_.clear();
}

void File::Discard() {
    RemoveTemp();
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

bool File::SameFileAs(const std::string& path) const {
    struct stat own, named;
    return !HasNul(path) && fd_ >= 0 && ::fstat(fd_, &own) == 0 &&
           ::stat(path.c_str(), &named) == 0 && SameInode(own, named);
}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      kernelCopy_(other.kernelCopy_),
      tempPath_(std::move(other.tempPath_)),
      finalPath_(std::move(other.finalPath_)),
      avoid_(std::move(other.avoid_)),
      committed_(other.committed_) {
    other.tempPath_.clear();
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        RemoveTemp();
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        kernelCopy_ = other.kernelCopy_;
        tempPath_ = std::move(other.tempPath_);
        other.tempPath_.clear();
        finalPath_ = std::move(other.finalPath_);
        avoid_ = std::move(other.avoid_);
        committed_ = other.committed_;
    }
    return *this;
}

File::~File() {
    RemoveTemp();
    if (fd_ >= 0) ::close(fd_);
}

Folder Folder::Open(const std::string& path) {
    RefuseNul(path);
    Folder folder;
    folder.h_ = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.h_ < 0) Fail();
    return folder;
}

Folder::Folder(Folder&& other) noexcept : h_(std::exchange(other.h_, kClosed)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (h_ >= 0) ::close(h_);
        h_ = std::exchange(other.h_, kClosed);
    }
    return *this;
}

Folder::~Folder() {
    if (h_ >= 0) ::close(h_);
}

void Folder::Sync() {
    if (::fsync(h_) != 0 && errno != EINVAL && errno != EROFS) Fail();
}

bool Folder::SyncFileSystem() {
    if (::syncfs(h_) != 0) Fail();
    return true;
}

bool Folder::CanSyncFileSystem() { return true; }

FileId Folder::Id() const {
    struct stat st;
    if (::fstat(h_, &st) != 0) Fail();
    return IdOf(st);
}

namespace {

// Where this user's locks live: a folder only this user can enter.
std::string LockFolder() {
    const uid_t uid = ::getuid();
    auto ours = [&](const std::string& path) {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid &&
               (st.st_mode & 077) == 0;
    };
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && runtime[0] == '/' && ours(runtime)) {
        folder = std::string(runtime) + "/kolvi";
    } else {
        folder = "/tmp/kolvi-" + std::to_string(uid);
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) Fail();
    if (!ours(folder)) Fail(EACCES);  // another user's, or open to others: not trusted
    return folder;
}

std::uint64_t Fnv1a(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

}  // namespace

std::string SetLock::KeyOf(const std::string& folder, const std::string& baseName) {
    return FoldedPath(RealPathOf(folder.empty() ? "." : folder)) + "\n" + FoldedName(baseName);
}

std::optional<SetLock> SetLock::TryAcquire(const std::string& folder, const std::string& baseName) {
    RefuseNul(folder);
    RefuseNul(baseName);
    char name[32];
    std::snprintf(name, sizeof name, "/set-%016llx.lock",
                  static_cast<unsigned long long>(Fnv1a(KeyOf(folder, baseName))));
    const std::string path = LockFolder() + name;
    OwnedFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
    if (fd.get() < 0) Fail();
    // flock belongs to the open file: a second open, in this process or another, is refused.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return std::nullopt;
        Fail();
    }
    return SetLock(fd.release());
}

SetLock::SetLock(SetLock&& other) noexcept : h_(std::exchange(other.h_, kClosed)) {}

SetLock& SetLock::operator=(SetLock&& other) noexcept {
    if (this != &other) {
        if (h_ >= 0) ::close(h_);
        h_ = std::exchange(other.h_, kClosed);
    }
    return *this;
}

SetLock::~SetLock() {
    if (h_ >= 0) ::close(h_);
}

std::size_t File::Read(void* buffer, std::size_t size) {
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd_, p + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail();
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::size_t File::ReadAt(std::int64_t offset, void* buffer, std::size_t size) {
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(fd_, p + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail();
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// pread never uses the position the copy moves, so the same open file will do.
File File::ShareForReading() const {
    int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) Fail();
    return File(fd);
}

void File::Write(const void* buffer, std::size_t size) {
    const auto* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd_, p + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail();
        }
        if (n == 0) Fail(ENOSPC);
        done += static_cast<std::size_t>(n);
    }
}

std::size_t File::CopyFrom(File& source, std::size_t size, std::span<char> buffer) {
    std::size_t done = 0;
    while (kernelCopy_ && done < size) {
        ssize_t n = ::copy_file_range(source.fd_, nullptr, fd_, nullptr, size - done, 0);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0) {
            return done;  // the source's end
        } else if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                   errno == EBADF) {
            kernelCopy_ = false;  // another file system, or a kernel without it
        } else if (errno != EINTR) {
            Fail();
        }
    }
    return done + CopyThroughBuffer(source, size - done, buffer);
}

std::int64_t File::Size() const {
    struct stat st;
    if (::fstat(fd_, &st) != 0) Fail();
    return st.st_size;
}

FileId File::Id() const {
    struct stat st;
    if (::fstat(fd_, &st) != 0) Fail();
    return IdOf(st);
}

bool File::OpenForWritingElsewhere() const {
    // The kernel refuses a read lease while anyone has the file open for writing.
    IgnoreLeaseBreaks();
    if (::fcntl(fd_, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd_, F_SETLEASE, F_UNLCK);
        return false;
    }
    return errno == EAGAIN;
}

bool File::Eof() const {
    off_t pos = ::lseek(fd_, 0, SEEK_CUR);
    if (pos < 0) Fail();
    return pos >= Size();
}

void File::Sync() {
    if (::fsync(fd_) != 0) Fail();
}

void File::Truncate(std::int64_t size) {
    if (::ftruncate(fd_, size) != 0 || ::lseek(fd_, size, SEEK_SET) < 0) Fail();
}

void File::Close() {
    RemoveTemp();
    if (fd_ < 0) return;
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) Fail();
}

}  // namespace kolvi
