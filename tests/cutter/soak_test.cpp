// Many split and merge cycles in one window: every result byte for byte, no file
// descriptor left open, no memory growth.
#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <random>

#include "cutter/Texts.h"
#include "tests/support/FormFixture.h"

using namespace kolvi;
using namespace kolvi::test;
namespace fs = std::filesystem;

namespace {

using SoakTest = FormFixture;

#ifdef _WIN32
// On Windows the process handle count is the figure compared across cycles.
int OpenDescriptors() {
    DWORD count = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &count);
    return static_cast<int>(count);
}

// Working set size, converted from bytes to KiB.
long ResidentKiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<long>(counters.WorkingSetSize / 1024);
}
#else
// Counts the entries of /proc/self/fd while iterating it; the iterator's own descriptor is
// included in every call alike, so counts compare.
int OpenDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// The second field of /proc/self/statm is resident pages, multiplied here by the page size in KiB.
long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}
#endif

}  // namespace

TEST_F(SoakTest, TwoHundredCyclesOfRandomSizes) {
    std::mt19937 random(20261215);
    // Baseline taken before any cycle; each cycle must end with the same count.
    const int descriptors = OpenDescriptors();
    long residentAfterWarmUp = 0;
    for (int cycle = 0; cycle < 200; ++cycle) {
        const std::int64_t size = std::uniform_int_distribution<std::int64_t>(1, 1200000)(random);
        // Smallest piece size that keeps the count at or under 999, ceil(size / 999). For example,
        // 1200000 gives 1202, and 1200000 / 1202 rounds up to 999 pieces.
        const std::int64_t minPiece = std::max<std::int64_t>(1, (size + 998) / 999);
        const std::int64_t piece =
            std::uniform_int_distribution<std::int64_t>(minPiece, size + 1000)(random);
        const std::string content = RandomBytes(static_cast<std::size_t>(size), cycle);
        const std::string source = dir / "src.dat";
        WriteBytes(source, content);

        SwitchPage(0);
        Type(form->Edit1, "");
        PrepareSplit(source, std::to_string(piece), 2, dir / "pieces");
        // From 100 pieces on the split asks first, and the queued Yes lets it go on.
        if ((size + piece - 1) / piece >= 100) dialogs.Answer(MsgAnswer::Yes);
        Click(form->Button3);
        // back() is checked because the piece-count question may come before the done box.
        ASSERT_EQ(dialogs.Take().back(), texts::kSplitDone) << size << "/" << piece;

        SwitchPage(1);
        Type(form->Edit3, "");
        Type(form->Edit3, dir / "pieces/src.001");
        Type(form->Edit6, dir / "joined");
        // Alternates merging with and without deleting the pieces.
        Tick(cycle % 2 == 0);
        Click(form->Button6);
        ASSERT_EQ(dialogs.Take(), std::vector<std::string>{texts::kMergeDone});
        ASSERT_EQ(ReadBytes(dir / "joined/src.dat"), content) << size << "/" << piece;
        fs::remove_all(dir / "pieces");
        fs::remove_all(dir / "joined");

        EXPECT_EQ(OpenDescriptors(), descriptors) << "cycle " << cycle;
        // Memory is sampled after twenty warm-up cycles, so one-time allocations do not count;
        // growth over the remaining cycles must stay under 4096 KiB.
        if (cycle == 20) residentAfterWarmUp = ResidentKiB();
    }
#ifndef __SANITIZE_ADDRESS__  // its quarantine holds freed memory; LeakSanitizer checks instead
    EXPECT_LT(ResidentKiB() - residentAfterWarmUp, 4096) << "memory grew over the cycles";
#endif
}
