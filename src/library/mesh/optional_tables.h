// The tables that only some meshes have: for the frontal product, for finite volumes, and for a subdomain.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "library/objects/vector.h"

namespace quirval {

/// The neighbours of every point, for the frontal product. Points are numbered by increasing count of neighbours.
struct FrontalTables {
  /// A neighbour, and where a matrix stored by segment holds the terms that couple it to the point.
  struct Link {
    int neighbour = 0;
    int term = 0;             ///< (point, neighbour) of a general matrix
    int transposed_term = 0;  ///< (neighbour, point)
    int segment = 0;          ///< the one term of a symmetric matrix
  };

  /// The points from `first` up to, but without, `end` all have `neighbours` neighbours.
  struct Run {
    int neighbours = 0;
    int first = 0;
    int end = 0;
  };

  std::vector<Run> limvoi;   ///< the runs that hold a point, in the order of the points
  std::vector<Link> iklem1;  ///< the links of each point in turn, in the order of their segments
};

/// The finite-volume cells, one around each point. The interface across a segment joins the centroids on its two sides,
/// or a centroid and the middle of a boundary side; end 0 and end 1 of a segment are those of `gloseg`.
struct DualCells {
  IntVector jmi;  ///< [segment]: the later of its triangles, or `no_element`
  Vector vnoin;   ///< (segment, 0 to 2): unit normal of the interface, from end 0 to end 1, then its length, m
  Vector airst;   ///< (segment, 0 or 1): area of the triangle between that end and the interface, m²
  Vector dthaut;  ///< [point]: area of the cell over the length of its interfaces, m
};

class MessageChannel;  // library/mesh/parallel/message_channel.h

inline constexpr int no_processor = -1;

/// How a subdomain meets the others.
struct ParallelTables {
  struct InterfacePoint {
    int point = 0;                    ///< its global number as read, its local one once the mesh is complete
    std::array<int, 9> processors{};  ///< the others that share it, then `no_processor`
  };

  /// What lies across the three sides of a triangle.
  struct Halo {
    std::array<int, 3> processor{no_processor, no_processor, no_processor};
    std::array<int, 3> element{-1, -1, -1};  ///< in that processor's numbering; negative if there is none
  };

  /// Which of the two segments at a boundary point lie in another subdomain.
  enum class BoundaryCut { none, next, previous, both };

  struct PointNeighbour {
    int lssend = no_processor;
    std::vector<int> nh_com;             ///< the points shared with it, in the order of `nachb`
    std::vector<double> busend, burecv;  ///< exchange buffers
  };

  struct SideNeighbour {
    struct Side {
      int element = 0;
      int side = 0;
    };
    int lssesg = no_processor;
    std::vector<Side> sides;  ///< the sides shared with it, in the order of the elements
    std::vector<int> nh_csg;  ///< their segments, sorted by the global numbers of their ends
  };

  std::vector<int> knolg;             ///< [point]: its number in the whole mesh
  std::vector<int> knogl;             ///< [point of the whole base]: its number here, or `no_point`
  std::vector<InterfacePoint> nachb;  ///< the interface points
  std::vector<int> indpu;             ///< [point]: its place in `nachb`, or `no_point`
  std::vector<Halo> ifapar;           ///< [triangle]
  std::vector<BoundaryCut> iseg;      ///< [boundary point]
  std::vector<double> xseg, yseg;     ///< [boundary point]: its neighbour on the boundary in the other subdomain
  Vector fac;                         ///< [point of `richest`]: its weight in sums, 1 / (subdomains that share it)

  mutable std::vector<PointNeighbour> neighbours;  ///< mutable for the buffers
  std::vector<SideNeighbour> side_neighbours;
  std::shared_ptr<MessageChannel> channel;
};

}  // namespace quirval
