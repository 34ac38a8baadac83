/*
 * Updates the layers of a graded bed after an evolution given class by class. For each point,
 * `layer` builds a `BedColumn`, which works directly on the layers in `state`: `update` creates,
 * fills or uses up strata under the active layer, and `check_fractions` then clips and checks the
 * result. Layer 0 is the active layer and layer 1 the stratum just below it. Once all points are
 * done, the volumes of the classes are summed over the processors, which then stop together if one
 * of them found an error.
 */
#include "sediment/bed/graded_bed.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "frame/parallel.h"
#include "frame/stop.h"

namespace quirval::sediment {
namespace {

constexpr double fraction_tolerance = 1e-7;

bool out_of_range(double fraction) { return fraction > 1.0 + fraction_tolerance || fraction < -fraction_tolerance; }

/// The value is the number by which messages call the case.
enum class LayerCase { deposition = 1, stratum_used_up = 2, strata_used_up = 3, erosion = 4, new_stratum = 5 };

/// The layers of one point, while they take in one evolution.
class BedColumn {
 public:
  // Has to run before the layers change, as it keeps the old count and thickness. The bottom `zf`
  // is expected to include the evolution already: `height_` is used as the new height, while
  // `content_` adds the change of each class to what the active layer held.
  BedColumn(int point, const PerClass& zfcl, SedimentState& state, const BedSettings& bed)
      : layers_(state.layers),
        zfcl_(zfcl),
        point_(point),
        classes_(layers_.class_count()),
        count_(layers_.nlayer[point]),
        old_count_(count_),
        old_active_(layers_.elay[point]),
        target_(bed.constant_active_layer ? bed.elay0 : 3.0 * layers_.acladm[point]),
        height_(std::max(state.zf[point] - state.zr[point], 0.0)) {
    for (int grain = 0; grain < classes_; ++grain) {
      evolution_ += change(grain);
      content_[grain] = avail(0, grain) * old_active_ + change(grain);
    }
  }

  void update() {
    // A single layer is split once the bed is higher than the target thickness; up to that height
    // the whole bed is one mixed layer.
    if (count_ > 1)
      exchange_with_strata();
    else if (height_ > target_)
      create_stratum();
    else
      mix_whole_bed();
    // The count is read again here, since the exchange may have used up the last stratum. The
    // active layer is then the whole bed, possibly thinner than the target.
    layers_.elay[point_] = es(0) = count_ > 1 ? target_ : height_;
    layers_.estrat[point_] = es(1);
  }

  /// Clips the round-off, and reports what is worse. Returns whether all is well.
  bool check_fractions() {
    bool sound = true;
    for (int grain = 0; grain < classes_; ++grain)
      for (int layer = 0; layer < count_; ++layer) {
        double& fraction = avail(layer, grain);
        if (out_of_range(fraction)) {
          report_fraction(layer, grain);
          sound = false;
        } else {
          fraction = fraction > 0.0 ? std::min(fraction, 1.0) : 0.0;
        }
      }
    for (const int layer : {0, 1}) {
      const double sum = fraction_sum(layer);
      // A sum near zero is accepted, because an empty layer has all its fractions at zero.
      if (sum <= fraction_tolerance || !far_from_one(sum)) continue;
      say(" PROBLEM IN LAYER: J,TEST{} {} {}\n IN LAYER {} SUM OF FRACTIONS {}NOT 1", layer + 1, point_ + 1, sum,
          layer + 1, layer == 0 ? "" : "IS ");
      sound = false;
    }
    return sound;
  }

 private:
  double& avail(int layer, int grain) { return layers_.avail(point_, layer, grain); }
  double& es(int layer) { return layers_.es(point_, layer); }
  double change(int grain) const { return zfcl_[grain][point_]; }
  // The square is what is compared, so the sum may stray by about 3e-4: 1.0002 passes and 1.0004
  // does not.
  static bool far_from_one(double sum) { return (sum - 1.0) * (sum - 1.0) > fraction_tolerance; }

  double fraction_sum(int layer) {
    double sum = 0.0;
    for (int grain = 0; grain < classes_; ++grain) sum += avail(layer, grain);
    return sum;
  }

  void create_stratum() {
    count_ = 2;
    es(1) = height_ - target_;
    for (int grain = 0; grain < classes_; ++grain) {
      // The stratum inherits the old mixture, so this copy must precede the overwriting of layer
      // 0. Take a target of 0.1 m, a height of 0.25 m and a deposit of 0.02 m, all of one class
      // whose fraction was 0.5. The stratum gets 0.15 m at 0.5 and the active layer (0.5 × 0.08 +
      // 0.02) / 0.1 = 0.6. The class keeps its 0.135 m in total.
      avail(1, grain) = avail(0, grain);
      set_active(grain, (avail(0, grain) * (target_ - evolution_) + change(grain)) / target_, LayerCase::new_stratum);
    }
  }

  void mix_whole_bed() {
    es(1) = 0.0;
    const double thickness = old_active_ + evolution_;
    const bool bare = thickness <= 1e-15;
    for (int grain = 0; grain < classes_; ++grain) {
      // A bare point gives the first class a fraction of 1 in both layers, which keeps the sums at
      // 1 and avoids dividing by no thickness. Layer 0 copies this value, so it is set first.
      avail(1, grain) = bare && grain == 0 ? 1.0 : 0.0;
      avail(0, grain) = bare ? avail(1, grain) : content_[grain] / thickness;
    }
    if (!bare && thickness < 1e-5) repair_film();
  }

  /// In so thin a layer, round-off weighs on the fractions.
  void repair_film() {
    for (int grain = 0; grain < classes_; ++grain) avail(0, grain) = std::clamp(avail(0, grain), 0.0, 1.0);
    const double sum = fraction_sum(0);
    if (!far_from_one(sum)) return;
    // The lower bound on the divisor matters when clamping has left only zeros: they stay zeros
    // instead of becoming 0/0.
    for (int grain = 0; grain < classes_; ++grain) avail(0, grain) /= std::max(sum, 1e-21);
  }

  void exchange_with_strata() {
    // Erosion may not reach through the old active layer, since its mixture is what `content_`
    // starts from. This is tested before any stratum is touched.
    if (evolution_ < 0.0 && evolution_ <= -old_active_) {
      say({.fr = "EROSION TROP FORTE AU NOEUD J={}\nDIMINUER DT OU AUGMENTER ELAY0",
           .en = "TOO MUCH EROSION AT POINT J={}\nDECREASE DT OR INCREASE ELAY0"},
          point_ + 1);
      fail("EVOL={} ELAY0={}", evolution_, old_active_);
    }
    // What the active layer would hold beyond its target. From 0.10 m with a target of 0.12 m, a
    // deposit of 0.05 m passes 0.03 m down, while an erosion of 0.04 m draws 0.06 m up.
    const double excess = (old_active_ - target_) + evolution_;
    if (excess >= 0.0)
      pass_down(excess);
    else
      draw_up(-excess);
  }

  void pass_down(double slice) {
    double total = 0.0;
    for (int grain = 0; grain < classes_; ++grain) total += content_[grain];
    const double stratum = es(1) + slice;
    for (int grain = 0; grain < classes_; ++grain) {
      // The slice passed down has the new mixture of the active layer, so layer 0 is set before
      // the stratum. Adding 0.05 m at 0.8 to 0.10 m at 0.2 gives (0.02 + 0.04) / 0.15 = 0.4.
      // `es(1)` keeps its old value until the loop ends, because each class is weighted with it.
      set_active(grain, content_[grain] / total, LayerCase::deposition);
      avail(1, grain) = stratum > 0.0 ? (avail(1, grain) * es(1) + avail(0, grain) * slice) / stratum : 0.0;
    }
    es(1) = stratum;
  }

  void draw_up(double wanted) {
    double drawn = 0.0;
    // Each pass either covers the need or empties a stratum, so the loop ends. To draw 0.06 m from
    // strata of 0.04 m and 0.10 m, it takes the first whole and 0.02 m of the second, which
    // becomes layer 1 with 0.08 m left.
    while (count_ > 1) {
      const bool covers = wanted <= es(1);
      const double slice = covers ? wanted : es(1);
      for (int grain = 0; grain < classes_; ++grain) content_[grain] += avail(1, grain) * slice;
      es(1) -= slice;
      wanted -= slice;
      drawn += slice;
      if (covers) break;
      remove_stratum();
    }
    const LayerCase label = count_ == 1           ? LayerCase::strata_used_up
                            : count_ < old_count_ ? LayerCase::stratum_used_up
                                                  : LayerCase::erosion;
    // With no stratum left, the target may not have been reached, so the contents are divided by
    // the thickness really gathered.
    const double thickness = count_ > 1 ? target_ : old_active_ + evolution_ + drawn;
    const bool bare = count_ == 1 && height_ <= 0.0;
    for (int grain = 0; grain < classes_; ++grain) set_active(grain, bare ? 0.0 : content_[grain] / thickness, label);
  }

  void remove_stratum() {
    --count_;
    // The count is already lowered, so the last slot visited is the vacated one, which is zeroed.
    // With three layers, layer 2 moves to layer 1 and slot 2 is cleared. The active layer is not
    // touched.
    for (int layer = 1; layer <= count_; ++layer) {
      const bool vacated = layer == count_;
      es(layer) = vacated ? 0.0 : es(layer + 1);
      for (int grain = 0; grain < classes_; ++grain) avail(layer, grain) = vacated ? 0.0 : avail(layer + 1, grain);
    }
  }

  void set_active(int grain, double fraction, LayerCase label) {
    avail(0, grain) = fraction;
    if (!out_of_range(fraction)) return;
    // The layer thicknesses in `state` are stored at the end of `update`, so `estrat` still shows
    // the value from before the evolution.
    if (label == LayerCase::strata_used_up)
      say("J={} NLAYER%I(J)={}\nAVAIL(J,1,I)={}\nAVAIL(J,2,I)={}\nZFCL={}\nHEIGH={} ELAY0={}\nESTRAT%R(J)={}\n"
          "ELAY%R(J)={}\nEVOL={}",
          point_ + 1, old_count_, fraction, avail(1, grain), change(grain), height_, target_, layers_.estrat[point_],
          old_active_, evolution_);
    fail("ERROR IN LAYER CASE {}", label);
  }

  void report_fraction(int layer, int grain) {
    const double fraction = avail(layer, grain);
    say("ERROR ON FRACTIONS\nLAYER {} CLASS {} POINT {}\n{}{}\nZFCL={}\nEVOL={} ELAY={}", layer + 1, grain + 1,
        point_ + 1, fraction < 0.0 ? "AVAIL=" : "AVAIL-1=", fraction < 0.0 ? fraction : fraction - 1.0, change(grain),
        evolution_, es(0));
  }

  BedLayers& layers_;
  const PerClass& zfcl_;
  const int point_, classes_;
  // Refers to the count in `state`, so creating or removing a stratum changes it there at once.
  int& count_;
  const int old_count_;
  const double old_active_;  ///< thickness of the active layer before the evolution, m
  const double target_;      ///< the thickness that it should have, m
  const double height_;      ///< of the bottom over the rigid bed, m
  double evolution_ = 0.0;
  std::array<double, max_classes> content_{};  ///< of each class in the active layer with the evolution, m
};

// Gives m³ of bed per class, as area times the thickness that the class takes up in all the layers
// of a point.
void sum_class_volumes(BedLayers& layers, const Vector& volu2d) {
  for (int grain = 0; grain < layers.class_count(); ++grain) {
    double volume = 0.0;
    for (int point = 0; point < volu2d.size(); ++point) {
      double thickness = 0.0;
      for (int k = 0; k < layers.nlayer[point]; ++k) thickness += layers.es(point, k) * layers.avail(point, k, grain);
      volume += volu2d[point] * thickness;
    }
    layers.class_volume[grain] = global_sum(volume);
  }
}

}  // namespace

void layer(const PerClass& zfcl, SedimentState& state, const BedSettings& bed) {
  bool sound = true;
  for (int point = 0; point < state.zf.size(); ++point) {
    BedColumn column(point, zfcl, state, bed);
    column.update();
    // The loop goes on after a bad point, so that one run reports all that this check finds.
    sound &= column.check_fractions();
  }
  sum_class_volumes(state.layers, state.areas.volu2d);

  // All processors must reach this sum. Those that are sound stop too, and they alone print how
  // many failed, since the others have already reported their points.
  const int failed_processors = global_sum(sound ? 0 : 1);
  if (failed_processors == 0) return;
  say({.fr = "ARRET APRES ERREUR DANS LAYER", .en = "STOP AFTER AN ERROR IN LAYER"});
  if (sound) say({.fr = "DANS {} PROCESSEUR(S)", .en = "IN {} PROCESSOR(S)"}, failed_processors);
  plante();
}

}  // namespace quirval::sediment
