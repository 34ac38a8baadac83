// What the flow asks of the modules that are coupled with it.
#pragma once

#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// Reads the velocities and the depth; writes the forces `fxwave` and `fywave`, and `FlowState::waves`.
class WaveCoupling {
 public:
  virtual ~WaveCoupling() = default;
  virtual void initialise(FlowState& flow) = 0;
  virtual void advance(FlowState& flow) = 0;
};

/// What the sediment module decides about the flow's time loop.
struct SedimentControl {
  bool bedload_on = false;
  bool suspension_on = false;
  bool hydro_frozen_mode = false;  ///< the flow is computed only when the bed has moved enough
  bool hydro_skip = false;         ///< in that mode: not in the next step
  int inner_count = 1;             ///< passes of the flow in one time step
};

struct SedimentCall {
  bool bedload = false;
  bool suspension = false;
  int percou = 1;          ///< flow steps that the call covers
  double time_step = 0.0;  ///< s, of all of them
  int graphic_period = 1;
  int listing_period = 1;
};

/// Reads the flow and the waves; writes the bottom.
class SedimentCoupling {
 public:
  virtual ~SedimentCoupling() = default;
  virtual void initialise(FlowState& flow, const SedimentCall& call, SedimentControl& control) = 0;
  virtual void advance(FlowState& flow, const SedimentCall& call, SedimentControl& control) = 0;
};

/// Null for a module that takes no part.
struct CoupledModules {
  WaveCoupling* waves = nullptr;
  SedimentCoupling* sediment = nullptr;
};

}  // namespace quirval::hydro
