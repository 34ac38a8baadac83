/*
 * Fits a cosine and a sine of each given period to the free surface at every point as the run
 * advances, without storing the samples. Each sample in the time window is added to one matrix of
 * products, shared by all points, and to projections kept per point. When the window or the run
 * ends, the matrix is factorised once, and each point's weights are turned into an amplitude and a
 * phase. Solving overwrites the matrix, so it is done once and later calls do nothing.
 */
#include "hydro/monitoring/fourier_analysis.h"

#include <cmath>
#include <numbers>

#include "frame/stop.h"

namespace quirval::hydro {
namespace {

/// Replaces a symmetric matrix by its Cholesky factor L. False if the samples do not tell its functions apart.
bool factorise(std::span<double> a, int order, double scale) {
  // Only the lower triangle is read and overwritten. Going row by row leaves every entry of L that
  // a later term needs already final.
  for (int i = 0; i < order; ++i) {
    for (int j = 0; j <= i; ++j) {
      double rest = a[i * order + j];
      for (int k = 0; k < j; ++k) rest -= a[i * order + k] * a[j * order + k];
      // The negated comparison also refuses a value that is not a number. The caller passes the
      // sample count as scale, which bounds the diagonal because each sample adds one squared
      // cosine or sine to it.
      if (i == j && !(rest > 1e-12 * scale)) return false;
      a[i * order + j] = i == j ? std::sqrt(rest) : rest / a[j * order + j];
    }
  }
  return true;
}

/// Solves L Lᵀ x = b in place.
void substitute(std::span<const double> l, std::span<double> b) {
  const int order = static_cast<int>(b.size());
  for (int i = 0; i < order; ++i) {
    for (int k = 0; k < i; ++k) b[i] -= l[i * order + k] * b[k];
    b[i] /= l[i * order + i];
  }
  // The second sweep runs backwards and reads L by columns, which is its transpose, so the upper
  // triangle is never needed.
  for (int i = order - 1; i >= 0; --i) {
    for (int k = i + 1; k < order; ++k) b[i] -= l[k * order + i] * b[k];
    b[i] /= l[i * order + i];
  }
}

}  // namespace

FourierAnalysis::FourierAnalysis(const MonitoringSettings& settings, int npoin, double time_step)
    : settings_(settings),
      count_(static_cast<int>(settings.fourier_periods.size())),
      ampl_(count_, allvec("AMPL", npoin)),
      phas_(count_, allvec("PHAS", npoin)),
      projections_(allvec("SUMS", npoin, 2 * count_)),
      basis_(2 * count_),
      fourier_normal_matrix_(4 * count_ * count_) {
  if (!(settings.fourier_window[1] - settings.fourier_window[0] >= (1.0 - 1e-6) * time_step))
    fail({.fr = "\nBORNES EN TEMPS POUR L'ANALYSE DE FOURIER\nVERIFIER OU RENSEIGNER CE MOT-CLE",
          .en = "\nTIME RANGE FOR FOURIER ANALYSIS\nCHECK OR USE THIS KEY-WORD"});
  projections_.fill(0.0);
  for (Vector& amplitude : ampl_) amplitude.fill(0.0);
  for (Vector& phase : phas_) phase.fill(0.0);
}

void FourierAnalysis::fourier_analysis(double time, double time_step, std::span<const double> h,
                                       std::span<const double> zf, bool last_step) {
  const auto [start, end] = settings_.fourier_window;
  // The slack absorbs round-off in the accumulated time: with a step of 10 s, a time 0.000005 s
  // before the start still counts as inside.
  const double slack = 1e-6 * time_step;
  if (solved_ || time < start - slack) return;
  if (time <= end + slack) take_sample(time, h, zf);
  // A time that jumps past the end gives no sample but still triggers the solution, provided at
  // least one sample was taken before.
  if (samples_ > 0 && (last_step || time >= end - slack)) solve();
}

void FourierAnalysis::take_sample(double time, std::span<const double> h, std::span<const double> zf) {
  for (int k = 0; k < count_; ++k) {
    const double cycles = time / settings_.fourier_periods[k];
    // Whole cycles are dropped before the multiplication by 2π, which keeps the angle small late
    // in a long run: time 90000 with period 40000 gives 2.25 cycles, hence π/2.
    const double angle = 2.0 * std::numbers::pi * (cycles - std::trunc(cycles));
    basis_[k] = std::cos(angle);
    basis_[count_ + k] = std::sin(angle);
  }
  const int order = 2 * count_;
  for (int i = 0; i < order; ++i) {
    for (int j = 0; j < order; ++j) fourier_normal_matrix_[i * order + j] += basis_[i] * basis_[j];
    for (int point = 0; point < projections_.size(); ++point)
      projections_(point, i) += basis_[i] * (h[point] + zf[point]);
  }
  ++samples_;
}

void FourierAnalysis::solve() {
  if (!factorise(fourier_normal_matrix_, 2 * count_, samples_))
    fail({.fr = "ANALYSE DE FOURIER : LES {} ECHANTILLONS NE PERMETTENT PAS DE SEPARER LES PERIODES",
          .en = "FOURIER ANALYSIS: THE {} SAMPLES DO NOT SEPARATE THE PERIODS"},
         samples_);
  std::vector<double> weights(2 * count_);
  for (int point = 0; point < projections_.size(); ++point) {
    for (int k = 0; k < 2 * count_; ++k) weights[k] = projections_(point, k);
    substitute(fourier_normal_matrix_, weights);
    for (int k = 0; k < count_; ++k) {
      // The weights are amplitude · cos(phase) and amplitude · sin(phase). Weights of 0 and −2
      // give −90 degrees, stored as 270, and an amplitude of 2.
      const double phase = std::atan2(weights[count_ + k], weights[k]) * 180.0 / std::numbers::pi;
      ampl_[k][point] = std::hypot(weights[k], weights[count_ + k]);
      phas_[k][point] = phase < 0.0 ? phase + 360.0 : phase;
    }
  }
  solved_ = true;
}

void FourierAnalysis::print_listed_points() const {
  if (settings_.listed_points.empty()) return;
  for (int k = 0; k < count_; ++k) {
    say({.fr = "\n\n\nANALYSE DE LA PERIODE {} S :\n", .en = "\n\n\nANALYSE OF PERIOD {} S :\n"},
        settings_.fourier_periods[k]);
    say({.fr = "   NOM DE POINT       AMPLITUDE      PHASE\n", .en = "     POINT NAME       AMPLITUDE      PHASE\n"});
    for (std::size_t listed = 0; listed < settings_.listed_points.size(); ++listed) {
      const int point = settings_.listed_points[listed];
      say("{A15}{F16.3}{F11.2}", settings_.listed_point_name(listed), ampl_[k][point], phas_[k][point]);
    }
  }
}

}  // namespace quirval::hydro
