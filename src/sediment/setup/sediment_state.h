// The fields of the sediment module, in groups. What only one step needs belongs to that step, not here.
//
// Vectors have one value for each point unless they say otherwise, and start at 0. One that the run has no use for is
// empty.
#pragma once

#include <vector>

#include "library/mesh/boundary_file.h"
#include "library/mesh/mesh.h"
#include "sediment/setup/sediment_settings.h"

namespace quirval::sediment {

/// One vector for each class, or for each layer from the top.
using PerClass = std::vector<Vector>;
using PerLayer = std::vector<Vector>;

/// Where the run is, and what the present call is to do.
struct SedimentClock {
  int step = 0;                    ///< coupled: the flow's step; 0 for the initial state
  int number_of_steps = 0;         ///< of the run
  int percou = 1;                  ///< flow steps that the call covers
  double time = 0.0;               ///< s, at the end of the sub-iteration
  double dt = 0.0;                 ///< s, of the step
  double subiteration_dt = 0.0;    ///< s: every process advances by this
  bool bedload_due = false;        ///< in this call
  bool suspension_due = false;     ///< in this call
  bool listing_step = false;       ///< the step speaks in the listing
  bool last_subiteration = false;  ///< of a listing step: the processes print now
  bool profile_output_step = false;
};

/// The flow as the sediment sees it. With tidal flats, a dry point has the threshold depth and no velocity.
struct WaterFields {
  Vector u2d, v2d, unorm;  ///< m/s
  Vector hn;               ///< depth at the end of the flow step, m
  Vector z;                ///< free surface, m
  Vector q, qu, qv;        ///< discharge, m²/s; kept only without a flow module
};

/// `real_mark` is 'Q' on those that a file or the wave module gave. A `uw` so marked is never computed.
struct WaveFields {
  Vector hw;      ///< significant height, m
  Vector tw;      ///< peak period, s
  Vector thetaw;  ///< mean direction, degrees clockwise from y; starts at 90
  Vector uw;      ///< orbital velocity at the bed, m/s
};

struct ShearFields {
  Vector chestr;        ///< the coefficient of the sediment's own friction law
  Vector cf;            ///< the stress of the current is ρ cf u² / 2
  Vector tob, tobw;     ///< bed shear stress of the current and of the waves, N/m²
  Vector mu;            ///< the share of `tob` that is skin friction
  Vector fw;            ///< friction factor of the waves; starts at 0.3
  Vector ks, ksp, ksr;  ///< total, skin and ripple roughness, m
};

/// The integrals of the linear basis functions, m².
struct PointAreas {
  Vector volu2d;  ///< over this subdomain
  Vector v2dpar;  ///< over the whole domain
  Vector unsv2d;  ///< 1 / `v2dpar`
};

/// All empty without masking.
struct DryMasks {
  Vector maskel;     ///< [element]: 1 wet, 0 masked
  Vector maskpt;     ///< [point]
  IntVector ifamas;  ///< `ifabor` with the sides of masked elements open

  /// What the element formulas take as their mask: null without masking.
  const Vector* element_mask() const { return maskel.empty() ? nullptr : &maskel; }
  const Vector* point_mask() const { return maskpt.empty() ? nullptr : &maskpt; }
};

/// One value for each boundary point. `conlit` renews `ebor`, `qbor`, `licbor` and `cbor` in every sub-iteration.
struct BoundaryValues {
  std::vector<BoundaryType> lihbor;  ///< of the depth
  std::vector<BoundaryType> liebor;  ///< of the bed evolution
  std::vector<BoundaryType> liqbor;  ///< of the solid discharge
  std::vector<BoundaryType> licbor;  ///< of the concentration
  std::vector<int> bndcol;           ///< the user's own number for each point
  std::vector<int> numliq;           ///< its liquid boundary, from 0, or `no_liquid_boundary`
  int liquid_boundary_count = 0;
  Vector mask;          ///< 1 on the segments that have a wall at neither end
  Vector total_ebor;    ///< prescribed evolution in one call, m, as read
  Vector q2bor;         ///< profile of the prescribed solid discharge
  Vector afbor, bfbor;  ///< the diffusive flux through a wall is afbor · C + bfbor
  PerClass ebor;        ///< `total_ebor` times the fraction of the class: do not weight it again
  PerClass qbor;        ///< prescribed solid discharge that enters at the point, m³/s, weighted likewise
  PerClass cbor;        ///< prescribed concentration, volume fraction
};

/// The layers of any bed. Those in use add up to `zf` − `zr`, except in a bed of one class of sand, which has `elay`
/// alone.
struct BedLayers {
  IntVector nlayer;                  ///< layers in use in a graded bed; starts at 1
  Vector elay;                       ///< thickness of the active layer of a graded bed, otherwise of the whole bed, m
  Vector estrat;                     ///< thickness of the layer below it, m
  Vector acladm, unladm;             ///< mean diameter of these two layers, m
  PerLayer thickness;                ///< m
  std::vector<PerLayer> fractions;   ///< [class][layer]: see `avail`
  std::vector<double> class_volume;  ///< [class]: in the whole of a graded bed, m³

  int layer_count() const { return static_cast<int>(thickness.size()); }
  int class_count() const { return static_cast<int>(fractions.size()); }
  double& es(int point, int layer) { return thickness[layer][point]; }
  double es(int point, int layer) const { return thickness[layer][point]; }
  /// The share of a class in the volume of a layer.
  double& avail(int point, int layer, int grain) { return fractions[grain][layer][point]; }
  double avail(int point, int layer, int grain) const { return fractions[grain][layer][point]; }
};

/// The masses are the state of a mud or mixed bed. Whoever changes them renews its `BedLayers`: a layer holds a
/// thickness `mud_mass` / `concentration` of mud and `sand_mass` / ρs of sand.
struct MudBed {
  PerLayer concentration;         ///< kg/m³; allocated for every bed, as an output
  PerLayer mud_mass;              ///< kg/m²
  PerLayer sand_mass;             ///< kg/m²; 0 in a bed of mud alone
  double initial_mud_mass = 0.0;  ///< kg in the whole bed; only with the mass balance
  double initial_sand_mass = 0.0;
};

/// A solid discharge, m²/s of grains.
struct SolidDischarge {
  Vector norm, x, y;
};

/// What bedload or suspension carried in the sub-iteration, and what it did to the bed.
struct Transport {
  SolidDischarge total;                  ///< QS_C, QSXC and QSYC, or QS_S, QSXS and QSYS
  std::vector<SolidDischarge> of_class;  ///< QSCL_C, QSCLXC and QSCLYC, or QSCL_S, QSCLXS and QSCLYS
  Vector evolution;                      ///< ZF_C or ZF_S, m
  PerClass class_evolution;              ///< ZFCL_C or ZFCL_S, m
};

struct BedEvolution {
  Vector e;           ///< of the sub-iteration, by all processes, m
  Vector esomt;       ///< since the start, m
  Vector slide;       ///< of the sub-iteration, m; only with the slide
  PerClass zfcl_ms;   ///< the same by class
  Vector settlement;  ///< of the sub-iteration, m; only with consolidation
};

struct SedimentState {
  SedimentClock clock;
  WaterFields water;
  WaveFields waves;
  ShearFields shear;
  PointAreas areas;
  DryMasks masks;
  BoundaryValues boundary;
  Vector zf, zr;  ///< bottom and rigid bed, m
  BedLayers layers;
  MudBed mud;
  Transport bedload;
  PerClass flbcla;  ///< [boundary point]: bedload that leaves, m³/s
  Transport suspension;
  PerClass cs;                              ///< depth-averaged concentration, volume fraction
  std::vector<double> class_deposit_step;   ///< [class]: grains that settled in the sub-iteration, m³; kg for mud
  std::vector<double> class_deposit_cumul;  ///< since the start
  SolidDischarge transport;                 ///< QS, QSX and QSY: both kinds, all classes
  PerClass qscl;                            ///< the norm of both kinds for each class
  BedEvolution evolution;
  std::vector<Vector> prive;  ///< a study's private arrays: none, or at least four
};

/// The fields that the settings call for. Only the counts of the mesh are read, so it need not be complete. Every
/// boundary point is a wall.
SedimentState allocate_sediment_state(const SedimentSettings& settings, const FeMesh& mesh);

/// Fills `areas` from a complete mesh.
void compute_point_areas(const FeMesh& mesh, PointAreas& areas);

}  // namespace quirval::sediment
