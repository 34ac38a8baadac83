/*
 * Default hooks that leave the arrays they are given untouched and only print that latitude or
 * friction was not modified.
 */
#include "library/mesh/mesh_hooks.h"

#include "frame/listing.h"

namespace quirval {

void keep_latitudes(std::span<double>, std::span<double>) {
  say({.fr = "CORLAT : PAS DE MODIFICATION DE LA LATITUDE", .en = "CORLAT :NO MODIFICATION OF LATITUDE"});
}

void keep_friction(std::span<const double>, std::span<double>) {
  say({.fr = "STRCHE (IXOR) : PAS DE MODIFICATION DU FROTTEMENT", .en = "STRCHE (IXOR): NO MODIFICATION OF FRICTION"});
  say("");
}

}  // namespace quirval
