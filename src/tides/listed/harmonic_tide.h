// The KVR database: M2, S2, N2 and M4 at each boundary point, combined into a dated or a schematic tide.
#pragma once

#include <optional>

#include "tides/astronomy.h"
#include "tides/listed/listed_constants.h"

namespace quirval::tides {

enum class TidalType {
  none = 0,
  dated = 1,               ///< from amplitudes and phases
  exceptional_spring = 2,  ///< M2 + S2 + N2 + M4
  mean_spring = 3,         ///< M2 + S2 + M4
  mean = 4,                ///< M2 + M4
  mean_neap = 5,           ///< M2 − S2 + M4
  exceptional_neap = 6,    ///< M2 − S2 − N2 + M4
  dated_coefficients = 7,  ///< from the coefficients of cosines and sines
};

/// Equilibrium arguments with their nodal phases, radians in [0, 2π).
struct AstroArguments {
  double m2 = 0.0, n2 = 0.0, s2 = 0.0;
};

AstroArguments astro_arguments(const DateTime& date);

/// f(M2), which serves N2 too, `seconds` after the origin or in the middle of its year. f(M4) is its square.
double nodal_factor_m2(const DateTime& origin, double seconds, NodalFactorMode mode);

struct HarmonicOptions {
  bool equal_periods = true;  ///< S2 and N2 run at the period of M2; for schematic tides only
  NodalFactorMode nodal_factor_mode = NodalFactorMode::first_call;
  /// The file point, from 0, at which a schematic tide has its high water at time 0. By default the middle one.
  std::optional<int> reference_point = {};
};

class HarmonicTide {
 public:
  HarmonicTide(TextInput& file, const TideSettings& settings, const TideClock& clock, std::span<const int> bndcol,
               const HarmonicOptions& options = {});

  /// The tide at that time, s.
  const BoundaryTide& bord_tide(double time, const BoundaryView& boundary);

 private:
  /// The angles of M2, S2, N2 and M4, radians.
  std::array<double, 4> angles_at(double time) const;

  TidalType type_;
  HarmonicOptions options_;
  DateTime origin_;
  ListedConstants constants_;
  AstroArguments arguments_;   ///< at the origin; 0 for a schematic tide
  double nodal_factor_ = 1.0;  ///< of M2
};

}  // namespace quirval::tides
