/*
 * Keeps one factor for each constituent, renewed by set_date, for use on the amplitudes of as many
 * places as needed. A date must be set before the first prediction.
 */
#include "tides/tpxo/predictor.h"

#include "frame/listing.h"
#include "tides/tpxo/inference.h"

namespace quirval::tides {

TpxoPredictor::TpxoPredictor(std::vector<std::string> ids, bool minor_inference)
    : ids_(std::move(ids)), index_(tpxo_constituent_index(ids_)), minor_inference_(minor_inference) {}

void TpxoPredictor::set_date(double date) {
  // Rebuilt from nothing at each date, because the inference adds to them.
  factors_ =
      tpxo_prediction_factors(index_, (date - tpxo_epoch) * seconds_per_day, tpxo_nodal(date), {.no_load = true});
  if (!minor_inference_ || tpxo_infer_minor(factors_, ids_, date)) return;
  say({.fr = "PAS ASSEZ DE COMPOSANTES POUR EN DEDUIRE LES COMPOSANTES MINEURES : IGNORE",
       .en = "NOT ENOUGH CONSTITUENTS FOR INFERENCE OF MINOR CONSTITUENTS: IGNORED"});
  minor_inference_ = false;
}

}  // namespace quirval::tides
