// The manifest in the runs: the split writes it beside the pieces, the merge checks the set
// against it and each piece as it joins it, and whatever it finds, what stays on disk is
// what the user needs to try again.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "pieceset/pieceset.h"
#include "platform/paths.h"
#include "runs/Manifest.h"
#include "runs/Merge.h"
#include "runs/Split.h"
#include "tests/support/TempDir.h"

using namespace kolvi;
using namespace kolvi::test;
namespace fs = std::filesystem;

namespace {

class Bar : public Progress {
  public:
    int Min() const override { return 0; }
    int Max() const override { return 1 << 24; }
    int Position() const override { return position_; }
    void SetPosition(int position) override { position_ = position; }
    int Step() const override { return step_; }
    void SetStep(int step) override { step_ = step; }
    void SetVisible(bool) override {}

  private:
    int position_ = 0, step_ = 1;
};

// Answers from a queue; a question nobody expected fails the test and is answered No.
class Answers : public runs::Questions {
  public:
    bool Answer(const runs::Question& question) override {
        asked.push_back(question);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question " << static_cast<int>(question.ask) << " "
                          << question.path;
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<bool> answers;
    std::vector<runs::Question> asked;
};

constexpr std::int32_t kPiece = 1500000;  // three blocks and a part: several copy calls
const std::set<std::string> kSet = {"movie.001", "movie.002", "movie.003", "movie.nf",
                                    "movie.sha256"};

class ManifestRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(FsPath(set));
        fs::create_directory(FsPath(out));
        WriteBytes(dir / "movie.avi", content);
    }

    runs::SplitOutcome Split() {
        runs::Context context{bar, answers, stop};
        return runs::Split({dir / "movie.avi", set, kPiece}, context);
    }
    runs::MergeOutcome Merge(bool deleting) {
        runs::Context context{bar, answers, stop};
        return runs::Merge({set + "/movie.001", out + "/movie.avi", ".avi", deleting}, context);
    }
    std::string Piece(int n) const { return set + "/movie" + PieceExt(n); }
    std::string PieceBytes(int n) const {
        return content.substr(static_cast<std::size_t>(n - 1) * kPiece, kPiece);
    }

    TempDir dir;
    const std::string set = dir / "set", out = dir / "out";
    const std::string content = RandomBytes(2 * kPiece + 123457);
    Bar bar;
    Answers answers;
    std::atomic<bool> stop{false};
};

void FlipByte(const std::string& path, std::size_t at) {
    std::string bytes = ReadBytes(path);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    WriteBytes(path, bytes);
}

}  // namespace

#ifndef _WIN32
TEST_F(ManifestRunTest, SplitWritesAManifestThatSha256sumAccepts) {
    ASSERT_EQ(Split().kind, runs::SplitOutcome::Kind::Done);
    EXPECT_EQ(ListNames(set), kSet);
    EXPECT_EQ(Shell("cd '" + set + "' && sha256sum --quiet --strict -c movie.sha256"), 0);
    // And it checks what it should: a piece changed afterwards fails it.
    FlipByte(Piece(2), 1000);
    EXPECT_NE(Shell("cd '" + set + "' && sha256sum --quiet --status -c movie.sha256"), 0);
}

TEST_F(ManifestRunTest, AManifestMadeBySha256sumChecksTheMerge) {
    ASSERT_EQ(Split().kind, runs::SplitOutcome::Kind::Done);
    // Binary-mode marks, as sha256sum -b writes them, and an order of its own.
    ASSERT_EQ(
        Shell("cd '" + set + "' && sha256sum -b movie.003 movie.001 movie.002 > movie.sha256"), 0);
    ASSERT_EQ(Merge(false).kind, runs::MergeOutcome::Kind::Done);
    EXPECT_EQ(ReadBytes(out + "/movie.avi"), content);
    fs::remove(FsPath(out + "/movie.avi"));

    FlipByte(Piece(3), 5);
    const runs::MergeOutcome outcome = Merge(false);
    EXPECT_EQ(outcome.kind, runs::MergeOutcome::Kind::PieceDamaged);
    EXPECT_EQ(outcome.number, 3);
    EXPECT_TRUE(ListNames(out).empty());
}
#endif

TEST_F(ManifestRunTest, SplitAsksBeforeReplacingAManifestAndNeverWritesThroughALink) {
    WriteBytes(set + "/movie.sha256", "an older set's\n");
    answers.answers = {false};
    runs::SplitOutcome outcome = Split();
    EXPECT_EQ(outcome.kind, runs::SplitOutcome::Kind::Done);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].ask, runs::Ask::OverwriteManifest);
    EXPECT_EQ(ExtractFileName(answers.asked[0].path), "movie.sha256");
    // Kept as it was, and said: it does not list these pieces.
    EXPECT_EQ(ExtractFileName(outcome.manifestNotWritten), "movie.sha256");
    EXPECT_TRUE(outcome.oldManifestStays);
    EXPECT_EQ(ReadBytes(set + "/movie.sha256"), "an older set's\n");

#ifndef _WIN32
    WriteBytes(dir / "elsewhere", "not ours");
    fs::remove(FsPath(set + "/movie.sha256"));
    fs::create_symlink(dir / "elsewhere", FsPath(set + "/movie.sha256"));
    answers.answers = {true, true, true, true};  // three pieces and the manifest
    answers.asked.clear();
    outcome = Split();
    EXPECT_EQ(outcome.kind, runs::SplitOutcome::Kind::Done);
    EXPECT_EQ(answers.asked.back().ask, runs::Ask::OverwriteManifest);
    EXPECT_TRUE(outcome.manifestNotWritten.empty());
    EXPECT_EQ(ReadBytes(dir / "elsewhere"), "not ours");
    EXPECT_FALSE(fs::is_symlink(FsPath(set + "/movie.sha256")));
    EXPECT_TRUE(std::holds_alternative<ManifestEntries>(ReadManifest(set + "/movie.sha256")));
#endif
}

// A set whose pieces do not prove themselves: nothing of it is lost, and the output holds
// nothing it should not.
TEST_F(ManifestRunTest, ADamagedSetIsReportedAndWhatStaysIsWhatWasGood) {
    using Kind = runs::MergeOutcome::Kind;
    struct Case {
        const char* what;
        void (*damage)(const std::string& set);
        Kind kind;
        std::string piece;  // the piece named
        int number;         // for a fault found while joining: the piece's number, else 0
    };
    const Case cases[] = {
        {"a flipped byte", [](const std::string& s) { FlipByte(s + "/movie.002", 777777); },
         Kind::PieceDamaged, "movie.002", 2},
        {"a truncated piece",
         [](const std::string& s) { fs::resize_file(FsPath(s + "/movie.002"), kPiece - 1); },
         Kind::PieceDamaged, "movie.002", 2},
        {"a missing middle piece",
         [](const std::string& s) { fs::remove(FsPath(s + "/movie.002")); }, Kind::PieceMissing,
         "movie.002", 0},
        {"a stale continuation",
         [](const std::string& s) { WriteBytes(s + "/movie.004", "an older, longer set's"); },
         Kind::PieceUnlisted, "movie.004", 0},
        {"a damaged first piece", [](const std::string& s) { FlipByte(s + "/movie.001", 0); },
         Kind::PieceDamaged, "movie.001", 1},
    };
    for (const Case& c : cases) {
        for (const bool deleting : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (deleting ? ", deleting" : ""));
            fs::remove_all(FsPath(set));
            fs::remove_all(FsPath(out));
            SetUp();
            ASSERT_EQ(Split().kind, runs::SplitOutcome::Kind::Done);
            c.damage(set);
            const std::set<std::string> before = ListNames(set);
            std::vector<std::string> bytes;
            for (const std::string& name : before) bytes.push_back(ReadBytes(set + "/" + name));

            const runs::MergeOutcome outcome = Merge(deleting);
            EXPECT_EQ(outcome.kind, c.kind);
            EXPECT_EQ(ExtractFileName(outcome.path), c.piece);
            EXPECT_TRUE(answers.asked.empty());

            // Only pieces whose own hash matched were deleted: those before the bad one, and
            // only when deleting. The output holds exactly them, or is not there.
            const int deleted = deleting && c.number > 1 ? c.number - 1 : 0;
            std::set<std::string> stays = before;
            for (int n = 1; n <= deleted; ++n) stays.erase("movie" + PieceExt(n));
            EXPECT_EQ(ListNames(set), stays);
            auto it = before.begin();
            for (std::size_t i = 0; i < bytes.size(); ++i, ++it) {
                if (stays.count(*it)) {
                    EXPECT_EQ(ReadBytes(set + "/" + *it), bytes[i]) << *it;
                }
            }
            EXPECT_EQ(outcome.deleted, deleted);
            if (deleted > 0) {
                EXPECT_TRUE(outcome.outputKept);
                EXPECT_EQ(ListNames(out), std::set<std::string>{"movie.avi"});
                EXPECT_EQ(ReadBytes(out + "/movie.avi"),
                          content.substr(0, static_cast<std::size_t>(deleted) * kPiece));
            } else {
                EXPECT_FALSE(outcome.outputKept);
                EXPECT_TRUE(ListNames(out).empty());
            }
        }
    }
}

TEST_F(ManifestRunTest, ADamagedManifestIsAskedAboutAndNeverTrusted) {
    ASSERT_EQ(Split().kind, runs::SplitOutcome::Kind::Done);
    // Line 2's digest is one hex digit short; piece 3 is damaged too, which an unchecked
    // merge joins as it is, as it does for a set without a manifest.
    std::string text = ReadBytes(set + "/movie.sha256");
    text.erase(text.find('\n') + 1, 1);
    WriteBytes(set + "/movie.sha256", text);
    FlipByte(Piece(3), 1);

    answers.answers = {false};
    runs::MergeOutcome outcome = Merge(true);
    EXPECT_EQ(outcome.kind, runs::MergeOutcome::Kind::Declined);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].ask, runs::Ask::ManifestDamaged);
    EXPECT_EQ(ExtractFileName(answers.asked[0].path), "movie.sha256");
    EXPECT_EQ(answers.asked[0].line, 2);
    EXPECT_EQ(ListNames(set), kSet);
    EXPECT_TRUE(ListNames(out).empty());

    answers.answers = {true};
    outcome = Merge(true);
    EXPECT_EQ(outcome.kind, runs::MergeOutcome::Kind::Done);
    std::string joined = content;
    joined[2 * kPiece + 1] = static_cast<char>(joined[2 * kPiece + 1] ^ 0x20);
    EXPECT_EQ(ReadBytes(out + "/movie.avi"), joined);
    // The set went; the manifest it could not use stays, for whoever wants to look at it.
    EXPECT_EQ(ListNames(set), std::set<std::string>{"movie.sha256"});
}

TEST_F(ManifestRunTest, ASetWithoutAManifestMergesAsBefore) {
    ASSERT_EQ(Split().kind, runs::SplitOutcome::Kind::Done);
    fs::remove(FsPath(set + "/movie.sha256"));
    FlipByte(Piece(2), 3);
    const runs::MergeOutcome outcome = Merge(true);
    EXPECT_EQ(outcome.kind, runs::MergeOutcome::Kind::Done);
    std::string joined = content;
    joined[kPiece + 3] = static_cast<char>(joined[kPiece + 3] ^ 0x20);
    EXPECT_EQ(ReadBytes(out + "/movie.avi"), joined);
    EXPECT_TRUE(ListNames(set).empty());
}

TEST_F(ManifestRunTest, AGoodSetMergesAndDeletingTakesTheManifestAlong) {
    ASSERT_EQ(Split().kind, runs::SplitOutcome::Kind::Done);
    // A manifest that does not name this set's first piece is no manifest of it: not used,
    // never deleted. Another set's entries beside ours are passed over.
    WriteBytes(set + "/other.sha256", "");
    std::string text = ReadBytes(set + "/movie.sha256");
    WriteBytes(set + "/movie.sha256", std::string(64, '0') + "  other.001\n" + text);
    runs::MergeOutcome outcome = Merge(true);
    EXPECT_EQ(outcome.kind, runs::MergeOutcome::Kind::Done);
    EXPECT_EQ(outcome.deleted, 3);
    EXPECT_EQ(ReadBytes(out + "/movie.avi"), content);
    EXPECT_EQ(ListNames(set), std::set<std::string>{"other.sha256"});

    // Not naming the first piece: merged unchecked, left alone.
    fs::remove(FsPath(out + "/movie.avi"));
    fs::rename(FsPath(dir / "movie.avi"), FsPath(dir / "film.avi"));
    WriteBytes(dir / "movie.avi", content);
    ASSERT_EQ(Split().kind, runs::SplitOutcome::Kind::Done);
    WriteBytes(set + "/movie.sha256", std::string(64, '0') + "  film.001\n");
    FlipByte(Piece(1), 9);
    outcome = Merge(true);
    EXPECT_EQ(outcome.kind, runs::MergeOutcome::Kind::Done);
    EXPECT_EQ(ListNames(set), (std::set<std::string>{"movie.sha256", "other.sha256"}));
}

// A longer, older set in the folder: its pieces after this split's last are kept (answered
// No), and the merge, which would have joined them, refuses the set naming the first of them.
TEST_F(ManifestRunTest, StalePiecesKeptByTheSplitAreRefusedByTheMerge) {
    for (const char* name : {"movie.001", "movie.002", "movie.003", "movie.004", "movie.005"})
        WriteBytes(set + "/" + name, "an older set's piece");
    answers.answers = {true, true, true, false};  // three pieces replaced, the stale ones kept
    const runs::SplitOutcome split = Split();
    EXPECT_EQ(split.kind, runs::SplitOutcome::Kind::Done);
    EXPECT_EQ(ExtractFileName(split.stalePiece), "movie.004");
    EXPECT_EQ(answers.asked.back().ask, runs::Ask::StalePieces);

    answers.asked.clear();
    const std::set<std::string> before = ListNames(set);
    const runs::MergeOutcome merge = Merge(true);
    EXPECT_EQ(merge.kind, runs::MergeOutcome::Kind::PieceUnlisted);
    EXPECT_EQ(ExtractFileName(merge.path), "movie.004");
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(ListNames(set), before);
    EXPECT_TRUE(ListNames(out).empty());
}
