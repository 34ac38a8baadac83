/*
 * Reads the description of an oil spill from a text file in a fixed order and stops the run at the
 * first value it cannot accept. The two component lists come first, because whether the oil
 * weathers decides how strictly later values are judged. The spreading model is read next to last
 * and determines whether an area follows and which properties must be positive.
 */
#include "hydro/oil/oil_properties.h"

#include <cmath>

#include "frame/stop.h"
#include "frame/text/text_input.h"
#include "hydro/oil/slick.h"

namespace quirval::hydro {
namespace {

// The message quotes the line read last, so a check has to follow its reading directly to point at
// the right place.
void require(bool sound, const TextInput& file, const Text& what) {
  if (!sound)
    fail({.fr = "FICHIER {}, LIGNE {} : {}\n{}", .en = "FILE {}, LINE {}: {}\n{}"}, file.name(), file.line_number(),
         what.str(), file.last_line());
}

/// Every value follows a line of comment.
template <class T>
T read_value(TextInput& file) {
  T value{};
  file.skip_lines();
  file.read(value);
  return value;
}

// With `used` false the value is still read, which keeps the following ones in step, but it may be
// zero or negative.
double read_positive(TextInput& file, bool used = true) {
  const auto value = read_value<double>(file);
  require(value > 0.0 || !used, file, {.fr = "LA VALEUR DOIT ETRE POSITIVE", .en = "THE VALUE MUST BE POSITIVE"});
  return value;
}

std::vector<OilFraction> read_components(TextInput& file, bool soluble) {
  const int count = read_value<int>(file);
  // One comment precedes the whole table and not each row. With a count of 0 there is no table,
  // and the comment that follows belongs to the next value.
  if (count > 0) file.skip_lines();
  std::vector<OilFraction> components;
  for (int k = 0; k < count; ++k) {
    OilFraction& c = components.emplace_back();
    if (soluble)
      file.read(c.fraction, c.boiling_t, c.solubility, c.transfer, c.decay);
    else
      file.read(c.fraction, c.boiling_t);
    require(c.fraction >= 0.0 && c.boiling_t > 0.0 && c.solubility >= 0.0 && c.transfer >= 0.0, file,
            {.fr = "COMPOSANT IMPOSSIBLE", .en = "IMPOSSIBLE COMPONENT"});
  }
  return components;
}

void check_fractions(const OilProperties& oil) {
  double sum = 0.0;
  for (const OilFraction& component : oil.ins) sum += component.fraction;
  for (const OilFraction& component : oil.sol) sum += component.fraction;
  // Both lists together must add up to 1. The tolerance admits round-off in sums such as 0.6 + 0.3
  // + 0.1, while 0.999 is refused.
  if (oil.weathers() && std::abs(1.0 - sum) > 1e-10)
    fail(
        "WARNING::THE SUM OF EACH COMPONENT MASS FRACTION IS NOT EQUALS TO 1\n"
        "PLEASE, MODIFIED THE INPUT STEERING FILE ");
}

}  // namespace

OilProperties read_oil_properties(TextInput& file) {
  file.rewind();
  OilProperties oil;
  oil.ins = read_components(file, false);
  oil.sol = read_components(file, true);
  check_fractions(oil);
  oil.oil_density = read_positive(file);
  // The viscosity is accepted unchecked here because only viscous spreading requires it to be
  // positive, and the spreading is not known yet.
  oil.oil_viscosity = read_value<double>(file);
  oil.spill_volume = read_positive(file);
  oil.oil_temperature = read_positive(file, oil.weathers());
  oil.etal = Spreading{read_value<int>(file)};

  if (oil.etal == Spreading::fixed_area) oil.fixed_area = read_positive(file);
  // For these two models no area is read, so an error here shows the line of the spreading choice
  // and not that of the density.
  if (oil.etal == Spreading::fay || oil.etal == Spreading::viscous)
    require(buoyancy(oil) > 0.0, file,
            {.fr = "CET ETALEMENT DEMANDE UNE MASSE VOLUMIQUE INFERIEURE A 1000",
             .en = "THIS SPREADING NEEDS A DENSITY BELOW 1000"});
  if (oil.etal == Spreading::viscous)
    require(oil.oil_viscosity > 0.0, file,
            {.fr = "CET ETALEMENT DEMANDE UNE VISCOSITE POSITIVE", .en = "THIS SPREADING NEEDS A POSITIVE VISCOSITY"});
  return oil;
}

}  // namespace quirval::hydro
