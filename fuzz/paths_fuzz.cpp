// Path text operations in both styles on any bytes: the folder part and the file-name part
// give the path back, the extension is a suffix of the name, replacing the extension only
// touches the name.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "SaveDialog/drives.h"
#include "platform/paths.h"

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void Check(const std::string& path, kolvi::PathStyle style) {
    const std::string folder = kolvi::ExtractFilePath(path, style);
    const std::string name = kolvi::ExtractFileName(path, style);
    const std::string ext = kolvi::ExtractFileExt(path, style);
    if (folder + name != path) std::abort();
    if (!EndsWith(name, ext)) std::abort();
    if (!ext.empty() && ext[0] != '.') std::abort();
    if (kolvi::ChangeFileExt(path, ext, style) != path) std::abort();
    const std::string changed = kolvi::ChangeFileExt(path, ".001", style);
    if (!EndsWith(changed, ".001")) std::abort();
    if (kolvi::ExtractFilePath(changed, style) != folder) std::abort();
    if (kolvi::ExtractFileExt(changed, style) != ".001") std::abort();
    if (style == kolvi::PathStyle::Posix && name.find('/') != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);
    Check(path, kolvi::PathStyle::Windows);
    Check(path, kolvi::PathStyle::Posix);
    const std::string drive = kolvi::DrivePart(path);
    if (path.compare(0, drive.size(), drive) != 0) std::abort();
    (void)kolvi::DriveLetter(path);
    return 0;
}
