// The merge command: joins the pieces of a set, in number order, into one file.
#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>
#include <vector>

#include "cutter/TForm1.h"
#include "cutter/Texts.h"
#include "pieceset/helpers.h"
#include "pieceset/pieceset.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/qt/Handlers.h"
#include "platform/qt/ProgressBar.h"

using namespace kolvi;

namespace {

bool HasForbiddenByte(const std::string& ext) {
    return ext.find_first_of("\"*/:<>?\\|") != std::string::npos;
}

// Whether the output would be created over a piece of the set: the merge would then read
// its own output and lose that piece.
bool OutputIsAPiece(const std::string& output, const std::string& firstPiece) {
    for (int n = 1;; ++n) {
        std::string piece = PiecePathForReading(firstPiece, n);
        if (!FileExists(piece)) return false;
        if (SameFile(piece, output)) return true;
    }
}

}  // namespace

void TForm1::Button6Click() {
    ProgressBar1->SetPosition(ProgressBar1->Min());
    const std::string firstPiece = Text(Edit3), folder = Text(Edit6);

    if (firstPiece.empty() || Edit2->text().isEmpty() || folder.empty())
        return void(Warn(texts::kEmptyInputMerge));
    if (ExtractFileExt(firstPiece) != ".001") return void(Warn(texts::kChoose001));
    if (!ShowsSavedExt() && Text(Edit2) != SavedExt && !SavedExt.empty() &&
        dialogs_.Message(MsgKind::Confirmation, MsgButtons::YesNo, texts::kExtDiffers) ==
            MsgAnswer::No)
        ShowSavedExt();
    const std::string ext = ShowsSavedExt() ? SavedExtForName() : Text(Edit2);
    if (HasForbiddenByte(ext)) {
        Warn(texts::kIllegalExt);
        ShowSavedExt();
        return;
    }
    if (!FileExists(firstPiece)) return void(Warn(texts::kSourceMissing));

    const std::string outputExt = ext[0] == '.' ? ext : "." + ext;
    MakeFolderChain(folder);
    const std::string output = TargetPath(folder, ChangeFileExt(firstPiece, outputExt));

    if (output == firstPiece || OutputIsAPiece(output, firstPiece))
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
        out = File::Create(output);
    } catch (const EInOutError&) {
        Warn(texts::kWriteFailed);
        ShowSavedExt();
        return;
    }

    int endNumber = 1;
    while (FileExists(PiecePathForReading(firstPiece, endNumber))) ++endNumber;

    const bool deleting = CheckBox1->isChecked();
    std::vector<char> buffer(kBlockSize);
    for (int n = 1;; ++n) {
        const std::string piecePath = PiecePathForReading(firstPiece, n);
        if (!FileExists(piecePath)) break;
        {
            File piece = File::OpenRead(piecePath);
            std::int64_t left = piece.Size();
            SetProgressStep(*ProgressBar1, std::int64_t{endNumber} * left, kBlockSize);
            while (left > 0) {
                const auto block =
                    static_cast<std::size_t>(std::min<std::int64_t>(left, kBlockSize));
                const std::size_t copied = out.CopyFrom(piece, block, buffer.data());
                if (copied == 0) break;  // it shrank meanwhile
                left -= static_cast<std::int64_t>(copied);
                ProgressBar1->StepIt();
            }
            piece.Close();
        }
        if (deleting) {
            // The piece's bytes must be on disk before its only other copy goes.
            out.Sync();
            if (ConfirmReadOnly(dialogs_, piecePath) != ReadOnlyAnswer::Kept) DeleteFile(piecePath);
        }
    }
    out.Close();

    const std::string record = RecordPath(firstPiece);
    // The record's name may be the output's own (extension nf into the pieces' folder).
    if (deleting && FileExists(record) && !SameFile(record, output) &&
        ConfirmReadOnly(dialogs_, record) != ReadOnlyAnswer::Kept)
        DeleteFile(record);
    ProgressBar1->SetPosition(ProgressBar1->Max());
    Inform(texts::kMergeDone);
}
