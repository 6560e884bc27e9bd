// The split command: cuts the source into numbered pieces in the save folder.
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "cutter/TForm1.h"
#include "cutter/Texts.h"
#include "pieceset/helpers.h"
#include "pieceset/pieceset.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"

using namespace kolvi;

namespace {

std::string Quoted(const std::string& path) { return "\"" + ExtractFileName(path) + "\""; }

// A piece or the record of this split would be created over the source itself.
bool WouldOverwriteSource(const std::string& source, const std::string& folder,
                          std::int64_t count) {
    for (int n = 1; n <= count; ++n)
        if (SameFile(PiecePathForWriting(folder, source, n), source)) return true;
    return SameFile(RecordPath(PiecePathForWriting(folder, source, 1)), source);
}

}  // namespace

void TForm1::Button3Click() {
    ProgressBar1->SetPosition(ProgressBar1->Min());
    const std::string sourcePath = Edit1->Text(), folder = Edit4->Text(), pieceText = Edit5->Text();

    if (Label2->Text() == "0") return void(Warn(texts::kZeroByteFile));
    if (sourcePath.empty() || folder.empty() || pieceText.empty())
        return void(Warn(texts::kEmptyInput));
    if (!FileExists(sourcePath)) return void(Warn(texts::kNoSuchFile));
    if (pieceText == "0") {
        Warn(texts::kZeroPieceSize);
        Edit5->SetText("");
        return;
    }
    // Sizes are 64-bit here, so the count shown may be, too.
    const std::int64_t shownCount = StrToInt64(Label7->Text());
    if (shownCount > 999) return void(Warn(texts::kAtMost999));

    // The figures on the page may be stale: the source may have changed since they were
    // shown, or the count may belong to an earlier source. Measure the file itself, once:
    // the run cuts exactly these bytes, whatever happens to the file meanwhile.
    File source = File::OpenRead(sourcePath);
    const FileId measured = source.Id();
    const std::int64_t size = measured.size;
    if (size == 0) return void(Warn(texts::kZeroByteFile));
    const std::int64_t count = (size + PieceSize - 1) / PieceSize;
    if (count > 999) return void(Warn(texts::kAtMost999));
    if (WouldOverwriteSource(sourcePath, folder, count)) return void(Warn(texts::kSameAsSource));

    if (shownCount >= 100 && Warn(texts::kTooManyPieces, MsgButtons::YesNo) == MsgAnswer::No)
        return;

    std::vector<char> buffer(kBlockSize);
    CopyPace pace(CopyClock);
    std::vector<FileId> written{measured};  // never written over while the run lasts
    const std::int32_t full = PieceSize / kBlockSize, rest = PieceSize % kBlockSize;
    std::int64_t left = size;
    std::string piecePath;
    for (int number = 1; number <= count; ++number) {
        piecePath = PiecePathForWriting(folder, sourcePath, number);
        if (FileExists(piecePath) &&
            Warn(texts::kFile + Quoted(piecePath) + texts::kExistsOverwrite, MsgButtons::YesNo) ==
                MsgAnswer::No) {
            if (number == 1) return void(Warn(texts::kCancelled));
            ProgressBar1->SetPosition(ProgressBar1->Max());
            return Inform(texts::kSplitDone);
        }
        MakeFolderChain(folder);
        File piece;
        try {
            piece = File::Create(piecePath, written);
        } catch (const EInOutError&) {
            Warn(Quoted(piecePath) + texts::kReadOnlyAbort);
            if (number > 1) ProgressBar1->SetPosition(ProgressBar1->Max());
            return;
        }
        written.push_back(piece.Id());
        SetProgressStep(*ProgressBar1, size, kBlockSize);
        const std::int64_t pieceBytes = std::min<std::int64_t>(PieceSize, left);
        std::int64_t pieceLeft = pieceBytes;
        // Takes up to limit of this piece's bytes; a source that yields fewer than it
        // measured ends the run before it writes a piece or a record that would be wrong.
        auto copy = [&](std::int64_t limit) {
            const auto wanted = static_cast<std::size_t>(std::min(limit, pieceLeft));
            if (wanted == 0) return;
            const std::size_t got =
                pace.Time([&] { return piece.CopyFrom(source, wanted, buffer); });
            pieceLeft -= static_cast<std::int64_t>(got);
            if (got == wanted) return;
            piece.Close();
            if (pieceLeft == pieceBytes) DeleteFile(piecePath);  // no empty piece
            throw std::runtime_error(texts::kSourceShort);
        };
        for (std::int32_t done = 0; done < full;) {
            const std::int32_t blocks = std::min(pace.Blocks(), full - done);
            copy(static_cast<std::int64_t>(blocks) * kBlockSize);
            ProgressBar1->StepBy(blocks);
            done += blocks;
        }
        copy(rest);
        piece.Close();
        left -= pieceBytes;
    }
    const bool changed = source.Id() != measured;
    source.Close();
    WriteRecord(RecordPath(piecePath), ExtractFileExt(sourcePath), written);
    ProgressBar1->SetPosition(ProgressBar1->Max());
    if (changed) return void(Warn(texts::kSourceChanged));
    Inform(texts::kSplitDone);
}
