// Traces and feet that lie in other sub-domains: sent there, interpolated there, and brought back.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "library/advection/characteristics/interpolate.h"
#include "library/advection/exchange/record_exchange.h"

namespace quirval {

class Tracebacks {
 public:
  /// What one cycle of exchanges is about. The grid is null on triangles.
  struct Cycle {
    Communicator& processors;
    const TracingMesh& mesh;
    const CarriedFields& fields;
    const PrismGrid* grid;
  };
  /// Continues the traces of the records, and writes where each ends.
  using Resume = std::function<void(std::span<CharacRecord>, PointSpan)>;

  /// The traces that have reached an interface.
  std::vector<CharacRecord>& heap_chars() { return exchange_.heap; }

  /// Passes them on until every foot is found. The values there go to the fields, and the feet to `kept` if it is not
  /// empty.
  void finish_traces(const Cycle& cycle, std::span<Foot> kept, const Resume& resume);

  /// Interpolates the fields at stored feet, whichever processor holds them.
  void interpolate(const Cycle& cycle, std::span<const Foot> feet);

 private:
  void interp_recvchar(const Cycle& cycle);
  void bring_back(const Cycle& cycle, const char* routine, int nlostchar);
  void introduce_recvchar(const CarriedFields& fields, std::span<Foot> kept) const;

  RecordExchange<CharacRecord> exchange_;
  TracedPoints guests_;  ///< where the received records end
  std::vector<double> guest_values_;
  std::vector<CharacRecord> finished_;
};

}  // namespace quirval
