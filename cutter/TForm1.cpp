/*
 * Builds the main window's logic on controls that a front end hands in. The constructor wires each
 * control's event to a handler and then sets the start state. RunOnHost is the single path for
 * splits and merges: it marks a run as going, wraps the bar and the question dialog so that the
 * work reaches the window only through Host, and clears the running flag however the run ends.
 * CloseQuery reads that flag and the shared stop flag, which the run gets through its context, and
 * refuses to close while a run is going.
 */
#include "cutter/TForm1.h"

#include <stdexcept>

#include "cutter/Reports.h"
#include "cutter/Texts.h"
#include "runs/Run.h"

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
    // Each event gets a lambda that holds this and the member pointer, so the form must outlive
    // its controls' events; for this reason it cannot be copied.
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
    // The merge page's Edit6 is bound to Edit1Change, the same handler as the split page's source
    // field.
    bind(Edit6->OnChange, &TForm1::Edit1Change);
    bind(Button5->OnClick, &TForm1::Button5Click);
    bind(Button6->OnClick, &TForm1::Button6Click);
    OpenDialog1.Filter = texts::kAllFilesFilter;
    // FormCreate runs last, once every event is bound.
    FormCreate();
}

void TForm1::FormCreate() {
    UnitClicks = 0;
    SetSavedExt({});
}

void TForm1::PageControl1Change() {
    const int shown = PageControl1->ActivePage();
    // The help and about pages hide the bar; the split and merge pages show it.
    ProgressBar1->SetVisible(shown != kHelpPage && shown != kAboutPage);
    // On the merge page the open dialog offers only first pieces, and on the other pages it offers
    // every file.
    OpenDialog1.Filter = shown == kMergePage ? texts::kFirstPieceFilter : texts::kAllFilesFilter;
    ProgressBar1->SetPosition(ProgressBar1->Min());
}

MsgAnswer TForm1::Warn(const std::string& text, MsgButtons buttons) {
    return dialogs_.Message(MsgKind::Warning, buttons, text);
}

void TForm1::Inform(const std::string& text) {
    dialogs_.Message(MsgKind::Information, MsgButtons::Ok, text);
}

namespace {

// A run's questions, asked by the window's thread while the run waits for the answer.
class WindowQuestions : public kolvi::runs::Questions {
  public:
    WindowQuestions(kolvi::Dialogs& dialogs, kolvi::RunHost& host) : dialogs_(dialogs), host_(host) {}
    bool Answer(const kolvi::runs::Question& question) override {
        const kolvi::QuestionBox box = kolvi::QuestionOf(question);
        bool yes = false;
        // The worker blocks inside Call until the user answers. With the default InlineRunHost,
        // the box opens directly on the calling thread.
        host_.Call([&] {
            yes = dialogs_.Message(box.kind, MsgButtons::YesNo, box.text) == MsgAnswer::Yes;
        });
        return yes;
    }

  private:
    kolvi::Dialogs& dialogs_;
    kolvi::RunHost& host_;
};

}  // namespace

void TForm1::RunOnHost(bool merging, const std::function<void(kolvi::runs::Context&)>& work) {
    WindowQuestions questions(dialogs_, *Host);
    kolvi::BarRelay bar(*ProgressBar1, *Host);
    // stop_ is atomic and cannot be copied, so the context refers to it. Resetting it on the next
    // line therefore still reaches the run.
    kolvi::runs::Context context{bar, questions, stop_, CopyClock};
    stop_ = false;
    closeAfterRun_ = false;
    merging_ = merging;
    running_ = true;
    // Clears running_ even when Run rethrows what the work threw, so that later closes are no
    // longer refused.
    struct Ended {
        bool& running;
        ~Ended() { running = false; }
    } ended{running_};
    Host->Run([&] { work(context); });
}

void TForm1::Show(const kolvi::Report& report) {
    using Kind = kolvi::Report::Kind;
    if (report.barFull) ProgressBar1->SetPosition(ProgressBar1->Max());
    switch (report.kind) {
        case Kind::None:
            break;
        case Kind::Warning:
            Warn(report.text);
            break;
        case Kind::Information:
            Inform(report.text);
            break;
        case Kind::Error:
            // This throws after the bar has moved, so the extension field is not restored for an
            // error.
            throw std::runtime_error(report.text);
    }
    if (report.showsRecord) ShowSavedExt();
}

bool TForm1::CloseQuery() {
    if (!running_) return true;
    // Once a stop has been asked for, later closes return false without asking again until the run
    // ends.
    if (!stop_.load() &&
        dialogs_.Message(MsgKind::Confirmation, MsgButtons::StopGoOn,
                         kolvi::StopQuestion(merging_)) == MsgAnswer::Yes) {
        stop_ = true;
        closeAfterRun_ = true;
    }
    return false;
}
