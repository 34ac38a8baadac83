/*
 * Gives each vector of a `FlowState` its size and a neutral first value, and copies present values
 * into those of the start of the step. `allocate_flow_state` builds one `Allocator`, which settles
 * the discretisations once, and takes the groups of fields from it in turn. The settings decide
 * which optional vectors get a length. `keep_old_values` works on a state made this way and must
 * run before a step changes the new values, which it would otherwise store as the old ones.
 */
#include "hydro/setup/flow_state.h"

#include "library/mesh/boundary_file.h"
#include "library/objects/vector_ops.h"

namespace quirval::hydro {
namespace {

using enum Discretisation;

/// Makes the groups of fields, one after the other.
class Allocator {
 public:
  // Keeps references to the settings and the mesh, so both must outlive the object. `elements_` is
  // true for finite elements and false for finite volumes; `fluxes` relies on it to choose its
  // arrays.
  Allocator(const FlowSettings& settings, const FeMesh& mesh)
      : settings_(settings),
        mesh_(mesh),
        ielmu_(settings.schemes.velocity.elm),
        ielmh_(settings.schemes.depth.elm),
        ielmt_(settings.schemes.tracers.elm),
        ielmx_(settings.schemes.largest_discretisation()),
        elements_(!settings.uses_finite_volumes()) {}

  Vector field(const char* name, Discretisation elm, int columns = 1) const {
    return zero_vector(name, elm, mesh_.disc_table, columns);
  }
  // An unwanted field keeps its name but has length 0. `DryMasks::element_mask` and `point_mask`
  // turn that emptiness into a null pointer, so giving such a field a length would switch the
  // option on for their callers.
  Vector field_if(bool wanted, const char* name, Discretisation elm, int columns = 1) const {
    return wanted ? field(name, elm, columns) : allvec(name, 0);
  }

  // Velocities take one element and depths another, so U and H may differ in length and an index
  // valid in one need not be valid in the other. ZF shares the element of H, which lets `condin`
  // subtract them point by point.
  FlowFields flow() const {
    return {.u = field("U", ielmu_),
            .v = field("V", ielmu_),
            .h = field("H", ielmh_),
            .un = field("UN", ielmu_),
            .vn = field("VN", ielmu_),
            .hn = field("HN", ielmh_),
            .utild = field("UTILD", ielmu_),
            .vtild = field("VTILD", ielmu_),
            .htild = field("HTILD", ielmh_),
            .uconv = field("UCONV", ielmu_),
            .vconv = field("VCONV", ielmu_),
            .hprop = field("HPROP", ielmh_),
            .zf = field("ZF", ielmh_),
            .h0 = field_if(settings_.equations == Equations::boussinesq, "H0", ielmh_)};
  }

  WaterFluxes fluxes() const {
    // Finite volumes need DM1 and ZCONV only beside a sediment module; finite elements have them
    // in every run.
    const bool carries = elements_ || settings_.coupling.with_sediment();
    WaterFluxes fluxes;
    fluxes.udel = field("UDEL", ielmu_);
    fluxes.vdel = field("VDEL", ielmu_);
    fluxes.dm1 = field_if(carries, "DM1", ielmu_);
    fluxes.zconv = field_if(carries, "ZCONV", per_triangle, 3);
    fluxes.withheld = field_if(elements_ && settings_.propagation.solsys == LinearSystem::wave_equation &&
                                   settings_.flats.negative_depth_treatment == NegativeDepthTreatment::flux_control,
                               "HWITHHELD", ielmh_);
    fluxes.flbor = field("FLBOR", ielbor(ielmh_));
    // The length is a count of segments here, not that of a discretisation, and 0 with finite
    // volumes.
    fluxes.flodel = allvec("FLODEL", elements_ ? mesh_.nsegment : 0);
    fluxes.flulim = allvec("FLULIM", elements_ ? mesh_.nsegment : 0);
    fluxes.flodel.fill(0.0);
    // A limit is the share of a discharge that passes, so the neutral value is 1: starting at 0
    // would shut all segments.
    fluxes.flulim.fill(1.0);
    return fluxes;
  }

  // Masking and porosity are independent choices, so either group may be empty while the other is
  // in use. IFAMAS has three columns, one for each side of a triangle.
  DryMasks masks() const {
    const bool masking = settings_.flats.masking;
    const bool porous = settings_.flats.option == TidalFlatsOption::porosity;
    return {.maskel = field_if(masking, "MASKEL", per_triangle),
            .maskpt = field_if(masking, "MASKPT", ielmx_),
            .ifamas = masking ? allvec<int>("IFAMAS", per_triangle, mesh_.disc_table, 3) : IntVector{},
            .zfe = field_if(masking, "ZFE", per_triangle),
            .porosity = field_if(porous, "TE5", per_triangle),
            .porosity_loss = field_if(porous, "TE4", per_triangle)};
  }

  // All points start as walls that belong to no liquid boundary. The types and prescribed values
  // follow the discretisation of their own variable, while the vectors sized by `npbound` have one
  // entry for each boundary point of the mesh. The `char` vectors name their element type because
  // a bare 0 would make them vectors of `int`. Members not listed, such as the weir vectors, stay
  // empty.
  BoundaryValues boundary() const {
    return {.lihbor = walls(ielmh_),
            .liubor = walls(ielmu_),
            .livbor = walls(ielmu_),
            .hbor = field("HBOR", ielbor(ielmh_)),
            .ubor = field("UBOR", ielbor(ielmu_), 2),
            .vbor = field("VBOR", ielbor(ielmu_), 2),
            .c0 = field("C0", ielbor(ielmh_)),
            .cotond = field("COTOND", ielbor(ielmh_)),
            .entry_depth = field("HENTRY", ielbor(ielmh_)),
            .bndcol = std::vector(mesh_.npbound, 0),
            .numliq = std::vector(mesh_.npbound, no_liquid_boundary),
            .passes_discharge = std::vector<char>(mesh_.npbound, 0),
            .on_bank = std::vector<char>(mesh_.npbound, 0)};
  }

  PropagationConditions conditions() const {
    const ConditionKinds kinds{.h = neumann(ielmh_), .u = neumann(ielmu_), .v = neumann(ielmu_)};
    // One zero vector starts all twelve members of `BoundaryMasks`, which are filled by position.
    // A member added to that struct needs one more entry in the list below, or it stays an empty
    // vector.
    const Vector mask = field("MASK", ielbor(ielmh_));
    return {.clh = walls(ielmh_),
            .clu = walls(ielmu_),
            .clv = walls(ielmu_),
            .limpro = kinds,
            .segment_limpro = kinds,
            .mask = {mask, mask, mask, mask, mask, mask, mask, mask, mask, mask, mask, mask}};
  }

  // Each point gets its own copy of the law chosen in the settings, so that laws can differ from
  // point to point later. NKFROT has as many entries as CHESTR has points, both following the
  // velocity.
  FrictionFields friction() const {
    return {.chestr = field("CHESTR", ielmu_),
            .nkfrot = std::vector(ixor_nbpts(ielmu_, mesh_.disc_table), settings_.friction.friction_law),
            .cf = field("CF", ielmu_),
            .chbord = field("CHBORD", ielbor(ielmu_)),
            .cfbor = field("CFBOR", ielbor(ielmu_)),
            .aubor = field("AUBOR", ielbor(ielmu_)),
            .uetuta = field("UETUTA", ielbor(ielmu_)),
            .cube_roots = {}};
  }

  // Shared by VISC and VISCT, so that the diffusivity of the tracers has the same columns as the
  // viscosity.
  int viscosity_columns() const { return settings_.turbulence.iturb == TurbulenceModel::elder ? 3 : 1; }

  TurbulenceFields turbulence() const {
    const auto keps = [&](const char* name) {
      return field_if(settings_.turbulence.keps_on(), name, settings_.schemes.k_epsilon.elm);
    };
    return {.visc = field("VISC", linear, viscosity_columns()),
            .ak = keps("AK"),
            .ep = keps("EP"),
            .akn = keps("AKN"),
            .epn = keps("EPN"),
            .aktild = keps("AKTILD"),
            .eptild = keps("EPTILD")};
  }

  ForcingFields forcing() const {
    const ForcingSettings& wanted = settings_.forcing;
    ForcingFields forcing;
    // Wind alone is enough to give PATMOS a length, even when air pressure is not asked for.
    forcing.patmos = field_if(wanted.air_pressure || wanted.wind, "PATMOS", ielmh_);
    forcing.windx = field_if(wanted.wind, "WINDX", linear);
    forcing.windy = field_if(wanted.wind, "WINDY", linear);
    forcing.ro = field_if(wanted.density_effects, "RO", ielmh_);
    forcing.pluie = field_if(wanted.rain, "PLUIE", ielmh_);
    forcing.fxwave = field_if(wanted.wave_driven_currents, "FXWAVE", ielmu_);
    forcing.fywave = field_if(wanted.wave_driven_currents, "FYWAVE", ielmu_);
    forcing.fu = field("FU", ielmu_);
    forcing.fv = field("FV", ielmu_);
    // SMH and SMHOUT are allocated in the largest discretisation of the schemes and only then
    // declared in that of the depth. The order matters: allocating directly in the depth's element
    // would size them for that element alone.
    forcing.smh = field("SMH", ielmx_);
    forcing.smh.set_discretisation(ielmh_, mesh_.disc_table);
    forcing.withdrawn = field("SMHOUT", ielmx_);
    forcing.withdrawn.set_discretisation(ielmh_, mesh_.disc_table);
    return forcing;
  }

  // Called once for each tracer, so no two tracers share their vectors. TBOR has a second column
  // only with Thompson boundaries.
  TracerFields tracer() const {
    return {.t = field("T", ielmt_),
            .tn = field("TN", ielmt_),
            .ttild = field("TTILD", ielmt_),
            .texp = field("TEXP", ielmt_),
            .timp = field("TIMP", ielmt_),
            .tscexp = field("TSCEXP", ielmt_),
            .boundary = {.litbor = walls(ielmt_),
                         .tbor = field("TBOR", ielbor(ielmt_), settings_.boundaries.thompson_boundaries() ? 2 : 1),
                         .atbor = field("ATBOR", ielbor(ielmt_)),
                         .btbor = field("BTBOR", ielbor(ielmt_))}};
  }

  TracerConditions tracer_conditions() const {
    const Vector mask = field("MSKTR", ielbor(ielmh_));
    return {.limtra = neumann(ielmt_), .masktr = {mask, mask, mask, mask, mask}};
  }

  WaveFields waves() const {
    // These fields go from the waves to the sediment, so one of the two couplings alone leaves
    // them empty.
    const bool wanted = settings_.coupling.with_waves() && settings_.coupling.with_sediment();
    return {.dirmoy = field_if(wanted, "DIRMOY", ielmh_),
            .hm0 = field_if(wanted, "HM0", ielmh_),
            .tpr5 = field_if(wanted, "TPR5", ielmh_)};
  }

 private:
  // Counts the points of the boundary element that matches `elm`, so a quadratic variable also
  // gets entries for the middles of its segments.
  int boundary_points(Discretisation elm) const { return ixor_nbpts(ielbor(elm), mesh_.disc_table); }
  std::vector<BoundaryType> walls(Discretisation elm) const {
    return std::vector(boundary_points(elm), BoundaryType::wall);
  }
  std::vector<ConditionKind> neumann(Discretisation elm) const {
    return std::vector(boundary_points(elm), ConditionKind::neumann);
  }

  const FlowSettings& settings_;
  const FeMesh& mesh_;
  Discretisation ielmu_, ielmh_, ielmt_, ielmx_;
  bool elements_;
};

}  // namespace

FlowState allocate_flow_state(const FlowSettings& settings, const FeMesh& mesh) {
  const Allocator make(settings, mesh);
  const int tracer_count = settings.tracers.count();
  const Discretisation richest = settings.schemes.largest_discretisation();

  FlowState state;
  state.flow = make.flow();
  state.fluxes = make.fluxes();
  // Filled by position, in the order of the members of `LumpedMasses`. These are zeros, the
  // inverse included; `masbas2d` computes the integrals.
  state.masses = {make.field("VOLU2D", linear), make.field("V2DPAR", linear), make.field("UNSV2D", linear)};
  state.masks = make.masks();
  state.boundary = make.boundary();
  state.conditions = make.conditions();
  state.friction = make.friction();
  state.turbulence = make.turbulence();
  state.forcing = make.forcing();
  for (int k = 0; k < tracer_count; ++k) state.tracers.push_back(make.tracer());
  // Without tracers the conditions stay as default-constructed, and VISCT below is empty.
  if (tracer_count > 0) state.tracer_conditions = make.tracer_conditions();
  state.visct = make.field_if(tracer_count > 0, "VISCT", linear, make.viscosity_columns());
  state.waves = make.waves();
  for (int k = 0; k < settings.output.private_array_count; ++k) state.prive.push_back(make.field("PRIV", richest));
  // Adds one vector for each name: two additional names give two vectors, and no name gives none.
  while (state.varcl.size() < settings.output.additional_variable_names.size())
    state.varcl.push_back(make.field("CL", richest));
  return state;
}

// In each call X receives Y, so the new values are left as they are. The fields after advection,
// such as UTILD, are not touched.
void keep_old_values(FlowState& state) {
  os<"X=Y">({.x = state.flow.un, .y = state.flow.u});
  os<"X=Y">({.x = state.flow.vn, .y = state.flow.v});
  os<"X=Y">({.x = state.flow.hn, .y = state.flow.h});
  for (TracerFields& tracer : state.tracers) os<"X=Y">({.x = tracer.tn, .y = tracer.t});
  os<"X=Y">({.x = state.turbulence.akn, .y = state.turbulence.ak});
  os<"X=Y">({.x = state.turbulence.epn, .y = state.turbulence.ep});
}

}  // namespace quirval::hydro
