// The fields of the flow module, in groups. What only one step needs belongs to that step, not here.
//
// A vector that the run has no use for is empty. All others start at 0, in their own discretisation.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "hydro/setup/cube_roots.h"
#include "hydro/setup/flow_settings.h"
#include "library/advection/tracers/tracer_conditions.h"
#include "library/advection/tracers/transport_fields.h"
#include "library/mesh/mesh.h"

namespace quirval::hydro {

/// Where the run is.
struct FlowClock {
  int step_counter = 0;     ///< the step being computed, from 1; 0 for the initial state
  int number_of_steps = 0;  ///< the last step; it moves when the time step is variable
  /// s. During a step it is the time at its end; with finite volumes, at its start until `volfin` has returned.
  double flow_time = 0.0;
  double flow_time_step = 0.0;  ///< s
  double start_time = 0.0;      ///< s
  double end_time = 0.0;        ///< s: the start plus the duration
  int isousi = 0;               ///< the sub-iteration, from 0
  bool step_listed = false;     ///< this step speaks in the listing
  bool stopping = false;        ///< a stop test has made this step the last
  bool adjoint_mode = false;    ///< the run goes backwards, for the estimation

  bool last_step() const { return step_counter >= number_of_steps; }
};

struct FlowFields {
  Vector u, v, h;              ///< velocity, m/s, and depth, m, at the new time
  Vector un, vn, hn;           ///< at the start of the step
  Vector utild, vtild, htild;  ///< after the advection by characteristics; otherwise as at the start of the step
  Vector uconv, vconv;         ///< the advection field, m/s
  Vector hprop;                ///< the propagation depth, m
  Vector zf;                   ///< bottom, m
  Vector h0;                   ///< still-water depth of the Boussinesq equations, m
};

/// How the last flow step moved the water. Tracers, sediment, DELWAQ and the balances must use the very same fluxes.
struct WaterFluxes {
  Vector udel, vdel;                      ///< the velocity of the continuity equation, m/s
  Vector dm1;                             ///< wave equation: the velocity lacks dm1 · grad(zconv)
  bool holds_inflows = false;             ///< coupled system: so does it, beside the inflows
  Vector zconv;                           ///< (element, k): a free surface, m
  DepthUpwinding depth_upwinding;         ///< what the continuity equation's divergence carried of it
  Vector depth_upwind_x, depth_upwind_y;  ///< the depth's upwinding: per element by half an element, m; else the
                                          ///< advection field that the continuity equation took, m/s
  Vector withheld;                        ///< wave equation: the depth that the positive depths held back, m
  Vector reach;                           ///< (element, k): 0 at a dry vertex above the element's water; on flats
  const Vector* reach_of() const { return reach.empty() ? nullptr : &reach; }
  Vector flbor;                            ///< [boundary point]: discharge that leaves, m³/s
  Vector flodel;                           ///< [segment]: discharge from its first point to its second, m³/s
  Vector flulim;                           ///< [segment]: the share of that discharge which the depths let pass
  bool flodel_done = false;                ///< `flodel` is that of this step
  bool flux_limits_done = false;           ///< and so is `flulim`
  double source_volume = 0.0;              ///< m³ that sources and rain brought in the step
  double rain_volume = 0.0;                ///< m³ of it that is rain
  double rain_asked = 0.0;                 ///< m³ that the rain rate asked for; evaporation may take less
  std::vector<double> boundary_discharge;  ///< [liquid boundary]: m³/s, positive when it leaves
};

/// The integrals of the linear basis functions, m².
struct LumpedMasses {
  Vector volu2d;  ///< over this subdomain
  Vector v2dpar;  ///< over the whole domain
  Vector unsv2d;  ///< 1 / `v2dpar`
};

struct DryMasks {
  Vector maskel;         ///< [element]: 1 wet, 0 masked; empty without masking
  Vector maskpt;         ///< [point]
  IntVector ifamas;      ///< `ifabor` with the sides of masked elements open
  Vector zfe;            ///< [element]: bottom, m
  Vector porosity;       ///< [element], with `TidalFlatsOption::porosity`
  Vector porosity_loss;  ///< [element]: its decrease over this pass

  /// What the element formulas take as their mask: null without masking.
  const Vector* element_mask() const { return maskel.empty() ? nullptr : &maskel; }
  const Vector* point_mask() const { return maskpt.empty() ? nullptr : &maskpt; }
};

/// Whether a boundary point passes a prescribed discharge (`BoundaryValues::passes_discharge`).
inline constexpr char no_discharge_passes = 0, discharge_passes = 1, nil_discharge_passes = 2;

/// What is prescribed at each boundary point, the middles of quadratic segments included.
struct BoundaryValues {
  std::vector<BoundaryType> lihbor, liubor, livbor;
  Vector hbor;              ///< m
  Vector ubor, vbor;        ///< m/s; the second column keeps the values of the boundary-conditions file
  Vector c0;                ///< celerity of the initial state, m/s
  Vector cotond;            ///< level of an incident wave, m
  Vector entry_depth;       ///< [boundary point]: the least depth at which its discharge enters, m; 0 for its own
  std::vector<int> bndcol;  ///< the user's own number for each point
  std::vector<int> numliq;  ///< its liquid boundary, from 0, or `no_liquid_boundary`
  int liquid_boundary_count = 0;
  /// [boundary point]: whether the velocity carries a prescribed discharge, in or out: `discharge_passes`, or
  /// `nil_discharge_passes` where the point's shape gives it water but the step ends with a discharge of nothing.
  std::vector<char> passes_discharge = {};
  /// [boundary point]: 1 where a discharge enters spread by the level beside each point and the point's bed stands
  /// above the boundary's wet surface: on a bank, it takes nothing in, and what the segments beside it let in enters
  /// at their wet ends.
  std::vector<char> on_bank = {};
  /// [liquid boundary]: the discharge prescribed at the start of the step, m³/s entering, where one is. The share
  /// 1 − θu of the step's boundary flux carries it.
  std::vector<double> start_discharge = {};
  /// [liquid boundary]: under the finite volumes, the discharge prescribed to leave in the step, m³/s, or 0.
  std::vector<double> outgoing_discharge = {};
  /// The boundary points that face each other across the weirs of type 1; `no_point` lies in another subdomain.
  std::vector<std::array<int, 2>> weir_pairs = {};
  /// [weir pair]: where the drowned law sets the pair's discharge at the start of the step, the fall of the surface
  /// from side A to side B, m; 0 elsewhere.
  std::vector<double> weir_falls = {};
  /// [weir pair]: where the free law sets it, the head over the crest on the upstream side, m, positive when that side
  /// is A and negative when it is B; 0 elsewhere.
  std::vector<double> weir_heads = {};
  /// [weir pair]: 1 where the side that a free crest spills onto holds less than the critical depth (q² / g)^(1/3) of
  /// its unit discharge q, dry ones included: that side's own depth does not carry what falls over the crest, which
  /// passes as the upstream side lets it out; 0 elsewhere.
  std::vector<char> weir_spills = {};
  /// The nodes of the sides that a free crest spills onto, and the critical depth that their propagation depth takes,
  /// m: every pass of the step over the propagation depth keeps them.
  std::vector<std::pair<int, double>> weir_entry_depths = {};
  /// Where the water along a weir's crest answers the slope of its surface: the boundary point whose velocity it
  /// sets, the points before and after it along the crest, and the change of that velocity (x, y), m/s, for each
  /// metre that the level before rises over the level after, were the whole rise pulling over the step.
  struct WeirPull {
    int point = 0, before = 0, after = 0;
    double x = 0.0, y = 0.0;
  };
  std::vector<WeirPull> weir_pulls = {};
};

/// One kind for each boundary point, or for the segment that starts there.
struct ConditionKinds {
  std::vector<ConditionKind> h, u, v;
};

/// 1 on the boundary segments of each kind and 0 elsewhere, times the mask of the segment's element.
struct BoundaryMasks {
  Vector dirichlet_u, dirichlet_v, free_u, free_v, wall_u, wall_v;
  Vector incident_wave;
  Vector not_wall;  ///< for u
  Vector dirichlet_h, wall_h, free_h;
  /// For u: a wall segment one of whose ends is a liquid boundary's, across which that end's velocity carries water
  /// too: a prescribed velocity, and a free one where the segment goes on in the boundary's line to a corner of the
  /// domain. It falls to nothing at the wall's end where the wall goes on in line, and runs on along a wall that turns
  /// (`keep_end_velocities`).
  Vector liquid_end;
};

/// What `propin` makes of the boundary types, given the regime of the flow.
struct PropagationConditions {
  std::vector<BoundaryType> clh, clu, clv;  ///< the types in force
  ConditionKinds limpro;                    ///< of the points
  ConditionKinds segment_limpro;
  BoundaryMasks mask;
};

struct FrictionFields {
  Vector chestr;                    ///< the coefficient of each point's law
  std::vector<FrictionLaw> nkfrot;  ///< each point's law
  Vector cf;                        ///< the bottom stress is ρ cf |u| u / 2
  Vector chbord;                    ///< [boundary point]: the coefficient of the wall law
  Vector cfbor;                     ///< [boundary point]: as `cf`, for the wall
  Vector aubor;                     ///< [boundary point]: the wall stress over ρ is aubor · u, m/s
  Vector uetuta;                    ///< [boundary point]: friction velocity over tangential velocity
  CubeRoots cube_roots;             ///< of the depths that the laws of Strickler and Manning last saw
};

struct TurbulenceFields {
  Vector visc;            ///< m²/s, linear; with Elder's model the columns xx, yy and xy
  Vector ak, ep;          ///< k, m²/s², and ε, m²/s³
  Vector akn, epn;        ///< at the start of the step
  Vector aktild, eptild;  ///< after the advection by characteristics
};

/// Water that enters or leaves at one node: a point source, or one end of a culvert, a tube or a weir.
struct NodeSource {
  int node = 0;
  double discharge = 0.0;     ///< m³/s, positive when it enters
  bool has_velocity = false;  ///< the water that enters brings its own momentum
  double u = 0.0;             ///< m/s
  double v = 0.0;
  std::vector<double> tracer_values = {};  ///< of the water that enters
  double renewal = 0.0;                    ///< 1/s: how fast its water renews that of its node, as the step took it
};

struct ForcingFields {
  Vector patmos;                              ///< Pa
  Vector windx, windy;                        ///< m/s
  Vector ro;                                  ///< density, kg/m³
  Vector pluie;                               ///< rain, m/s
  Vector fxwave, fywave;                      ///< force of the waves, m/s²
  Vector fu, fv;                              ///< all explicit forces, m/s²
  bool forces_added = false;                  ///< the flow's step added to `fu` and `fv` after the source terms
  Vector smh;                                 ///< water of the sources: see `SourceOption`
  Vector withdrawn;                           ///< what the sinks among them take of it, ≥ 0, in the units of `smh`
  bool point_sources_on = false;              ///< `smh` is not all zero
  std::vector<NodeSource> point_sources;      ///< one for each source of the settings, at the present time
  std::vector<NodeSource> structure_sources;  ///< the ends of all weirs, culverts and tubes
};

struct TracerFields {
  Vector t, tn, ttild;  ///< at the new time, at the start of the step, and after the advection by characteristics
  Vector texp;          ///< explicit source, per second
  Vector timp;          ///< implicit source: the tracer grows at the rate timp / h
  Vector tscexp;        ///< what the water of the sources brings
  bool implicit_source = false;  ///< `timp` is in use
  double source_mass = 0.0;      ///< created by the sources during the step
  TracerBoundaryValues boundary;
};

/// What the wave module tells the sediment module.
struct WaveFields {
  Vector dirmoy;  ///< mean direction, degrees
  Vector hm0;     ///< significant height, m
  Vector tpr5;    ///< peak period, s
};

struct FlowState {
  FlowClock clock;
  FlowFields flow;
  WaterFluxes fluxes;
  LumpedMasses masses;
  DryMasks masks;
  BoundaryValues boundary;
  PropagationConditions conditions;
  FrictionFields friction;
  TurbulenceFields turbulence;
  ForcingFields forcing;
  std::vector<TracerFields> tracers;
  TracerConditions tracer_conditions;
  Vector visct;  ///< diffusivity of all tracers, m²/s, with the columns of `visc`
  WaveFields waves;
  std::vector<Vector> prive;  ///< a study's private arrays
  std::vector<Vector> varcl;  ///< the additional variables, carried from the previous computation to the results
};

/// The fields that the settings call for. Only the counts of the mesh are read, so it need not be complete.
FlowState allocate_flow_state(const FlowSettings& settings, const FeMesh& mesh);

/// Makes the present values those of the start of the step.
void keep_old_values(FlowState& state);

}  // namespace quirval::hydro
