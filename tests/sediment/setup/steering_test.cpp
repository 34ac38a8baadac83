/*
 * Checks how a steering file becomes settings, and the tables and laws that go with it. The
 * fixture puts the dictionary in a scratch directory, and read writes the keywords to DNRCAS and
 * passes them through lecdon_dunaris, which also fills in the names of the files. Tests then
 * compare defaults, derived values and output names, or expect a stop with a given message. The
 * last two tests need no steering file and call nomvar_dunaris and the grain laws directly.
 */
#include <gtest/gtest.h>

#include "sediment/setup/grain_laws.h"
#include "sediment/setup/output_table.h"
#include "sediment/setup/sediment_steering.h"
#include "support/listing_capture.h"
#include "support/project_paths.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

using namespace sediment;

class SedimentSteering : public testing::Test {
 protected:
  // This body runs after the members are built, so the scratch directory exists before the
  // dictionary is copied.
  SedimentSteering() { std::filesystem::copy(source_directory() / "dictionaries/DNRDICO", "DNRDICO"); }

  // Each call writes DNRCAS anew, but files is shared by all calls of a test, which can look up
  // the names there afterwards.
  SedimentSettings read(const std::string& steering, Caller caller = Caller::flow_2d) {
    write_file("DNRCAS", steering + "\n");
    return lecdon_dunaris(files, caller);
  }

  ScratchDirectory directory;
  ListingCapture listing;
  SedimentFiles files = empty_sediment_files();
};

// These blocks end with a line break so that a test can append keywords. A keyword given again
// replaces the earlier value, which lets a case spoil one entry of a valid block.
const std::string two_classes = "NUMBER OF CLASSES = 2\nGRAIN DIAMETERS = 2.E-4;1.E-3\nINITIAL FRACTIONS = 0.3;0.7\n";
const std::string mixed = "MIXED SEDIMENT = YES\nGRAIN DIAMETERS = 2.E-4;1.E-5\nINITIAL FRACTIONS = 0.6;0.4\n";
const std::string mud = "COHESIVE CLASSES = YES\nSUSPENSION = YES\n";

TEST_F(SedimentSteering, AnEmptyFileGivesOneSandWithBedload) {
  const SedimentSettings settings = read("");
  ASSERT_EQ(settings.class_count(), 1);
  // d = 0.5 mm: D* = 12.648, and Zanke's law gives 0.02 (√21.233 − 1).
  EXPECT_NEAR(settings.classes[0].critical_shields, 0.04 * std::pow(12.648, -0.1), 1e-6);
  // √21.233 is 4.60793, so the velocity is 0.02 × 3.60793 = 0.072159 m/s.
  EXPECT_NEAR(settings.classes[0].settling_velocity, 0.072159, 1e-6);
  EXPECT_TRUE(settings.bedload.charr);
  EXPECT_FALSE(settings.suspension.on);
  EXPECT_EQ(settings.bed.layer_count, 2);
  EXPECT_EQ(files[SedimentFile::dnrres].logical_name, "DNRRES");
  EXPECT_TRUE(files.is_named(SedimentFile::dnrcli));
  EXPECT_FALSE(files.is_named(SedimentFile::dnrliq));
  EXPECT_FALSE(listing.contains("PROCESSORS:"));
  EXPECT_FALSE(listing.contains("WARNING")) << listing.text();
}

TEST_F(SedimentSteering, ReadsListsByClassInFrench) {
  const ListingCapture french(Language::french);
  const SedimentSettings settings = read(
      "NOMBRE DE CLASSES = 3\nDIAMETRES MEDIANS = 1.E-4;2.E-4;3.E-4\nFRACTIONS INITIALES = 0.2;0.3;0.5\n"
      "PARAMETRES DE SHIELDS CRITIQUES = 0.03;0.05\nNOMBRE DE COUCHES DE VASE = 5\nEFFET DE PENTE = NON\n"
      "NOEUDS DES PROFILS DE TRI = '12;0|7'\nSECTIONS DE CONTROLE = 1;4\nVARIABLES GRAPHIQUES = 'B,*A*,G'\n"
      "FICHIER HYDRODYNAMIQUE = 'x'\nFICHIER DU CALCUL PRECEDENT = 'x'\nFICHIER DE HOULE = 'x'");
  ASSERT_EQ(settings.class_count(), 3);
  // Two values for three classes: the last one given also serves the classes after it.
  EXPECT_EQ(settings.classes[2].critical_shields, 0.05);
  // No d90 is given, so the diameter of the class takes its place.
  EXPECT_EQ(settings.classes[2].d90, 3e-4);
  EXPECT_EQ(settings.bed.layer_count, 5);
  EXPECT_EQ(settings.bedload.deviation_formula, DeviationFormula::none);
  // Nodes are numbered from 1 in the file and from 0 in the settings. Both ; and | separate them,
  // and the 0 is dropped, so '12;0|7' gives 11 and 6.
  EXPECT_EQ(settings.sorting.cvsp_nodes, (std::vector{11, 6}));
  EXPECT_TRUE(settings.sorting.cvsp_result_output);
  EXPECT_EQ(settings.output.ctrlsc, (std::vector{0, 3}));
  EXPECT_EQ(settings.output.private_count, 2);
  // B and G name one variable each, and *A* one for each pair of class and layer: 3 × 5 = 15.
  EXPECT_EQ(written_names(settings.output.variables).size(), 1u + 15u + 1u);
  // These files are named in the steering file but dropped, because the run is coupled to a flow,
  // is not continued and has no waves.
  for (const SedimentFile ignored : {SedimentFile::dnrhyd, SedimentFile::dnrpre, SedimentFile::dnrcou})
    EXPECT_FALSE(files.is_named(ignored));
}

// Only MIXED SEDIMENT is switched on: the two classes, the suspension and the absence of bedload
// all follow from it.
TEST_F(SedimentSteering, AMixedSedimentHasTwoClassesInSuspension) {
  const SedimentSettings settings = read(mixed + "GRAPHIC VARIABLES = 'CS2'");
  ASSERT_EQ(settings.class_count(), 2);
  EXPECT_TRUE(settings.classes[mud_class].cohesive && settings.suspension.on && !settings.bedload.charr);
  EXPECT_EQ(written_names(settings.output.variables), std::vector{variable_name("CONC VOL CL2", "")});
}

TEST_F(SedimentSteering, RefusesWhatCannotBeComputed) {
  // Many cases lie just past a bound, such as 1.0001, 11 classes or 21 layers. With 0 classes the
  // fractions sum to 0, so the message is about their sum. With 2 classes and nothing else the
  // diameters are refused: unlike the critical Shields parameters, they are not repeated for the
  // missing class. The other entries combine keywords that are valid alone but not together, or
  // leave out one that another needs.
  const std::pair<std::string, std::string> cases[] = {
      {"TETA = 1.0001", "BAD VALUE FOR TETA"},
      {"DEPTH THRESHOLD = 0.", "DEPTH THRESHOLD: VALUE 0"},
      {"NUMBER OF CLASSES = 11", "MAXIMUM NUMBER OF SEDIMENT CLASSES"},
      {"NUMBER OF CLASSES = 0", "FRACTIONS IS NOT 1"},
      {"NUMBER OF CLASSES = 2", "GRAIN DIAMETERS"},
      {two_classes + "INITIAL FRACTIONS = 0.3;0.69999", "FRACTIONS IS NOT 1"},
      {"HIDING FORMULA = 3", "HIDING FACTOR FORMULATION NOT ALLOWED"},
      {"FORMULA FOR DEVIATION = 2\nDEVIATION BETA = 0.", "DEVIATION BETA CANNOT BE ZERO"},
      {"COMPUTATION CONTINUED = YES", "PREVIOUS SEDIMENTOLOGICAL FILE MISSING"},
      {"SUSPENSION = YES\nADVECTION SCHEME = 8", "IS NOW NUMBER 4"},
      {"WAVE EFFECTS = YES", "DOES NOT TAKE WAVES"},
      {"SUSPENSION = YES\nBEDLOAD FORMULA = 30", "CALCULATED TWICE"},
      {"BEDLOAD = NO\nREFERENCE CONCENTRATION FORMULA = 2", "BEDLOAD MUST BE COMPUTED"},
      {"NUMBER OF BED LAYERS = 21", "MAXIMUM PROGRAMMED VALUE"},
      {two_classes + "NUMBER OF BED LAYERS = 1\nNUMBER OF MUD LAYERS = 1", "AT LEAST 2 LAYERS"},
      {two_classes + "SUSPENSION = YES\nCOHESIVE CLASSES = NO;YES", "MUST BE ALONE"},
      {"CONSOLIDATION = YES", "NEEDS A MUD BED"},
      {mixed + "CONSOLIDATION = YES\nCONSOLIDATION MODEL = 2", "MODEL 2 DOES NOT SUIT"},
      {mixed + "REFERENCE CONCENTRATION FORMULA = 4", "FORMULA 4 DOES NOT SUIT"},
      {mixed + "INITIAL FRACTIONS = 1.;0.", "FRACTION OF MUD"},
      {mud + "NUMBER OF MUD LAYERS = 3", "MUD LAYER CONCENTRATIONS"},
      {mud + "CONSOLIDATION = YES\nCONSOLIDATION MODEL = 3\nMUD LAYER CONCENTRATIONS = 90.;90.", "STRICTLY INCREASING"},
      {"SORTING PROFILE NODES = '3 x'", "x IS NOT AN INTEGER"},
      {"GRAPHIC PERIOD = 0", "GRAPHIC PERIOD"},
  };
  // The init-capture gives the lambda a plain reference, as not every compiler lets a lambda
  // capture a structured binding.
  for (const auto& [steering, message] : cases)
    EXPECT_TRUE(stops_with(message, [&, &steering = steering] { read(steering); })) << steering;
}

TEST(SedimentOutputTable, NumbersAndNamesTheVariablesOfClassesAndLayers) {
  const ListingCapture listing;
  SedimentSettings settings = {.suspension = {.mass_concentration = true}, .bed = {.layer_count = 1}};
  const OutputTable table = nomvar_dunaris(settings);
  ASSERT_EQ(table.size(), 39u);
  // Numbers count from 1, hence the index number - 1 below. They hold for one class and one layer
  // only, since each further class or layer shifts the rows after it.
  const std::tuple<int, const char*, const char*, const char*> rows[] = {{23, "1A1", "FRACLAY 1  CL 1", ""},
                                                                         {25, "CS1", "CONC MAS CL1", "G/L"},
                                                                         {26, "QSBL", "QS BEDLOAD", "M2/S"},
                                                                         {33, "QSS1", "QS SUSP. CL1", ""},
                                                                         {34, "1ES", "LAYER1  THICKNES", "M"},
                                                                         {35, "1CONC", "LAYER1  CONC", "KG/L"},
                                                                         {39, "O", "PRIVE 4", ""}};
  for (const auto& [number, mnemonic, name, unit] : rows) {
    EXPECT_EQ(table[number - 1].mnemonic, mnemonic);
    EXPECT_EQ(table[number - 1].name, variable_name(name, unit));
  }
  // The fractions alone would take 51 × 5 = 255 rows, and the other variables of classes and
  // layers come on top.
  settings.classes.resize(51);
  settings.bed.layer_count = 5;
  EXPECT_TRUE(stops_with("AT LEAST 501", [&] { nomvar_dunaris(settings); }));
}

// Each bound is tested on the side it belongs to: 1e-4 m already takes the square root law and
// 1e-3 m the last one. On the Shields curve 150 still gives about 0.0556 while 150.1 gives 0.045,
// so moving that bound across would change the result visibly.
TEST(GrainLaws, ChangeBranchAtTheirBounds) {
  const PhysicalConstants physics;
  EXPECT_NEAR(settling_velocity_law(5e-5, physics), 2.248125e-3, 1e-12);
  EXPECT_NEAR(settling_velocity_law(1e-4, physics), 0.1 * (std::sqrt(1.161865) - 1.0), 1e-12);
  EXPECT_NEAR(settling_velocity_law(1e-3, physics), 1.1 * std::sqrt(0.0161865), 1e-12);
  EXPECT_DOUBLE_EQ(shields_curve(4.0), 0.06);
  EXPECT_NEAR(shields_curve(150.0), 0.0556, 1e-4);
  EXPECT_EQ(shields_curve(150.1), 0.045);
}

}  // namespace
}  // namespace quirval::test
