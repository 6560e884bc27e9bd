// The merge page's inputs: the first piece, its folder as save folder, and the extension
// kept by the piece set's record.
#include <QLineEdit>

#include "SaveDialog/TForm2.h"
#include "cutter/TForm1.h"
#include "pieceset/pieceset.h"
#include "platform/convert.h"
#include "platform/paths.h"
#include "platform/qt/Handlers.h"
#include "platform/qt/ProgressBar.h"

using namespace kolvi;

void TForm1::Button4Click() {
    if (!OpenDialog1.Execute()) return;
    Handlers::SetText(Edit3, OpenDialog1.FileName);
    // Choosing the same piece again runs no change handler; show the record's extension anew.
    ShowSavedExt();
    ProgressBar1->SetPosition(ProgressBar1->Min());
}

void TForm1::Edit3Change() {
    SavedExt.clear();
    const std::string firstPiece = Text(Edit3);
    Handlers::SetText(Edit6, ExtractFilePath(firstPiece));
    SavedExt = ReadRecord(RecordPath(firstPiece));
    ShowSavedExt();
}

namespace {

// What the extension field shows for a record's bytes; bytes no reading fits show as
// replacement characters.
QString ShownText(const std::string& bytes) {
    return QString::fromStdString(ForeignTextToUtf8(bytes).value_or(bytes));
}

}  // namespace

void TForm1::ShowSavedExt() { Handlers::SetText(Edit2, ShownText(SavedExt)); }

bool TForm1::ShowsSavedExt() const { return Edit2->text() == ShownText(SavedExt); }

std::string TForm1::SavedExtForName() const {
    return ForeignTextToUtf8(SavedExt).value_or(SavedExt);
}

void TForm1::Button5Click() { ChooseFolder(Text(Edit6)); }
