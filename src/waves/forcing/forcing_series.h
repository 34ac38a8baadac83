// One file of currents, depths or winds on the wave mesh, interpolated linearly in time.
#pragma once

#include <optional>
#include <string>

#include "frame/listing.h"
#include "frame/morevan/reader.h"
#include "waves/forcing/forcing_hooks.h"
#include "waves/wave_settings.h"

namespace quirval::waves {

/// A file of currents may hold the depth as well.
enum class ForcingKind { current, depth, wind };

/// Where the components along x and y and the depth go. One that the kind does not have may be empty.
using ForcingFields = std::array<std::span<double>, 3>;

class ForcingSeries {
 public:
  /// Reads nothing yet. All the arguments must outlive this object.
  ForcingSeries(ForcingKind kind, FileDescriptor& file, const FeMesh& mesh, const WaveSettings& settings,
                const ForcingHooks& hooks);

  /// Gives the record that a constant forcing takes, whatever its time.
  void lecdon(const ForcingFields& fields);

  /// From the start of the file, finds the two records that bracket the time, s, and gives the values at that time.
  void lecdoi(double time, const ForcingFields& fields);

  /// After `lecdoi`: gives the values at a time, s. It reads on if it must, but never back.
  void noudon(double time, const ForcingFields& fields);

  bool has_depth() const { return slots_[depth_slot].found; }

  /// The slope of the depth between the two records, m/s.
  void depth_rate(std::span<double> rate) const;

 private:
  static constexpr int depth_slot = 2;
  enum class Need { none, optional, required };

  /// A variable that is looked for under two names.
  struct Slot {
    std::string user_name, default_name;
    Need need = Need::none;
    bool found = false;
    int variable = 0;  ///< in the file
  };

  const MorevanHeader& open_native();
  void find_variables(std::string_view routine);
  double record_time(int step);
  void read_record(int step, std::array<std::vector<double>, 3>& record);
  void read_next_record();
  void call_user_reader(double time);
  void check_times() const;
  void interpolate(double time, const ForcingFields& fields) const;
  template <class... Values>
  void report(const Text& when, const Values&... values) const;

  ForcingKind kind_;
  FileDescriptor& file_;
  const FeMesh& mesh_;
  const WaveSettings& settings_;
  const ForcingFileSettings& options_;
  const UserReader& user_reader_;
  std::array<Slot, 3> slots_;
  std::optional<MorevanReader> reader_;
  ForcingRecords records_;
  int later_step_ = 0;  ///< the place of the later record in the file
};

}  // namespace quirval::waves
