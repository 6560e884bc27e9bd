#pragma once
// How much of a file one copy call hands the kernel.
#include <chrono>
#include <cstdint>
#include <functional>

namespace kolvi {

// Monotonic time in nanoseconds.
using Clock = std::function<std::int64_t()>;
std::int64_t SteadyNanoseconds();

// Whole blocks per call, adapted to how long calls take. A clone or a copy inside the page
// cache comes back at once, so requests double until one call takes a whole piece (each
// call has a cost of its own, and a clone of many small ranges costs far more than one of
// the whole); a call that took long halves the next request, so that where bytes really
// travel (a slow disk, the buffer fallback) the bar still moves several times a second.
class CopyPace {
  public:
    static constexpr std::int64_t kFastNs = 10'000'000;
    static constexpr std::int64_t kSlowNs = 50'000'000;
    static constexpr std::int32_t kMaxBlocks = 2048;

    explicit CopyPace(Clock clock = SteadyNanoseconds) : clock_(std::move(clock)) {}

    std::int32_t Blocks() const { return blocks_; }

    // Runs one copy call and adapts the next request to how long it took.
    template <typename Call>
    auto Time(Call&& call) {
        const std::int64_t start = clock_();
        auto result = call();
        Took(clock_() - start);
        return result;
    }

  private:
    void Took(std::int64_t ns) {
        if (ns < kFastNs && blocks_ < kMaxBlocks)
            blocks_ *= 2;
        else if (ns > kSlowNs && blocks_ > 1)
            blocks_ /= 2;
    }

    Clock clock_;
    std::int32_t blocks_ = 1;
};

}  // namespace kolvi
