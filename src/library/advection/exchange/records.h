// The records in which traces and particles travel between processors, as plain bytes.
#pragma once

#include <array>
#include <cstdint>

#include "library/advection/characteristics/foot.h"

namespace quirval {

enum class RecordKind { characteristic, oil, alga };

/// The `target_pid` of a trace whose foot is found.
inline constexpr int arrived = -1;
inline constexpr int max_basket_size = 10;

/// A trace on its way to its foot, or a foot on its way back.
struct CharacRecord {
  static constexpr RecordKind kind = RecordKind::characteristic;

  std::int32_t origin_pid = 0;  ///< the processor where the trace started
  std::int32_t target_pid = 0;  ///< the one that must continue it; on the way back, the one that found the foot
  std::int32_t elt = 0;         ///< in that processor's numbering
  std::int32_t eta = 0;
  std::int32_t iplot = 0;  ///< the point's number at its origin, or a particle's tag
  std::int32_t isp = 1;    ///< the current sub-step, from 1
  std::int32_t nsp = 1;
  std::int32_t fre = 0;
  Coordinates position{};
  Coordinates step{};
  std::array<double, max_basket_size> basket{};  ///< the fields at the foot

  /// Once the foot is known its weights take the place of the position and the step. A lost point has no element.
  void store_foot(const Foot& foot) {
    elt = foot.in_domain() ? foot.elt : no_element;
    eta = foot.eta;
    fre = foot.fre;
    position = {foot.shp[0], foot.shp[1], foot.shp[2]};
    step = {foot.shz, foot.shf};
  }

  Foot stored_foot() const {
    return {.shp = {position.x, position.y, position.z},
            .shz = step.x,
            .shf = step.y,
            .elt = elt,
            .isub = target_pid,
            .eta = static_cast<std::int16_t>(eta),
            .fre = static_cast<std::int16_t>(fre),
            .lost = elt == no_element};
  }
};
static_assert(sizeof(CharacRecord) == 176);

inline constexpr int max_oil_components = 10;

/// What an oil particle holds besides its place.
struct OilCharacRecord {
  static constexpr RecordKind kind = RecordKind::oil;

  /// One property of the components of both kinds.
  struct Property {
    std::array<double, max_oil_components> sol{};
    std::array<double, max_oil_components> ins{};
  };

  std::int32_t origin_pid = 0;
  std::int32_t target_pid = 0;
  std::int32_t elt = 0;
  std::int32_t eta = 0;
  std::int32_t tag = 0;
  std::int32_t state = 0;
  std::int32_t strand_step = 0;
  std::int32_t unused = 0;
  double area = 0.0;
  double mass0 = 0.0;
  double mass = 0.0;
  double mass_evap = 0.0;
  double mass_diss = 0.0;
  Property component_mass{};
  Property boiling_t{};
  Property solubility{};
};
static_assert(sizeof(OilCharacRecord) == 552);

/// What an alga holds besides its place.
struct AlgInfoRecord {
  static constexpr RecordKind kind = RecordKind::alga;

  std::int32_t origin_pid = 0;
  std::int32_t target_pid = 0;
  std::int32_t i_a_gl = 0;  ///< the particle's tag
  std::int32_t unused = 0;
  std::array<double, 3> vcor{};
  std::array<double, 3> uflu{};
  std::array<double, 3> u_av{};
  double k_aver = 0.0;
  double e_aver = 0.0;
  double h_fl_a = 0.0;
  std::array<std::array<double, 101>, 3> history_window{};
  std::array<std::array<double, 10>, 3> tail_modes{};
};

}  // namespace quirval
