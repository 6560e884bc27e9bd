#pragma once
// A real temporary folder for a test, removed with everything in it afterwards.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace kolvi::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // path_ + "/" + name
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// A UTF-8 text as a path and back; a plain string is taken in the ANSI code page on Windows.
std::filesystem::path FsPath(const std::string& text);
std::string Utf8(const std::filesystem::path& path);

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
// Reproducible pseudo-random bytes.
std::string RandomBytes(std::size_t size, std::uint32_t seed = 1);
// The names in a folder, sorted.
std::set<std::string> ListNames(const std::string& folder);
void MakeReadOnly(const std::string& path);
bool IsReadOnly(const std::string& path);
#ifndef _WIN32
// Runs a shell command; returns its exit status.
int Shell(const std::string& command);
#else
// What `split -b pieceSize -d -a 3 --numeric-suffixes=1 source prefix` writes, for a
// system without coreutils: prefix001, prefix002, ... of pieceSize bytes, no empty last one.
void ReferenceSplit(const std::string& source, std::int64_t pieceSize, const std::string& prefix);
#endif

}  // namespace kolvi::test
