#include "runs/Split.h"

#include <algorithm>
#include <vector>

#include "pieceset/helpers.h"
#include "pieceset/pieceset.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace kolvi::runs {
namespace {

using Kind = SplitOutcome::Kind;

// A piece or the record of this split would be created over the source itself.
bool WouldOverwriteSource(const std::string& source, const std::string& folder,
                          std::int64_t count) {
    for (int n = 1; n <= count; ++n)
        if (SameFile(PiecePathForWriting(folder, source, n), source)) return true;
    return SameFile(RecordPath(PiecePathForWriting(folder, source, 1)), source);
}

}  // namespace

SplitOutcome Split(const SplitJob& job, Context& context) {
    Progress& bar = context.bar;
    SplitOutcome outcome;
    auto end = [&](Kind kind, int number = 0, const std::string& path = {}) {
        outcome.kind = kind;
        outcome.number = number;
        outcome.path = path;
        return outcome;
    };

    // The figures on the page may be stale: the source may have changed since they were
    // shown. Measure the file itself, once: the run cuts exactly these bytes, whatever
    // happens to the file meanwhile.
    File source = File::OpenRead(job.source);
    const FileId measured = source.Id();
    const std::int64_t size = measured.size;
    if (size == 0) return end(Kind::ZeroBytes);
    const std::int64_t count = (size + job.pieceSize - 1) / job.pieceSize;
    outcome.count = count;
    if (count > 999) return end(Kind::TooManyPieces);
    if (WouldOverwriteSource(job.source, job.folder, count)) return end(Kind::SameAsSource);
    if (count >= 100 && !context.questions.Answer({Ask::TooManyPieces, {}}))
        return end(Kind::Declined);

    std::vector<char> buffer(kBlockSize);
    CopyPace pace(context.clock);
    std::vector<FileId> written{measured};  // never written over while the run lasts
    const std::int32_t full = job.pieceSize / kBlockSize, rest = job.pieceSize % kBlockSize;
    std::int64_t left = size;
    std::string piecePath;
    for (int number = 1; number <= count; ++number) {
        if (number > 1 && context.stop.load())
            return end(Kind::Stopped, number, PiecePathForWriting(job.folder, job.source, number));
        piecePath = PiecePathForWriting(job.folder, job.source, number);
        if (FileExists(piecePath) &&
            !context.questions.Answer({Ask::OverwritePiece, piecePath}))
            return end(Kind::KeptPiece, number, piecePath);
        MakeFolderChain(job.folder);
        File piece;
        try {
            piece = File::Create(piecePath, written);
        } catch (const EInOutError&) {
            return end(Kind::CannotCreate, number, piecePath);
        }
        written.push_back(piece.Id());
        SetProgressStep(bar, size, kBlockSize);
        const std::int64_t pieceBytes = std::min<std::int64_t>(job.pieceSize, left);
        std::int64_t pieceLeft = pieceBytes;
        // A piece that cannot be whole goes: a short one would join into a wrong file.
        auto drop = [&](Kind kind) {
            piece.Close();
            DeleteFile(piecePath);
            return end(kind, number, piecePath);
        };
        // Takes up to limit of this piece's bytes; false when the source yielded fewer
        // than it measured.
        auto copy = [&](std::int64_t limit) {
            const auto wanted = static_cast<std::size_t>(std::min(limit, pieceLeft));
            if (wanted == 0) return true;
            const std::size_t got =
                pace.Time([&] { return piece.CopyFrom(source, wanted, buffer); });
            pieceLeft -= static_cast<std::int64_t>(got);
            return got == wanted;
        };
        for (std::int32_t done = 0; done < full;) {
            const std::int32_t blocks = std::min(pace.Blocks(), full - done);
            if (!copy(static_cast<std::int64_t>(blocks) * kBlockSize)) {
                if (pieceLeft != pieceBytes) return end(Kind::SourceShort, number, piecePath);
                return drop(Kind::SourceShort);
            }
            bar.StepBy(blocks);
            done += blocks;
            if (context.stop.load() && done < full) return drop(Kind::Stopped);
        }
        if (!copy(rest)) {
            if (pieceLeft != pieceBytes) return end(Kind::SourceShort, number, piecePath);
            return drop(Kind::SourceShort);
        }
        piece.Close();
        left -= pieceBytes;
    }
    outcome.sourceChanged = source.Id() != measured;
    source.Close();
    WriteRecord(RecordPath(piecePath), ExtractFileExt(job.source), written);
    return end(Kind::Done);
}

}  // namespace kolvi::runs
