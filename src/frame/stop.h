// The ways in which a run ends early. All of them throw `Stop`; `main` catches it and sets the exit status.
#pragma once

#include <exception>
#include <functional>
#include <string_view>

#include "frame/listing.h"

namespace quirval {

inline constexpr int error_exit_status = 2;

/// Ends the run. What had to be said is already in the listing.
class Stop : public std::exception {
 public:
  explicit Stop(int exit_status) : exit_status_(exit_status) {}
  int exit_status() const { return exit_status_; }
  const char* what() const noexcept override { return "the run was stopped: see the listing"; }

 private:
  int exit_status_;
};

/// Stops after an error. The exit status is 2 for the codes 0 and 1, 1 for larger codes and 0 for negative ones.
[[noreturn]] void plante(int code = 1);

/// Says what is wrong, then stops through `plante`.
template <class... Values>
[[noreturn]] void fail(const Text& message, const Values&... values) {
  say(message, values...);
  plante();
}

template <class... Values>
[[noreturn]] void fail(std::string_view message, const Values&... values) {
  say(message, values...);
  plante();
}

/// Ends the run with the exit status 0.
[[noreturn]] void stop_gracefully();

/// Runs the whole of a program and gives its exit status: that of a `Stop`, or the error status, with a message, for
/// a lack of memory, any other exception, or a listing that could not be written.
int exit_status_of(const std::function<void()>& program);

}  // namespace quirval
