/*
 * Builds a MOREVAN file record by record. create_dataset_morevan starts at the front,
 * write_mesh_morevan then adds the parameters and the geometry at the end, and write_step_morevan
 * adds a time and its fields at each call, so the calls have to come in that order. check_storable
 * writes nothing; it has to run before a step is written, since write_step_morevan does not look
 * at the values. Point numbers count from 0 in memory and from 1 in the file.
 */
#include "frame/morevan/writer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "frame/morevan/parameter_record.h"
#include "frame/parallel.h"
#include "frame/stop.h"
#include "frame/text/strings.h"

namespace quirval {
namespace {

std::vector<int> numbered_from_one(std::span<const int> points) {
  std::vector<int> numbers(points.size());
  std::ranges::transform(points, numbers.begin(), [](int point) { return point + 1; });
  return numbers;
}

// Points that are not in nbor keep 0, which is why the count starts at 1: nbor = {4, 0} gives
// ipobo[4] = 1 and ipobo[0] = 2.
std::vector<int> boundary_numbers(const MeshView& mesh) {
  std::vector<int> ipobo(mesh.x.size(), 0);
  int number = 0;
  for (const int point : mesh.nbor) ipobo[point] = ++number;
  return ipobo;
}

MorevanParameters parameters_of(const MeshView& mesh, const MeshLabel& label) {
  MorevanParameters parameters{.origin_x = label.origin_x, .origin_y = label.origin_y, .nplan = label.nplan};
  if (several_processors()) {
    parameters.npbound = static_cast<int>(mesh.nbor.size());
    parameters.nptir = nptir();
  }
  const DateTime& date = label.date;
  // The leading 0LL makes the sum 64 bits wide, so that large fields cannot overflow an int.
  if (0LL + date.year + date.month + date.day + date.hour + date.minute + date.second != 0) parameters.date = date;
  return parameters;
}

}  // namespace

void create_dataset_morevan(RecordFile& file, std::string_view title, std::string_view tag,
                            std::span<const std::string> names) {
  file.rewind();
  file.ecri2(padded(title, title_length), padded(tag, tag_length));
  file.ecri2(static_cast<int>(names.size()), 0);
  for (const std::string& name : names) file.ecri2(padded(name, variable_length));
}

void write_mesh_morevan(RecordFile& file, Precision precision, const MeshView& mesh, const MeshLabel& label) {
  const MorevanParameters parameters = parameters_of(mesh, label);
  file.seek_end();
  write_parameters(file, parameters);
  // Twelve entries of ikles with ndp = 3 make 4 elements. An ndp of 0 would divide by zero.
  file.ecri2(static_cast<int>(mesh.ikles.size()) / mesh.ndp, static_cast<int>(mesh.x.size()), mesh.ndp, 1);
  file.ecri2(numbered_from_one(mesh.ikles));
  std::vector<int> numbers = parameters.is_subdomain() ? numbered_from_one(mesh.knolg) : boundary_numbers(mesh);
  numbers.resize(mesh.x.size());  // a mesh that is not split has no global numbers
  file.ecri2(numbers);
  file.write_reals(mesh.x, precision);
  file.write_reals(mesh.y, precision);
}

void check_storable(const RecordFile& file, Precision precision, double time,
                    std::span<const std::span<const double>> fields, std::span<const std::string> names) {
  const double largest =
      precision == Precision::r4 ? std::numeric_limits<float>::max() : std::numeric_limits<double>::max();
  for (std::size_t k = 0; k < fields.size(); ++k) {
    // The search is for a value that is not within the limit, because NaN fails every ordered
    // comparison and would slip through a test for values above it. With r4, 1e39 is caught too.
    const auto bad = std::ranges::find_if_not(fields[k], [&](double value) { return std::abs(value) <= largest; });
    if (bad == fields[k].end()) continue;
    const std::string_view name = k < names.size() ? std::string_view(names[k]).substr(0, name_length) : "";
    // For a blank name find_last_not_of returns npos, and npos + 1 wraps to 0, which leaves an
    // empty name.
    fail({.fr = "LE CALCUL A DIVERGE AU TEMPS {} S : {} VAUT {} AU POINT {}, CE QUE LE FICHIER {} NE PEUT PAS STOCKER",
          .en = "THE COMPUTATION HAS DIVERGED AT TIME {} S: {} IS {} AT POINT {}, WHICH FILE {} CANNOT STORE"},
         time, name.substr(0, name.find_last_not_of(' ') + 1), *bad, bad - fields[k].begin() + 1, file.name());
  }
}

void write_step_morevan(RecordFile& file, Precision precision, double time,
                        std::span<const std::span<const double>> fields) {
  file.seek_end();
  file.write_reals({&time, 1}, precision);
  // The records carry no names, so the fields have to follow the order of the names given to
  // create_dataset_morevan.
  for (const std::span<const double> field : fields) file.write_reals(field, precision);
}

}  // namespace quirval
