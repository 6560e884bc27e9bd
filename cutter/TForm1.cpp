#include "cutter/TForm1.h"

#include "cutter/Texts.h"

using kolvi::MsgAnswer;
using kolvi::MsgButtons;
using kolvi::MsgKind;

TForm1* Form1 = nullptr;

TForm1::TForm1(kolvi::Dialogs& dialogs, const Controls& c)
    : PageControl1(c.PageControl1),
      ProgressBar1(c.ProgressBar1),
      OpenDialog1(dialogs),
      Edit1(c.Edit1),
      Button1(c.Button1),
      Edit4(c.Edit4),
      Button2(c.Button2),
      Edit5(c.Edit5),
      Label6(c.Label6),
      Button7(c.Button7),
      Label7(c.Label7),
      Label2(c.Label2),
      Label3(c.Label3),
      Button3(c.Button3),
      Edit3(c.Edit3),
      Button4(c.Button4),
      Edit6(c.Edit6),
      Button5(c.Button5),
      Edit2(c.Edit2),
      CheckBox1(c.CheckBox1),
      Button6(c.Button6),
      dialogs_(dialogs) {
    auto bind = [this](std::function<void()>& event, void (TForm1::*handler)()) {
        event = [this, handler] { (this->*handler)(); };
    };
    bind(PageControl1->OnChange, &TForm1::PageControl1Change);
    bind(Edit1->OnChange, &TForm1::Edit1Change);
    bind(Button1->OnClick, &TForm1::Button1Click);
    bind(Button2->OnClick, &TForm1::Button2Click);
    bind(Edit5->OnChange, &TForm1::Edit5Change);
    bind(Button7->OnClick, &TForm1::Button7Click);
    bind(Button3->OnClick, &TForm1::Button3Click);
    bind(Edit3->OnChange, &TForm1::Edit3Change);
    bind(Button4->OnClick, &TForm1::Button4Click);
    bind(Edit6->OnChange, &TForm1::Edit1Change);
    bind(Button5->OnClick, &TForm1::Button5Click);
    bind(Button6->OnClick, &TForm1::Button6Click);
    OpenDialog1.Filter = texts::kAllFilesFilter;
    FormCreate();
}

void TForm1::FormCreate() {
    UnitClicks = 0;
    SavedExt.clear();
}

void TForm1::PageControl1Change() {
    const int shown = PageControl1->ActivePage();
    ProgressBar1->SetVisible(shown != kHelpPage && shown != kAboutPage);
    OpenDialog1.Filter = shown == kMergePage ? texts::kFirstPieceFilter : texts::kAllFilesFilter;
    ProgressBar1->SetPosition(ProgressBar1->Min());
}

MsgAnswer TForm1::Warn(const std::string& text, MsgButtons buttons) {
    return dialogs_.Message(MsgKind::Warning, buttons, text);
}

void TForm1::Inform(const std::string& text) {
    dialogs_.Message(MsgKind::Information, MsgButtons::Ok, text);
}
