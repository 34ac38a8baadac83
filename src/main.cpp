#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "frame/stop.h"
#include "run/run.h"

namespace {

/// Arithmetic on denormal numbers is very slow, and a drying flat is full of them.
void flush_denormals_to_zero() {
#if defined(__SSE2__)
  constexpr unsigned flush_to_zero = 0x8000;
  constexpr unsigned denormals_are_zero = 0x0040;
  _mm_setcsr(_mm_getcsr() | flush_to_zero | denormals_are_zero);
#endif
}

quirval::Study program_study() {
#ifdef QUIRVAL_COASTAL
  return quirval::coastal_study();
#else
  return {};
#endif
}

}  // namespace

int main() {
  flush_denormals_to_zero();
  return quirval::exit_status_of([] { quirval::run(program_study()); });
}
