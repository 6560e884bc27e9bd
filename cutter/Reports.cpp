/*
 * Turns what the split and merge runs report into message boxes. QuestionOf gives a question's box
 * kind and text, the two ReportOf overloads give a Report for an outcome, and StopQuestion picks
 * the stop prompt. Texts are joined from parts in Texts.h, with file names added through Quoted
 * and so without their folders. A Report holds its kind, its text, whether the bar shows full, and
 * a fourth flag; declined or stopped runs get an empty Report.
 */
#include "cutter/Reports.h"

#include "cutter/Texts.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "runs/Manifest.h"

namespace kolvi {
namespace {

std::string Quoted(const std::string& path) { return "\"" + ExtractFileName(path) + "\""; }

Report Warning(std::string text, bool barFull = false) {
    // barFull defaults to false, and the fourth flag stays false.
    return {Report::Kind::Warning, std::move(text), barFull, false};
}
// Information always sets barFull.
Report Information(std::string text) { return {Report::Kind::Information, std::move(text), true}; }

// A size as the split page shows one: bytes, or KB or MB with two decimals.
std::string SizeText(std::int64_t bytes) {
    if (bytes < 1024) return IntToStr(bytes) + " B";
    const bool mega = bytes >= 1048576;
    // Gives two decimals by rounding hundredths half to even: 1536 bytes gives 150, shown as 1.50
    // KB, and 2621440 gives 250, shown as 2.50 MB. Any size from 1024 up gives at least three
    // digits, so both substrings are valid.
    std::string digits = IntToStr(RoundHalfEven(bytes * 100.0 / (mega ? 1048576.0 : 1024.0)));
    return digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2) +
           (mega ? " MB" : " KB");
}

Report NoRoom(const runs::RoomInfo& room) {
    return Warning(texts::kNoRoom + SizeText(room.needed) + texts::kOnlyFree +
                   SizeText(room.freeBytes) + texts::kFreeAfter);
}

std::string Largest(const runs::RoomInfo& room) {
    return texts::kFsPrefix + room.type + texts::kFsLargest + SizeText(room.maxFileSize);
}

// "第3块", "第4至10块"
std::string PieceRange(int first, int last) {
    std::string range = texts::kPieceNumber + std::to_string(first);
    // A single piece is named alone; a range of pieces adds its last number.
    if (last != first) range += texts::kTo + std::to_string(last);
    return range + texts::kPieceUnit;
}

}  // namespace

QuestionBox QuestionOf(const runs::Question& question) {
    switch (question.ask) {
        case runs::Ask::TooManyPieces:
            return {MsgKind::Warning, texts::kTooManyPieces};
        case runs::Ask::OverwritePiece:
        // A piece and a manifest that already exist get the same overwrite question.
        case runs::Ask::OverwriteManifest:
            return {MsgKind::Warning, texts::kFile + Quoted(question.path) + texts::kExistsOverwrite};
        case runs::Ask::OutputExists:
            return {MsgKind::Confirmation, texts::kOutputExists};
        case runs::Ask::StalePieces:
            return {MsgKind::Confirmation,
                    texts::kStaleAsk + Quoted(question.path) + texts::kStaleAskAfter};
        case runs::Ask::ManifestDamaged:
            // A positive line number says where the manifest is damaged; 0 or below uses the
            // unreadable text instead.
            return {MsgKind::Confirmation,
                    texts::kManifestDamaged + Quoted(question.path) +
                        (question.line > 0 ? texts::kManifestLine + std::to_string(question.line) +
                                                 texts::kManifestLineAfter
                                           : std::string(texts::kManifestUnreadable)) +
                        texts::kMergeUnchecked};
        case runs::Ask::ReadOnly:
            break;
    }
    // ReadOnly, and any value the switch does not list, ends here.
    return {MsgKind::Confirmation, Quoted(question.path) + texts::kReadOnlyContinue};
}

Report ReportOf(const runs::SplitOutcome& o) {
    using Kind = runs::SplitOutcome::Kind;
    switch (o.kind) {
        case Kind::Done:
            // Done's warnings are checked in order: a changed source comes before a stale piece,
            // which comes before a manifest not written. Each of them keeps the bar full.
            if (o.sourceChanged) return Warning(texts::kSourceChanged, true);
            // The stale piece's ending depends on whether the manifest was written.
            if (!o.stalePiece.empty())
                return Warning(texts::kSplitDoneStale + Quoted(o.stalePiece) +
                                   (o.manifestNotWritten.empty() ? texts::kStaleAfterChecked
                                                                 : texts::kStaleAfter),
                               true);
            if (!o.manifestNotWritten.empty()) {
                if (o.oldManifestStays)
                    return Warning(texts::kSplitDoneManifestKept + Quoted(o.manifestNotWritten) +
                                       texts::kManifestKeptAfter,
                                   true);
                return Warning(texts::kSplitDoneNoManifest + Quoted(o.manifestNotWritten) +
                                   texts::kNoManifestAfter,
                               true);
            }
            return Information(texts::kSplitDone);
        case Kind::Busy:
            return Warning(texts::kSetBusy);
        case Kind::TooBigForFs:
            return Warning(Largest(o.room) + texts::kPieceTooBig);
        case Kind::NoRoom:
            return NoRoom(o.room);
        case Kind::ZeroBytes:
            return Warning(texts::kZeroByteFile);
        case Kind::TooManyPieces:
            return Warning(texts::kAtMost999);
        case Kind::SameAsSource:
            return Warning(texts::kSameAsSource);
        case Kind::Declined:
        case Kind::Stopped:
            // A declined or stopped split gets an empty Report.
            return {};
        // A split kept at piece 1 counts as cancelled; kept at a later piece, it counts as done.
        case Kind::KeptPiece:
            // The pieces before it stand as they were written.
            if (o.number == 1) return Warning(texts::kCancelled);
            return Information(texts::kSplitDone);
        case Kind::CannotCreate:
            // barFull is set only when pieces came before the one that could not be created.
            return Warning(Quoted(o.path) + texts::kReadOnlyAbort, o.number > 1);
        case Kind::SourceShort:
            // The only Error kind among these reports.
            return {Report::Kind::Error, texts::kSourceShort};
    }
    return {};
}

Report ReportOf(const runs::MergeOutcome& o) {
    using Kind = runs::MergeOutcome::Kind;
    switch (o.kind) {
        case Kind::Done:
            if (!o.notDeleted.empty())
                return Warning(texts::kMergeDoneNotDeleted + Quoted(o.notDeleted) +
                                   texts::kNotDeletedAfter,
                               true);
            return Information(texts::kMergeDone);
        case Kind::SameAsSource:
            return Warning(texts::kSameAsSource);
        case Kind::Busy:
            return Warning(texts::kSetBusy);
        case Kind::TooBigForFs:
            return Warning(Largest(o.room) + texts::kOutputTooBig + SizeText(o.room.largest) +
                           texts::kDoesNotFit);
        case Kind::NoRoom:
            return NoRoom(o.room);
        case Kind::Declined:
            return Warning(texts::kCancelledFull);
        case Kind::KeptReadOnly:
            // Only these two returns pass true as the fourth field.
            return {Report::Kind::Warning, texts::kCancelledAscii, false, true};
        case Kind::CannotCreate:
            return {Report::Kind::Warning, texts::kWriteFailed, false, true};
        case Kind::PieceMissing:
            // The manifest's name comes from the piece's own path.
            return Warning(texts::kPieceMissing + Quoted(o.path) + texts::kInManifest +
                           Quoted(ManifestPath(o.path)) + texts::kPieceMissingAfter);
        case Kind::PieceUnlisted:
            return Warning(texts::kPieceUnlisted + Quoted(o.path) + texts::kNotInManifest +
                           Quoted(ManifestPath(o.path)) + texts::kPieceUnlistedAfter);
        // With the output kept, number is the damaged piece: at number 4 of 10, the text names
        // PieceRange(1, 3) as held and PieceRange(4, 10) as still there.
        case Kind::PieceDamaged: {
            std::string text = texts::kPieceUnlisted + Quoted(o.path) + texts::kPieceDamaged +
                               Quoted(ManifestPath(o.path)) + texts::kPieceDamagedAfter;
            // The output is the only copy of the pieces deleted: say what it holds.
            if (o.outputKept)
                text += std::string(texts::kFile) + Quoted(o.output) + texts::kHolds +
                        PieceRange(1, o.number - 1) + texts::kContentOf +
                        PieceRange(o.number, o.pieces) + texts::kStillThere;
            return Warning(text);
        }
        case Kind::PieceChanged:
        case Kind::OutputChanged:
            // A changed piece and a changed output share one message, which names o.path.
            return Warning(texts::kFile + Quoted(o.path) + texts::kChangedDuringMerge);
        case Kind::Interrupted:
            // Also names the failure's error text and the output, with the same piece ranges as a
            // stop.
            return Warning(texts::kMergeFailed + ErrorBoxText(o.failure) +
                           texts::kMergeFailedAfter + Quoted(o.output) + texts::kHolds +
                           PieceRange(1, o.number - 1) + texts::kContentOf +
                           PieceRange(o.number, o.pieces) + texts::kStillThere);
        case Kind::Stopped:
            // A stop without a kept output gets an empty Report.
            if (!o.outputKept) return {};
            // The output is the only copy of the pieces deleted: say what it holds and
            // what is still to be joined to it.
            return Warning(texts::kMergeStopped + Quoted(o.output) + texts::kHolds +
                           PieceRange(1, o.number - 1) + texts::kContentOf +
                           PieceRange(o.number, o.pieces) + texts::kStillThere);
    }
    return {};
}

std::string StopQuestion(bool merging) {
    // When merging, picks the merge's stop prompt; otherwise the split's.
    return merging ? texts::kStopMerge : texts::kStopSplit;
}

}  // namespace kolvi
