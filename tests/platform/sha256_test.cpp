/*
 * Checks Sha256 against fixed digests, against chunked input, against reuse after Final and after
 * a move, and against the system's sha256sum tool.
 */
#include "platform/sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDir.h"

using namespace kolvi;
using namespace kolvi::test;

namespace {

std::string HexOf(const std::string& bytes) {
    Sha256 sha;
    sha.Update(bytes.data(), bytes.size());
    return Sha256::Hex(sha.Final());
}

}  // namespace

TEST(Sha256, KnownVectors) {
    EXPECT_EQ(HexOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(HexOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(HexOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");

    // A million 'a' in pieces that straddle the 64-byte blocks.
    Sha256 sha;
    // Each chunk is 999 bytes, which is not a multiple of 64, so the chunks cross block boundaries
    // at shifting offsets.
    const std::string chunk(999, 'a');
    std::size_t left = 1000000;
    // 1001 full chunks make 999,999 bytes, so left is 1 when the loop ends and one last byte is
    // added.
    for (; left >= chunk.size(); left -= chunk.size()) sha.Update(chunk.data(), chunk.size());
    sha.Update(chunk.data(), left);
    EXPECT_EQ(Sha256::Hex(sha.Final()),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, FinalStartsOverAndMovesKeepTheState) {
    Sha256 sha;
    sha.Update("ab", 2);
    Sha256 moved = std::move(sha);
    moved.Update("c", 1);
    const Sha256Digest abc = moved.Final();
    EXPECT_EQ(Sha256::Hex(abc), HexOf("abc"));
    // Final resets the state, so a second Final with nothing added in between gives the empty
    // digest.
    EXPECT_EQ(Sha256::Hex(moved.Final()), HexOf(""));  // nothing given since
    moved.Update("abc", 3);
    EXPECT_EQ(moved.Final(), abc);
    // A null pointer with zero length adds nothing.
    moved.Update(nullptr, 0);
    EXPECT_EQ(Sha256::Hex(moved.Final()), HexOf(""));
}

#ifndef _WIN32
TEST(Sha256, AgreesWithSha256sum) {
    if (Shell("command -v sha256sum >/dev/null") != 0) GTEST_SKIP() << "no sha256sum here";
    TempDir dir;
    // The size of 3 MiB plus 17 bytes ends partway through a 64-byte block.
    const std::string bytes = RandomBytes(3 * 1024 * 1024 + 17, 21);
    WriteBytes(dir / "f", bytes);
    ASSERT_EQ(Shell("sha256sum '" + (dir / "f") + "' > '" + (dir / "sum") + "'"), 0);
    // sha256sum prints the 64 hex digits first and then the file name, so only that prefix is
    // compared.
    EXPECT_EQ(ReadBytes(dir / "sum").substr(0, 64), HexOf(bytes));
}
#endif
