// The merge command: joins the pieces of a set, in number order, into one file.
#include <algorithm>
#include <optional>
#include <vector>

#include "cutter/TForm1.h"
#include "cutter/Texts.h"
#include "pieceset/helpers.h"
#include "pieceset/pieceset.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"

using namespace kolvi;

namespace {

bool HasForbiddenByte(const std::string& ext) {
    return ext.find_first_of("\"*/:<>?\\|") != std::string::npos;
}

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

void TForm1::Button6Click() {
    ProgressBar1->SetPosition(ProgressBar1->Min());
    const std::string firstPiece = Edit3->Text(), folder = Edit6->Text();

    if (firstPiece.empty() || Edit2->Text().empty() || folder.empty())
        return void(Warn(texts::kEmptyInputMerge));
    if (ExtractFileExt(firstPiece) != ".001") return void(Warn(texts::kChoose001));
    if (!ShowsSavedExt() && Edit2->Text() != SavedExt && !SavedExt.empty() &&
        dialogs_.Message(MsgKind::Confirmation, MsgButtons::YesNo, texts::kExtDiffers) ==
            MsgAnswer::No)
        ShowSavedExt();
    const std::string ext = ShowsSavedExt() ? SavedExtForName() : Edit2->Text();
    if (HasForbiddenByte(ext)) {
        Warn(texts::kIllegalExt);
        ShowSavedExt();
        return;
    }
    if (!FileExists(firstPiece)) return void(Warn(texts::kSourceMissing));

    const std::string outputExt = ext[0] == '.' ? ext : "." + ext;
    MakeFolderChain(folder);
    const std::string output = TargetPath(folder, ChangeFileExt(firstPiece, outputExt));

    // The set is fixed before anything is created: what is joined, and perhaps deleted, is
    // exactly what was there now.
    const std::vector<FileId> set = FixSet(firstPiece);
    if (output == firstPiece || OutputIsAPiece(output, outputExt, firstPiece, set))
        return void(Warn(texts::kSameAsSource));
    if (FileExists(output)) {
        if (dialogs_.Message(MsgKind::Confirmation, MsgButtons::YesNo, texts::kOutputExists) ==
            MsgAnswer::No)
            return void(Warn(texts::kCancelledFull));
        if (ConfirmReadOnly(dialogs_, output) == ReadOnlyAnswer::Kept) {
            Warn(texts::kCancelledAscii);
            ShowSavedExt();
            return;
        }
    }
    File out;
    try {
        out = File::Create(output, set);
    } catch (const EInOutError&) {
        Warn(texts::kWriteFailed);
        ShowSavedExt();
        return;
    }

    const std::int64_t endNumber = static_cast<std::int64_t>(set.size()) + 1;
    const bool deleting = CheckBox1->Checked();
    bool folderSynced = false;
    std::vector<char> buffer(kBlockSize);
    CopyPace pace(CopyClock);
    for (int n = 1; n < endNumber; ++n) {
        const std::string piecePath = PiecePathForReading(firstPiece, n);
        const FileId& counted = set[n - 1];
        // A piece gone or replaced since it was counted: the set is no longer the one fixed.
        const std::optional<FileId> named = StatFile(piecePath);
        bool whole = false;
        if (named && named->SameFileAs(counted)) {
            File piece = File::OpenRead(piecePath);
            if (piece.Id() == counted) {
                std::int64_t left = counted.size;
                SetProgressStep(*ProgressBar1, endNumber * left, kBlockSize);
                while (left > 0) {
                    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(
                        left, static_cast<std::int64_t>(pace.Blocks()) * kBlockSize));
                    const std::size_t copied =
                        pace.Time([&] { return out.CopyFrom(piece, wanted, buffer); });
                    if (copied == 0) break;  // it shrank meanwhile
                    left -= static_cast<std::int64_t>(copied);
                    // Every block started takes its step, the piece's last and shorter one too.
                    ProgressBar1->StepBy((copied + kBlockSize - 1) / kBlockSize);
                }
                whole = left == 0 && piece.Id() == counted;
            }
            piece.Close();
        }
        if (whole && deleting) {
            // The piece's bytes and the output's name must be on disk before its only
            // other copy goes.
            out.Sync();
            if (!folderSynced) SyncFolderChain(ExtractFilePath(output));
            folderSynced = true;
            // Deleted as it is: clearing its flag would change its other hard links (and
            // its change time, which is part of what was counted).
            if (ConfirmReadOnly(dialogs_, piecePath, OnYes::KeepFlag) != ReadOnlyAnswer::Kept) {
                whole = StillAsCounted(piecePath, counted);
                if (whole) DeleteFile(piecePath, DeleteMode::EvenReadOnly);
            }
        }
        if (!whole) {
            // The output does not hold this piece as it is: keep it and everything after it.
            out.Close();
            Warn(texts::kFile + ("\"" + ExtractFileName(piecePath) + "\"") +
                 texts::kChangedDuringMerge);
            return;
        }
    }
    out.Close();

    const std::string record = RecordPath(firstPiece);
    // The record's name may be the output's own (extension nf into the pieces' folder).
    if (deleting && FileExists(record) && !SameFile(record, output) &&
        ConfirmReadOnly(dialogs_, record, OnYes::KeepFlag) != ReadOnlyAnswer::Kept)
        DeleteFile(record, DeleteMode::EvenReadOnly);
    ProgressBar1->SetPosition(ProgressBar1->Max());
    Inform(texts::kMergeDone);
}
