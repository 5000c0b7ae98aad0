#pragma once
// How a uniform volume load of an element (heat, charge) is shared over its
// nodes: the consistent shares w_i = (integral of N_i dV) / V, for every
// type. Equal shares are consistent only for tetrahedra and parallelepipeds:
// on a ring of bricks they misplace heat radially, and on quadratic elements
// they put far too much on the corners (a 20-node brick's corners carry -1/8
// of the load, not 1/20). The right-hand side and the heat reports both
// take their shares from here, so they agree.
#include <memory>
#include <vector>

namespace fem {
class Mesh;
class VolumeElement;
struct VolumeLoadShareTable;
}  // namespace fem

namespace matrix {

// One weight per node of the element's type, in the type's node order,
// summing to 1. Empty for an element without a type. An element whose
// volume cannot be integrated (missing nodes, no rule, zero volume) falls
// back to equal shares.
std::vector<double> volumeLoadWeights(const fem::VolumeElement& element);

// The same weights of an element of the mesh into w (room for
// fem::ShapeFunctions::MAX_NODES, the largest type); returns their count (0
// without a type).
// The shares of all the mesh's volume elements are integrated on first use
// and kept with the mesh, since the right-hand side and every heat report
// ask for them again; an element that is not the mesh's own (or whose type
// changed since) is integrated alone, with the same numbers.
int volumeLoadWeights(fem::Mesh* mesh, const fem::VolumeElement& element, double* w);

// volumeLoadWeights(mesh, element, w) for a walk over many elements of one
// mesh that does not change the mesh meanwhile: the mesh's table is looked
// up once, at the first element, rather than once per element.
class MeshVolumeLoadWeights {
 public:
  explicit MeshVolumeLoadWeights(fem::Mesh* mesh);
  ~MeshVolumeLoadWeights();
  int operator()(const fem::VolumeElement& element, double* w);

 private:
  fem::Mesh* mesh;
  std::shared_ptr<const fem::VolumeLoadShareTable> table;
};

// The mesh's table of shares gathered by the pass that integrates the
// element matrices, which forms every point's |det J| weight already: the
// shares then need no pass of their own. The pass goes over the elements in
// array order and, for each, takes shapeValues, adds N_i dV point by point
// in the rule's order into integrals, and hands them over with add; the
// shares come out bit for bit as the mesh's own integration gives them.
class VolumeLoadShareCollector {
 public:
  explicit VolumeLoadShareCollector(const std::vector<fem::VolumeElement>& elements);
  ~VolumeLoadShareCollector();
  VolumeLoadShareCollector(const VolumeLoadShareCollector&) = delete;
  VolumeLoadShareCollector& operator=(const VolumeLoadShareCollector&) = delete;

  // N_i at the points of the element's rule, point after point (n values
  // each), or null when its shares are not integrated but equal.
  const double* shapeValues(const fem::VolumeElement& element);
  // The next element's shares from its integrals (null where shapeValues
  // gave null) and its volume, the sum of its dV in the same order.
  void add(const fem::VolumeElement& element, const double* integrals, double volume);
  // Gives the table to the mesh as its shares once every element of the
  // mesh's own array is in; the mesh drops it when its elements change.
  void keepWith(fem::Mesh& mesh);

  struct State;  // the table under construction

 private:
  std::unique_ptr<State> state;
};

}  // namespace matrix
