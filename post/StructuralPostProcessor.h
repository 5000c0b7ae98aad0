#pragma once
// Node displacements of a structural solution and, for plane models, the
// plane stress state at the centre of every plane element with its von
// Mises equivalent; the summary lines and the displacement result files.
#include <vector>

namespace fem {
class Mesh;
class Node;
}  // namespace fem

namespace post {

class StructuralPostProcessor {
 public:
  struct NodeDisplacement {
    int nodeId = 0;
    double ux = 0.0, uy = 0.0, uz = 0.0;
    double magnitude = 0.0;
  };
  struct ElementStress {
    int elementId = 0;
    double sxx = 0.0, syy = 0.0, szz = 0.0, txy = 0.0;
    double vonMises = 0.0;
  };

  // False for a null mesh, a mesh without nodes, or no node at all.
  bool compute(fem::Mesh* mesh, const std::vector<double>& solution);
  // Component by component: the unknown's scale times its solution entry
  // (0 when the equation lies outside the vector), else the given value,
  // else 0.
  static void resolveNodeDisplacement(const fem::Node* node, const std::vector<double>& solution, double& ux,
                                      double& uy, double& uz);
  void printSummaryToOutput() const;
  bool writeVtkDisplacementFile(const char* path, fem::Mesh* mesh) const;
  bool writeOrmelDisplacementFile(const char* path, int step, double time) const;
  bool writeFemapDisplacementFile(const char* path, int step, double time) const;

  const std::vector<NodeDisplacement>& nodeDisplacements() const { return nodes_; }
  const std::vector<ElementStress>& elementStresses() const { return stresses_; }

 private:
  std::vector<NodeDisplacement> nodes_;
  std::vector<ElementStress> stresses_;
};

// Sums the applied loads by kind (nodal, traction, pressure, centrifugal),
// their total and the reaction estimate, and counts the fixed components;
// writes "quantity,fx,fy,fz" rows to `path`. False when nothing was written.
bool writeStructuralLoadBalanceCsv(const char* path, fem::Mesh* mesh);

}  // namespace post
