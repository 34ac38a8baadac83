/*
 * Checks the exchange between subdomains within a single process. A fixture builds the tables of
 * one processor around a unit square, and a channel in place of real messages keeps what is sent
 * and answers with values known beforehand. The parcom functions pack their values, send them
 * through that channel and combine the answers into the vector, so both the messages and the
 * results can be compared with hand-worked numbers.
 */
#include "library/mesh/interfaces.h"

#include <map>
#include <numeric>

#include "library/mesh/parallel/message_channel.h"
#include "library/mesh/parallel/parallel_setup.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {
namespace {

using Values = std::vector<double>;

/// Keeps what is sent. Every value that comes from a processor is minus its rank.
struct RecordingChannel : MessageChannel {
  // The buffer is filled at once, so the waits have nothing to do.
  void post_receive(std::span<double> buffer, int source, int) override { std::ranges::fill(buffer, -source); }
  void post_send(std::span<const double> buffer, int destination, int tag) override {
    // The values are copied, so a later reuse of the send buffer cannot alter the record.
    sent[destination].emplace_back(buffer.begin(), buffer.end());
    last_tag = tag;
  }
  void wait_for_receive(int) override {}
  void wait_for_sends() override {}

  std::map<int, std::vector<Values>> sent;
  int last_tag = 0;
};

/// Processor 2 of 4 holds one square. It shares point 1 with processors 3 and 1, point 3 with 3, point 0 with 0, and
/// segment 1 with 3.
class Subdomain : public testing::Test {
 protected:
  // The processor words are not part of the fixture's mesh, so they have to be put back for the
  // tests that follow.
  ~Subdomain() override { parallel_init(); }

  // The mesh is built before the processor words are set. The interface points are given by global
  // number, so global_to_local_numbering must run before parini, and nh_csg is filled in last
  // because parini makes the side neighbour that holds it.
  void split(const MeshRecipe& recipe = {}) {
    mesh = rectangle_mesh({.nx = 1, .ny = 1}, recipe);
    set_processor_words({.nproc = 4, .ipid = 2, .nptir = 3});
    ParallelTables& tables = mesh.parallel.emplace();
    tables.knolg = {10, 11, 20, 21};
    for (const auto& [point, first, second] : {std::array{21, 3, -1}, {11, 3, 1}, {10, 0, -1}})
      tables.nachb.push_back({point, {first, second, -1, -1, -1, -1, -1, -1, -1}});
    tables.ifapar.resize(2);
    tables.ifapar[0].processor[1] = 3;
    tables.channel = channel;
    global_to_local_numbering(mesh);
    parini(mesh);
    tables.side_neighbours.at(0).nh_csg = {1};
  }

  /// 1, 2, 3 and so on.
  Vector counting(Discretisation elm) const {
    Vector x = allvec("X", elm, mesh.disc_table);
    std::iota(x.begin(), x.end(), 1.0);
    return x;
  }

  std::shared_ptr<RecordingChannel> channel = std::make_shared<RecordingChannel>();
  FeMesh mesh;
};

TEST_F(Subdomain, KnowsItsNeighboursAndWeights) {
  split();
  const ParallelTables& tables = *mesh.parallel;
  std::vector<int> ranks;
  for (const auto& neighbour : tables.neighbours) ranks.push_back(neighbour.lssend);
  EXPECT_EQ(ranks, (std::vector{3, 1, 0}));
  EXPECT_EQ(tables.neighbours[0].nh_com, (std::vector{3, 1}));
  // indpu gives the row of each point in nachb, and no_point for point 2, which is not shared.
  EXPECT_EQ(tables.indpu, (std::vector{2, 1, no_point, 0}));
  // Each weight is one over the number of processors that hold the point: point 1 is on three of
  // them, hence 1/3.
  EXPECT_EQ(Values(tables.fac.begin(), tables.fac.end()), (Values{0.5, 1.0 / 3, 1, 0.5}));
  EXPECT_EQ(tables.side_neighbours[0].sides.at(0).side, 1);

  // A neighbour across a side that shares no point is a contradiction and must stop.
  mesh.parallel->nachb.clear();
  EXPECT_TRUE(stops_with("NB_NEIGHB_SEG= 1", [&] { parini(mesh); }));

  parallel_init();
  split({.elm = Discretisation::prism, .nplan = 3});
  const Values plane{0.5, 1.0 / 3, 1, 0.5};
  Values planes;
  for (int k = 0; k < 3; ++k) planes.insert(planes.end(), plane.begin(), plane.end());
  EXPECT_EQ(Values(mesh.parallel->fac.begin(), mesh.parallel->fac.end()), planes);
}

TEST_F(Subdomain, CombinesByTheMode) {
  split({.elm = Discretisation::quadratic});
  // Values 0 to 3 belong to points and 4 to 8 to segments. In the sum, point 1 becomes 2 - 3 - 1 =
  // -2 and segment 1, at index 5, becomes 6 - 3 = 3.
  const std::pair<InterfaceMode, Values> cases[] = {{InterfaceMode::sum, {1, -2, 3, 1, 5, 3, 7, 8, 9}},
                                                    {InterfaceMode::largest_magnitude, {1, -3, 3, 4, 5, 6, 7, 8, 9}},
                                                    {InterfaceMode::maximum, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                                                    {InterfaceMode::minimum, {0, -3, 3, -3, 5, -3, 7, 8, 9}}};
  for (const auto& [mode, expected] : cases) {
    Vector x = counting(Discretisation::quadratic);
    parcom(x, mode, mesh);
    EXPECT_EQ(Values(x.begin(), x.end()), expected);
    EXPECT_EQ(channel->sent[1].back(), Values{2}) << "the value from before the exchange";
  }
  // Tags start at 5001. Four calls, each with one exchange for points and one for segments, use
  // eight of them.
  EXPECT_EQ(channel->last_tag, 5008);

  // Boundary order is points 0, 1, 3, 2, so the third value is the one of point 3: 4 - 3 = 1.
  Values on_boundary{1, 2, 4, 3};
  parcom_boundary(on_boundary, InterfaceMode::sum, mesh);
  EXPECT_EQ(on_boundary, (Values{1, -2, 1, 3}));
}

TEST_F(Subdomain, SendsAllPlanesAndVectorsTogether) {
  split({.elm = Discretisation::prism, .nplan = 2});
  Vector x = counting(Discretisation::prism), y = x;
  y.fill(0.5);
  Block pair("PAIR", {&x, &y}), four("FOUR", {&x, &y, &x, &y});
  parcom(pair, InterfaceMode::sum, mesh);
  // One message holds, plane by plane, points 3 and 1, with the values of both vectors side by
  // side.
  EXPECT_EQ(channel->sent[3], (std::vector<Values>{{4, 0.5, 2, 0.5, 8, 0.5, 6, 0.5}}));
  EXPECT_TRUE(stops_with("NO MORE THAN 3 VECTORS", [&] { parcom(four, InterfaceMode::sum, mesh); }));

  // Two planes of 5 sides, 4 verticals, and two runs of 5 diagonals.
  channel->sent.clear();
  Values segments(24);
  std::iota(segments.begin(), segments.end(), 0.0);
  parcom2_seg({segments}, InterfaceMode::sum, mesh, {2, Discretisation::prism});
  // Shared segment 1 is found at 1 and 5 + 1 in the planes and at 14 + 1 and 19 + 1 among the
  // diagonals. The verticals start at 10 and follow the shared points 3 and 1.
  EXPECT_EQ(channel->sent[3], (std::vector<Values>{{1}, {6}, {13, 11}, {15, 20}}));
  EXPECT_TRUE(stops_with("PARCOM2_SEG: 31", [&] {
    parcom2_seg({segments}, InterfaceMode::sum, mesh, {2, Discretisation::tetrahedron});
  }));
}

TEST(MessageChannel, TagsGoRound) {
  MessageChannel channel;
  // There are 995000 tags from 5001 to 1000000; the loop uses all but the last.
  for (int exchange = 1; exchange < 995000; ++exchange) channel.next_tag();
  EXPECT_EQ(channel.next_tag(), 1000000);
  EXPECT_EQ(channel.next_tag(), 5001);
}

}  // namespace
}  // namespace quirval::test
