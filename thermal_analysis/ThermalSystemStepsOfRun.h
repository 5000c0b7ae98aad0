#pragma once
// The thermal steps of a run's system build, from the run configuration:
// the interface node split, the conduction matrix's diagnostics, and the
// network's coupled system with the interface and gap stamps before it.
#include "assembly/ThermalSystemSteps.h"

namespace thermal_analysis {

class ThermalSystemStepsOfRun : public matrix::ThermalSystemSteps {
 public:
  // Refuses the run (matrix error) with the step's reason when the split fails.
  void splitInterfaceNodes(fem::Mesh* mesh) const override;
  // "thermal_matrix_diagnostics.csv" for a matrix small enough to study.
  void writeConductionDiagnostics(const matrix::MatrixProfile& profile, const std::vector<double>& matrix,
                                  int n) const override;
  // Interface and gap stamps, then the ports and the network; refuses the
  // run with the failing step's reason, or when a part floats unanchored.
  void buildNetworkSystem(matrix::SystemMatrices& system, const matrix::MatrixProfile& profile,
                          const std::vector<double>& matrix, const std::vector<double>& rhs) const override;
};

}  // namespace thermal_analysis
