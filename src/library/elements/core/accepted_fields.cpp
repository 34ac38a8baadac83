/*
 * Matches the fields given to a kernel against the discretisations that it accepts, and words the
 * messages that end the run when they do not fit. `admit` only answers yes or no, so a caller can
 * try another row, whereas the refusals end in `fail` and do not return.
 */
#include "library/elements/core/accepted_fields.h"

#include "frame/stop.h"
#include "library/mesh/mesh.h"

namespace quirval::forms {
namespace {

// Pairs the rule for a letter with the field given under it, through member pointers, so that one
// loop serves all letters.
struct FieldSlot {
  Accepted AcceptedFields::*accepted;
  OptionalField FormulaInputs::*given;
};

// A letter missing here would be neither matched nor checked for centre points.
constexpr FieldSlot slots[] = {
    {&AcceptedFields::f, &FormulaInputs::f}, {&AcceptedFields::g, &FormulaInputs::g},
    {&AcceptedFields::h, &FormulaInputs::h}, {&AcceptedFields::u, &FormulaInputs::u},
    {&AcceptedFields::v, &FormulaInputs::v}, {&AcceptedFields::w, &FormulaInputs::w},
};

}  // namespace

// Stops at the first mismatch: a row with linear f and quasi-bubble u refuses linear f and u when
// it reaches u. Letters that the row leaves at their default accept any field.
bool AcceptedFields::admit(const FormulaInputs& inputs) const {
  for (const auto [accepted, given] : slots)
    if (!(this->*accepted).admits(*(inputs.*given))) return false;
  return true;
}

// Fields that the row does not read are passed over, so their discretisation cannot stop the run.
void AcceptedFields::check_centre_points(const FormulaInputs& inputs, const FeMesh& mesh) const {
  for (const auto [accepted, given] : slots)
    if ((this->*accepted).is_read()) forms::check_centre_points((inputs.*given)->elm(), mesh);
}

void check_centre_points(Discretisation elm, const FeMesh& mesh) {
  if (elm == quasi_bubble && mesh.richest == quadratic)
    fail({.fr = "ELEMENTS QUASI-BULLE (12) IMPOSSIBLES SUR UN MAILLAGE QUADRATIQUE (13)",
          .en = "QUASI-BUBBLE ELEMENTS (12) CANNOT BE USED ON A QUADRATIC MESH (13)"});
}

// Prints the kernel's heading first; `refuse_fields` then lists the fields and stops.
void refuse_case(std::string_view kernel, std::initializer_list<LetteredField> fields) {
  say("{} (IXOR) :", kernel);
  refuse_fields(fields);
}

void refuse_fields(std::initializer_list<LetteredField> fields) {
  for (const auto& [letter, field] : fields)
    say({.fr = "DISCRETISATION DE {} : {I6} NOM REEL : {A6}", .en = "DISCRETIZATION OF {}:{I6} REAL NAME: {A6}"},
        letter, field.elm(), field.name);
  fail({.fr = "CAS NON PREVU", .en = "CASE NOT IMPLEMENTED"});
}

void refuse_discretisation(std::string_view kernel, LetteredField culprit) {
  fail({.fr = "{} (IXOR) :\nDISCRETISATION DE {} NON PREVUE : {I6} NOM REEL : {A6}",
        .en = "{} (IXOR) :\nDISCRETIZATION OF {} NOT AVAILABLE:{I6} REAL NAME: {A6}"},
       kernel, culprit.letter, culprit.field.elm(), culprit.field.name);
}

void refuse_code(std::string_view kernel, LetteredField culprit) {
  fail({.fr = "{} (IXOR) :\nDISCRETISATION DE {} : {I6} NON PREVUE",
        .en = "{} (IXOR) :\nDISCRETIZATION OF {} : {I6} NOT AVAILABLE"},
       kernel, culprit.letter, culprit.field.elm());
}

void refuse_on_prisms(std::string_view kernel, std::initializer_list<LetteredField> fields) {
  // The list must hold at least one field. With f on prisms and g linear, g is named; the last
  // field is never tested, so it is named if all those before it are on prisms.
  const LetteredField* culprit = fields.begin();
  while (culprit + 1 != fields.end() && culprit->field.elm() == prism) ++culprit;
  fail({.fr = "{} (IXOR) : TYPE DE {} NON PREVU : {I6}", .en = "{} (IXOR) : TYPE OF {} NOT IMPLEMENTED: {I6}"}, kernel,
       culprit->letter, culprit->field.elm());
}

}  // namespace quirval::forms
