/*
 * Builds the set of vectors that a sediment run works on, sized from the mesh and from the class
 * and layer counts of the settings, and separately works out the area that belongs to each point.
 * The helpers each build one group, and `allocate_sediment_state` puts the groups together. Groups
 * that the settings do not ask for keep their default state, so code that reads them must test the
 * same setting first. The areas stay at 0 until `compute_point_areas` has run on a complete mesh.
 */
#include "sediment/setup/sediment_state.h"

#include <algorithm>
#include <string>

#include "library/elements/vectors/vector.h"
#include "library/mesh/interfaces.h"
#include "library/objects/vector_ops.h"

namespace quirval::sediment {
namespace {

/// Makes vectors of zeros on one discretisation.
struct FieldMaker {
  // Held by reference: a maker must not outlive the mesh whose table it borrows.
  const DiscTable& table;
  Discretisation elm;

  Vector operator()(const std::string& name) const { return zero_vector(name, elm, table); }

  // Names count from 1 but positions from 0: "CS" with a count of 2 gives CS1 at [0] and CS2 at
  // [1]. A count of 0 gives an empty list.
  std::vector<Vector> several(const std::string& prefix, int count) const {
    std::vector<Vector> members;
    for (int k = 1; k <= count; ++k) members.push_back((*this)(prefix + std::to_string(k)));
    return members;
  }
};

/// `kind` is C for bedload and S for suspension.
Transport allocate_transport(const FieldMaker& field, const std::string& kind, int classes) {
  Transport transport = {.total = {field("QS_" + kind), field("QSX" + kind), field("QSY" + kind)},
                         .of_class = {},
                         .evolution = field("ZF_" + kind),
                         .class_evolution = field.several("ZFCL_" + kind, classes)};
  // Every class gets its three vectors under the same names, whereas the names in
  // `class_evolution` are numbered, such as ZFCL_C1 and ZFCL_C2. A name alone therefore does not
  // tell the class here.
  transport.of_class.assign(classes, {field("QSCL_" + kind), field("QSCLX" + kind), field("QSCLY" + kind)});
  return transport;
}

BoundaryValues allocate_boundary(const FeMesh& mesh, int classes) {
  const FieldMaker field = {mesh.disc_table, Discretisation::boundary_linear};
  const std::vector walls(mesh.npbound, BoundaryType::wall);
  // The initialisers must keep the order of the members in the struct. `liquid_boundary_count` is
  // left out and keeps its 0, which agrees with `numliq`, where no point has a liquid boundary
  // yet.
  return {.lihbor = walls,
          .liebor = walls,
          .liqbor = walls,
          .licbor = walls,
          .bndcol = std::vector(mesh.npbound, 0),
          .numliq = std::vector(mesh.npbound, no_liquid_boundary),
          .mask = field("MASK"),
          .total_ebor = field("EBOR"),
          .q2bor = field("Q2BOR"),
          .afbor = field("AFBOR"),
          .bfbor = field("BFBOR"),
          .ebor = field.several("EBOR", classes),
          .qbor = field.several("QBOR", classes),
          .cbor = field.several("CBOR", classes)};
}

BedLayers allocate_layers(const FieldMaker& field, int classes, int layer_count) {
  BedLayers layers = {.nlayer = allvec<int>("NLAYER", field.elm, field.table),
                      .elay = field("ELAY"),
                      .estrat = field("ESTRAT"),
                      .acladm = field("ACLADM"),
                      .unladm = field("UNLADM"),
                      .thickness = field.several("LAYTHI", layer_count),
                      .fractions = std::vector(classes, field.several("AVAI", layer_count)),
                      .class_volume = std::vector(classes, 0.0)};
  // The count starts at 1 although every thickness is still 0, so it does not show that there is
  // sediment.
  layers.nlayer.fill(1);
  return layers;
}

// Starts with nothing masked. `ifamas` has three values for each triangle, one for each side, and
// is given none here.
DryMasks allocate_masks(const DiscTable& table) {
  DryMasks masks = {.maskel = allvec("MASKEL", Discretisation::per_triangle, table),
                    .maskpt = allvec("MASKPT", Discretisation::linear, table),
                    .ifamas = allvec<int>("IFAMAS", Discretisation::per_triangle, table, 3)};
  masks.maskel.fill(1.0);
  masks.maskpt.fill(1.0);
  return masks;
}

}  // namespace

SedimentState allocate_sediment_state(const SedimentSettings& settings, const FeMesh& mesh) {
  const FieldMaker field = {mesh.disc_table, Discretisation::linear};
  const int classes = settings.class_count();
  const int layers = settings.bed.layer_count;

  SedimentState state;
  // These lists are matched to the members by position, and all the members are of one type. A
  // swapped pair would still compile, so a change in the struct must be repeated here in the same
  // order.
  state.water = {field("U2D"), field("V2D"), field("UNORM"), field("HN"),
                 field("Z"),   field("Q"),   field("QU"),    field("QV")};
  state.waves = {field("HW"), field("TW"), field("THETAW"), field("UW")};
  state.waves.thetaw.fill(90.0);
  state.shear = {field("CHESTR"), field("CF"), field("TOB"), field("TOBW"), field("MU"),
                 field("FW"),     field("KS"), field("KSP"), field("KSR")};
  state.shear.fw.fill(0.3);
  state.areas = {field("VOLU2D"), field("V2DPAR"), field("UNSV2D")};
  if (settings.masking()) state.masks = allocate_masks(mesh.disc_table);
  state.boundary = allocate_boundary(mesh, classes);

  state.zf = field("ZF");
  state.zr = field("ZR");
  state.layers = allocate_layers(field, classes, layers);
  state.mud.concentration = field.several("LAYCON", layers);
  // In other beds these two lists have no layers at all, so indexing them by layer is valid only
  // with a mud bed.
  if (settings.mud_bed()) {
    state.mud.mud_mass = field.several("MSVASE", layers);
    state.mud.sand_mass = field.several("MSSABL", layers);
  }

  state.bedload = allocate_transport(field, "C", classes);
  state.flbcla = FieldMaker{mesh.disc_table, Discretisation::boundary_linear}.several("FLBC", classes);
  state.suspension = allocate_transport(field, "S", classes);
  state.cs = field.several("CS", classes);
  state.class_deposit_step.assign(classes, 0.0);
  state.class_deposit_cumul.assign(classes, 0.0);
  state.transport = {field("QS"), field("QSX"), field("QSY")};
  state.qscl = field.several("QSCL", classes);

  state.evolution.e = field("E");
  state.evolution.esomt = field("ESOMT");
  if (settings.bed.sediment_slide) {
    state.evolution.slide = field("SLIDE");
    state.evolution.zfcl_ms = field.several("ZFCLMS", classes);
  }
  if (settings.mud.consolidation) state.evolution.settlement = field("SETTLE");
  // A count of 1 gives PRIV1 to PRIV4, a count of 6 gives six arrays, and 0 leaves the list empty.
  if (settings.output.private_count > 0)
    state.prive = field.several("PRIV", std::max(settings.output.private_count, 4));
  return state;
}

// The copy is made before the sum over subdomains, so that `volu2d` keeps the local part, and the
// inverse is taken after it. A point with 2 m² here and 3 m² in the neighbouring subdomain gets
// `volu2d` 2, `v2dpar` 5 and `unsv2d` 0.2.
void compute_point_areas(const FeMesh& mesh, PointAreas& areas) {
  vector(areas.volu2d, '=', "MASBAS", Discretisation::linear, {}, mesh);
  os<"X=Y">({.x = areas.v2dpar, .y = areas.volu2d});
  parcom(areas.v2dpar, InterfaceMode::sum, mesh);
  os<"X=1/Y">({.x = areas.unsv2d, .y = areas.v2dpar}, {.option = DivOption::replace, .criterion = 1e-12});
}

}  // namespace quirval::sediment
