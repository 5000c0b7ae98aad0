#pragma once
// Harmonic tooth forces (radial and tangential, per frequency) spread over
// the boundary of each tooth in the structural mesh and summed into complex
// reduced force vectors.
#include <complex>
#include <map>

namespace fem {
class Mesh;
class Node;
}  // namespace fem

namespace motor_nvh {

struct ComplexForce2 {
  std::complex<double> fx;
  std::complex<double> fy;
};

struct NodeLoad {
  fem::Node* node = nullptr;
  std::complex<double> fx;
  std::complex<double> fy;
  double weight = 0.0;
};

// Adds a share of a force to the node's load; nothing for a null node.
void addLoad(std::map<int, NodeLoad>& loads, fem::Node* node, const ComplexForce2& force, double weight);

// True when switched off or when at least one force record was mapped.
bool runConfiguredToothForceMapping(fem::Mesh* mesh);

}  // namespace motor_nvh
