#pragma once
// File system services. Paths are UTF-8 text; Windows gets them as wide characters.
//
// Read-only behaves as on Windows, also for root: on POSIX a file is read-only when none
// of its write permission bits is set, on Windows it has the read-only attribute, and
// such a file is never created over, emptied or deleted here ("File access denied").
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
// killing the process.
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
// Deletes a file; false when it cannot (a read-only file included).
bool DeleteFile(const std::string& path);
// Both paths name one existing file (same device and inode), whatever their texts.
bool SameFile(const std::string& a, const std::string& b);

// What a file was when a run looked at it: which file (device and inode) and its state
// (size and modification time), so that the run can tell later whether it is still the
// same, unchanged file.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds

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
    // Closes the file, reporting a failure. Closing a closed file does nothing.
    void Close();
    bool IsOpen() const { return fd_ != kClosed; }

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
    Handle fd_ = kClosed;
    bool kernelCopy_ = true;  // until the kernel says it cannot copy into this file
#ifdef _WIN32
    // ReadAt's own handle on the file, opened on its first call: a read at an offset still
    // moves the position of the handle it goes through.
    Handle positional_ = kClosed;
#endif
};

}  // namespace kolvi
