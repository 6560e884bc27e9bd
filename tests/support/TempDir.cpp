/*
 * Implements the temporary folder and the file helpers that tests use on bytes. Every path goes
 * through FsPath and Utf8, so UTF-8 names keep their bytes. The folder gets a random name, and its
 * destructor restores write permission before it removes the whole tree.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace kolvi::test {

std::filesystem::path FsPath(const std::string& text) {
    // Copying into a u8string makes the path read the bytes as UTF-8 rather than in the native
    // narrow encoding.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

TempDir::TempDir() {
    // A new folder of a random name: mkdtemp without the C library's version of it.
    std::random_device seed;
    std::mt19937 random(seed());
    const auto base = std::filesystem::temp_directory_path();
    // Up to 100 names are tried. A name that already exists makes create_directory return false,
    // so another is drawn. The names run from kolvi-test-0 to kolvi-test-99999999.
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const auto candidate = base / ("kolvi-test-" + std::to_string(random() % 100000000));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec) && !ec) path_ = Utf8(candidate);
    }
    if (path_.empty()) throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // Windows does not delete read-only files: clear the flag first.
    for (auto it = std::filesystem::recursive_directory_iterator(FsPath(path_), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code ignored;
        // Symlinks are skipped, because permissions follows links and would change a target
        // outside the folder.
        if (!it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ignored);
    }
    // Runs even if the walk failed; errors go into ec, so the destructor does not throw.
    std::filesystem::remove_all(FsPath(path_), ec);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string RandomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    // Each draw keeps its low 8 bits, so the same seed gives the same bytes.
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

std::set<std::string> ListNames(const std::string& folder) {
    std::set<std::string> names;
    // Throws filesystem_error if the folder cannot be opened; the set orders names by their bytes.
    for (const auto& entry : std::filesystem::directory_iterator(FsPath(folder)))
        names.insert(Utf8(entry.path().filename()));
    return names;
}

// On Windows the standard library turns the write bits into the read-only attribute.
void MakeReadOnly(const std::string& path) {
    using std::filesystem::perms;
    // This replaces all the permission bits, which removes write and execute for everyone.
    std::filesystem::permissions(FsPath(path), perms::owner_read | perms::group_read | perms::others_read);
}

bool IsReadOnly(const std::string& path) {
    using std::filesystem::perms;
    std::error_code ec;
    const auto status = std::filesystem::status(FsPath(path), ec);
    return !ec && std::filesystem::exists(status) &&
           (status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) ==
               perms::none;
}

#ifndef _WIN32
int Shell(const std::string& command) {
    int status = std::system(command.c_str());
    // A command killed by a signal gives -1 instead of an exit status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#else
void ReferenceSplit(const std::string& source, std::int64_t pieceSize, const std::string& prefix) {
    const std::string bytes = ReadBytes(source);
    const auto size = static_cast<std::int64_t>(bytes.size());
    // For example, 2500 bytes in 1000-byte pieces give prefix001 and prefix002 of 1000 bytes and
    // prefix003 of 500; an empty source writes nothing.
    for (std::int64_t at = 0, n = 1; at < size; at += pieceSize, ++n) {
        std::string number = std::to_string(n);
        // Pads the number to three digits: 7 becomes 007, and 1000 stays 1000.
        number.insert(0, 3 - std::min<std::size_t>(3, number.size()), '0');
        WriteBytes(prefix + number, bytes.substr(static_cast<std::size_t>(at),
                                                 static_cast<std::size_t>(pieceSize)));
    }
}
#endif

}  // namespace kolvi::test
