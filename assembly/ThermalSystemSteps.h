#pragma once
// The steps of a thermal system build that belong to the thermal layers
// above assembly: the interface node split, the fingerprint of the
// conduction matrix, and the network's coupled system with the interface
// and gap stamps. The build asks for them at their places; the layer that
// owns them hands them in (thermal_analysis::ThermalSystemStepsOfRun).
#include <vector>

namespace fem {
class Mesh;
}

namespace matrix {

class MatrixProfile;
class SystemMatrices;

class ThermalSystemSteps {
 public:
  virtual ~ThermalSystemSteps() = default;

  // Before the unknowns are numbered: interface nodes get their duplicates.
  virtual void splitInterfaceNodes(fem::Mesh* mesh) const = 0;
  // A thermal run without a network: the conduction matrix's fingerprint.
  virtual void writeConductionDiagnostics(const MatrixProfile& profile, const std::vector<double>& matrix,
                                          int n) const = 0;
  // A thermal run with a network: the conduction system coupled with it
  // through its ports, written by the build's own hand-over writers in
  // place of the conduction system.
  virtual void buildNetworkSystem(SystemMatrices& system, const MatrixProfile& profile,
                                  const std::vector<double>& matrix, const std::vector<double>& rhs) const = 0;
};

}  // namespace matrix
