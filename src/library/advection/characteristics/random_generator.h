// The run's source of random numbers.
#pragma once

#include <cstdint>

namespace quirval {

/// SplitMix64 (Steele, Lea and Flood, 2014) with a fixed seed: the same sequence in every run, on every platform.
class RandomGenerator {
 public:
  /// Uniform, strictly between 0 and 1.
  double uniform() {
    std::uint64_t bits = state_ += 0x9e3779b97f4a7c15U;
    bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9U;
    bits = (bits ^ (bits >> 27)) * 0x94d049bb133111ebU;
    bits ^= bits >> 31;
    return (static_cast<double>(bits >> 12) + 0.5) * 0x1p-52;
  }

 private:
  std::uint64_t state_ = 0;
};

}  // namespace quirval
