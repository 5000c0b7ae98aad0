/*
 * Collects the free boundary of a mesh and keeps the pieces that touch a wanted node. With volume
 * elements present, the unpaired faces found by boundary_face_detail are copied into pieces;
 * otherwise corner-to-corner edges are counted over the surface elements and those used once
 * become pieces. In both paths the node filter runs on a finished node list, after the whole mesh
 * has been searched, so a small set of wanted nodes does not shorten that search. The edge records
 * point into the mesh's element array, which must stay put during the call.
 */
#include "core/mesh/BoundaryPieces.h"

#include <cmath>
#include <algorithm>
#include <map>
#include <utility>

#include "core/elements/SurfaceElementType.h"
#include "core/mesh/BoundaryFaceDetail.h"
#include "core/mesh/ElementSet.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/Node.h"

namespace fem {

namespace {

bool holdsAny(const std::vector<int>& ids, const std::set<int>& wanted) {
  for (int id : ids)
    if (wanted.count(id) != 0) return true;
  return false;
}

void normalise(double* v) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero, infinite or NaN length gives the zero vector, so a degenerate piece never carries NaN
  // into its normal.
  for (int c = 0; c < 3; ++c) v[c] = length > 0.0 && std::isfinite(length) ? v[c] / length : 0.0;
}

std::vector<BoundaryPiece> volumeFacesHolding(fem::Mesh& mesh, const std::set<int>& nodeIds) {
  namespace detail = fem::boundary_face_detail;
  std::vector<BoundaryPiece> pieces;
  for (const detail::VolumeFaceSlot& slot : detail::unpairedVolumeFaces(&mesh)) {
    const detail::VolumeFaceReference face = detail::describeVolumeFaceReference(&mesh, slot);
    if (!holdsAny(face.node_ids, nodeIds)) continue;
    BoundaryPiece piece;
    piece.element_id = face.element_id;
    piece.node_ids = face.node_ids;
    for (int c = 0; c < 3; ++c) {
      piece.centroid[c] = face.centroid[c];
      piece.normal[c] = face.normal[c];
    }
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// One edge of a surface element: its element, its two corners' positions
// in the element and how many elements share it.
struct EdgeUse {
  const fem::SurfaceElement* element = nullptr;
  int a = 0, b = 0;
  int count = 0;
};

// The nodes of the element beyond its corners that lie on the edge from
// corner a to corner b: their local coordinates are the corners' midpoint
// (the catalogue lists mid-side nodes in its own edge order).
std::vector<const fem::Node*> edgeNodes(const fem::SurfaceElement& element, const fem::SurfaceElementType& type,
                                         int a, int b) {
  // The corners come first and are not tested for null here: usable() has already vouched for
  // them.
  std::vector<const fem::Node*> nodes = {element.nodes[static_cast<std::size_t>(a)],
                                         element.nodes[static_cast<std::size_t>(b)]};
  const double* local = type.nodeLocalCoordinates;
  if (local == nullptr) return nodes;
  // Local coordinates are stored in pairs, two per node. Corners at (-1, -1) and (1, -1) give the
  // midpoint (0, -1), and only a node listed there belongs to this edge.
  const double mid[2] = {0.5 * (local[2 * a] + local[2 * b]), 0.5 * (local[2 * a + 1] + local[2 * b + 1])};
  for (int m = type.no_vertices; m < type.no_nodes; ++m) {
    const fem::Node* node = element.nodes[static_cast<std::size_t>(m)];
    // The null test is needed because usable() checks the corners only; a missing mid-side node is
    // left out of the piece.
    if (node != nullptr && std::fabs(local[2 * m] - mid[0]) < 1e-12 && std::fabs(local[2 * m + 1] - mid[1]) < 1e-12)
      nodes.push_back(node);
  }
  return nodes;
}

// The edge's direction crossed with the element's normal (Newell's, from
// its corners): the direction in the element's plane across the edge.
BoundaryPiece describeEdge(const EdgeUse& use) {
  const fem::SurfaceElement& element = *use.element;
  const fem::SurfaceElementType& type = *element.surfaceType();
  BoundaryPiece piece;
  piece.element_id = element.id;
  piece.edge = true;
  const std::vector<const fem::Node*> nodes = edgeNodes(element, type, use.a, use.b);
  // The centroid is the plain mean of the nodes found, so with a mid-side node each of the three
  // weighs one third.
  for (const fem::Node* node : nodes) {
    piece.node_ids.push_back(node->id);
    piece.centroid[0] += node->x / static_cast<double>(nodes.size());
    piece.centroid[1] += node->y / static_cast<double>(nodes.size());
    piece.centroid[2] += node->z / static_cast<double>(nodes.size());
  }
  // Summing over all corners gives a normal of twice the element's area and tolerates a repeated
  // corner, whose side adds zero. The unit square (0,0), (1,0), (1,1), (0,1) at z = 0 gives (0, 0,
  // 2).
  double plane[3] = {0.0, 0.0, 0.0};
  for (int k = 0; k < type.no_vertices; ++k) {
    const fem::Node& p = *element.nodes[static_cast<std::size_t>(k)];
    const fem::Node& q = *element.nodes[static_cast<std::size_t>((k + 1) % type.no_vertices)];
    plane[0] += (p.y - q.y) * (p.z + q.z);
    plane[1] += (p.z - q.z) * (p.x + q.x);
    plane[2] += (p.x - q.x) * (p.y + q.y);
  }
  const fem::Node& p = *element.nodes[static_cast<std::size_t>(use.a)];
  const fem::Node& q = *element.nodes[static_cast<std::size_t>(use.b)];
  // The direction must run from a to b in the element's corner order for the cross product to
  // point out of the element. In the unit square the edge (0,0) to (1,0) gives (0, -2, 0),
  // normalised to (0, -1, 0). Reversing the numbering flips both factors and leaves the result as
  // it is.
  const double d[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
  piece.normal[0] = d[1] * plane[2] - d[2] * plane[1];
  piece.normal[1] = d[2] * plane[0] - d[0] * plane[2];
  piece.normal[2] = d[0] * plane[1] - d[1] * plane[0];
  normalise(piece.normal);
  return piece;
}

bool usable(const fem::SurfaceElement& element) {
  const fem::SurfaceElementType* type = element.surfaceType();
  // The node count is compared first, so that the loop below and edgeNodes() can index up to the
  // type's count.
  if (type == nullptr || type->no_vertices < 3 || element.no_nodes() < type->no_nodes) return false;
  for (int k = 0; k < type->no_vertices; ++k)
    if (element.nodes[static_cast<std::size_t>(k)] == nullptr) return false;
  return true;
}

std::vector<BoundaryPiece> surfaceEdgesHolding(fem::Mesh& mesh, const std::set<int>& nodeIds) {
  std::map<std::pair<int, int>, EdgeUse> edges;
  std::vector<std::pair<int, int>> order;  // first use of each edge, in element order
  for (const fem::SurfaceElement& element : mesh.elementSet->surfaceElements) {
    if (!usable(element)) continue;
    const int corners = element.surfaceType()->no_vertices;
    for (int a = 0; a < corners; ++a) {
      const int b = (a + 1) % corners;
      const int ia = element.nodes[static_cast<std::size_t>(a)]->id;
      const int ib = element.nodes[static_cast<std::size_t>(b)]->id;
      if (ia == ib) continue;  // the collapsed side of a triangle written as a quadrilateral
      // Neighbours usually walk a shared edge in opposite directions; sorting the ids makes 7 to 3
      // and 3 to 7 the same key (3, 7).
      const std::pair<int, int> key(std::min(ia, ib), std::max(ia, ib));
      EdgeUse& use = edges[key];
      // Only the first user is recorded, which is enough because an edge is described only when it
      // has no second one.
      if (use.count++ == 0) {
        use.element = &element;
        use.a = a;
        use.b = b;
        order.push_back(key);
      }
    }
  }
  std::vector<BoundaryPiece> pieces;
  for (const std::pair<int, int>& key : order) {
    const EdgeUse& use = edges[key];
    // A count of 2 is an interior edge; 3 or more, where several sheets meet, is not free either.
    if (use.count != 1) continue;
    BoundaryPiece piece = describeEdge(use);
    // Tested after the description, so that an edge whose mid-side node alone is wanted is kept
    // too.
    if (holdsAny(piece.node_ids, nodeIds)) pieces.push_back(std::move(piece));
  }
  return pieces;
}

}  // namespace

std::vector<BoundaryPiece> boundaryPiecesHolding(fem::Mesh& mesh, const std::set<int>& nodeIds) {
  if (!mesh.elementSet || !mesh.nodeSet || mesh.nodeSet->nodes == nullptr) return {};
  if (!mesh.elementSet->volumeElements.empty()) return volumeFacesHolding(mesh, nodeIds);
  return surfaceEdgesHolding(mesh, nodeIds);
}

}  // namespace fem
