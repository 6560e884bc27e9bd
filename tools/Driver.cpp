/*
 * Runs a split or a merge with a progress bar nobody sees and a question handler that always
 * answers yes, and turns what the run showed into text lines. Drive builds the bar, the answerer
 * and the context on its own stack, so each run starts fresh. The lines list the questions first,
 * in the order they were asked, then at most one line from the final report or from a caught
 * exception.
 */
#include "tools/Driver.h"

#include <atomic>
#include <exception>

#include "cutter/Reports.h"
#include "pieceset/helpers.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "runs/Merge.h"
#include "runs/Split.h"

namespace kolvi {
namespace {

// A bar nobody sees.
class Bar : public Progress {
  public:
    // The range is fixed at 0 to 10000; position and step are only stored so the run can read back
    // what it set, and visibility is ignored.
    int Min() const override { return 0; }
    int Max() const override { return 10000; }
    int Position() const override { return position_; }
    void SetPosition(int position) override { position_ = position; }
    int Step() const override { return step_; }
    void SetStep(int step) override { step_ = step; }
    void SetVisible(bool) override {}

  private:
    int position_ = 0, step_ = 10;
};

class Yes : public runs::Questions {
  public:
    explicit Yes(Shown& shown) : shown_(shown) {}
    // Each question becomes a "box:" line and is answered yes, so a run never waits on anyone.
    bool Answer(const runs::Question& question) override {
        shown_.push_back("box: " + QuestionOf(question).text);
        return true;
    }

  private:
    Shown& shown_;
};

template <typename Operation>
Shown Drive(Operation&& operation) {
    Shown shown;
    Bar bar;
    Yes yes(shown);
    // Stays false for the whole run; it goes into the context beside the bar and the answerer.
    const std::atomic<bool> never{false};
    runs::Context context{bar, yes, never};
    try {
        const Report report = ReportOf(operation(context));
        // A None report adds no line; an error goes through ErrorBoxText, the same way an
        // exception thrown by the run does.
        if (report.kind == Report::Kind::Error)
            shown.push_back("error: " + ErrorBoxText(report.text));
        else if (report.kind != Report::Kind::None)
            shown.push_back("box: " + report.text);
    } catch (const std::exception& e) {
        shown.push_back("error: " + ErrorBoxText(e.what()));
    }
    return shown;
}

}  // namespace

Shown DriveSplit(const std::string& source, long long pieceBytes, const std::string& folder) {
    return Drive([&](runs::Context& context) {
        return runs::Split({source, folder, static_cast<std::int32_t>(pieceBytes)}, context);
    });
}

Shown DriveMerge(const std::string& firstPiece, const std::string& ext, const std::string& folder,
                 bool deleting) {
    // Adds the leading dot when it is missing, so "avi" and ".avi" both give ".avi".
    const std::string outputExt = ext[0] == '.' ? ext : "." + ext;
    return Drive([&](runs::Context& context) {
        // Made inside the operation, so any exception from making the folder also becomes an error
        // line.
        MakeFolderChain(folder);
        const std::string output = TargetPath(folder, ChangeFileExt(firstPiece, outputExt));
        return runs::Merge({firstPiece, output, outputExt, deleting}, context);
    });
}

}  // namespace kolvi
