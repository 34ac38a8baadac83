// Three sub-domains side by side, each with a thread of its own, against what one domain would give.
#include <gtest/gtest.h>

#include <barrier>
#include <cmath>
#include <mutex>
#include <numeric>
#include <thread>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "frame/text/text_output.h"
#include "library/advection/particles/drogues.h"
#include "library/advection/tracing_basin.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

// The strips lie end to end along x, so rank r covers x from 10 r to 10 (r + 1) and the channel
// ends at 30.
constexpr int strips = 3;
constexpr double width = 10.0;

/// What the threads show each other. Only one runs at a time, since they share the listing.
struct Board {
  // Held by the thread that is running; it changes hands inside sync and when a thread ends.
  std::mutex turn;
  std::barrier<> barrier{strips};
  std::array<int, strips> values{};
  // These spans and pointers refer to memory of the sending thread, so they may be read only
  // between the two sync calls of one exchange.
  std::array<std::span<const int>, strips> counts{};
  std::array<std::span<const std::byte>, strips> bytes{};
  std::array<const RecordBlocks*, strips> blocks{};
};

// Stands in for message passing between processors. Each operation posts its data on the board,
// waits for the others, reads what they posted and waits again. All threads must make the same
// calls in the same order, because the barrier counts arrivals and cannot tell one operation from
// another.
class Thread : public Communicator {
 public:
  Thread(Board& board, int rank) : board_(board), rank_(rank) {}

  int nproc() const override { return strips; }
  int rank() const override { return rank_; }
  int sum(int value) override { return reduce(value, std::plus{}); }
  int max(int value) override {
    return reduce(value, [](int a, int b) { return std::max(a, b); });
  }
  void sync() override {
    // The turn is given up before waiting. A thread that kept it would stop the others from ever
    // reaching the barrier.
    board_.turn.unlock();
    board_.barrier.arrive_and_wait();
    board_.turn.lock();
  }
  void describe(RecordKind) override {}

  int exchange_counts(std::span<const int> sent, std::span<int> received) override {
    board_.counts[rank_] = sent;
    sync();
    // Reads the column of this rank: entry other becomes the number that rank other sends here.
    for (int other = 0; other < strips; ++other) received[other] = board_.counts[other][rank_];
    // Keeps the sender inside the call until the others have read its counts; returning earlier
    // could let the memory behind the span change.
    sync();
    return 0;
  }

  int exchange_records(RecordKind kind, std::span<const std::byte> sent, const RecordBlocks& sent_blocks,
                       std::span<std::byte> received, const RecordBlocks& blocks) override {
    // Indexed by the value of kind, so the order of the sizes must follow the order of the
    // enumerators. Counts and displacements are in records and are multiplied by this size to
    // address bytes.
    const std::size_t size =
        std::array{sizeof(CharacRecord), sizeof(OilCharacRecord), sizeof(AlgInfoRecord)}[static_cast<int>(kind)];
    board_.bytes[rank_] = sent;
    board_.blocks[rank_] = &sent_blocks;
    sync();
    for (int other = 0; other < strips; ++other)
      std::ranges::copy(
          board_.bytes[other].subspan(board_.blocks[other]->displs[rank_] * size, blocks.counts[other] * size),
          received.begin() + blocks.displs[other] * size);
    sync();
    return 0;
  }

 private:
  template <class Operation>
  int reduce(int value, Operation operation) {
    board_.values[rank_] = value;
    sync();
    // Starts from the first value instead of 0, so a maximum of negative numbers comes out right.
    // Each thread folds the same array in rank order and gets the same result.
    const int result = std::accumulate(board_.values.begin() + 1, board_.values.end(), board_.values[0], operation);
    // Without this second wait a fast thread could enter the next reduction and overwrite its
    // value before a slower one has read it.
    sync();
    return result;
  }

  Board& board_;
  int rank_;
};

/// An open channel of 30 m by 10 m, cut across.
std::vector<FeMesh> cut_channel() {
  std::vector<FeMesh> meshes;
  // All strips are built before any is linked, because linking searches the mesh of the neighbour.
  for (int rank = 0; rank < strips; ++rank) {
    meshes.push_back(rectangle_mesh({.nx = 5, .ny = 5, .dx = 2, .dy = 2, .x0 = rank * width, .jitter = 0.2},
                                    {.boundary_type = [](double, double) { return BoundaryType::free; }}));
    meshes.back().parallel.emplace().ifapar.resize(meshes.back().nelem);
  }
  for (int rank = 0; rank < strips; ++rank) {
    FeMesh& mesh = meshes[rank];
    for (int e = 0; e < mesh.nelem; ++e) {
      for (int side = 0; side < 3; ++side) {
        const int a = mesh.ikle(e, side), b = mesh.ikle(e, next_vertex(side));
        // A vertex on the left edge of the strip points to the previous rank, any other to the
        // next. For rank 1, x = 10 gives 0 and x = 20 gives 2.
        const int other = mesh.x[a] == rank * width ? rank - 1 : rank + 1;
        // Passes over sides with a neighbour in the same strip, sides that do not run along a cut,
        // and the two ends of the channel, where other would be -1 or 3.
        if (is_element(mesh.ifabor(e, side)) || mesh.x[a] != mesh.x[b] || other < 0 || other == strips) continue;
        mesh.ifabor(e, side) = interface_side;
        mesh.parallel->ifapar[e].processor[side] = other;
        // The middle of the side is looked up in the neighbouring mesh, away from the vertices,
        // where several triangles meet. The number stored is local to that mesh.
        mesh.parallel->ifapar[e].element[side] =
            find_triangle(TracingMesh(meshes[other]), mesh.x[a], (mesh.y[a] + mesh.y[b]) / 2).value().elt;
      }
    }
  }
  return meshes;
}

/// Returns the listing.
std::string on_each_processor(const std::function<void(Streamline&, const FeMesh&, int rank)>& work) {
  // Created before the threads and read after the inner block, whose end joins them, so the
  // returned text holds the output of all three.
  const ListingCapture listing;
  const std::vector<FeMesh> meshes = cut_channel();
  Board board;
  {
    std::vector<std::jthread> threads;
    threads.reserve(strips);
    for (int rank = 0; rank < strips; ++rank)
      threads.emplace_back([&, rank] {
        // Taken before the streamline is built, and held except while sync waits, so that set-up
        // and work also run one thread at a time.
        const std::lock_guard lock(board.turn);
        TracingContext context{.random = {}, .processors = std::make_unique<Thread>(board, rank)};
        Streamline streamline(meshes[rank], context);
        work(streamline, meshes[rank], rank);
      });
  }
  return listing.text();
}

Vector uniform(const FeMesh& mesh, double value) {
  return sample(mesh, Discretisation::linear, [value](double, double) { return value; });
}

TEST(Exchange, TracesCrossTwoInterfacesAndStoredFeetServeAgain) {
  on_each_processor([](Streamline& streamline, const FeMesh& mesh, int) {
    const Vector ramp = sample(mesh, Discretisation::linear, [](double x, double y) { return x + 100 * y; });
    Vector traced = ramp, again = ramp;
    std::vector<Foot> feet(mesh.npoin);
    // At 1 m/s for 23 s a point at x = 25 ends at x = 2, two strips away, unless it meets y = 0
    // first. The call also stores each foot for the second interpolation.
    streamline.scaract(TriangleTracing{.u = uniform(mesh, 1.0), .v = uniform(mesh, 0.1), .dt = 23.0},
                       MeshPoints(streamline.mesh()), {ramp, traced}, feet);
    streamline.post_interp({ramp, again}, feet);
    for (int i = 0; i < mesh.npoin; ++i) {
      const double time = std::min({23.0, mesh.x[i], mesh.y[i] / 0.1});
      // Each second takes 1 from x and 0.1 from y, which lowers x + 100 y by 1 + 10 = 11.
      EXPECT_NEAR(traced[i], ramp[i] - 11.0 * time, 1e-9);
      // Exact equality is intended: the stored feet must lead to the same weights and the same
      // vertex values as the trace itself.
      EXPECT_EQ(again[i], traced[i]);
    }
  });
}

TEST(Exchange, PeriodicTracesKeepTheirDirectionAndFrequency) {
  const std::string listing = on_each_processor([](Streamline& streamline, const FeMesh& mesh, int) {
    const std::vector<double> levels{0, 1, 2, 3, 4}, frequencies{1, 2, 3};
    // Four direction planes share five levels, the last of which closes the period and stands for
    // plane 0 again.
    const int npoin3 = 4 * mesh.npoin;
    const std::vector<double> u(3 * npoin3, 1.0), v(3 * npoin3), rate(3 * npoin3, 0.1);
    std::vector<double> field, result(npoin3);
    for (int i = 0; i < 3 * npoin3; ++i) {
      const int plane = i % npoin3 / mesh.npoin;
      field.push_back(std::pow(frequencies[i / npoin3], 2) * (1 + plane % 2));
    }
    const PrismTracing tracing{{.nplan = 4, .levels = levels, .frequencies = frequencies}, u, v, rate, rate, 13.0};
    // The points start on frequency index 2, which is frequency 3, so the backward trace moves
    // down through the lower planes.
    streamline.scaract(tracing, PrismPoints(streamline.mesh(), tracing, 2), CarriedField{field, result});
    for (int i = 0; i < npoin3; ++i) {
      // Both rates are 0.1, so direction and frequency shift alike until the path reaches x = 0.
      // After the full 13 s the shift is 1.3: plane 0 wraps to 2.7, where the direction factor is
      // 1.7, and the frequency falls to 1.7, giving 1.7 squared times 1.7 = 4.913.
      const double shift = 0.1 * std::min(13.0, mesh.x[i % mesh.npoin]);
      const int plane = i / mesh.npoin;
      // A power of the frequency is read exactly between frequency planes, a linear field between direction planes.
      EXPECT_NEAR(result[i], std::pow(3 - shift, 2) * (1 + std::abs(std::remainder(plane - shift, 2.0))), 1e-9);
    }
  });
  EXPECT_NE(listing.find("NUMBER OF SUB-ITERATIONS"), std::string::npos);
}

TEST(Exchange, FloatsChangeProcessorAndShareOneFile) {
  const ScratchDirectory directory;
  TextOutput file("Q2DFLO");
  on_each_processor([&](Streamline& streamline, const FeMesh& mesh, int rank) {
    Drogues drogues(streamline, {.drogue_capacity = 4}, &file);
    // Each processor offers all four floats and keeps those that lie in its own strip: three start
    // in strip 0 and one in strip 1.
    for (const int x : {1, 2, 9, 19}) drogues.floats().add_particle(x, Coordinates{x + 0.5, 4.5});
    drogues.derive({.u = uniform(mesh, 1.0), .v = uniform(mesh, 0.0), .dt = 12.0}, {1, 12.0});
    // After 12 m they are at 13.5, 14.5, 21.5 and 31.5. Two are now in strip 1 and one in strip 2,
    // while the last has left the channel at 30.
    EXPECT_EQ(drogues.floats().size(), (std::array{0, 2, 1}[rank]));
  });
  const std::string padding(29, ' ');
  EXPECT_TRUE(
      read_file("Q2DFLO").ends_with("I=   3, SOLUTIONTIME=     12.0000\n"
                                    "      2,     14.50000000,      4.50000000, 1" +
                                    padding +
                                    "\n"
                                    "      1,     13.50000000,      4.50000000, 1" +
                                    padding +
                                    "\n"
                                    "      9,     21.50000000,      4.50000000, 1" +
                                    padding + "\n"));
  // The directory may hold nothing but the shared file, so no processor may leave a file of its
  // own behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

TEST(Exchange, ADropPointBelongsToExactlyOneSubDomain) {
  const std::string listing = on_each_processor([](Streamline& streamline, const FeMesh&, int) {
    ParticleSet set(streamline, 2);
    // x = 10 lies on the cut and is found by both neighbours, while 31 is beyond the end. The
    // expectation runs in all three threads, so even a processor that does not contain the point
    // must stop.
    EXPECT_THROW(set.add_particle(1, Coordinates{10.0, 4.5}), Stop);
    EXPECT_THROW(set.add_particle(5, Coordinates{31.0, 4.5}), Stop);
  });
  EXPECT_NE(listing.find("PARTICLE IN 2 SUB-DOMAINS"), std::string::npos);
  EXPECT_NE(listing.find("PARTICLE 5 IN NONE OF THE SUB-DOMAINS"), std::string::npos);
}

TEST(Exchange, AnAlgaMovesAsIfThereWereNoInterface) {
  const auto follow = [](Streamline& streamline, const FeMesh& mesh) {
    const AlgaeSettings algae{.diameter = 0.05, .density = 1100.0, .time_step = 0.1};
    Drogues drogues(streamline, {.drogue_capacity = 1, .algae = algae}, nullptr);
    drogues.floats().add_particle(4, Coordinates{2.0, 5.0});
    const Vector u = uniform(mesh, 0.6), v = uniform(mesh, 0.0), small = uniform(mesh, 1e-4), h = uniform(mesh, 1.0);
    // 200 steps of 0.1 s at 0.6 m/s carry the alga about 12 m, from x = 2 across the cut at 10
    // into the strip of rank 1.
    for (int step = 1; step <= 200; ++step) {
      streamline.context().random = {};  // the same noise whichever processor draws it
      drogues.derive({.u = u, .v = v, .dt = 0.1, .ak = &small, .ep = &small, .h = &h}, {step});
    }
    return std::move(drogues.floats().particles);
  };
  // One undivided domain supplies the reference, run through the same function with the same
  // noise.
  TracingBasin whole({});
  const std::vector<Particle> expected = follow(whole.streamline, whole.mesh);
  on_each_processor([&](Streamline& streamline, const FeMesh& mesh, int rank) {
    const std::vector<Particle> algae = follow(streamline, mesh);
    ASSERT_EQ(algae.size(), rank == 1 ? 1U : 0U);
    if (rank != 1) return;
    // The variances of a step are small differences, which magnify the round-off of the interpolation: two meshes of
    // one domain already differ by almost 1e-6 m.
    EXPECT_NEAR(algae[0].position.x, expected[0].position.x, 1e-5);
    // The history is state built up over earlier steps, so it matches only if it travels with the
    // particle. It is compared as a ratio to make the tolerance relative.
    EXPECT_NEAR(algae[0].alga->history[0].tail_modes[5] / expected[0].alga->history[0].tail_modes[5], 1.0, 1e-4);
  });
}

TEST(Exchange, OilTravelsWithItsComponents) {
  on_each_processor([](Streamline& streamline, const FeMesh&, int rank) {
    const double r = rank;
    // The first particle names its own rank as destination and must stay; the second names the
    // next strip, wrapping from rank 2 to 0. Its values depend on the rank, so the receiver can
    // tell who sent them.
    std::vector<OilParticle> spill{{.tag = 10, .foot = {.elt = 0, .isub = rank}},
                                   {.state = OilState::stranded,
                                    .strand_step = 7,
                                    .tag = rank,
                                    .foot = {.shp = {1, 0, 0}, .elt = 3, .isub = (rank + 1) % strips},
                                    .mass = 5 + r,
                                    .area = 2.0,
                                    .ins = {{0, r, 400}},
                                    .sol = {{1, 2, 3}, {4, 3, 350 + r}}}};
    Migration().send_oil_particles(spill, {2, 1, 2}, streamline.mesh(), *streamline.context().processors);
    // Removes the particle that stayed, which leaves the guest as the single entry to inspect.
    del_oil_particle(spill, 10);
    ASSERT_EQ(spill.size(), 1U);
    const OilParticle& guest = spill[0];
    const int sender = (rank + strips - 1) % strips;
    EXPECT_EQ(std::tuple(guest.tag, guest.state, guest.strand_step, guest.foot.isub, guest.mass, guest.area),
              std::tuple(sender, OilState::stranded, 7, rank, 5.0 + sender, 2.0));
    EXPECT_EQ(std::tuple(guest.ins.at(0).mass, guest.sol.at(1).solubility, guest.sol[1].boiling_t),
              std::tuple(1.0 * sender, 4.0, 350.0 + sender));
    // No position was given to the particle before it was sent. The receiver must derive it from
    // the foot, whose weights {1, 0, 0} select the first vertex of triangle 3 in its own mesh.
    EXPECT_EQ(guest.position.x, streamline.mesh().cell(3).x[0]);
  });
}

TEST(Exchange, WithoutATransportSeveralProcessorsStopTheRun) {
  TracingBasin basin({.cells = 2});
  const Vector one = basin.uniform(1.0);
  TracedPoints points = basin.points({{50.0, 50.0}});
  // Declares two processors while the basin keeps its default communicator, so the first global
  // sum has to stop the run.
  set_processor_words({.nproc = 2});
  EXPECT_TRUE(stops_with("P_ISUM", [&] { basin.streamline.scaract({.u = one, .v = one, .dt = 1.0}, points); }));
  // The setting outlives this test, so it is put back for those that run later in the same
  // process.
  set_processor_words({});
}

}  // namespace
}  // namespace quirval::test
