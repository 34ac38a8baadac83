/*
 * Reads the mesh into the module, then fills its label and allocates its state. The mesh must come
 * first, because the state is allocated for it, and the label can take its origin from the header
 * of the same file.
 */
#include "hydro/driver/flow_module.h"

#include "library/mesh/setup/allocation.h"

namespace quirval::hydro {
namespace {

// The rule is as long as the text in bytes: a title of 29 plain characters gets 29 stars above and
// below.
void say_boxed(const Text& title, int indent) {
  const std::string margin(indent, ' ');
  const std::string rule(title.str().size(), '*');
  say("\n\n\n{}{}\n{}{}\n{}{}\n", margin, rule, margin, title.str(), margin, rule);
}

}  // namespace

void point_quirval2d(FlowModule& module) {
  const FlowSettings& settings = module.settings;
  const GeometrySettings& geometry = settings.geometry;
  if (settings.output.listing_printout)
    say_boxed({.fr = "* ALLOCATION DE LA MEMOIRE  *", .en = "*    MEMORY ORGANIZATION    *"}, 25);

  MorevanReader& reader = module.files[FlowFile::q2dgeo].morevan();
  module.mesh = almesh(
      reader,
      {.elm = settings.schemes.largest_discretisation(),
       .storage = settings.schemes.storage,
       .spherical = geometry.spherical,
       .finite_volumes = settings.uses_finite_volumes()},
      {.corrxy = module.hooks.mesh.corrxy, .projection = geometry.projection, .origin = geometry.geographic_origin});
  // An origin of 0 in the settings counts as not given, for x and y separately: a file's 300000 is
  // then kept, while a setting other than 0 replaces it.
  module.label = {.date = settings.time.origin,
                  .origin_x = geometry.origin_x != 0 ? geometry.origin_x : reader.header().origin_x,
                  .origin_y = geometry.origin_y != 0 ? geometry.origin_y : reader.header().origin_y,
                  .nplan = 1};
  module.state = allocate_flow_state(settings, module.mesh);
  if (module.files.is_named(FlowFile::q2dsec))
    say("POINT_QUIRVAL2D: SECTIONS DEFINED IN THE SECTIONS INPUT FILE");
  else if (!settings.monitoring.ctrlsc.empty())
    say("POINT_QUIRVAL2D: SECTIONS DEFINED IN THE PARAMETER FILE");

  if (settings.output.listing_printout)
    say_boxed({.fr = "* FIN DE L'ALLOCATION DE LA MEMOIRE  : *", .en = "*    END OF MEMORY ORGANIZATION:    *"}, 20);
}

}  // namespace quirval::hydro
