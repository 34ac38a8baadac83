/*
 * Gives a test a working directory of its own and reads or writes whole files byte for byte.
 */
#include "support/scratch_directory.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace quirval::test {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory() : previous_(fs::current_path()) {
  std::random_device random;
  // create_directory returns false if the name is already taken, and another number is then drawn.
  do {
    path_ = fs::temp_directory_path() / ("quirval-" + std::to_string(random()));
  } while (!fs::create_directory(path_));
  fs::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Leaves the directory before deleting it. The error_code overloads keep a failure from throwing
  // out of the destructor.
  fs::current_path(previous_, ignored);
  fs::remove_all(path_, ignored);
}

void write_file(const fs::path& file, std::string_view bytes) {
  if (!(std::ofstream(file, std::ios::binary) << bytes)) throw std::runtime_error("cannot write " + file.string());
}

std::string read_file(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(stream), {}};
}

}  // namespace quirval::test
