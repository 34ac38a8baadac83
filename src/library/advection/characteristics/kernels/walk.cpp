/*
 * Holds the part of the walk that needs no template: the fatal messages, and the conversion of a
 * trace to a record and back when it changes sub-domain. The messages number points from 1, while
 * the code counts from 0.
 */
#include "library/advection/characteristics/kernels/walk.h"

#include "frame/stop.h"

namespace quirval::walk {

void refuse_blown_up_trace(int point) {
  fail({.fr = "STREAMLINE : VITESSE NON FINIE OU TROP GRANDE SUR LA CARACTERISTIQUE DU POINT {}\nLE CALCUL A DIVERGE",
        .en = "STREAMLINE: VELOCITY NOT FINITE OR TOO LARGE ON THE CHARACTERISTIC OF POINT {}\n"
              "THE COMPUTATION HAS DIVERGED"},
       point + 1);
}

void refuse_endless_walk(int point) {
  fail({.fr = "STREAMLINE : AUCUN ELEMENT TROUVE POUR LA CARACTERISTIQUE DU POINT {}",
        .en = "STREAMLINE: NO ELEMENT FOUND FOR THE CHARACTERISTIC OF POINT {}"},
       point + 1);
}

void refuse_neighbour(std::string_view kernel, int code) { fail("UNEXPECTED CASE IN {}\nIEL={}", kernel, code); }

CharacRecord collect_char(const TracingMesh& mesh, const Trace& trace, int origin_pid) {
  const auto& parallel = mesh.fe_mesh().parallel;
  // Without parallel tables there is no far side to look up, so a trace that waits at an interface
  // is a fatal case.
  if (!parallel) refuse_neighbour("COLLECT_CHAR", interface_side);
  const ParallelTables::Halo& across = parallel->ifapar[trace.foot.elt];
  return {.origin_pid = origin_pid,
          .target_pid = across.processor[trace.side],
          .elt = across.element[trace.side],
          .eta = trace.foot.eta,
          .iplot = trace.point,
          .isp = trace.isp,
          .nsp = trace.nsp,
          .fre = trace.foot.fre,
          .position = trace.position,
          .step = trace.step};
}

// The record carries neither the weights nor h: resume_traces calls place before locate, and
// derives h again from the duration and nsp.
Trace resumed_trace(const CharacRecord& record) {
  return {.position = record.position,
          .foot = {.elt = record.elt,
                   .eta = static_cast<std::int16_t>(record.eta),
                   .fre = static_cast<std::int16_t>(record.fre)},
          .step = record.step,
          .isp = record.isp,
          .nsp = record.nsp,
          .point = record.iplot};
}

}  // namespace quirval::walk
