// The merge command: checks the page's fields, then runs the merge and shows how it ended.
#include "cutter/FieldRules.h"
#include "cutter/Reports.h"
#include "cutter/TForm1.h"
#include "cutter/Texts.h"
#include "pieceset/helpers.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "runs/Merge.h"

using namespace kolvi;

void TForm1::Button6Click() {
    // The bar goes back to empty before any check, so a refused merge shows nothing of an earlier
    // run.
    ProgressBar1->SetPosition(ProgressBar1->Min());
    const std::string firstPiece = Edit3->Text(), folder = Edit6->Text();

    if (firstPiece.empty() || Edit2->Text().empty() || folder.empty())
        return void(Warn(texts::kEmptyInputMerge));
    if (ExtractFileExt(firstPiece) != ".001") return void(Warn(texts::kChoose001));
    // Asks only when the field was edited away from the record's extension and the record gave
    // one; answering No puts the record's extension back.
    if (!ShowsSavedExt() && Edit2->Text() != SavedExt && !SavedExt.empty() &&
        dialogs_.Message(MsgKind::Confirmation, MsgButtons::YesNo, texts::kExtDiffers) ==
            MsgAnswer::No)
        ShowSavedExt();
    // While the field still shows the record's extension, the record's text is used rather than
    // what the field made of it.
    const std::string ext = ShowsSavedExt() ? savedExtText_ : Edit2->Text();
    // Never a bare "." for a name: an empty extension is an empty field.
    if (ext.empty()) return void(Warn(texts::kEmptyInputMerge));
    if (IsIllegalExt(ext)) {
        Warn(texts::kIllegalExt);
        ShowSavedExt();
        return;
    }
    if (!FileExists(firstPiece)) return void(Warn(texts::kSourceMissing));

    const std::string outputExt = OutputExt(ext);
    // The folder chain is made before the output path inside it is formed and the merge runs.
    MakeFolderChain(folder);
    const std::string output = MergeOutputPath(folder, firstPiece, outputExt);

    runs::MergeOutcome outcome;
    // The check box is read before the run starts, and the lambda writes outcome by reference.
    const bool deleting = CheckBox1->Checked();
    RunOnHost(true, [&](runs::Context& context) {
        outcome = runs::Merge({firstPiece, output, outputExt, deleting}, context);
    });
    Show(ReportOf(outcome));
}
