// The search of the weights of the new depth by point, which a run pays once for each pair of Courant numbers it meets.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "hydro/propagation/depth_weights.h"

namespace quirval::bench {
namespace {

/// The Courant numbers of `count` points, flow up to `fastest` and waves up to 20, spread as a fixed sequence would.
std::vector<std::pair<double, double>> courant_numbers(int count, double fastest) {
  std::vector<std::pair<double, double>> points;
  points.reserve(count);
  std::uint64_t state = 88172645463325252ULL;
  const auto uniform = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) / static_cast<double>(1ULL << 53);
  };
  for (int i = 0; i < count; ++i) points.emplace_back(fastest * uniform(), 20.0 * uniform());
  return points;
}

/// A run's first step at the default 0.55 with the wave equation's upwinding of the depth: every answer is sought, for
/// 5000 points whose currents cross up to `range(0)` cells a step.
void depth_weight_search(benchmark::State& state) {
  const auto points = courant_numbers(5000, static_cast<double>(state.range(0)));
  for (auto _ : state) {
    hydro::DepthWeights weights(0.55, 0.55, SupgOption::classical);
    double sum = 0.0;
    for (const auto& [flow, wave] : points) sum += weights.needed(flow, wave);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(depth_weight_search)->Name("depth_weights/search")->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quirval::bench
