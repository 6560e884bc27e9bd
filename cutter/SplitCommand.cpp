// The split command: checks the page's fields, then runs the split and shows how it ended.
#include "cutter/Reports.h"
#include "cutter/TForm1.h"
#include "cutter/Texts.h"
#include "platform/convert.h"
#include "platform/files.h"
#include "runs/Split.h"

using namespace kolvi;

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
    if (StrToInt64(Label7->Text()) > 999) return void(Warn(texts::kAtMost999));

    runs::SplitOutcome outcome;
    RunOnHost(false, [&](runs::Context& context) {
        outcome = runs::Split({sourcePath, folder, PieceSize}, context);
    });
    Show(ReportOf(outcome));
}
