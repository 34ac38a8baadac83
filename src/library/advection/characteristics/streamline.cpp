/*
 * Runs a tracing from start points to feet and interpolates the carried fields there. Each public
 * tracing function builds a short-lived Call, which checks the input and empties the shared list
 * of departures; points then pass through the kernel chosen by the type of the tracing and
 * straight on to interpolation. Traces that leave the sub-domain wait in that list until finish
 * hands it to the other processors, after the last batch. Calls on one Streamline share its batch
 * storage and its list, so one must end before the next begins.
 */
#include "library/advection/characteristics/streamline.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "frame/stop.h"
#include "library/advection/characteristics/kernels/kernels.h"

namespace quirval {
namespace {

/// Points that are started, traced and interpolated at together.
constexpr int batch_size = 256;

/// The tracing of particles that have already moved.
struct Relocation {};

void check(const Relocation&) {}

void check(const TriangleTracing& tracing) {
  if (tracing.stochastic && !tracing.visc)
    fail("STREAMLINE: STOCHASTIC DIFFUSION ASKED\n            AND VISCOSITY NOT GIVEN");
}

void check(const PrismTracing& tracing) {
  // A foot keeps its plane number in eta, so the largest value of that type bounds the planes, and
  // the frequencies get the same bound. The number of frequencies matters only when the grid has a
  // fourth axis.
  constexpr int most = std::numeric_limits<decltype(Foot::eta)>::max();
  const PrismGrid& grid = tracing.grid;
  const auto nf = std::ssize(grid.frequencies);
  if (grid.nplan < 2 || grid.nplan > most || (grid.ya4d() && (nf < 2 || nf > most)))
    fail({.fr = "STREAMLINE::SCARACT:: IL FAUT DE 2 A {} PLANS ET FREQUENCES : {} PLANS, {} FREQUENCES",
          .en = "STREAMLINE::SCARACT:: 2 TO {} PLANES AND FREQUENCIES ARE NEEDED: {} PLANES, {} FREQUENCIES"},
         most, grid.nplan, nf);
}

// A null grid stands for plain triangles: interpolation gets no planes, and finish reports no
// sub-steps.
const PrismGrid* grid_of(const Relocation&) { return nullptr; }
const PrismGrid* grid_of(const TriangleTracing&) { return nullptr; }
const PrismGrid* grid_of(const PrismTracing& tracing) { return &tracing.grid; }

// There is no count of sub-steps to report here, and 1 leaves the maximum in nspmax_ at its
// starting value.
int run_kernel(const TracingMesh& mesh, const Relocation&, RandomGenerator&, const Batch& batch) {
  locate_in_triangles(mesh, batch);
  return 1;
}

/// The random walk takes the velocity as linear, whatever it is.
int run_kernel(const TracingMesh& mesh, const TriangleTracing& tracing, RandomGenerator& random, const Batch& batch) {
  return trace_triangles(mesh, tracing, tracing.stochastic ? Discretisation::linear : tracing.u.elm(), random, batch);
}

int run_kernel(const TracingMesh& mesh, const PrismTracing& tracing, RandomGenerator&, const Batch& batch) {
  return trace_prisms(mesh, tracing, batch);
}

}  // namespace

/// One tracing, from its first batch of points to the return of those that left the sub-domain.
template <class Tracing>
class Streamline::Call {
 public:
  Call(Streamline& owner, const Tracing& tracing, const CarriedFields& fields)
      : owner_(owner), context_(owner.context()), tracing_(tracing), fields_(fields) {
    check(tracing);
    if (!context_.announced) say("USING STREAMLINE VERSION 6.3 FOR CHARACTERISTICS");
    context_.announced = true;
    // The list belongs to the owner and outlives this call, so leftovers of an earlier tracing
    // would mix with the new departures.
    heap_chars().clear();
  }

  void trace_all(PointSpan points) {
    trace(points, 0);
    finish(points.feet);
  }

  void trace_all(const StartPoints& starts, std::span<Foot> kept) {
    const int npt = starts.size();
    assert(kept.empty() || std::ssize(kept) == npt);
    const PointSpan scratch = owner_.batch_;
    // With 600 points the batches start at 0, 256 and 512 and hold 256, 256 and 88. Without
    // `kept`, each batch overwrites the feet of the one before, so trace must interpolate before
    // the next fill. With it, the feet go straight into the caller's storage.
    for (int first = 0; first < npt; first += batch_size) {
      const int count = std::min(batch_size, npt - first);
      const PointSpan points{scratch.positions.first(count),
                             kept.empty() ? scratch.feet.first(count) : kept.subspan(first, count)};
      starts.fill(first, points);
      trace(points, first);
    }
    // Reached even when this processor has no points, because the exchange is collective and
    // others may send it traces to continue.
    finish(kept);
  }

  // Continues traces from their records instead of from start points. finish_traces calls it back
  // during the exchange, and locate calls it with one record of its own, then reads the outcome
  // from that record.
  void resume(std::span<CharacRecord> records, PointSpan points) {
    run_kernel(owner_.mesh_, tracing_, context_.random, {.points = points, .rank = rank(), .resumed = records});
  }

  void finish(std::span<Foot> kept) {
    Communicator& processors = *context_.processors;
    const PrismGrid* grid = grid_of(tracing_);
    if (grid && grid->axis == ThirdAxis::periodic)
      say({.fr = "NOMBRE MAX DE SOUS PAS : {}", .en = "NUMBER OF SUB-ITERATIONS : {}"},
          processors.several() ? processors.max(nspmax_) : nspmax_);
    if (processors.several())
      owner_.tracebacks_.finish_traces(
          {processors, owner_.mesh_, fields_, grid}, kept,
          [this](std::span<CharacRecord> records, PointSpan points) { resume(records, points); });
  }

  std::vector<CharacRecord>& heap_chars() { return owner_.tracebacks_.heap_chars(); }
  int rank() const { return context_.processors->rank(); }

 private:
  void trace(PointSpan points, int first) {
    const Batch batch{.points = points, .first = first, .rank = rank(), .heap_chars = &heap_chars()};
    nspmax_ = std::max(nspmax_, run_kernel(owner_.mesh_, tracing_, context_.random, batch));
    for (int k = 0; k < fields_.size(); ++k)
      ixor_interp(owner_.mesh_, fields_[k], points.feet, grid_of(tracing_), first);
  }

  Streamline& owner_;
  TracingContext& context_;
  const Tracing& tracing_;
  CarriedFields fields_;
  int nspmax_ = 1;
};

Streamline::Streamline(const FeMesh& mesh, TracingContext& context) : mesh_(mesh), context_(&context) {
  batch_.resize(batch_size);
}

void Streamline::scaract(const TriangleTracing& tracing, PointSpan points, const CarriedFields& fields) {
  Call<TriangleTracing>(*this, tracing, fields).trace_all(points);
}

void Streamline::scaract(const PrismTracing& tracing, PointSpan points, const CarriedFields& fields) {
  Call<PrismTracing>(*this, tracing, fields).trace_all(points);
}

void Streamline::scaract(const TriangleTracing& tracing, const StartPoints& starts, const CarriedFields& fields,
                         std::span<Foot> kept) {
  Call<TriangleTracing>(*this, tracing, fields).trace_all(starts, kept);
}

void Streamline::scaract(const PrismTracing& tracing, const StartPoints& starts, const CarriedFields& fields,
                         std::span<Foot> kept) {
  Call<PrismTracing>(*this, tracing, fields).trace_all(starts, kept);
}

void Streamline::locate(PointSpan points, std::span<const Coordinates> steps) {
  // Call keeps only a reference to its tracing, so this must be a named object that lives as long
  // as `call`.
  const Relocation relocation;
  Call<Relocation> call(*this, relocation, {});
  for (int i = 0; i < points.size(); ++i) {
    // Set before the test below, so that points outside the domain get this rank too.
    points.feet[i].isub = call.rank();
    if (!points.feet[i].in_domain()) continue;
    CharacRecord record{.origin_pid = call.rank(),
                        .elt = points.feet[i].elt,
                        .iplot = i,
                        .position = points.positions[i],
                        .step = steps[i]};
    call.resume({&record, 1}, {points.positions.subspan(i, 1), points.feet.subspan(i, 1)});
    // resume gives its batch no list of departures, so a particle that has not arrived is queued
    // here for finish to send on.
    if (record.target_pid != arrived) call.heap_chars().push_back(record);
  }
  call.finish(points.feet);
}

void Streamline::post_interp(const CarriedFields& fields, std::span<const Foot> feet, const PrismGrid* grid) {
  // This return comes before any exchange, so the processors must agree on whether there are
  // fields.
  if (fields.size() == 0) return;
  if (context_->processors->several()) {
    tracebacks_.interpolate({*context_->processors, mesh_, fields, grid}, feet);
    return;
  }
  for (int k = 0; k < fields.size(); ++k) ixor_interp(mesh_, fields[k], feet, grid);
}

}  // namespace quirval
