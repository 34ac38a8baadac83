/*
 * Starts a program of the build as a child process, waits for it and returns its processor time.
 * Its output replaces the file `listing` in the working directory, and a failure is reported with
 * the end of that file.
 */
#include "child_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <stdexcept>

#include "support/project_paths.h"
#include "support/scratch_directory.h"

extern char** environ;

namespace quirval::bench {

ChildCost run_timed(const std::string& program) {
  const std::string path = (test::program_directory() / program).string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "listing", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the opening of descriptor 1, so that errors join the listing instead of the
  // parent's output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  char* const arguments[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t child = 0;
  const int failure = posix_spawn(&child, path.c_str(), &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failure != 0) throw std::runtime_error("cannot start " + path);

  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) throw std::runtime_error("lost " + path);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * t.tv_usec; };
  // An end by signal is made non-zero too: signal 9 gives 137, which the test below treats as a
  // failure.
  const ChildCost cost{.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                       .cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime)};
  if (cost.status != 0) {
    const std::string listing = test::read_file("listing");
    throw std::runtime_error(program + " failed:\n" +
                             listing.substr(listing.size() - std::min<std::size_t>(listing.size(), 2000)));
  }
  return cost;
}

}  // namespace quirval::bench
