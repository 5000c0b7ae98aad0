#pragma once
// The loads of a scalar run node by node: a total on a surface, volume
// sources, heat flux, the ambient part of film coefficients and the
// per-element volume heat density. The right-hand side takes the shares of
// its unknowns from here, and the heat reports take the shares of the
// fixed-temperature nodes from the same walk, so both see one load.
#include <functional>
#include <map>
#include <vector>

#include "assembly/SourceFaces.h"
#include "assembly/VolumeLoadWeights.h"

namespace fem {
class Mesh;
class Node;
class PotentialSource;
class VolumeElement;
}  // namespace fem

namespace matrix {

class NodalLoads {
 public:
  // Receives every share, whatever the node carries (unknown, given value or
  // nothing); the receiver decides what reaches it.
  using Sink = std::function<void(const fem::Node* node, double amount)>;
  // Every film face with a non-zero coefficient h: its n nodes and its
  // matrix M[i][j] = integral of N_i N_j dA (row-major n x n).
  using FilmFaceVisitor = std::function<void(double h, fem::Node* const* nodes, int n, const double* M)>;

  // logTotals: write the matched-face lines of heat-flux and film sources to
  // the check log (done once per run, by the right-hand side).
  NodalLoads(fem::Mesh* mesh, Sink sink, FilmFaceVisitor filmFaces = nullptr, bool logTotals = false);

  void addSource(const fem::PotentialSource& source);
  // Element id -> heat per unit volume; applied whenever it is not empty.
  void addVolumeHeatDensity(const std::map<int, double>& density);
  // The volume loads walk only the mesh's elements at these places of its
  // array, in the order given (null: every element, in array order). For a
  // receiver that takes the shares of some nodes only: the elements without
  // such a node would hand it nothing, and their weights need not be looked up.
  void walkOnly(const std::vector<std::size_t>* places);
  // The source faces (heat flux, films) are integrated only where one of
  // their nodes passes `wanted` (null: every face). For the same kind of
  // receiver: a face without such a node would hand it nothing. The totals
  // logged are then those of the faces integrated.
  using NodeFilter = std::function<bool(const fem::Node* node)>;
  void facesTouching(NodeFilter wanted);

 private:
  void addSurfaceTotal(const fem::PotentialSource& source);
  void addVolumeSource(const fem::PotentialSource& source);
  void addHeatFlux(const fem::PotentialSource& source);
  void addFilmCoefficient(const fem::PotentialSource& source);
  void shareVolumeLoad(const fem::VolumeElement& element, double Q);
  template <typename Visit>
  void forEachVolumeElement(Visit visit) const;

  fem::Mesh* mesh;
  Sink sink;
  FilmFaceVisitor filmFaces;
  bool logTotals;
  SourceFaces faces;
  // The mesh is not changed while its loads are walked: its load shares are
  // looked up once for all the elements.
  MeshVolumeLoadWeights weights;
  const std::vector<std::size_t>* volumePlaces = nullptr;
  NodeFilter faceWanted;
  bool skipFace(fem::Node* const* nodes, int n) const;
};

}  // namespace matrix
