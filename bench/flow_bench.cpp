// Steps of the flow, the bed and the waves, timed in runs of the program. The finite-volume step and the calls of the
// bed and of the waves are timed inside the program, as they run. The finite element step is what the extra steps of a
// longer run cost, with the runs repeated until that difference settles; what the shorter run spends besides is the
// set-up. A figure that cannot be had so is the benchmark's error, and never a number.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "bench_mesh.h"
#include "frame/format.h"
#include "support/scratch_directory.h"

namespace quirval::bench {
namespace {

struct StepCost {
  double whole = 0.0;           ///< s per step
  double without_solver = 0.0;  ///< s per step, less the time in the linear solvers
  double set_up = 0.0;          ///< s before the first step, and for the last records
  double peak_bytes = 0.0;      ///< of the longer run
};

double load_average() {
  double load[1] = {0.0};
  return getloadavg(load, 1) == 1 ? load[0] : std::nan("");
}

/// The cost of a step as the difference between a run of `more` steps and one of `fewer`. The two are run in turn,
/// and the least of each kept, until two rounds running give a difference within 3 %, or `rounds` have run.
StepCost step_cost(const Channel& channel, const std::string& steering, int fewer, int more, int rounds = 6) {
  RunCost short_run = channel.run(fewer, steering), long_run = channel.run(more, steering);
  const double steps = more - fewer;
  const auto difference = [&] { return (long_run.cpu_seconds - short_run.cpu_seconds) / steps; };
  double last = difference();
  bool settled = false;
  for (int round = 1; round < rounds && !settled; ++round) {
    for (auto [length, least] : {std::pair{fewer, &short_run}, std::pair{more, &long_run}}) {
      const RunCost cost = channel.run(length, steering);
      if (cost.cpu_seconds < least->cpu_seconds) *least = cost;
    }
    const double now = difference();
    settled = now > 0.0 && std::abs(now - last) <= 0.03 * now;
    last = now;
  }
  if (!(last > 0.0) || !settled)
    throw std::runtime_error(
        compose("cannot be measured: the runs of {} and {} steps differ by {} s per step, "
                "and that did not settle",
                fewer, more, last));
  const double solver = (long_run.solver.seconds - short_run.solver.seconds) / steps;
  return {.whole = last,
          .without_solver = last - solver,
          .set_up = short_run.cpu_seconds - fewer * last,
          .peak_bytes = long_run.peak_bytes};
}

/// The least, over `repeats` runs of `steps` steps, of the time of one call of the routine that `clock` picks.
template <class Clock>
StepCost timed_calls(const Channel& channel, const std::string& steering, int steps, Clock clock, int repeats = 3) {
  StepCost least{.whole = std::numeric_limits<double>::infinity()};
  for (int repeat = 0; repeat < repeats; ++repeat) {
    const RunCost cost = channel.run(steps, steering);
    const RoutineClock& routine = clock(cost);
    if (routine.calls < 1) throw std::runtime_error("cannot be measured: the step was never called");
    if (routine.per_call() < least.whole)
      least = {.whole = routine.per_call(), .without_solver = routine.per_call(), .peak_bytes = cost.peak_bytes};
  }
  if (!(least.whole > 0.0 && std::isfinite(least.whole)))
    throw std::runtime_error(compose("cannot be measured: the step took {} s", least.whole));
  return least;
}

/// Runs a measurement, and makes a failed run of the program, or a figure that cannot be had, the benchmark's error.
template <class Measure>
void guarded(benchmark::State& state, Measure measure) {
  try {
    measure();
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}

void report(benchmark::State& state, const Channel& channel, double seconds, const StepCost& cost) {
  for (auto _ : state) state.SetIterationTime(seconds);
  state.counters["points"] = channel.points();
  state.counters["triangles"] = channel.triangles();
  state.counters["load"] = load_average();
  state.counters["whole_step_s"] = cost.whole;
  state.counters["set_up_s"] = cost.set_up;
  state.counters["peak_bytes_per_point"] = cost.peak_bytes / channel.points();
}

/// The default settings, tidal flats among them; the time in the solvers is left out.
void finite_element_step(benchmark::State& state) {
  guarded(state, [&] {
    const Channel channel(static_cast<int>(state.range(0)));
    const bool large = state.range(0) > 200000;
    const StepCost cost = large ? step_cost(channel, "", 1, 4, 5) : step_cost(channel, "", 2, 12);
    report(state, channel, cost.without_solver, cost);
  });
}
BENCHMARK(finite_element_step)->Name("fe_step")->Arg(100000)->Arg(60000)->Arg(1000000)->Iterations(1)->UseManualTime();

std::string finite_volume_steering(int scheme) {
  return compose("EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = {}\nTIME STEP = 0.5\n", scheme);
}

/// A fixed step of 0.5 s, for a Courant number of about 0.6: a variable step would make more steps than were asked.
/// The channel's water lies still but where the inflow enters; with `moving`, 2 m of water stand on the whole of its
/// sloping bed, so that every cell is wet and its surface runs down across the channel from the first step: what a
/// step costs where no face can be passed over as still.
template <bool moving>
void finite_volume_step(benchmark::State& state) {
  guarded(state, [&] {
    const Channel channel(100000);
    std::string steering = finite_volume_steering(static_cast<int>(state.range(0)));
    if (moving) steering += "INITIAL CONDITIONS = 'CONSTANT DEPTH'\nINITIAL DEPTH = 2.\n";
    const StepCost cost = timed_calls(channel, steering, 12, [](const RunCost& run) { return run.finite_volumes; });
    report(state, channel, cost.whole, cost);
  });
}
BENCHMARK_TEMPLATE(finite_volume_step, false)->Name("fv_step/hllc")->Arg(5)->Iterations(1)->UseManualTime();
BENCHMARK_TEMPLATE(finite_volume_step, false)->Name("fv_step/kinetic")->Arg(1)->Iterations(1)->UseManualTime();
BENCHMARK_TEMPLATE(finite_volume_step, false)
    ->Name("fv_step/kinetic_second_order")
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK_TEMPLATE(finite_volume_step, false)->Name("fv_step/roe")->Arg(0)->Iterations(1)->UseManualTime();
BENCHMARK_TEMPLATE(finite_volume_step, false)->Name("fv_step/zokagoa")->Arg(3)->Iterations(1)->UseManualTime();
BENCHMARK_TEMPLATE(finite_volume_step, false)->Name("fv_step/tchamen")->Arg(4)->Iterations(1)->UseManualTime();
BENCHMARK_TEMPLATE(finite_volume_step, false)->Name("fv_step/waf")->Arg(6)->Iterations(1)->UseManualTime();
BENCHMARK_TEMPLATE(finite_volume_step, true)->Name("fv_step/moving/hllc")->Arg(5)->Iterations(1)->UseManualTime();
BENCHMARK_TEMPLATE(finite_volume_step, true)->Name("fv_step/moving/kinetic")->Arg(1)->Iterations(1)->UseManualTime();
BENCHMARK_TEMPLATE(finite_volume_step, true)
    ->Name("fv_step/moving/kinetic_second_order")
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime();

/// One class of sand, carried by the default formula.
void bedload_step(benchmark::State& state) {
  guarded(state, [&] {
    const Channel channel(100000);
    channel.share_mesh("DNR");
    test::write_file("DNRCAS",
                     "GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\n"
                     "GRAPHIC PERIOD = 100000\nLISTING PERIOD = 100000\n"
                     "GRAIN DIAMETERS = 5.E-4\n");
    const StepCost cost =
        timed_calls(channel, "COUPLING WITH = 'DUNARIS'\n", 12, [](const RunCost& run) { return run.sediment; });
    report(state, channel, cost.whole, cost);
    state.counters["classes"] = 1;
  });
}
BENCHMARK(bedload_step)->Name("bedload_step")->Iterations(1)->UseManualTime();

constexpr int directions = 24, frequencies = 30;

/// A sea that the wind raises and whitecapping and the quadruplets shape, on 5,000 points: one wave step for each
/// step of the flow.
void wave_step(benchmark::State& state) {
  guarded(state, [&] {
    const Channel channel(5000);
    channel.share_mesh("ODK");
    test::write_file("ODKCAS",
                     compose("GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\n"
                             "WAVE TIME STEP = {}\nNUMBER OF WAVE STEPS = 100000\nGRAPHIC PRINTOUT PERIOD = 100000\n"
                             "LISTING PRINTOUT PERIOD = 100000\nNPLAN = {}\nFREQUENCY COUNT = {}\n"
                             "MIN FREQUENCY = 0.05\nFREQUENCY RATIO = 1.1\n"
                             "WIND = YES\nUNIFORM WIND X = 15.\nUNIFORM WIND Y = 5.\nSOURCE TERMS = YES\n"
                             "LINEAR GROWTH OPTION = 1\nWHITECAPPING OPTION = 1\nQUADRUPLET OPTION = 1\n",
                             channel.time_step(), directions, frequencies));
    const StepCost cost = timed_calls(channel, "COUPLING WITH = 'ONDRAKE'\nWAVE COUPLING PERIOD = 1\n", 12,
                                      [](const RunCost& run) { return run.waves; });
    report(state, channel, cost.whole, cost);
    state.counters["bins"] = directions * frequencies;
    state.counters["peak_bytes_per_point_and_bin"] = cost.peak_bytes / (channel.points() * directions * frequencies);
  });
}
BENCHMARK(wave_step)->Name("wave_step")->Iterations(1)->UseManualTime();

}  // namespace
}  // namespace quirval::bench
