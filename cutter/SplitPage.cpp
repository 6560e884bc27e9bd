// The split page's live figures: source size, piece size and piece count.
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "SaveDialog/TForm2.h"
#include "cutter/TForm1.h"
#include "cutter/Texts.h"
#include "platform/convert.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/qt/Handlers.h"
#include "platform/qt/ProgressBar.h"

using namespace kolvi;

namespace {

struct Unit {
    const char* text;
    double factor;
};
constexpr Unit kUnits[] = {{"MB", 1048576.0}, {"KB", 1024.0}, {"B", 1.0}};

// Labels are sized to their text.
void SetCaption(QLabel* label, const std::string& text) {
    label->setText(QString::fromStdString(text));
    label->adjustSize();
    label->resize(label->width(), 20);
}

// The size's unit stands at its place in the layout, or after a figure too wide for the
// room before it (four digits before the point).
void PlaceUnit(QLabel* figure, QLabel* unit) {
    constexpr int kUnitLeft = 288, kGap = 2;
    unit->move(std::max(kUnitLeft, figure->x() + figure->width() + kGap), unit->y());
}

// value × 100, rounded half to even, with '.' before the last two digits.
std::string TwoDecimals(double value) {
    std::string digits = IntToStr(RoundHalfEven(value * 100));
    return digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
}

}  // namespace

void TForm1::Button1Click() {
    if (!OpenDialog1.Execute()) return;
    Handlers::SetText(Edit1, OpenDialog1.FileName);
    Edit1Change();  // also when the same file was chosen again
    ProgressBar1->SetPosition(ProgressBar1->Min());
}

void TForm1::Edit1Change() {
    const std::string source = Text(Edit1);
    if (source.empty()) SetCaption(Label7, "");
    Edit5Change();
    Handlers::SetText(Edit4, ExtractFilePath(source));
    if (!FileExists(source)) return;

    std::int64_t size = File::OpenRead(source).Size();
    if (size < 1024) {
        SetCaption(Label3, "B");
        SetCaption(Label2, IntToStr(size));
    } else if (size < 1048576) {
        SetCaption(Label3, "KB");
        SetCaption(Label2, TwoDecimals(size / 1024.0));
    } else {
        SetCaption(Label3, "MB");
        SetCaption(Label2, TwoDecimals(size / 1048576.0));
    }
    PlaceUnit(Label2, Label3);
}

void TForm1::Button7Click() {
    ++UnitClicks;
    SetCaption(Label6, kUnits[UnitClicks % 3].text);
    Edit5Change();
}

void TForm1::Edit5Change() {
    const std::string text = Text(Edit5);
    if (text.empty()) {
        SetCaption(Label7, "");
        return;
    }
    try {
        double number = StrToFloat(text);
        if (number == 0) {
            SetCaption(Label7, "");
            return;
        }
        if (number < 0) {
            Warn(texts::kInvalidSize);
            return;
        }
        const std::string source = Text(Edit1);
        if (!FileExists(source)) return;
        const double bytes = number * kUnits[UnitClicks % 3].factor;
        if (bytes >= 1 && bytes < 2147483648.0) {
            const auto pieceSize = static_cast<std::int32_t>(Trunc(bytes));
            const std::int64_t size = File::OpenRead(source).Size();
            const std::int64_t count = size / pieceSize + (size % pieceSize != 0 ? 1 : 0);
            PieceSize = pieceSize;
            SetCaption(Label7, count == 0 ? std::string() : IntToStr(count));
            return;
        }
    } catch (...) {
        // Text that is no number, or a source that cannot be measured: refused like a
        // size out of range.
    }
    Warn(texts::kInvalidSize);
    Handlers::SetText(Edit5, QString());
}

void TForm1::Button2Click() { ChooseFolder(Text(Edit4)); }
