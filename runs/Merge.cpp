#include "runs/Merge.h"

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

using Kind = MergeOutcome::Kind;

// The pieces as they are before the output exists, each held open from now until it is
// deleted: FAT and exFAT give a file a new inode number once the system forgets it, so
// only an open file keeps the identity it was counted by.
struct Piece {
    std::string path;
    File file;
    FileId counted;
};

std::vector<Piece> FixSet(const std::string& firstPiece) {
    std::vector<Piece> set;
    for (int n = 1;; ++n) {
        std::string path = PiecePathForReading(firstPiece, n);
        // Something that is not a folder: what FileExists counts, in one look.
        if (!StatFile(path)) return set;
        File file = File::OpenRead(path);
        const FileId id = file.Id();
        set.push_back({std::move(path), std::move(file), id});
    }
}

std::string FolderOf(const std::string& path) {
    const std::string folder = ExtractFilePath(path);
    return folder.empty() ? "." : folder;
}

// The output would be one of the set's files: a piece's name in the pieces' folder, whether
// such a piece exists now or not (the merge must never read or delete its own output), or
// any name of a counted piece's file, also as a case-folding file system reads names.
bool OutputIsAPiece(const std::string& output, const std::string& outputExt,
                    const std::string& firstPiece, const std::vector<Piece>& set) {
    if (IsPieceExtOnAnyFs(outputExt)) {
        const std::string outFolder = FolderOf(output), pieceFolder = FolderOf(firstPiece);
        if (outFolder == pieceFolder || SameFileOrAlias(outFolder, pieceFolder)) return true;
    }
    if (SameFileOrAlias(output, RecordPath(firstPiece)) && IsPieceExtOnAnyFs(outputExt))
        return true;
    return std::any_of(set.begin(), set.end(),
                       [&](const Piece& piece) { return SameFileOrAlias(output, piece.path); });
}

// The piece is still the file that was counted, unchanged, under its name, and nobody is
// still writing it: only then does the output provably hold all of it.
bool StillAsCounted(const Piece& piece) {
    return piece.file.Id() == piece.counted && piece.file.SameFileAs(piece.path) &&
           !piece.file.OpenForWritingElsewhere();
}

}  // namespace

MergeOutcome Merge(const MergeJob& job, Context& context) {
    Progress& bar = context.bar;
    const std::string& output = job.output;
    MergeOutcome outcome;
    outcome.output = output;
    auto end = [&](Kind kind, int number = 0, const std::string& path = {}) {
        outcome.kind = kind;
        outcome.number = number;
        outcome.path = path;
        return outcome;
    };
    // Asks before a read-only file is written over (its flag cleared on Yes) or deleted
    // (deleted as it is: clearing the flag would change its other hard links, and its
    // change time, which is part of what was counted).
    auto readOnlyKept = [&](const std::string& path, OnYes onYes) {
        return ConfirmReadOnly([&] { return context.questions.Answer({Ask::ReadOnly, path}); },
                               path, onYes) == ReadOnlyAnswer::Kept;
    };

    // No second run of this set meanwhile: two merges of one set, or a split into it, would
    // delete or replace what the other is joining.
    const std::optional<SetLock> lock = SetLock::TryAcquire(
        FolderOf(job.firstPiece), ChangeFileExt(ExtractFileName(job.firstPiece), ""));
    if (!lock) return end(Kind::Busy);
    // The set is fixed before anything is created: what is joined, and perhaps deleted, is
    // exactly what was there now.
    std::vector<Piece> set = FixSet(job.firstPiece);
    outcome.pieces = static_cast<int>(set.size());
    if (output == job.firstPiece || OutputIsAPiece(output, job.outputExt, job.firstPiece, set))
        return end(Kind::SameAsSource);
    // A manifest that names the first piece is this set's: the set on disk must be the set
    // it lists, and each piece is checked against it as it is joined. One that cannot be
    // trusted is never used, but merging without it is the user's choice.
    const std::string manifestPath = ManifestPath(job.firstPiece);
    std::optional<ManifestEntries> manifest;
    const ManifestContent content = ReadManifest(manifestPath);
    if (const auto* damaged = std::get_if<ManifestDamaged>(&content)) {
        if (!context.questions.Answer({Ask::ManifestDamaged, manifestPath, damaged->line}))
            return end(Kind::Declined);
    } else if (const auto* entries = std::get_if<ManifestEntries>(&content)) {
        const SetCheck check = CheckSetAgainstManifest(job.firstPiece, *entries);
        const std::string checked = ExtractFilePath(job.firstPiece) + check.name;
        if (check.problem == SetProblem::Missing) return end(Kind::PieceMissing, 0, checked);
        if (check.problem == SetProblem::Unlisted) return end(Kind::PieceUnlisted, 0, checked);
        if (check.problem == SetProblem::None) manifest = *entries;
    }
    if (FileExists(output)) {
        if (!context.questions.Answer({Ask::OutputExists, output})) return end(Kind::Declined);
        if (readOnlyKept(output, OnYes::ClearReadOnly)) return end(Kind::KeptReadOnly);
    }

    // What fits: the output under the file system's largest file, and in its free space.
    // Deleting on the same file system, each piece gives its room back before the next is
    // added, so one piece's room is enough.
    std::int64_t total = 0, largestPiece = 0;
    std::vector<FileId> counted;
    for (const Piece& piece : set) {
        total += piece.counted.size;
        largestPiece = std::max(largestPiece, piece.counted.size);
        counted.push_back(piece.counted);
    }
    std::optional<FileId> outFolderId;
    try {
        outFolderId = Folder::Open(FolderOf(output)).Id();
    } catch (const EInOutError&) {
    }
    const bool sameFs = outFolderId && !set.empty() && outFolderId->device == set[0].counted.device;
    if (const auto refusal = CheckRoom(FolderOf(output), total,
                                       job.deleting && sameFs ? largestPiece : total, outcome.room))
        return end(*refusal == Room::TooBig ? Kind::TooBigForFs : Kind::NoRoom);

    // The output takes its name only when whole; a merge that deletes gives it its name
    // before the first piece goes, since from then on it holds their only copy.
    File out;
    try {
        out = File::CreateTemp(output, counted);
    } catch (const EInOutError&) {
        return end(Kind::CannotCreate, 0, output);
    }
    // Synced through handles opened now: the output's folder and those above it, which the
    // merge may have created.
    FolderChain outFolders(FolderOf(output));
    bool named = false;
    auto name = [&] {
        out.Commit(true);
        outFolders.Sync();
        named = true;
    };

    const std::int64_t endNumber = static_cast<std::int64_t>(set.size()) + 1;
    std::int64_t held = 0;  // bytes of the pieces joined whole
    // Ended before the last piece: an output that holds the only copy of deleted pieces
    // stays, cut back to exactly the pieces joined whole; any other output goes.
    auto keepOrDrop = [&] {
        outcome.outputKept = named;
        if (named) {
            out.Truncate(held);
            out.Sync();
            out.Close();
        } else {
            out.Discard();
        }
    };
    std::vector<char> buffer(kBlockSize);
    CopyPace pace(context.clock);
    // Checking, each piece is hashed on a thread of its own from the bytes the copy has just
    // read; leaving by any path cancels what is not hashed yet.
    std::optional<Hasher> hasher;
    if (manifest) hasher.emplace();
    const std::int32_t callBlocks = hasher ? kHashedCopy / kBlockSize : 1 << 30;
    int n = 1;
    try {
        for (; n < endNumber; ++n) {
            Piece& piece = set[n - 1];
            if (n > 1 && context.stop.load()) {
                keepOrDrop();
                return end(Kind::Stopped, n, piece.path);
            }
            // A piece gone or replaced since it was counted: the set is no longer the one
            // fixed.
            bool whole = false;
            if (piece.file.SameFileAs(piece.path) && piece.file.Id() == piece.counted) {
                std::int64_t left = piece.counted.size;
                if (hasher) hasher->BeginPiece();
                SetProgressStep(bar, endNumber * left, kBlockSize);
                while (left > 0) {
                    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(
                        left, static_cast<std::int64_t>(std::min(pace.Blocks(), callBlocks)) *
                                  kBlockSize));
                    const std::size_t copied =
                        pace.Time([&] { return out.CopyFrom(piece.file, wanted, buffer); });
                    if (copied == 0) break;  // it shrank meanwhile
                    if (hasher) hasher->Add(piece.file, piece.counted.size - left, copied);
                    left -= static_cast<std::int64_t>(copied);
                    // Every block started takes its step, the piece's last and shorter one
                    // too.
                    bar.StepBy((copied + kBlockSize - 1) / kBlockSize);
                    if (left > 0 && context.stop.load()) {
                        keepOrDrop();
                        return end(Kind::Stopped, n, piece.path);
                    }
                }
                whole = left == 0 && piece.file.Id() == piece.counted;
                if (whole && hasher) {
                    // Nothing of a piece goes, and nothing after it is joined, before its own
                    // bytes proved to be the ones listed.
                    const ManifestEntry* entry = FindEntry(*manifest, ExtractFileName(piece.path));
                    bool matches = false;
                    try {
                        matches = entry && hasher->EndPiece() == entry->digest;
                    } catch (const EHashShortRead&) {
                        whole = false;  // it shrank after the copy read it
                    }
                    if (whole && !matches) {
                        keepOrDrop();
                        return end(Kind::PieceDamaged, n, piece.path);
                    }
                }
            }
            if (whole && job.deleting && outcome.notDeleted.empty()) {
                // The output must still be the file this run wrote, as long as it wrote it
                // (another run or program may have taken its name or cut it), and its bytes
                // and name must be on the device before a piece's only other copy goes.
                if (!named)
                    name();
                else
                    out.Sync();
                if (!out.SameFileAs(output) || out.Id().size != held + piece.counted.size) {
                    out.Close();
                    return end(Kind::OutputChanged, n, output);
                }
                if (!readOnlyKept(piece.path, OnYes::KeepFlag)) {
                    whole = StillAsCounted(piece);
                    if (whole) {
                        piece.file.Close();  // a file still open cannot go everywhere
                        if (DeleteFile(piece.path, DeleteMode::EvenReadOnly))
                            ++outcome.deleted;
                        else
                            outcome.notDeleted = piece.path;  // a disc, a held file: all stay
                    }
                }
            }
            if (!whole) {
                // The output does not hold this piece as it is: keep it and everything after
                // it.
                keepOrDrop();
                return end(Kind::PieceChanged, n, piece.path);
            }
            held += piece.counted.size;
            piece.file.Close();
        }
        // Done means on the device: the output's data and its name.
        if (!named)
            name();
        else
            out.Sync();
        out.Close();
    } catch (const EInOutError& e) {
        if (!named) throw;  // the unfinished output goes with the object
        // The output holds the only copy of the pieces deleted: it stays, and the box says
        // what it holds and what is still to be joined.
        outcome.failure = e.what();
        try {
            keepOrDrop();
        } catch (const EInOutError&) {
        }
        return end(Kind::Interrupted, n, set[n - 1].path);
    }

    const std::string record = RecordPath(job.firstPiece);
    // The record's name may be the output's own (extension nf into the pieces' folder).
    if (job.deleting && outcome.notDeleted.empty() && FileExists(record) &&
        !SameFile(record, output) && !readOnlyKept(record, OnYes::KeepFlag) &&
        !DeleteFile(record, DeleteMode::EvenReadOnly))
        outcome.notDeleted = record;
    // The manifest goes with the set it checked; one that was not this set's, or not
    // trusted, is left alone.
    if (manifest && job.deleting && outcome.notDeleted.empty() && FileExists(manifestPath) &&
        !SameFile(manifestPath, output) && !readOnlyKept(manifestPath, OnYes::KeepFlag) &&
        !DeleteFile(manifestPath, DeleteMode::EvenReadOnly))
        outcome.notDeleted = manifestPath;
    return end(Kind::Done);
}

}  // namespace kolvi::runs
