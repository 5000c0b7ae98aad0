// The coupled system is stamped into sparse rows that reproduce a dense
// matrix stamped in the same order (see CoupledSystemRows.h): a coupled
// model of 50k unknowns would need 20 GB as a dense matrix.
#include "thermal_network/ThermalFEMHMonolithicAssembler.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "core/io/StepFileTable.h"
#include "core/io/WrittenFile.h"
#include "core/io/RunFailure.h"
#include "linalg/EquationNames.h"
#include "linalg/SparseSymmetricMatrix.h"
#include "linalg/Vector.h"

namespace thermal_network {

// Gives the conductance both element kinds are stamped and evaluated with: the reciprocal for RTH,
// the value itself for GTH. An RTH of 0.5 and a GTH of 2 both give 2.
bool conductanceOf(const config::NetworkElement& element, double& conductance, std::string& error) {
  if (element.type == config::RTH) {
    // Written as a negated comparison so that NaN is refused too. Zero is refused here because it
    // would be divided by, whereas a GTH of zero is accepted and conducts nothing.
    if (!(element.value > 0.0)) {
      error = "RTH element '" + element.name + "' has non-positive resistance.";
      return false;
    }
    conductance = 1.0 / element.value;
    return true;
  }
  if (element.type == config::GTH) {
    if (!(element.value >= 0.0)) {
      error = "GTH element '" + element.name + "' has negative conductance.";
      return false;
    }
    conductance = element.value;
    return true;
  }
  // Other types return false with conductance and error untouched, so a caller that reports the
  // error must sort out the types beforehand.
  return false;
}

std::unique_ptr<SparseSymmetricMatrix> makeSparseSymmetricMatrixFromDense(const std::vector<double>& dense,
                                                                          int n) {
  return CoupledSystemRows::fromDense(dense, n).toSparse();
}

namespace {

const char* const kRowSumFile = io::kCoupledRowSumsTable;

// One line per equation, numbered from 1, with the first nFem marked "fem" and the others
// "network". A missing or shorter right-hand side is written as 0.
void writeRowSums(const std::vector<double>& sums, const std::vector<double>* rhs, int nFem) {
  std::FILE* file = io::openWritten(kRowSumFile);
  // A null file skips the table without an error, so the assembly goes on without it.
  if (file == nullptr) return;
  std::fputs("row,kind,row_sum,rhs\n", file);
  for (std::size_t i = 0; i < sums.size(); ++i) {
    const double b = rhs != nullptr && i < rhs->size() ? (*rhs)[i] : 0.0;
    std::fprintf(file, "%d,%s,%.15e,%.15e\n", static_cast<int>(i) + 1,
                 static_cast<int>(i) < nFem ? "fem" : "network", sums[i], b);
  }
  utility::requireWritten(io::closeWritten(file, kRowSumFile), kRowSumFile);
}

// The caller decides matrixFits, since a dense block is judged by its n * n length and sparse rows
// by their dimension. A count of zero passes if the right-hand side is empty.
bool checkFemBlock(int nFem, bool matrixFits, std::size_t rhsSize, std::string& error) {
  if (nFem < 0) {
    error = "FEM unknown count must be non-negative.";
    return false;
  }
  if (!matrixFits || rhsSize != static_cast<std::size_t>(nFem)) {
    error = "FEM matrix/RHS size mismatch.";
    return false;
  }
  return true;
}

bool inRange(int id, int count) { return id >= 0 && id < count; }

// Every free network node must reach a fixed temperature or a port through
// conductive elements, or the coupled matrix is singular.
bool validateNetwork(const config::NetworkModel& model, const config::ThermalNetworkDofMap& dofMap,
                     std::string& error) {
  const int count = model.nodes.numNodes();
  std::vector<std::vector<int>> links(count);
  // anchored marks nodes whose temperature level is set by a fixed temperature or a port.
  // connected marks nodes touched by an element that matters, including HEAT, which supplies heat
  // but sets no level. The search below needs both to tell its two failures apart.
  std::vector<char> anchored(count, 0), connected(count, 0);
  for (const auto& fixed : dofMap.fixedTemperatures())
    if (inRange(fixed.first, count)) anchored[fixed.first] = 1;
  for (const config::NetworkElement& element : model.elements) {
    if (element.type == config::FEMH) {
      if (!inRange(element.node1, count)) {
        error = "FEMH element '" + element.name + "' references an invalid circuit node.";
        return false;
      }
      // A port ties the node to the conduction model, so it counts as an anchor without any RTH or
      // GTH.
      anchored[element.node1] = connected[element.node1] = 1;
    } else if (element.type == config::RTH || element.type == config::GTH) {
      if (!inRange(element.node1, count) || !inRange(element.node2, count)) {
        error = "thermal network element '" + element.name + "' references an invalid node.";
        return false;
      }
      double g = 0.0;
      if (!conductanceOf(element, g, error)) return false;
      // A GTH of zero joins nothing: its two nodes stay in separate components, and each needs an
      // anchor of its own.
      if (g > 0.0) {
        links[element.node1].push_back(element.node2);
        links[element.node2].push_back(element.node1);
        connected[element.node1] = connected[element.node2] = 1;
      }
    }
  }
  for (const config::NetworkElement& element : model.elements) {
    if (element.type != config::HEAT) continue;
    if (!inRange(element.node1, count)) {
      error = "HEAT element '" + element.name + "' references an invalid node.";
      return false;
    }
    connected[element.node1] = 1;
  }
  // Depth-first search over the conductive links. Each start not reached before opens a new
  // component, whose flags are gathered over all its nodes before it is judged.
  std::vector<char> reached(count, 0);
  for (int start = 0; start < count; ++start) {
    if (reached[start]) continue;
    bool anyConnected = false, anyAnchored = false;
    std::vector<int> stack{start};
    reached[start] = 1;
    while (!stack.empty()) {
      const int node = stack.back();
      stack.pop_back();
      anyConnected = anyConnected || connected[node];
      anyAnchored = anyAnchored || anchored[node];
      for (int next : links[node])
        if (!reached[next]) {
          // Marked when pushed, not when popped, so a node reachable along several links enters
          // the stack once.
          reached[next] = 1;
          stack.push_back(next);
        }
    }
    const std::string& name = model.nodes.getNodeName(start);
    if (!anyConnected && !anyAnchored) {
      error = "thermal network contains isolated node '" + name +
              "' not connected to TEMP, RTH/GTH, HEAT, or FEMH.";
      return false;
    }
    // Two nodes joined by an RTH, with HEAT on one of them, end here: adding the same constant to
    // both temperatures changes no flow, so the equations have no unique solution.
    if (!anyAnchored) {
      error = "thermal network is singular: component containing node '" + name +
              "' has no TEMP node and no FEMH connection.";
      return false;
    }
  }
  return true;
}

// The entries lie inside the n x n matrix, ordered by row, then column,
// each position once.
bool entriesFit(const std::vector<FEMHSurfaceData::MatrixEntry>& entries, std::size_t n) {
  // The position row * n + column is formed in 64 bits, as 50,000 unknowns already give positions
  // beyond the range of a 32-bit int.
  const long long size = static_cast<long long>(n);
  long long previous = -1;
  for (const FEMHSurfaceData::MatrixEntry& entry : entries) {
    if (entry.row < 0 || entry.row >= size || entry.column < 0 || entry.column >= size) return false;
    const long long at = entry.row * size + entry.column;
    // Strictly rising positions prove order and uniqueness in one pass. With n = 3, entries (0,2)
    // and (1,0) sit at 2 and 3; a second (1,0) is again 3 and is refused. The start at -1 lets
    // position 0 through.
    if (at <= previous) return false;
    previous = at;
  }
  return true;
}

// A row of the face matrix, free and fixed columns together, integrates
// N_i * (sum of N_j) = N_i over the faces: it equals the unknown's weight w
// up to the round-off of summing a few hundred face and Gauss-point terms,
// far below this fraction of the terms' magnitudes. A larger gap means the
// matrix and the weights were not integrated alike, and stamping the matrix
// would move heat the port's results (from w) do not show.
constexpr double kRowRoundOff = 1e-12;

// Sixteen significant digits, because the two sums quoted in the row message may differ only far
// behind the decimal point.
std::string formatReal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15e", value);
  return text;
}

// Stamps the film heat h * (T - Tc), integrated over the port's faces, into the rows of the free
// face unknowns and of the circuit node. Whatever is known beforehand, such as fixed face nodes or
// a fixed circuit node, moves to the right-hand side. Rows are checked while they are stamped, so
// after a false return k and b may be partly filled and must not be solved.
bool stampPort(const FEMHSurfaceData& port, const config::NetworkModel& model,
               const config::ThermalNetworkDofMap& dofMap, CoupledSystemRows& k, std::vector<double>& b,
               std::string& error) {
  const std::string prefix = "FEMH port '" + port.portName + "'";
  if (port.h < 0.0) {
    error = prefix + " has negative h.";
    return false;
  }
  if (!inRange(port.circuitNodeId, model.nodes.numNodes())) {
    error = prefix + " references invalid circuit node.";
    return false;
  }
  const std::size_t n = port.equationIds.size();
  // The loop below walks the entries with a single cursor and uses their columns as indexes into
  // equationIds, so order and range must be settled here.
  if (port.w.size() != n || !entriesFit(port.M, n)) {
    error = prefix + " has inconsistent surface integration data.";
    return false;
  }
  // Both fixed-temperature vectors are optional: empty, or one value for each unknown.
  if ((!port.fixedCoupling.empty() && port.fixedCoupling.size() != n) ||
      (!port.fixedColumnWeight.empty() && port.fixedColumnWeight.size() != n)) {
    error = prefix + " has inconsistent fixed FEM temperature data.";
    return false;
  }
  const int size = k.dimension();
  // A negative equation id means the circuit node is fixed; only then is tc used.
  const int c = dofMap.equationId(port.circuitNodeId);
  const double tc = dofMap.fixedTemperature(port.circuitNodeId);
  const double h = port.h;
  std::size_t next = 0;  // the first entry of the current row
  for (std::size_t row = 0; row < n; ++row) {
    const int e = port.equationIds[row];
    if (!inRange(e, size)) {
      error = prefix + " has invalid FEM equation id.";
      return false;
    }
    double sum = 0.0, magnitude = 0.0;
    // The cursor carries on from row to row without going back, which works only because the
    // entries are sorted by row. A row without entries leaves it where it is.
    for (; next < port.M.size() && port.M[next].row == static_cast<int>(row); ++next) {
      const FEMHSurfaceData::MatrixEntry& entry = port.M[next];
      const int f = port.equationIds[entry.column];
      if (!inRange(f, size)) {
        error = prefix + " has invalid FEM equation id.";
        return false;
      }
      k.add(e, f, h * entry.value);
      sum += entry.value;
      magnitude += std::fabs(entry.value);
    }
    if (port.fixedColumnWeight.empty()) {
      // A record that does not name its fixed columns: what the row of M
      // leaves of the weight is a coupling of the unknown to itself.
      k.add(e, e, h * (port.w[row] - sum));
    } else {
      const double rowSum = sum + port.fixedColumnWeight[row];
      magnitude += std::fabs(port.fixedColumnWeight[row]) + std::fabs(port.w[row]);
      // For entries summing to 0.3, a fixed-column weight of 0.2 and a weight of 0.5, the
      // magnitudes add up to 1.0, so a gap of up to 1e-12 passes. The negated comparison also
      // refuses NaN.
      if (!(std::fabs(port.w[row] - rowSum) <= kRowRoundOff * magnitude)) {
        error = prefix + " has a surface coupling row (" + matrix::equationName(e + 1, "") +
                ") that sums to " + formatReal(rowSum) + ", not to its weight " + formatReal(port.w[row]) + ".";
        return false;
      }
    }
    // The coupling to fixed face nodes is a known quantity on the matrix side, so it changes sign
    // on its way to the right-hand side.
    if (!port.fixedCoupling.empty()) b[e] -= h * port.fixedCoupling[row];
    if (c >= 0) {
      // Stamped in both places to keep the matrix symmetric: heat leaving the face unknown is heat
      // entering the circuit node.
      k.add(e, c, -h * port.w[row]);
      k.add(c, e, -h * port.w[row]);
    } else {
      // With h = 10, weight 0.5 and the circuit node fixed at 20, the unknown receives a load of
      // 100 instead of a coupling.
      b[e] += h * port.w[row] * tc;
    }
  }
  // Done once per port, after the rows. The circuit node loses h * area times its own temperature
  // and gains from the fixed face nodes, whose part is known and enters as a load with a plus
  // sign. A fixed circuit node has no equation to fill.
  if (c >= 0) {
    k.add(c, c, h * port.area);
    b[c] += h * port.fixedCouplingSum;
  }
  return true;
}

}  // namespace

// The shift is taken off each equation id, so the same stamps can fill a system that starts at
// another equation: with a shift of 100, equation 102 becomes row 2. Fixed nodes yield -1 and are
// recognised by that.
bool stampNetworkElements(const config::NetworkModel& model, const config::ThermalNetworkDofMap& dofMap,
                          int equationShift, CoupledSystemRows& k, std::vector<double>& b, std::string& error) {
  auto equationOf = [&](int node) {
    const int e = dofMap.equationId(node);
    return e < 0 ? -1 : e - equationShift;
  };
  for (const config::NetworkElement& element : model.elements) {
    if (element.type == config::HEAT) {
      const int e = equationOf(element.node1);
      // Heat given to a fixed node has no equation to load and cannot change that node's
      // temperature.
      if (e >= 0) b[e] += element.value;
      continue;
    }
    // FEMH elements are passed over here because their coupling is stamped from the port data in
    // stampPort.
    if (element.type != config::RTH && element.type != config::GTH) continue;
    double g = 0.0;
    if (!conductanceOf(element, g, error)) return false;
    const int e1 = equationOf(element.node1);
    const int e2 = equationOf(element.node2);
    const double t1 = dofMap.fixedTemperature(element.node1);
    const double t2 = dofMap.fixedTemperature(element.node2);
    // Two free nodes get the symmetric four-entry stamp, whose rows each sum to zero, so equal
    // temperatures drive no flow. With one end fixed, its part becomes a load: g = 2 against a
    // fixed 30 adds 2 to the diagonal and 60 to b. With both ends fixed there is nothing to solve
    // for.
    if (e1 >= 0 && e2 >= 0) {
      k.add(e1, e1, g);
      k.add(e2, e2, g);
      k.add(e1, e2, -g);
      k.add(e2, e1, -g);
    } else if (e1 >= 0) {
      k.add(e1, e1, g);
      b[e1] += g * t2;
    } else if (e2 >= 0) {
      k.add(e2, e2, g);
      b[e2] += g * t1;
    }
  }
  return true;
}

void writeCoupledDenseRowSumDebug(const CoupledSystemRows& system, const std::vector<double>* rhs, int nFem) {
  writeRowSums(system.rowSums(), rhs, nFem);
}

void writeCoupledDenseRowSumDebug(const std::vector<double>& dense, const std::vector<double>* rhs, int n,
                                  int nFem) {
  // A length that does not match n * n returns without writing a table. The product is formed in
  // size_t, since n * n can exceed an int.
  if (n < 0 || dense.size() != static_cast<std::size_t>(n) * static_cast<std::size_t>(n)) return;
  writeCoupledDenseRowSumDebug(CoupledSystemRows::fromDense(dense, n), rhs, nFem);
}

// Entry for a dense finite-element block. It only checks the block and converts it to rows;
// numbering, stamping and output are done by the overload it calls.
bool ThermalFEMHMonolithicAssembler::assemble(const std::vector<double>& femMatrix, const std::vector<double>& femRhs,
                                              int nFem, const config::NetworkModel& model,
                                              const std::vector<FEMHSurfaceData>& ports,
                                              std::unique_ptr<SparseSymmetricMatrix>& matrix,
                                              std::unique_ptr<Vector>& rhs, config::ThermalNetworkDofMap& dofMap,
                                              std::string& error) const {
  matrix.reset();
  rhs.reset();
  // The length must be proven before fromDense receives the block, which is why the size check is
  // made here as well as in the other overload.
  const bool square = nFem >= 0 && femMatrix.size() == static_cast<std::size_t>(nFem) * static_cast<std::size_t>(nFem);
  if (!checkFemBlock(nFem, square, femRhs.size(), error)) return false;
  return assemble(CoupledSystemRows::fromDense(femMatrix, nFem), femRhs, nFem, model, ports, matrix, rhs,
                  dofMap, error);
}

// The rows are taken by value because they are enlarged and stamped in place, so a caller that
// passes a copy keeps its own block unchanged.
bool ThermalFEMHMonolithicAssembler::assemble(CoupledSystemRows system, const std::vector<double>& femRhs, int nFem,
                                              const config::NetworkModel& model,
                                              const std::vector<FEMHSurfaceData>& ports,
                                              std::unique_ptr<SparseSymmetricMatrix>& matrix,
                                              std::unique_ptr<Vector>& rhs, config::ThermalNetworkDofMap& dofMap,
                                              std::string& error) const {
  matrix.reset();
  rhs.reset();
  if (!checkFemBlock(nFem, system.dimension() == nFem, femRhs.size(), error)) return false;
  // Numbering comes before the network check, which reads the fixed temperatures from it, and
  // before the size, which counts its free nodes. With 100 finite-element unknowns and 3 free
  // nodes the system has 103 equations.
  if (!dofMap.build(model, nFem, error)) return false;
  if (!validateNetwork(model, dofMap, error)) return false;
  const int size = nFem + dofMap.numUnknowns();
  if (size == 0) {
    error = "coupled FEMH system has no unknowns.";
    return false;
  }

  // Enlarged before stamping, because the network equations start at nFem, just beyond the
  // finite-element block.
  system.resize(size);
  // From here on a failing stamp leaves rhs allocated and partly loaded while matrix is still
  // null, so the return value decides whether the output may be used.
  rhs = std::make_unique<Vector>(size);
  std::vector<double>& b = rhs->data;
  std::copy(femRhs.begin(), femRhs.end(), b.begin());
  // Elements first, then ports in the order given. Floating-point sums depend on the order of
  // their terms, so another order could change the last digits of the matrix.
  if (!stampNetworkElements(model, dofMap, 0, system, b, error)) return false;
  for (const FEMHSurfaceData& port : ports)
    if (!stampPort(port, model, dofMap, system, b, error)) return false;

  // Both tables are written once all stamps are in and before the conversion, so they describe the
  // complete coupled rows.
  writeThermalMatrixDiagnosticsCsv(io::kMatrixDiagnosticsTable,
                                   {system.diagnostics("coupled_dense_before_sparse")}, true);
  writeCoupledDenseRowSumDebug(system, &b, nFem);
  matrix = system.toSparse();
  return true;
}

}  // namespace thermal_network
