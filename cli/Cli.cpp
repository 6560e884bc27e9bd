#include "cli/Cli.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <exception>
#include <memory>
#include <vector>

#include "cli/Arguments.h"
#include "cli/System.h"
#include "cli/TerminalBar.h"
#include "cli/Texts.h"
#include "cutter/FieldRules.h"
#include "cutter/Reports.h"
#include "cutter/Texts.h"
#include "pieceset/helpers.h"
#include "pieceset/pieceset.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/sha256.h"
#include "runs/Manifest.h"
#include "runs/Merge.h"
#include "runs/Split.h"

#ifndef KOLVI_VERSION
#error "KOLVI_VERSION comes from CMake's project()"
#endif

namespace kolvi::cli {
namespace {

void Say(const std::string& text) { WriteError(texts::kPrefix + text + "\n"); }

// A refusal in the window's words: the box it would show.
int Refuse(const std::string& text) {
    Say(text);
    return 1;
}

int Usage(const std::string& error) {
    Say(error);
    WriteError(texts::kTryHelp);
    return 2;
}

// Answers questions as the command line was told: all Yes, all No, or each on the
// terminal; with no terminal, No, saying why.
class Answers : public runs::Questions {
  public:
    Answers(Command::Answers answers, const std::atomic<bool>& stop)
        : answers_(answers), stop_(stop) {
        if (answers_ == Command::Answers::Ask) terminal_ = Terminal::Open();
    }
    void Attach(TerminalBar* bar) { bar_ = bar; }

    bool Answer(const runs::Question& question) override { return Ask(QuestionOf(question).text); }

    bool Ask(const std::string& text) {
        if (bar_) bar_->Clear();
        const std::string prompt = text + texts::kYesNo;
        if (stop_.load()) {
            WriteError(prompt + "n\n");
            return false;
        }
        switch (answers_) {
            case Command::Answers::Yes:
                WriteError(prompt + "y\n");
                return true;
            case Command::Answers::No:
                WriteError(prompt + "n\n");
                return false;
            case Command::Answers::Ask:
                break;
        }
        if (!terminal_) {
            WriteError(prompt + "n\n");
            Say(texts::kNoTerminal);
            return false;
        }
        const std::optional<std::string> line = terminal_->ReadLine(prompt);
        if (!line || stop_.load()) return false;
        std::string answer = *line;
        answer.erase(0, answer.find_first_not_of(" \t\r"));
        answer.erase(answer.find_last_not_of(" \t\r") + 1);
        std::transform(answer.begin(), answer.end(), answer.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return answer == "y" || answer == "yes" || answer == "是";
    }

  private:
    const Command::Answers answers_;
    const std::atomic<bool>& stop_;
    std::unique_ptr<Terminal> terminal_;
    TerminalBar* bar_ = nullptr;
};

// The stop flag Ctrl+C sets: one per process, as the signal is.
std::atomic<bool> stopRequested{false};

// Says how a run ended and gives its exit status. done: the outcome is a whole run;
// stopped: Ctrl+C was pressed, and the run ended early or a question was answered No
// for it.
int Conclude(const Report& report, bool done, bool stopped, const char* stoppedText,
             TerminalBar& bar) {
    bar.Finish(done);
    if (stopped && !done) {
        // A stopped merge that had to keep its output says what it holds.
        Say(report.text.starts_with(::texts::kMergeStopped) ? report.text : stoppedText);
        return 1;
    }
    switch (report.kind) {
        case Report::Kind::None:
            Say(::texts::kCancelled);
            return 1;
        case Report::Kind::Error:
            Say(ErrorBoxText(report.text));
            return 1;
        case Report::Kind::Warning:
            Say(report.text);
            return done ? 0 : 1;
        case Report::Kind::Information:
            Say(report.text);
            return 0;
    }
    return 1;
}

// SIZE as the page takes it: the number typed into its field and the unit its button
// shows. A unit given alone is no number.
std::pair<std::string, SizeUnit> SplitSize(const std::string& size) {
    std::string upper = size;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::pair<const char*, int> suffixes[] = {
        {"MB", 0}, {"M", 0}, {"KB", 1}, {"K", 1}, {"B", 2}};
    for (const auto& [suffix, unit] : suffixes) {
        const std::string tail = suffix;
        if (upper.size() > tail.size() && upper.ends_with(tail))
            return {size.substr(0, size.size() - tail.size()), kSizeUnits[unit]};
    }
    return {size, kSizeUnits[0]};
}

int Split(const Command& command) {
    const std::string source = AbsolutePath(command.file);
    const std::string folder = command.to ? AbsolutePath(*command.to) : ExtractFilePath(source);
    const auto [pieceText, unit] = SplitSize(*command.size);

    // As the page measures a source it is given: what it shows as the size.
    std::optional<std::int64_t> size;
    if (FileExists(source)) size = File::OpenRead(source).Size();

    // As the page takes the piece size when it is typed.
    double number = 0;
    std::int32_t pieceSize = 0;
    if (!pieceText.empty()) {
        try {
            number = StrToFloat(pieceText);
        } catch (const EConvertError&) {
            return Refuse(::texts::kInvalidSize);
        }
        if (number < 0) return Refuse(::texts::kInvalidSize);
        if (number != 0 && size) {
            const std::optional<std::int32_t> bytes = PieceBytes(number, unit);
            if (!bytes) return Refuse(::texts::kInvalidSize);
            pieceSize = *bytes;
        }
    }

    // As the split button checks the page.
    if (size && *size == 0) return Refuse(::texts::kZeroByteFile);
    if (source.empty() || folder.empty() || pieceText.empty()) return Refuse(::texts::kEmptyInput);
    if (!FileExists(source)) return Refuse(::texts::kNoSuchFile);
    // The page refuses "0"; any other zero never gets a piece size there either.
    if (number == 0) return Refuse(::texts::kZeroPieceSize);
    const std::int64_t total = size.value_or(0);
    if (PieceCount(total, pieceSize) > kMaxPieces) return Refuse(::texts::kAtMost999);

    Answers answers(command.answers, stopRequested);
    // Each piece steps once per whole block; its last, shorter part takes no step.
    const std::int64_t blocksPerPiece = pieceSize / kBlockSize;
    TerminalBar bar(ErrorIsTerminal(), total, [&](std::int64_t steps) -> std::int64_t {
        if (blocksPerPiece == 0) return 0;
        return steps / blocksPerPiece * pieceSize + steps % blocksPerPiece * kBlockSize;
    });
    answers.Attach(&bar);
    runs::Context context{bar, answers, stopRequested};
    const runs::SplitOutcome outcome = runs::Split({source, folder, pieceSize}, context);
    const bool done = outcome.kind == runs::SplitOutcome::Kind::Done ||
                      (outcome.kind == runs::SplitOutcome::Kind::KeptPiece && outcome.number > 1);
    return Conclude(ReportOf(outcome), done, stopRequested.load(), texts::kSplitStopped, bar);
}

// The bytes a merge or a check has gone through after steps of the bar: one step per block
// started, piece after piece.
std::int64_t BytesAfterSteps(const std::vector<std::int64_t>& sizes, std::int64_t steps) {
    std::int64_t bytes = 0;
    for (const std::int64_t size : sizes) {
        const std::int64_t blocks = (size + kBlockSize - 1) / kBlockSize;
        if (steps < blocks) return bytes + steps * kBlockSize;
        steps -= blocks;
        bytes += size;
    }
    return bytes;
}

int Merge(const Command& command) {
    const std::string firstPiece = AbsolutePath(command.file);
    // As the page takes a first piece: its folder, and the extension its record keeps.
    // A record that cannot be read is said as the error box says it, and leaves the field
    // empty for an extension given by hand.
    std::string savedExt, savedExtText;
    if (!firstPiece.empty()) {
        try {
            savedExt = ReadRecord(RecordPath(firstPiece));
        } catch (const EInOutError& e) {
            Say(ErrorBoxText(e.what()));
        }
        savedExtText = RecordText(savedExt);
    }
    const std::string folder = command.to ? AbsolutePath(*command.to) : ExtractFilePath(firstPiece);
    std::string ext = command.ext.value_or(savedExtText);

    Answers answers(command.answers, stopRequested);
    // As the merge button checks the page.
    if (firstPiece.empty() || ext.empty() || folder.empty())
        return Refuse(::texts::kEmptyInputMerge);
    if (ExtractFileExt(firstPiece) != ".001") return Refuse(::texts::kChoose001);
    if (command.ext && ext != savedExtText && ext != savedExt && !savedExt.empty() &&
        !answers.Ask(::texts::kExtDiffers))
        ext = savedExtText;
    if (ext.empty()) return Refuse(::texts::kEmptyInputMerge);  // never a bare "." for a name
    if (IsIllegalExt(ext)) return Refuse(::texts::kIllegalExt);
    if (!FileExists(firstPiece)) return Refuse(::texts::kSourceMissing);

    const std::string outputExt = OutputExt(ext);
    MakeFolderChain(folder);
    const std::string output = MergeOutputPath(folder, firstPiece, outputExt);

    // The bar's bytes: each piece steps once per block it starts.
    std::vector<std::int64_t> sizes;
    std::int64_t total = 0;
    for (int n = 1;; ++n) {
        const std::optional<FileId> piece = StatFile(PiecePathForReading(firstPiece, n));
        if (!piece) break;
        sizes.push_back(piece->size);
        total += piece->size;
    }
    TerminalBar bar(ErrorIsTerminal(), total,
                    [&](std::int64_t steps) { return BytesAfterSteps(sizes, steps); });
    answers.Attach(&bar);
    runs::Context context{bar, answers, stopRequested};
    const runs::MergeOutcome outcome =
        runs::Merge({firstPiece, output, outputExt, command.deleting}, context);
    return Conclude(ReportOf(outcome), outcome.kind == runs::MergeOutcome::Kind::Done,
                    stopRequested.load(), texts::kMergeStopped, bar);
}

// Checks a set against its manifest as the merge would, without writing anything: the set
// on disk first, then each piece's hash. The first fault found is said.
int Verify(const Command& command) {
    const std::string firstPiece = AbsolutePath(command.file);
    if (ExtractFileExt(firstPiece) != ".001") return Refuse(::texts::kChoose001);
    if (!FileExists(firstPiece)) return Refuse(::texts::kSourceMissing);
    const std::string manifestPath = ManifestPath(firstPiece);
    const std::string manifestName = ExtractFileName(manifestPath);
    const ManifestContent content = ReadManifest(manifestPath);
    if (std::holds_alternative<ManifestNotThere>(content))
        return Refuse(texts::kNoManifest + manifestName);
    if (const auto* damaged = std::get_if<ManifestDamaged>(&content)) {
        std::string where = damaged->line > 0 ? ", line " + std::to_string(damaged->line) : "";
        return Refuse(texts::kManifestDamaged + manifestName + where + ": " +
                      std::string(Describe(damaged->fault)));
    }
    const ManifestEntries& entries = std::get<ManifestEntries>(content);
    const SetCheck check = CheckSetAgainstManifest(firstPiece, entries);
    switch (check.problem) {
        case SetProblem::FirstNotListed:
            return Refuse(manifestName + texts::kNotThisSet + ExtractFileName(firstPiece));
        case SetProblem::Missing:
            return Refuse(texts::kPieceMissing + check.name + texts::kListedIn + manifestName);
        case SetProblem::Unlisted:
            return Refuse(texts::kPieceUnlisted + check.name + texts::kNotListedIn + manifestName);
        case SetProblem::None:
            break;
    }

    std::vector<std::string> pieces;
    std::vector<std::int64_t> sizes;
    std::int64_t total = 0;
    for (int n = 1;; ++n) {
        std::string path = PiecePathForReading(firstPiece, n);
        const std::optional<FileId> piece = StatFile(path);
        if (!piece) break;
        pieces.push_back(std::move(path));
        sizes.push_back(piece->size);
        total += piece->size;
    }
    TerminalBar bar(ErrorIsTerminal(), total,
                    [&](std::int64_t steps) { return BytesAfterSteps(sizes, steps); });
    std::vector<char> buffer(kBlockSize);
    Sha256 sha;
    for (const std::string& path : pieces) {
        const std::string name = ExtractFileName(path);
        File file = File::OpenRead(path);
        for (;;) {
            if (stopRequested.load()) {
                bar.Finish(false);
                return Refuse(texts::kVerifyStopped);
            }
            const std::size_t got = file.Read(buffer.data(), buffer.size());
            if (got == 0) break;
            sha.Update(buffer.data(), got);
            bar.StepIt();
        }
        const ManifestEntry* entry = FindEntry(entries, name);
        if (!entry || sha.Final() != entry->digest) {
            bar.Finish(false);
            return Refuse(texts::kPieceDamaged + name + texts::kDiffersFrom + manifestName);
        }
    }
    bar.Finish(true);
    Say(std::to_string(pieces.size()) + texts::kVerified + manifestName);
    return 0;
}

}  // namespace

bool WantsWindow(const std::vector<std::string>& args, std::string& file) {
    const Parsed parsed = Parse(args);
    if (!parsed.command || parsed.command->verb != Command::Verb::Window) return false;
    file = AbsolutePath(parsed.command->file);
    return true;
}

int Main(const std::vector<std::string>& args) {
    const Parsed parsed = Parse(args);
    if (!parsed.command) return Usage(parsed.error);
    const Command& command = *parsed.command;
    InitFileServices();
    StopOnInterrupt(stopRequested);
    try {
        switch (command.verb) {
            case Command::Verb::Help:
                WriteOutput(std::string(texts::kUsage) + "\n" + texts::kHelp);
                return 0;
            case Command::Verb::Version:
                WriteOutput(std::string("kolvi ") + KOLVI_VERSION + "\n");
                return 0;
            case Command::Verb::Split:
                return Split(command);
            case Command::Verb::Merge:
                return Merge(command);
            case Command::Verb::Verify:
                return Verify(command);
            case Command::Verb::Window:
                break;
        }
        return Usage("this program runs commands only; kolvi.exe FILE opens the window");
    } catch (const std::exception& e) {
        // What the window's error box would say.
        Say(ErrorBoxText(e.what()));
        return 1;
    }
}

}  // namespace kolvi::cli
