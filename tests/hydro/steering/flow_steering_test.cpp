#include "hydro/setup/flow_steering.h"

#include <gtest/gtest.h>

#include "frame/parallel.h"
#include "steering/kaldori.h"
#include "support/listing_capture.h"
#include "support/project_paths.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

using namespace hydro;

const std::string no_friction = "LAW OF BOTTOM FRICTION = 0\n";
const std::string coupled_system = "TREATMENT OF THE LINEAR SYSTEM = 1\n";
const std::string estimation = "PARAMETER ESTIMATION = FRICTION  BINARY RESULTS FILE = adjoint\n";
const std::string finite_volumes = "EQUATIONS = 'saint-venant fv'\n";
const std::string delwaq = "COUPLING WITH = delwaq\n";
const std::string one_tracer = "NUMBER OF TRACERS = 1\n";
const std::string two_sources = R"(DISCHARGES OF THE SOURCES = 1;2
ABSCISSAE OF THE SOURCES = 10;20  ORDINATES OF THE SOURCES = 30;40
)";

class FlowSteering : public testing::Test {
 protected:
  FlowSteering() { std::filesystem::copy(source_directory() / "dictionaries/Q2DDICO", "Q2DDICO"); }

  FlowSettings read_as_given(const std::string& statements) {
    write_file("Q2DCAS", statements);
    return lecdon_quirval2d(files);
  }
  FlowSettings read(const std::string& statements) { return read_as_given(no_friction + statements); }

  ScratchDirectory directory;
  ListingCapture listing;
  FlowFiles files{"QUIRVAL2D", flow_file_slots};
};

TEST_F(FlowSteering, AMinimalFileReadsAlikeInBothLanguages) {
  const std::pair<Language, std::string> cases[] = {
      {Language::english, R"(TIME STEP = 2.5  NUMBER OF TIME STEPS = 40  GRAPHIC PERIOD = 10
LAW OF BOTTOM FRICTION = 3  FRICTION COEFFICIENT = 35.
INITIAL CONDITIONS = 'CONSTANT ELEVATION'  INITIAL ELEVATION = 4.)"},
      {Language::french, R"(PAS DE TEMPS = 2,5  NOMBRE DE PAS DE TEMPS = 40
PERIODE DES SORTIES GRAPHIQUES = 10
LOI DE FROTTEMENT = 3  COEFFICIENT DE FROTTEMENT = 35
CONDITIONS INITIALES = 'CONSTANT ELEVATION'  COTE INITIALE = 4)"}};
  std::vector<std::vector<KeywordValue>> values[2];
  for (const auto& [language, statements] : cases) {
    const ListingCapture own(language);
    const FlowSettings settings = read_as_given(statements);
    EXPECT_EQ(std::ranges::count(own.text(), '\n'), 12) << "only the two banners:\n" << own.text();
    EXPECT_EQ(settings.time.flow_time_step, 2.5);
    EXPECT_EQ(settings.time.number_of_steps, 40);
    EXPECT_EQ(settings.output.graphic_period, 10);
    EXPECT_EQ(settings.friction.friction_law, FrictionLaw::strickler);
    EXPECT_EQ(settings.friction.friction_coefficient, 35.0);
    EXPECT_EQ(settings.start.initial_elevation, 4.0);
    EXPECT_EQ(written_names(settings.output.variables).size(), 5u);
    const Keywords keywords = kaldori("Q2DDICO", "Q2DCAS", {.nmax = 400});
    for (const KeywordType type : keyword_types)
      for (const auto& [index, keyword] : keywords.of(type))
        values[language == Language::french].push_back(keyword.values);
  }
  EXPECT_EQ(values[0], values[1]);
  for (int slot = 1; slot <= flow_file_slots; ++slot)
    EXPECT_EQ(files.slot(slot).is_named(), slot == 1 || slot == 7 || slot == 8) << slot;
  EXPECT_EQ(files[FlowFile::q2dres].file_action, FileAction::read_write);
}

}  // namespace
}  // namespace quirval::test
