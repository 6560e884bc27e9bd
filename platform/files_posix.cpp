#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/files_detail.h"

namespace kolvi {
namespace {

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

[[noreturn]] void Fail(int code = errno) { throw EInOutError(code); }

bool IsReadOnly(const struct stat& st) { return (st.st_mode & kWriteBits) == 0; }

FileId IdOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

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
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

// A symbolic link has no attributes of its own here, and its target's are never changed
// through it: the link is not the file the caller asked about.
int FileGetAttr(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return -1;
    if (S_ISLNK(st.st_mode)) return 0;
    int attr = 0;
    if (IsReadOnly(st)) attr |= faReadOnly;
    if (S_ISDIR(st.st_mode)) attr |= faDirectory;
    return attr;
}

bool FileSetAttr(const std::string& path, int attr) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
    mode_t mode = st.st_mode & 07777;
    if (attr & faReadOnly) {
        mode &= ~kWriteBits;
    } else if (IsReadOnly(st)) {
        mode |= S_IWUSR;
    }
    return mode == (st.st_mode & 07777) || ::chmod(path.c_str(), mode) == 0;
}

bool DeleteFile(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && IsReadOnly(st))) return false;
    return ::unlink(path.c_str()) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::optional<FileId> StatFile(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    return IdOf(st);
}

void SyncFolderChain(const std::string& folder) {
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

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), kernelCopy_(other.kernelCopy_) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        kernelCopy_ = other.kernelCopy_;
    }
    return *this;
}

File::~File() {
    if (fd_ >= 0) ::close(fd_);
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

void File::Close() {
    if (fd_ < 0) return;
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) Fail();
}

}  // namespace kolvi
