/*
 * Measures the discharge through each control section, books it over the time step and reports it
 * in the listing and in an optional file. Sections come from a file or from pairs of points, and
 * the discharge is taken either directly by `section_discharge` or from element masks built once
 * at construction. The masks mark the two sides of a chain with opposite signs, and a weighted sum
 * of nodal terms along the chain then gives the flow. Reporting uses sums over all processors, so
 * each of them must go through the same calls even though only one writes the file.
 */
#include "hydro/monitoring/section_discharges.h"

#include <algorithm>
#include <set>

#include "frame/parallel.h"
#include "frame/text/text_output.h"
#include "library/elements/vectors/vector.h"

namespace quirval::hydro {
namespace {

constexpr std::string_view routine = "FLUSEC_QUIRVAL2D";

/// Hands the marks of `sides` on from neighbour to neighbour, among the given elements, for as far as they reach.
void spread_sides(Vector& sides, const std::vector<int>& elements, const FeMesh& mesh) {
  // Sweeps are repeated until one changes nothing. A mark is never altered once set, so the loop
  // ends, and an element that no mark can reach keeps 0.
  for (bool changed = true; changed;) {
    changed = false;
    for (const int e : elements) {
      if (sides[e] != 0.0) continue;
      for (int k = 0; k < 3; ++k)
        if (const int across = mesh.ifabor(e, k); is_element(across) && sides[across] != 0.0) sides[e] = sides[across];
      changed |= sides[e] != 0.0;
    }
  }
}

/// 14 significant digits in fixed notation where that fits, else 15 with an exponent.
std::string record_field(double value) {
  // A trailing blank shows that the general format chose fixed notation, as it pads the place of
  // the exponent. Otherwise the value is written again with one digit before the point and 14
  // after it.
  const std::string general = compose(" {G21.14}", value);
  return general.ends_with(' ') ? general : compose(" {ES21.14}", value);
}

}  // namespace

// The initialisers rely on the declaration order of the members: `from_file_` is needed to read
// `chain_`, whose size then fixes `flows_`.
SectionDischarges::SectionDischarges(const FlowSettings& settings, FlowFiles& files, const FeMesh& mesh)
    : settings_(settings),
      mesh_(mesh),
      from_file_(files.is_named(FlowFile::q2dsec)),
      chain_(from_file_ ? read_sections(files[FlowFile::q2dsec].text_input(), mesh, routine)
                        : sections_between(settings.monitoring.ctrlsc, mesh, routine)),
      flows_(chain_.size()) {
  if (chain_.empty()) return;
  // An empty `msksec_` is what later selects `section_discharge`, so masks exist for all sections
  // or for none.
  if (settings.monitoring.section_flux_masks) {
    for (const ControlSection& section : chain_) msksec_.push_back(side_mask(section));
    nodal_discharges_ = zero_vector("CV1", Discretisation::linear, mesh.disc_table);
  }
  // `output_` stays null on every processor but number 0, and also when the sections come from the
  // steering file.
  if (from_file_ && files.is_named(FlowFile::q2dseo) && ipid() == 0) {
    output_ = &files[FlowFile::q2dseo].text_output();
    write_header();
  }
}

// Elements with a side on the chain are signed by the direction in which they run along it. Those
// that touch it only at a vertex receive their sign from marked neighbours afterwards.
SectionDischarges::SideMask SectionDischarges::side_mask(const ControlSection& section) const {
  const std::set<std::array<int, 2>> edges(section.liste.begin(), section.liste.end());
  std::vector<bool> on_chain(mesh_.npoin);
  for (const auto& [a, b] : edges) on_chain[a] = on_chain[b] = true;

  SideMask mask{.sides = zero_vector("MSKSEC", Discretisation::per_triangle, mesh_.disc_table), .weight = 1.0};
  std::vector<int> touching;
  for (int e = 0; e < mesh_.nelem; ++e) {
    if (!on_chain[mesh_.ikle(e, 0)] && !on_chain[mesh_.ikle(e, 1)] && !on_chain[mesh_.ikle(e, 2)]) continue;
    touching.push_back(e);
    for (int k = 0; k < 3; ++k) {
      const int a = mesh_.ikle(e, k), b = mesh_.ikle(e, next_vertex(k));
      // Two neighbours run along their common side in opposite directions. For the chain edge (4,
      // 7), the element with side 4→7 gets +1 and the one with side 7→4 gets −1.
      const bool on_left = edges.contains({a, b});
      if (!on_left && !edges.contains({b, a})) continue;
      mask.sides[e] = on_left ? 1.0 : -1.0;
      // One chain side inside the domain is enough to show that the flow is measured from both
      // sides, so the two results are averaged. A chain wholly on the boundary keeps the weight 1.
      if (!is_boundary_side(mesh_.ifabor(e, k))) mask.weight = 0.5;
    }
  }
  spread_sides(mask.sides, touching, mesh_);
  return mask;
}

/// −∫ h u·∇φ over one side of the chain, with φ the sum of the basis functions of its points, is the discharge that the
/// continuity equation sees.
double SectionDischarges::compatible_discharge(int section, const FlowState& state) {
  const auto& liste = chain_[section].liste;
  if (liste.empty()) return 0.0;
  const FlowFields& flow = state.flow;
  const bool propagated = state.clock.step_counter > 0 && settings_.propagation.propagation_step;
  // The assembly overwrites `nodal_discharges_`, which all sections share as work space, so the
  // sum must be taken before the next section is handled.
  vector(
      nodal_discharges_, '=', "HUGRADP", Discretisation::linear,
      {.xmul = -1.0, .f = propagated ? flow.hprop : flow.h, .u = flow.u, .v = flow.v, .maskel = msksec_[section].sides},
      mesh_);
  // Adding the first point of each edge leaves out the last point of an open chain. Edges (3, 5),
  // (5, 9) need 9 added, whereas (3, 5), (5, 9), (9, 3) already count every point once.
  const bool closed = liste.back()[1] == liste.front()[0];
  double sum = closed ? 0.0 : nodal_discharges_[liste.back()[1]];
  for (const auto& edge : liste) sum += nodal_discharges_[edge[0]];
  return msksec_[section].weight * sum;
}

void SectionDischarges::flusec_quirval2d(const FlowState& state, double dt) {
  // A step skipped here is not booked at all, so the volumes cover the whole run only if
  // `section_fluxes_always` is set.
  if (chain_.empty() || !(state.clock.step_listed || settings_.monitoring.section_fluxes_always)) return;
  const FlowFields& flow = state.flow;
  for (int n = 0; n < std::ssize(chain_); ++n)
    flows_[n].book(
        msksec_.empty() ? section_discharge(chain_[n], flow.h, flow.u, flow.v, mesh_) : compatible_discharge(n, state),
        dt);
  fluxpr_quirval2d(state.clock.step_listed, state.clock.flow_time);
}

void SectionDischarges::fluxpr_quirval2d(bool listed, double time) const {
  if (listed)
    for (int n = 0; n < std::ssize(chain_); ++n) print_section(n);
  if (from_file_) write_record(time);
}

void SectionDischarges::print_section(int section) const {
  const ControlSection& line = chain_[section];
  if (from_file_)
    say({.fr = "\nSECTION DE CONTROLE {I2} (NOM {})\n", .en = "\nCONTROL SECTION NUMBER {I2} (NAME {})\n"}, section + 1,
        line.name);
  else
    say({.fr = "\nSECTION DE CONTROLE {I2} (ENTRE LES POINTS {I5} ET {I5})\n",
         .en = "\nCONTROL SECTION NUMBER {I2} (BETWEEN POINTS {I5} AND {I5})\n"},
        section + 1, line.end_nodes[0] + 1, line.end_nodes[1] + 1);
  // The maximum makes all processors leave together, even if only one of them sees the section
  // straddle. Otherwise some would wait in the global sums below.
  if (global_max(line.straddles ? 1 : 0) > 0)
    return say({.fr = "    A CHEVAL SUR DEUX SOUS-DOMAINES, PAS DE CALCUL",
                .en = "    ACROSS TWO SUB-DOMAINS, NO COMPUTATION"});

  const SectionFlow total = global_flow(flows_[section]);
  say({.fr = "    DEBIT : {G16.7}", .en = "    DISCHARGE: {G16.7}"}, total.discharge);
  if (settings_.monitoring.section_fluxes_always || several_processors())
    say({.fr = "    CUMUL DES DEBITS NEGATIFS : {G16.7}\n    CUMUL DES DEBITS POSITIFS : {G16.7}",
         .en = "    NEGATIVE VOLUME THROUGH THE SECTION: {G16.7}\n    POSITIVE VOLUME THROUGH THE SECTION: {G16.7}"},
        total.negative_volume, total.positive_volume);
}

void SectionDischarges::write_header() const {
  const std::string& title = settings_.output.study_title;
  output_->rewind();
  // Trailing blanks are cut from the title. For a title of blanks alone the search returns `npos`,
  // and adding 1 wraps to 0, which gives an empty string.
  output_->line({.fr = " TITRE = \"FLUX POUR {}\"", .en = " TITLE = \"FLUXES FOR {}\""},
                title.substr(0, title.find_last_not_of(' ') + 1));
  output_->write(" VARIABLES = TIME");
  for (const ControlSection& section : chain_) output_->write(' ' + section.name);
  output_->write("\n");
}

void SectionDischarges::write_record(double time) const {
  constexpr std::size_t values_per_line = 4;
  std::string record = record_field(time);
  for (std::size_t n = 0; n < flows_.size(); ++n) {
    // The time takes the first place of the first line, so that line holds three discharges and
    // the following ones four: breaks come before n = 3, 7, 11.
    if ((n + 1) % values_per_line == 0) record += '\n';
    record += record_field(global_sum(flows_[n].discharge));
  }
  // The test comes after the sums because every processor has to take part in them, including
  // those without a file.
  if (output_ != nullptr) output_->write(record + '\n');
}

}  // namespace quirval::hydro
