#include "platform/pace.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kolvi;

namespace {

// Blocks asked for before each call, when the calls take the given times.
std::vector<std::int32_t> Requests(const std::vector<std::int64_t>& callNs) {
    std::int64_t now = 0;
    std::size_t call = 0;
    bool started = false;
    CopyPace pace([&] {
        if (started) now += callNs[call++];
        started = !started;
        return now;
    });
    std::vector<std::int32_t> requests;
    for (std::size_t i = 0; i < callNs.size(); ++i) {
        requests.push_back(pace.Blocks());
        pace.Time([] { return 0; });
    }
    requests.push_back(pace.Blocks());
    return requests;
}

constexpr std::int64_t kMs = 1'000'000;

}  // namespace

TEST(CopyPace, GrowsWhileCallsAreQuickAndShrinksWhenOneIsSlow) {
    const struct {
        const char* what;
        std::vector<std::int64_t> callNs;
        std::vector<std::int32_t> requests;
    } cases[] = {
        {"quick calls double", {0, 1 * kMs, 9 * kMs}, {1, 2, 4, 8}},
        {"calls in the band keep their size",
         {0, 0, 10 * kMs, 50 * kMs, 30 * kMs},
         {1, 2, 4, 4, 4, 4}},
        {"a slow call halves", {0, 0, 0, 51 * kMs, 400 * kMs}, {1, 2, 4, 8, 4, 2}},
        {"never below one block", {900 * kMs, 900 * kMs}, {1, 1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(Requests(c.callNs), c.requests) << c.what;

    // A clone of a whole piece comes back at once: the request grows to its cap and stays.
    const std::vector<std::int32_t> quick = Requests(std::vector<std::int64_t>(20, 0));
    EXPECT_EQ(quick[11], CopyPace::kMaxBlocks);
    EXPECT_EQ(quick.back(), CopyPace::kMaxBlocks);
}
