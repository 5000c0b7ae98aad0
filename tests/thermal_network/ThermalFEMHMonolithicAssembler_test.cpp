/*
 * Checks the assembly of a conduction block, a thermal network and FEMH surface ports into one
 * symmetric system. Hand-worked cases fix single values, CSV text and refusal messages, while
 * seeded random cases are assembled twice, by the assembler and by a plain dense reference, and
 * their output files compared byte for byte. Unknowns are numbered with the FEM equations first
 * and the free network nodes after them; nodes with a fixed temperature have no equation and act
 * through the right-hand side. Output goes to relative file names, so each test first makes a
 * scratch directory, and diagnostics rows accumulate until their file is removed.
 */
#include "thermal_network/ThermalFEMHMonolithicAssembler.h"

#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "NetworkTestSupport.h"
#include "TestSupport.h"
#include "linalg/MatrixFiles.h"
#include "linalg/SparseSymmetricMatrix.h"
#include "linalg/Vector.h"
#include "thermal_network/NetworkSpiceParser.h"

using namespace thermal_network;
using networktests::parse;

namespace {

// Builds a port whose coupling matrix is diagonal with the weights on it, so each row sums to its
// weight and nothing is left over for the assembler to add to the diagonal. The sizes of ids and w
// are not compared here, which lets the refusal test pass one id with two weights.
FEMHSurfaceData lumpedPort(const std::string& name, int circuit, double h, std::vector<int> ids,
                           std::vector<double> w, double area) {
  FEMHSurfaceData port;
  port.portName = name;
  port.surfaceGroupName = "group_" + name;
  port.circuitNodeId = circuit;
  port.h = h;
  port.equationIds = std::move(ids);
  port.w = std::move(w);
  // Taken from port.w because the parameter w has already been moved from.
  const std::size_t n = port.w.size();
  for (std::size_t k = 0; k < n; ++k) port.M.push_back({static_cast<int>(k), static_cast<int>(k), port.w[k]});
  port.fixedCoupling.assign(n, 0.0);
  port.area = area;
  return port;
}

// The port's coupling matrix written out in full, n x n row-major.
std::vector<double> denseM(const FEMHSurfaceData& port) {
  const std::size_t n = port.equationIds.size();
  std::vector<double> m(n * n, 0.0);
  // Entries are assigned, not summed, so a position listed twice would keep only its last value;
  // each row and column must be below n. Positions not listed stay zero.
  for (const FEMHSurfaceData::MatrixEntry& entry : port.M) m[entry.row * n + entry.column] = entry.value;
  return m;
}

// The outcome of one assembly. The matrix pointer stays null when the input is refused, so tests
// check ok before they read through it.
struct Assembled {
  bool ok = false;
  std::string error;
  std::unique_ptr<SparseSymmetricMatrix> matrix;
  std::unique_ptr<Vector> rhs;
  config::ThermalNetworkDofMap dofMap;
};

// Runs the overload that takes the conduction block as a full row-major array. nFem is passed
// apart from the arrays so that a test can state a count that does not match their sizes.
Assembled assembleDense(const std::vector<double>& k, const std::vector<double>& f, int nFem,
                        const config::NetworkModel& model, const std::vector<FEMHSurfaceData>& ports) {
  Assembled a;
  a.ok = ThermalFEMHMonolithicAssembler().assemble(k, f, nFem, model, ports, a.matrix, a.rhs, a.dofMap, a.error);
  return a;
}

// The dense rules written out literally: an N x N matrix stamped in order,
// its statistics, row sums and fold to the lower triangle. Test-only, small N.
struct DenseReference {
  // Order of the whole system: FEM equations 0 to nFem - 1, then one equation for each free
  // network node.
  int n = 0;
  std::vector<double> k, b;

  void add(int i, int j, double v) { k[static_cast<std::size_t>(i) * n + j] += v; }
  double& at(int i, int j) { return k[static_cast<std::size_t>(i) * n + j]; }

  // Stamps the conduction block, then the network elements, then the ports, each in list order.
  // Floating-point sums depend on the order of their terms, so changing this order can change last
  // bits and break the byte comparison. Fixed column weights are not modelled here, so cases given
  // to this reference must leave them unset.
  DenseReference(const std::vector<double>& fem, const std::vector<double>& rhs, int nFem,
                 const config::NetworkModel& model, const std::vector<FEMHSurfaceData>& ports) {
    config::ThermalNetworkDofMap map;
    std::string error;
    EXPECT_TRUE(map.build(model, nFem, error));
    n = nFem + map.numUnknowns();
    k.assign(static_cast<std::size_t>(n) * n, 0.0);
    b.assign(n, 0.0);
    for (int i = 0; i < nFem; ++i) {
      // Assigned rather than added: 0.0 + -0.0 gives 0.0, so adding would lose the sign of a
      // negative zero.
      for (int j = 0; j < nFem; ++j) at(i, j) = fem[static_cast<std::size_t>(i) * nFem + j];
      b[i] = rhs[i];
    }
    for (const config::NetworkElement& e : model.elements) {
      if (e.type == config::HEAT) {
        // Heat put into a node of fixed temperature has no equation to enter and is dropped.
        if (map.equationId(e.node1) >= 0) b[map.equationId(e.node1)] += e.value;
        continue;
      }
      if (e.type != config::RTH && e.type != config::GTH) continue;
      const double g = e.type == config::RTH ? 1.0 / e.value : e.value;
      const int e1 = map.equationId(e.node1), e2 = map.equationId(e.node2);
      const double t1 = map.fixedTemperature(e.node1), t2 = map.fixedTemperature(e.node2);
      // A link between two free nodes gives the usual four entries. With one end fixed, the known
      // temperature moves to the right-hand side: 2 K/W from a free node to one at 1 degree adds
      // 0.5 to the diagonal and 0.5 * 1 to the load. With both ends fixed nothing is stamped.
      if (e1 >= 0 && e2 >= 0) {
        add(e1, e1, g);
        add(e2, e2, g);
        add(e1, e2, -g);
        add(e2, e1, -g);
      } else if (e1 >= 0) {
        add(e1, e1, g);
        b[e1] += g * t2;
      } else if (e2 >= 0) {
        add(e2, e2, g);
        b[e2] += g * t1;
      }
    }
    for (const FEMHSurfaceData& p : ports) {
      // Negative when the port's circuit node has a fixed temperature; the port then couples to tc
      // instead of to an unknown.
      const int c = map.equationId(p.circuitNodeId);
      const double tc = map.fixedTemperature(p.circuitNodeId);
      const std::size_t m = p.equationIds.size();
      const std::vector<double> dense = denseM(p);
      for (std::size_t r = 0; r < m; ++r) {
        const int e = p.equationIds[r];
        double sum = 0.0;
        for (std::size_t l = 0; l < m; ++l) {
          add(e, p.equationIds[l], p.h * dense[r * m + l]);
          sum += dense[r * m + l];
        }
        add(e, e, p.h * (p.w[r] - sum));
        if (!p.fixedCoupling.empty()) b[e] -= p.h * p.fixedCoupling[r];
        if (c >= 0) {
          // Both mirrored entries are written, so the port itself adds no asymmetry between the
          // FEM equation and the circuit node.
          add(e, c, -p.h * p.w[r]);
          add(c, e, -p.h * p.w[r]);
        } else {
          b[e] += p.h * p.w[r] * tc;
        }
      }
      // The circuit node's own balance uses the port's area and fixedCouplingSum as given, not
      // sums over w or fixedCoupling. It is needed only when that node is an unknown.
      if (c >= 0) {
        add(c, c, p.h * p.area);
        b[c] += p.h * p.fixedCouplingSum;
      }
    }
  }

  // Packs the full matrix into rows of the lower triangle with ascending columns. The diagonal
  // comes last in its row and is stored even when zero, so no row is empty.
  SparseSymmetricMatrix fold() {
    std::vector<int> starts{0}, cols;
    std::vector<double> vals;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < i; ++j) {
        const double a = at(i, j), a2 = at(j, i);
        // A pair is averaged only when both sides are non-zero: -2 and -4 give -3, while -2 and 0
        // give -2, not -1.
        const double v = (a != 0.0 && a2 != 0.0) ? (a + a2) / 2.0 : a + a2;
        // Drops off-diagonal pairs that are NaN or cancel, such as 1 and -1. A NaN on the diagonal
        // is not filtered.
        if (v == 0.0 || std::isnan(v)) continue;
        cols.push_back(j);
        vals.push_back(v);
      }
      cols.push_back(i);
      vals.push_back(at(i, i));
      starts.push_back(static_cast<int>(cols.size()));
    }
    SparseSymmetricMatrix m;
    m.assign(starts, cols, vals);
    return m;
  }

  void writeFiles(const std::string& suffix, int nFem) {
    // The diagnostics and the row sums below read the full matrix as stamped, before pairs are
    // averaged or dropped, so a NaN that the fold removes still counts in them.
    writeThermalMatrixDiagnosticsCsv(("diagnostics" + suffix).c_str(),
                                     {computeDenseMatrixDiagnostics(k, n, "coupled_dense_before_sparse")}, true);
    FILE* sums = std::fopen(("row_sums" + suffix).c_str(), "w");
    std::fputs("row,kind,row_sum,rhs\n", sums);
    for (int i = 0; i < n; ++i) {
      double s = 0.0;
      for (int j = 0; j < n; ++j) s += at(i, j);
      std::fprintf(sums, "%d,%s,%.15e,%.15e\n", i + 1, i < nFem ? "fem" : "network", s, b[i]);
    }
    std::fclose(sums);
    SparseSymmetricMatrix m = fold();
    matrixfiles::writeMatrixBinary(m, ("system_matrices" + suffix).c_str());
    matrixfiles::writeVectorBinary(b.data(), n, ("load_vector" + suffix).c_str());
  }
};

// A random coupled case: a banded conduction block with some asymmetry,
// negative zeros and NaN; a network with every conductive kind, fixed and
// free circuit nodes; general and lumped ports.
struct RandomCase {
  int nFem;
  std::vector<double> fem, rhs;
  config::NetworkModel model;
  std::vector<FEMHSurfaceData> ports;
  bool symmetricFem;
};

// The same seed and sizes give the same case on a given standard library. No expected value
// depends on the particular numbers drawn, since both assemblies receive the same case. netNodes
// must be positive, because the network text names n0 and the circuit choice takes a remainder by
// it.
RandomCase makeCase(unsigned seed, int nFem, int netNodes, bool symmetricFem, bool withNaN) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  RandomCase c;
  c.nFem = nFem;
  c.symmetricFem = symmetricFem;
  c.fem.assign(static_cast<std::size_t>(nFem) * nFem, 0.0);
  c.rhs.resize(nFem);
  for (int i = 0; i < nFem; ++i) {
    c.rhs[i] = u(rng) * 10;
    // Rows 5, 22, 39 and so on get a zero diagonal, to exercise the rule that a diagonal is stored
    // whatever its value.
    c.fem[static_cast<std::size_t>(i) * nFem + i] = i % 17 == 5 ? 0.0 : 4.0 + u(rng);
    for (int j = 0; j < i; ++j) {
      // Entries within four of the diagonal are always drawn; farther out about one in forty is
      // kept, so rows also have scattered distant columns.
      if ((i - j) > 4 && rng() % 40 != 0) continue;
      double v = rng() % 9 == 0 ? -0.0 : -std::fabs(u(rng));
      if (rng() % 25 == 0) v = std::fabs(v);  // a positive coupling
      double mirrored = v;
      // Without symmetry about one pair in five differs: a third of those lose their upper value,
      // which tests the one-sided fold, and the rest get 1.5 times the lower value, which tests
      // the average.
      if (!symmetricFem && rng() % 5 == 0) mirrored = rng() % 3 == 0 ? 0.0 : v * 1.5;
      c.fem[static_cast<std::size_t>(i) * nFem + j] = v;
      c.fem[static_cast<std::size_t>(j) * nFem + i] = mirrored;
    }
  }
  // Entry (3, 1) exists only from four equations up. The symmetric form needs the NaN on both
  // sides, the other keeps it on one side only.
  if (withNaN && nFem > 3) {
    c.fem[static_cast<std::size_t>(3) * nFem + 1] = std::numeric_limits<double>::quiet_NaN();
    if (symmetricFem) c.fem[static_cast<std::size_t>(1) * nFem + 3] = std::numeric_limits<double>::quiet_NaN();
  }
  std::string text = "TEMP amb 20\nTEMP hot 90\n";
  // The nodes form a chain n0, n1, ... whose last link ends at amb. Every node thus reaches a
  // fixed temperature, without which the assembler would refuse the network as singular.
  for (int i = 0; i < netNodes; ++i) {
    const std::string a = "n" + std::to_string(i), b = i + 1 < netNodes ? "n" + std::to_string(i + 1) : "amb";
    text += (i % 3 == 0 ? "GTH e" : "RTH e") + std::to_string(i) + " " + a + " " + b + " " +
            std::to_string(0.2 + std::fabs(u(rng))) + "\n";
    if (i % 4 == 1) text += "RTH h" + std::to_string(i) + " hot " + a + " 3.5\n";
    if (i % 2 == 0) text += "HEAT q" + std::to_string(i) + " " + a + " " + std::to_string(5 * u(rng)) + "\n";
  }
  // Two edge cases in every network: heat on a fixed node, which must leave no trace, and a
  // conductance of zero, which is allowed.
  text += "HEAT qhot hot 7\nGTH zero n0 amb 0\n";
  c.model = parse(text);
  const int portCount = 5;
  for (int p = 0; p < portCount; ++p) {
    std::vector<int> ids;
    // The stride grows with the port: port 0 takes 0, 5, 10, ... and port 1 takes 1, 7, 13, ...,
    // so both reach equation 25 when there are enough equations, and contributions from several
    // ports add up there. With few equations the later ports have no ids at all.
    for (int e = p; e < nFem; e += portCount + p) ids.push_back(e);
    std::vector<double> w;
    for (std::size_t k = 0; k < ids.size(); ++k) w.push_back(0.1 + std::fabs(u(rng)));
    // Port 0 hangs on amb and port 1 on hot, both fixed; the others hang on free nodes. With six
    // network nodes, ports 2, 3 and 4 get n2, n3 and n4.
    const std::string circuit = p == 0 ? "amb" : p == 1 ? "hot" : "n" + std::to_string((p * 7) % netNodes);
    FEMHSurfaceData port = lumpedPort("p" + std::to_string(p), c.model.nodes.findNodeId(circuit), 2.0 + p, ids, w, 1.5);
    // Ports 1 and 3 take this form, so a general matrix meets both a fixed and a free circuit
    // node. Its rows need not sum to the weights, because fixedColumnWeight is left empty.
    if (p % 2 == 1) {  // a general coupling matrix and fixed coupling
      const int n = static_cast<int>(ids.size());
      port.M.clear();
      for (int k = 0; k < n; ++k)
        for (int l = 0; l < n; ++l)
          if (rng() % 3 != 0) port.M.push_back({k, l, 0.05 * u(rng)});
      for (double& fc : port.fixedCoupling) fc = u(rng);
      port.fixedCouplingSum = 3.25;
    }
    c.ports.push_back(port);
  }
  return c;
}

}  // namespace

TEST(ThermalFEMHMonolithicAssembler, FixedFemTemperatureRhsCase) {
  testsupport::ScratchDir scratch;
  config::NetworkModel model = parse("TEMP amb 0\nFEMH port_mixed wall amb 2.0\n");
  FEMHSurfaceData port = lumpedPort("port_mixed", 0, 2.0, {0}, {0.5}, 1.0);
  port.M = {{0, 0, 0.25}};
  port.fixedCoupling = {25.0};
  port.fixedCouplingSum = 50.0;
  Assembled a = assembleDense({0.0}, {10.0}, 1, model, {port});
  ASSERT_TRUE(a.ok) << a.error;
  ASSERT_EQ(a.matrix->dim, 1);
  // 2 * 0.25 from the matrix entry plus 2 * (0.5 - 0.25) from the rest of the weight.
  EXPECT_DOUBLE_EQ(a.matrix->lower[0], 1.0);
  // 10 - 2 * 25 = -40. The circuit node is fixed at 0, so it adds nothing, and fixedCouplingSum
  // has no equation to enter.
  EXPECT_DOUBLE_EQ(a.rhs->data[0], -40.0);
  EXPECT_EQ(testsupport::readFile("thermal_coupled_dense_row_sums.csv"),
            "row,kind,row_sum,rhs\n1,fem,1.000000000000000e+00,-4.000000000000000e+01\n");

  // The same column of the face matrix named as one to a fixed node at 100
  // (fixedColumnWeight) leaves the diagonal for the right-hand side:
  // h (0.25 T + 0.25 * 100) = 10, as a film stamps it.
  port.fixedColumnWeight = {0.25};
  a = assembleDense({0.0}, {10.0}, 1, model, {port});
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_DOUBLE_EQ(a.matrix->lower[0], 0.5);
  EXPECT_DOUBLE_EQ(a.rhs->data[0], -40.0);
  // Two column weights for a port with one equation: the sizes must agree.
  port.fixedColumnWeight = {0.25, 0.0};
  EXPECT_EQ(assembleDense({0.0}, {10.0}, 1, model, {port}).error,
            "FEMH port 'port_mixed' has inconsistent fixed FEM temperature data.");
}

// A record that names its fixed columns states that each row of the face
// matrix, free and fixed columns together, sums to the unknown's weight (the
// shape functions sum to one). Round-off passes; a real gap is refused
// rather than put on the diagonal, where it would move heat the port's
// results do not show.
TEST(ThermalFEMHMonolithicAssembler, FaceMatrixRowsMustSumToTheirWeights) {
  testsupport::ScratchDir scratch;
  config::NetworkModel model = parse("TEMP amb 0\nFEMH p wall amb 2.0\n");
  using Entries = std::vector<FEMHSurfaceData::MatrixEntry>;
  struct Case {
    std::vector<double> w;
    Entries m;
    std::vector<double> fixedColumnWeight;
    const char* error;
  };
  // One representable step above 0.5, so the row sum of 0.5 misses the weight only by round-off.
  const double justAbove = std::nextafter(0.5, 1.0);
  // The last three records have rows that do sum to their weights, so only the check of the entry
  // list can refuse them: a column outside the port, rows out of order, and one position given
  // twice. Messages count equations from 1, so id 0 is reported as equation 1.
  const Case cases[] = {
      {{0.5}, {{0, 0, 0.25}}, {0.25}, ""},
      {{justAbove}, {{0, 0, 0.25}}, {0.25}, ""},
      // A corner of a flat 6-node triangle: weight 0, its row cancels.
      {{0.0, 1.0 / 3.0}, {{0, 0, 1.0 / 30.0}, {0, 1, -1.0 / 30.0}, {1, 0, -1.0 / 30.0}, {1, 1, 11.0 / 30.0}},
       {0.0, 0.0}, ""},
      {{0.5}, {{0, 0, 0.25}}, {0.2},
       "FEMH port 'p' has a surface coupling row (equation 1) that sums to 4.500000000000000e-01, not to its "
       "weight 5.000000000000000e-01."},
      {{0.0, 1.0 / 3.0}, {{0, 0, 1.0 / 30.0}, {1, 1, 1.0 / 3.0}}, {0.0, 0.0},
       "FEMH port 'p' has a surface coupling row (equation 1) that sums to 3.333333333333333e-02, not to its "
       "weight 0.000000000000000e+00."},
      {{0.5}, {{0, 1, 0.5}}, {0.0}, "FEMH port 'p' has inconsistent surface integration data."},
      {{0.5, 0.5}, {{1, 1, 0.5}, {0, 0, 0.5}}, {0.0, 0.0}, "FEMH port 'p' has inconsistent surface integration data."},
      {{0.5}, {{0, 0, 0.25}, {0, 0, 0.25}}, {0.0}, "FEMH port 'p' has inconsistent surface integration data."},
  };
  for (const Case& c : cases) {
    std::vector<int> ids;
    for (std::size_t k = 0; k < c.w.size(); ++k) ids.push_back(static_cast<int>(k));
    FEMHSurfaceData port = lumpedPort("p", 0, 2.0, ids, c.w, 1.0);
    port.M = c.m;
    port.fixedColumnWeight = c.fixedColumnWeight;
    const int n = static_cast<int>(ids.size());
    std::vector<double> fem(static_cast<std::size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i) fem[static_cast<std::size_t>(i) * n + i] = 1.0;
    Assembled a = assembleDense(fem, std::vector<double>(n, 0.0), n, model, {port});
    EXPECT_EQ(a.error, c.error);
    EXPECT_EQ(a.ok, c.error[0] == '\0');
  }
}

TEST(ThermalFEMHMonolithicAssembler, FoldsPairsAsTheDenseRuleDoes) {
  testsupport::ScratchDir scratch;
  // K[1][0] = -2, K[0][1] = -4 -> -3; K[2][0] = -2, K[0][2] = 0 -> -2; a
  // zero diagonal stays; a zero pair is not stored.
  const std::vector<double> dense = {1, -4, 0, -2, 0, 0, -2, 0, 5};
  std::unique_ptr<SparseSymmetricMatrix> m = makeSparseSymmetricMatrixFromDense(dense, 3);
  // Rows hold 1, 2 and 2 entries. Each diagIndex is the last position of its row, one less than
  // the next row's start.
  EXPECT_EQ(m->rowStart, (std::vector<int>{0, 1, 3, 5}));
  EXPECT_EQ(m->col, (std::vector<int>{0, 0, 1, 0, 2}));
  EXPECT_EQ(m->lower, (std::vector<double>{1, -3, 0, -2, 5}));
  EXPECT_EQ(m->diagIndex, (std::vector<int>{0, 2, 4}));
}

TEST(ThermalFEMHMonolithicAssembler, RefusesWithExactMessages) {
  testsupport::ScratchDir scratch;
  struct Case {
    const char* netlist;
    int nFem;
    std::vector<FEMHSurfaceData> ports;
    const char* error;
  };
  const std::vector<double> zero = {0.0};
  // Each record gives a netlist, a FEM count and ports, with the exact message expected; an empty
  // message means the input is accepted. In the isolated-node record the links have zero
  // conductance, which does not count as a connection.
  const Case cases[] = {
      {"TEMP a 1\n", -1, {}, "FEM unknown count must be non-negative."},
      {"TEMP a 1\n", 2, {}, "FEM matrix/RHS size mismatch."},
      {"TEMP a 1\n", 0, {}, "coupled FEMH system has no unknowns."},
      {"TEMP a 1\nGTH g a b 0\nGTH g2 b c 0\n", 1, {},
       "thermal network contains isolated node 'b' not connected to TEMP, RTH/GTH, HEAT, or FEMH."},
      {"TEMP a 1\nRTH r1 x y 1\nRTH r2 y w 1\n", 1, {},
       "thermal network is singular: component containing node 'x' has no TEMP node and no FEMH connection."},
      {"TEMP a 1\nHEAT q a 5\n", 1, {}, ""},  // heat on a fixed node passes
      {"TEMP a 1\nFEMH p wall a 2\n", 1, {lumpedPort("p", 0, -1.0, {0}, {1.0}, 1.0)}, "FEMH port 'p' has negative h."},
      {"TEMP a 1\nFEMH p wall a 2\n", 1, {lumpedPort("p", 3, 1.0, {0}, {1.0}, 1.0)},
       "FEMH port 'p' references invalid circuit node."},
      {"TEMP a 1\nFEMH p wall a 2\n", 1, {lumpedPort("p", 0, 1.0, {0}, {1.0, 2.0}, 1.0)},
       "FEMH port 'p' has inconsistent surface integration data."},
      {"TEMP a 1\nFEMH p wall a 2\n", 1, {lumpedPort("p", 0, 1.0, {5}, {1.0}, 1.0)},
       "FEMH port 'p' has invalid FEM equation id."},
  };
  for (const Case& c : cases) {
    config::NetworkModel model = parse(c.netlist);
    // A count of -1 gets empty arrays and a count of 2 gets arrays for one equation, so the size
    // mismatch arises there and nowhere else.
    const int n = c.nFem < 0 ? 0 : (c.nFem == 2 ? 1 : c.nFem);
    Assembled a = assembleDense(std::vector<double>(static_cast<std::size_t>(n) * n, 1.0),
                                std::vector<double>(n, 0.0), c.nFem, model, c.ports);
    if (c.error[0] == '\0') {
      EXPECT_TRUE(a.ok) << a.error;
      EXPECT_EQ(a.rhs->data, zero);  // the heat on the fixed node is not stamped
      continue;
    }
    EXPECT_FALSE(a.ok) << c.error;
    EXPECT_EQ(a.error, c.error);
    EXPECT_EQ(a.matrix, nullptr);
  }
  FEMHSurfaceData badFixed = lumpedPort("p", 0, 1.0, {0}, {1.0}, 1.0);
  badFixed.fixedCoupling = {1.0, 2.0};
  config::NetworkModel model = parse("TEMP a 1\n");
  Assembled a = assembleDense({1.0}, {0.0}, 1, model, {badFixed});
  EXPECT_EQ(a.error, "FEMH port 'p' has inconsistent fixed FEM temperature data.");
  config::NetworkModel rth = parse("TEMP a 1\nRTH r a b 1\n");
  // The value is changed after parsing, so the assembler's own check is what answers. Zero is
  // refused for a resistance, whose inverse is stamped, but accepted for a conductance, where only
  // a negative value fails.
  rth.elements[1].value = 0.0;
  EXPECT_EQ(assembleDense({1.0}, {0.0}, 1, rth, {}).error, "RTH element 'r' has non-positive resistance.");
  rth.elements[1].type = config::GTH;
  rth.elements[1].value = -1.0;
  EXPECT_EQ(assembleDense({1.0}, {0.0}, 1, rth, {}).error, "GTH element 'r' has negative conductance.");
}

// The sparse assembly gives the same bytes as the dense rules in every file
// it hands on: the solver files, the diagnostics row and the row sums.
TEST(ThermalFEMHMonolithicAssembler, ByteIdenticalToTheDenseRules) {
  testsupport::ScratchDir scratch;
  // The shapes include a single FEM equation, no FEM equations at all, and NaN in both a symmetric
  // and an unsymmetric block.
  struct Shape {
    unsigned seed;
    int nFem, netNodes;
    bool symmetric, nan;
  } shapes[] = {{1, 12, 6, true, false}, {2, 60, 20, false, false}, {3, 200, 40, false, true},
                {4, 1, 3, true, false},  {5, 0, 8, true, false},   {6, 1500, 300, true, true}};
  for (const Shape& s : shapes) {
    RandomCase c = makeCase(s.seed, s.nFem, s.netNodes, s.symmetric, s.nan);
    // Each assembly appends a diagnostics row, so the file left by the previous shape must go, or
    // the comparison would see its rows as well.
    std::remove("thermal_matrix_diagnostics.csv");
    Assembled a = assembleDense(c.fem, c.rhs, c.nFem, c.model, c.ports);
    ASSERT_TRUE(a.ok) << a.error;
    std::string why;
    ASSERT_TRUE(a.matrix->checkStructure(why)) << why;
    matrixfiles::writeMatrixBinary(*a.matrix, "system_matrices");
    matrixfiles::writeVectorBinary(a.rhs->data.data(), a.rhs->size, "load_vector");
    DenseReference ref(c.fem, c.rhs, c.nFem, c.model, c.ports);
    std::remove("diagnostics.ref");
    ref.writeFiles(".ref", c.nFem);
    const std::string label = "seed " + std::to_string(s.seed);
    EXPECT_EQ(testsupport::readFile("system_matrices"), testsupport::readFile("system_matrices.ref")) << label;
    EXPECT_EQ(testsupport::readFile("load_vector"), testsupport::readFile("load_vector.ref")) << label;
    EXPECT_EQ(testsupport::readFile("thermal_matrix_diagnostics.csv"), testsupport::readFile("diagnostics.ref"))
        << label;
    EXPECT_EQ(testsupport::readFile("thermal_coupled_dense_row_sums.csv"), testsupport::readFile("row_sums.ref"))
        << label;

    // A lower triangle cannot carry pairs whose two sides differ, so only symmetric blocks go
    // through the second form.
    if (!s.symmetric) continue;
    // The build's form: the conduction block as a lower-triangle profile.
    std::vector<int> starts{0}, cols;
    std::vector<double> vals;
    for (int i = 0; i < c.nFem; ++i) {
      for (int j = 0; j <= i; ++j) {
        const double v = c.fem[static_cast<std::size_t>(i) * c.nFem + j];
        // Skips only a positive zero off the diagonal. Negative zeros, NaN and all diagonal
        // entries stay in the profile.
        if (j < i && v == 0.0 && !std::signbit(v)) continue;
        // Columns in the profile count from 1, while the row starts count from 0.
        cols.push_back(j + 1);
        vals.push_back(v);
      }
      starts.push_back(static_cast<int>(cols.size()));
    }
    std::remove("thermal_matrix_diagnostics.csv");
    Assembled p;
    p.ok = ThermalFEMHMonolithicAssembler().assemble(
        CoupledSystemRows::fromLowerProfile(c.nFem, starts, cols, vals.data()), c.rhs, c.nFem, c.model, c.ports,
        p.matrix, p.rhs, p.dofMap, p.error);
    ASSERT_TRUE(p.ok) << p.error;
    matrixfiles::writeMatrixBinary(*p.matrix, "system_matrices");
    EXPECT_EQ(testsupport::readFile("system_matrices"), testsupport::readFile("system_matrices.ref")) << label;
    EXPECT_EQ(testsupport::readFile("thermal_matrix_diagnostics.csv"), testsupport::readFile("diagnostics.ref"))
        << label;
    EXPECT_EQ(testsupport::readFile("thermal_coupled_dense_row_sums.csv"), testsupport::readFile("row_sums.ref"))
        << label;
  }
}

// The fixed node a has no equation, so the system is diagonal: 2 from the FEM block and 1/2 for
// node b. The row shows these two values and their sum, 2.5, and appears twice because the second
// call adds to the file instead of replacing it.
TEST(ThermalFEMHMonolithicAssembler, EachCallAppendsOneDiagnosticsRow) {
  testsupport::ScratchDir scratch;
  config::NetworkModel model = parse("TEMP a 1\nRTH r a b 2\n");
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(assembleDense({2.0}, {1.0}, 1, model, {}).ok);
  EXPECT_EQ(testsupport::readFile("thermal_matrix_diagnostics.csv"),
            "coupled_dense_before_sparse,2,2.000000000000000e+00,2.500000000000000e+00,0.000000000000000e+00,"
            "5.000000000000000e-01,2.000000000000000e+00,0,0,0,0\n"
            "coupled_dense_before_sparse,2,2.000000000000000e+00,2.500000000000000e+00,0.000000000000000e+00,"
            "5.000000000000000e-01,2.000000000000000e+00,0,0,0,0\n");
}
