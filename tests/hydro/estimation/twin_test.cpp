// Twin experiments: the measurements are the results of the same model, with Strickler 35.
#include <gtest/gtest.h>

#include "hydro/estimation/adjoint_sweep.h"
#include "hydro/estimation/small_channel.h"
#include "hydro/propagation/open_rows.h"
#include "library/elements/vectors/vector.h"
#include "library/matrix/matrix.h"
#include "library/matrix/matvec.h"
#include "library/mesh/field_ops.h"
#include "library/solvers/dirichlet.h"
#include "library/solvers/solve.h"

namespace quirval::test {
namespace {

using namespace hydro;
using enum Discretisation;

/// Between two prescribed levels the water runs down the slope, at up to 0.25 m/s; between two walls it swings.
enum class Ends { levels, walls };

/// The coupled shallow-water step, without advection.
struct Twin : SmallChannel {
  static FlowSettings settings_for(IdentificationMethod method, Ends ends, Discretisation velocity = linear) {
    FlowSettings settings = usual_settings(method);
    // Fifteen steps make 300 s of swinging between walls, or 9000 s for the flow between levels to
    // run down the slope.
    settings.time = {.flow_time_step = ends == Ends::walls ? 20.0 : 600.0, .number_of_steps = 15};
    settings.schemes.velocity.elm = velocity;
    settings.propagation.depth_implicitation = 0.9;
    settings.propagation.velocity_implicitation = 0.6;
    // The tests subtract costs of nearly equal runs, so the solver's own error has to stay far
    // below those differences.
    settings.propagation.solver = {.solver_choice = SolverChoice::gmres, .krylov_dimension = 30, .accuracy = 1e-11};
    settings.estimation.tolerances = {0.0, 0.0, 0.0, 1e-3};
    return settings;
  }

  Twin(const FlowSettings& settings, Ends ends) : SmallChannel(settings), swing(ends == Ends::walls ? 0.15 : 0.0) {
    // The nine blocks are the 3 by 3 system in h, u and v: k / 3 is the equation and k % 3 the
    // unknown. The first row and the first column pair the linear depth with the velocity's
    // element, and the other four blocks have the velocity's element on both sides.
    for (int k = 0; k < 9; ++k)
      mat.adopt(new_matrix("MAT", k < 3 ? linear : ielmu, k % 3 == 0 ? linear : ielmu, mesh.storage, mesh.disc_table));
    // Only the ends of the channel get a condition here. Walls fix u and levels fix h.
    for (int k = 0; k < mesh.npbound; ++k)
      if (const double x = mesh.x[mesh.boundary.nbor[k]]; x == 0.0 || x == 1000.0)
        (ends == Ends::walls ? state.conditions.limpro.u : state.conditions.limpro.h)[k] = ConditionKind::dirichlet;
    start({});
    // Replaces the 50 that `start` gives, so the measurements are those of 35. A later run that
    // reads the bed begins from 50 again and has something to find.
    state.friction.chestr.fill(35.0);
    run_forwards(FlowFile::q2dref);
  }

  // Gives the factor by which friction multiplies the velocity, -g |u| / (K² h^(4/3)), so it is
  // negative or nil. For |u| = 0.25, K = 35 and h = 2 it is about -7.9e-4 per second. The depth
  // must be positive. It is shared by `assemble` and the adjoint step, and overwrites `depth` at
  // each call.
  void strickler(const Vector& h, const Vector& u, const Vector& v, Vector& coefficient) {
    ov<"X=Y">({.x = depth.column(0).first(mesh.npoin), .y = h});
    // The depth is linear, so its values at the vertices are first extended to the velocity's
    // element, where the loop below needs one for each velocity point.
    if (ielmu != linear) chgdis(depth, linear, ielmu, mesh);
    for (int i = 0; i < u.size(); ++i)
      coefficient[i] =
          -9.81 * std::hypot(u[i], v[i]) / std::pow(state.friction.chestr[i], 2) / std::pow(depth[i], 4.0 / 3.0);
  }

  Vector row_sums, kept_rows;

  // Builds the linear system of one step from the old fields alone. Its unknowns are the change of
  // depth over the step and the new velocities, so `keep_old_values` must have run before it.
  void assemble() {
    const FlowFields& now = state.flow;
    const double theta_h = flow.settings.propagation.depth_implicitation;
    const double theta_u = flow.settings.propagation.velocity_implicitation;
    const FormulaInputs per_step{.xmul = 1.0 / state.clock.flow_time_step};
    Vector drag = depth, area = depth, surface = now.hn;
    strickler(now.hn, now.un, now.vn, drag);
    vector(area, '=', "MASBAS", ielmu, {}, mesh);
    // The factor is negative and so is c, which makes the drag positive, integrated over the area
    // of each velocity point.
    os<"X=CXY">({.x = drag, .y = area, .c = -1.0});
    os<"X=X+Y">({.x = surface, .y = now.zf});

    matrix<"M=N">(mat[0], "MATMAS", linear, linear, per_step, mesh);
    rhs.h.fill(0.0);
    for (const int k : {1, 2}) {
      const std::string axis = k == 1 ? "X" : "Y";
      const Vector& old = k == 1 ? now.un : now.vn;
      Vector& momentum = k == 1 ? rhs.u : rhs.v;
      matrix<"M=N">(mat[k], "MATFGR         " + axis, linear, ielmu, {.xmul = theta_u, .f = now.hn}, mesh);
      matrix<"M=N">(mat[3 * k], "MATGRA         " + axis, ielmu, linear, {.xmul = 9.81 * theta_h}, mesh);
      matrix<"M=N">(mat[4 * k], "MATMAS", ielmu, ielmu, per_step, mesh);
      lump_open_rows(mat[4 * k], state.conditions.limpro, row_sums, kept_rows, mesh);  // as the program's step does
      // The block already carries theta_u, so the factor 1 - 1 / theta_u leaves -(1 - theta_u) for
      // the old velocity. With 0.6 it is 0.6 * (1 - 1 / 0.6) = -0.4.
      matvec<"X=X+CAY">({.x = rhs.h, .a = mat[k], .y = old, .c = 1.0 - 1.0 / theta_u}, mesh);
      // Uses the mass before the drag is added to it below. In the other order the old velocity
      // would bring the same drag to the right-hand side, and friction would no longer slow the
      // flow.
      matvec<"X=AY">({.x = momentum, .a = mat[4 * k], .y = old}, mesh);
      // Dividing by theta_h takes that factor out of the block, so the old surface acts with the
      // full g. The implicit share falls only on the change of depth.
      matvec<"X=X+CAY">({.x = momentum, .a = mat[3 * k], .y = surface, .c = -1.0 / theta_h}, mesh);
      om<"M=M+D">({.m = mat[4 * k], .d = drag}, mesh);
      // For k = 1 and 2 these are blocks 5 and 7, which tie u to v. This step has no term that
      // does so, and the solver must not find old contents there.
      mat[3 + 2 * k].diag_kind = DiagonalKind::zero;
      mat[3 + 2 * k].offdiag_kind = OffDiagonalKind::zero;
    }
  }

  void run_forwards(FlowFile results) {
    FlowFields& now = state.flow;
    // The length 318.31 is 1000 / pi, so the cosine goes through half a wave along the channel.
    // With a swing of 0.15 the depth runs from 2.15 m at one end to 1.85 m at the other.
    now.h = sample(mesh, linear, [&](double x, double) { return 2.0 + swing * std::cos(x / 318.31); });
    now.u.fill(0.0);
    now.v.fill(0.0);
    write_run(results, [&] {
      assemble();
      const ConditionKinds& limpro = state.conditions.limpro;
      // The depth unknown is a change, so a prescribed zero holds the level where it was, while
      // for the velocities it means a wall.
      const PrescribedValues zeros[] = {
          {state.boundary.hbor, limpro.h}, {state.boundary.cotond, limpro.u}, {state.boundary.cotond, limpro.v}};
      // From here until the last line of the step `now.h` holds the change of depth, and zero is
      // the solver's first guess for it. The velocities keep their old values as theirs.
      now.h.fill(0.0);
      Block unknowns("UNK", {&now.h, &now.u, &now.v}), sides("RHS", {&rhs.h, &rhs.u, &rhs.v});
      dirich(unknowns, mat, sides, zeros, mesh, workspace);
      solve(unknowns, mat, sides, flow.settings.propagation.solver, false, mesh, workspace);
      // Turns the change back into a depth, which has to be done before the record is written.
      os<"X=X+Y">({.x = now.h, .y = now.hn});
    });
  }

  // The one entry point for both kinds of run that the identification asks for. An adjoint run
  // writes no Q2DRES here, so the direct results stay on file.
  void run(const EstimationRun& run) {
    start(run);
    if (run.adjoint == nullptr) return run_forwards(FlowFile::q2dres);
    run.adjoint->adjoint_sweep_start(state);
    while (!state.clock.last_step()) {
      ++state.clock.step_counter;
      // The step counter still rises and ends the loop, while the time goes back towards the
      // start.
      state.clock.flow_time -= state.clock.flow_time_step;
      keep_old_values(state);
      // The adjoint step works on the matrices of the direct step, so they are assembled from the
      // old values just kept, and before `propag_adj` is called.
      assemble();
      // Its levels hold no inflow.
      run.adjoint->propag_adj(
          state, mat, std::bind_front(&Twin::strickler, this), [](const Vector&, Vector&, double) {}, workspace);
    }
  }

  Comparison compare_at(double coefficient) {
    state.friction.chestr.fill(coefficient);
    // The run must not read the bed, or `start` would put 50 over the coefficient just set. Each
    // call rewrites Q2DRES, so a Comparison has to be used before the next run.
    run({.reads_bed = false});
    return {flow.settings, mesh, state.masks, flow.files, state.clock.number_of_steps};
  }

  void estimate() {
    identify_parameters(flow, std::bind_front(&Twin::run, this));
    close_files(flow.files);
  }

  double swing;  ///< amplitude of the initial surface, m
  FeMesh& mesh = flow.mesh;
  FlowState& state = flow.state;
  // Taken from the state that the base has allocated, and declared after `state` because members
  // are initialised in that order. `rhs` and `depth` below rely on the same rule.
  Discretisation ielmu = state.flow.u.elm();
  MatrixBlock mat;
  FlowLevel rhs = zero_level(flow.settings, mesh, "CV1", "CV2", "CV3");
  // A copy of `rhs.u` only for its size and element. The values are overwritten before use.
  Vector depth = rhs.u;
  SolverWorkspace workspace;
};

TEST(TwinExperiment, TheAdjointGradientIsCloseToACentralDifference) {
  struct Case {
    Ends ends;
    Discretisation velocity;
    double factor;  ///< the centres of the quasi-bubble triangles add nothing to the gradient
  };
  for (const auto& [ends, velocity, factor] :
       {Case{Ends::walls, linear, 1.05}, Case{Ends::levels, linear, 1.05}, Case{Ends::walls, quasi_bubble, 2.0}})
    for (const CostFunction cost : {CostFunction::depth_and_velocity, CostFunction::celerity_and_velocity}) {
      FlowSettings settings = Twin::settings_for(IdentificationMethod::gradient, ends, velocity);
      settings.estimation.cost_function_option = cost;
      Twin twin(settings, ends);
      const double above = twin.compare_at(50.5).misfit().cost, below = twin.compare_at(49.5).misfit().cost;
      // This run at 50 comes after the two on either side of it, so that the results file and the
      // state are those of the point where the adjoint is taken.
      Comparison comparison = twin.compare_at(50.0);
      const Zones zones{1, std::vector(twin.mesh.npoin, 0)};
      AdjointSweep sweep(twin.flow.settings, twin.mesh, zones, comparison);
      twin.run({.reads_bed = false, .adjoint = &sweep});
      // The two costs are 50.5 - 49.5 = 1 apart in Strickler, so their difference is already the
      // slope and needs no division.
      const double ratio = sweep.gradj()[0] / (above - below);
      EXPECT_GT(ratio, 1.0 / factor) << code_of(velocity);
      EXPECT_LT(ratio, factor) << code_of(velocity);
    }
}

/// With one parameter for each point, the cost along the gradient must rise at the rate |g|².
TEST(TwinExperiment, EachPointHasItsOwnGradient) {
  for (const Ends ends : {Ends::levels, Ends::walls}) {
    Twin twin(Twin::settings_for(IdentificationMethod::gradient, ends), ends);
    const int npoin = twin.mesh.npoin;
    Comparison comparison = twin.compare_at(50.0);
    const Zones one_per_point{0, std::vector(npoin, 0)};  // the sweep keeps a reference to it
    AdjointSweep sweep(twin.flow.settings, twin.mesh, one_per_point, comparison);
    twin.run({.reads_bed = false, .adjoint = &sweep});
    const ParameterSet& gradj = sweep.gradj();
    // A zone count of 0 asks for one parameter at each point, so the gradient is as long as the
    // mesh has points.
    ASSERT_EQ(std::ssize(gradj), npoin);
    double norm = 0.0;
    for (const double g : gradj) norm += g * g;

    const auto cost_along = [&](double step) {
      // The friction persists between runs that do not read the bed, so it is set back to 50
      // before each change. Otherwise the second step would add to the first.
      twin.state.friction.chestr.fill(50.0);
      for (int i = 0; i < npoin; ++i) twin.state.friction.chestr[i] += step * gradj[i];
      twin.run({.reads_bed = false});
      return Comparison(twin.flow.settings, twin.mesh, twin.state.masks, twin.flow.files,
                        twin.state.clock.number_of_steps)
          .misfit()
          .cost;
    };
    const double step = 1e-3 / std::sqrt(norm);  // a thousandth of a Strickler unit
    // Along s the friction is 50 + s g, so the cost changes at the rate g · g, which is `norm`,
    // and the ratio must be 1.
    const double slope = (cost_along(step) - cost_along(-step)) / (2.0 * step);
    EXPECT_NEAR(slope / norm, 1.0, 0.01) << static_cast<int>(ends);
  }
}

TEST(TwinExperiment, EachDescentFindsTheFrictionOfTheMeasurements) {
  using enum IdentificationMethod;
  for (const IdentificationMethod method : {gradient, conjugate_gradient, interpolation}) {
    Twin twin(Twin::settings_for(method, Ends::levels), Ends::levels);
    twin.estimate();
    // The first iteration must show 50 and not the 35 that the constructor left in the friction
    // after writing the measurements.
    EXPECT_NE(read_file("Q2DRFO").find(" 50\n 2 "), std::string::npos);  // the start is that of the files
    EXPECT_NEAR(read_results("Q2DRBI", "MOREVAN").last("ROW 19")[0], 35.0, 1.0) << static_cast<int>(method);
  }
}

TEST(TwinExperiment, DebuggingWritesTheAdjointVariablesInPlaceOfTheFriction) {
  FlowSettings settings = Twin::settings_for(IdentificationMethod::gradient, Ends::walls);
  settings.estimation.estimation_keyword = "FRICTION STEADY DEBUG";
  settings.estimation.max_iterations = 1;
  settings.estimation.zones_defined = false;
  Twin twin(settings, Ends::walls);
  twin.estimate();
  const Results adjoint = read_results("Q2DRBI", "MOREVAN");
  ASSERT_EQ(adjoint.times.size(), 15U);
  // The adjoint runs from 15 * 20 = 300 s back to 20 s. Its records carry the time with a minus
  // sign, so they still rise through the file.
  EXPECT_EQ(adjoint.times.front(), -300.0);
  EXPECT_EQ(adjoint.times.back(), -20.0);
  EXPECT_EQ(adjoint.steps[0].size(), 6U);
  EXPECT_NE(adjoint.last("ROW 24")[16], 0.0);
}

}  // namespace
}  // namespace quirval::test
