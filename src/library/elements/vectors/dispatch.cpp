/*
 * Turns a formula string into a call on the kernel that can compute it. vectos compares the start
 * of the formula with a table of families, bundles its arguments into one request and passes that
 * to the matching function. The families then hand a table of cases to dispatch, which takes the
 * rows in order, tests the result and the extra condition before the fields, and runs the first
 * row that passes. A request that matches nothing ends in a message, which is more precise when
 * only the fields were wrong.
 */
#include "library/elements/vectors/dispatch.h"

#include "frame/stop.h"
#include "library/elements/core/reach.h"
#include "library/elements/vectors/vector.h"

namespace quirval {
namespace forms {
namespace {

struct VectorFamily {
  std::string_view name;  ///< the columns that a formula must match, blanks included
  void (*compute)(const VectorRequest&);
};

// Trailing blanks keep a short name from matching a longer one, as with "VGRADF" and "VGRADF2".
// Names without them, such as "GRADF", leave the columns that follow free for options that the
// family reads itself.
constexpr VectorFamily families[] = {
    {"MASBAS          ", basis_mass_vectors},
    {"MASBAS2         ", basis_mass_vectors},
    {"MASVEC", weighted_mass_vectors},
    {"VECDIF", diffusion_vectors},
    {"SUPG            ", supg_vectors},
    {"VGRADP", weak_divergence_vectors},
    {"FLUBOR          ", boundary_flux_vectors},
    {"VGRADF       ", advection_vectors},
    {"VGRADF2      ", layer_advection_vectors},
    {"QGRADF          ", weighted_advection_vectors},
    {"FLUBDF          ", boundary_discharge_vectors},
    {"GGRADF         ", weighted_gradient_vectors},
    {"GRADF", gradient_vectors},
    {"PRODF           ", production_vectors},
    {"DIVQ            ", divergence_vectors},
    {"SUPGDIVU        ", supg_divergence_vectors},
    {"HUGRADP", depth_flux_vectors},
};

void say_not_implemented(const Formula& formula) {
  say({.fr = "VECTOS (IXOR) : VECTEUR NON PREVU : {}", .en = "VECTOS (IXOR) : VECTOR NOT IMPLEMENTED:{}"},
      formula.text());
}

}  // namespace

void dispatch(std::span<const VectorCase> table, const VectorRequest& request) {
  const VectorKernel* refusing = nullptr;
  for (const auto& [kernel, compute, fields, when] : table) {
    // The condition runs before the fields are tested, so it cannot count on their having been
    // accepted. A row dropped here is never the one that refuses.
    if (!kernel.result.admits(request.ielm1) || (when && !when(request))) continue;
    if (fields.admit(request.in)) {
      if (kernel.directions > 0) check_direction(kernel.name, kernel.directions, request.formula);
      check_centre_points(request.ielm1, request.mesh);
      fields.check_centre_points(request.in, request.mesh);
      return compute(request);
    }
    if (!refusing) refusing = &kernel;
  }
  // Kernels without a refusal, such as those that read no field, go on to the general message.
  if (refusing && refusing->refuse) refusing->refuse(refusing->name, request);
  say_not_implemented(request.formula);
  fail({.fr = "                POUR IELM1 = {I6}", .en = "                FOR IELM1 = {I6}"}, request.ielm1);
}

void refuse_formula(const Formula& formula) {
  say_not_implemented(formula);
  plante();
}

void check_direction(std::string_view kernel, int directions, const Formula& formula) {
  const int axis = formula.icoord();
  // Axes count from 0 but the message counts from 1: Z on a kernel with two directions is axis 2,
  // and is reported as 3.
  if (axis == Formula::no_direction || axis >= directions)
    fail({.fr = "{} (IXOR) : COMPOSANTE IMPOSSIBLE {I6} VERIFIER ICOORD",
          .en = "{} (IXOR) : IMPOSSIBLE COMPONENT {I6} CHECK ICOORD"},
         kernel, axis + 1);
}

LetteredField lettered(char letter, const FormulaInputs& inputs) {
  // The order must follow that of "FGHUVW": 'U' is found at 3, which is inputs.u. The letter has
  // to be one of these six.
  const OptionalField fields[] = {inputs.f, inputs.g, inputs.h, inputs.u, inputs.v, inputs.w};
  return {letter, *fields[std::string_view("FGHUVW").find(letter)]};
}

void refuse_f(std::string_view kernel, const VectorRequest& request) {
  say("{} (IXOR) :", kernel);
  refuse_f(*request.in.f);
}

void refuse_f(const Vector& f) {
  fail({.fr = "DISCRETISATION DE F : {I6} CAS NON PREVU\nNOM REEL DE F : {A6}",
        .en = "DISCRETISATION OF F : {I6} NOT IMPLEMENTED\nREAL NAME OF F: {A6}"},
       f.elm(), f.name);
}

void say_close_heading(std::string_view kernel) { say({.fr = "{} (IXOR) :", .en = "{} (IXOR):"}, kernel); }

}  // namespace forms

void vectos(const Formula& formula, Discretisation ielm1, const FormulaInputs& inputs, const FeMesh& mesh, Vector& w) {
  for (const auto& [name, compute] : forms::families) {
    if (!formula.starts_with(name)) continue;
    compute({formula, ielm1, inputs, mesh, w});
    // This must follow the computation, since it works on the finished w. Results other than
    // linear are left as computed.
    if (inputs.reach && ielm1 == Discretisation::linear) keep_within_reach(w, *inputs.reach, mesh);
    return;
  }
  forms::refuse_formula(formula);
}

}  // namespace quirval
