/*
 * Turns SOURCE_DIR and PROGRAM_DIR, which the build must define, into paths.
 */
#include "support/project_paths.h"

namespace quirval::test {

std::filesystem::path source_directory() { return SOURCE_DIR; }

std::filesystem::path program_directory() { return PROGRAM_DIR; }

}  // namespace quirval::test
