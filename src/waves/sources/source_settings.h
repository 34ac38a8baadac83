// What the steering file says about the source terms of the waves.
#pragma once

namespace quirval::waves {

/// An option number without an enumerator leaves its term out, unless the enumeration says otherwise.
enum class WindInput { none = 0, janssen = 1, snyder = 2, yan = 3 };
enum class LinearGrowth { none = 0, cavaleri = 1 };
enum class Whitecapping { none = 0, mean_steepness = 1, saturation = 2 };
enum class BottomFriction { none = 0, linear = 1 };
enum class QuadrupletMethod { none = 0, dia = 1, multiple_dia = 2, gaussian_quadrature = 3 };
enum class TriadMethod { none = 0, lumped = 1, pairs = 2 };

/// Other numbers stop the run.
enum class BreakingFormula { none = 0, fraction = 1, weighted = 2, weibull = 3, excess = 4 };
enum class CharacteristicFrequency { fmoy = 1, fm01 = 2, fm02 = 3, fpd = 4, fpr5 = 5, fpr8 = 6 };
enum class GrowthLimiter { none = 0, by_frequency = 1, by_friction_velocity = 2 };
enum class DiagnosticTail { none = 0, imposed = 1 };

/// How the fraction of breaking waves is found.
enum class QbMethod { bisection = 0, parabola = 1, corrected_parabola = 2, seventh_power = 3 };
enum class MaximumHeight { depth_limited = 1, steepness_limited = 2 };
enum class HeightWeighting { uniform = 1, skewed = 2 };
/// Any number but 1 means the Rayleigh shape.
enum class WeibullShape { variable = 1, rayleigh = 2 };

struct WindInputSettings {
  WindInput svent = WindInput::none;
  LinearGrowth linear_growth = LinearGrowth::none;
  double air_density = 1.225;  ///< kg/m³
  double beta_max = 1.2;       ///< largest growth parameter
  double von_karman = 0.41;
  double charnock = 0.01;
  double wave_age_shift = 0.011;  ///< added to u*/c
  double wind_height = 10.0;      ///< m, at which the wind is given
  double drag_coef = 1.2875e-3;   ///< of the first guess of the stress
  double wind3_coef_a = 0.04;     ///< Yan's rate is ω ((A s² + B s + C) cos + D), with s = u*/c
  double wind3_coef_b = 5.52e-3;
  double wind3_coef_c = 5.2e-5;
  double wind3_coef_d = -3.02e-4;
};

struct WhitecappingSettings {
  Whitecapping option = Whitecapping::none;
  double whitecap_coef = 4.5;
  double whitecap_delta = 0.5;  ///< share of the rate that goes as k² rather than k
  double saturation_coef = 5e-5;
  double saturation_threshold = 1.75e-3;
  double background_coef = 2.6;  ///< the mean-steepness rate that acts below the threshold
  double background_delta = 0.0;
};

struct BottomFrictionSettings {
  BottomFriction option = BottomFriction::none;
  double coefficient = 0.038;  ///< m²/s³
};

struct QuadratureSettings {
  int iq_om1 = 2;             ///< the grid of frequency ratios: 1, 2, 3, 4 or 7
  int ntheta = 4;             ///< points in each of the two ranges of the angle
  int nomega = 8;             ///< points of the frequency split
  double spectrum_cut = 0.0;  ///< bins below this fraction of a node's largest are skipped
  double global_cut = 1e-4;   ///< a configuration is kept above this fraction of the strongest of all...
  double local_cut = 0.01;    ///< ...or above this fraction of the strongest of its frequency ratio
};

struct QuadrupletSettings {
  QuadrupletMethod option = QuadrupletMethod::none;
  double dia_lambda = 0.25;  ///< the partners lie at (1 ± λ) f
  QuadratureSettings gqm = {};
};

/// Battjes and Janssen (1978).
struct FractionBreaking {
  double alpha = 1.0;
  double gamma = 0.8;    ///< largest height over depth
  double gamma2 = 0.88;  ///< largest steepness k H
  QbMethod qb_method = QbMethod::corrected_parabola;
  MaximumHeight hm_method = MaximumHeight::depth_limited;
  CharacteristicFrequency ifcar = CharacteristicFrequency::fm01;
};

/// Thornton and Guza (1983).
struct WeightedBreaking {
  double b = 1.0;  ///< breaker coefficient
  double gamma = 0.42;
  HeightWeighting weighting = HeightWeighting::skewed;
  CharacteristicFrequency ifcar = CharacteristicFrequency::fpr5;
};

/// Roelvink (1993).
struct WeibullBreaking {
  double alpha = 1.0;
  double gamma = 0.54;
  double gamma2 = 0.65;  ///< scale of the variable shape
  int exponent = 10;     ///< of the probability of breaking
  WeibullShape shape = WeibullShape::variable;
  CharacteristicFrequency ifcar = CharacteristicFrequency::fpr5;
};

/// Izumiya and Horikawa (1984).
struct ExcessBreaking {
  double coefficient = 1.8;
  double threshold = 0.009;
  CharacteristicFrequency ifcar = CharacteristicFrequency::fpr5;
};

struct BreakingSettings {
  BreakingFormula option = BreakingFormula::none;
  FractionBreaking fraction = {};
  WeightedBreaking weighted = {};
  WeibullBreaking weibull = {};
  ExcessBreaking excess = {};
  double hm0_depth_ratio = 1.0;  ///< the spectrum is scaled down wherever Hm0 exceeds this times the depth
  int substeps = 10;             ///< of breaking and triads, in each sub-iteration
  double dt_ratio = 1.2;         ///< of the lengths of two successive sub-steps
};

struct TriadSettings {
  TriadMethod option = TriadMethod::none;
  double alpha = 0.25;       ///< lumped method
  double freq_factor = 2.5;  ///< the lumped method acts up to this multiple of the mean frequency
  double broadening = 0.3;   ///< rad/m, of the resonance between pairs
  /// The sector of the pairs, rad. Under the trigonometric convention each is π/2 minus its own keyword, so the
  /// sector then runs from the second to the first; the source terms see to that.
  double angle_min = 0.0;
  double angle_max = 6.283185307179586;
};

struct SourceSettings {
  bool source_terms = false;
  int subiterations = 1;  ///< in each wave step
  double cimpli = 0.5;    ///< implicitness, 0 to 1
  GrowthLimiter limiter = GrowthLimiter::by_friction_velocity;
  DiagnosticTail diaghf = DiagnosticTail::imposed;
  WindInputSettings wind_input = {};
  WhitecappingSettings whitecapping = {};
  BottomFrictionSettings bottom_friction = {};
  QuadrupletSettings quadruplets = {};
  BreakingSettings breaking = {};
  TriadSettings triads = {};
};

}  // namespace quirval::waves
