// A program run in the working directory, with what it cost.
#pragma once

#include <string>

namespace quirval::bench {

struct ChildCost {
  int status = 0;
  double cpu_seconds = 0.0;  ///< user and system time of the program
};

/// Runs one of this build's programs, its listing going to the file `listing`. A failed run throws, with the end of
/// its listing.
ChildCost run_timed(const std::string& program = "quirval");

}  // namespace quirval::bench
