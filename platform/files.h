#pragma once
// File system services. Paths are byte strings in the system's encoding.
//
// Read-only behaves as on Windows, also for root: a file is read-only when none of its
// write permission bits is set, and such a file is never created over, emptied or
// deleted here ("File access denied").
#include <cstddef>
#include <cstdint>
#include <string>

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

// An open file, closed when the object goes away.
class File {
  public:
    // Opens an existing file for reading only. Throws EInOutError.
    static File OpenRead(const std::string& path);
    // Creates a file, or empties an existing one, for writing. Throws EInOutError.
    static File Create(const std::string& path);

    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Reads up to size bytes; fewer only at the end of the file. Throws EInOutError.
    std::size_t Read(void* buffer, std::size_t size);
    // Writes all size bytes or throws EInOutError: a short write is a failure.
    void Write(const void* buffer, std::size_t size);
    // Copies up to size bytes from source's position to this file's position and returns
    // how many: fewer only at the source's end. The kernel moves the bytes where it can
    // (nothing passes through user memory); otherwise they go through buffer, which holds
    // at least size bytes. Throws EInOutError.
    std::size_t CopyFrom(File& source, std::size_t size, void* buffer);
    std::int64_t Size() const;
    bool Eof() const;
    // Flushes written data to stable storage.
    void Sync();
    // Closes the file, reporting a failure. Closing a closed file does nothing.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

  private:
    explicit File(int fd) : fd_(fd) {}
    int fd_ = -1;
    bool kernelCopy_ = true;  // until the kernel says it cannot copy into this file
};

}  // namespace kolvi
