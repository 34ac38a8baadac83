// The wind and the air pressure at every node.
#pragma once

#include <vector>

#include "hydro/setup/flow_state.h"

namespace quirval {
class MorevanReader;
}

namespace quirval::hydro {

/// The wind of the steering file, and a uniform pressure.
void steady_weather(ForcingFields& forcing, const ForcingSettings& settings);

/// Fields named WIND_X, WIND_Y and PRESSU..., on the flow's mesh, with their times in days. A missing one is 0.
class WeatherFile {
 public:
  /// Stops unless `time`, s, lies between the first two records.
  WeatherFile(MorevanReader& file, int npoin, double time);

  /// Interpolates the pressure, the speed of the wind and its direction, which turns the short way. The file is read
  /// forwards only.
  void meteo(ForcingFields& forcing, double time);

 private:
  struct Record {
    double time = 0.0;  ///< s
    std::vector<double> pressure, speed, direction;
  };

  void read_next();
  void read_field(std::string_view prefix, std::vector<double>& values);

  MorevanReader& file_;
  int npoin_;
  int next_record_ = 0;
  Record before_, after_;
};

}  // namespace quirval::hydro
