#include "runs/Merge.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "pieceset/helpers.h"
#include "pieceset/pieceset.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace kolvi::runs {
namespace {

using Kind = MergeOutcome::Kind;

// The pieces as they are before the output exists: each one's file, size and time.
std::vector<FileId> FixSet(const std::string& firstPiece) {
    std::vector<FileId> set;
    for (int n = 1;; ++n) {
        // Something that is not a folder: what FileExists counts, in one look.
        const std::optional<FileId> id = StatFile(PiecePathForReading(firstPiece, n));
        if (!id) return set;
        set.push_back(*id);
    }
}

// The output would be one of the set's files: a piece's name in the pieces' folder, whether
// such a piece exists now or not (the merge must never read or delete its own output), or
// any name of a counted piece's file.
bool OutputIsAPiece(const std::string& output, const std::string& outputExt,
                    const std::string& firstPiece, const std::vector<FileId>& set) {
    if (IsPieceExt(outputExt)) {
        const std::string outFolder = ExtractFilePath(output),
                          pieceFolder = ExtractFilePath(firstPiece);
        if (outFolder == pieceFolder ||
            SameFile(outFolder.empty() ? "." : outFolder, pieceFolder.empty() ? "." : pieceFolder))
            return true;
    }
    const std::optional<FileId> existing = StatFile(output);
    return existing && std::any_of(set.begin(), set.end(), [&](const FileId& piece) {
               return piece.SameFileAs(*existing);
           });
}

// The piece at path is still the file that was counted, unchanged, and nobody is still
// writing it: only then does the output provably hold all of it.
bool StillAsCounted(const std::string& path, const FileId& counted) {
    try {
        File piece = File::OpenRead(path);
        const bool same = piece.Id() == counted && !piece.OpenForWritingElsewhere();
        piece.Close();
        return same;
    } catch (const EInOutError&) {
        return false;
    }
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

    // The set is fixed before anything is created: what is joined, and perhaps deleted, is
    // exactly what was there now.
    const std::vector<FileId> set = FixSet(job.firstPiece);
    outcome.pieces = static_cast<int>(set.size());
    if (output == job.firstPiece || OutputIsAPiece(output, job.outputExt, job.firstPiece, set))
        return end(Kind::SameAsSource);
    if (FileExists(output)) {
        if (!context.questions.Answer({Ask::OutputExists, output})) return end(Kind::Declined);
        if (readOnlyKept(output, OnYes::ClearReadOnly)) return end(Kind::KeptReadOnly);
    }
    File out;
    try {
        out = File::Create(output, set);
    } catch (const EInOutError&) {
        return end(Kind::CannotCreate, 0, output);
    }

    const std::int64_t endNumber = static_cast<std::int64_t>(set.size()) + 1;
    bool folderSynced = false;
    std::int64_t held = 0;  // bytes of the pieces joined whole
    // Asked to stop: an output that holds the only copy of deleted pieces stays, cut back
    // to exactly those pieces; any other output goes.
    auto stop = [&](int number) {
        outcome.outputKept = outcome.deleted > 0;
        if (outcome.outputKept) {
            out.Truncate(held);
            out.Sync();
            out.Close();
        } else {
            out.Close();
            DeleteFile(output);
        }
        return end(Kind::Stopped, number, PiecePathForReading(job.firstPiece, number));
    };
    std::vector<char> buffer(kBlockSize);
    CopyPace pace(context.clock);
    for (int n = 1; n < endNumber; ++n) {
        if (n > 1 && context.stop.load()) return stop(n);
        const std::string piecePath = PiecePathForReading(job.firstPiece, n);
        const FileId& counted = set[n - 1];
        // A piece gone or replaced since it was counted: the set is no longer the one fixed.
        const std::optional<FileId> named = StatFile(piecePath);
        bool whole = false;
        if (named && named->SameFileAs(counted)) {
            File piece = File::OpenRead(piecePath);
            if (piece.Id() == counted) {
                std::int64_t left = counted.size;
                SetProgressStep(bar, endNumber * left, kBlockSize);
                while (left > 0) {
                    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(
                        left, static_cast<std::int64_t>(pace.Blocks()) * kBlockSize));
                    const std::size_t copied =
                        pace.Time([&] { return out.CopyFrom(piece, wanted, buffer); });
                    if (copied == 0) break;  // it shrank meanwhile
                    left -= static_cast<std::int64_t>(copied);
                    // Every block started takes its step, the piece's last and shorter one too.
                    bar.StepBy((copied + kBlockSize - 1) / kBlockSize);
                    if (left > 0 && context.stop.load()) {
                        piece.Close();
                        return stop(n);
                    }
                }
                whole = left == 0 && piece.Id() == counted;
            }
            piece.Close();
        }
        if (whole && job.deleting && outcome.notDeleted.empty()) {
            // The output must still be the file this run wrote, as long as it wrote it
            // (another run or program may have taken its name or cut it), and the piece's
            // bytes and the output's name must be on disk before its only other copy goes.
            const std::optional<FileId> named = StatFile(output);
            const FileId written = out.Id();
            if (!named || !named->SameFileAs(written) || written.size != held + counted.size) {
                out.Close();
                return end(Kind::OutputChanged, n, output);
            }
            out.Sync();
            if (!folderSynced) SyncFolderChain(ExtractFilePath(output));
            folderSynced = true;
            if (!readOnlyKept(piecePath, OnYes::KeepFlag)) {
                whole = StillAsCounted(piecePath, counted);
                if (whole) {
                    if (DeleteFile(piecePath, DeleteMode::EvenReadOnly))
                        ++outcome.deleted;
                    else
                        outcome.notDeleted = piecePath;  // a disc, a locked file: all stay
                }
            }
        }
        if (!whole) {
            // The output does not hold this piece as it is: keep it and everything after it.
            out.Close();
            return end(Kind::PieceChanged, n, piecePath);
        }
        held += counted.size;
    }
    out.Close();

    const std::string record = RecordPath(job.firstPiece);
    // The record's name may be the output's own (extension nf into the pieces' folder).
    if (job.deleting && outcome.notDeleted.empty() && FileExists(record) &&
        !SameFile(record, output) && !readOnlyKept(record, OnYes::KeepFlag) &&
        !DeleteFile(record, DeleteMode::EvenReadOnly))
        outcome.notDeleted = record;
    return end(Kind::Done);
}

}  // namespace kolvi::runs
