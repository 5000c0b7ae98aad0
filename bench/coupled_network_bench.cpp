// Cost of coupling a lumped network to a conduction model: a box of n^3
// eight-node hexahedra (36^3: 50,653 unknowns) with a 2000-node RTH ladder
// joined to it by 20 film-coefficient ports, built and solved, side by side
// with the conduction system of the same box alone.
//   usage: coupled_network_bench [--cells 36] [--ladder 2000] [--ports 20] [--tol 1e-8]
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCholesky>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/assembly/ScalarProblems.h"
#include "assembly/ElementMatrixRecords.h"
#include "linalg/MatrixFiles.h"
#include "linalg/SparseSymmetricMatrix.h"
#include "linalg/Vector.h"
#include "thermal_network/ThermalFEMHMonolithicAssembler.h"
#include "thermal_network/ThermalNetworkSolvers.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Returns the process's high-water mark, which never falls again, so the value depends on when it
// is read. Linux gives ru_maxrss in kilobytes, hence the division by 1024.
long peakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// Nodes of the face x = lx grouped into `count` strips along y; each strip
// becomes one lumped port (w = the nodes' share of the strip's area).
std::vector<thermal_network::FEMHSurfaceData> portsOnFace(fem::Mesh& mesh, const meshbuilders::Box& box, int count,
                                                          const std::vector<int>& circuits) {
  std::vector<std::vector<int>> strips(count);
  for (int i = 0; i < mesh.nodeSet->no_nodes; ++i) {
    const fem::Node& node = mesh.nodeSet->nodes[i];
    if (std::fabs(node.x - box.lx) > 1e-12) continue;
    // Nodes without a numbered unknown stay out of the port. Numbers count from 1 and equation ids
    // from 0, so number 1 becomes equation 0.
    const fem::Variable* v = node.potential ? node.potential->findVariable(fem::Variable::SCALAR_UNKNOWN) : nullptr;
    if (v == nullptr || v->number() <= 0) continue;
    // With ly = 0.1 and 20 strips, a node at y = 0.1 comes out as strip 20, one past the end. The
    // clamp below puts that edge row into strip 19.
    int strip = static_cast<int>(node.y / box.ly * count);
    if (strip >= count) strip = count - 1;
    strips[strip].push_back(v->number() - 1);
  }
  std::vector<thermal_network::FEMHSurfaceData> ports;
  const double stripArea = box.ly * box.lz / count;
  for (int k = 0; k < count; ++k) {
    thermal_network::FEMHSurfaceData port;
    port.portName = "port" + std::to_string(k);
    port.surfaceGroupName = "strip" + std::to_string(k);
    port.circuitNodeId = circuits[k];
    port.h = 200.0;
    // The ids are put in ascending order before anything is indexed by position: w, M and
    // fixedCoupling all refer to places in equationIds, not to equation numbers.
    std::sort(strips[k].begin(), strips[k].end());
    port.equationIds = strips[k];
    const std::size_t n = strips[k].size();
    // Every node of a strip gets the same share, whether it lies inside or on an edge, so the
    // weights add up to the strip's area: 0.1 * 0.1 / 20 = 0.0005 for the default box and ports.
    port.w.assign(n, stripArea / static_cast<double>(n));
    // M is the lumped surface matrix: only diagonal entries, each equal to the node's weight, so
    // its row sums reproduce w.
    for (std::size_t j = 0; j < n; ++j)
      port.M.push_back({static_cast<int>(j), static_cast<int>(j), port.w[j]});
    port.fixedCoupling.assign(n, 0.0);
    port.area = stripArea;
    port.faceCount = static_cast<int>(n);
    ports.push_back(std::move(port));
  }
  return ports;
}

using SpMat = Eigen::SparseMatrix<double>;

SpMat toEigen(const SparseSymmetricMatrix& m) {
  std::vector<Eigen::Triplet<double>> t;
  for (int i = 0; i < m.dim; ++i)
    for (int p = m.rowStart[i]; p < m.rowStart[i + 1]; ++p) {
      t.emplace_back(i, m.col[p], m.lower[p]);
      // The matrix stores one triangle, while the iterative peers are declared with Lower | Upper
      // and read both. The diagonal must go in once only, because setFromTriplets adds up
      // duplicates and would double it.
      if (m.col[p] != i) t.emplace_back(m.col[p], i, m.lower[p]);
    }
  SpMat a(m.dim, m.dim);
  a.setFromTriplets(t.begin(), t.end());
  return a;
}

// The peers on the coupled system, each to the same relative residual.
template <typename Solver>
void timePeer(const char* name, const SpMat& a, const Eigen::VectorXd& b, double tol) {
  // The clock covers compute as well as solve, so a preconditioner's set-up counts against the
  // peer. It stops before the residual, which is formed anew from a, x and b rather than taken
  // from the solver's own estimate.
  const auto t0 = Clock::now();
  Solver solver;
  solver.setTolerance(tol);
  solver.setMaxIterations(20000);
  solver.compute(a);
  Eigen::VectorXd x = solver.solve(b);
  const double s = seconds(t0, Clock::now());
  std::printf("  %-44s %8.3f s %6ld iterations, residual %.1e\n", name, s, static_cast<long>(solver.iterations()),
              (a * x - b).norm() / b.norm());
}

// Builds a chain of nodes joined by resistors, with a conductance to ambient at every tenth node
// and a heat source at every seventh. For 2000 nodes that makes 1999 resistors, 200 conductances
// and 286 sources. The ids of the nodes that carry ports are appended to circuits.
config::NetworkModel ladder(int nodes, int ports, std::vector<int>& circuits) {
  config::NetworkModel model;
  const int ambient = model.nodes.getOrCreateNodeId("ambient");
  model.addElement({config::TEMP, "t_amb", ambient, -1, 20.0, ""});
  int previous = -1;
  for (int i = 0; i < nodes; ++i) {
    const int node = model.nodes.getOrCreateNodeId("n" + std::to_string(i));
    if (previous >= 0) model.addElement({config::RTH, "r" + std::to_string(i), previous, node, 0.05, ""});
    if (i % 10 == 0) model.addElement({config::GTH, "g" + std::to_string(i), node, ambient, 0.5, ""});
    if (i % 7 == 0) model.addElement({config::HEAT, "q" + std::to_string(i), node, -1, 1.0, ""});
    previous = node;
  }
  // Ports are spread evenly: 2000 nodes and 20 ports give ids 1, 101, 201 up to 1901. The ids are
  // computed, not looked up, so they depend on the order in which the nodes are created above.
  // With more ports than nodes the integer quotient is 0 and all ports land on id 1.
  for (int k = 0; k < ports; ++k) circuits.push_back(1 + k * (nodes / ports));
  return model;
}

}  // namespace

// The order of the stages matters: the conduction system is read back from its files before the
// coupled one overwrites them, the coupled one is assembled before the solve scales the conduction
// values, and the peers come last on a fresh assembly.
int main(int argc, char** argv) {
  int cells = 36, ladderNodes = 2000, portCount = 20;
  double tol = 1e-8;
  // Options are taken as name and value pairs. An unknown name is skipped together with its value,
  // and a last name without a value is ignored.
  for (int k = 1; k + 1 < argc; k += 2) {
    if (!std::strcmp(argv[k], "--cells")) cells = std::atoi(argv[k + 1]);
    if (!std::strcmp(argv[k], "--ladder")) ladderNodes = std::atoi(argv[k + 1]);
    if (!std::strcmp(argv[k], "--ports")) portCount = std::atoi(argv[k + 1]);
    if (!std::strcmp(argv[k], "--tol")) tol = std::atof(argv[k + 1]);
  }
  using namespace scalarproblems;
  // One tag ties the film condition together: the run set-up, the convection source and the box
  // face must all carry the same number.
  constexpr int FILM = 12;
  meshbuilders::Box box;
  box.nx = box.ny = box.nz = cells;
  box.lx = box.ly = box.lz = 0.1;
  resetRun(1, 25.0, {FILM});
  setSources({{fem::PotentialSource::CONVECTION, FILM, 50.0, 20.0}, {fem::PotentialSource::VOLUME_SOURCE, 1, 1.0e6}});
  std::unique_ptr<fem::Mesh> mesh = boxWithFaces(box, {{0, 0.0, FILM}});

  // The conduction system alone: numbering, profile, assembly, files.
  const auto t0 = Clock::now();
  // The solver's iteration lines would drown the table.
  std::fflush(stdout);
  // Redirecting descriptor 1 itself silences standard output whichever stream writes to it.
  // Standard error is untouched, so the failure messages before the early returns still appear.
  const int savedStdout = dup(1);
  const int devNull = open("/dev/null", O_WRONLY);
  dup2(devNull, 1);
  matrix::SystemMatrices fe = buildSystem(mesh.get());
  const auto t1 = Clock::now();
  const double feBuild = seconds(t0, t1);
  const int nFem = fe.no_unknowns;
  SparseSymmetricMatrix feMatrix;
  std::vector<double> feRhs;
  // The values come from the files the build leaves in the working directory; the returned object
  // supplies only the number of unknowns. This reading falls after t1 and is not counted as build
  // time.
  if (!feMatrix.readMatrixBinaryData("system_matrices") ||
      matrixfiles::readVectorBinary("load_vector", feRhs) != matrixfiles::ReadResult::OK) {
    std::fprintf(stderr, "the conduction system was not built\n");
    return 1;
  }
  // The profile the build driver holds: 1-based columns.
  std::vector<int> columns1(feMatrix.col);
  for (int& c : columns1) ++c;

  // The ladder and the ports are made between t1 and t2, so neither build figure includes them.
  std::vector<int> circuits;
  config::NetworkModel model = ladder(ladderNodes, portCount, circuits);
  std::vector<thermal_network::FEMHSurfaceData> ports = portsOnFace(*mesh, box, portCount, circuits);

  // The coupled system: the same build plus the coupling and its files.
  const auto t2 = Clock::now();
  std::unique_ptr<SparseSymmetricMatrix> coupled;
  std::unique_ptr<Vector> coupledRhs;
  config::ThermalNetworkDofMap dofMap;
  std::string error;
  const bool ok = thermal_network::ThermalFEMHMonolithicAssembler().assemble(
      thermal_network::CoupledSystemRows::fromLowerProfile(nFem, feMatrix.rowStart, columns1, feMatrix.lower.data()),
      feRhs, nFem, model, ports, coupled, coupledRhs, dofMap, error);
  if (ok) {
    // Same names as the conduction system's files, which are replaced here. The writing lies
    // before t3 and so counts as part of the coupling time.
    matrixfiles::writeMatrixBinary(*coupled, "system_matrices");
    matrixfiles::writeVectorBinary(coupledRhs->data.data(), coupledRhs->size, "load_vector");
  }
  const auto t3 = Clock::now();
  if (!ok) {
    std::fprintf(stderr, "coupled assembly failed: %s\n", error.c_str());
    return 1;
  }
  const double coupling = seconds(t2, t3);

  const std::vector<double> peerValues = feMatrix.lower;  // before our solve scales it
  // The solver works on a copy of the load, since feRhs is needed unchanged for the second coupled
  // assembly.
  Vector b1(nFem);
  b1.data = feRhs;
  std::vector<double> x1, x2;
  const auto t4 = Clock::now();
  const bool feSolved = thermal_network::solveScaledSymmetricSystem(feMatrix, b1, x1, tol, 20000, "box", error);
  const auto t5 = Clock::now();
  const bool coupledSolved =
      thermal_network::solveScaledSymmetricSystem(*coupled, *coupledRhs, x2, tol, 20000, "coupled box", error);
  const auto t6 = Clock::now();
  // Whatever the solves left in the stdio buffer has to be flushed while descriptor 1 still points
  // to /dev/null, or it would come out in front of the table.
  std::fflush(stdout);
  dup2(savedStdout, 1);

  std::printf("box %d^3 hexahedra, ladder %d nodes, %d ports (tolerance %.0e)\n", cells, ladderNodes, portCount, tol);
  std::printf("%-28s %14s %14s\n", "", "conduction", "coupled");
  std::printf("%-28s %14d %14d\n", "unknowns", nFem, coupled->dim);
  std::printf("%-28s %14d %14d\n", "stored entries", feMatrix.len, coupled->len);
  // The coupled build is the conduction build plus the coupling step, because the coupled system
  // is made from the finished conduction matrix.
  std::printf("%-28s %14.3f %14.3f\n", "build [s]", feBuild, feBuild + coupling);
  std::printf("%-28s %14.3f %14.3f\n", "solve [s]", seconds(t4, t5), seconds(t5, t6));
  std::printf("%-28s %14.3f %14.3f\n", "build + solve [s]", feBuild + seconds(t4, t5),
              feBuild + coupling + seconds(t5, t6));
  std::printf("ratio coupled / conduction (build + solve): %.2f\n",
              (feBuild + coupling + seconds(t5, t6)) / (feBuild + seconds(t4, t5)));
  std::printf("solved: conduction %s, coupled %s\n", feSolved ? "yes" : "no", coupledSolved ? "yes" : "no");
  // Read before the peers run, so their memory is not in the figure. The dense estimate takes 8
  // bytes per entry: 50,000 unknowns would need 20 GB. Starting the product with 8.0 keeps it in
  // floating point, where the square of the dimension cannot overflow an int.
  std::printf("peak resident memory of the whole run: %ld MB (a dense coupled matrix would need %.1f GB)\n",
              peakRssMb(), 8.0 * coupled->dim * static_cast<double>(coupled->dim) / 1e9);
  // The matrices were scaled in place by our solves: rebuild the coupled one.
  coupled.reset();
  coupledRhs.reset();
  // peerValues replaces feMatrix.lower, which holds scaled values by now; the row starts and the
  // 1-based columns are the same as in the first assembly.
  thermal_network::ThermalFEMHMonolithicAssembler().assemble(
      thermal_network::CoupledSystemRows::fromLowerProfile(nFem, feMatrix.rowStart, columns1, peerValues.data()),
      feRhs, nFem, model, ports, coupled, coupledRhs, dofMap, error);
  const SpMat a = toEigen(*coupled);
  const Eigen::VectorXd b = Eigen::Map<Eigen::VectorXd>(coupledRhs->data.data(), coupledRhs->size);
  std::printf("peers on the coupled system (ours: %.3f s):\n", seconds(t5, t6));
  using Diagonal = Eigen::ConjugateGradient<SpMat, Eigen::Lower | Eigen::Upper, Eigen::DiagonalPreconditioner<double>>;
  using IcAmd = Eigen::ConjugateGradient<SpMat, Eigen::Lower | Eigen::Upper,
                                         Eigen::IncompleteCholesky<double, Eigen::Lower, Eigen::AMDOrdering<int>>>;
  using IcNatural = Eigen::ConjugateGradient<SpMat, Eigen::Lower | Eigen::Upper,
                                             Eigen::IncompleteCholesky<double, Eigen::Lower, Eigen::NaturalOrdering<int>>>;
  timePeer<Diagonal>("Eigen CG + diagonal", a, b, tol);
  timePeer<IcAmd>("Eigen CG + IncompleteCholesky (AMD)", a, b, tol);
  timePeer<IcNatural>("Eigen CG + IncompleteCholesky (natural)", a, b, tol);
  {
    const auto t0 = Clock::now();
    // The constructor already orders and factorises the matrix, so it belongs inside the timed
    // span. Being a direct method, it takes neither tolerance nor iteration limit.
    Eigen::SimplicialLDLT<SpMat, Eigen::Lower, Eigen::AMDOrdering<int>> ldlt(a);
    Eigen::VectorXd x = ldlt.solve(b);
    std::printf("  %-44s %8.3f s  direct,     residual %.1e\n", "Eigen SimplicialLDLT (AMD)",
                seconds(t0, Clock::now()), (a * x - b).norm() / b.norm());
  }
  // Clears the working directory of the run's files. The results of remove are ignored, so a file
  // that was not written does no harm.
  std::remove(matrix::ELEMENT_H_MATRICES_FILE);
  for (const char* path : matrix::HAND_OVER_FILES) std::remove(path);
  std::remove("thermal_matrix_diagnostics.csv");
  std::remove("thermal_coupled_dense_row_sums.csv");
  // The exit code reflects our two solves only; a peer that does not converge shows up in its
  // printed residual.
  return feSolved && coupledSolved ? 0 : 1;
}
