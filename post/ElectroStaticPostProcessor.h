#pragma once
// Field post-processing of the scalar analyses (electrostatic potential or
// temperature): node values, the element field E = -grad(phi) as the
// Gauss-weighted mean over the element, its energy density (electrostatic:
// its share 1/2 v^T K_e v of the solved system's stored energy over its
// volume; thermal: 1/2 k |grad T|^2), the
// node field averaged over the adjacent elements, and one total per
// potential source. The writers print these lists as VTK, ORMEL or FEMAP
// result files, a total result text file and an output-log table.
#include <cstddef>
#include <vector>

#include "thermal_network/ElementScalarGradient.h"

namespace fem {
class Mesh;
class Node;
class PotentialSource;
class PotentialSourceSet;
class VolumeElement;
}  // namespace fem

namespace post {

class ElectroStaticPostProcessor {
 public:
  struct ElementFieldResult {
    int elementId = 0;
    // How the mean gradient was taken (Degenerate: it is zero).
    thermal_network::GradientRule gradientRule = thermal_network::GradientRule::GaussMean;
    double fieldX = 0.0;
    double fieldY = 0.0;
    double fieldZ = 0.0;
    double fieldAbs = 0.0;
    double energyDensity = 0.0;
  };

  struct NodeFieldResult {
    int nodeId = 0;
    double potential = 0.0;
    double fieldX = 0.0;
    double fieldY = 0.0;
    double fieldZ = 0.0;
    double fieldAbs = 0.0;
  };

  struct SourceTotal {
    int sourceId = 0;
    double givenValue = 0.0;
    double sourceValue = 0.0;
  };

  ElectroStaticPostProcessor() = default;

  // Fills the element and node lists from the mesh and the solution (entry
  // e-1 holds unknown e), then the source totals from the run's source set.
  // False, with empty element and node lists, for an unusable mesh.
  bool compute(fem::Mesh* mesh, const std::vector<double>& solution);

  // The node's scalar: scale x solution[e-1] for a scalar unknown whose
  // number e lies in the vector, else its given value, else 0.
  static double resolveNodePotential(const fem::Node* node, const std::vector<double>& solution);
  // The sum of the source's value list when it has entries, else its value.
  static double sumSourceValues(const fem::PotentialSource* source);
  void calculateSourceTotals(const fem::PotentialSourceSet* set);

  // Result files (ScalarFieldResultFiles.cpp).
  bool writeVtkFieldFile(const char* path, fem::Mesh* mesh, const char* scalarName) const;
  bool writeOrmelFieldFile(const char* path, int step, int subStep, double time) const;
  bool writeOrmelElectricFile(const char* path, int step, int subStep, double time) const;
  bool writeOrmelThermalFile(const char* path, int step, int subStep, double time) const;
  bool writeFemapFieldFile(const char* path, int step, double time, const char* elementTitle,
                           const char* nodeTitle, int elementVectorBase, int nodeVectorBase) const;
  bool writeFemapElectricFile(const char* path, int step, double time) const;
  bool writeFemapThermalFile(const char* path, int step, double time) const;
  bool writeTotalResultFileImpl(const char* path, const char* valueLabel, const char* sourceLabel) const;
  bool writeTotalResultFile(const char* path) const;
  bool writeTotalThermalResultFile(const char* path) const;
  void printTotalResultToOutputImpl(const char* valueLabel, const char* sourceLabel) const;
  void printTotalResultToOutput() const;
  void printTotalThermalResultToOutput() const;

  // The element-mean gradient compute took for an element of the mesh it
  // was given (-field, exactly) and its rule; false for any other element,
  // or when some element of that mesh had no row.
  bool elementGradient(const fem::VolumeElement& element, double gradient[3],
                       thermal_network::GradientRule& rule) const;

  const std::vector<ElementFieldResult>& elementResults() const { return elementResults_; }
  const std::vector<NodeFieldResult>& nodeResults() const { return nodeResults_; }
  const std::vector<SourceTotal>& sourceTotals() const { return sourceTotals_; }

 private:
  std::vector<ElementFieldResult> elementResults_;
  std::vector<NodeFieldResult> nodeResults_;
  std::vector<SourceTotal> sourceTotals_;
  // The mesh's element array when each of its elements has its row at its
  // own place; null otherwise.
  const fem::VolumeElement* rowElements_ = nullptr;
};

}  // namespace post
