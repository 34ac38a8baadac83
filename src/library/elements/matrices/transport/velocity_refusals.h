// How the advection and streamline matrices refuse the discretisation of a velocity.
#pragma once

#include "frame/stop.h"
#include "library/elements/matrices/kernel.h"

namespace quirval::forms {

/// The wording follows the element, which the last two letters of the kernel's name give.
[[noreturn]] inline void refuse_velocity(std::string_view kernel, const FormulaInputs& in) {
  if (kernel.ends_with("PP")) refuse_on_prisms(kernel, {{'U', *in.u}, {'V', *in.v}, {'W', *in.w}});
  if (kernel.ends_with("TT"))
    fail({.fr = "{} (IXOR) : MAUVAIS TYPE DE U,V OU W : {I6} {I6} {I6}",
          .en = "{} (IXOR) : WRONG TYPE OF U,V OR W: {I6} {I6} {I6}"},
         kernel, in.u->elm(), in.v->elm(), in.w->elm());
  if (in.u->elm() == in.v->elm())
    fail({.fr = "{} (IXOR) :\nDISCRETISATION DE U ET V : {I6} NON PREVUE",
          .en = "{} (IXOR) :\nDISCRETIZATION OF U AND V : {I6} NOT AVAILABLE"},
         kernel, in.u->elm());
  fail({.fr = "{} (IXOR) :\nU ET V DE DISCRETISATIONS DIFFERENTES :{I6}   {I6}",
        .en = "{} (IXOR) :\nU AND V OF A DIFFERENT DISCRETISATION:{I6}   {I6}"},
       kernel, in.u->elm(), in.v->elm());
}

}  // namespace quirval::forms
