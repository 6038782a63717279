#include "runner/selection/shuffle.hpp"

#include <utility>

namespace tov {
namespace {

constexpr std::uint64_t golden_gamma = 0x9E3779B97F4A7C15;

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t value = (state_ += golden_gamma);
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EB;
    return value ^ (value >> 31);
  }

  // A number below `bound`, each equally likely: numbers from the short
  // range at the bottom that would favour some remainders are drawn again.
  std::uint64_t below(std::uint64_t bound) {
    const std::uint64_t threshold = (0 - bound) % bound;
    for (;;) {
      const std::uint64_t value = next();
      if (value >= threshold) return value % bound;
    }
  }

 private:
  std::uint64_t state_;
};

}  // namespace

std::vector<SelectedCheck> shuffled(std::vector<SelectedCheck> checks, std::uint64_t seed) {
  SplitMix64 numbers(seed);
  for (std::size_t index = checks.size(); index > 1; --index) {
    std::swap(checks[index - 1], checks[numbers.below(index)]);
  }
  return checks;
}

// The generator's state steps by the same constant each number, so the
// n-th number is had without drawing those before it.
std::uint64_t repetition_seed(std::uint64_t first, std::size_t repetition) {
  if (repetition == 0) return first;
  return SplitMix64(first + static_cast<std::uint64_t>(repetition - 1) * golden_gamma).next();
}

}  // namespace tov
