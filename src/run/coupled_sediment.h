// The sediment module as the flow calls it.
#pragma once

#include "hydro/driver/coupling.h"
#include "hydro/driver/flow_module.h"
#include "sediment/driver/sediment_module.h"

namespace quirval {

class CoupledSediment final : public hydro::SedimentCoupling {
 public:
  /// Reads the sediment's steering file, opens its files and reads its mesh, through the flow's coordinate hooks. The
  /// flow and `tracing` must outlive the object.
  CoupledSediment(const hydro::FlowModule& flow, sediment::SedimentHooks hooks, UnitCounter& units,
                  TracingContext& tracing);

  void initialise(hydro::FlowState& flow, const hydro::SedimentCall& call, hydro::SedimentControl& control) override;
  void advance(hydro::FlowState& flow, const hydro::SedimentCall& call, hydro::SedimentControl& control) override;

  void close() { close_files(module_.files()); }

 private:
  sediment::FlowFields fields_of(hydro::FlowState& flow) const;

  const hydro::FlowModule& flow_;
  sediment::SedimentModule module_;
};

}  // namespace quirval
