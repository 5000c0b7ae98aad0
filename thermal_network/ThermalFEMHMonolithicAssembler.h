#pragma once
// The conduction model and the lumped network in one symmetric system: the
// network unknowns are numbered after the finite-element unknowns, the
// network elements and the film-coefficient ports are stamped into it, two
// diagnostic files are written ("thermal_matrix_diagnostics.csv" gets one
// row, "thermal_coupled_dense_row_sums.csv" is rewritten) and the system is
// handed out in sparse symmetric form.
#include <memory>
#include <string>
#include <vector>

#include "core/config/ThermalNetworkModel.h"
#include "thermal_network/CoupledSystemRows.h"
#include "thermal_network/FEMHSurfaceData.h"

class SparseSymmetricMatrix;
struct Vector;

namespace thermal_network {

// G of an RTH (1 / R, R > 0) or GTH (G >= 0). A bad value: false with a
// message; any other kind: false with error untouched.
bool conductanceOf(const config::NetworkElement& element, double& conductance, std::string& error);

// The lower triangle of a dense row-major n x n matrix; a pair is averaged
// when both halves are non-zero, zeros and NaN off the diagonal are dropped.
std::unique_ptr<SparseSymmetricMatrix> makeSparseSymmetricMatrixFromDense(const std::vector<double>& dense,
                                                                          int n);

// HEAT, RTH and GTH elements in model order: conductances between free
// nodes, couplings to fixed nodes and heat on free nodes into the right-hand
// side. A node's row is its equation id minus equationShift.
bool stampNetworkElements(const config::NetworkModel& model, const config::ThermalNetworkDofMap& dofMap,
                          int equationShift, CoupledSystemRows& k, std::vector<double>& b, std::string& error);

// "thermal_coupled_dense_row_sums.csv": the sum of every row and its
// right-hand side (0 without one).
void writeCoupledDenseRowSumDebug(const CoupledSystemRows& system, const std::vector<double>* rhs, int nFem);
void writeCoupledDenseRowSumDebug(const std::vector<double>& dense, const std::vector<double>* rhs, int n,
                                  int nFem);

class ThermalFEMHMonolithicAssembler {
 public:
  // Dense finite-element block (nFem x nFem, row-major).
  bool assemble(const std::vector<double>& femMatrix, const std::vector<double>& femRhs, int nFem,
                const config::NetworkModel& model, const std::vector<FEMHSurfaceData>& ports,
                std::unique_ptr<SparseSymmetricMatrix>& matrix, std::unique_ptr<Vector>& rhs,
                config::ThermalNetworkDofMap& dofMap, std::string& error) const;
  // Sparse finite-element block (consumed: the network and the ports are
  // stamped into it). This is the form a run's system build hands over.
  bool assemble(CoupledSystemRows femBlock, const std::vector<double>& femRhs, int nFem,
                const config::NetworkModel& model, const std::vector<FEMHSurfaceData>& ports,
                std::unique_ptr<SparseSymmetricMatrix>& matrix, std::unique_ptr<Vector>& rhs,
                config::ThermalNetworkDofMap& dofMap, std::string& error) const;
};

}  // namespace thermal_network
