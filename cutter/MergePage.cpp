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
    // Cleared before the record is read: a record that cannot be read leaves no earlier
    // set's extension behind, neither in the field nor for the name.
    SetSavedExt({});
    ShowSavedExt();
    const std::string firstPiece = Edit3->Text();
    Edit6->SetText(ExtractFilePath(firstPiece));
    SetSavedExt(ReadRecord(RecordPath(firstPiece)));
    ShowSavedExt();
}

void TForm1::SetSavedExt(std::string bytes) {
    SavedExt = std::move(bytes);
    // Bytes no reading fits stay as they are: the field shows them as it can (replacement
    // characters), the name keeps them.
    savedExtText_ = RecordText(SavedExt);
}

void TForm1::ShowSavedExt() {
    Edit2->SetText(savedExtText_);
    shownSavedExt_ = Edit2->Text();  // what the field made of it
}

bool TForm1::ShowsSavedExt() const { return Edit2->Text() == shownSavedExt_; }

void TForm1::Button5Click() { ChooseFolder(Edit6->Text()); }
