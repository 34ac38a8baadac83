// Everything that the steering file says about a wave computation. Constant once it has been checked.
// Angles are in radians, from the y axis towards the x axis, whatever the convention of the steering file.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "waves/sources/source_settings.h"
#include "waves/spectral_grid.h"

namespace quirval::waves {

/// Where the Phillips constant, the peak frequency and the directions of a parametric spectrum come from.
enum class SpectrumType {
  zero = 0,
  fetch_along_wind = 1,
  fetch_or_given = 2,  ///< as 1, but a calm point takes the given values
  phillips_along_wind = 3,
  phillips = 4,
  height_along_wind = 5,
  height = 6,
  height_tma = 7,  ///< as 6, with the finite-depth shape
};

/// Any other number means `cosine`.
enum class SpreadingFunction { cosine = 1, gaussian = 2, half_angle_cosine = 3 };

/// A parametric spectrum: the initial one, or that of the open boundaries.
struct SpectrumParameters {
  SpectrumType type = SpectrumType::zero;
  SpreadingFunction spreading = SpreadingFunction::cosine;
  double hm0 = 1.0;             ///< m
  double peak_frequency = 0.1;  ///< Hz
  double peak_factor = 3.3;
  double sigma_a = 0.07;  ///< relative width of the peak below its frequency
  double sigma_b = 0.09;  ///< and above it
  double phillips_constant = 0.0081;
  double fetch = 30000.0;           ///< m
  double max_peak_frequency = 0.2;  ///< Hz, of the fetch law
  double main_direction_1 = 0.0;
  double spread_1 = 2.0;
  double main_direction_2 = 0.0;
  double spread_2 = 2.0;
  double weight_factor = 1.0;         ///< of the first direction
  double min_spectrum_value = 1e-30;  ///< m²/Hz; only the initial spectrum has a keyword for it
};

enum class ForcingFormat { morevan = 3, user = 4 };

/// How a file of currents, levels or winds is read. A record's time is (time read − shift) × unit.
struct ForcingFileSettings {
  ForcingFormat format = ForcingFormat::morevan;
  std::string binary = "STD";
  double time_unit = 1.0;
  double time_shift = 0.0;
};

struct ForcingSettings {
  bool stationary_current = false;
  bool current_input_flag = false;  ///< current or level from a file
  bool tide = false;
  int tide_update_period = 1;  ///< wave steps
  double water_level = 0.0;    ///< m
  bool wind = false;
  bool stationary_wind = true;
  double uniform_wind_x = 0.0;  ///< m/s
  double uniform_wind_y = 0.0;
  int stationary_record = 1;  ///< the record that a stationary forcing reads, counted from 1
  ForcingFileSettings current_file = {};
  ForcingFileSettings tide_file = {};
  ForcingFileSettings wind_file = {};
  /// Looked for in the data files: current along x and y, wind along x and y, water level.
  std::array<std::string, 5> variable_names = {};

  bool current_present() const { return stationary_current || tide; }
};

/// Any positive number but 1 means the revised equation.
enum class Diffraction { none = 0, mild_slope = 1, revised_mild_slope = 2 };
enum class SecondDerivatives { free_mesh = 1, finite_elements = 2 };

struct DiffractionSettings {
  Diffraction option = Diffraction::none;
  int start_step = 1;
  SecondDerivatives optder = SecondDerivatives::free_mesh;
  double threshold = 1e-12;  ///< no correction at a node below it
  bool filter = false;       ///< the amplitudes are smoothed once

  bool wanted() const { return option > Diffraction::none; }
};

struct OutputSettings {
  std::string title = {};
  std::string graphic_variables = {};
  int graphic_printout_period = 1;  ///< wave steps
  int listing_printout_period = 1;
  int first_graphic_printout_step = 0;
  std::vector<double> spectrum_point_x = {};
  std::vector<double> spectrum_point_y = {};
  std::array<int, 2> origin_coordinates = {};  ///< m; only written with the mesh
  bool write_global_result = false;
  std::string global_result_format = "STD";
  bool validation = false;
};

struct WaveSettings {
  double wave_time_step = 1.0;  ///< s
  int number_of_wave_steps = 1;
  double start_date = 0.0;  ///< yyyymmddhhmm
  bool next_computation = false;
  std::string previous_computation_format = "STD";

  GridSettings grid = {};
  bool trigonometric_convention = false;  ///< the user's angles are 90° minus the module's
  bool spherical_coordinates = false;
  bool infinite_depth = false;
  double min_depth = 0.1;         ///< m; shallower points hold no waves
  double water_density = 1025.0;  ///< kg/m³
  int bottom_smoothing_count = 0;
  bool propagation = true;

  SpectrumParameters initial_spectrum = {};
  SpectrumParameters boundary_spectrum = {};
  bool boundary_spectrum_modified_by_user = false;
  std::string data_file_1_binary = "STD";

  ForcingSettings forcing = {};
  DiffractionSettings diffraction = {};
  SourceSettings sources = {};
  OutputSettings output = {};

  int vector_length = 1;
  int private_array_count = 0;
  int debug_level = 0;
};

}  // namespace quirval::waves
