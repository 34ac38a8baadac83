// What the machine can hold: counts from the user's files are checked against it before they size an allocation.
#pragma once

#include <optional>
#include <string_view>

namespace quirval {

/// The machine's physical memory, in bytes, where the system tells it (the file /proc/meminfo); none where it does
/// not, and then only the allocation's own failure bounds what a count asks.
std::optional<double> physical_memory();

/// Stops, before anything is allocated, when `items` of `bytes_each` bytes would take more than the physical memory.
/// `what` names the keyword with its value, or the file and its record, as the listing's language says it.
void refuse_beyond_memory(double items, double bytes_each, std::string_view what);

}  // namespace quirval
