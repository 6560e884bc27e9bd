/*
 * Checks the manifest layer by itself: where a set's manifest lies, that what WriteManifest writes
 * ReadManifest reads back and sha256sum accepts, which texts ParseManifest takes and which it
 * reports as damaged with a line and a fault, how ReadManifest treats a path that holds no usable
 * manifest, what WriteManifest refuses and leaves untouched, how CheckSetAgainstManifest compares
 * the pieces on disk with a list, and how FindEntry matches names. MakePieces writes each piece
 * holding its own name, so each expected digest is simply the digest of that name. The PrintTo
 * overloads make a failed comparison show the parsed content. Tests that run sha256sum are built
 * only off Windows, and they skip where the tool is missing.
 */
#include "runs/Manifest.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "pieceset/pieceset.h"
#include "platform/errors.h"
#include "tests/support/TempDir.h"

using namespace kolvi;
using namespace kolvi::test;

namespace kolvi {
// Readable failures: what was read, not the variant's bytes.
void PrintTo(const ManifestContent& content, std::ostream* out) {
    // A variant holds exactly one alternative, so at most one of these branches writes anything.
    if (std::holds_alternative<ManifestNotThere>(content)) *out << "not there";
    if (auto* d = std::get_if<ManifestDamaged>(&content))
        *out << "damaged at line " << d->line << ": " << Describe(d->fault);
    if (auto* entries = std::get_if<ManifestEntries>(&content))
        for (const ManifestEntry& e : *entries) *out << Sha256::Hex(e.digest) << " [" << e.name << "] ";
}
void PrintTo(const SetCheck& check, std::ostream* out) {
    *out << static_cast<int>(check.problem) << " " << check.name;
}
}  // namespace kolvi

namespace {

// Digest of a string in one call, used to build the entries a manifest is expected to hold.
Sha256Digest DigestOf(const std::string& bytes) {
    Sha256 sha;
    sha.Update(bytes.data(), bytes.size());
    return sha.Final();
}

// Pieces base.001 ... in dir, each holding its own name, and their manifest entries.
ManifestEntries MakePieces(const TempDir& dir, const std::string& base, int count) {
    ManifestEntries entries;
    // Numbering starts at 1, so base movie with count 3 gives movie.001, movie.002 and movie.003,
    // each holding its own name as its bytes.
    for (int n = 1; n <= count; ++n) {
        const std::string name = base + PieceExt(n);
        WriteBytes(dir / name, name);
        entries.push_back({name, DigestOf(name)});
    }
    return entries;
}

// Two blanks between digest and name give the plain line; the parse cases below reject a single
// blank or a tab.
std::string Line(const std::string& hex, const std::string& name) { return hex + "  " + name; }

// Sixty-four hex digits, the length of a SHA-256 digest written in hex.
const std::string kHexA(64, 'a');

}  // namespace

TEST(Manifest, PathLiesBesideThePiecesLikeTheRecord) {
    // Only the last extension is replaced, so movie.tar.002 keeps movie.tar; a name without an
    // extension gets .sha256 appended, and a dot in a folder name, as in /out.d, is not taken for
    // one.
    EXPECT_EQ(ManifestPath("movie.001"), "movie.sha256");
#ifdef _WIN32
    EXPECT_EQ(ManifestPath("D:\\out\\movie.tar.002"), "D:\\out\\movie.tar.sha256");
#else
    EXPECT_EQ(ManifestPath("/out/movie.tar.002"), "/out/movie.tar.sha256");
    EXPECT_EQ(ManifestPath("/out.d/movie"), "/out.d/movie.sha256");
#endif
}

TEST(Manifest, WrittenWholeAndReadBack) {
    TempDir dir;
    ManifestEntries entries = MakePieces(dir, "movie", 3);
#ifndef _WIN32
    // Names sha256sum escapes, as a Linux file name may hold them.
    for (const std::string name : {"we\\ird.004", "new\nline.005", "car\rriage.006"}) {
        // These names hold a backslash, a newline and a carriage return, so reading them back
        // unchanged shows that the writer escapes them and the reader undoes the escaping.
        WriteBytes(dir / name, name);
        entries.push_back({name, DigestOf(name)});
    }
#endif
    WriteManifest(dir / "movie.sha256", entries);
    EXPECT_EQ(ReadManifest(dir / "movie.sha256"), ManifestContent(entries));
    // The first line is 64 hex digits, two blanks, the nine bytes of movie.001 and a newline: 64 +
    // 2 + 9 + 1 = 76 bytes.
    EXPECT_EQ(ReadBytes(dir / "movie.sha256").substr(0, 64 + 2 + 9 + 1),
              Sha256::Hex(entries[0].digest) + "  movie.001\n");
#ifndef _WIN32
    // Skipped rather than failed where sha256sum is missing; the round trip above has already been
    // checked by then.
    if (Shell("command -v sha256sum >/dev/null") != 0) GTEST_SKIP() << "no sha256sum here";
    EXPECT_EQ(Shell("cd '" + dir.Path() + "' && sha256sum --strict --quiet -c movie.sha256"), 0);
    WriteBytes(dir / "movie.002", "flipped");
    // With --status sha256sum prints nothing, so only its exit code shows that movie.002 no longer
    // matches its line.
    EXPECT_NE(Shell("cd '" + dir.Path() + "' && sha256sum --status -c movie.sha256"), 0);
#endif
}

#ifndef _WIN32
TEST(Manifest, ReadsWhatSha256sumWrites) {
    if (Shell("command -v sha256sum >/dev/null") != 0) GTEST_SKIP() << "no sha256sum here";
    TempDir dir;
    ManifestEntries entries = MakePieces(dir, "文件", 2);
    WriteBytes(dir / "back\\slash.003", "x");
    entries.push_back({"back\\slash.003", DigestOf("x")});
    // The same three files are listed twice, in text mode in t.sha256 and with -b in b.sha256;
    // both must parse to the same entries, including the backslash name that sha256sum writes on
    // an escaped line.
    ASSERT_EQ(Shell("cd '" + dir.Path() + "' && sha256sum 文件.001 文件.002 'back\\slash.003' > t.sha256"
                    " && sha256sum -b 文件.001 文件.002 'back\\slash.003' > b.sha256"), 0);
    EXPECT_EQ(ReadManifest(dir / "t.sha256"), ManifestContent(entries));
    EXPECT_EQ(ReadManifest(dir / "b.sha256"), ManifestContent(entries));  // binary-mode marks
}
#endif

TEST(Manifest, AcceptsTheFormsOfTheFormatAndNothingElse) {
    // A digest of 32 bytes of 0xaa, which is what the 64 digits of kHexA, in either case, parse
    // to.
    const Sha256Digest a = *[] {
        static Sha256Digest d;
        d.fill(0xaa);
        return &d;
    }();
    struct Case {
        std::string text;
        ManifestContent expected;
    };
    const ManifestEntries one{{"a.001", a}}, two{{"a.001", a}, {"a.002", a}};
    const std::string hexA = kHexA, upper(64, 'A');
    const Case cases[] = {
        {Line(hexA, "a.001") + "\n", one},
        {Line(upper, "a.001") + "\n", one},                                   // uppercase hex
        {hexA + " *a.001\n", one},                                            // binary-mode mark
        {Line(hexA, "a.001") + "\r\n" + Line(hexA, "a.002") + "\r\n", two},   // CR LF
        {Line(hexA, "a.001") + "\n" + Line(hexA, "a.002"), two},              // no last LF
        {"\\" + Line(hexA, "a.001") + "\n", one},                             // escaped, no escape in it
        {Line(hexA, "a b.001"), ManifestEntries{{"a b.001", a}}},             // blanks belong to the name
        // Damaged: where and why.
        {"", ManifestDamaged{0, ManifestFault::Empty}},
        {"\n", ManifestDamaged{1, ManifestFault::BadLine}},
        {Line(hexA, "a.001") + "\n\n", ManifestDamaged{2, ManifestFault::BadLine}},
        {Line(hexA, "a.001") + "\n" + Line(hexA.substr(1), "a.002"),
         ManifestDamaged{2, ManifestFault::DigestLength}},
        {Line(hexA + "a", "a.001"), ManifestDamaged{1, ManifestFault::DigestLength}},
        {hexA + " a.001", ManifestDamaged{1, ManifestFault::BadLine}},        // one blank
        {hexA + "\ta.001", ManifestDamaged{1, ManifestFault::BadLine}},
        {hexA + "  ", ManifestDamaged{1, ManifestFault::BadLine}},            // no name
        {hexA, ManifestDamaged{1, ManifestFault::BadLine}},
        {" " + Line(hexA, "a.001"), ManifestDamaged{1, ManifestFault::BadLine}},
        {"SHA256 (a.001) = " + hexA, ManifestDamaged{1, ManifestFault::BadLine}},  // BSD style
        {Line(std::string(63, 'a') + "g", "a.001"), ManifestDamaged{1, ManifestFault::BadLine}},
        {Line(hexA, std::string("a\0b", 3)), ManifestDamaged{1, ManifestFault::BadLine}},
        {"\\" + Line(hexA, "a\\x.001"), ManifestDamaged{1, ManifestFault::BadLine}},  // bad escape
        {Line(hexA, "sub/a.001"), ManifestDamaged{1, ManifestFault::NameWithFolder}},
        {Line(hexA, "/a.001"), ManifestDamaged{1, ManifestFault::NameWithFolder}},
        {Line(hexA, ".."), ManifestDamaged{1, ManifestFault::NameWithFolder}},
        {Line(hexA, "a.001") + "\n" + Line(upper, "a.001"),
         ManifestDamaged{2, ManifestFault::DuplicateName}},
        {std::string(kManifestSizeLimit + 1, 'a'), ManifestDamaged{0, ManifestFault::TooLarge}},
    };
    // At most 100 bytes of a failing text are shown, since the size-limit case is longer than
    // kManifestSizeLimit.
    for (const Case& c : cases)
        EXPECT_EQ(ParseManifest(c.text), c.expected) << "text: " << c.text.substr(0, 100);
}

TEST(Manifest, AFileThatIsNoManifestIsNotThereOrDamagedNeverAFailure) {
    TempDir dir;
    // A missing file and a folder at that name both read as not there, not as damaged.
    EXPECT_EQ(ReadManifest(dir / "none.sha256"), ManifestContent(ManifestNotThere{}));
    std::filesystem::create_directory(FsPath(dir / "folder.sha256"));
    EXPECT_EQ(ReadManifest(dir / "folder.sha256"), ManifestContent(ManifestNotThere{}));
    WriteBytes(dir / "big.sha256", std::string(kManifestSizeLimit + 1, '\n'));
    EXPECT_EQ(ReadManifest(dir / "big.sha256"), ManifestContent(ManifestDamaged{0, ManifestFault::TooLarge}));
    WriteBytes(dir / "bad.sha256", Line(kHexA, "a.001") + "\nrubbish\n");
    EXPECT_EQ(ReadManifest(dir / "bad.sha256"), ManifestContent(ManifestDamaged{2, ManifestFault::BadLine}));
#ifndef _WIN32
    // mkfifo returns 0 on success; opening the FIFO for reading with no writer would block, so the
    // test would hang here if ReadManifest opened it.
    ASSERT_EQ(::mkfifo((dir / "fifo.sha256").c_str(), 0666), 0);  // never opened, never hangs
    EXPECT_EQ(ReadManifest(dir / "fifo.sha256"),
              ManifestContent(ManifestDamaged{0, ManifestFault::Unreadable}));
#endif
}

TEST(Manifest, WritingRefusesNamesThatWouldNotReadBackAndKeepsWhatItMustNotTouch) {
    TempDir dir;
    const ManifestEntries entries = MakePieces(dir, "m", 1);
    // Each of these three is refused with invalid_argument before any file is created: a name with
    // a folder, an empty name, and the same entry twice.
    EXPECT_THROW(WriteManifest(dir / "m.sha256", {{"sub/m.001", {}}}), std::invalid_argument);
    EXPECT_THROW(WriteManifest(dir / "m.sha256", {{"", {}}}), std::invalid_argument);
    EXPECT_THROW(WriteManifest(dir / "m.sha256", {entries[0], entries[0]}), std::invalid_argument);
    EXPECT_FALSE(FileExists(dir / "m.sha256"));

    WriteBytes(dir / "m.sha256", "old");
    MakeReadOnly(dir / "m.sha256");
    // Writing over a read-only manifest throws EInOutError, and here the old bytes stay whole.
    EXPECT_THROW(WriteManifest(dir / "m.sha256", entries), EInOutError);
    EXPECT_EQ(ReadBytes(dir / "m.sha256"), "old");
    // The third argument gives the stat of a file that must not be touched; when the target is
    // that very file the call throws, and m.001 keeps its bytes.
    EXPECT_THROW(WriteManifest(dir / "m.001", entries, {*StatFile(dir / "m.001")}), EInOutError);
    EXPECT_EQ(ReadBytes(dir / "m.001"), "m.001");
    // No temporary or partial file is left beside the two after either failure.
    EXPECT_EQ(ListNames(dir.Path()), (std::set<std::string>{"m.001", "m.sha256"}));
#ifndef _WIN32
    // A link at the name is replaced, its target untouched.
    std::filesystem::create_symlink(dir / "m.001", dir / "n.sha256");
    WriteManifest(dir / "n.sha256", entries);
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "n.sha256"));
    EXPECT_EQ(ReadBytes(dir / "m.001"), "m.001");
    EXPECT_EQ(ReadManifest(dir / "n.sha256"), ManifestContent(entries));
#endif
}

TEST(Manifest, TheSetOnDiskIsCheckedAgainstTheListBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        int pieces;            // movie.001 ... on disk
        std::vector<int> gone;  // of those, removed again
        std::vector<int> unlisted;
        int listed;            // movie.001 ... listed, less unlisted
        SetCheck expected;
    };
    // A default SetCheck means no problem. A gap in the numbering is reported as Missing even when
    // the list skips that number too, and only a wholly absent first entry is FirstNotListed.
    const Case cases[] = {
        {"all fine", 4, {}, {}, 4, {}},
        {"missing middle piece", 4, {2}, {}, 4, {SetProblem::Missing, "movie.002"}},
        {"missing last piece", 3, {}, {}, 4, {SetProblem::Missing, "movie.004"}},
        {"stale continuation", 5, {}, {}, 4, {SetProblem::Unlisted, "movie.005"}},
        {"gap in the list", 4, {}, {3}, 4, {SetProblem::Unlisted, "movie.003"}},
        {"gap in list and disk", 4, {3}, {3}, 4, {SetProblem::Missing, "movie.003"}},
        {"first piece not named", 2, {}, {1}, 2, {SetProblem::FirstNotListed, "movie.001"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Pieces are made for the longer of disk and list, so every listed entry has a real
        // digest; those past c.pieces are then removed, e.g. missing last piece makes four and
        // removes movie.004.
        ManifestEntries all = MakePieces(dir, "movie", std::max(c.pieces, c.listed));
        for (int n = c.pieces + 1; n <= c.listed; ++n) std::filesystem::remove(FsPath(dir / all[n - 1].name));
        for (int n : c.gone) std::filesystem::remove(FsPath(dir / all[n - 1].name));
        ManifestEntries listed;
        // Numbers in unlisted are skipped: gap in the list lists 1, 2 and 4 while 1 to 4 lie on
        // disk, so movie.003 is reported Unlisted.
        for (int n = 1; n <= c.listed; ++n)
            if (std::find(c.unlisted.begin(), c.unlisted.end(), n) == c.unlisted.end())
                listed.push_back(all[n - 1]);
        listed.push_back({"movie.avi", {}});  // a name of no piece: not the set's business
        EXPECT_EQ(CheckSetAgainstManifest(dir / "movie.001", listed), c.expected) << c.what;
    }
}

TEST(Manifest, EntriesAreFoundByTheNamesTheFileSystemMatches) {
    const ManifestEntries entries{{"Movie.001", {}}};
    // Names match as the platform's file system does: exactly off Windows, and ignoring case on
    // Windows.
    EXPECT_NE(FindEntry(entries, "Movie.001"), nullptr);
    EXPECT_EQ(FindEntry(entries, "Movie.002"), nullptr);
#ifdef _WIN32
    EXPECT_NE(FindEntry(entries, "MOVIE.001"), nullptr);
#else
    EXPECT_EQ(FindEntry(entries, "MOVIE.001"), nullptr);
#endif
}
