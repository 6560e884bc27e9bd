#include "pieceset/pieceset.h"

#include <vector>

#include "pieceset/helpers.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace kolvi {

std::string PieceExt(int number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return "." + digits;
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

void WriteRecord(const std::string& recordPath, const std::string& sourceExt) {
    File record = File::Create(recordPath);
    std::string line = sourceExt + "\r\n";
    record.Write(line.data(), line.size());
    record.Close();
}

std::string ReadRecord(const std::string& recordPath) {
    if (!FileExists(recordPath)) return {};
    File record = File::OpenRead(recordPath);
    std::string line;
    std::vector<char> chunk(4096);
    for (;;) {
        std::size_t n = record.Read(chunk.data(), chunk.size());
        for (std::size_t i = 0; i < n; ++i) {
            char c = chunk[i];
            if (c == '\n' || c == '\x1a') return line;
            if (c != '\r') line += c;  // a CR ends the line with its LF, alone it is left out
        }
        if (n < chunk.size()) return line;
    }
}

}  // namespace kolvi
