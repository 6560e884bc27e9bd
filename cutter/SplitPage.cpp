// The split page's live figures: source size, piece size and piece count.
#include <algorithm>

#include "SaveDialog/TForm2.h"
#include "cutter/FieldRules.h"
#include "cutter/TForm1.h"
#include "cutter/Texts.h"
#include "platform/convert.h"
#include "platform/files.h"
#include "platform/paths.h"

using namespace kolvi;

namespace {

// value × 100, rounded half to even, with '.' before the last two digits.
std::string TwoDecimals(double value) {
    std::string digits = IntToStr(RoundHalfEven(value * 100));
    return digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
}

}  // namespace

void TForm1::Button1Click() {
    if (!OpenDialog1.Execute()) return;
    Edit1->SetText(OpenDialog1.FileName);
    Edit1Change();  // also when the same file was chosen again
    ProgressBar1->SetPosition(ProgressBar1->Min());
}

void TForm1::Edit1Change() {
    const std::string source = Edit1->Text();
    if (source.empty()) Label7->SetText("");
    Edit5Change();
    Edit4->SetText(ExtractFilePath(source));
    if (!FileExists(source)) return;

    std::int64_t size = File::OpenRead(source).Size();
    if (size < 1024) {
        Label3->SetText("B");
        Label2->SetText(IntToStr(size));
    } else if (size < 1048576) {
        Label3->SetText("KB");
        Label2->SetText(TwoDecimals(size / 1024.0));
    } else {
        Label3->SetText("MB");
        Label2->SetText(TwoDecimals(size / 1048576.0));
    }
}

void TForm1::Button7Click() {
    ++UnitClicks;
    Label6->SetText(kSizeUnits[UnitClicks % 3].text);
    Edit5Change();
}

void TForm1::Edit5Change() {
    const std::string text = Edit5->Text();
    if (text.empty()) {
        Label7->SetText("");
        return;
    }
    try {
        double number = StrToFloat(text);
        if (number == 0) {
            Label7->SetText("");
            return;
        }
        if (number < 0) {
            Warn(texts::kInvalidSize);
            return;
        }
        const std::string source = Edit1->Text();
        if (!FileExists(source)) return;
        if (const auto pieceSize = PieceBytes(number, kSizeUnits[UnitClicks % 3])) {
            const std::int64_t size = File::OpenRead(source).Size();
            const std::int64_t count = PieceCount(size, *pieceSize);
            PieceSize = *pieceSize;
            Label7->SetText(count == 0 ? std::string() : IntToStr(count));
            return;
        }
    } catch (...) {
        // Text that is no number, or a source that cannot be measured: refused like a
        // size out of range.
    }
    Warn(texts::kInvalidSize);
    Edit5->SetText("");
}

void TForm1::Button2Click() { ChooseFolder(Edit4->Text()); }
