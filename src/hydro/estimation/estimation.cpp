/*
 * Sets up a friction identification and gives the search the runs it needs. identify_parameters
 * defines the zones, prepares a starting friction, and hands callbacks from FlowRuns to either the
 * list of tests or the descent. Each direct run spreads the parameters over the nodes and leaves a
 * Comparison behind; an adjoint run builds its sweep on that and returns the gradient. The
 * friction field of the flow is shared by all of them, so it holds the last set that was spread.
 * The set that the search returns is spread once more and written out at the end.
 */
#include "hydro/estimation/estimation.h"

#include <algorithm>
#include <optional>

#include "frame/stop.h"
#include "frame/text/text_output.h"
#include "hydro/driver/flow_module.h"
#include "hydro/estimation/adjoint_sweep.h"
#include "library/mesh/field_ops.h"
#include "library/results/mesh_output.h"
#include "library/results/output.h"

namespace quirval::hydro {
namespace {

void say_box(int indent, int width, const Text& title) {
  const std::string margin(indent - 1, ' '), stars(width, '*');
  say("\n\n\n{}{}\n{}{}\n{}{}", margin, stars, margin, title.str(), margin, stars);
}

void say_memory_boxes() {
  say_box(26, 37, {.fr = "* ALLOCATION DE LA MEMOIRE (ADJOINT)*", .en = "*    MEMORY ORGANIZATION  (ADJOINT) *"});
  say_box(21, lng() == Language::french ? 39 : 36,
          {.fr = "* FIN DE L'ALLOCATION DE LA MEMOIRE  *", .en = "*    END OF MEMORY ORGANIZATION ADJ*"});
}

void say_method(IdentificationMethod method) {
  constexpr std::string_view names[] = {"PLAN D'EXPERIENCE", "GRADIENT METHOD", "CONJUGATE GRADIENT METHOD",
                                        "LAGRANGE INTERPOLATION"};
  const int optid = static_cast<int>(method);
  // The number is printed before it is tested, so a wrong one shows in the listing, and tested
  // before it serves as an index into the names.
  say("OPTID = {}", optid);
  if (optid < 0 || optid >= std::ssize(names)) fail("WRONG OPTION FOR COMPUTATION OF RHO");
  say(names[optid]);
}

void check_cost_function(CostFunction option) {
  if (option != CostFunction::depth_and_velocity && option != CostFunction::celerity_and_velocity)
    fail({.fr = "COST_FUNCTION : OPTION NON PREVUE : {}", .en = "COST_FUNCTION: UNEXPECTED OPTION : {}"}, option);
}

Zones define_zones(const FlowModule& flow) {
  // Every point starts outside the zones, and the user's hook assigns the ones it wants.
  Zones zones{.zone = std::vector(flow.mesh.npoin, no_zone)};
  if (flow.settings.estimation.zones_defined) flow.hooks.estimation.zones_user(flow.mesh, zones);
  say({.fr = "NOMBRE DE ZONES : {}", .en = "NUMBER OF ZONES: {}"}, zones.nzone);
  if (flow.mesh.npoin < zones.nzone)
    fail({.fr = "ERREUR: PLUS DE ZONES QUE DE POINTS", .en = "ERROR: MORE ZONES THAN POINTS"});
  return zones;
}

/// The direct and the adjoint runs, and the estimation's own two files.
class FlowRuns {
 public:
  FlowRuns(FlowModule& flow, const FlowRunner& run_flow, const Zones& zones)
      : flow_(flow), run_flow_(run_flow), zones_(zones) {
    if (flow.files.is_named(FlowFile::q2drfo)) {
      history_ = &flow.files[FlowFile::q2drfo].text_output();
      start_history();
    }
  }

  // The callbacks capture this object, so it must outlive the problem it returns.
  SearchProblem problem() {
    return {.direct_run = [this](ParameterSet& setstr) { return direct_run(setstr); },
            .adjoint_run = [this] { return adjoint_run(); },
            .friction_of_point_10 = [this](const ParameterSet& setstr) { return friction_of_point_10(setstr); },
            .record = [this](const auto&... values) { add_to_history(values...); },
            .listing = settings_.output.listing_printout};
  }

  void write_friction(const ParameterSet& setstr) {
    spread(setstr);
    // When debugging, the binary file is the one that write_steps_of fills with the adjoint steps,
    // and starting it again here would clash with them.
    if (debugging()) return;
    const OutputTable table = start_binary_results({row_of(OutputRow::bottom), row_of(OutputRow::bottom_friction)});
    Vector* const fields[] = {&flow_.state.flow.zf, &chestr_};
    write_data(flow_.files[FlowFile::q2drbi], 0.0, {table, fields, flow_.mesh.npoin});
  }

 private:
  bool debugging() const { return settings_.estimation.has_word("DEBUG"); }

  void spread(const ParameterSet& setstr) {
    // The zones give values at the nodes; a friction field with more points then has the rest
    // filled in from the vertices.
    zone_values_to_nodes(chestr_, setstr, zones_);
    if (chestr_.elm() != Discretisation::linear) chgdis(chestr_, Discretisation::linear, chestr_.elm(), flow_.mesh);
  }

  double friction_of_point_10(const ParameterSet& setstr) const {
    // Counting from 0, point 10 has index 9. A mesh of 4 points gives index 3, its last.
    const int point = std::min(10, flow_.mesh.npoin) - 1;
    const int k = zones_.parameter_of(point);
    // The value comes from the set passed in, which need not have been spread yet. A point outside
    // the zones has no parameter, so its value in the field is used.
    return k == no_zone ? chestr_[point] : setstr[k];
  }

  /// A descent starts from the friction of the user's files, which only the first run makes known.
  Misfit direct_run(ParameterSet& setstr) {
    // No comparison exists until the first run is over, so its absence marks that run.
    const bool first = !comparison_;
    EstimationRun run{.reads_bed = first || !settings_.estimation.of_friction()};
    if (first)
      run.after_fonstr = [&] {
        // For a descent, the caller's set is replaced here by the zone values of the friction in
        // place at this stage of the run. A list of tests brings its own values, which must not be
        // overwritten. Both are then spread, so each zone is uniform.
        if (settings_.estimation.identification_method != IdentificationMethod::list_of_tests)
          setstr = node_values_to_zones(chestr_, zones_);
        spread(setstr);
      };
    else
      spread(setstr);
    run_flow_(run);
    // Made after the run, because the constructor reads the number of records from the results
    // file. It replaces the comparison of the previous run.
    comparison_.emplace(settings_, flow_.mesh, flow_.state.masks, flow_.files, flow_.state.clock.number_of_steps);
    return comparison_->misfit();
  }

  ParameterSet adjoint_run() {
    // Needs a direct run beforehand, as it takes the comparison that run left. A new sweep each
    // time means a gradient that starts from 0.
    AdjointSweep sweep(settings_, flow_.mesh, zones_, *comparison_);
    if (debugging() && flow_.files.is_named(FlowFile::q2drbi)) write_steps_of(sweep);
    run_flow_({.reads_bed = false, .adjoint = &sweep});
    for (int k = 0; k < zones_.nzone; ++k) say("GRADJ({})= {}", k + 1, sweep.gradj()[k]);
    return sweep.gradj();
  }

  /// In an estimation, six rows from the drifts on bear the names of the adjoint variables. Their times are negated, so
  /// that they increase.
  void write_steps_of(AdjointSweep& sweep) {
    constexpr int row = row_of(OutputRow::drift_x);
    // The table is built in the capture, so the file is started once, before the first step. The
    // function keeps its own copy, as it is called long after this one has returned.
    sweep.on_step = [this, table = start_binary_results({row, row + 1, row + 2, row + 3, row + 4, row + 5})](
                        FlowLevel& rhs, FlowLevel& unknowns) {
      const FlowClock& clock = flow_.state.clock;
      Vector* const fields[] = {&rhs.h, &rhs.u, &rhs.v, &unknowns.h, &unknowns.u, &unknowns.v};
      // Going back through 30, 20 and 10 s, the file receives −30, −20 and −10.
      ixor_desimp(flow_.files[FlowFile::q2drbi], -clock.flow_time, clock.step_counter,
                  {table, fields, flow_.mesh.npoin}, {.first_graphic_step = settings_.output.first_graphic_step});
    };
  }

  OutputTable start_binary_results(std::initializer_list<int> rows) {
    OutputTable table;
    for (const int row : rows) table.push_back({.name = settings_.output.variables[row].name, .written = true});
    ecrgeo(flow_.files[FlowFile::q2drbi], settings_.output.study_title, table, flow_.mesh, flow_.label,
           flow_.hooks.to_file);
    return table;
  }

  void start_history() {
    history_->line("'{A72}'", settings_.output.study_title);
    // The last five headings name the columns in the order in which add_to_history writes them,
    // and the friction columns follow. The two must change together.
    for (const char* heading : {"PARAMETER ESTIMATION", "IDENTIFICATION OF FRICTION", "ITERATION", "COST",
                                "ERROR ON H (M)", "ERROR ON U (M/S)", "ERROR ON V (M/S)"})
      history_->line("'{}'", heading);
    for (int k = 0; k < zones_.nzone; ++k) history_->line("'FRICTION ZONE '{I2}", k + 1);
    if (!zones_.in_use()) history_->line("'FRICTION POINT 1'");
  }

  void add_to_history(int iteration, double relative_cost, const Misfit& misfit, const ParameterSet& setstr) {
    if (!history_) return;
    history_->write(compose(" {} {} {} {} {}", iteration, relative_cost, misfit.errh, misfit.erru, misfit.errv));
    // Without zones there is still one parameter, under the heading for point 1.
    for (int k = 0; k < std::max(zones_.nzone, 1); ++k) history_->write(compose(" {}", setstr[k]));
    history_->write("\n");
    // Flushed at each iteration, so that the lines already written remain if a later run stops the
    // program.
    history_->flush();
  }

  // The settings and friction references below are initialised from flow_, so it has to be
  // declared before them.
  FlowModule& flow_;
  const FlowRunner& run_flow_;
  const Zones& zones_;
  const FlowSettings& settings_ = flow_.settings;
  Vector& chestr_ = flow_.state.friction.chestr;
  TextOutput* history_ = nullptr;
  std::optional<Comparison> comparison_;  ///< of the last direct run
};

}  // namespace

void identify_parameters(FlowModule& flow, const FlowRunner& run_flow) {
  const EstimationSettings& settings = flow.settings.estimation;
  if (flow.settings.output.listing_printout) say_memory_boxes();
  const Zones zones = define_zones(flow);
  for (Vector& array : flow.state.prive) array.fill(0.0);
  say_method(settings.identification_method);
  check_cost_function(settings.cost_function_option);

  FlowRuns runs(flow, run_flow, zones);
  Vector& chestr = flow.state.friction.chestr;
  // The uniform coefficient goes in first, and the user's hook may then change it at the vertices.
  // The starting set is taken from the outcome, so these three steps keep their order.
  chestr.fill(flow.settings.friction.friction_coefficient);
  flow.hooks.mesh.strche(flow.state.flow.zf, chestr.column(0).first(flow.mesh.npoin));
  const ParameterSet start = node_values_to_zones(chestr, zones);

  // The whole search runs while the argument is evaluated, so write_friction receives its final
  // set.
  runs.write_friction(settings.identification_method == IdentificationMethod::list_of_tests
                          ? run_list_of_tests(runs.problem(), flow.files[FlowFile::q2dfo1].text_input(), zones.nparam())
                          : descend(runs.problem(), settings, start));
}

}  // namespace quirval::hydro
