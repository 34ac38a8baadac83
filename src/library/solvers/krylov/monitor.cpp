/*
 * Turns each R·R it is given into a precision, decides when a solve ends and prints the outcome.
 * The constructor fixes the scale from B·B; `solved_at_start` and `converged` then pass each new
 * R·R through `measure`, which keeps the latest precision in the report. `success` and `failure`
 * hand that report back and choose their text by the method and by whether the precision is
 * relative. The tests compare squares, so they need no root.
 */
#include "library/solvers/krylov/monitor.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "frame/stop.h"

namespace quirval {
namespace {

/// Each text has fields for the method's name, the count and the precision.
struct ReportTexts {
  Text relative;
  // Used when B·B < 1: the norm of R is then divided by 1, so it is printed as it is.
  Text absolute;

  const Text& choose(bool is_relative) const { return is_relative ? relative : absolute; }
};

constexpr ReportTexts usual_success{{.fr = "{} (IXOR) : {I8} ITERATIONS, PRECISION RELATIVE:{G16.7}",
                                     .en = "{} (IXOR) : {I8} ITERATIONS, RELATIVE PRECISION:{G16.7}"},
                                    {.fr = "{} (IXOR) : {I8} ITERATIONS, PRECISION ABSOLUE :{G16.7}",
                                     .en = "{} (IXOR) : {I8} ITERATIONS, ABSOLUTE PRECISION:{G16.7}"}};

constexpr ReportTexts squared_success{{.fr = "{} (IXOR) : {I8} ITERATIONS PRECISION RELATIVE: {G16.7}",
                                       .en = "{} (IXOR) : {I8} ITERATIONS RELATIVE PRECISION: {G16.7}"},
                                      {.fr = "{} (IXOR) : {I8} ITERATIONS PRECISION ABSOLUE: {G16.7}",
                                       .en = "{} (IXOR) : {I8} ITERATIONS ABSOLUTE PRECISION: {G16.7}"}};

// Users search listings for these lines, so each method keeps its own blanks and spelling.
constexpr ReportTexts usual_failure{{.fr = "{} (IXOR) : MAX D' ITERATIONS ATTEINT:{I8} PRECISION RELATIVE:{G16.7}",
                                     .en = "{} (IXOR) : EXCEEDING MAXIMUM ITERATIONS:{I8} RELATIVE PRECISION:{G16.7}"},
                                    {.fr = "{} (IXOR) : MAX D' ITERATIONS ATTEINT:{I8} PRECISION ABSOLUE :{G16.7}",
                                     .en = "{} (IXOR) : EXCEEDING MAXIMUM ITERATIONS:{I8} ABSOLUTE PRECISION:{G16.7}"}};

constexpr ReportTexts gmres_failure{usual_failure.relative,
                                    {.fr = usual_failure.absolute.fr,
                                     .en = "{} (IXOR) : EXCEEDING MAXIMUM ITERATIONS:{I8} ABSOLUTE PRECISION:{G16.7}"}};

constexpr ReportTexts gracjg_failure{
    {.fr = "{} (IXOR) : MAX D'ITERATIONS ATTEINT:{I8} PRECISION RELATIVE:{G16.7}", .en = usual_failure.relative.en},
    {.fr = "{} (IXOR) : MAX D'ITERATIONS ATTEINT:{I8} PRECISION ABSOLUE :{G16.7}", .en = gmres_failure.absolute.en}};

constexpr ReportTexts cgsqua_failure{
    {.fr = "{} (IXOR) : MAX D'ITERATIONS ATTEINT {I8} PRECISION RELATIVE: {G16.7}",
     .en = "{} (IXOR) : EXCEEDING MAXIMUM ITERATIONS {I8} RELATIVE PRECISION: {G16.7}"},
    {.fr = "{} (IXOR) : MAX D'ITERATIONS ATTEINT {I8} PRECISION ABSOLUE: {G16.7}",
     .en = "{} (IXOR) : EXCEEDING MAXIMUM ITERATIONS {I8} ABSOLUTE PRECISION:{G16.7}"}};

constexpr ReportTexts cgstab_failure{cgsqua_failure.relative,
                                     {.fr = cgsqua_failure.absolute.fr,
                                      .en = "{} (IXOR) : EXCEEDING MAXIMUM ITERATIONS{I8} ABSOLUTE PRECISION:{G16.7}"}};

struct Wording {
  std::string_view name;
  ReportTexts success;
  ReportTexts failure;
};

// The order follows the values of `SolverChoice`, counted from 1: for the value 3, `wording_of`
// takes entry 3 − 1 = 2, EQUNOR. A choice outside 1 to 7 has no entry, so both lists must change
// together.
constexpr std::array<Wording, 7> wordings{{
    {"GRACJG", usual_success, gracjg_failure},
    {"RESCJG", usual_success, usual_failure},
    {"EQUNOR", usual_success, usual_failure},
    {"ERRMIN", usual_success, usual_failure},
    {"CGSQUA", squared_success, cgsqua_failure},
    {"CGSTAB", squared_success, cgstab_failure},
    {"GMRES", usual_success, gmres_failure},
}};

const Wording& wording_of(SolverChoice method) { return wordings[static_cast<int>(method) - 1]; }

}  // namespace

std::string_view method_name(SolverChoice method) { return wording_of(method).name; }

// For B·B = 100 the reference is 100 and a zero guess measures 1; for B·B = 0.25 they are 1 and
// 0.5. A B·B that is NaN fails both comparisons and becomes the reference itself, so `measure`
// detects it.
Monitor::Monitor(const SolverOptions& options, bool info, double b_squared)
    : options_(options),
      info_(info),
      relative_(b_squared >= 1.0),
      reference_(b_squared < 1.0 ? 1.0 : b_squared),
      zero_guess_(std::sqrt(std::min(b_squared, 1.0))) {}

double Monitor::measure(double r_squared) {
  report_.precision = std::sqrt(r_squared / reference_);
  // Only the first call sets the start, to the better of the given guess and X = 0.
  if (!started_) report_.start_precision = std::min(report_.precision, zero_guess_);
  started_ = true;
  // The reference is tested too, since an infinite one would turn a finite R·R into a precision of
  // 0.
  if (std::isfinite(report_.precision) && std::isfinite(reference_)) return report_.precision;
  failure();
  fail(
      {.fr = "{} (IXOR) : LE RESIDU N'EST PAS UN NOMBRE FINI", .en = "{} (IXOR) : THE RESIDUAL IS NOT A FINITE NUMBER"},
      wording_of(options_.solver_choice).name);
}

bool Monitor::solved_at_start(double r_squared) {
  measure(r_squared);
  // With B·B = 100 and an accuracy of 0.5 the threshold is 25, and R·R = 25 passes `converged` but
  // not this test. An exact zero is accepted apart: it is not below a threshold of 0, and `cgsqua`
  // and `cgstab` would start on 0/0 with it.
  return r_squared < threshold() || r_squared == 0.0;
}

bool Monitor::converged(double r_squared) {
  measure(r_squared);
  return r_squared <= threshold();
}

SolveReport Monitor::success() const {
  const Wording& wording = wording_of(options_.solver_choice);
  if (info_) say(wording.success.choose(relative_), wording.name, report_.iterations, report_.precision);
  return report_;
}

SolveReport Monitor::failure() const {
  const Wording& wording = wording_of(options_.solver_choice);
  say(wording.failure.choose(relative_), wording.name, report_.iterations, report_.precision);
  return {.iterations = report_.iterations,
          .precision = report_.precision,
          .start_precision = report_.start_precision,
          .converged = false};
}

}  // namespace quirval
