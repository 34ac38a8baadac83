// The gradient of the adjoint run against the slope of the cost, both through the whole flow driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "hydro/driver/flow_driver.h"
#include "hydro/estimation/adjoint_sweep.h"
#include "hydro/setup/flow_steering.h"
#include "support/cases/flow_case.h"
#include "support/listing_capture.h"

namespace quirval::test {
namespace {

using namespace hydro;

/// A reach 160 m by 40 m, 2 m deep, with a bank at its middle that `bank` metres of bottom raise above the level.
FlowCase reach(double bank, bool discharge_in) {
  return {triangulate({.nx = 8, .ny = 4, .dx = 20, .dy = 10}),
          [=](double x, double y) {
            return -2 - 5e-4 * x + (2 + bank) * std::exp(-(std::pow((x - 80) / 30, 2) + std::pow((y - 20) / 12, 2)));
          },
          [=](double x, double) {
            return x == 0 ? (discharge_in ? discharge_codes : level_codes) : x == 160 ? level_codes : wall_codes;
          }};
}

struct Gradients {
  std::vector<double> adjoint, slope;  ///< of the cost, for each point's Strickler
};

/// Runs the driver with the measurements of Strickler 25, from Strickler 35.
class ProgramGradient {
 public:
  explicit ProgramGradient(const std::string& steering) : steering_(steering) {
    module(25.0, "");
    direct_run(std::nullopt);
    close_files(flow_->files, true);
    std::filesystem::copy_file("Q2DRES", "Q2DREF", std::filesystem::copy_options::overwrite_existing);
    module(
        35.0,
        "PARAMETER ESTIMATION = 'FRICTION'\nREFERENCE FILE = 'Q2DREF'\nREFERENCE FILE FORMAT = 'MOREVAND'\nBINARY RESULTS FILE = 'Q2DRBI'\n");
    base_ = direct_run(std::nullopt);
    npoin_ = flow_->mesh.npoin;
  }
  ProgramGradient(const ProgramGradient&) = delete;
  ProgramGradient& operator=(const ProgramGradient&) = delete;
  ~ProgramGradient() { close_files(flow_->files, true); }

  double base_cost() const { return base_; }

  /// The points whose bed stands above `level`.
  std::vector<int> points_above(double level) const {
    std::vector<int> found;
    for (int i = 0; i < npoin_; ++i)
      if (flow_->state.flow.zf[i] > level) found.push_back(i);
    return found;
  }

  /// For each point, whether it belongs to a triangle that has a point whose bed stands above `level`.
  std::vector<bool> beside_bed_above(double level) const {
    std::vector<bool> found(static_cast<std::size_t>(npoin_), false);
    const FeMesh& mesh = flow_->mesh;
    const auto above = [&](int e, int k) { return flow_->state.flow.zf[mesh.ikle(e, k)] > level; };
    for (int e = 0; e < mesh.nelem; ++e)
      if (above(e, 0) || above(e, 1) || above(e, 2))
        for (int k = 0; k < 3; ++k) found[static_cast<std::size_t>(mesh.ikle(e, k))] = true;
    return found;
  }

  Gradients gradients(double step = 1e-3) {
    Gradients found{.adjoint = adjoint_run(), .slope = {}};
    for (int i = 0; i < npoin_; ++i) {
      const double above = cost_with(i, step), below = cost_with(i, -step);
      found.slope.push_back((above - below) / (2 * step));
    }
    return found;
  }

 private:
  void module(double strickler, const std::string& estimation) {
    if (flow_) close_files(flow_->files, true);
    write_file("Q2DCAS",
               "GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\nTIME STEP = 2.\n"
               "NUMBER OF TIME STEPS = 12\nLAW OF BOTTOM FRICTION = 3\nPRESCRIBED FLOWRATES = 0.;8.\n"
               "PRESCRIBED ELEVATIONS = 0.;0.\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 0.\n"
               "TREATMENT OF THE LINEAR SYSTEM = 1\nSOLVER ACCURACY = 1.E-13\nMAXIMUM ITERATIONS = 1000\n"
               "GRAPHIC PERIOD = 1\nLISTING PERIOD = 1000\nFRICTION COEFFICIENT = " +
                   std::to_string(strickler) + "\n" + estimation + steering_ + "\n");
    FlowFiles files(flow_module_name, flow_file_slots);
    FlowSettings settings = lecdon_quirval2d(files);
    flow_.emplace(FlowModule{.files = std::move(files), .settings = std::move(settings)});
    open_files(flow_->files, nullptr);
    point_quirval2d(*flow_);
    first_ = true;
  }

  double direct_run(std::optional<std::pair<int, double>> change) {
    Vector& chestr = flow_->state.friction.chestr;
    if (!first_) {
      chestr.fill(35.0);
      if (change) chestr[change->first] += change->second;
    }
    FlowDriver(*flow_, tracing_, {}, {.reads_bed = first_}).quirval2d();
    first_ = false;
    if (!flow_->settings.estimation.wanted()) return 0.0;
    comparison_.emplace(flow_->settings, flow_->mesh, flow_->state.masks, flow_->files,
                        flow_->state.clock.number_of_steps);
    return comparison_->misfit().cost;
  }

  double cost_with(int point, double change) { return direct_run(std::pair{point, change}); }

  std::vector<double> adjoint_run() {
    direct_run(std::nullopt);
    const Zones zones{0, std::vector(npoin_, 0)};
    AdjointSweep sweep(flow_->settings, flow_->mesh, zones, *comparison_);
    FlowDriver(*flow_, tracing_, {}, {.reads_bed = false, .adjoint = &sweep}).quirval2d();
    return sweep.gradj();
  }

  std::string steering_;
  TracingContext tracing_;
  std::optional<FlowModule> flow_;
  std::optional<Comparison> comparison_;
  bool first_ = true;
  double base_ = 0.0;
  int npoin_ = 0;
};

struct Agreement {
  double cosine = 0.0;  ///< of the angle between the two gradients
  double misfit = 0.0;  ///< |adjoint − slope| / |slope|
  double worst = 0.0;   ///< the largest |adjoint − slope| of one point, over the largest |slope|
};

/// Over the points where `taken` is true.
Agreement compare(const Gradients& g, const std::vector<bool>& taken) {
  double dot = 0, aa = 0, ss = 0, dd = 0, worst = 0, largest = 0;
  for (std::size_t i = 0; i < g.slope.size(); ++i) {
    if (!taken[i]) continue;
    dot += g.adjoint[i] * g.slope[i];
    aa += g.adjoint[i] * g.adjoint[i];
    ss += g.slope[i] * g.slope[i];
    dd += std::pow(g.adjoint[i] - g.slope[i], 2);
    worst = std::max(worst, std::abs(g.adjoint[i] - g.slope[i]));
    largest = std::max(largest, std::abs(g.slope[i]));
  }
  return {dot / std::sqrt(aa * ss), std::sqrt(dd / ss), worst / largest};
}

/// Each case switches on one thing. The adjoint leaves out the advection and the diffusion of the velocity, the
/// dependence of an inflow's velocity on the depth and the corrections of the surface gradient and of the velocity's
/// mass on tidal flats, whose shares these bounds hold. What it leaves out of the flats acts at the drying edge, the
/// triangles that hold a point above the water: there the adjoint keeps the slope's direction and the larger part of
/// its size. Elsewhere that share reaches the adjoint only through what the edge sends it, and stays within ten times
/// the all-wet rows' bound. Where the bank stands above the water its crest stays dry, and its friction changes
/// nothing: both gradients are nil there.
TEST(ProgramGradient, TheAdjointGradientIsTheSlopeOfTheCost) {
  struct Case {
    const char* name;
    double bank;  ///< above the level, m; below it when negative
    bool discharge_in;
    std::string steering;
    double bound;  ///< on |adjoint − slope| / |slope| away from the drying edge
  };
  const std::string still = "ADVECTION OF VELOCITY = NO\nDIFFUSION OF VELOCITY = NO\n";
  const std::string levels = "PRESCRIBED ELEVATIONS = 0.;0.02\n", no_flats = "TIDAL FLATS = NO\n";
  const Case cases[] = {
      {"lumped depth mass", -1.0, false, still + levels + no_flats, 0.005},
      {"consistent depth mass", -1.0, false, still + levels + no_flats + "MASS-LUMPING ON H = 0.\n", 0.005},
      {"discharge in", -1.0, true, still + no_flats, 0.01},
      {"tidal flats, all wet", -1.0, false, still + levels, 0.005},
      {"tidal flats, a dry bank", 0.5, false, still + levels + "IMPLICITATION FOR DEPTH = 0.55\n", 0.05},
      {"tidal flats, a dry bank, default implicitation", 0.5, false, still + levels, 0.05},
      {"advection", -1.0, false, levels + no_flats + "DIFFUSION OF VELOCITY = NO\n", 0.01},
      {"diffusion", -1.0, false, levels + no_flats + "ADVECTION OF VELOCITY = NO\nVELOCITY DIFFUSIVITY = 1.\n", 0.005},
  };
  // The levels stand between 0 and 0.02 m.
  constexpr double water = 0.02;
  for (const Case& c : cases) {
    const FlowCase files = reach(c.bank, c.discharge_in);
    const ListingCapture listing;
    ProgramGradient program(c.steering);
    const Gradients g = program.gradients();
    const std::vector<bool> edge = program.beside_bed_above(water);
    std::vector<bool> away = edge;
    away.flip();
    ASSERT_EQ(std::ranges::count(edge, true) > 0, c.bank > 0) << c.name;

    const Agreement a = compare(g, away);
    EXPECT_LT(a.misfit, c.bound) << c.name << ": cosine " << a.cosine << ", worst point " << a.worst;
    EXPECT_GT(a.cosine, 0.99) << c.name;
    if (c.bank > 0) {
      const Agreement at_edge = compare(g, edge);
      EXPECT_GT(at_edge.cosine, 0.99) << c.name;
      EXPECT_LT(at_edge.misfit, 0.5) << c.name << ": worst point " << at_edge.worst;
    }
    const double largest = std::ranges::max(g.slope, {}, [](double d) { return std::abs(d); });
    for (const int i : program.points_above(water)) {
      EXPECT_LT(std::abs(g.slope[static_cast<std::size_t>(i)]), 1e-3 * std::abs(largest)) << c.name << ", point " << i;
      EXPECT_LT(std::abs(g.adjoint[static_cast<std::size_t>(i)]), 1e-3 * std::abs(largest))
          << c.name << ", point " << i;
    }
  }
}

}  // namespace
}  // namespace quirval::test
