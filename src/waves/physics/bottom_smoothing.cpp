/*
 * Smooths the bottom in place by the number of passes asked for and reports it; a zero or negative
 * number leaves `zf` as it was.
 */
#include "waves/physics/bottom_smoothing.h"

#include "frame/listing.h"
#include "library/matrix/lumping.h"

namespace quirval::waves {

void odr_corfon(Vector& zf, int smoothings, const FeMesh& mesh) {
  if (smoothings > 0) {
    SmoothingWorkspace work;
    mass_smoothing(zf, smoothings, mesh, work);
    say({.fr = "\nODR_CORFON : {} LISSAGES DU FOND\n", .en = "\nODR_CORFON : {} BOTTOM SMOOTHINGS\n"}, smoothings);
  } else {
    say({.fr = "\nODR_CORFON : PAS DE MODIFICATION DU FOND\n", .en = "\nODR_CORFON : NO MODIFICATION OF BOTTOM\n"});
  }
}

}  // namespace quirval::waves
