// The gamma and error functions, good to about 3e-7.
#pragma once

namespace quirval {

/// ln Γ(x) for x > 0, by the series of Lanczos.
double ln_gamma(double x);

/// The same to 1e-9, through the reflection formula below 1.
double log_gamma_lanczos(double x);

/// The regularised incomplete gamma function P(a, x), for x ≥ 0.
double incomplete_gamma_p(double a, double x);

/// erf(x) = ±P(1/2, x²).
double erf_from_gamma(double x);

}  // namespace quirval
