#pragma once
// File system services. Paths are UTF-8 text; Windows gets them as wide characters.
//
// Read-only behaves as on Windows, also for root: on POSIX a file is read-only when none
// of its write permission bits is set, on Windows it has the read-only attribute, and
// such a file is never created over, emptied or deleted here ("File access denied").
//
// A path holding a NUL byte names no file: the system would see only the text before it.
// Every call here refuses one ("File not found", nothing opened or created; the
// questions answer false or nothing).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kolvi {

inline constexpr int faReadOnly = 0x01;
inline constexpr int faDirectory = 0x10;

// Call once at start: a write past RLIMIT_FSIZE then fails with "Disk full" instead of
// killing the process, and the open-files limit is raised (RaiseOpenFileLimit).
void InitFileServices();

// Something that is not a folder exists at the path.
bool FileExists(const std::string& path);
// A folder exists at the path.
bool DirectoryExists(const std::string& path);
// Creates one folder level; false when it cannot.
bool CreateDir(const std::string& path);
// The attribute bits, or -1 when they cannot be read.
int FileGetAttr(const std::string& path);
// Sets the read-only bit as attr says; the other bits have no meaning here and are kept.
bool FileSetAttr(const std::string& path, int attr);
enum class DeleteMode {
    RefuseReadOnly,  // a read-only file stays
    EvenReadOnly,    // the person agreed: deleted, and its mode is not changed on the way
};
// Deletes a file (a symbolic link itself, never its target); false when it cannot. A
// read-only file is deleted only EvenReadOnly; its other hard links keep their read-only
// bits (POSIX: unlink needs no write bit on the file; Windows: deleted ignoring the
// attribute where the system can, else the attribute is cleared only for the deletion).
bool DeleteFile(const std::string& path, DeleteMode mode = DeleteMode::RefuseReadOnly);
// Both paths name one existing file (same device and inode), whatever their texts.
bool SameFile(const std::string& a, const std::string& b);
// The two paths may name one file, so a run must not take them for two: they are one
// file by device and inode, or their folders are one folder (by device and inode, or by
// their real paths' texts folded as FoldedName does) and their file names fold equal. On
// FAT and exFAT through FUSE, names that differ in letter case or trailing dots and blanks
// name one file under two inode numbers, which only the names tell. When in doubt (a
// folder that cannot be looked at) the answer is true. Neither path needs to exist.
bool SameFileOrAlias(const std::string& a, const std::string& b);

// Raises the limit on open files as far as the system allows (POSIX: the soft limit to the
// hard limit), so that a run can hold all of its up to 999 pieces open. Call once at
// start. Returns the limit now in force (Windows has none to speak of: INT64_MAX).
std::int64_t RaiseOpenFileLimit();

// What a file system can take, for a check before a run writes anything.
struct FsLimits {
    std::int64_t freeBytes = 0;    // available to this user
    std::int64_t maxFileSize = 0;  // the largest file it holds: FAT 4 GiB - 1, else INT64_MAX
    std::string type;              // the file system's name as the system gives it
};
// The limits of the file system that holds folder. FAT is told by its kernel driver's
// type, by a FUSE mount's type or subtype in /proc/self/mountinfo, and for a fuseblk
// mount by its device's boot sector where that can be read. Throws EInOutError.
FsLimits QueryFsLimits(const std::string& folder);

// What a file was when a run looked at it: which file (device and inode) and its state
// (size, modification and change time), so that the run can tell later whether it is
// still the same, unchanged file. The change time moves with every change the file's
// owner cannot set back (a replaced file that reuses the inode, size and mtime included).
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds since 1970
    std::int64_t changed = 0;   // nanoseconds: POSIX st_ctim, Windows ChangeTime

    bool SameFileAs(const FileId& other) const {
        return device == other.device && inode == other.inode;
    }
    bool operator==(const FileId&) const = default;
};

// The regular file at path, following links; nothing when there is none.
std::optional<FileId> StatFile(const std::string& path);

// Flushes a folder's entries to stable storage, then those of every folder above it, so
// that a file created in it (and any folder created on the way) survives a power cut.
// Throws EInOutError; a file system that cannot sync folders is passed over.
void SyncFolderChain(const std::string& folder);

// A folder held open while a run works, so that what is synced is the folder the run
// started with, whatever happens to its path meanwhile (a lazy unmount, a rename).
class Folder {
  public:
    // Throws EInOutError ("Path not found" for a file).
    static Folder Open(const std::string& path);

    Folder() = default;
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder();

    // Flushes the folder's entries to stable storage. A file system that cannot sync
    // folders (EINVAL, a read-only one; on Windows a folder not opened for writing) is
    // passed over. Throws EInOutError.
    void Sync();
    // Flushes everything of the folder's file system (POSIX syncfs): one call in place of
    // a sync per file. False where the system cannot (Windows without the right to flush
    // its volume): then sync each file. Throws EInOutError.
    bool SyncFileSystem();
    // Whether SyncFileSystem can flush a file system on this system at all: where it
    // cannot, a run syncs each file it writes instead.
    static bool CanSyncFileSystem();
    FileId Id() const;
    bool IsOpen() const { return h_ != kClosed; }

  private:
#ifdef _WIN32
    using Handle = void*;
    static inline const Handle kClosed = reinterpret_cast<Handle>(static_cast<std::intptr_t>(-1));
    bool writable_ = false;
#else
    using Handle = int;
    static constexpr Handle kClosed = -1;
#endif
    Handle h_ = kClosed;
};

// A run's hold on one set (a folder and a base name): while one object holds it, no other
// object, in this process or another, gets it. Released when the object goes away or the
// process ends. Names that a case-folding file system takes for one (letter case, trailing
// dots and blanks of the folder or the base name) are one set. The lock lives in a
// per-user runtime folder ($XDG_RUNTIME_DIR, else /tmp/kolvi-UID, which must be this
// user's alone; Windows: %TEMP%), never in the user's folder.
class SetLock {
  public:
    // Nothing when another holds the set. Throws EInOutError when no lock can be made.
    static std::optional<SetLock> TryAcquire(const std::string& folder, const std::string& baseName);
    // The text the lock is keyed on: the folder's real path and the base name, folded.
    static std::string KeyOf(const std::string& folder, const std::string& baseName);

    SetLock(SetLock&& other) noexcept;
    SetLock& operator=(SetLock&& other) noexcept;
    SetLock(const SetLock&) = delete;
    SetLock& operator=(const SetLock&) = delete;
    ~SetLock();

  private:
#ifdef _WIN32
    using Handle = void*;
    static inline const Handle kClosed = reinterpret_cast<Handle>(static_cast<std::intptr_t>(-1));
#else
    using Handle = int;
    static constexpr Handle kClosed = -1;
#endif
    explicit SetLock(Handle h) : h_(h) {}
    Handle h_ = kClosed;
};
// Puts size bytes at path, whole or not at all: they go to a new file beside it, flushed to
// stable storage, which then takes the name in one step. What the name held before is
// replaced, never written through (a symbolic link or another hard link keeps its file);
// a folder, a device, a read-only file or a file that is one of avoid (by device and
// inode) is refused. The folder's entry is the caller's to sync (SyncFolderChain). On
// failure nothing new is left. Throws EInOutError.
void WriteFileWhole(const std::string& path, const void* data, std::size_t size,
                    const std::vector<FileId>& avoid = {});

// An open file, closed when the object goes away.
class File {
  public:
    // Opens an existing regular file for reading only; anything else is refused by its
    // type before it is opened. Throws EInOutError.
    static File OpenRead(const std::string& path);
    // Creates a file, or empties an existing one, for writing. Nothing outside the name
    // changes: a symbolic link or a name with other hard links is replaced by a new file
    // rather than written through, and a file that is one of avoid (by device and inode)
    // is refused. Throws EInOutError.
    static File Create(const std::string& path, const std::vector<FileId>& avoid = {});
    // Creates a new, empty file for writing under a temporary name beside finalPath
    // (".NAME.kolvi-XXXXXX.tmp": hidden, no piece's name, made exclusively), which takes
    // finalPath only at Commit. Until then nothing at finalPath changes; a file that is
    // not committed is removed when the object goes away or at Discard. Throws EInOutError.
    static File CreateTemp(const std::string& finalPath, const std::vector<FileId>& avoid = {});
    // Creates a new file for writing where nothing at all (not even a link) has the name;
    // fails with the system's "exists" error otherwise. Throws EInOutError.
    static File CreateNew(const std::string& path);

    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Reads up to size bytes; fewer only at the end of the file. Throws EInOutError.
    std::size_t Read(void* buffer, std::size_t size);
    // Reads up to size bytes from offset on, fewer only at the end of the file, without
    // using or moving the position that Read, Write and CopyFrom go by: one other thread may
    // read this way while a thread copies with this File. Never beside Close, a move, the
    // destruction or another ReadAt of the same File. Throws EInOutError.
    std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t size);
    // Another File on the same open file (the same file even if its name is replaced
    // meanwhile), for ReadAt on another thread; it stays usable after this one is closed.
    // Its position is not its own on every system: read it with ReadAt only. Throws
    // EInOutError.
    File ShareForReading() const;
    // Writes all size bytes or throws EInOutError: a short write is a failure.
    void Write(const void* buffer, std::size_t size);
    // Copies up to size bytes from source's position to this file's position and returns
    // how many: fewer only at the source's end. The kernel moves the bytes where it can
    // (nothing passes through user memory, and a file system that shares extents clones
    // them); otherwise they go through buffer, as many times as size needs. Throws
    // EInOutError.
    std::size_t CopyFrom(File& source, std::size_t size, std::span<char> buffer);
    std::int64_t Size() const;
    // The open file's identity and state now.
    FileId Id() const;
    // Another process has this file open for writing (it may still be adding to it).
    // False where the system cannot tell.
    bool OpenForWritingElsewhere() const;
    bool Eof() const;
    // Flushes written data to stable storage.
    void Sync();
    // Cuts the file to size bytes (and writes on from there). Throws EInOutError.
    void Truncate(std::int64_t size);
    // Closes the file, reporting a failure. Closing a closed file does nothing. A
    // temporary file that was not committed is removed.
    void Close();
    bool IsOpen() const { return fd_ != kClosed; }
    // The path names this open file (same device and inode; on FAT through FUSE the
    // numbers stay while the file is open). False when it names another or nothing.
    bool SameFileAs(const std::string& path) const;

    // A file from CreateTemp: its data flushed to stable storage, then given its final
    // name; it stays open. Without replaceExisting a file at the final name is kept and
    // the commit fails ("File exists"); with it, a symbolic link or another file there is
    // replaced (its target and other names keep their bytes), but a folder, a read-only
    // file and a file of avoid are refused. The folder's entry is not synced: Folder::Sync
    // does that. Throws EInOutError; the temporary file then stays for Discard.
    void Commit(bool replaceExisting);
    // Commit without flushing the data, for a caller that syncs the whole file system
    // before it reports a run done (Folder::SyncFileSystem).
    void CommitUnsynced(bool replaceExisting);
    // Closes and removes a temporary file that was not committed.
    void Discard();
    // The temporary name until Commit, then the final one; empty for other files.
    const std::string& Path() const { return committed_ ? finalPath_ : tempPath_; }

  private:
    // Copies up to size bytes through buffer, as often as the request needs; fewer only at
    // the source's end. The part of CopyFrom every system shares.
    std::size_t CopyThroughBuffer(File& source, std::size_t size, std::span<char> buffer);
#ifdef _WIN32
    using Handle = void*;  // a HANDLE, kept out of this header with <windows.h>
    static inline const Handle kClosed = reinterpret_cast<Handle>(static_cast<std::intptr_t>(-1));
#else
    using Handle = int;
    static constexpr Handle kClosed = -1;
#endif
    explicit File(Handle fd) : fd_(fd) {}
    void CommitAs(bool replaceExisting, bool sync);
    void RemoveTemp() noexcept;
    Handle fd_ = kClosed;
    bool kernelCopy_ = true;  // until the kernel says it cannot copy into this file
    // A file from CreateTemp: where it is, where it goes, what it must not replace.
    std::string tempPath_, finalPath_;
    std::vector<FileId> avoid_;
    bool committed_ = false;
#ifdef _WIN32
    // ReadAt's own handle on the file, opened on its first call: a read at an offset still
    // moves the position of the handle it goes through.
    Handle positional_ = kClosed;
#endif
};

}  // namespace kolvi
