// The river of examples/river, straightened, on a mesh as a mesher leaves it, run with time steps up to seven times its
// own: a Courant number of about 10 for the waves, and a current that crosses two cells in a step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"
#include "support/project_paths.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

double bump(double distance, double radius) {
  return std::abs(distance) < radius ? std::pow(std::cos(M_PI / 2 * distance / radius), 2) : 0.0;
}

FlowCase straight_river() {
  return {
      triangulate({.nx = 120, .ny = 24, .dx = 10, .dy = 5, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double x, double y) {
        return 4e-4 * (1200 - x) + 4.5 * std::pow((y - 60) / 60, 4) + 4 * bump(x - 600, 70) * bump(y - 70, 14);
      },
      [](double x, double y) {
        if (std::abs(y - 60) > 41 || (x > 0 && x < 1200)) return wall_codes;
        return x == 0 ? discharge_codes : level_codes;
      }};
}

// 200 m³/s in, the level held at 2.4 m downstream, Strickler 35, and an outfall that releases a dye of 10 g/L, carried
// by the positive scheme; its banks dry.
const std::string river =
    "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 2.4\nPRESCRIBED ELEVATIONS = 2.4 ; 0.\n"
    "PRESCRIBED FLOWRATES = 0. ; 200.\nVELOCITY PROFILES = 1 ; 4\nLAW OF BOTTOM FRICTION = 3\n"
    "FRICTION COEFFICIENT = 35.\nVELOCITY DIFFUSIVITY = 0.1\nNUMBER OF TRACERS = 1\n"
    "NAMES OF THE TRACERS = 'DYE             G/L'\nPRESCRIBED TRACER VALUES = 0. ; 0.\n"
    "ABSCISSAE OF THE SOURCES = 195.\nORDINATES OF THE SOURCES = 70.\nDISCHARGES OF THE SOURCES = 1.\n"
    "VALUES OF THE TRACERS AT THE SOURCES = 10.\nDIFFUSION OF TRACERS = NO\nIMPOSE TRACERS AFTER ADVECTION = 0\n"
    "TYPE OF ADVECTION = 1 ; 5 ; 14 ; 1\nSOLVER = 1\nSOLVER ACCURACY = 1.E-10\nGRAPHIC VARIABLES = 'U,V,H,T1'\n"
    "DURATION = 1800.\n";

struct Flow {
  double speed = 0, volume = 0, dye_min = 0, dye_max = 0;  ///< speed and volume at the end, the dye over all records
};

Flow run_river(const FlowCase& reach, double time_step, const std::string& more = {}) {
  const Outcome outcome =
      reach.run(river + compose("TIME STEP = {}\nGRAPHIC PERIOD = {}\n", time_step, int(300 / time_step)) + more);
  EXPECT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  Flow flow{.volume = reach.integral(results.last("WATER DEPTH")), .dye_min = 1e300, .dye_max = -1e300};
  const auto& u = results.last("VELOCITY U");
  const auto& v = results.last("VELOCITY V");
  for (std::size_t i = 0; i < u.size(); ++i) flow.speed = std::max(flow.speed, std::hypot(u[i], v[i]));
  for (const auto& step : results.steps) {
    const auto [low, high] = std::ranges::minmax(step.at("DYE"));
    flow.dye_min = std::min(flow.dye_min, low);
    flow.dye_max = std::max(flow.dye_max, high);
  }
  return flow;
}

TEST(LargeSteps, TheRiverTakesStepsOfSevenTimesItsOwnAndItsDyeStaysWithinWhatCameIn) {
  const FlowCase reach = straight_river();
  const Flow reference = run_river(reach, 3);
  struct Row {
    double time_step;
    std::string more;
    bool converged;  ///< a step that the method takes
  };
  // With the new depth weighted at 0.55 only, the banks swing from wet to dry at every step at these steps, and the
  // flow is lost; the dye must stay within its inputs all the same.
  for (const auto& [time_step, more, converged] : {Row{20, "", true},
                                                   {10, "", true},
                                                   {20, "IMPLICITATION FOR DEPTH = 0.55\n", false},
                                                   {10, "IMPLICITATION FOR DEPTH = 0.55\n", false}}) {
    const Flow flow = run_river(reach, time_step, more);
    const std::string row = compose("time step {}\n{}", time_step, more);
    // Nothing enters but water without dye and the outfall's 10 g/L.
    EXPECT_GE(flow.dye_min, 0) << row;
    EXPECT_LE(flow.dye_max, 10) << row;
    if (!converged) continue;
    EXPECT_LT(flow.speed, 1.05 * reference.speed) << row << flow.speed << " m/s against " << reference.speed;
    EXPECT_NEAR(flow.volume, reference.volume, 0.005 * reference.volume) << row;
  }
}

TEST(LargeSteps, TheDyeOfABankThatEvaporatesDryStaysBounded) {
  // 20 m a day of evaporation: the banks dry within the run. Evaporation concentrates the dye where water is left, and
  // what lay in water that is all gone is lost; nothing may be made. Water that came from the outfall at 10 g/L and
  // is h deep at time t had lost at most E t to the air, so that it holds no more than 10 (h + E t) of dye per m².
  const FlowCase reach = straight_river();
  const Outcome outcome = reach.run(river +
                                    "TIME STEP = 20.\nGRAPHIC PERIOD = 15\nMASS BALANCE = YES\nRAIN = YES\n"
                                    "RAIN RATE = -20000.\n");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  constexpr double evaporation = 20.0 / 86400;  // m/s
  const Results results = read_results();
  double lowest = 0, excess = 0;
  for (std::size_t k = 0; k < results.steps.size(); ++k) {
    const std::vector<double>& dye = results.steps[k].at("DYE");
    const std::vector<double>& depth = results.steps[k].at("WATER DEPTH");
    lowest = std::min(lowest, std::ranges::min(dye));
    for (std::size_t i = 0; i < dye.size(); ++i)
      excess = std::max(excess, dye[i] * depth[i] - 10 * (depth[i] + evaporation * results.times[k]));
  }
  EXPECT_GE(lowest, 0);
  EXPECT_LE(excess, 1e-9);
  // The last account is that of the whole run; the source gave 1 m³/s at 10 g/L for 1800 s.
  const double lost = outcome.value_after("TOTAL QUANTITY LOST               :");
  EXPECT_GE(lost, -1e-9 * 18000);
  EXPECT_LT(lost, 0.02 * 18000);
}

/// Over a run of examples/estuary (or of the same estuary on `mesh`), the largest speed in water less than 1 m deep,
/// and the highest depth of each point.
struct Flats {
  double speed = 0;
  std::vector<double> highest;
};

/// The estuary of examples/estuary on a mesh as a mesher leaves it.
FlowCase jittered_estuary() {
  return {
      triangulate({.nx = 60, .ny = 20, .dx = 100, .dy = 100, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double x, double y) {
        const double channel = std::exp(-std::pow((y - 1000 - 250 * std::sin(M_PI * x / 3000)) / 400, 2));
        return -1 + x / 2500 - (9 - x / 1000) * channel;
      },
      [](double x, double y) { return x == 0 && std::abs(y - 1000) <= 300 ? level_codes : wall_codes; }};
}

/// A run of examples/estuary, or of the same estuary on `mesh`, with `steering` after its own; its results.
Results tide(const std::string& steering, const FlowCase* mesh = nullptr) {
  std::optional<ScratchDirectory> scratch;
  Outcome outcome;
  if (mesh == nullptr) {
    scratch.emplace();
    outcome = run_example("estuary", steering);
  } else {
    std::filesystem::copy_file(source_directory() / "examples" / "estuary" / "Q2DHAR", "Q2DHAR",
                               std::filesystem::copy_options::overwrite_existing);
    outcome = mesh->run(read_file(source_directory() / "examples" / "estuary" / "Q2DCAS") + "\n" + steering);
  }
  EXPECT_TRUE(outcome.correct()) << steering << outcome.tail();
  return read_results();
}

Flats tide_over_flats(const std::string& steering, const FlowCase* mesh = nullptr) {
  Flats flats;
  for (const auto& step : tide(steering, mesh).steps) {
    const std::vector<double>&u = step.at("VELOCITY U"), &v = step.at("VELOCITY V"), &h = step.at("WATER DEPTH");
    flats.highest.resize(h.size(), -1e300);
    for (std::size_t p = 0; p < h.size(); ++p) {
      if (h[p] < 1) flats.speed = std::max(flats.speed, std::hypot(u[p], v[p]));
      flats.highest[p] = std::max(flats.highest[p], h[p]);
    }
  }
  return flats;
}

// The flood over examples/estuary's flats at steps of 120 and 240 s. The friction was taken at the speed that a point
// had at the start of the step: where the flood reached a point at rest, it took the whole step's pull with almost no
// friction, and the friction of the next step, taken at that speed, held it back many times too hard. The speed swung
// from step to step where the flats wet, up to 0.75 to 2.4 m/s where steps of 30 s give 0.51. Where the friction is
// stiff it is now taken at no less than the speed that the step brings the water to against that friction itself.
// Under a light depth weight the step's waves are hardly damped, and the banks beside the channel must not feed them:
// a bank point dry at the step's start, its bed above the energy level of the water beside it, takes none of that
// water, which would otherwise run back from it in the step after, a swing of three steps along the flood front.
TEST(LargeSteps, TheFloodWetsTheFlatsAtTheSpeedsOfShortSteps) {
  const std::string coupled = "TREATMENT OF THE LINEAR SYSTEM = 1\nSOLVER = 7\n", psi = "TYPE OF ADVECTION = 6;5;1;1\n";
  const std::string light = "IMPLICITATION FOR DEPTH = 0.55\n", light_coupled = light + coupled;
  const auto steps = [](int time_step) {
    return compose("TIME STEP = {}\nGRAPHIC PERIOD = {}\n", time_step, 240 / time_step);
  };
  const Flats reference = tide_over_flats(coupled + steps(30));
  const FlowCase jittered = jittered_estuary();
  struct Row {
    std::string steering;
    const FlowCase* mesh;
  };
  for (const auto& [steering, mesh] : {
           Row{coupled + steps(120), nullptr},
           {coupled + psi + steps(120), nullptr},
           {coupled + steps(240), nullptr},
           {coupled + steps(120) + "TIDAL FLATS OPTION = 2\n", nullptr},
           {steps(120), nullptr},
           {psi + steps(240), nullptr},
           {coupled + psi + steps(240), &jittered},
           {steps(120), &jittered},
           {steps(240), &jittered},
           {light + psi + steps(240), nullptr},
           {light_coupled + psi + steps(120), nullptr},
           {light_coupled + psi + steps(240), &jittered},
           {light + steps(240), &jittered},
       }) {
    const Flats flats = tide_over_flats(steering, mesh);
    EXPECT_LT(flats.speed, 1.2 * reference.speed) << steering << flats.speed << " m/s against " << reference.speed;
    if (mesh != nullptr || flats.highest.size() != reference.highest.size()) continue;
    // The flood still comes in whole: the high water of each point within a centimetre of the short steps', on average.
    double off = 0;
    for (std::size_t p = 0; p < flats.highest.size(); ++p) off += std::abs(flats.highest[p] - reference.highest[p]);
    EXPECT_LT(off / static_cast<double>(flats.highest.size()), 0.01) << steering;
  }
}

/// The most water that a step brought onto a point of `estuary` dry at its start (under 1 mm deep) whose bed stood
/// above the energy level, surface + u²/2g, of every wet neighbour at the step's start and at its end: water that no
/// current beside it could have lifted there.
struct Perched {
  double depth = 0, time = 0;
};

Perched perched_water(const FlowCase& estuary, const Results& results) {
  constexpr double g = 9.81, dry = 1e-3;
  const Triangulation& mesh = estuary.triangulation();
  std::vector<std::vector<int>> neighbours(mesh.x.size());
  for (const auto& triangle : mesh.triangles)
    for (const int p : triangle)
      for (const int q : triangle)
        if (q != p && std::ranges::find(neighbours[p], q) == neighbours[p].end()) neighbours[p].push_back(q);
  Perched worst;
  for (std::size_t s = 1; s < results.steps.size(); ++s) {
    const auto& before = results.steps[s - 1];
    const auto& after = results.steps[s];
    const auto level = [&](const auto& fields, int q) {
      const double u = fields.at("VELOCITY U")[q], v = fields.at("VELOCITY V")[q];
      return fields.at("FREE SURFACE")[q] + (u * u + v * v) / (2 * g);
    };
    for (std::size_t p = 0; p < neighbours.size(); ++p) {
      const double bed = before.at("BOTTOM")[p], start = before.at("WATER DEPTH")[p];
      const double depth = after.at("WATER DEPTH")[p] - start;
      if (start >= dry || depth <= worst.depth) continue;
      bool reached = false, beside = false;
      for (const int q : neighbours[p])
        for (const auto* fields : {&before, &after})
          if (fields->at("WATER DEPTH")[q] >= dry) {
            beside = true;
            reached = reached || level(*fields, q) >= bed;
          }
      if (beside && !reached) worst = {depth, results.times[s]};
    }
  }
  return worst;
}

// The jittered estuary's flood at long steps, written every step. A bank point dry at a step's start whose bed stands
// above the energy level of the water beside it, at the step's start and at its end, takes none of that water in the
// step; under a light depth weight such water ran back from the bank the step after, a swing of three steps.
TEST(LargeSteps, TheFloodPutsNoWaterOnABankAboveItsEnergyLevel) {
  const FlowCase estuary = jittered_estuary();
  const std::string coupled = "TREATMENT OF THE LINEAR SYSTEM = 1\nSOLVER = 7\n", psi = "TYPE OF ADVECTION = 6;5;1;1\n";
  const auto steps = [](int time_step) {
    return compose("TIME STEP = {}\nGRAPHIC PERIOD = 1\nGRAPHIC VARIABLES = 'U,V,H,S,B'\n", time_step);
  };
  const std::string light = "IMPLICITATION FOR DEPTH = 0.55\n";
  for (const std::string& steering : {steps(240), psi + steps(240), coupled + steps(120), light + steps(240),
                                      light + psi + steps(240), light + coupled + steps(120)}) {
    const Perched perched = perched_water(estuary, tide(steering, &estuary));
    EXPECT_LT(perched.depth, 1e-3) << steering << perched.depth << " m at " << perched.time << " s";
  }
}

// The ebb of the jittered estuary by the wave equation, at long steps. Where a bank beside a channel dries, the solve
// lowers a dry point's surface with its wet neighbours', and the positive depths hold back from the wet point beside it
// what the dry one cannot give (4.7 cm a step at 120 s, 11 cm at 240 s, 3 mm at 10 s). Left as a hollow that the
// point gradients do not see, it drew the channel beside it to 0.77 m/s where steps of 10 s give 0.14. Taken back as
// a rise of the raw surface, the held-back water then sloped away from the dry point beside it, though the corrected
// surface of a partly dry element holds such a point level with its wet neighbours: the dry point's velocity ran up
// the bank at 0.2 to 0.5 m/s, carried its wet neighbour's depth onto it, and the water ran back the step after, a
// swing of three steps 0.32 m/s faster than steps of 10 s. Each point where the water is more than a metre deep, at
// each time written until after low water, runs no more than `excess` faster than with steps of 10 s, under the
// default depth weight and under a light one.
TEST(LargeSteps, TheEbbChannelBesideADryingBankRunsAtTheSpeedsOfShortSteps) {
  const FlowCase estuary = jittered_estuary();
  const auto steps = [](int time_step) {
    return compose("TIME STEP = {}\nGRAPHIC PERIOD = {}\nDURATION = 24000.\n", time_step, 240 / time_step);
  };
  const Results reference = tide(steps(10), &estuary);
  struct Row {
    int time_step;
    double excess;  ///< m/s
    std::string weight;
  };
  for (const auto& [time_step, excess, weight] : {Row{240, 0.15, ""},
                                                  {120, 0.1, ""},
                                                  {240, 0.15, "IMPLICITATION FOR DEPTH = 0.55\n"},
                                                  {120, 0.1, "IMPLICITATION FOR DEPTH = 0.55\n"}}) {
    const Results results = tide(steps(time_step) + weight, &estuary);
    ASSERT_EQ(results.times, reference.times) << time_step;
    double worst = 0;
    double when = 0;
    for (std::size_t s = 0; s < results.steps.size(); ++s) {
      const auto speed = [&](const Results& run, std::size_t p) {
        return std::hypot(run.steps[s].at("VELOCITY U")[p], run.steps[s].at("VELOCITY V")[p]);
      };
      const std::vector<double>& depth = reference.steps[s].at("WATER DEPTH");
      for (std::size_t p = 0; p < depth.size(); ++p)
        if (depth[p] > 1 && speed(results, p) - speed(reference, p) > worst) {
          worst = speed(results, p) - speed(reference, p);
          when = results.times[s];
        }
    }
    EXPECT_LT(worst, excess) << "time step " << time_step << "\n"
                             << weight << worst << " m/s faster at " << when << " s";
  }
}

// A sheet of water 5 to 7 cm deep on a slope of 2e-3, 200 m by 10 m in cells of 2 m, set going from rest at steps of
// 60 s, where the step times the friction's rate is about 8. Taken at the speed of the step before, the friction swung
// from step to step, and under the wave equation the uniform flow never settled: in its third hour 6 % off the normal
// depth with Strickler 20 and 11 % with Nikuradse (the coupled system 0.02 and 0.11 %).
TEST(LargeSteps, AShallowSheetUnderStiffFrictionKeepsItsNormalDepth) {
  constexpr double length = 200, slope = 2e-3, unit_discharge = 0.01;
  const auto bed = [=](double x, double) { return slope * (length - x); };
  const FlowCase sheet(
      triangulate({.nx = 100, .ny = 5, .dx = 2, .dy = 2, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      bed, [=](double x, double) { return x == 0        ? discharge_codes
                                          : x == length ? level_codes
                                                        : wall_codes; });
  struct Row {
    int treatment, law;
    double coefficient, normal_depth;  ///< m, for the law and the coefficient
  };
  // Strickler 20 and Nikuradse with a roughness of 5 cm give normal depths of 6.746 and 5.164 cm.
  for (const auto& [treatment, law, coefficient, normal_depth] :
       {Row{2, 3, 20.0, 0.06746}, {2, 5, 0.05, 0.05164}, {1, 3, 20.0, 0.06746}, {1, 5, 0.05, 0.05164}}) {
    const std::string steering = compose(
        "INITIAL CONDITIONS = 'CONSTANT DEPTH'\nINITIAL DEPTH = {F8.5}\nTREATMENT OF THE LINEAR SYSTEM = {}\n"
        "TIME STEP = 60.\nDURATION = 10800.\nGRAPHIC PERIOD = 30\nPRESCRIBED ELEVATIONS = {F8.5} ; 0.\n"
        "PRESCRIBED FLOWRATES = 0. ; {F6.3}\nLAW OF BOTTOM FRICTION = {}\nFRICTION COEFFICIENT = {F6.3}\n",
        normal_depth, treatment, normal_depth, unit_discharge * 10, law, coefficient);
    const Outcome outcome = sheet.run(steering);
    ASSERT_TRUE(outcome.correct()) << steering << outcome.tail();
    const Results results = read_results();
    ASSERT_EQ(results.times.back(), 10800);
    // Over the last hour, once the flow from rest has settled.
    double departure = 0;
    for (std::size_t k = 4; k < results.steps.size(); ++k)
      for (const double h : results.steps[k].at("WATER DEPTH"))
        departure = std::max(departure, std::abs(h / normal_depth - 1));
    EXPECT_LT(departure, 0.005) << steering << departure;
  }
}

// examples/dune with steps of 80 s: a gravity wave crosses the flume's 1 m cells some 350 times in a step, and the
// propagation's GMRES, held to its 100 cycles, stops short of its accuracy at every step. What it leaves unsolved is
// the level of the whole flume, which the system as assembled weighs little in its residual: each step took it further,
// by 1.8 times a step, to 31 m of water over a bed that hardly moves. Scaled by the celerity, the same solver leaves
// less at every step, and the depth stays within a millimetre of a solve to 1e-12. The bed's own step (80 s times the
// factor of 30) is unstable by itself: its dune grows to 0.85 m in 1000 s, and the run must stop once the bed runs
// away.
TEST(LargeSteps, TheDuneAtStepsOfEightySecondsHoldsItsWaterOrStopsOnItsBed) {
  struct Row {
    std::string flow, bed;
    double lowest;  ///< depth that the run ends above, correctly; or, when 0, it stops on its bed
  };
  const std::string coupled = "TIME STEP = 80.\nTREATMENT OF THE LINEAR SYSTEM = 1\n";
  const std::string held_bed = "MORPHOLOGICAL FACTOR = 1.";
  for (const auto& [flow, bed, lowest] : {
           Row{coupled + "DURATION = 4000.", held_bed, 1.7},
           {coupled + "DURATION = 4000.\nINITIAL GUESS FOR DEPTH = 0", held_bed, 1.7},
           {coupled + "DURATION = 4000.\nINITIAL GUESS FOR DEPTH = 2", held_bed, 1.7},
           // Over the grown dune.
           {coupled, "", 1.0},
           // The wave equation, its flow alone, solved with the factors that its default does not take.
           {"TIME STEP = 80.\nDURATION = 4000.\nCOUPLING WITH = ''\nPRECONDITIONING = 14", "", 1.7},
           {coupled + "DURATION = 4000.", "", 0},
           {"TIME STEP = 80.\n", "", 0},
       }) {
    const std::string row = std::string(flow).append("\n").append(bed);
    const ScratchDirectory scratch;
    const Outcome outcome = run_example("dune", flow + "\nGRAPHIC PERIOD = 1", bed);
    if (lowest == 0) {
      EXPECT_NE(outcome.status, 0) << row;
      EXPECT_TRUE(outcome.says("THE BED HAS MOVED BY")) << row << outcome.tail();
      EXPECT_FALSE(read_results().steps.empty()) << row;
      continue;
    }
    ASSERT_TRUE(outcome.correct()) << row << outcome.tail();
    // 2 m of water at the outlet, 0.25 m less over the dune, and the inlet's head above them.
    double low = 1e300, high = -1e300;
    for (const auto& step : read_results().steps) {
      const auto [smallest, largest] = std::ranges::minmax(step.at("WATER DEPTH"));
      low = std::min(low, smallest);
      high = std::max(high, largest);
    }
    EXPECT_LE(high, 2.05) << row;
    EXPECT_GE(low, lowest) << row;
  }
}

// A reach of 10 m cells as a mesher leaves them, 20 m³/s through a discharge inlet, at a Courant number of about 44:
// the scaling of the coupled system changes its answer by no more than its solver's accuracy does, and both treatments
// agree.
TEST(LargeSteps, AReachAtCourantFortyHasTheSameWaterWhicheverWayItsSystemIsSolved) {
  const FlowCase reach(
      triangulate({.nx = 24, .ny = 6, .dx = 10, .dy = 10, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double x, double) { return -2 - 5e-4 * x; },
      [](double x, double) { return x == 0     ? discharge_codes
                                    : x == 240 ? level_codes
                                               : wall_codes; });
  const std::string steering =
      "TIME STEP = 100.\nDURATION = 7200.\nGRAPHIC PERIOD = 72\nPRESCRIBED FLOWRATES = 20.;20.\n"
      "PRESCRIBED ELEVATIONS = 0.;0.\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 30.\n"
      "VELOCITY DIFFUSIVITY = 0.1\nSOLVER = 7\n";
  std::vector<std::vector<double>> depths;
  for (const std::string treatment :
       {"TREATMENT OF THE LINEAR SYSTEM = 1", "TREATMENT OF THE LINEAR SYSTEM = 1\nCELERITY SCALING = NO",
        "TREATMENT OF THE LINEAR SYSTEM = 2"}) {
    const Outcome outcome = reach.run(steering + treatment);
    ASSERT_TRUE(outcome.correct()) << treatment << outcome.tail();
    depths.push_back(read_results().last("WATER DEPTH"));
    const auto [low, high] = std::ranges::minmax(depths.back());
    // 2 m at the inlet's bed, 2.12 m at the outlet's, and the slope of the friction between them.
    EXPECT_GT(low, 1.99) << treatment;
    EXPECT_LT(high, 2.14) << treatment;
  }
  for (std::size_t run = 1; run < depths.size(); ++run)
    for (std::size_t point = 0; point < depths[0].size(); ++point)
      ASSERT_NEAR(depths[run][point], depths[0][point], 1e-3) << "run " << run << " point " << point;
}

}  // namespace
}  // namespace quirval::test
