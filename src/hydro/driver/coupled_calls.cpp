// When the wave and sediment modules run.
#include "frame/stop.h"
#include "hydro/driver/flow_driver.h"

namespace quirval::hydro {

// Starts the waves before the sediment, since the sediment module reads them through the same
// state_.
void FlowDriver::start_coupled_modules() {
  const CouplingSettings& coupling = settings_.coupling;
  const auto start = [&](std::string_view name, auto first_call) {
    say({.fr = "QUIRVAL-2D : COUPLAGE INTERNE AVEC {}", .en = "QUIRVAL-2D: INTERNAL COUPLING WITH {}"}, name);
    trace("PREMIER APPEL DE {}", name);
    first_call();
    trace("BACK FROM {}", name);
  };
  if (!is_blank(coupling.coupling_list))
    say({.fr = "QUIRVAL2D COUPLE AVEC : {}", .en = "QUIRVAL2D COUPLED WITH: {}"}, coupling.coupling_list);
  if (coupled_.waves != nullptr) start("ONDRAKE", [&] { coupled_.waves->initialise(state_); });

  if (contains_string(coupling.coupling_list, "FILE-DUNARIS"))
    fail(
        "QUIRVAL-2D: FILE-COUPLING HAS NOW BEEN\n            SUPPRESSED\n            USE INTER-DUNARIS OR DUNARIS\n"
        "            INSTEAD OF FILE-DUNARIS");
  if (coupled_.sediment != nullptr) {
    // The bedload and suspension flags keep their default, false: which of them runs is read
    // afterwards from sediment_, which the call below may fill in.
    const SedimentCall call{.percou = coupling.percou,
                            .time_step = clock_.flow_time_step,
                            .graphic_period = settings_.output.graphic_period,
                            .listing_period = settings_.output.listing_period};
    start("DUNARIS", [&] { coupled_.sediment->initialise(state_, call, sediment_); });
    // When suspension has calls of its own, those write the results and the bedload calls never do.
    const bool separate_calls = sediment_.bedload_on && sediment_.suspension_on && coupling.percou != 1;
    // With 100 steps and a percou of 10 the period is 110. That lies beyond the last step as
    // counted here, so no bedload step is a multiple of it.
    bedload_graphic_period_ = separate_calls ? clock_.number_of_steps + coupling.percou : call.graphic_period;
  }

  source_terms_->groundwater().groundwater_allocate(mesh_.npoin, caller_.is_groundwater());
  source_terms_->groundwater().groundwater_store_depth(flow_.h);
}

// begin_step has already raised the counter, so the first step is number 1 and is due: a period of
// 3 gives steps 1, 4 and 7. exchange_with_waves relies on the null test made here.
bool FlowDriver::waves_due() const {
  return coupled_.waves != nullptr && (clock_.step_counter - 1) % settings_.coupling.wave_coupling_period == 0;
}

void FlowDriver::exchange_with_waves() {
  traced("ONDRAKE", [&] { coupled_.waves->advance(state_); });
}

// Needs a sediment module, which advance_step checks. With suspension on and a percou of 1, one
// call per step covers all. With a percou of 5, bedload runs in steps 5, 10 and so on, over five
// time steps at once, while suspension has its own call in every step.
void FlowDriver::exchange_with_sediment() {
  const int percou = settings_.coupling.percou;
  const int listing_period = clock_.stopping ? 1 : settings_.output.listing_period;
  const bool together = sediment_.suspension_on && percou == 1;

  if (together || (sediment_.bedload_on && clock_.step_counter % percou == 0)) {
    trace("CALLING DUNARIS, CHARRIAGE");
    coupled_.sediment->advance(state_,
                               {.bedload = sediment_.bedload_on,
                                .suspension = together,
                                .percou = percou,
                                .time_step = percou * clock_.flow_time_step,
                                .graphic_period = bedload_graphic_period_,
                                .listing_period = listing_period},
                               sediment_);
    trace("FIN APPEL DUNARIS, CHARRIAGE");
  }
  if (sediment_.suspension_on && !together) {
    // A finite-volume run may learn only during a step that it is the last, so that step is
    // written even when it falls off the graphic period.
    const bool forced = clock_.stopping || (settings_.uses_finite_volumes() && clock_.last_step());
    trace("CALLING DUNARIS, SUSPENSION");
    coupled_.sediment->advance(state_,
                               {.suspension = true,
                                .time_step = clock_.flow_time_step,
                                .graphic_period = forced ? 1 : settings_.output.graphic_period,
                                .listing_period = listing_period},
                               sediment_);
    trace("FIN APPEL DE DUNARIS, SUSPENSION");
  }
}

}  // namespace quirval::hydro
