#pragma once
// One film-coefficient port (an FEMH element of the network): what the
// coupled assembly and the result evaluation need of the conduction model on
// the port's faces.
#include <string>
#include <utility>
#include <vector>

namespace thermal_network {

struct FEMHSurfaceData {
  std::string portName;
  std::string surfaceGroupName;
  int circuitNodeId = -1;
  double h = 0.0;
  std::vector<int> equationIds;      // free finite-element unknowns on the faces, ascending
  std::vector<double> w;             // integral of each unknown's shape function over the faces
  // The n x n surface coupling, kept as its non-zero entries: a face couples
  // only its own nodes, so a port costs as much as its faces, not n^2.
  // Entries are ordered by row, then column, each position at most once;
  // row and column are positions in equationIds. A first-order face whose
  // shape-function integrals are all positive adds them on the diagonal
  // (lumped); any other face (second order: -A/12 at the corners of 8-node
  // quadrilaterals, 0 at those of flat 6-node triangles) adds its consistent
  // matrix, integral of N_i N_j dA: h * integral (T - T_c)^2 dA stays
  // positive semidefinite and the port to a fixed temperature is the film.
  struct MatrixEntry {
    int row = 0;
    int column = 0;
    double value = 0.0;
  };
  std::vector<MatrixEntry> M;
  // Empty or n: per unknown, its face-matrix columns of fixed-temperature
  // nodes times those temperatures (0 on lumped faces).
  std::vector<double> fixedCoupling;
  // Empty, or per unknown the sum of those columns: the part of its w that
  // couples to fixed temperatures, which reaches the right-hand side through
  // fixedCoupling rather than the diagonal. Given, it states that the
  // unknown's row of M plus this equals w (the shape functions sum to one),
  // and the assembly holds the record to it.
  std::vector<double> fixedColumnWeight;
  bool consistent = false;           // some face brought its consistent matrix
  double fixedCouplingSum = 0.0;     // integral of the fixed-temperature part of the field
  double area = 0.0;
  int faceCount = 0;
  int femNodeCount = 0;
  int fixedDofCount = 0;
  // The fixed-temperature nodes on the faces, ascending by id: the port
  // draws h * (its row of the face matrix times the temperatures -
  // weight * circuit temperature) from each of them directly, outside the
  // solved rows; on lumped faces the row is weight * temperature.
  struct FixedNode {
    int nodeId = 0;
    double weight = 0.0;  // integral of its shape function over the faces
    double temperature = 0.0;
    // The node's row of the face matrix over the free unknowns (equation
    // id, value; none on lumped faces) and over the fixed nodes, times
    // their temperatures; read when the port is consistent.
    std::vector<std::pair<int, double>> freeColumns;
    double fixedColumnProduct = 0.0;
  };
  std::vector<FixedNode> fixedNodes;
  struct Face {
    int elementId = 0;  // parent volume element
    int localFace = -1;
  };
  std::vector<Face> faces;
};

}  // namespace thermal_network
