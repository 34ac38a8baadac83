// The HLLC flux (Toro, 2001): two gravity waves, and the contact between them that carries the tangential velocity.
#pragma once

#include <array>

#include "hydro/finite_volumes/face_pairs.h"
#include "hydro/finite_volumes/normal_frame.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace quirval::hydro {

/// The depths, m, whose squares are normal numbers, with room to spare.
inline constexpr std::array<double, 2> bore_range = {1e-150, 1e150};

/// m/s, along the normal.
struct WaveSpeeds {
  double left = 0.0, contact = 0.0, right = 0.0;
};

inline bool both_dry(const SideState& left, const SideState& right) {
  return left.h < single_dry_depth && right.h < single_dry_depth;
}

/// `root_g` is √g, with g in m/s².
inline WaveSpeeds wave_speeds(const SideState& left, const SideState& right, double root_g) {
  if (both_dry(left, right)) return {left.un, 0.0, left.un};
  const double a_left = root_g * left.root_h, a_right = root_g * right.root_h;
  const double depths = left.h + right.h, celerities = a_left + a_right;
  const double contact = 0.5 * (left.un + right.un) - (right.h - left.h) * celerities / depths;
  if (right.h <= single_dry_depth) return {left.un - a_left, contact, left.un + 2.0 * a_left};

  const double middle = 0.5 * depths - depths * (right.un - left.un) / (4.0 * celerities);
  // A wave into shallower water is a bore, and faster than the celerity there.
  const auto bore_factor = [middle](double h) { return h > middle ? 1.0 : std::sqrt(0.5 * (h + middle) * middle) / h; };
  return {left.h > single_dry_depth ? left.un - bore_factor(left.h) * a_left : right.un - 2.0 * a_right, contact,
          right.un + bore_factor(right.h) * a_right};
}

/// The flux between the contact and the wave that leaves `side` behind at `speed`.
inline NormalFlux star_flux(const SideState& side, double speed, double contact, double gravity) {
  const double gap = speed - contact;
  const double h = std::abs(gap) > single_dry_depth ? side.h * (speed - side.un) / gap : 0.0;
  return physical_flux(side, gravity) +
         speed * NormalFlux{h - side.h, h * contact - side.h * side.un, (h - side.h) * side.ut};
}

inline NormalFlux hllc_flux(const SideState& left, const SideState& right, const WaveSpeeds& speeds, double gravity) {
  if (both_dry(left, right)) return {};
  if (speeds.left >= 0.0) return physical_flux(left, gravity);
  if (speeds.contact >= 0.0) return star_flux(left, speeds.left, speeds.contact, gravity);
  if (speeds.right > 0.0) return star_flux(right, speeds.right, speeds.contact, gravity);
  return physical_flux(right, gravity);
}

inline NormalFlux hllc_flux(const SideState& left, const SideState& right, double gravity) {
  return hllc_flux(left, right, wave_speeds(left, right, std::sqrt(gravity)), gravity);
}

/// `hllc_flux` with `wave_speeds`, in each lane, to the bit: every wave pattern is worked out and the one of each lane
/// kept. `root_g` is √g.
template <class V>
[[gnu::always_inline]] inline LaneFlux<V> hllc_flux(const LaneSides<V>& left, const LaneSides<V>& right, double root_g,
                                                    double gravity) {
  const V zero{}, dry = zero + single_dry_depth;
  const V a_left = root_g * left.root_h, a_right = root_g * right.root_h;
  const V depths = left.h + right.h, celerities = a_left + a_right;
  const V contact = 0.5 * (left.un + right.un) - quotients((right.h - left.h) * celerities, depths);
  const V middle = 0.5 * depths - quotients(depths * (right.un - left.un), 4.0 * celerities);
  // The factor is 1 where h is the middle depth too: the root of h·h, rounded, is h itself unless the square leaves
  // the range of normal numbers. Still water is all such, and its faces need no root and no division here.
  const auto bore_factor = [&](V h) __attribute__((always_inline)) {
    const auto level = (h == middle) & (h >= bore_range.front()) & (h <= bore_range.back());
    if (!any_lane(~((h > middle) | level))) return zero + 1.0;
    return h > middle ? zero + 1.0 : square_roots(0.5 * (h + middle) * middle) / h;
  };
  // Where the contact goes along the normal, the flux reads the left wave alone; elsewhere the right one, and the left
  // one only to know whether it goes along the normal too, which it cannot if the left water goes against it: a wave
  // speed is un less a factor, positive or NaN, times the celerity. A lane that needs both has its left factor again.
  const auto contact_going = contact >= zero;
  const V one_bore = bore_factor(contact_going ? left.h : right.h);
  const auto both = ~contact_going & ~(left.un < zero);
  const V left_bore = contact_going ? one_bore : any_lane(both) ? bore_factor(left.h) : one_bore;
  const V right_bore = one_bore;
  const auto right_dry = right.h <= dry;
  const V left_speed =
      right_dry ? left.un - a_left : (left.h > dry ? left.un - left_bore * a_left : right.un - 2.0 * a_right);
  const V right_speed = right_dry ? left.un + 2.0 * a_left : right.un + right_bore * a_right;

  // The state between the contact and the wave that leaves it behind, or the side itself if both waves go one way.
  const auto left_going = left_speed >= zero, right_going = right_speed > zero;
  const auto from_left = left_going | contact_going, starred = ~left_going & (contact_going | right_going);
  const V h = from_left ? left.h : right.h, un = from_left ? left.un : right.un, ut = from_left ? left.ut : right.ut;
  const V speed = contact_going ? left_speed : right_speed, gap = speed - contact;
  const V star_h = (gap < zero ? -gap : gap) > dry ? h * (speed - un) / gap : zero;
  const V discharge = h * un;
  const V mass = discharge, normal = discharge * un + 0.5 * gravity * h * h, tangential = discharge * ut;
  const auto nothing = (left.h < dry) & (right.h < dry);
  const auto kept = [&](V physical, V star) { return nothing ? zero : starred ? physical + speed * star : physical; };
  return {kept(mass, star_h - h), kept(normal, star_h * contact - h * un), kept(tangential, (star_h - h) * ut)};
}

}  // namespace quirval::hydro

#pragma GCC diagnostic pop
