// The extension record reader on any bytes: the first line comes back without line-end
// bytes or NULs, and anything the split writes is read back as written.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "pieceset/pieceset.h"
#include "platform/convert.h"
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

// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF): what a text
// field can hold.
bool IsUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
        const unsigned lead = at(0);
        std::size_t length = 0;
        unsigned low = 0x80, high = 0xBF;  // the second byte's range
        if (lead < 0x80) length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        if (length == 0 || i + length > text.size()) return false;
        if (length > 1 && (at(1) < low || at(1) > high)) return false;
        for (std::size_t k = 2; k < length; ++k)
            if ((at(k) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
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
    if (line.size() > kolvi::kRecordReadLimit) std::abort();
    // A record in UTF-16 (after its byte-order mark) is cut by characters, not bytes, and
    // comes back as its bytes for the text reader, which knows the mark.
    const auto utf16 = [](const std::string& text) {
        return text.rfind("\xFF\xFE", 0) == 0 || text.rfind("\xFE\xFF", 0) == 0;
    };
    if (utf16(bytes)) return 0;
    if (line.find_first_of(std::string("\r\n\x1a\0", 4)) != std::string::npos) std::abort();
    // The line is the start of the file, up to its first line end or NUL.
    if (bytes.compare(0, line.size(), line) != 0) std::abort();

    // What the split writes (an extension as text) comes back unchanged.
    const std::string text = kolvi::RecordText(line);
    if (!IsUtf8(text) || text.find_first_of(std::string("\r\n\x1a\0", 4)) != std::string::npos)
        return 0;
    // Only what the reader reads whole: its mark, the text in any encoding, and CR LF.
    if (3 + 2 * text.size() + 2 > kolvi::kRecordReadLimit) return 0;
    kolvi::WriteRecord(Path(), text);
    if (kolvi::RecordText(kolvi::ReadRecord(Path())) != text) std::abort();
    return 0;
}
