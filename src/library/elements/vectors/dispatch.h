// How a request for element vectors finds its kernel: each family of formulas has a table of cases.
#pragma once

#include <span>
#include <string_view>

#include "library/elements/core/accepted_fields.h"
#include "library/elements/core/element_loops.h"

namespace quirval::forms {

/// The arguments of `vectos`.
struct VectorRequest {
  const Formula& formula;
  Discretisation ielm1;
  const FormulaInputs& in;
  const FeMesh& mesh;
  Vector& w;

  /// Answers the request with the `LocalVector` that `form(cell)` returns for each element.
  template <class CellType, class LinearForm>
  void on_every(const LinearForm& form) const {
    store_vectors<CellType>(mesh, w, form);
  }
};

/// What serves one formula on one discretisation.
struct VectorKernel {
  std::string_view name;
  Accepted result;
  void (*refuse)(std::string_view name, const VectorRequest&) = nullptr;  ///< says why no case suits, and stops
  int directions = 0;  ///< how many of X, Y, Z it takes in column 16, if it reads that column
};

/// One row of a dispatch table. The cases of one kernel differ in their fields or their options.
struct VectorCase {
  VectorKernel kernel;
  void (*compute)(const VectorRequest&);
  AcceptedFields fields{};
  bool (*when)(const VectorRequest&) = nullptr;  ///< a further condition
};

/// Runs the first case that suits the request. If only the fields are at fault, the kernel of the first case that
/// suits the rest refuses them; otherwise the run stops with "VECTOR NOT IMPLEMENTED".
void dispatch(std::span<const VectorCase> table, const VectorRequest& request);

/// "VECTOR NOT IMPLEMENTED" with the formula alone.
[[noreturn]] void refuse_formula(const Formula& formula);

/// Stops with "IMPOSSIBLE COMPONENT" unless the formula names one of the first `directions` axes.
void check_direction(std::string_view kernel, int directions, const Formula& formula);

/// The input that a message calls by `letter`.
LetteredField lettered(char letter, const FormulaInputs& inputs);

/// The refusal that lists the given fields, whichever is at fault.
template <char... letters>
void refuse_naming(std::string_view kernel, const VectorRequest& request) {
  refuse_case(kernel, {lettered(letters, request.in)...});
}

/// The refusal in two lines: "DISCRETIZATION OF F NOT AVAILABLE:".
template <char letter>
void refuse_unavailable(std::string_view kernel, const VectorRequest& request) {
  refuse_discretisation(kernel, lettered(letter, request.in));
}

/// The refusal in three lines, "DISCRETISATION OF F : … NOT IMPLEMENTED", and the same without its heading.
[[noreturn]] void refuse_f(std::string_view kernel, const VectorRequest& request);
[[noreturn]] void refuse_f(const Vector& f);

/// The heading of the few kernels whose English has no blank before the colon.
void say_close_heading(std::string_view kernel);

/// Whether a field is continuous, or has its own values in each element: one column for each local point.
enum class Held { by_point, by_element };

template <Discretisation elm, Held held>
auto field_held(const Triangle& cell, const Vector& values) {
  if constexpr (held == Held::by_element)
    return cell.local_field<elm>(values);
  else
    return cell.field<elm>(values);
}

/// Whether `values` says that it is interpolated as `elm` inside each element, and has the columns for that.
template <Discretisation elm>
bool is_held_by_element(const Vector& values) {
  return values.dimdisc == code_of(elm) && values.columns() >= local_points<elm>;
}

/// The fields of the plane that are linear along its boundary segments.
inline constexpr Accepted linear_along_boundary{linear, quasi_bubble, quadrilateral};

// The families.
void basis_mass_vectors(const VectorRequest& request);          ///< "MASBAS", "MASBAS2"
void weighted_mass_vectors(const VectorRequest& request);       ///< "MASVEC"
void gradient_vectors(const VectorRequest& request);            ///< "GRADF"
void weighted_gradient_vectors(const VectorRequest& request);   ///< "GGRADF"
void advection_vectors(const VectorRequest& request);           ///< "VGRADF"
void layer_advection_vectors(const VectorRequest& request);     ///< "VGRADF2"
void weighted_advection_vectors(const VectorRequest& request);  ///< "QGRADF"
void weak_divergence_vectors(const VectorRequest& request);     ///< "VGRADP"
void depth_flux_vectors(const VectorRequest& request);          ///< "HUGRADP"
void divergence_vectors(const VectorRequest& request);          ///< "DIVQ"
void boundary_flux_vectors(const VectorRequest& request);       ///< "FLUBOR"
void boundary_discharge_vectors(const VectorRequest& request);  ///< "FLUBDF"
void supg_vectors(const VectorRequest& request);                ///< "SUPG"
void supg_divergence_vectors(const VectorRequest& request);     ///< "SUPGDIVU"
void production_vectors(const VectorRequest& request);          ///< "PRODF"
void diffusion_vectors(const VectorRequest& request);           ///< "VECDIF"

}  // namespace quirval::forms
