#include "runs/Split.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "pieceset/helpers.h"
#include "pieceset/pieceset.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "runs/Hasher.h"
#include "runs/Manifest.h"
#include "runs/Media.h"

namespace kolvi::runs {
namespace {

using Kind = SplitOutcome::Kind;

// A piece or the record of this split would be created over the source itself, under its
// own name or one that a case-folding file system takes for it.
bool WouldOverwriteSource(const std::string& source, const std::string& folder,
                          std::int64_t count) {
    for (int n = 1; n <= count; ++n)
        if (SameFileOrAlias(PiecePathForWriting(folder, source, n), source)) return true;
    const std::string first = PiecePathForWriting(folder, source, 1);
    return SameFileOrAlias(RecordPath(first), source) ||
           SameFileOrAlias(ManifestPath(first), source);
}

bool IsReadOnly(const std::string& path) {
    const int attr = FileGetAttr(path);
    return attr >= 0 && (attr & faReadOnly);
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

    // The set this split writes is its own until it ends: no merge of it, no other split
    // into it meanwhile.
    const std::string base = ChangeFileExt(ExtractFileName(job.source), "");
    const std::optional<SetLock> lock = SetLock::TryAcquire(job.folder, base);
    if (!lock) return end(Kind::Busy);
    // What fits: each piece under the file system's largest file, all of them in its free
    // space (less what the pieces they replace give back).
    std::int64_t replaced = 0;
    for (int n = 1; n <= count; ++n)
        if (const auto old = StatFile(PiecePathForWriting(job.folder, job.source, n)))
            replaced += old->size;
    const std::int64_t largest = std::min<std::int64_t>(job.pieceSize, size);
    if (const auto refusal = CheckRoom(job.folder, largest,
                                       std::max(size - replaced + largest, largest), outcome.room))
        return end(*refusal == Room::TooBig ? Kind::TooBigForFs : Kind::NoRoom);
    if (count >= 100 && !context.questions.Answer({Ask::TooManyPieces, {}}))
        return end(Kind::Declined);

    // Synced through handles opened with the first piece: what is synced is the folder the
    // run wrote in and the folders it created on the way.
    std::optional<FolderChain> folders;
    std::vector<char> buffer(kBlockSize);
    CopyPace pace(context.clock);
    std::vector<FileId> written{measured};  // never written over while the run lasts
    // Each piece is hashed from the source's bytes the copy has just read, on a thread of its
    // own; copy calls stay short enough for the two to overlap. Leaving by any path cancels
    // what is not hashed yet.
    Hasher hasher;
    const std::int32_t hashBlocks = kHashedCopy / kBlockSize;
    ManifestEntries manifest;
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
        if (IsReadOnly(piecePath)) return end(Kind::CannotCreate, number, piecePath);
        // Written under a name of its own and named a piece only when whole: no short piece
        // is ever left under a piece's name, and an existing one is replaced, not emptied.
        MakeFolderChain(job.folder);
        File piece;
        try {
            piece = File::CreateTemp(piecePath, written);
        } catch (const EInOutError&) {
            return end(Kind::CannotCreate, number, piecePath);
        }
        if (!folders) folders.emplace(job.folder);
        written.push_back(piece.Id());
        SetProgressStep(bar, size, kBlockSize);
        const std::int64_t pieceBytes = std::min<std::int64_t>(job.pieceSize, left);
        std::int64_t pieceLeft = pieceBytes;
        const std::int64_t pieceStart = size - left;
        hasher.BeginPiece();
        auto drop = [&](Kind kind) {
            piece.Discard();
            return end(kind, number, piecePath);
        };
        // Takes up to limit of this piece's bytes; false when the source yielded fewer
        // than it measured.
        auto copy = [&](std::int64_t limit) {
            const auto wanted = static_cast<std::size_t>(std::min(limit, pieceLeft));
            if (wanted == 0) return true;
            const std::size_t got =
                pace.Time([&] { return piece.CopyFrom(source, wanted, buffer); });
            hasher.Add(source, pieceStart + pieceBytes - pieceLeft, got);
            pieceLeft -= static_cast<std::int64_t>(got);
            return got == wanted;
        };
        for (std::int32_t done = 0; done < full;) {
            const std::int32_t blocks = std::min({pace.Blocks(), hashBlocks, full - done});
            if (!copy(static_cast<std::int64_t>(blocks) * kBlockSize)) return drop(Kind::SourceShort);
            bar.StepBy(blocks);
            done += blocks;
            if (context.stop.load() && done < full) return drop(Kind::Stopped);
        }
        if (!copy(rest)) return drop(Kind::SourceShort);
        // One flush of the file system at the end costs less than one per piece (much less
        // on a stick); where there is none, each piece goes to the device before its name.
        if (!Folder::CanSyncFileSystem()) piece.Sync();
        try {
            manifest.push_back({ExtractFileName(piecePath), hasher.EndPiece()});
        } catch (const EHashShortRead&) {
            // The source was cut short after the copy read it: its hash is not the piece's.
            return drop(Kind::SourceShort);
        }
        try {
            piece.CommitUnsynced(true);
        } catch (const EInOutError&) {
            // The piece's name cannot be made (too long for the file system, made read-only
            // meanwhile): the piece cannot be created.
            return drop(Kind::CannotCreate);
        }
        piece.Close();
        left -= pieceBytes;
    }
    outcome.sourceChanged = source.Id() != measured;
    source.Close();
    WriteRecord(RecordPath(piecePath), ExtractFileExt(job.source), written);
    // The manifest, asked about like a piece: an existing one would no longer match the
    // pieces, so a kept or unwritable one is reported. The hashes were read back from the
    // source after the copy: once it changed they may not be the pieces', and no manifest
    // is better than a wrong one.
    const std::string manifestPath = ManifestPath(piecePath);
    if (outcome.sourceChanged ||
        (FileExists(manifestPath) &&
         !context.questions.Answer({Ask::OverwriteManifest, manifestPath}))) {
        outcome.manifestNotWritten = manifestPath;
    } else {
        try {
            WriteManifest(manifestPath, manifest, written);
        } catch (const EInOutError&) {
            outcome.manifestNotWritten = manifestPath;
        }
    }
    outcome.oldManifestStays = !outcome.manifestNotWritten.empty() && FileExists(manifestPath);

    // Pieces of an older, longer set of the same name would be joined with this one.
    // The source itself may bear the next piece's name (a volume "data.004" cut in three):
    // it is no piece, and never deleted.
    auto isStale = [&](const std::string& path) {
        return FileExists(path) && !SameFileOrAlias(path, job.source);
    };
    const std::string stale = PiecePathForWriting(job.folder, job.source, static_cast<int>(count) + 1);
    if (isStale(stale)) {
        if (context.questions.Answer({Ask::StalePieces, stale})) {
            for (int n = static_cast<int>(count) + 1; n <= 999; ++n) {
                const std::string old = PiecePathForWriting(job.folder, job.source, n);
                if (!isStale(old)) break;
                if (!DeleteFile(old)) {
                    outcome.stalePiece = old;
                    break;
                }
            }
        } else {
            outcome.stalePiece = stale;
        }
    }
    // Done means on the device: the pieces, the record and their names.
    if (!folders->SyncFileSystem()) folders->Sync();
    return end(Kind::Done);
}

}  // namespace kolvi::runs
