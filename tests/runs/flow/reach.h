// A small case that has some of everything: a discharge in, a level out, an uneven bed and a bank that is dry.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

#include "support/cases/flow_case.h"

namespace quirval::test {

inline FlowCase small_reach(double bank_height = 3) {
  return {triangulate({.nx = 12, .ny = 6, .dx = 20, .dy = 10, .jitter = 0.15, .shuffle = true}),
          [=](double x, double y) {
            return -2 - 5e-4 * x + bank_height * std::exp(-(std::pow((x - 120) / 40, 2) + std::pow((y - 60) / 20, 2)));
          },
          [](double x, double) { return x == 0     ? discharge_codes
                                        : x == 240 ? level_codes
                                                   : wall_codes; }};
}

inline const std::string small_reach_steering =
    "TIME STEP = 1.\nNUMBER OF TIME STEPS = 12\nPRESCRIBED FLOWRATES = 20.;20.\nPRESCRIBED ELEVATIONS = 0.;0.\n"
    "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 30.\nVELOCITY DIFFUSIVITY = 0.1\nSOLVER ACCURACY = 1.E-12\n"
    "MAXIMUM ITERATIONS = 2000\n";

/// The volume that the balance of a run with `MASS BALANCE = YES` ends with, and the largest speed of its last record.
inline std::pair<double, double> final_volume_and_speed(const Outcome& outcome) {
  const Results results = read_results();
  const auto& u = results.last("VELOCITY U");
  const auto& v = results.last("VELOCITY V");
  double fastest = 0;
  for (std::size_t i = 0; i < u.size(); ++i) fastest = std::max(fastest, std::hypot(u[i], v[i]));
  return {outcome.value_after("FINAL VOLUME                :"), fastest};
}

}  // namespace quirval::test
