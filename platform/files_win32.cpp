// The file layer on the Windows API, wide-character calls only. Our UTF-8 paths become
// wide text at each call, so every name the system can hold is reachable whatever the
// ANSI code page is.
#include <windows.h>
#undef DeleteFile  // ours, not the ANSI/wide macro

#include <algorithm>
#include <cwctype>
#include <utility>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/files_detail.h"
#include "platform/win32_text.h"

namespace kolvi {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

[[noreturn]] void Fail(DWORD code = ::GetLastError()) { throw EInOutError(static_cast<int>(code)); }

// One handle, closed on every path out.
class OwnedHandle {
  public:
    explicit OwnedHandle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() {
        if (ok()) ::CloseHandle(h_);
    }
    bool ok() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE get() const { return h_; }
    HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }

  private:
    HANDLE h_;
};

// A text that is no UTF-8 names no file; the system is never asked about a guess.
std::wstring Wide(const std::string& path) {
    auto wide = win32::Utf8ToWide(path);
    if (!wide) Fail(ERROR_INVALID_NAME);
    return *wide;
}

// The DOS device names (CON, NUL, COM1, ...) are devices in every folder, with any
// extension; \\.\ names the device space itself. Opening one can have effects of its own,
// so such names are refused by their text, before any call opens them.
bool IsDeviceName(const std::wstring& path) {
    if (path.rfind(L"\\\\.\\", 0) == 0 || path.rfind(L"//./", 0) == 0) return true;
    if (path.rfind(L"\\\\?\\GLOBALROOT", 0) == 0) return true;
    std::wstring name = path.substr(path.find_last_of(L"\\/:") == std::wstring::npos
                                        ? 0
                                        : path.find_last_of(L"\\/:") + 1);
    name = name.substr(0, name.find(L'.'));
    while (!name.empty() && name.back() == L' ') name.pop_back();
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (name == device) return true;
    return name.size() == 4 && (name.rfind(L"COM", 0) == 0 || name.rfind(L"LPT", 0) == 0) &&
           name[3] >= L'1' && name[3] <= L'9';
}

// The attributes of the name itself (a link's own), or INVALID_FILE_ATTRIBUTES.
DWORD NameAttributes(const std::wstring& path) {
    if (IsDeviceName(path)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_FILE_ATTRIBUTES;
    }
    return ::GetFileAttributesW(path.c_str());
}

// The file at path, links followed, opened for its attributes only: no data access, so
// nothing of the file is touched and nobody's share mode is in the way.
OwnedHandle OpenForInfo(const std::wstring& path, DWORD flags = 0) {
    if (IsDeviceName(path)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return OwnedHandle();
    }
    return OwnedHandle(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
}

bool InfoOf(HANDLE h, BY_HANDLE_FILE_INFORMATION& info) {
    return ::GetFileInformationByHandle(h, &info) != 0;
}

std::optional<BY_HANDLE_FILE_INFORMATION> FollowedInfo(const std::string& path) {
    auto wide = win32::Utf8ToWide(path);
    if (!wide) return std::nullopt;
    OwnedHandle h = OpenForInfo(*wide);
    BY_HANDLE_FILE_INFORMATION info;
    if (!h.ok() || !InfoOf(h.get(), info)) return std::nullopt;
    return info;
}

bool IsFolder(const BY_HANDLE_FILE_INFORMATION& info) {
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

FileId IdOf(const BY_HANDLE_FILE_INFORMATION& info) {
    const auto join = [](DWORD high, DWORD low) {
        return (static_cast<std::uint64_t>(high) << 32) | low;
    };
    // FILETIME counts 100 ns steps.
    return {info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
            static_cast<std::int64_t>(join(info.nFileSizeHigh, info.nFileSizeLow)),
            static_cast<std::int64_t>(
                join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)) *
                100};
}

// The attribute bits SetFileAttributesW takes; the others describe the file's kind.
constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                            FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                            FILE_ATTRIBUTE_TEMPORARY;

// The absolute form of a folder path, for walking up to its root.
std::wstring FullPath(const std::wstring& path) {
    DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    n = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    full.resize(n);
    return full;
}

}  // namespace

void InitFileServices() {
    // A drive without its medium answers with an error, not with a system box.
    ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

bool FileExists(const std::string& path) {
    auto info = FollowedInfo(path);
    return info && !IsFolder(*info);
}

bool DirectoryExists(const std::string& path) {
    auto wide = win32::Utf8ToWide(path);
    if (!wide) return false;
    const DWORD attr = NameAttributes(*wide);
    if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) return false;
    if (!(attr & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    auto info = FollowedInfo(path);  // a folder link whose folder is gone is no folder
    return info && IsFolder(*info);
}

bool CreateDir(const std::string& path) {
    auto wide = win32::Utf8ToWide(path);
    return wide && !IsDeviceName(*wide) && ::CreateDirectoryW(wide->c_str(), nullptr) != 0;
}

// As on POSIX, a link has no attributes of its own here, and its target's are never
// changed through it.
int FileGetAttr(const std::string& path) {
    auto wide = win32::Utf8ToWide(path);
    if (!wide) return -1;
    const DWORD attr = NameAttributes(*wide);
    if (attr == INVALID_FILE_ATTRIBUTES) return -1;
    if (attr & FILE_ATTRIBUTE_REPARSE_POINT) return 0;
    return static_cast<int>(attr & 0x7FFFFFFF);
}

bool FileSetAttr(const std::string& path, int attr) {
    auto wide = win32::Utf8ToWide(path);
    if (!wide) return false;
    const DWORD now = NameAttributes(*wide);
    if (now == INVALID_FILE_ATTRIBUTES || (now & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    DWORD wanted = (now & kSettable & ~FILE_ATTRIBUTE_READONLY) |
                   (static_cast<DWORD>(attr) & FILE_ATTRIBUTE_READONLY);
    if (wanted == (now & kSettable)) return true;
    if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
    return ::SetFileAttributesW(wide->c_str(), wanted) != 0;
}

bool DeleteFile(const std::string& path) {
    auto wide = win32::Utf8ToWide(path);
    if (!wide) return false;
    const DWORD attr = NameAttributes(*wide);
    if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // Windows refuses this itself, but not for an administrator under every emulation.
    if (attr & FILE_ATTRIBUTE_READONLY) return false;
    return ::DeleteFileW(wide->c_str()) != 0;
}

bool SameFile(const std::string& a, const std::string& b) {
    auto ia = FollowedInfo(a), ib = FollowedInfo(b);
    return ia && ib && IdOf(*ia).SameFileAs(IdOf(*ib));
}

std::optional<FileId> StatFile(const std::string& path) {
    auto info = FollowedInfo(path);
    if (!info || IsFolder(*info)) return std::nullopt;
    return IdOf(*info);
}

void SyncFolderChain(const std::string& folder) {
    std::wstring level = FullPath(folder.empty() ? L"." : Wide(folder));
    for (int depth = 0;; ++depth) {
        while (level.size() > 3 && (level.back() == L'\\' || level.back() == L'/'))
            level.pop_back();
        // Flushing a folder needs write access to it; where that is not given (or the file
        // system cannot do it) there is nothing this program could flush there.
        OwnedHandle h(::CreateFileW(level.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!h.ok()) {
            const DWORD error = ::GetLastError();
            if (depth == 0 && error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
                Fail(error);
            return;
        }
        if (!::FlushFileBuffers(h.get())) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_ACCESS_DENIED && error != ERROR_INVALID_FUNCTION &&
                error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_PARAMETER)
                Fail(error);
        }
        const auto up = level.find_last_of(L"\\/");
        if (up == std::wstring::npos || up + 1 >= level.size() || level.size() <= 3) return;
        if (level.rfind(L"\\\\", 0) == 0 && std::count(level.begin(), level.end(), L'\\') <= 3)
            return;  // \\server\share is the top of a network drive
        level.resize(up + 1);
    }
}

File File::OpenRead(const std::string& path) {
    const std::wstring wide = Wide(path);
    // Look at what the name is before opening it: devices are refused by name and type.
    const DWORD attr = NameAttributes(wide);
    if (attr == INVALID_FILE_ATTRIBUTES) Fail();
    if (attr & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) Fail(ERROR_ACCESS_DENIED);
    // Others may go on reading, writing or deleting: a merge must not lock anyone out.
    OwnedHandle h(::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!h.ok()) Fail();
    BY_HANDLE_FILE_INFORMATION info;
    if (!InfoOf(h.get(), info)) Fail();
    if (::GetFileType(h.get()) != FILE_TYPE_DISK || IsFolder(info)) Fail(ERROR_ACCESS_DENIED);
    return File(h.release());
}

File File::CreateNew(const std::string& path) {
    const std::wstring wide = Wide(path);
    if (IsDeviceName(wide)) Fail(ERROR_ACCESS_DENIED);
    OwnedHandle h(::CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.ok()) Fail();
    return File(h.release());
}

namespace detail {

void CheckReplaceable(const std::string& path, const std::vector<FileId>& avoid) {
    const std::wstring wide = Wide(path);
    const DWORD attr = NameAttributes(wide);
    if (attr == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) Fail(error);
        return;
    }
    if (attr & FILE_ATTRIBUTE_DIRECTORY) Fail(ERROR_ACCESS_DENIED);
    if (attr & FILE_ATTRIBUTE_REPARSE_POINT) return;  // the link goes, its target stays
    if (attr & (FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY)) Fail(ERROR_ACCESS_DENIED);
    BY_HANDLE_FILE_INFORMATION info;
    OwnedHandle named = OpenForInfo(wide, FILE_FLAG_OPEN_REPARSE_POINT);
    if (!named.ok() || !InfoOf(named.get(), info)) Fail();
    const FileId id = IdOf(info);
    if (std::any_of(avoid.begin(), avoid.end(), [&](const FileId& a) { return a.SameFileAs(id); }))
        Fail(ERROR_ACCESS_DENIED);
}

void RenameOver(const std::string& from, const std::string& to) {
    const std::wstring wideTo = Wide(to);
    if (IsDeviceName(wideTo)) Fail(ERROR_ACCESS_DENIED);
    if (!::MoveFileExW(Wide(from).c_str(), wideTo.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail();
}

}  // namespace detail

File File::Create(const std::string& path, const std::vector<FileId>& avoid) {
    const std::wstring wide = Wide(path);
    auto createNew = [&] {
        OwnedHandle h(::CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h.ok()) Fail();
        return File(h.release());
    };
    // Writing through a link would change a file outside the run: replace the name instead.
    auto replace = [&](DWORD attr) {
        const bool removed = (attr & FILE_ATTRIBUTE_DIRECTORY)
                                 ? ::RemoveDirectoryW(wide.c_str()) != 0  // a folder link
                                 : ::DeleteFileW(wide.c_str()) != 0;
        if (!removed) Fail();
        return createNew();
    };

    const DWORD attr = NameAttributes(wide);
    if (attr == INVALID_FILE_ATTRIBUTES) {
        if (::GetLastError() != ERROR_FILE_NOT_FOUND) Fail();
        return createNew();
    }
    if (attr & FILE_ATTRIBUTE_REPARSE_POINT) return replace(attr);
    if (attr & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) Fail(ERROR_ACCESS_DENIED);
    // A read-only file is refused before anything of it is lost, even where the system
    // would let an administrator write it.
    if (attr & FILE_ATTRIBUTE_READONLY) Fail(ERROR_ACCESS_DENIED);

    // Which file the name holds, without opening its data; then the one opened for writing
    // must be that same file.
    BY_HANDLE_FILE_INFORMATION info;
    {
        OwnedHandle named = OpenForInfo(wide, FILE_FLAG_OPEN_REPARSE_POINT);
        if (!named.ok() || !InfoOf(named.get(), info)) Fail();
    }
    const FileId id = IdOf(info);
    if (std::any_of(avoid.begin(), avoid.end(), [&](const FileId& a) { return a.SameFileAs(id); }))
        Fail(ERROR_ACCESS_DENIED);
    if (info.nNumberOfLinks > 1) return replace(attr);

    OwnedHandle h(::CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.ok()) Fail();
    BY_HANDLE_FILE_INFORMATION opened;
    if (!InfoOf(h.get(), opened)) Fail();
    if (!IdOf(opened).SameFileAs(id) || ::GetFileType(h.get()) != FILE_TYPE_DISK)
        Fail(ERROR_ACCESS_DENIED);  // replaced while we looked
    if (!::SetEndOfFile(h.get())) Fail();
    return File(h.release());
}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, kClosed)),
      kernelCopy_(other.kernelCopy_),
      positional_(std::exchange(other.positional_, kClosed)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (fd_ != kClosed) ::CloseHandle(fd_);
        if (positional_ != kClosed) ::CloseHandle(positional_);
        fd_ = std::exchange(other.fd_, kClosed);
        positional_ = std::exchange(other.positional_, kClosed);
        kernelCopy_ = other.kernelCopy_;
    }
    return *this;
}

File::~File() {
    if (fd_ != kClosed) ::CloseHandle(fd_);
    if (positional_ != kClosed) ::CloseHandle(positional_);
}

std::size_t File::Read(void* buffer, std::size_t size) {
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD n = 0;
        if (!::ReadFile(fd_, p + done, chunk, &n, nullptr)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            Fail();
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

// ReadFile at an offset moves the position of a synchronous handle to the read's end, so
// these reads go through a handle of their own: a new open of the same file (ReOpenFile),
// synchronous like ours (no FILE_FLAG_OVERLAPPED), whose position nobody else uses.
std::size_t File::ReadAt(std::int64_t offset, void* buffer, std::size_t size) {
    if (positional_ == kClosed) {
        HANDLE h = ::ReOpenFile(fd_, GENERIC_READ, kShareAll, 0);
        if (h == INVALID_HANDLE_VALUE) Fail();
        positional_ = h;
    }
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        const auto at = static_cast<std::uint64_t>(offset) + done;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD n = 0;
        if (!::ReadFile(positional_, p + done, chunk, &n, &where)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            Fail();
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

File File::ShareForReading() const {
    HANDLE h = ::ReOpenFile(fd_, GENERIC_READ, kShareAll, 0);
    if (h == INVALID_HANDLE_VALUE) Fail();
    return File(h);
}

void File::Write(const void* buffer, std::size_t size) {
    const auto* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD n = 0;
        if (!::WriteFile(fd_, p + done, chunk, &n, nullptr)) Fail();
        if (n == 0) Fail(ERROR_DISK_FULL);
        done += n;
    }
}

std::size_t File::CopyFrom(File& source, std::size_t size, std::span<char> buffer) {
    return CopyThroughBuffer(source, size, buffer);  // no kernel copy here
}

std::int64_t File::Size() const {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(fd_, &size)) Fail();
    return size.QuadPart;
}

FileId File::Id() const {
    BY_HANDLE_FILE_INFORMATION info;
    if (!InfoOf(fd_, info)) Fail();
    return IdOf(info);
}

bool File::OpenForWritingElsewhere() const {
    // A second handle that lets nobody write can be had only while nobody has the file
    // open for writing; our own handle only reads.
    HANDLE probe = ::ReOpenFile(fd_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, 0);
    if (probe != INVALID_HANDLE_VALUE) {
        ::CloseHandle(probe);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

bool File::Eof() const {
    LARGE_INTEGER zero{}, pos;
    if (!::SetFilePointerEx(fd_, zero, &pos, FILE_CURRENT)) Fail();
    return pos.QuadPart >= Size();
}

void File::Sync() {
    if (!::FlushFileBuffers(fd_)) Fail();
}

void File::Close() {
    if (positional_ != kClosed) ::CloseHandle(std::exchange(positional_, kClosed));
    if (fd_ == kClosed) return;
    HANDLE h = std::exchange(fd_, kClosed);
    if (!::CloseHandle(h)) Fail();
}

}  // namespace kolvi
