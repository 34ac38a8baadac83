/*
 * Looks for the friction parameters whose flow lies nearest the measurements, by descent along the
 * gradient of the cost or by running a given list of sets. Both ways reach the flow only through
 * the callbacks of the problem and keep the current set, the iteration and the lowest cost in the
 * same kind of record. In a descent, a direct run gives the cost at a base point, the adjoint run
 * after it the gradient there, and the step built from both leads to the next base point.
 */
#include "hydro/estimation/search.h"

#include <cmath>
#include <limits>
#include <utility>

#include "frame/stop.h"
#include "frame/text/text_input.h"
#include "hydro/estimation/descent.h"

namespace quirval::hydro {
namespace {

void say_heading(const Text& title, int number) {
  say("\n------------------\n{}{}\n------------------\n", title.str(), number);
}

/// What both kinds of search do and remember from run to run.
struct Progress {
  const SearchProblem& problem;
  ParameterSet setstr;
  int iteration = 0;
  double initial_cost = 0.0;  ///< 0 until the first run
  double relative_cost = 0.0;
  ParameterSet best = {};  ///< the set of the lowest cost so far, and that cost
  double best_cost = std::numeric_limits<double>::infinity();

  void begin_iteration() { say_heading({.fr = "ITERATION : ", .en = "ITERATION : "}, ++iteration); }

  // Trial steps compete for the lowest cost too. The set is copied after the run because the first
  // run may replace it, and an equal cost leaves the earlier set in place.
  Misfit run() {
    const Misfit misfit = problem.direct_run(setstr);
    if (!(misfit.cost >= best_cost)) {
      best_cost = misfit.cost;
      best = setstr;
    }
    // Later costs are divided by this one, so a first cost of 0 is replaced by 1: the relative
    // cost is then 0 / 1 = 0.
    if (initial_cost == 0.0) initial_cost = misfit.cost > 0.0 ? misfit.cost : 1.0;
    say({.fr = "FONCTION COUT = {} VALEUR INITIALE: {}", .en = "COST FUNCTION = {} INITIAL VALUE : {}"}, misfit.cost,
        initial_cost);
    say({.fr = "ERREUR MAXIMUM SUR H = {}\nERREUR MAXIMUM SUR U = {}\nERREUR MAXIMUM SUR V = {}",
         .en = "MAX ERROR ON H = {}\nMAX ERROR ON U = {}\nMAX ERROR ON V = {}"},
        misfit.errh, misfit.erru, misfit.errv);
    return misfit;
  }

  // Trial steps call `run` instead, so they are not recorded and leave the relative cost of the
  // base point as it was.
  Misfit run_base_point() {
    const Misfit misfit = run();
    relative_cost = misfit.cost / initial_cost;
    say({.fr = "FONCTION COUT RELATIVE : {}", .en = "RELATIVE COST FUNCTION: {}"}, relative_cost);
    problem.record(iteration, relative_cost, misfit, setstr);
    return misfit;
  }

  void summarise(double cost) const {
    say("ITERATION = {}\nSTRICKLERS = {}\nJ         = {}\nJR        = {}", iteration, setstr.front(), cost,
        relative_cost);
  }
};

class DescentSearch {
 public:
  // `gradj_` takes its size from the set already moved into `progress_`, which must therefore stay
  // declared before it.
  DescentSearch(const SearchProblem& problem, const EstimationSettings& settings, ParameterSet start)
      : problem_(problem), settings_(settings), progress_{problem, std::move(start)}, gradj_(progress_.setstr.size()) {}

  ParameterSet run() {
    while (true) {
      progress_.begin_iteration();
      begin_subiteration(1);
      const Misfit misfit = progress_.run_base_point();
      if (progress_.iteration == 1) base_cost_ = misfit.cost;
      if (ends_with(misfit)) break;
      step_from(misfit.cost);
    }
    progress_.summarise(base_cost_);
    return progress_.setstr;
  }

 private:
  bool uses(IdentificationMethod method) const { return settings_.identification_method == method; }

  void begin_subiteration(int number) const {
    if (uses(IdentificationMethod::interpolation))
      say_heading({.fr = "SOUS-ITERATION : ", .en = "SUB-ITERATION : "}, number);
  }

  // Either the relative cost or all three errors together must meet their tolerances. A cost that
  // is not a number is refused first, since the errors alone could still pass.
  bool converged(const Misfit& misfit) const {
    const auto& [on_h, on_u, on_v, on_cost] = settings_.tolerances;
    if (std::isnan(misfit.cost)) return false;
    return progress_.relative_cost <= on_cost || (misfit.errh <= on_h && misfit.erru <= on_u && misfit.errv <= on_v);
  }

  /// Whether this is the last iteration; if so, says why.
  bool ends_with(const Misfit& misfit) {
    // Convergence comes first, so a set that meets the tolerances counts as found even past the
    // limit or after a rise. With a limit of 5, the sixth base point is still run and ends the
    // search.
    if (converged(misfit)) {
      say_found();
    } else if (progress_.iteration > settings_.max_iterations) {
      say_not_found();
    } else if (misfit.cost > base_cost_ && !clipped_) {
      say({.fr = "LA FONCTION COUT AUGMENTE : STOP", .en = "COST FUNCTION INCREASES : STOP"});
      return_to_best();
      say_friction();
      say_cost_reached(progress_.iteration);
    } else {
      return false;
    }
    return true;
  }

  void step_from(double cost) {
    base_cost_ = cost;
    setst2_ = progress_.setstr;
    // Must precede the trial steps: the gradient belongs to the last direct run, which here is
    // still that of the base point. The gradient it replaces is all zeros in the first iteration.
    const ParameterSet gradjn = std::exchange(gradj_, problem_.adjoint_run());
    metgra(descent_, gradj_, gradjn, cost, uses(IdentificationMethod::conjugate_gradient) && !clipped_);
    if (uses(IdentificationMethod::interpolation)) {
      // With a step of 8, the interpolation gets the costs at 0, 8 and 4, the first from the base
      // point, so an iteration takes three direct runs.
      const Trial whole = try_step(2, descent_.rho);
      const Trial half = try_step(3, 0.5 * descent_.rho);
      descent_.rho = interpol(cost, whole, half);
      // The trials left their own set here; the summary must show the base point beside its cost.
      progress_.setstr = setst2_;
    }
    progress_.summarise(cost);
    move_by(descent_.rho);
  }

  /// The trial that raised the cost is left for the set of the lowest cost found, whose flow the results file gets.
  void return_to_best() {
    progress_.setstr = progress_.best;
    base_cost_ = progress_.run().cost;
    progress_.relative_cost = base_cost_ / progress_.initial_cost;
  }

  // Each trial overwrites `clipped_`, but the final move of an iteration comes last, so the flag
  // that the next iteration reads is that of the step really taken.
  void move_by(double rho) { clipped_ = update_estimated_set(progress_.setstr, setst2_, descent_.desc, rho); }

  Trial try_step(int subiteration, double rho) {
    move_by(rho);
    begin_subiteration(subiteration);
    return {rho, progress_.run().cost};
  }

  void say_friction() const {
    say({.fr = "STRICKLER DU POINT 10 : {}", .en = "STRICKLER OF POINT 10 : {}"},
        problem_.friction_of_point_10(progress_.setstr));
  }

  void say_found() const {
    const std::string rule(lng() == Language::french ? 42 : 41, '-');
    if (problem_.listing)
      say({.fr = "\n{}\n    SOLUTION TROUVEE EN {I3} ITERATIONS\n{}",
           .en = "\n{}\n    SOLUTION FOUND IN {I3} ITERATIONS\n{}"},
          rule, progress_.iteration, rule);
    // The gradient is that of the previous base point, or zero if the first one already converged,
    // because no adjoint run follows the last direct run.
    say("GRADIENT OF ZONE 1 : {}\nSTRICKLER OF POINT 10 : {}", gradj_.front(),
        problem_.friction_of_point_10(progress_.setstr));
  }

  void say_not_found() const {
    say({.fr = "PAS DE CONVERGENCE EN {} ITERATIONS", .en = "NO CONVERGENCE AFTER {} ITERATIONS"}, progress_.iteration);
    say_friction();
    say_cost_reached(settings_.max_iterations);
  }

  /// The relative cost reached, after the tolerance that it was to meet.
  void say_cost_reached(int iterations) const {
    say({.fr = "SOLUTION NON TROUVEE APRES {I6} ITERATIONS", .en = "SOLUTION NOT FOUND AFTER {I6} ITERATIONS"},
        iterations);
    say("PRECISION  :{G16.7} JCOUTN/JCOUT1 :{G16.7}", settings_.tolerances[3], progress_.relative_cost);
  }

  const SearchProblem& problem_;
  const EstimationSettings& settings_;
  Progress progress_;
  ParameterSet gradj_;
  ParameterSet setst2_;     ///< where the last descent started
  double base_cost_ = 0.0;  ///< the cost there
  Descent descent_;
  bool clipped_ = true;  ///< so that the first step follows the gradient, and its cost is no rise
};

}  // namespace

ParameterSet descend(const SearchProblem& problem, const EstimationSettings& settings, ParameterSet start) {
  return DescentSearch(problem, settings, std::move(start)).run();
}

ParameterSet run_list_of_tests(const SearchProblem& problem, TextInput& list, int nparam) {
  Progress progress{problem, ParameterSet(nparam)};
  double cost = 0.0;
  list.rewind();
  list.skip_lines();
  progress.begin_iteration();
  do {
    int number = 0;
    list.read(number, progress.setstr);
    // Tests must be numbered 1, 2, 3 and so on without a gap, since the iteration is counted up
    // once before the loop and once after each test.
    if (number != progress.iteration)
      fail({.fr = "PB. DANS LE PLAN D'EXPERIENCE ITER= {}", .en = "PB. IN LIST OF TESTS AT ITER= {}"}, number);
    cost = progress.run_base_point().cost;
    progress.begin_iteration();
  } while (!list.at_end());
  progress.summarise(cost);
  return progress.setstr;
}

}  // namespace quirval::hydro
