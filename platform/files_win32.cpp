// The file layer on the Windows API, wide-character calls only. Our UTF-8 paths become
// wide text at each call, so every name the system can hold is reachable whatever the
// ANSI code page is.
#include <windows.h>
#undef DeleteFile  // ours, not the ANSI/wide macro

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cwctype>
#include <random>
#include <utility>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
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

bool IsDeviceName(const std::wstring& path);

// A path the system takes at any length: from MAX_PATH - 12 characters on (the limit for a
// folder, which must leave room for an 8.3 name in it) the API refuses a path unless the
// program is long-path aware on a Windows that allows it, or the path has the \\?\ form.
// That form skips the system's clean-up, so it is made from the full path, which has had it.
std::wstring SystemPath(std::wstring path) {
    constexpr std::size_t kShortEnough = MAX_PATH - 12;
    if (path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0 || IsDeviceName(path))
        return path;
    if (path.size() < kShortEnough && path.size() > 2 && path[1] == L':' &&
        (path[2] == L'\\' || path[2] == L'/'))
        return path;  // short and absolute: as it is
    DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    n = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    full.resize(n);
    if (full.size() < kShortEnough) return path;
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share
    return L"\\\\?\\" + full;
}

// A path as the system's wide text: nothing for one that is no UTF-8 (the system is never
// asked about a guess) or that holds a NUL (the system would see only the text before it).
std::optional<std::wstring> PathWide(const std::string& path) {
    if (path.find('\0') != std::string::npos) {
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    auto wide = win32::Utf8ToWide(path);
    if (wide) *wide = SystemPath(std::move(*wide));
    return wide;
}

std::wstring Wide(const std::string& path) {
    if (path.find('\0') != std::string::npos) Fail(ERROR_FILE_NOT_FOUND);
    auto wide = PathWide(path);
    if (!wide) Fail(ERROR_INVALID_NAME);
    return *wide;
}

// Before Windows 10 1809 in the headers we build with.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD kDispositionDelete = 0x1, kDispositionIgnoreReadOnly = 0x10;
struct DispositionInfoEx {
    DWORD Flags;
};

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
    auto wide = PathWide(path);
    if (!wide) return std::nullopt;
    OwnedHandle h = OpenForInfo(*wide);
    BY_HANDLE_FILE_INFORMATION info;
    if (!h.ok() || !InfoOf(h.get(), info)) return std::nullopt;
    return info;
}

bool IsFolder(const BY_HANDLE_FILE_INFORMATION& info) {
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A file time (100 ns steps from 1601) as nanoseconds from 1970, which fit 64 bits.
std::int64_t Nanoseconds(std::int64_t fileTime) {
    constexpr std::int64_t kFrom1601To1970 = 116444736000000000;
    return (fileTime - kFrom1601To1970) * 100;
}

FileId IdOf(const BY_HANDLE_FILE_INFORMATION& info) {
    const auto join = [](DWORD high, DWORD low) {
        return (static_cast<std::uint64_t>(high) << 32) | low;
    };
    return {info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
            static_cast<std::int64_t>(join(info.nFileSizeHigh, info.nFileSizeLow)),
            Nanoseconds(static_cast<std::int64_t>(
                join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)))};
}

// Which file the handle holds and its state, the change time included.
std::optional<FileId> IdOfHandle(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO basic;
    if (!InfoOf(h, info) || !::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic))
        return std::nullopt;
    FileId id = IdOf(info);
    id.changed = Nanoseconds(basic.ChangeTime.QuadPart);
    return id;
}

std::optional<FileId> FollowedId(const std::string& path) {
    auto wide = PathWide(path);
    if (!wide) return std::nullopt;
    OwnedHandle h = OpenForInfo(*wide);
    if (!h.ok()) return std::nullopt;
    return IdOfHandle(h.get());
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
    auto wide = PathWide(path);
    if (!wide) return false;
    const DWORD attr = NameAttributes(*wide);
    if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) return false;
    if (!(attr & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    auto info = FollowedInfo(path);  // a folder link whose folder is gone is no folder
    return info && IsFolder(*info);
}

bool CreateDir(const std::string& path) {
    auto wide = PathWide(path);
    return wide && !IsDeviceName(*wide) && ::CreateDirectoryW(wide->c_str(), nullptr) != 0;
}

// As on POSIX, a link has no attributes of its own here, and its target's are never
// changed through it.
int FileGetAttr(const std::string& path) {
    auto wide = PathWide(path);
    if (!wide) return -1;
    const DWORD attr = NameAttributes(*wide);
    if (attr == INVALID_FILE_ATTRIBUTES) return -1;
    if (attr & FILE_ATTRIBUTE_REPARSE_POINT) return 0;
    return static_cast<int>(attr & 0x7FFFFFFF);
}

namespace {

// Sets a file's attributes through its handle; times left as they are.
bool SetAttributes(HANDLE h, DWORD attributes) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    return ::SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic) != 0;
}

std::optional<DWORD> AttributesOf(HANDLE h) {
    FILE_BASIC_INFO basic;
    if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) return std::nullopt;
    return basic.FileAttributes;
}

// The name itself, a link's own entry, opened for its attributes (and deletion).
OwnedHandle OpenName(const std::wstring& path, DWORD access) {
    if (IsDeviceName(path)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return OwnedHandle();
    }
    return OwnedHandle(::CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                     nullptr));
}

}  // namespace

bool FileSetAttr(const std::string& path, int attr) {
    auto wide = PathWide(path);
    if (!wide) return false;
    const DWORD now = NameAttributes(*wide);
    if (now == INVALID_FILE_ATTRIBUTES || (now & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    DWORD wanted = (now & kSettable & ~FILE_ATTRIBUTE_READONLY) |
                   (static_cast<DWORD>(attr) & FILE_ATTRIBUTE_READONLY);
    if (wanted == (now & kSettable)) return true;
    if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
    // SetFileAttributesW works on the name's own entry: a link swapped in meanwhile keeps
    // its target's attributes.
    return ::SetFileAttributesW(wide->c_str(), wanted) != 0;
}

bool DeleteFile(const std::string& path, DeleteMode mode) {
    auto wide = PathWide(path);
    if (!wide) return false;
    const DWORD attr = NameAttributes(*wide);
    if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // Windows refuses this itself, but not for an administrator under every emulation.
    if (!(attr & FILE_ATTRIBUTE_READONLY)) return ::DeleteFileW(wide->c_str()) != 0;
    if (mode != DeleteMode::EvenReadOnly) return false;

    OwnedHandle h = OpenName(*wide, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
    if (!h.ok()) {
        // Where a read-only file cannot even be opened so (Wine), the attribute is cleared
        // for the deletion and set again should it fail.
        const DWORD cleared = attr & kSettable & ~FILE_ATTRIBUTE_READONLY;
        if (!::SetFileAttributesW(wide->c_str(), cleared ? cleared : FILE_ATTRIBUTE_NORMAL))
            return false;
        if (::DeleteFileW(wide->c_str())) return true;
        ::SetFileAttributesW(wide->c_str(), attr & kSettable);
        return false;
    }
    // Windows 10 1809 and later delete it as it is, attribute and all.
    DispositionInfoEx ex{kDispositionDelete | kDispositionIgnoreReadOnly};
    if (::SetFileInformationByHandle(h.get(), kFileDispositionInfoEx, &ex, sizeof ex)) return true;
    // Elsewhere the attribute goes for the deletion only, and comes back for the file's
    // other names.
    const auto now = AttributesOf(h.get());
    if (!now || !SetAttributes(h.get(), *now & kSettable & ~FILE_ATTRIBUTE_READONLY)) return false;
    FILE_DISPOSITION_INFO disposition{TRUE};
    const bool deleted =
        ::SetFileInformationByHandle(h.get(), FileDispositionInfo, &disposition, sizeof disposition);
    SetAttributes(h.get(), *now & kSettable);
    return deleted;
}

bool SameFile(const std::string& a, const std::string& b) {
    auto ia = FollowedInfo(a), ib = FollowedInfo(b);
    return ia && ib && IdOf(*ia).SameFileAs(IdOf(*ib));
}

std::optional<FileId> StatFile(const std::string& path) {
    auto info = FollowedInfo(path);
    if (!info || IsFolder(*info)) return std::nullopt;
    return FollowedId(path);
}

namespace {

std::string FolderOf(const std::string& path) {
    const std::string folder = ExtractFilePath(path);
    return folder.empty() ? "." : folder;
}

// The absolute form of a path, its folders and name each folded, separators as '\'.
std::string FoldedFullPath(const std::string& path) {
    auto wide = PathWide(path);
    if (!wide) return path;
    auto full = win32::WideToUtf8(FullPath(*wide));
    if (!full) return path;
    std::string folded, part;
    for (char c : *full + "\\") {
        if (c == '\\' || c == '/') {
            if (!part.empty()) folded += FoldedName(part) + "\\";
            part.clear();
        } else {
            part += c;
        }
    }
    return folded;
}

}  // namespace

bool SameFileOrAlias(const std::string& a, const std::string& b) {
    if (a.find('\0') != std::string::npos || b.find('\0') != std::string::npos) return true;
    if (SameFile(a, b)) return true;
    if (!SameNameOnCaseFoldingFs(ExtractFileName(a), ExtractFileName(b))) return false;
    auto fa = FollowedInfo(FolderOf(a));
    const DWORD errorA = ::GetLastError();
    auto fb = FollowedInfo(FolderOf(b));
    const DWORD errorB = ::GetLastError();
    const auto missing = [](DWORD e) {
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_INVALID_NAME;
    };
    if ((!fa && !missing(errorA)) || (!fb && !missing(errorB))) return true;
    if (fa && fb && IdOf(*fa).SameFileAs(IdOf(*fb))) return true;
    return FoldedFullPath(FolderOf(a)) == FoldedFullPath(FolderOf(b));
}

std::int64_t RaiseOpenFileLimit() { return INT64_MAX; }  // handles have no such limit

FsLimits QueryFsLimits(const std::string& folder) {
    const std::wstring wide = FullPath(Wide(folder.empty() ? "." : folder));
    wchar_t root[MAX_PATH + 1] = {};
    if (!::GetVolumePathNameW(wide.c_str(), root, MAX_PATH)) Fail();
    ULARGE_INTEGER available;
    if (!::GetDiskFreeSpaceExW(wide.c_str(), &available, nullptr, nullptr)) Fail();
    wchar_t name[MAX_PATH + 1] = {};
    if (!::GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, name, MAX_PATH))
        Fail();
    FsLimits limits;
    limits.freeBytes = static_cast<std::int64_t>(
        std::min<ULONGLONG>(available.QuadPart, static_cast<ULONGLONG>(INT64_MAX)));
    limits.type = win32::WideToUtf8(name).value_or("");
    const std::wstring type = name;
    limits.maxFileSize = type == L"FAT" || type == L"FAT12" || type == L"FAT16" || type == L"FAT32"
                             ? (std::int64_t{1} << 32) - 1
                             : INT64_MAX;
    return limits;
}

void SyncFolderChain(const std::string& folder) {
    if (folder.find('\0') != std::string::npos) Fail(ERROR_FILE_NOT_FOUND);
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

namespace {

// As on POSIX: ".NAME.kolvi-XXXXXX.tmp" beside finalPath, NAME cut short enough.
std::string TempNameFor(const std::string& finalPath) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ExtractFileName(finalPath);
    if (name.size() > 150) {
        std::size_t cut = 150;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    std::random_device random;
    std::string tag;
    for (int i = 0; i < 6; ++i) tag += kLetters[random() % (sizeof kLetters - 1)];
    return ExtractFilePath(finalPath) + "." + name + ".kolvi-" + tag + ".tmp";
}

}  // namespace

File File::CreateTemp(const std::string& finalPath, const std::vector<FileId>& avoid) {
    const std::wstring wide = Wide(finalPath);
    if (ExtractFileName(finalPath).empty()) Fail(ERROR_ACCESS_DENIED);
    const DWORD attr = NameAttributes(wide);
    if (attr == INVALID_FILE_ATTRIBUTES && IsDeviceName(wide)) Fail(ERROR_ACCESS_DENIED);
    // What a commit could never replace is refused before anything is written.
    if (attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_REPARSE_POINT) &&
        (attr & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        Fail(ERROR_ACCESS_DENIED);
    for (int attempt = 0;; ++attempt) {
        const std::string temp = TempNameFor(finalPath);
        // DELETE: the file is renamed, or removed, through this very handle.
        OwnedHandle h(::CreateFileW(Wide(temp).c_str(), GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN, nullptr));
        if (!h.ok()) {
            const DWORD error = ::GetLastError();
            if ((error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) && attempt < 100)
                continue;
            Fail(error);
        }
        File file(h.release());
        file.tempPath_ = temp;
        file.finalPath_ = finalPath;
        file.avoid_ = avoid;
        return file;
    }
}

void File::Commit(bool replaceExisting) { CommitAs(replaceExisting, true); }

void File::CommitUnsynced(bool replaceExisting) { CommitAs(replaceExisting, false); }

void File::CommitAs(bool replaceExisting, bool sync) {
    if (tempPath_.empty() || committed_ || fd_ == kClosed) Fail(ERROR_INVALID_FUNCTION);
    if (sync) Sync();
    const std::wstring target = FullPath(Wide(finalPath_));
    if (replaceExisting) {
        const DWORD attr = NameAttributes(target);
        if (attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_REPARSE_POINT)) {
            if (attr & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY))
                Fail(ERROR_ACCESS_DENIED);
            OwnedHandle named = OpenForInfo(target, FILE_FLAG_OPEN_REPARSE_POINT);
            BY_HANDLE_FILE_INFORMATION info;
            if (!named.ok() || !InfoOf(named.get(), info)) Fail();
            const FileId id = IdOf(info);
            if (std::any_of(avoid_.begin(), avoid_.end(),
                            [&](const FileId& a) { return a.SameFileAs(id); }))
                Fail(ERROR_ACCESS_DENIED);
        }
    }
    // Renamed through the handle: the file moved is the one written, whatever its
    // temporary name holds now.
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = replaceExisting ? TRUE : FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::copy(target.begin(), target.end(), rename->FileName);
    if (!::SetFileInformationByHandle(fd_, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())))
        Fail();
    committed_ = true;
    if (const auto attr = AttributesOf(fd_))
        SetAttributes(fd_, *attr & kSettable & ~FILE_ATTRIBUTE_HIDDEN);
}

void File::RemoveTemp() noexcept {
    if (tempPath_.empty() || committed_) return;
    if (fd_ != kClosed) {
        FILE_DISPOSITION_INFO disposition{TRUE};
        ::SetFileInformationByHandle(fd_, FileDispositionInfo, &disposition, sizeof disposition);
    }
    tempPath_.clear();
}

void File::Discard() {
    RemoveTemp();
    if (fd_ != kClosed) ::CloseHandle(std::exchange(fd_, kClosed));
}

bool File::SameFileAs(const std::string& path) const {
    BY_HANDLE_FILE_INFORMATION own;
    auto named = FollowedInfo(path);
    return fd_ != kClosed && named && InfoOf(fd_, own) && IdOf(own).SameFileAs(IdOf(*named));
}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, kClosed)),
      kernelCopy_(other.kernelCopy_),
      tempPath_(std::move(other.tempPath_)),
      finalPath_(std::move(other.finalPath_)),
      avoid_(std::move(other.avoid_)),
      committed_(other.committed_),
      positional_(std::exchange(other.positional_, kClosed)) {
    other.tempPath_.clear();
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        RemoveTemp();
        if (fd_ != kClosed) ::CloseHandle(fd_);
        if (positional_ != kClosed) ::CloseHandle(positional_);
        fd_ = std::exchange(other.fd_, kClosed);
        positional_ = std::exchange(other.positional_, kClosed);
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
    if (fd_ != kClosed) ::CloseHandle(fd_);
    if (positional_ != kClosed) ::CloseHandle(positional_);
}

Folder Folder::Open(const std::string& path) {
    const std::wstring wide = Wide(path.empty() ? "." : path);
    if (IsDeviceName(wide)) Fail(ERROR_ACCESS_DENIED);
    const DWORD attr = ::GetFileAttributesW(wide.c_str());
    if (attr == INVALID_FILE_ATTRIBUTES) Fail();
    if (!(attr & FILE_ATTRIBUTE_DIRECTORY)) Fail(ERROR_DIRECTORY);
    Folder folder;
    // Flushing a folder needs write access to it; without it the folder is held all the same.
    for (const DWORD access : {GENERIC_READ | GENERIC_WRITE, DWORD{FILE_READ_ATTRIBUTES}}) {
        folder.h_ = ::CreateFileW(wide.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (folder.h_ != INVALID_HANDLE_VALUE) {
            folder.writable_ = access != FILE_READ_ATTRIBUTES;
            return folder;
        }
    }
    folder.h_ = kClosed;
    Fail();
}

Folder::Folder(Folder&& other) noexcept
    : writable_(other.writable_), h_(std::exchange(other.h_, kClosed)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (h_ != kClosed) ::CloseHandle(h_);
        h_ = std::exchange(other.h_, kClosed);
        writable_ = other.writable_;
    }
    return *this;
}

Folder::~Folder() {
    if (h_ != kClosed) ::CloseHandle(h_);
}

void Folder::Sync() {
    if (!writable_ || ::FlushFileBuffers(h_)) return;
    const DWORD error = ::GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_INVALID_FUNCTION &&
        error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_PARAMETER)
        Fail(error);
}

// Flushing a whole volume takes an administrator: files are flushed one by one instead.
bool Folder::SyncFileSystem() { return false; }

bool Folder::CanSyncFileSystem() { return false; }

FileId Folder::Id() const {
    auto id = IdOfHandle(h_);
    if (!id) Fail();
    return *id;
}

namespace {

std::uint64_t Fnv1a(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

}  // namespace

std::string SetLock::KeyOf(const std::string& folder, const std::string& baseName) {
    return FoldedFullPath(folder.empty() ? "." : folder) + "\n" + FoldedName(baseName);
}

std::optional<SetLock> SetLock::TryAcquire(const std::string& folder, const std::string& baseName) {
    if (baseName.find('\0') != std::string::npos) Fail(ERROR_FILE_NOT_FOUND);
    Wide(folder);
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH, temp);
    if (n == 0 || n > MAX_PATH) Fail();
    wchar_t name[40];
    std::swprintf(name, 40, L"kolvi-set-%016llx.lock",
                  static_cast<unsigned long long>(Fnv1a(KeyOf(folder, baseName))));
    const std::wstring path = std::wstring(temp) + name;
    // Shared with nobody and gone with its last handle: the process ending closes it.
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_SHARING_VIOLATION) return std::nullopt;
        // A holder closing it just now leaves it pending deletion for a moment.
        if (error == ERROR_ACCESS_DENIED && ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            return std::nullopt;
        Fail(error);
    }
    return SetLock(h);
}

SetLock::SetLock(SetLock&& other) noexcept : h_(std::exchange(other.h_, kClosed)) {}

SetLock& SetLock::operator=(SetLock&& other) noexcept {
    if (this != &other) {
        if (h_ != kClosed) ::CloseHandle(h_);
        h_ = std::exchange(other.h_, kClosed);
    }
    return *this;
}

SetLock::~SetLock() {
    if (h_ != kClosed) ::CloseHandle(h_);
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
    auto id = IdOfHandle(fd_);
    if (!id) Fail();
    return *id;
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

void File::Truncate(std::int64_t size) {
    LARGE_INTEGER at;
    at.QuadPart = size;
    if (!::SetFilePointerEx(fd_, at, nullptr, FILE_BEGIN) || !::SetEndOfFile(fd_)) Fail();
}

void File::Close() {
    RemoveTemp();
    if (positional_ != kClosed) ::CloseHandle(std::exchange(positional_, kClosed));
    if (fd_ == kClosed) return;
    HANDLE h = std::exchange(fd_, kClosed);
    if (!::CloseHandle(h)) Fail();
}

}  // namespace kolvi
