// What the vertical profile of the concentration does to the settling and to the transport of a depth-mean value.
#pragma once

#include "sediment/setup/sediment_settings.h"

namespace quirval::sediment {

/// The water over one point.
struct WaterColumn {
  double depth = 0.0;           ///< m
  double zref = 0.0;            ///< height of the reference concentration, m
  double shear_velocity = 0.0;  ///< of the total stress of the current, m/s
  double speed = 0.0;           ///< depth-averaged, m/s
};

/// The concentration at `zref` over its depth mean, for c ∝ z^−P with the Rouse number P = ws / (κ u*), at most 4.
/// It is 1 where `zref` is out of the water.
double suspension_rouse(const WaterColumn& column, double settling_velocity, double sed_zero);

/// Whether a column of depth-mean concentration `mean` settles faster than its equilibrium ratio `ratio` allows, over
/// a bed that feeds it with the near-bed concentration `supplied` = E / ws.
///
/// The column is the profile that the erosion sustains (near-bed `supplied`, depth mean `supplied` / `ratio`, no net
/// flux) plus an excess that settles without diffusive flux through the bed. The excess obeys a maximum principle: at
/// the bed it never exceeds its largest value, at most `mean` in a column mixed at the start. So the deposition
/// D = ws × ratio × mean cannot exceed E + ws × mean: the equilibrium ratio holds while (ratio − 1) × mean ≤
/// `supplied`, beyond which D − E = ws × mean, and still water (E = 0) loses at most ws Δt / h of its load in a step.
/// The two meet continuously, and the equilibrium, mean = `supplied` / `ratio`, is kept.
bool settles_beyond_supply(double ratio, double supplied, double mean);

/// The same ratio from the adaptation of the profile during `dt`, s, under a uniform diffusivity (Miles, 1981).
/// The friction coefficient of the settings is read as a Darcy factor.
double suspension_betafactor(const WaterColumn& column, const GrainClass& grain, const SedimentSettings& settings,
                             double dt);

/// The flux of sediment over the product of the depth-mean concentration and velocity, from 0 to 1: c ∝ z^−P above the
/// higher of `zref` and the ripple roughness `ksr`, m, in a logarithmic current.
double conv_factor(const WaterColumn& column, double ksr, double settling_velocity);

}  // namespace quirval::sediment
