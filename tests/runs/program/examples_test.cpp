// Each example is a folder that runs wherever a user copies it, as the README tells them to start a case.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frame/format.h"
#include "support/cases/flow_case.h"
#include "support/project_paths.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

namespace fs = std::filesystem;

int shell(const std::string& command) {
  const int ending = std::system(command.c_str());
  return WIFEXITED(ending) ? WEXITSTATUS(ending) : 128 + WTERMSIG(ending);
}

class CopiedExample : public testing::TestWithParam<const char*> {};

TEST_P(CopiedExample, HoldsTheMeshItsGeneratorMakesAndRunsWhereItIsCopied) {
  const fs::path example = source_directory() / "examples" / GetParam();
  const ScratchDirectory scratch;

  // The mesh and boundary files in the folder are the generator's, so that neither can drift from the other.
  fs::create_directory("generated");
  ASSERT_EQ(
      shell(compose("python3 '{}' {} generated", (source_directory() / "examples/generate.py").string(), GetParam())),
      0);
  for (const auto& made : fs::directory_iterator("generated")) {
    const fs::path kept = example / made.path().filename();
    ASSERT_TRUE(fs::exists(kept)) << kept << " is missing";
    EXPECT_EQ(read_file(kept), read_file(made.path())) << kept << " is not what examples/generate.py makes";
  }

  fs::copy(example, "mycase");
  const int status = shell(compose("'{}' mycase > listing 2>&1", (source_directory() / "scripts/run").string()));
  const Outcome outcome{status, read_file("listing")};
  EXPECT_TRUE(outcome.correct()) << outcome.tail();
}

INSTANTIATE_TEST_SUITE_P(Examples, CopiedExample,
                         testing::Values("beach", "coastal-study", "dam-break", "dune", "estuary", "polder", "river"),
                         [](const auto& example) {
                           std::string name = example.param;
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace quirval::test
