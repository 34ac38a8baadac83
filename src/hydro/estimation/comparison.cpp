/*
 * Measures how far the results of a direct run lie from a reference file, and supplies the
 * derivatives of that distance to the adjoint run. The constructor checks that both files fit the
 * mesh and that the results hold the records needed. read_results fetches a computed state, and
 * mesures loads the measured one with its weights into members that cost_function and
 * cost_derivatives then use. So mesures must have run for the right record before either of them.
 */
#include "hydro/estimation/comparison.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "frame/morevan/reader.h"
#include "frame/numerics/extremes.h"
#include "frame/stop.h"
#include "library/elements/vectors/vector.h"
#include "library/mesh/field_ops.h"
#include "library/objects/sums.h"

namespace quirval::hydro {
namespace {

double square(double x) { return x * x; }
// Slightly negative depths count as dry, so the root does not give NaN.
double root(double depth) { return std::sqrt(std::max(depth, 0.0)); }

void check_point_count(MorevanReader& file, const FeMesh& mesh) {
  if (file.header().npoin != mesh.npoin)
    fail({.fr = "ERREUR : LE FICHIER {} A {} POINTS, LE MAILLAGE DU FICHIER DE GEOMETRIE {}",
          .en = "ERROR: FILE {} HAS {} POINTS, THE MESH OF THE GEOMETRY FILE {}"},
         file.file().name(), file.header().npoin, mesh.npoin);
}

}  // namespace

FlowLevel zero_level(const FlowSettings& settings, const FeMesh& mesh, const char* h, const char* u, const char* v) {
  return {zero_vector(h, settings.schemes.depth.elm, mesh.disc_table),
          zero_vector(u, settings.schemes.velocity.elm, mesh.disc_table),
          zero_vector(v, settings.schemes.velocity.elm, mesh.disc_table)};
}

/// The quadratic basis functions of the vertices have no integral, so the linear ones stand in for them.
void vertex_weights(Vector& weights, Discretisation elm, const Vector* mask, const FeMesh& mesh) {
  // For quadratic elements just the first values, those of the vertices, are set, so callers must
  // not read beyond them.
  vector(weights, '=', "MASBAS", elm == Discretisation::quadratic ? Discretisation::linear : elm, {.maskel = mask},
         mesh);
}

Comparison::Comparison(const FlowSettings& settings, const FeMesh& mesh, const DryMasks& masks, FlowFiles& files,
                       int steps)
    : settings_(settings),
      mesh_(mesh),
      masks_(masks),
      results_(files[FlowFile::q2dres]),
      reference_(files[FlowFile::q2dref]),
      steady_(settings.estimation.has_word("PERMANENT") || settings.estimation.has_word("STEADY")),
      steps_(steps),
      first_record_(settings.output.output_initial_state ? 1 : 0),
      last_record_(results_.morevan().step_count() - 1),
      measured_(zero_level(settings, mesh, "HD", "UD", "VD")),
      alpha1_(zero_vector("ALPHA1", settings.schemes.depth.elm, mesh.disc_table)),
      alpha2_(zero_vector("ALPHA2", settings.schemes.velocity.elm, mesh.disc_table)) {
  check_point_count(results_.morevan(), mesh);
  // For 10 steps with the initial state written, the records to compare are 1 to 10, so the last
  // must be 10. Without it they are 0 to 9. A steady run needs just one record past the initial
  // state.
  if (last_record_ < first_record_ || !(steady_ || has_every_step()))
    fail({.fr = "ESTIMATION : LE FICHIER DES RESULTATS CONTIENT {} ENREGISTREMENTS POUR {} PAS DE TEMPS",
          .en = "ESTIMATION: THE RESULTS FILE HOLDS {} RECORDS FOR {} TIME STEPS"},
         last_record_ + 1, steps);
  if (!reference_.is_named())
    fail({.fr = "MESURES A PROGRAMMER DANS MESURES", .en = "MEASUREMENTS TO IMPLEMENT IN MESURES"});
  check_point_count(reference_.morevan(), mesh);
}

std::string_view Comparison::name_of(OutputRow row) const {
  // The view points into the settings, which must outlive it.
  return std::string_view(settings_.output.variables[row_of(row)].name).substr(0, name_length);
}

double Comparison::read_results(int record, Vector& h, Vector& u, Vector& v) {
  const auto read = [&](Vector& field, OutputRow row) {
    if (!read_named_variable(field, name_of(row), results_.morevan(), record).found)
      fail({.fr = "ESTIMATION : VARIABLE ABSENTE DU FICHIER DES RESULTATS : {}",
            .en = "ESTIMATION: VARIABLE MISSING FROM THE RESULTS FILE: {}"},
           name_of(row));
    // The file gives values at the vertices. A field with more points has the others filled in
    // from these.
    if (field.elm() != Discretisation::linear) chgdis(field, Discretisation::linear, field.elm(), mesh_);
  };
  read(h, OutputRow::depth);
  read(u, OutputRow::velocity_u);
  read(v, OutputRow::velocity_v);
  return results_.morevan().time(record);
}

void Comparison::mesures(int record) {
  MorevanReader& file = reference_.morevan();
  const auto read = [&](Vector& field, OutputRow row) {
    // Unlike read_results, this leaves the points beyond the vertices alone, since the cost is
    // summed over the vertices.
    return read_named_variable(field, name_of(row), file, record).found;
  };
  if (!read(measured_.h, OutputRow::depth) || !read(measured_.u, OutputRow::velocity_u) ||
      !read(measured_.v, OutputRow::velocity_v))
    fail({.fr = "MESURES : PROBLEME DE LECTURE DE HD, UD OU VD", .en = "MESURES : PROBLEM WHEN READING HD, UD, OR VD"});
  // Written as a negation so that a NaN time stops the run too. Times of 3600 s and 3600.0005 s
  // agree, but 3600 s and 3600.01 s do not.
  if (!(std::abs(file.time(record) - results_.morevan().time(record)) <= 0.001))
    fail({.fr = "MESURES : PROBLEME DE LECTURE DU TEMPS", .en = "MESURES : PROBLEM WHEN READING TIME"});

  // The weights are rebuilt for each record with the element mask as it stands at that moment.
  vertex_weights(alpha1_, measured_.h.elm(), masks_.element_mask(), mesh_);
  vertex_weights(alpha2_, measured_.u.elm(), masks_.element_mask(), mesh_);
}

double Comparison::cost_function(const FlowLevel& level) const {
  const bool celerity = compares_celerity();
  return sum_of(mesh_.npoin, [&](std::size_t point) {
    const int i = static_cast<int>(point);
    // With h = 4 m, hd = 1 m and gravity 9.81, the celerity gives 9.81 · (2 − 1)² = 9.81, where
    // the plain depth gives 9.
    const double of_depth = celerity ? settings_.forcing.gravity * square(root(level.h[i]) - root(measured_.h[i]))
                                     : square(level.h[i] - measured_.h[i]);
    const double of_velocity = square(level.u[i] - measured_.u[i]) + square(level.v[i] - measured_.v[i]);
    return of_depth * alpha1_[i] + of_velocity * alpha2_[i];
  });
}

void Comparison::cost_derivatives(const FlowLevel& level, FlowLevel& derivatives) const {
  // The loop below stops at the vertices and skips dry points for the celerity, so whatever it
  // does not set must already be 0.
  for (Vector* field : {&derivatives.h, &derivatives.u, &derivatives.v}) field->fill(0.0);
  for (int i = 0; i < mesh_.npoin; ++i) {
    if (!compares_celerity())
      derivatives.h[i] = 2.0 * (level.h[i] - measured_.h[i]) * alpha1_[i];
    else if (level.h[i] > 0.0)
      derivatives.h[i] = settings_.forcing.gravity * (1.0 - root(measured_.h[i]) / root(level.h[i])) * alpha1_[i];
    // The derivatives must follow cost_function term by term: a change to one without the other
    // gives a gradient that no longer fits the cost.
    derivatives.u[i] = 2.0 * (level.u[i] - measured_.u[i]) * alpha2_[i];
    derivatives.v[i] = 2.0 * (level.v[i] - measured_.v[i]) * alpha2_[i];
  }
}

// The cost adds up over the records, while each error is the largest found at any vertex in any
// record. As a side effect, the measurements of the last record stay loaded.
Misfit Comparison::misfit() {
  const auto raise = [this](double& error, const Vector& computed, const Vector& measured) {
    error = std::max(error, max_abs_difference(computed.column(0).first(mesh_.npoin), measured).value);
  };
  Misfit total;
  FlowLevel level = zero_level(settings_, mesh_, "H", "U", "V");
  for (int record = steady_ ? last_record_ : first_record_; record <= last_record_; ++record) {
    read_results(record, level.h, level.u, level.v);
    mesures(record);
    // In a steady run one record stands for all steps: a cost of 0.2 over 100 steps counts as 20.
    // This matches the adjoint run, which adds the same cost derivatives at each step.
    total.cost += cost_function(level) * (steady_ ? steps_ : 1);
    raise(total.errh, level.h, measured_.h);
    raise(total.erru, level.u, measured_.u);
    raise(total.errv, level.v, measured_.v);
  }
  return total;
}

}  // namespace quirval::hydro
