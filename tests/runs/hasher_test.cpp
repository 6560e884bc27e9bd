#include "runs/Hasher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "pieceset/pieceset.h"
#include "platform/files.h"
#include "tests/support/TempDir.h"

using namespace kolvi;
using namespace kolvi::test;

namespace {

std::string HexOf(const std::string& bytes) {
    Sha256 sha;
    sha.Update(bytes.data(), bytes.size());
    return Sha256::Hex(sha.Final());
}

#ifndef _WIN32
// What sha256sum says of a file; empty when it is not there.
std::string Sha256sum(const TempDir& dir, const std::string& name) {
    if (Shell("cd '" + dir.Path() + "' && sha256sum '" + name + "' > sum.txt") != 0) return {};
    return ReadBytes(dir / "sum.txt").substr(0, 64);
}

std::size_t OpenDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}
#endif

// A split as the run layer does it: the kernel copies each piece, a call at a time, and
// every call's bytes go to the hasher while the copy goes on. The digests of the pieces.
std::vector<std::string> SplitHashing(Hasher& hasher, const std::string& source,
                                      const std::string& prefix, std::int64_t pieceSize) {
    File in = File::OpenRead(source);
    const std::int64_t size = in.Size();
    std::vector<char> buffer(kBlockSize);
    std::vector<std::string> digests;
    std::int64_t at = 0;
    for (int n = 1; at < size; ++n) {
        File piece = File::Create(prefix + PieceExt(n));
        hasher.BeginPiece();
        const std::int64_t end = std::min(size, at + pieceSize);
        while (at < end) {
            const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(end - at, 300001));
            const std::size_t got = piece.CopyFrom(in, wanted, buffer);
            hasher.Add(in, at, got);
            at += static_cast<std::int64_t>(got);
        }
        piece.Close();
        digests.push_back(Sha256::Hex(hasher.EndPiece()));
    }
    return digests;
}

}  // namespace

TEST(Hasher, HashesWhatACopyMovesWhileItMovesIt) {
    TempDir dir;
    const std::string bytes = RandomBytes(5 * 1024 * 1024 + 333, 7);
    WriteBytes(dir / "src.bin", bytes);
    Hasher hasher;
    const std::int64_t pieceSize = 1024 * 1024 + 3;
    const auto digests = SplitHashing(hasher, dir / "src.bin", dir / "src", pieceSize);
    ASSERT_EQ(digests.size(), 5u + 1u);
    for (std::size_t i = 0; i < digests.size(); ++i) {
        const std::string name = "src" + PieceExt(static_cast<int>(i + 1));
        EXPECT_EQ(digests[i], HexOf(bytes.substr(i * pieceSize, pieceSize))) << name;
#ifndef _WIN32
        const std::string theirs = Sha256sum(dir, name);
        if (!theirs.empty()) {
            EXPECT_EQ(digests[i], theirs) << name;
        }
#endif
    }
}

TEST(Hasher, ReadsThroughItsOwnHandleAndLetsGoAtTheEndOfThePiece) {
    TempDir dir;
    const std::string bytes = RandomBytes(3 * kBlockSize + 5, 8);
    WriteBytes(dir / "a", bytes);
    WriteBytes(dir / "b", "tail");
    Hasher hasher;
#ifndef _WIN32
    const std::size_t before = OpenDescriptors();
#endif
    hasher.BeginPiece();
    {
        // Closed at once, as a merge closes a piece it has copied: the ranges still count.
        File a = File::OpenRead(dir / "a");
        hasher.Add(a, 0, 1000);
        hasher.Add(a, 1000, bytes.size() - 1000);
        File b = File::OpenRead(dir / "b");
        hasher.Add(b, 0, 4);
    }
    EXPECT_EQ(Sha256::Hex(hasher.EndPiece()), HexOf(bytes + "tail"));
#ifndef _WIN32
    EXPECT_EQ(OpenDescriptors(), before);
#endif
    // An empty piece is the hash of no bytes; a range of none adds nothing.
    hasher.BeginPiece();
    File a = File::OpenRead(dir / "a");
    hasher.Add(a, 5, 0);
    EXPECT_EQ(Sha256::Hex(hasher.EndPiece()), HexOf(""));
    EXPECT_THROW(hasher.Add(a, 0, 1), std::logic_error);
    EXPECT_THROW(hasher.EndPiece(), std::logic_error);
}

TEST(Hasher, APieceLeftOpenIsDroppedByTheNext) {
    TempDir dir;
    const std::string bytes = RandomBytes(4 * kBlockSize, 9);
    WriteBytes(dir / "f", bytes);
    File f = File::OpenRead(dir / "f");
    Hasher hasher;
    hasher.BeginPiece();
    hasher.Add(f, 0, bytes.size());
    hasher.BeginPiece();
    hasher.Add(f, 7, 100);
    EXPECT_EQ(Sha256::Hex(hasher.EndPiece()), HexOf(bytes.substr(7, 100)));
}

TEST(Hasher, AFileCutShortFailsItsPieceAtEndPieceOnly) {
    TempDir dir;
    const std::string bytes = RandomBytes(3 * kBlockSize, 10);
    WriteBytes(dir / "f", bytes);
    // The file is cut short while its second block is about to be read.
    Hasher hasher([&](std::int64_t offset, std::size_t) {
        if (offset == kBlockSize) std::filesystem::resize_file(FsPath(dir / "f"), kBlockSize + 100);
    });
    File f = File::OpenRead(dir / "f");
    hasher.BeginPiece();
    hasher.Add(f, 0, bytes.size());
    try {
        hasher.EndPiece();
        ADD_FAILURE() << "no failure";
    } catch (const EHashShortRead& e) {
        EXPECT_EQ(e.End(), kBlockSize + 100);
    }
    // A range past the end of the file as it is, then the next piece as usual.
    hasher.BeginPiece();
    hasher.Add(f, kBlockSize, 200);
    hasher.Add(f, 0, 10);  // not hashed: the piece has failed already
    try {
        hasher.EndPiece();
        ADD_FAILURE() << "no failure";
    } catch (const EHashShortRead& e) {
        EXPECT_EQ(e.End(), kBlockSize + 100);
    }
    hasher.BeginPiece();
    hasher.Add(f, 0, 10);
    EXPECT_EQ(Sha256::Hex(hasher.EndPiece()), HexOf(bytes.substr(0, 10)));
}

TEST(Hasher, CancelStopsWithinABlockAndForGood) {
    TempDir dir;
    const std::string bytes = RandomBytes(8 * kBlockSize, 11);
    WriteBytes(dir / "f", bytes);
    std::promise<void> started;
    std::atomic<int> blocks{0};
    Hasher* self = nullptr;
    Hasher hasher([&](std::int64_t, std::size_t) {
        if (blocks++ == 0) {
            started.set_value();
            while (!self->Cancelled()) std::this_thread::yield();
        }
    });
    self = &hasher;
    File f = File::OpenRead(dir / "f");
    hasher.BeginPiece();
    hasher.Add(f, 0, bytes.size());
    started.get_future().wait();
    std::thread stopper([&] { hasher.Cancel(); });
    EXPECT_THROW(hasher.EndPiece(), EHashCancelled);
    stopper.join();
    EXPECT_EQ(blocks, 1);

    hasher.BeginPiece();
    hasher.Add(f, 0, 10);
    EXPECT_THROW(hasher.EndPiece(), EHashCancelled);
    EXPECT_EQ(blocks, 1);
}

TEST(Hasher, ACallerThatThrowsMidPieceStopsTheThreadCleanly) {
    TempDir dir;
    const std::string bytes = RandomBytes(8 * kBlockSize, 12);
    WriteBytes(dir / "f", bytes);
    std::promise<void> started;
    std::atomic<int> blocks{0};
#ifndef _WIN32
    const std::size_t before = OpenDescriptors();
#endif
    try {
        Hasher* self = nullptr;
        Hasher hasher([&](std::int64_t, std::size_t) {
            if (blocks++ == 0) {
                started.set_value();
                while (!self->Cancelled()) std::this_thread::yield();
            }
        });
        self = &hasher;
        // Declared after the hasher, so closed before it stops: the order a run's unwinding
        // takes when a piece's file lives in the loop and the hasher outside it.
        File f = File::OpenRead(dir / "f");
        hasher.BeginPiece();
        hasher.Add(f, 0, bytes.size());
        started.get_future().wait();
        throw std::runtime_error("the copy failed");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the copy failed");
    }
    EXPECT_EQ(blocks, 1);
#ifndef _WIN32
    EXPECT_EQ(OpenDescriptors(), before);
#endif
}
