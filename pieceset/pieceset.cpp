#include "pieceset/pieceset.h"

#include "pieceset/helpers.h"
#include "platform/convert.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace kolvi {

std::string PieceExt(int number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return "." + digits;
}

bool IsPieceExt(const std::string& ext) {
    if (ext.size() < 4 || ext[0] != '.') return false;
    const std::string digits = ext.substr(1);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
    if (digits.size() == 3) return digits != "000";
    return digits[0] != '0';
}

bool IsPieceExtOnAnyFs(const std::string& ext) {
    const auto end = ext.find_last_not_of(". ");
    return IsPieceExt(end == std::string::npos ? ext : ext.substr(0, end + 1));
}

std::string PiecePathForWriting(const std::string& saveFolder, const std::string& source,
                                int number) {
    return TargetPath(saveFolder, ChangeFileExt(source, PieceExt(number)));
}

std::string PiecePathForReading(const std::string& firstPiece, int number) {
    return number == 1 ? firstPiece : ChangeFileExt(firstPiece, PieceExt(number));
}

std::string RecordPath(const std::string& piecePath) {
    return ChangeFileExt(piecePath, kRecordExt);
}

void WriteRecord(const std::string& recordPath, const std::string& sourceExt,
                 const std::vector<FileId>& avoid) {
    // Whole or not at all: an old record stays until the new one can take its name.
    File record = File::CreateTemp(recordPath, avoid);
    std::string line = RecordBytes(sourceExt) + "\r\n";
    record.Write(line.data(), line.size());
    record.Commit(true);
    record.Close();
}

std::string ReadRecord(const std::string& recordPath) {
    if (!FileExists(recordPath)) return {};
    File record = File::OpenRead(recordPath);
    // No usable extension is longer than a file name: a huge record is not read to its end.
    std::string prefix(kRecordReadLimit, '\0');
    prefix.resize(record.Read(prefix.data(), prefix.size()));
    record.Close();
    const auto ends = [](unsigned c) { return c == '\n' || c == '\r' || c == '\0' || c == 0x1a; };
    // A record in UTF-16 (with its byte-order mark) ends at such a character, not a byte.
    const bool littleEndian = prefix.rfind("\xFF\xFE", 0) == 0;
    if (littleEndian || prefix.rfind("\xFE\xFF", 0) == 0) {
        std::size_t end = 2;
        for (; end + 1 < prefix.size(); end += 2) {
            const auto low = static_cast<unsigned char>(prefix[end + (littleEndian ? 0 : 1)]);
            const auto high = static_cast<unsigned char>(prefix[end + (littleEndian ? 1 : 0)]);
            if (ends(low | high << 8)) break;
        }
        return prefix.substr(0, end);
    }
    std::string line;
    for (char c : prefix) {
        if (ends(static_cast<unsigned char>(c))) break;
        line += c;
    }
    return line;
}

}  // namespace kolvi
