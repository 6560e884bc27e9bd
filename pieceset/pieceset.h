#pragma once
// Names and the extension record of a piece set: base.001, base.002, ... and base.nf,
// all in one folder. Pieces are bare byte runs of the source; the record only keeps the
// source's extension for the merge page.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/files.h"

namespace kolvi {

// One block of piece data; every read and write of the copy loops moves at most this.
inline constexpr int kBlockSize = 524288;
inline constexpr const char* kRecordExt = ".nf";
// How much of a record is read: more than any file name, so more than any extension.
inline constexpr std::size_t kRecordReadLimit = 256;

// ".001" for 1, ".010", ".100", ".999", ".1000".
std::string PieceExt(int number);

// ext is the extension of some piece: "." and a number from 1 on, padded to three digits.
bool IsPieceExt(const std::string& ext);
// ext names a piece on some file system: IsPieceExt once the trailing dots and blanks that
// FAT and Windows drop from a name are gone (".004.", ".004 ", ".004. ." name piece 4
// there). What the merge and the split check an extension or a name with.
bool IsPieceExtOnAnyFs(const std::string& ext);

// Where the split writes piece n of source into saveFolder.
std::string PiecePathForWriting(const std::string& saveFolder, const std::string& source,
                                int number);

// Piece n of the set whose first piece is firstPiece.
std::string PiecePathForReading(const std::string& firstPiece, int number);

// The extension record beside any piece of the set.
std::string RecordPath(const std::string& piecePath);

// Writes the record: the source's extension, then CR LF, nothing else; never over a file
// of avoid (see File::Create). Throws EInOutError.
void WriteRecord(const std::string& recordPath, const std::string& sourceExt,
                 const std::vector<FileId>& avoid = {});

// The first line of the record: the bytes before the first LF, CR, NUL or Ctrl-Z, no
// trimming, within its first kRecordReadLimit bytes; empty text when no file exists
// there. A NUL ends it too: no name the system would cut short comes out of a record.
// Its bytes, for RecordText (platform/convert.h) to read. Throws EInOutError.
std::string ReadRecord(const std::string& recordPath);

}  // namespace kolvi
