#pragma once
// One film-coefficient port (an FEMH element of the network): what the
// coupled assembly and the result evaluation need of the conduction model on
// the port's faces.
#include <string>
#include <vector>

namespace thermal_network {

struct FEMHSurfaceData {
  std::string portName;
  std::string surfaceGroupName;
  int circuitNodeId = -1;
  double h = 0.0;
  std::vector<int> equationIds;      // free finite-element unknowns on the faces, ascending
  std::vector<double> w;             // integral of each unknown's shape function over the faces
  std::vector<double> M;             // n x n surface coupling, row-major
  std::vector<double> fixedCoupling;  // empty or n
  double fixedCouplingSum = 0.0;     // integral of the fixed-temperature part of the field
  double area = 0.0;
  int faceCount = 0;
  int femNodeCount = 0;
  int fixedDofCount = 0;
  // The fixed-temperature nodes on the faces, ascending by id: the port
  // draws h * weight * (temperature - circuit temperature) from each of
  // them directly, outside the solved rows.
  struct FixedNode {
    int nodeId = 0;
    double weight = 0.0;  // integral of its shape function over the faces
    double temperature = 0.0;
  };
  std::vector<FixedNode> fixedNodes;
};

}  // namespace thermal_network
