#pragma once

#include <filesystem>

namespace quirval::test {

/// The root of the repository, which holds dictionaries/ and examples/.
std::filesystem::path source_directory();

/// Where the programs of this build are.
std::filesystem::path program_directory();

}  // namespace quirval::test
