/*
 * Writes the sorted bed to disk as text tables for single points and as two prism files for the
 * whole mesh. The table writers turn a global point number into a local one, return at once if it
 * lies in another subdomain, and otherwise open a new file at each call. The prism files are
 * started at the first record and kept open in the object, so later calls only append. Their names
 * and fields come from separate functions that must keep the same order.
 */
#include "sediment/bed/sorting/sorting_output.h"

#include <algorithm>
#include <filesystem>

#include "frame/morevan/writer.h"
#include "frame/parallel.h"
#include "frame/text/text_output.h"

namespace quirval::sediment {
namespace {

/// [variable]: the points of each plane in turn.
using PlaneFields = std::vector<std::vector<double>>;

/// Blanks among the first `reach` characters of the name become underscores.
TextOutput open_csv(std::string name, std::size_t reach) {
  // Padded number formats leave blanks in the name. The `min` keeps the end inside a short name,
  // so npos stands for the whole of it.
  std::replace(name.begin(), name.begin() + std::min(reach, name.size()), ' ', '_');
  std::error_code ignored;  // opening the file reports the failure
  std::filesystem::create_directories(std::filesystem::path(name).parent_path(), ignored);
  return TextOutput(name);
}

// The blank goes before each value, so a result can follow a number or another result without a
// separator.
std::string columns(std::string_view field, std::initializer_list<double> values) {
  std::string text;
  for (const double value : values) text += ' ' + compose(field, value);
  return text;
}

std::string named(const Text& name, std::string_view unit) { return variable_name(name.str(), unit); }
std::string elevation_name() { return named({.fr = "COTE Z", .en = "ELEVATION Z"}, "M"); }

// Same order as in profile_fields: elevation, mean diameter, defect, then the classes. FRACTION 1
// is field 3.
std::vector<std::string> profile_names(int class_count) {
  std::vector names = {elevation_name(), named({.fr = "DIAMETRE MOYEN", .en = "MEAN DIAMETER"}, "M"),
                       named({.fr = "ERREUR FRACTIONS", .en = "FRACTION DEFECT"}, "")};
  for (int grain = 1; grain <= class_count; ++grain) names.push_back(variable_name(compose("FRACTION {}", grain), ""));
  return names;
}

PlaneFields profile_fields(std::span<const Profile> profiles, const SedimentSettings& settings) {
  PlaneFields fields(3 + settings.classes.size());
  // Planes are the outer loop because the prism mesh numbers one whole plane after another: with
  // 100 points, point 7 of plane 2 is value 207.
  for (int plane = 0; plane < settings.sorting.pro_max_max; ++plane)
    for (const Profile& profile : profiles) {
      // A short profile repeats its top level to fill the planes: with 6 planes and top 3, planes
      // 4 and 5 hold level 3 again.
      const int level = std::min(plane, profile.top());
      const std::span<const double> fractions = profile.fractions(level);
      double defect = 1.0;
      for (std::size_t grain = 0; grain < fractions.size(); ++grain) {
        fields[3 + grain].push_back(fractions[grain]);
        defect -= fractions[grain];
      }
      fields[0].push_back(profile.elevation(level));
      fields[1].push_back(mean_diameter(fractions, settings.classes));
      fields[2].push_back(defect);
    }
  return fields;
}

std::vector<std::string> water_names() {
  return {elevation_name(),
          named({.fr = "VITESSE U", .en = "VELOCITY U"}, "M/S"),
          named({.fr = "VITESSE V", .en = "VELOCITY V"}, "M/S"),
          named({.fr = "VITESSE W", .en = "VELOCITY W"}, "M/S"),
          named({.fr = "VITESSE SCALAIRE", .en = "SCALAR VELOCITY"}, "M/S"),
          named({.fr = "FROTTEMENT", .en = "BED SHEAR STRESS"}, "N/M2")};
}

// The lower plane is the bottom, the upper one the water surface. Horizontal velocities are the
// same on both, the vertical one is zero, and the shear stress has zeros at the surface. The order
// is that of water_names.
PlaneFields water_fields(const SedimentState& state) {
  const auto planes = [](std::span<const double> bed, std::span<const double> surface) {
    std::vector both(bed.begin(), bed.end());
    both.insert(both.end(), surface.begin(), surface.end());
    return both;
  };
  const WaterFields& water = state.water;
  const std::vector none(state.zf.size(), 0.0);
  return {planes(state.zf, water.z), planes(water.u2d, water.u2d),     planes(water.v2d, water.v2d),
          planes(none, none),        planes(water.unorm, water.unorm), planes(state.shear.tob, none)};
}

void append_record(RecordFile& file, double time, const PlaneFields& fields) {
  write_step_morevan(file, Precision::r8, time, std::vector<std::span<const double>>(fields.begin(), fields.end()));
}

}  // namespace

ClassValues layer_fractions(const BedLayers& layers, int point, int layer) {
  ClassValues fractions{};
  for (int grain = 0; grain < layers.class_count(); ++grain) fractions[grain] = layers.avail(point, layer, grain);
  return fractions;
}

SortingOutput::SortingOutput(const SedimentSettings& settings, const FeMesh& mesh, CoordinateHook to_file)
    : settings_(settings), mesh_(mesh), to_file_(std::move(to_file)) {}

// May give no_point in a parallel run, which callers must test before they index with the result.
int SortingOutput::local_point(int global_point) const {
  return mesh_.parallel ? mesh_.parallel->knogl[global_point] : global_point;
}

void SortingOutput::write_vsp_csv(std::string_view directory, std::string_view tag, int global_point,
                                  std::span<const Profile> profiles, const SedimentState& state) {
  // Counted before the early return, so a call made by all processes raises the number on those
  // without the point too.
  ++csv_count_;
  const int point = local_point(global_point);
  if (point == no_point) return;
  const Profile& profile = profiles[point];
  const double time = sorting_time(state.clock);
  TextOutput file =
      open_csv(compose("{}{I5.5}_{}{I8}_T_{G15.8}.VSP.CSV", directory, csv_count_, tag, global_point + 1, time),
               std::string::npos);
  file.line(" J K FD50(I) AT PRO_D(K_I) PRO_F(K_I) X Y D50 ALT T H");

  constexpr std::string_view real = "{G20.12}";
  // Values of the point as a whole, joined to the rows of the top level only; the other rows end
  // after the fraction.
  const std::string surface =
      columns(real, {mesh_.x[point], mesh_.y[point], mean_diameter(profile.fractions(profile.top()), settings_.classes),
                     state.layers.es(point, 0), state.shear.tob[point], state.water.z[point]});
  for (int level = profile.top(); level >= 0; --level)
    for (int grain = 0; grain < profile.class_count(); ++grain)
      file.line("{I8} {I4}{}{}", global_point + 1, level + 1,
                columns(real, {settings_.classes[grain].diameter, time, profile.elevation(level),
                               profile.fractions(level)[grain]}),
                level == profile.top() ? surface : "");
  file.close();
}

void SortingOutput::write_lay_csv(std::string_view head, int global_point, const SedimentState& state) const {
  const int point = local_point(global_point);
  if (point == no_point) return;
  const double time = sorting_time(state.clock);
  // With the head "./VSP_", the point number and the time end at character 32, within the 38 that
  // are searched for blanks.
  TextOutput file = open_csv(compose("{}{I8}_T_{G15.8}.LAY.CSV", head, global_point + 1, time), 38);
  file.line(" J K FD50(I) AT Z AVAIL(J,K,I) X Y D50 TAU H");

  constexpr std::string_view real = "{G15.8}";
  double elevation = state.zf[point], d50 = 0.0;
  // Captures elevation and d50 by reference, so each call writes their present values: d50 must be
  // set before the call and the elevation lowered after it.
  const auto write_classes = [&](int number, const ClassValues& fractions, const std::string& flow) {
    for (int grain = 0; grain < settings_.class_count(); ++grain)
      file.line("{I8} {I4}{}{}", global_point + 1, number,
                columns(real, {settings_.classes[grain].diameter, time, elevation, fractions[grain], mesh_.x[point],
                               mesh_.y[point], d50}),
                flow);
  };
  const int count = state.layers.nlayer[point];
  for (int layer = 0; layer < count; ++layer) {
    const ClassValues fractions = layer_fractions(state.layers, point, layer);
    d50 = mean_diameter(fractions, settings_.classes);
    // Layer 0 is on top but gets the highest number. With zf 10 and thicknesses 0.5 and 1.5,
    // number 2 stands at 10, number 1 at 9.5 and the closing number 0 at 8.
    write_classes(count - layer, fractions, columns(real, {state.shear.tob[point], state.water.z[point]}));
    elevation -= state.layers.es(point, layer);
  }
  // Closes the table at the underside of the deepest layer, with the whole fraction on the first
  // class, the last d50 and no flow columns.
  write_classes(0, {1.0}, "");
  file.close();
}

void SortingOutput::cvsp_write_profile(std::span<const Profile> profiles, const SedimentState& state) {
  say("CVSP_WRITE_PROFILE ON CPU {}", ipid());
  if (!profile_file_) {
    profile_file_ = start_prism_file("DNRVSP", profile_names(settings_.class_count()), settings_.sorting.pro_max_max);
    water_file_ = start_prism_file("DNRVSH", water_names(), 2);
  }
  // The processes of one step each write a record, and no two records may share a time.
  const double time = sorting_time(state.clock) + 1e-5 * ++record_count_;
  // Both files get the same time. A first record at 60 s is stamped 60.00001, a second at 120 s
  // 120.00002.
  append_record(*profile_file_, time, profile_fields(profiles, settings_));
  append_record(*water_file_, time, water_fields(state));
}

RecordFile SortingOutput::start_prism_file(const std::string& name, std::span<const std::string> variables,
                                           int planes) const {
  std::vector<double> x, y;
  std::vector<int> ikles, nbor, knolg;
  for (int plane = 0; plane < planes; ++plane) {
    const int first = plane * mesh_.npoin;
    x.insert(x.end(), mesh_.x.begin(), mesh_.x.begin() + mesh_.npoin);
    y.insert(y.end(), mesh_.y.begin(), mesh_.y.begin() + mesh_.npoin);
    for (int k = 0; k < mesh_.npbound; ++k) nbor.push_back(first + mesh_.boundary.nbor[k]);
    // Global numbers step by the point count of the whole mesh, not of the subdomain: with 1000
    // points, global point 12 on plane 2 becomes 2012.
    if (const auto& tables = mesh_.parallel)
      for (const int point : tables->knolg) knolg.push_back(plane * static_cast<int>(tables->knogl.size()) + point);
    // A prism joins a plane to the one below, so the lowest plane adds points but no elements.
    if (plane == 0) continue;
    // Lower triangle first, then the upper: with 100 points, triangle 4 7 9 gives 4 7 9 104 107
    // 109 at plane 1.
    for (int element = 0; element < mesh_.nelem; ++element)
      for (const int offset : {first - mesh_.npoin, first})
        for (int k = 0; k < 3; ++k) ikles.push_back(offset + mesh_.ikle(element, k));
  }
  // The hook gets the copies made above, so the mesh keeps its own coordinates.
  if (to_file_) to_file_(x, y);

  const OutputSettings& output = settings_.output;
  RecordFile file(name, FileAction::write);
  create_dataset_morevan(file, output.title, "MOREVAND", variables);
  write_mesh_morevan(
      file, Precision::r8, {.ndp = 6, .ikles = ikles, .nbor = nbor, .x = x, .y = y, .knolg = knolg},
      {.date = output.start_date, .origin_x = output.origin_x, .origin_y = output.origin_y, .nplan = planes});
  return file;
}

}  // namespace quirval::sediment
