// The merge page's inputs: the first piece, its folder as save folder, and the extension
// kept by the piece set's record.

#include "SaveDialog/TForm2.h"
#include "cutter/TForm1.h"
#include "pieceset/pieceset.h"
#include "platform/convert.h"
#include "platform/paths.h"

using namespace kolvi;

void TForm1::Button4Click() {
    if (!OpenDialog1.Execute()) return;
    Edit3->SetText(OpenDialog1.FileName);
    // Choosing the same piece again runs no change handler; show the record's extension anew.
    ShowSavedExt();
    ProgressBar1->SetPosition(ProgressBar1->Min());
}

void TForm1::Edit3Change() {
    SavedExt.clear();
    const std::string firstPiece = Edit3->Text();
    Edit6->SetText(ExtractFilePath(firstPiece));
    SavedExt = ReadRecord(RecordPath(firstPiece));
    ShowSavedExt();
}

namespace {

// What the extension field is given for a record's bytes; bytes no reading fits are
// shown by the field as it can (replacement characters).
std::string ShownText(const std::string& bytes) { return ForeignTextToUtf8(bytes).value_or(bytes); }

}  // namespace

void TForm1::ShowSavedExt() {
    Edit2->SetText(ShownText(SavedExt));
    shownSavedExt_ = Edit2->Text();  // what the field made of it
}

bool TForm1::ShowsSavedExt() const { return Edit2->Text() == shownSavedExt_; }

std::string TForm1::SavedExtForName() const {
    return ForeignTextToUtf8(SavedExt).value_or(SavedExt);
}

void TForm1::Button5Click() { ChooseFolder(Edit6->Text()); }
