// The extension record reader on any bytes: the first line comes back without line-end
// bytes, and anything the split writes is read back as written.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "pieceset/pieceset.h"
#include "platform/files.h"

namespace {

const std::string& Path() {
    static const std::string path = [] {
        char pattern[] = "/tmp/kolvi-fuzz-XXXXXX";
        int fd = ::mkstemp(pattern);
        ::close(fd);
        return std::string(pattern);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        kolvi::File file = kolvi::File::Create(Path());
        file.Write(bytes.data(), bytes.size());
        file.Close();
    }
    const std::string line = kolvi::ReadRecord(Path());
    if (line.find_first_of("\r\n\x1a") != std::string::npos) std::abort();
    if (line.size() > kolvi::kRecordReadLimit) std::abort();
    // The line is the start of the file with its CRs left out.
    std::string withoutCr;
    for (char c : bytes) {
        if (withoutCr.size() == line.size()) break;
        if (c != '\r') withoutCr += c;
    }
    if (withoutCr != line) std::abort();

    // What the split writes comes back unchanged.
    kolvi::WriteRecord(Path(), line);
    if (kolvi::ReadRecord(Path()) != line) std::abort();
    return 0;
}
