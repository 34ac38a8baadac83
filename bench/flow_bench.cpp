// Steps of the flow, the bed and the waves, timed in runs of the program: the cost of the extra steps of a longer run
// is the cost of a step, and what the shorter run spends besides is the set-up.
#include <benchmark/benchmark.h>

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

/// The least cost of `repeats` runs, which is the one that other work on the machine disturbed least.
RunCost least_cost(const Channel& channel, int steps, const std::string& steering, int repeats) {
  RunCost least = channel.run(steps, steering);
  for (int repeat = 1; repeat < repeats; ++repeat) {
    const RunCost cost = channel.run(steps, steering);
    if (cost.cpu_seconds < least.cpu_seconds) least = cost;
  }
  return least;
}

StepCost step_cost(const Channel& channel, const std::string& steering, int fewer, int more, int repeats = 2) {
  const RunCost short_run = least_cost(channel, fewer, steering, repeats);
  const RunCost long_run = least_cost(channel, more, steering, repeats);
  const double steps = more - fewer;
  const double whole = (long_run.cpu_seconds - short_run.cpu_seconds) / steps;
  return {
      .whole = whole,
      .without_solver =
          (long_run.cpu_seconds - long_run.solver_seconds - short_run.cpu_seconds + short_run.solver_seconds) / steps,
      .set_up = short_run.cpu_seconds - fewer * whole,
      .peak_bytes = long_run.peak_bytes};
}

/// Runs a measurement, and makes a failed run of the program the benchmark's error.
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
  state.counters["whole_step_s"] = cost.whole;
  state.counters["set_up_s"] = cost.set_up;
  state.counters["peak_bytes_per_point"] = cost.peak_bytes / channel.points();
}

/// The default settings, tidal flats among them; the time in the solvers is left out.
void finite_element_step(benchmark::State& state) {
  guarded(state, [&] {
    const Channel channel(static_cast<int>(state.range(0)));
    const bool large = state.range(0) > 200000;
    const StepCost cost = large ? step_cost(channel, "", 1, 4, 1) : step_cost(channel, "", 2, 12);
    report(state, channel, cost.without_solver, cost);
  });
}
BENCHMARK(finite_element_step)->Name("fe_step")->Arg(100000)->Arg(60000)->Arg(1000000)->Iterations(1)->UseManualTime();

/// A fixed step of 0.5 s, for a Courant number of about 0.6: a variable step would make more steps than were asked.
void finite_volume_step(benchmark::State& state) {
  guarded(state, [&] {
    const Channel channel(100000);
    const std::string steering =
        compose("EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = {}\nTIME STEP = 0.5\n", state.range(0));
    const StepCost cost = step_cost(channel, steering, 2, 22);
    report(state, channel, cost.whole, cost);
    state.counters["triangles"] = channel.triangles();
  });
}
BENCHMARK(finite_volume_step)->Name("fv_step/hllc")->Arg(5)->Iterations(1)->UseManualTime();
BENCHMARK(finite_volume_step)->Name("fv_step/kinetic")->Arg(1)->Iterations(1)->UseManualTime();
BENCHMARK(finite_volume_step)->Name("fv_step/kinetic_second_order")->Arg(2)->Iterations(1)->UseManualTime();

/// The cost that a coupled module adds to each step of the flow.
StepCost added_cost(const Channel& channel, const std::string& coupling, int fewer, int more) {
  const StepCost alone = step_cost(channel, "", fewer, more);
  const StepCost coupled = step_cost(channel, coupling, fewer, more);
  return {.whole = coupled.whole - alone.whole,
          .without_solver = coupled.without_solver - alone.without_solver,
          .set_up = coupled.set_up - alone.set_up,
          .peak_bytes = coupled.peak_bytes - alone.peak_bytes};
}

/// One class of sand, carried by the default formula.
void bedload_step(benchmark::State& state) {
  guarded(state, [&] {
    const Channel channel(100000);
    channel.share_mesh("DNR");
    test::write_file("DNRCAS",
                     "GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\n"
                     "GRAPHIC PERIOD = 100000\nLISTING PERIOD = 100000\n"
                     "GRAIN DIAMETERS = 5.E-4\n");
    const StepCost cost = added_cost(channel, "COUPLING WITH = 'DUNARIS'\n", 2, 12);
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
    const StepCost cost = added_cost(channel, "COUPLING WITH = 'ONDRAKE'\nWAVE COUPLING PERIOD = 1\n", 2, 12);
    report(state, channel, cost.whole, cost);
    state.counters["bins"] = directions * frequencies;
    state.counters["peak_bytes_per_point_and_bin"] = cost.peak_bytes / (channel.points() * directions * frequencies);
  });
}
BENCHMARK(wave_step)->Name("wave_step")->Iterations(1)->UseManualTime();

}  // namespace
}  // namespace quirval::bench
