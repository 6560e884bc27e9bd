// The split page's figures: size display, unit cycle, piece size and count.
#include <QFontMetrics>
#include <filesystem>

#include "cutter/Texts.h"
#include "tests/support/FormFixture.h"

using namespace kolvi;
using namespace kolvi::test;

namespace {

using SplitPageTest = FormFixture;

// Creates an empty file and then extends it to the requested length with
// std::filesystem::resize_file, so the 3 GiB cases need no written data where the file system
// keeps sparse files; the returned path is what the tests type into the source field.
std::string Sized(const TempDir& dir, const std::string& name, std::int64_t size) {
    std::string path = dir / name;
    WriteBytes(path, "");
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));  // sparse
    return path;
}

}  // namespace

// Each case types a new path into Edit1, and the name carries the size, so every case is a real
// change of the field. The cases show how the figure is chosen: under 1024 bytes it is whole
// bytes, under 1048576 it is KB with two decimals, and otherwise it is MB. Hundredths round half
// to even, so 1152 / 1024 = 1.125 gives 112.5 hundredths, which becomes 112 and shows as "1.12".
// The byte count picks the unit, so 1048575 stays in KB and shows as "1024.00".
TEST_F(SplitPageTest, SizeDisplay) {
    const struct {
        std::int64_t size;
        const char* number;
        const char* unit;
    } cases[] = {
        {0, "0", "B"},
        {1023, "1023", "B"},
        {1024, "1.00", "KB"},
        {1152, "1.12", "KB"},  // 112.5 goes to the even 112
        {1408, "1.38", "KB"},  // 137.5 goes to the even 138
        {1048570, "1023.99", "KB"},
        {1048575, "1024.00", "KB"},
        {1048576, "1.00", "MB"},
        {1179648, "1.12", "MB"},
        {1572864, "1.50", "MB"},
        {3LL << 30, "3072.00", "MB"},  // over 2 GiB
    };
    for (const auto& c : cases) {
        Type(form->Edit1, Sized(dir, "f" + std::to_string(c.size), c.size));
        EXPECT_EQ(Text(form->Label2), c.number) << c.size;
        EXPECT_EQ(Text(form->Label3), c.unit) << c.size;
        // The unit stands at its place, or after a figure too wide for the room before it,
        // and still on the page.
        const QLabel* figure = form->Label2;
        // The figure's right edge is the label's x plus the pixel advance of its text in the
        // label's own font; the unit label must start beyond that edge.
        const int figureRight =
            figure->x() + QFontMetrics(figure->font()).horizontalAdvance(figure->text());
        EXPECT_GT(form->Label3->x(), figureRight) << c.size;
        // Figures of at most four characters, such as "1023" or "1.00", leave the unit at x 288;
        // wider ones such as "1023.99" may push it further right.
        if (std::string(c.number).size() <= 4) {
            EXPECT_EQ(form->Label3->x(), 288) << c.size;
        }
        // However far the unit is pushed, it must end at least 4 pixels inside the page control.
        EXPECT_LE(form->Label3->x() + form->Label3->width(), form->PageControl1->width() - 4)
            << c.size;
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

// The unit index is the unit-click count modulo 3: 0 is MB (1048576), 1 is KB (1024) and 2 is B.
// PieceSize is the typed number times that factor, truncated toward zero, so "1.5" KB gives 1536
// and "10.9" B gives 10. The count is the source size divided by the piece size, rounded up, so 10
// / 4 gives 3. With 3 GiB in 1-byte pieces the count reaches 3221225472, which is past the 32-bit
// range.
TEST_F(SplitPageTest, PieceSizeAndCount) {
    const struct {
        int unit;
        const char* text;
        std::int64_t sourceSize;
        std::int32_t pieceSize;
        const char* count;
    } cases[] = {
        {0, "1", 1048576, 1048576, "1"},
        {0, "1", 1048577, 1048576, "2"},
        {1, "1.5", 3072, 1536, "2"},
        {2, "10.9", 100, 10, "10"},
        {2, "4", 10, 4, "3"},
        {2, "5", 10, 5, "2"},
        {2, "10", 10, 10, "1"},
        {2, "7", 0, 7, ""},  // an empty source has no pieces
        {0, "2047", 3LL << 30, 2047 * 1048576, "2"},
        {2, "1", 3LL << 30, 1, "3221225472"},
    };
    for (const auto& c : cases) {
        Renew();
        PrepareSplit(Sized(dir, "src", c.sourceSize), c.text, c.unit);
        // 2047 MB is 2146435072 bytes, which still fits in int32; 2048 MB is refused in
        // RefusedEntries.
        EXPECT_EQ(form->PieceSize, c.pieceSize) << c.text;
        EXPECT_EQ(Text(form->Label7), c.count) << c.text;
        EXPECT_TRUE(dialogs.shown.empty());
    }
}

// A 3 MB source with "2" in MB gives 2 pieces. Each Button7 press moves the unit MB → KB → B → MB
// and recomputes from the same typed "2": 2048-byte pieces give 3145728 / 2048 = 1536, and 2-byte
// pieces give 1572864. The fourth press shows that the cycle repeats.
TEST_F(SplitPageTest, UnitCycleRecomputesFromTheSameNumber) {
    PrepareSplit(Sized(dir, "src", 3 * 1048576), "2", 0);
    EXPECT_EQ(Text(form->Label7), "2");
    const std::tuple<const char*, std::int32_t, const char*> presses[] = {
        {"KB", 2048, "1536"}, {"B", 2, "1572864"}, {"MB", 2097152, "2"}, {"KB", 2048, "1536"}};
    for (auto [unit, pieceSize, count] : presses) {
        Click(form->Button7);
        EXPECT_EQ(Text(form->Label6), unit);
        EXPECT_EQ(form->PieceSize, pieceSize);
        EXPECT_EQ(Text(form->Label7), count);
    }
}

TEST_F(SplitPageTest, RefusedEntries) {
    PrepareSplit(Sized(dir, "src", 100), "10", 2);
    ASSERT_EQ(form->PieceSize, 10);

    // Refused and cleared: "容量无效", the field emptied, no count, PieceSize kept.
    for (auto [unit, text] : {std::pair{2, "0.5"}, {0, "2048"}, {2, "abc"}, {2, "1,5"}}) {
        while (form->UnitClicks % 3 != unit) Click(form->Button7);
        // A valid "10" goes in first, so each refused entry is a change from a known good state
        // whose PieceSize is recorded in before.
        Type(form->Edit5, "10");
        dialogs.shown.clear();
        int before = form->PieceSize;
        // "0.5" in bytes is below one byte, and "2048" MB is 2147483648 bytes, one past the int32
        // maximum. "abc" and "1,5" are not numbers, since StrToFloat refuses a comma.
        Type(form->Edit5, text);
        EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kInvalidSize}) << text;
        EXPECT_EQ(Text(form->Edit5), "") << text;
        EXPECT_EQ(Text(form->Label7), "") << text;
        EXPECT_EQ(form->PieceSize, before) << text;
    }

    // Negative: refused, but the field and the figures stay.
    while (form->UnitClicks % 3 != 2) Click(form->Button7);
    Type(form->Edit5, "10");
    dialogs.shown.clear();
    // "-2" parses as a number but is refused. Unlike the refusals above, it leaves the text in
    // place and keeps the count of 100 / 10 = 10.
    Type(form->Edit5, "-2");
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kInvalidSize});
    EXPECT_EQ(Text(form->Edit5), "-2");
    EXPECT_EQ(Text(form->Label7), "10");
    EXPECT_EQ(form->PieceSize, 10);

    // Zero: no message, no count, PieceSize kept.
    for (const char* zero : {"0", "0.0"}) {
        // Zero is neither refused nor used: the count empties, no box appears and PieceSize keeps
        // its 10.
        Type(form->Edit5, zero);
        EXPECT_EQ(Text(form->Label7), "");
        EXPECT_EQ(form->PieceSize, 10);
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

// With no source, and then with a path that does not exist, a piece size yields no count.
// PieceSize stays at its start value 0, and no box complains about the missing file.
TEST_F(SplitPageTest, WithoutASourceAPieceSizeShowsNothing) {
    Type(form->Edit5, "5");
    Type(form->Edit1, dir / "missing");
    Type(form->Edit5, "7");
    EXPECT_EQ(Text(form->Label7), "");
    EXPECT_EQ(form->PieceSize, 0);
    EXPECT_EQ(Text(form->Label2), "");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(SplitPageTest, NewSourceWhileTheEntryIsNegativeKeepsTheOldFigures) {
    PrepareSplit(Sized(dir, "a", 100), "10", 2);
    Type(form->Edit5, "-2");
    dialogs.shown.clear();
    // The new source's size is shown (2048 bytes as "2.00" KB), but the recompute meets the
    // negative entry again and refuses it, so the count and PieceSize from the 100-byte source
    // remain.
    Type(form->Edit1, Sized(dir, "b", 2048));
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kInvalidSize});
    EXPECT_EQ(Text(form->Label7), "10");
    EXPECT_EQ(form->PieceSize, 10);
    EXPECT_EQ(Text(form->Label2), "2.00");
    EXPECT_EQ(Text(form->Label3), "KB");
}

TEST_F(SplitPageTest, OpenButtonRecomputesAndResetsTheBarEvenForTheSameFile) {
    const std::string source = Sized(dir, "src", 100);
    PrepareSplit(source, "10", 2);
    // The file grows to 200 bytes after PrepareSplit, so choosing the same path again must give
    // 200 / 10 = 20 pieces, a size of "200" and a bar reset to 0.
    std::filesystem::resize_file(source, 200);
    form->ProgressBar1->setValue(10000);
    dialogs.Choose(source);
    Click(form->Button1);
    EXPECT_EQ(Text(form->Label7), "20");
    EXPECT_EQ(Text(form->Label2), "200");
    EXPECT_EQ(Bar(), 0);

    form->ProgressBar1->setValue(10000);
    // Cancelling the dialog changes nothing: the bar keeps 10000 and the source field keeps its
    // path.
    dialogs.Choose(std::nullopt);
    Click(form->Button1);
    EXPECT_EQ(Bar(), 10000);
    EXPECT_EQ(Text(form->Edit1), source);
}

TEST_F(SplitPageTest, SaveFolderFollowsTheSourcePathAndEdit6) {
    const std::string path = "/ab/c";
    std::string typed;
    // Typed one character at a time, Edit4 follows everything up to and including the last '/':
    // "/a" gives "/", and "/ab/" and "/ab/c" give "/ab/".
    for (char c : path) {
        typed += c;
        Type(form->Edit1, typed);
        EXPECT_EQ(Text(form->Edit4), typed.substr(0, typed.rfind('/') + 1));
    }
    // With the source field empty, any change of the merge page's save folder empties
    // the split page's save folder and count.
    PrepareSplit(Sized(dir, "src", 100), "10", 2, "/elsewhere");
    // While a source is present, a change of Edit6 leaves Edit4 on the source's folder and leaves
    // the count alone.
    Type(form->Edit6, "/x");
    EXPECT_EQ(Text(form->Edit4), dir.Path() + "/");
    EXPECT_EQ(Text(form->Label7), "10");
    // Edit1 is emptied and Edit4 is given a hand-typed folder, so the Edit6 change that follows is
    // the only cause of both fields emptying.
    Type(form->Edit1, "");
    Type(form->Edit4, "/typed");
    Type(form->Edit6, "/y");
    EXPECT_EQ(Text(form->Edit4), "");
    EXPECT_EQ(Text(form->Label7), "");
}
