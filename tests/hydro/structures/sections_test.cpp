/*
 * Sends a uniform eastward flow through a small channel and checks the discharges, volumes,
 * listing and output file that SectionDischarges gives for it. Options and flow fields are set
 * first; building the object then reads the sections and stops the run on bad ones. A call of
 * flusec_quirval2d measures the flow over a step whose length is its second argument. Points in
 * the section files count from 1, five to a row, starting at (0, 0).
 */
#include <gtest/gtest.h>

#include "hydro/monitoring/section_discharges.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

using namespace hydro;

/// A channel of 5 × 3 points, 20 m wide, that carries 2 m of water eastwards at 1.5 m/s: 60 m³/s.
class Sections : public testing::Test {
 protected:
  Sections() {
    state.flow.h.fill(2.0);
    state.flow.hprop.fill(2.0);
    state.flow.u.fill(1.5);
    state.clock.step_listed = true;
  }

  void open(FlowFile slot, const std::string& name, FileAction action) {
    files[slot] = open_file(name, action);
    files[slot].file_path = name;
  }
  SectionDischarges from_file(const std::string& text) {
    write_file("Q2DSEC", "title\n" + text);
    open(FlowFile::q2dsec, "Q2DSEC", FileAction::read);
    return {settings, files, mesh};
  }

  // Members are destroyed in reverse order, so the directory outlives the files opened in it. The
  // state is built from the settings and the mesh and has to stay below both.
  ScratchDirectory directory;
  ListingCapture listing;
  FeMesh mesh = rectangle_mesh({.nx = 4, .ny = 2, .dx = 10.0, .dy = 10.0, .jitter = 0.15});
  FlowSettings settings;
  FlowFiles files{"QUIRVAL2D", flow_file_slots};
  FlowState state = allocate_flow_state(settings, mesh);
};

TEST_F(Sections, UniformFlowGivesItsDischargeInEveryMode) {
  // Southwards across the middle, northwards across it, and southwards along the inlet.
  const char* modes[] = {"3 -1\na\n13 3\nb\n3 13\nc\n11 1\n", "3 0\na\n21 22 19 -1\nb\n20 0 20 20\nc\n0 20 0 0\n",
                         "3 1\na\n2\n13 8\n8 3\nb\n2\n3 8\n8 13\nc\n2\n11 6\n6 1\n"};
  for (const bool compatible : {false, true}) {
    settings.monitoring.section_flux_masks = compatible;
    for (const char* text : modes) {
      SectionDischarges sections = from_file(text);
      sections.flusec_quirval2d(state, 2.0);
      EXPECT_NEAR(sections.flow(0).discharge, 60.0, 1e-12) << compatible << text;
      EXPECT_NEAR(sections.flow(1).discharge, -60.0, 1e-12) << compatible << text;
      EXPECT_NEAR(sections.flow(2).discharge, 60.0, 1e-12) << compatible << text;
    }
  }
}

// The first step is not listed, yet its 60 · 2 = 120 m³ must count because section_fluxes_always
// is set. The second carries 2 · (-0.5) · 20 = -20 m³/s, so -40 m³. ctrlsc holds indices from 0,
// listed as points 13 and 3.
TEST_F(Sections, VolumesCountEveryStepEachWay) {
  settings.monitoring.ctrlsc = {12, 2};
  settings.monitoring.section_fluxes_always = true;
  SectionDischarges sections(settings, files, mesh);
  state.clock.step_listed = false;
  sections.flusec_quirval2d(state, 2.0);
  state.clock.step_listed = true;
  state.flow.u.fill(-0.5);
  sections.flusec_quirval2d(state, 2.0);
  EXPECT_EQ(listing.text(),
            "\n CONTROL SECTION NUMBER  1 (BETWEEN POINTS    13 AND     3)\n\n"
            "     DISCHARGE:    -20.00000    \n"
            "     NEGATIVE VOLUME THROUGH THE SECTION:    -40.00000    \n"
            "     POSITIVE VOLUME THROUGH THE SECTION:     120.0000    \n");
}

TEST_F(Sections, OutputFileHoldsFourValuesToALine) {
  settings.output.study_title = "CANAL  ";
  open(FlowFile::q2dseo, "Q2DSEO", FileAction::write);
  // A power of two, so the last column prints exactly: from point 1 to 2 the flow is 2 ·
  // 0.0009765625 · 10 = 0.01953125.
  state.flow.v.fill(0.0009765625);
  from_file("4 -1\n'in let'\n11 1\nb\n1 11\nc\n15 5\nd\n1 2\n").flusec_quirval2d(state, 0.0);
  files[FlowFile::q2dseo].close();
  EXPECT_EQ(read_file("Q2DSEO"),
            " TITLE = \"FLUXES FOR CANAL\"\n VARIABLES = TIME in let b c d\n"
            "   0.0000000000000       60.000000000000      -60.000000000000       60.000000000000    \n"
            "  1.95312500000000E-02\n");
}

// In turn: ends that coincide, a point beyond the 15, points two rows apart, an edge starting at 7
// where the last one ended at 8, and two sections announced but one given.
TEST_F(Sections, BadSectionsStopTheRun) {
  const std::pair<const char*, const char*> cases[] = {{"1 -1\na\n3 3\n", "FLUSEC_QUIRVAL2D : ALGORITHM FAILED"},
                                                       {"1 -1\na\n3 16\n", "POINT 16 IS NOT IN THE MESH"},
                                                       {"1 1\na\n1\n3 13\n", "NOT AN EDGE"},
                                                       {"1 1\na\n2\n3 8\n7 12\n", "DOES NOT CONTINUE"},
                                                       {"2 -1\na\n3 13\n", "Q2DSEC"}};
  for (const auto& row : cases) EXPECT_TRUE(stops_with(row.second, [&] { from_file(row.first); }));
}

}  // namespace
}  // namespace quirval::test
