// Fields that come from results files: an earlier sediment computation, and the waves.
#pragma once

#include <vector>

#include "library/results/previous.h"
#include "sediment/setup/output_table.h"
#include "sediment/setup/sediment_files.h"

namespace quirval::sediment {

/// One flag for each row of the output table.
using RowFlags = std::vector<bool>;

/// The flow, the bottom, the rigid bed and, unless they have a file of their own, the waves.
RowFlags flow_rows(const SedimentSettings& settings, const SedimentFiles& files);

/// Reads the wanted rows of one record, each into its vector of `fields`.
StepRead read_rows(FileDescriptor& file, const SedimentSettings& settings, std::span<Vector* const> fields,
                   const RowFlags& wanted, const StepRequest& record);

/// Completes the depth, the waves and the bottom that a starting record lacks, and says so.
void rescue_dunaris(SedimentState& state, const SedimentSettings& settings, const RowFlags& wanted,
                    const RowFlags& found);

/// With a formula for waves, calms those that were wanted and not found.
void rescue_waves(WaveFields& waves, const SedimentSettings& settings, const RowFlags& wanted, const RowFlags& found);

/// Marks the height, the period and the direction that a record held.
void mark_found_waves(WaveFields& waves, const RowFlags& found);

/// What a previous computation gave, beyond its fields.
struct PreviousComputation {
  double time = 0.0;  ///< s
  bool rigid_bed_found = false;
  bool concentrations_found = false;  ///< of every class
};

/// Reads its last record. Stops if that lacks the layers which the bed needs.
PreviousComputation read_previous_computation(SedimentState& state, const SedimentSettings& settings,
                                              SedimentFiles& files);

/// Reads the last record of the wave results.
void read_wave_results(SedimentState& state, const SedimentSettings& settings, FileDescriptor& file);

}  // namespace quirval::sediment
