#pragma once
// The main window's state and handlers: the split page, the merge page and the page
// switch. No toolkit here: the controls are the interfaces of platform/controls.h, built
// and placed by a front end, which runs the handlers when the user acts.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "cutter/RunHost.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/opendialog.h"
#include "platform/progress.h"
#include "platform/pace.h"

namespace kolvi {
struct Report;
namespace runs {
struct Context;
}
}  // namespace kolvi

class TForm1 {
  public:
    // The controls the handlers read and change. Pages: 0 split, 1 merge, 2 help, 3 about.
    struct Controls {
        kolvi::PageControl* PageControl1;
        kolvi::Progress* ProgressBar1;
        // Split page
        kolvi::TextField* Edit1;
        kolvi::Button* Button1;
        kolvi::TextField* Edit4;
        kolvi::Button* Button2;
        kolvi::TextField* Edit5;
        kolvi::Caption* Label6;
        kolvi::Button* Button7;
        kolvi::Caption* Label7;
        kolvi::Caption* Label2;
        kolvi::Caption* Label3;
        kolvi::Button* Button3;
        // Merge page
        kolvi::TextField* Edit3;
        kolvi::Button* Button4;
        kolvi::TextField* Edit6;
        kolvi::Button* Button5;
        kolvi::TextField* Edit2;
        kolvi::CheckBox* CheckBox1;
        kolvi::Button* Button6;
    };
    static constexpr int kSplitPage = 0, kMergePage = 1, kHelpPage = 2, kAboutPage = 3;

    // Binds every control's event to its handler and sets the start state.
    TForm1(kolvi::Dialogs& dialogs, const Controls& controls);
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    kolvi::PageControl* const PageControl1;
    kolvi::Progress* const ProgressBar1;
    kolvi::OpenDialog OpenDialog1;

    // Split page
    kolvi::TextField* const Edit1;
    kolvi::Button* const Button1;
    kolvi::TextField* const Edit4;
    kolvi::Button* const Button2;
    kolvi::TextField* const Edit5;
    kolvi::Caption* const Label6;
    kolvi::Button* const Button7;
    kolvi::Caption* const Label7;
    kolvi::Caption* const Label2;
    kolvi::Caption* const Label3;
    kolvi::Button* const Button3;

    // Merge page
    kolvi::TextField* const Edit3;
    kolvi::Button* const Button4;
    kolvi::TextField* const Edit6;
    kolvi::Button* const Button5;
    kolvi::TextField* const Edit2;
    kolvi::CheckBox* const CheckBox1;
    kolvi::Button* const Button6;

    // Shared state of the handlers
    std::int32_t UnitClicks = 0;
    std::int32_t PieceSize = 0;
    std::string SavedExt;
    // What the copy loops time their kernel calls by; tests fix it to decide how many
    // blocks each call covers.
    kolvi::Clock CopyClock = kolvi::SteadyNanoseconds;
    // Where the split and the merge run. A front end that keeps its window alive meanwhile
    // sets its own; by default they run where the button's handler runs.
    kolvi::RunHost* Host = &inlineHost_;

    // A split or a merge is running.
    bool Running() const { return running_; }
    // The user closes the window: true when it may close now. During a run it asks whether
    // to stop; Yes stops the run after the block it is copying, and the window is to close
    // once the run has ended (CloseAfterRun).
    bool CloseQuery();
    bool CloseAfterRun() const { return closeAfterRun_; }

    // Handlers, run by the controls' events and by one another.
    void FormCreate();
    void PageControl1Change();
    void Button1Click();
    void Edit1Change();
    void Button7Click();
    void Edit5Change();
    void Button3Click();
    void Button4Click();
    void Edit3Change();
    void Button6Click();
    void Button2Click();
    void Button5Click();

  private:
    // The extension field shows SavedExt as text of this system, whatever the record's
    // encoding; while it still shows that, it stands for SavedExt itself.
    void ShowSavedExt();
    bool ShowsSavedExt() const;
    // Takes a record's bytes and reads them as text, once: the field shows that text and
    // the restored file is named by it.
    void SetSavedExt(std::string bytes);
    // Runs a split or a merge on Host, its questions asked on the window's thread.
    void RunOnHost(bool merging, const std::function<void(kolvi::runs::Context&)>& work);
    // Shows how a run ended.
    void Show(const kolvi::Report& report);
    kolvi::MsgAnswer Warn(const std::string& text,
                          kolvi::MsgButtons buttons = kolvi::MsgButtons::Ok);
    void Inform(const std::string& text);

    kolvi::Dialogs& dialogs_;
    // SavedExt as text: what the field shows for it and what names the restored file.
    std::string savedExtText_;
    std::string shownSavedExt_;
    kolvi::InlineRunHost inlineHost_;
    std::atomic<bool> stop_{false};
    bool running_ = false, merging_ = false, closeAfterRun_ = false;
};

// The main window, from start-up on.
extern TForm1* Form1;
