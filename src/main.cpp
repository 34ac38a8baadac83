#include <cstdio>
#include <new>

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
  using namespace quirval;
  flush_denormals_to_zero();
  try {
    run(program_study());
    return std::ferror(stdout) != 0 ? error_exit_status : 0;
  } catch (const Stop& stop) {
    return stop.exit_status();
  } catch (const std::bad_alloc&) {
    say({.fr = "MEMOIRE INSUFFISANTE", .en = "NOT ENOUGH MEMORY"});
  } catch (const std::exception& error) {
    say({.fr = "ERREUR INTERNE : {}", .en = "INTERNAL ERROR: {}"}, error.what());
  }
  return error_exit_status;
}
