/*
 * Writes small steering files, reads them into flow settings and checks what comes out: values in
 * two languages, refusals, corrections that follow from other choices, and lists shared among
 * tracers and sources. Every test goes through the fixture, which puts the dictionary in place,
 * writes the statements beside it and calls the reader. A refusal is recognised by a fragment of
 * the message it prints, an accepted file by the settings returned, and a mere warning by the
 * captured listing.
 */
#include "hydro/setup/flow_steering.h"

#include <gtest/gtest.h>

#include <cmath>

#include "frame/parallel.h"
#include "steering/steering_reader.h"
#include "support/listing_capture.h"
#include "support/project_paths.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

using namespace hydro;

// These fragments end with a line break, so that they can be joined in any order in front of
// further statements.
const std::string no_friction = "LAW OF BOTTOM FRICTION = 0\n";
const std::string coupled_system = "TREATMENT OF THE LINEAR SYSTEM = 1\n";
// The file name is part of the fragment because an estimation without a binary results file is
// refused before its other conditions can be tested.
const std::string estimation = "PARAMETER ESTIMATION = FRICTION  BINARY RESULTS FILE = adjoint\n";
const std::string finite_volumes = "EQUATIONS = 'saint-venant fv'\n";
const std::string delwaq = "COUPLING WITH = delwaq\n";
const std::string one_tracer = "NUMBER OF TRACERS = 1\n";
const std::string two_sources = R"(DISCHARGES OF THE SOURCES = 1;2
ABSCISSAE OF THE SOURCES = 10;20  ORDINATES OF THE SOURCES = 30;40
)";

// The members are constructed before the body of the constructor runs, so the scratch directory is
// there when the dictionary is copied. `files` is handed to each read and lives as long as the
// test, so a test with several reads uses the same slots throughout.
class FlowSteering : public testing::Test {
 protected:
  FlowSteering() { std::filesystem::copy(source_directory() / "dictionaries/Q2DDICO", "Q2DDICO"); }

  // Takes the statements exactly as they stand, for tests that are about the friction law itself
  // or that give their own.
  FlowSettings read_as_given(const std::string& statements) {
    write_file("Q2DCAS", statements);
    return lecdon_quirval2d(files);
  }
  // Puts a friction law of 0 in front, so that a case about something else does not depend on the
  // friction keywords. A case can still choose another law, because a later statement replaces an
  // earlier one: `LAW OF BOTTOM FRICTION = 3` after this prefix is refused as law 3.
  FlowSettings read(const std::string& statements) { return read_as_given(no_friction + statements); }

  ScratchDirectory directory;
  ListingCapture listing;
  FlowFiles files{"QUIRVAL2D", flow_file_slots};
};

TEST_F(FlowSteering, AMinimalFileReadsAlikeInBothLanguages) {
  // The two files say the same with different spellings: the French one writes 2,5 with a decimal
  // comma and leaves out the point after 35 and 4.
  const std::pair<Language, std::string> cases[] = {
      {Language::english, R"(TIME STEP = 2.5  NUMBER OF TIME STEPS = 40  GRAPHIC PERIOD = 10
LAW OF BOTTOM FRICTION = 3  FRICTION COEFFICIENT = 35.
INITIAL CONDITIONS = 'CONSTANT ELEVATION'  INITIAL ELEVATION = 4.)"},
      {Language::french, R"(PAS DE TEMPS = 2,5  NOMBRE DE PAS DE TEMPS = 40
PERIODE DES SORTIES GRAPHIQUES = 10
LOI DE FROTTEMENT = 3  COEFFICIENT DE FROTTEMENT = 35
CONDITIONS INITIALES = 'CONSTANT ELEVATION'  COTE INITIALE = 4)"}};
  // Holds the values of every keyword, English at index 0 and French at index 1, in the order of
  // type and then of index.
  std::vector<std::vector<KeywordValue>> values[2];
  for (const auto& [language, statements] : cases) {
    // A capture for each pass sets the language of the listing and starts the count of lines from
    // nothing.
    const ListingCapture own(language);
    const FlowSettings settings = read_as_given(statements);
    // Counting line ends shows that an ordinary file brings no warning: one extra line in either
    // language would change the 12.
    EXPECT_EQ(std::ranges::count(own.text(), '\n'), 12) << "only the two banners:\n" << own.text();
    EXPECT_EQ(settings.time.flow_time_step, 2.5);
    EXPECT_EQ(settings.time.number_of_steps, 40);
    EXPECT_EQ(settings.output.graphic_period, 10);
    EXPECT_EQ(settings.friction.friction_law, FrictionLaw::strickler);
    EXPECT_EQ(settings.friction.friction_coefficient, 35.0);
    EXPECT_EQ(settings.start.initial_elevation, 4.0);
    EXPECT_EQ(written_names(settings.output.variables).size(), 5u);
    // The file is read a second time at keyword level, so that the comparison covers keywords that
    // the checks above do not look at.
    const Keywords keywords = kaldori("Q2DDICO", "Q2DCAS", {.nmax = 400});
    for (const KeywordType type : keyword_types)
      for (const auto& [index, keyword] : keywords.of(type))
        values[language == Language::french].push_back(keyword.values);
  }
  // Equal lists mean that each keyword has the same type, place and value whichever language named
  // it.
  EXPECT_EQ(values[0], values[1]);
  // Only the slots for which a name is known after the reads may be named; a file that the
  // statements never mention must stay without one.
  for (int slot = 1; slot <= flow_file_slots; ++slot)
    EXPECT_EQ(files.slot(slot).is_named(), slot == 1 || slot == 7 || slot == 8) << slot;
  EXPECT_EQ(files[FlowFile::q2dres].file_action, FileAction::read_write);
}

// Each row holds statements that must stop the reading and a piece of the message expected. Where
// conditions are checked one after another, the row first meets the earlier ones: `estimation`
// alone stops at the linear system, and only with `coupled_system` added does the reading get as
// far as the cost function or the breaches.
TEST_F(FlowSteering, RefusesWhatCannotBeComputed) {
  const std::string tpxo = "TIDAL BOUNDARY OPTION = 1  TIDAL DATA BASE = 2\n";
  const std::string by_element = "MATRIX STORAGE = 1\n";
  const std::string quasi_bubble = "DISCRETISATIONS OF THE UNKNOWNS = 12\n";
  std::string many_periods = "FOURIER ANALYSIS PERIODS = 1";
  // Makes 33 periods, the first one and 32 more, each on a line of its own to keep the lines of
  // the file short.
  for (int k = 0; k < 32; ++k) many_periods += "\n;1";

  // The fragments have to match the listing letter for letter, double spaces and line breaks
  // included, so a change in the wording of a message must be made here too. The last row is about
  // a total: 68 tracers and one Fourier period bring the output to 101 variables.
  const std::pair<std::string, std::string_view> cases[] = {
      {"DISCHARGES OF THE SOURCES = 1", "1 ABSCISSAE OF SOURCES EXPECTED"},
      {two_sources + "ORDINATES OF THE SOURCES = 1", "2 ABSCISSAE OF SOURCES EXPECTED"},
      {two_sources + one_tracer, "2 VALUES OF THE TRACERS AT THE SOURCES EXPECTED"},
      {two_sources + "VELOCITIES OF THE SOURCES ALONG X = 1;2;3", "3 VALUES FOR 2 SOURCES"},
      {"EQUATIONS = STOKES", "EQUATIONS: VALUE STOKES"},
      {"PARAMETER ESTIMATION = FRICTION", "BINARY RESULTS FILE NECESSARY"},
      {"COMPUTATION CONTINUED = YES", "RESULTS FILE IS NECESSARY"},
      {"VALIDATION = YES", "REFERENCE FILE IS NECESSARY"},
      {"VECTOR LENGTH = 64  PRECONDITIONING FOR TRACERS = 22", "DO NOT USE GMRES + CROUT"},
      {by_element + "SOLVER FOR K-EPSILON = 8", "WITH DIRECT SYSTEM SOLVER"},
      {delwaq + by_element, "WITH COUPLING WITH DELWAQ, EDGE-BASED"},
      {delwaq + quasi_bubble, "DELWAQ, QUASI-BUBBLE VELOCITIES"},
      {delwaq + "SUPG OPTION = 2;1", "DELWAQ, SUPG UPWINDING ON H"},
      {delwaq + "DELWAQ PERIOD = 0", "DELWAQ PERIOD: VALUE 0"},
      {delwaq, "KEY-WORD DELWAQ VOLUMES FILE"},
      {delwaq + finite_volumes, "NO COUPLING WITH DELWAQ"},
      {finite_volumes + one_tracer + "FINITE VOLUME SCHEME = 5", "ONLY THE SCHEMES 1 AND 2"},
      {"TYPE OF ADVECTION = 15", "AVECTION FOR VELOCITY:  15"},
      {one_tracer + "TYPE OF ADVECTION = 1;5;8", "THE FINITE VOLUMES SCHEME 8 IS NOW"},
      {"TURBULENCE MODEL = 3  TYPE OF ADVECTION = 1;5;1;0", "AVECTION FOR K AND EPSILON"},
      {by_element + "TYPE OF ADVECTION = 14", "MANDATORY WITH FINITE VOLUME ADVECTION"},
      {by_element + one_tracer + "TYPE OF ADVECTION = 1;5;4", "MANDATORY WITH FINITE VOLUME ADVECTION"},
      {quasi_bubble + "PRECONDITIONING = 7", "DIFFERENT DISCRETIZATION OF H AND U"},
      {"DENSITY EFFECTS = YES", "THE SALINITY IS NEEDED"},
      {"TIDE-GENERATING FORCE = YES", "IMPOSSIBLE IN CARTESIAN COORDINATES"},
      {"DISCRETISATIONS OF THE UNKNOWNS = 12;12", "NO QUASI-BUBBLE DISCRETISATION FOR DEPTH"},
      {"DISCRETISATIONS OF THE UNKNOWNS = 12;11;13", "12 AND 13 CANNOT BE USED TOGETHER"},
      {quasi_bubble + "MATRIX-VECTOR PRODUCT = 2", "FRONTAL PRODUCT NOT IMPLEMENTED"},
      {"TIME STEP = 0", "TIME STEP: VALUE 0"},
      {"DURATION = 1E10", "TOO MANY TIME STEPS"},
      {"MATRIX STORAGE = 2", "TRY EDGE-BASED STORAGE"},
      {estimation + "FRICTION DATA = YES", "CANNOT BE USED TOGETHER"},
      {"LAW OF BOTTOM FRICTION = 3", "THE LAW OF BOTTOM FRICTION  3 IS ASKED"},
      {estimation, "TREATMENT OF THE LINEAR SYSTEM MUST BE 1"},
      {"EQUATIONS = BOUSSINESQ", "AND BOUSSINESQ ARE NOT COMPATIBLE"},
      {estimation + coupled_system + "COST FUNCTION = 2", "COST FUNCTION MUST BE 1"},
      {estimation + coupled_system + "BREACHES = YES", "NO BREACHES"},
      {"TYPE OF ADVECTION = 2", "THE ADVECTION TYPE MUST BE EXPLICIT"},
      {"DISCRETISATIONS OF THE UNKNOWNS = 13", "QUADRATIC VELOCITY IS NOT IMPLEMENTED"},
      {"TREATMENT OF THE LINEAR SYSTEM = 3", "MUST BE EQUAL TO 1 OR 2"},
      {"IMPLICITATION FOR DEPTH = 0.49", "IMPLICITATION FOR DEPTH:"},
      {"IMPLICITATION FOR VELOCITY = 0.49", "IMPLICITATION FOR VELOCITY:"},
      {"TEMPERATURE FOR DELWAQ = YES", "TEMPERATURE MISSING"},
      {"SALINITY FOR DELWAQ = YES", "SALINITY MISSING"},
      {one_tracer + "DECAY LAWS OF THE TRACERS = 1", "DECAY TIMES OF THE TRACERS: TRACER 1"},
      {one_tracer + "DECAY LAWS OF THE TRACERS = 2", "DECAY LAWS OF THE TRACERS: VALUE 2"},
      {"MASS-LUMPING ON H = 0.98", "MASS-LUMPING ON H MUST BE EQUAL TO 1."},
      {"CONTINUITY CORRECTION = NO", "CONTINUITY CORRECTION=YES MANDATORY"},
      {"TIDAL FLATS OPTION = 2  MASS-LUMPING ON H = 0.98", "MASS-LUMPING ON H MUST BE EQUAL TO 1."},
      {"TIDAL FLATS OPTION = 2  CONTINUITY CORRECTION = NO", "CONTINUITY CORRECTION=YES MANDATORY"},
      {"TREATMENT OF NEGATIVE DEPTHS = 1  TYPE OF ADVECTION = 13", "MUST BE EQUAL TO 2"},
      {"OIL SPILL = YES", "BRENNOVAL STEERING FILE"},
      {"ALGAE = YES", "ALGAE NEED THE K-EPSILON MODEL"},
      {"ALGAE TYPE = 5", "ALGAE TYPE: VALUE 5"},
      {"TIDAL BOUNDARY OPTION = 1", "CHOOSE THE TIDAL DATA BASE"},
      {tpxo, "BINARY DATABASE 1"},
      {tpxo + "BINARY DATABASE 1 FOR TIDE = levels", "BINARY DATABASE 2"},
      {"COEFFICIENT TO CALIBRATE TIDAL RANGE = -1", "TIDAL RANGE\n HAVE TO BE"},
      {"COEFFICIENT TO CALIBRATE TIDAL VELOCITIES = -1", "TIDAL VELOCITIES\n HAVE TO BE"},
      {"SPHERICAL COORDINATES = YES", "IMPOSSIBLE WITH SPHERICAL COORDINATES"},
      {"NUMBER OF SUB-ITERATIONS = 0", "SUB-ITERATIONS: VALUE 0"},
      {"GRAPHIC PERIOD = 0", "GRAPHIC PERIOD: VALUE 0"},
      {"LISTING PRINTOUT PERIOD = 0", "LISTING PRINTOUT PERIOD: VALUE 0"},
      {"COUPLING WITH = DUNARIS  SEDIMENT COUPLING PERIOD = 0", "SEDIMENT COUPLING PERIOD: VALUE 0"},
      {"COUPLING WITH = ONDRAKE  WAVE COUPLING PERIOD = 0", "WAVE COUPLING PERIOD: VALUE 0"},
      {"MAXIMUM NUMBER OF FLOATS = 1  FLOAT PRINTOUT PERIOD = 0", "FLOAT PRINTOUT PERIOD: VALUE 0"},
      {"MAXIMUM NUMBER OF FLOATS = 1", "KEY-WORD FLOATS FILE"},
      {"RESULTS FILE = ''", "KEY-WORD RESULTS FILE"},
      {"RESULTS FILE FORMAT = TEXT", "UNKNOWN FORMAT"},
      {"NUMBER OF WEIRS = 1  TYPE OF WEIRS = 3", "TYPE OF WEIRS: VALUE 3"},
      {"SOURCE OPTION = 3", "SOURCE OPTION: VALUE 3"},
      {"DATE OF TIME ZERO = 2020;6", "DATE OF TIME ZERO: VALUE NUMBER 3 IS MISSING"},
      {many_periods, "TOO MANY FOURIER PERIODS"},
      {"NUMBER OF TRACERS = 68  FOURIER ANALYSIS PERIODS = 1", "101 OUTPUT VARIABLES"},
  };
  // The statements are printed when a row fails, since one loop runs them all.
  for (const auto& row : cases) EXPECT_TRUE(stops_with(row.second, [&] { read(row.first); })) << row.first;
  // This case cannot be a row above, because `read` would put a friction law in front and so
  // remove the very thing that is refused.
  EXPECT_TRUE(stops_with("NO FRICTION LAW IS PRESCRIBED", [&] { read_as_given("FRICTION DATA = YES"); }));
}

// Each row reads its statements and asks one question of the settings. The rows cover values that
// the reader changes or fills in by itself, so the expected value often differs from the one
// written: preconditioning 6 comes out as 15 while 7 stays, and 100 s in steps of 30 s makes 3
// steps.
TEST_F(FlowSteering, CorrectsWhatFollowsFromOtherChoices) {
  using S = const FlowSettings&;
  // The lambdas capture nothing, which lets them be stored as plain function pointers; one that
  // captured a local variable would not fit in this table.
  const std::pair<std::string, bool (*)(S)> cases[] = {
      {"ADVECTION = NO",
       [](S s) { return !s.schemes.velocity.advect_variable && !s.schemes.k_epsilon.advect_variable; }},
      {"", [](S s) { return !s.tracers.tracer_diffusion && s.propagation.velocity_mass_lumping == 1.0; }},
      {"LISTING PERIOD = 5", [](S s) { return s.output.listing_period == 5; }},
      {"LISTING PERIOD = 5  LISTING PRINTOUT PERIOD = 3", [](S s) { return s.output.listing_period == 3; }},
      {"TIDAL FLATS = NO", [](S s) { return s.flats.option == TidalFlatsOption::none && !s.flats.masking; }},
      {finite_volumes + "TIDAL FLATS OPTION = 2",
       [](S s) { return s.flats.masking && !s.flats.tidal_flats && s.flats.option == TidalFlatsOption::none; }},
      {finite_volumes + "NUMBER OF SUB-ITERATIONS = 3",
       [](S s) { return s.schemes.subiterations == 1 && s.schemes.source_option == SourceOption::at_node; }},
      {finite_volumes + "DISCRETISATIONS OF THE UNKNOWNS = 12",
       [](S s) { return s.schemes.velocity.elm == Discretisation::linear; }},
      {one_tracer + "TYPE OF ADVECTION = 1;5;14  SUPG OPTION = 1;1",
       [](S s) { return s.tracers.tracer_implicitation == 0.0 && s.schemes.depth.supg_option == SupgOption::none; }},
      // The depth is upwound by half an element under the wave equation unless the keyword says otherwise; the coupled
      // system takes it centred.
      {"", [](S s) { return s.schemes.depth.supg_option == SupgOption::classical; }},
      {"SUPG OPTION = 2", [](S s) { return s.schemes.depth.supg_option == SupgOption::modified; }},
      {coupled_system, [](S s) { return s.schemes.depth.supg_option == SupgOption::none; }},
      {coupled_system + "SUPG OPTION = 2;1", [](S s) { return s.schemes.depth.supg_option == SupgOption::classical; }},
      {one_tracer + "DENSITY EFFECTS = YES",
       [](S s) { return std::abs(s.forcing.water_density - 999.972 * (1 - 0.001792)) < 1e-10; }},
      {"TIDE-GENERATING FORCE = 1  SPHERICAL COORDINATES = 1\nSPATIAL PROJECTION TYPE = 2",
       [](S s) { return s.forcing.coriolis; }},
      {"TIME STEP = 30  DURATION = 100", [](S s) { return s.time.number_of_steps == 3; }},
      {"DURATION = 5  NUMBER OF TIME STEPS = 10", [](S s) { return s.time.number_of_steps == 10; }},
      {"FRICTION DATA = YES  LAW OF BOTTOM FRICTION = 3",
       [](S s) { return s.friction.friction_law == FrictionLaw::none && s.friction.active(); }},
      {"PRECONDITIONING = 6", [](S s) { return s.propagation.solver.precond_code == 15; }},
      {"PRECONDITIONING = 7", [](S s) { return s.propagation.solver.precond_code == 7; }},
      {coupled_system, [](S s) { return s.propagation.solver.precond_code == 2; }},
      {"COUPLING WITH = 'dunaris, ondrake'", [](S s) { return s.forcing.wave_driven_currents; }},
      {"LISTING VARIABLES = 'N,Z'", [](S s) { return s.output.private_array_count == 4; }},
      {coupled_system + "TYPE OF ADVECTION = 2;5",
       [](S s) {
         // The list gives types for the velocity and the depth only, and the tracers, left out,
         // come out with characteristics. Type 2 for the velocity needs the coupled system in
         // front: without it the same choice is refused.
         return s.schemes.velocity.advection_type == AdvectionScheme::supg &&
                s.schemes.tracers.advection_type == AdvectionScheme::characteristics;
       }},
      {"LIQUID BOUNDARY OPTIONS = 1;2;1", [](S s) { return s.boundaries.thompson_boundaries(); }},
      {"LIMIT VALUES = 0;5",
       [](S s) { return s.monitoring.limit_values[1] == 5 && s.monitoring.limit_values[7] == 1000; }},
      {"CONTROL SECTIONS = 1;8",
       [](S s) {
         // The steering file numbers the points from 1 and the settings from 0, so 1 and 8 become
         // 0 and 7.
         return s.monitoring.ctrlsc == std::vector{0, 7};
       }},
  };
  for (const auto& [statements, holds] : cases) EXPECT_TRUE(holds(read(statements))) << statements;
  // A number of processors that differs from the running one only brings a warning: the read
  // returns, and the message is looked for in the listing.
  read("NUMBER OF PROCESSORS = 4");
  EXPECT_TRUE(listing.contains("DIFFERENT NUMBER OF PARALLEL PROCESSORS"));
}

TEST_F(FlowSteering, SeveralProcessorsRuleOutSomeOptions) {
  // The processor words are shared by the whole program, so they are saved here and put back at
  // the end; otherwise the tests that follow would run as if on two processors.
  const ProcessorWords before = processor_words();
  set_processor_words({.nproc = 2});
  EXPECT_TRUE(stops_with("FOR WAF SCHEME", [&] { read(finite_volumes + "FINITE VOLUME SCHEME = 6"); }));
  // On a single processor the same preconditioning is accepted, as a row of the corrections above
  // shows.
  EXPECT_TRUE(stops_with("NO CROUT-TYPE", [&] { read("PRECONDITIONING = 7"); }));
  EXPECT_TRUE(stops_with("NO DIRECT SYSTEM SOLVER", [&] { read("SOLVER = 8"); }));
  // Unlike the three choices before it, this one is not refused: the reader falls back on the
  // ordinary product.
  EXPECT_EQ(read("MATRIX-VECTOR PRODUCT = 2").schemes.storage.product, ProductOption::ordinary);
  set_processor_words(before);
}

// Gives lists that are too short or must be divided, and checks how the reader completes them:
// three tracers with two names and two initial values, and two sources with six tracer values and
// one velocity.
TEST_F(FlowSteering, SharesListsAmongTracersAndSources) {
  const FlowSettings settings = read(two_sources + R"(NUMBER OF TRACERS = 3
NAMES OF THE TRACERS = 'Dye             KG/M3';'SALINITY'
INITIAL VALUES OF THE TRACERS = 7;8
VALUES OF THE TRACERS AT THE SOURCES = 1;2;3;4;5;6
VELOCITIES OF THE SOURCES ALONG X = 0.5)");
  // A name has 32 characters, 16 for the variable and 16 for its unit, padded with blanks. The
  // third tracer has no name in the list and gets one made from its number, with question marks
  // for the unit.
  EXPECT_EQ(settings.tracers.list[0].name, "Dye             KG/M3           ");
  EXPECT_EQ(settings.tracers.list[2].name, "TRACER 3        ??              ");
  // The last value given, 8, also serves the tracers after it.
  EXPECT_EQ(settings.tracers.list[2].initial_value, 8.0);
  // The tracer is found by its name, and its index counts from 0.
  EXPECT_EQ(settings.tracers.salinity_tracer, 1);
  // The values run through all tracers of one source before the next source: 1, 2, 3 belong to the
  // first and 4, 5, 6 to the second.
  EXPECT_EQ(settings.sources[1].tracer_values, (std::vector{4.0, 5.0, 6.0}));
  EXPECT_EQ(settings.sources[1].y, 40.0);
  // One velocity for two sources is allowed: the first source has it, the second has none, and the
  // listing says so. More velocities than sources are refused, as three for two in the table
  // above.
  EXPECT_TRUE(settings.sources[0].has_velocity && !settings.sources[1].has_velocity);
  EXPECT_TRUE(listing.contains("DIFFERENT NUMBERS OF VELOCITIES"));
}

TEST_F(FlowSteering, SelectsOnlyVariablesThatExist) {
  // The list mixes semicolons, commas and a blank as separators and small with capital letters.
  // Some of its entries ask for variables that this computation does not have, and these are
  // dropped without stopping the reading.
  const FlowSettings settings = read(one_tracer + estimation + coupled_system + R"(GRAPHIC VARIABLES = 'h;x,k p,A,T*'
FOURIER ANALYSIS PERIODS = 44714  ADDITIONAL VARIABLES = 'salt')");
  // Six names remain. The single Fourier period accounts for two of them, an amplitude and a
  // phase, and the additional variable comes last, its name padded to 32 characters like the
  // others.
  EXPECT_EQ(written_names(settings.output.variables),
            (std::vector<std::string>{"WATER DEPTH     M               ", "CV1                             ",
                                      "TRACER 1        ??              ", "AMPLI PERIOD  1 M               ",
                                      "PHASE PERIOD  1 DEGRES          ", "SALT                            "}));
  // The name under which a row is looked up in an input file is kept apart from the name written:
  // no drift is among the names above, yet the row still has it as input name.
  EXPECT_EQ(settings.output.variables[row_of(OutputRow::drift_x)].input_name, "DRIFT ALONG X   M               ");
  // Of the 26 rows with one letter, six need wind, pressure, k-epsilon or a tracer.
  EXPECT_EQ(written_names(read("GRAPHIC VARIABLES = *").output.variables).size(), 20u);
}

}  // namespace
}  // namespace quirval::test
