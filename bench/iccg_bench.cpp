// ICCG against Eigen on 3D 7-point Laplacians, on thermal conduction
// systems assembled by the engine and on systems a run handed over: our ICCG
// under each renumbering against Eigen's ConjugateGradient with
// IncompleteCholesky (natural and AMD ordering) and with the diagonal
// preconditioner, and Eigen's SimplicialLDLT, all to the same relative
// residual. Prints processor time, iterations and peak heap side by side, and each
// solver's time as a multiple of the fastest Eigen CG column.
//   usage: iccg_bench [--tol 1e-10] [--sizes 64,96] [--fe 40] [--ldlt-max 32]
//                     [--system DIR[,DIR]] [--repeat 3] [--elastic 90] [--cholmod-max 400000]
// --fe N: a heated box of N^3 eight-node hexahedra, one face held at a fixed
// temperature, and a box of twenty-node hexahedra with about as many
// unknowns, both built and assembled by the engine (the matrix and vector
// come back through the hand-over files). A size of 0 skips a list.
// --elastic N: elasticity systems of the engine's structural build: a
// clamped steel cantilever of N x N/5 x N/5 eight-node hexahedra with a
// traction on its free end, and a twenty-node box with about as many nodes.
// CHOLMOD's supernodal Cholesky joins the table up to --cholmod-max unknowns.
// --system DIR: the "system_matrices" and "load_vector" a run left in DIR
// (bench/ring_scaling.py --keep DIR makes them for the refined example ring).
// --repeat N: each column runs N times and keeps its fastest run.
// SimplicialLDLT runs only up to --ldlt-max per side (up to ldlt-max^3
// unknowns for the FE boxes): its work grows as n^2 (32^3 takes seconds,
// 64^3 a quarter of an hour and gigabytes).
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <Eigen/CholmodSupport>
#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCholesky>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/assembly/ScalarProblems.h"
#include "assembly/ElementMatrixRecords.h"
#include "linalg/EisenstatICCGSolver.h"
#include "linalg/ICCGSolver.h"
#include "linalg/MatrixFiles.h"
#include "linalg/ICPreconditioner.h"
#include "linalg/MatrixRenumbering.h"
#include "linalg/Scaler.h"
#include "linalg/SparseSymmetricMatrix.h"

// Heap accounting: every allocation of the process goes through these, so
// the peak of each solver can be read in one process.
extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {
size_t heapNow = 0;
size_t heapPeak = 0;
inline void account(void* p, bool add) {
  if (p == nullptr) return;
  const size_t n = malloc_usable_size(p);
  if (add) {
    heapNow += n;
    if (heapNow > heapPeak) heapPeak = heapNow;
  } else {
    heapNow -= n;
  }
}
}  // namespace

extern "C" {
void* malloc(size_t n) {
  void* p = __libc_malloc(n);
  account(p, true);
  return p;
}
void free(void* p) {
  account(p, false);
  __libc_free(p);
}
void* calloc(size_t a, size_t b) {
  void* p = __libc_calloc(a, b);
  account(p, true);
  return p;
}
void* realloc(void* old, size_t n) {
  account(old, false);
  void* p = __libc_realloc(old, n);
  account(p != nullptr ? p : (n == 0 ? nullptr : old), true);
  return p;
}
void* memalign(size_t a, size_t n) {
  void* p = __libc_memalign(a, n);
  account(p, true);
  return p;
}
void* aligned_alloc(size_t a, size_t n) { return memalign(a, n); }
int posix_memalign(void** out, size_t a, size_t n) {
  *out = memalign(a, n);
  return *out != nullptr ? 0 : 12;
}
}

namespace {

// Processor time of the process, not wall time: on a shared machine the
// wall clock also counts the time other programs had the processor.
struct Clock {
  using time_point = double;
  static double now() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
  }
};
using SpMat = Eigen::SparseMatrix<double>;

double seconds(double a, double b) { return b - a; }

// Lower triangle of the 7-point Laplacian with Dirichlet walls (diagonal 6).
SparseSymmetricMatrix laplacian(int n) {
  const int dim = n * n * n;
  std::vector<int> starts(dim + 1, 0), cols;
  std::vector<double> values;
  cols.reserve(4L * dim);
  values.reserve(4L * dim);
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const int i = x + n * (y + n * z);
        if (z > 0) cols.push_back(i - n * n), values.push_back(-1.0);
        if (y > 0) cols.push_back(i - n), values.push_back(-1.0);
        if (x > 0) cols.push_back(i - 1), values.push_back(-1.0);
        cols.push_back(i);
        values.push_back(6.0);
        starts[i + 1] = static_cast<int>(cols.size());
      }
  SparseSymmetricMatrix m;
  m.assign(std::move(starts), std::move(cols), std::move(values));
  return m;
}

SpMat toEigen(const SparseSymmetricMatrix& m) {
  std::vector<Eigen::Triplet<double>> t;
  t.reserve(2L * m.len);
  for (int i = 0; i < m.dim; ++i)
    for (int k = m.rowStart[i]; k < m.rowStart[i + 1]; ++k) {
      t.emplace_back(i, m.col[k], m.lower[k]);
      if (m.col[k] != i) t.emplace_back(m.col[k], i, m.lower[k]);
    }
  SpMat a(m.dim, m.dim);
  a.setFromTriplets(t.begin(), t.end());
  return a;
}

struct Result {
  std::string name;
  double setup = 0, solve = 0;
  int iterations = 0;
  double peakMB = 0;
  double residual = 0;  // ||b - A x|| / ||b|| of the original system
};

// The solver's own stdout lines (every 20th iteration) would swamp the table.
struct QuietStdout {
  int saved;
  QuietStdout() {
    std::fflush(stdout);
    saved = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
  }
};

double trueResidual(const SpMat& a, const Eigen::VectorXd& b, const Eigen::VectorXd& x) {
  return (b - a * x).norm() / b.norm();
}

// Our solve as the engine runs it (split: the diagonal factor in Eisenstat's
// form) or the full IC(0) factor with the plain iteration, under renumbering
// mode 0 (none), 1 (RCM) or 2 (AMD).
Result runOurs(const SparseSymmetricMatrix& original, const SpMat& a, const Eigen::VectorXd& b, int mode,
               bool split, double tol) {
  static const char* names[2][3] = {{"ICCG IC(0), no renumbering", "ICCG IC(0), RCM", "ICCG IC(0), AMD"},
                                    {"ICCG split, no renumbering", "ICCG split, RCM", "ICCG split, AMD"}};
  Result r;
  r.name = names[split ? 1 : 0][mode];
  SparseSymmetricMatrix m = original;  // scaled in place, so each run gets a copy
  Vector rhs(m.dim);
  Eigen::Map<Eigen::VectorXd>(rhs.data.data(), m.dim) = b;
  const size_t base = heapNow;
  heapPeak = heapNow;
  Vector x(m.dim);
  const auto t0 = Clock::now();
  {
    QuietStdout quiet;
    auto renumbering = matrix::MatrixRenumbering::create();
    std::vector<int> perm;
    bool fallback = false;
    const bool renumbered = renumbering->precondition(m, rhs, mode, perm, fallback);
    auto scaler = m.getDiagonalScaling();
    scaler->scale();
    ICPreconditioner ic(m, split ? ICPreconditioner::PIVOTS : ICPreconditioner::FULL);
    ic.decompose();
    std::unique_ptr<EisenstatICCGSolver> splitSolver;
    if (split) splitSolver = std::make_unique<EisenstatICCGSolver>(m, ic.getFactor());
    const auto t1 = Clock::now();
    scaler->precondition(&rhs);
    if (split) {
      splitSolver->tolerance = tol;
      splitSolver->maxIterations = 100000;
      r.iterations = splitSolver->solve(&rhs, &x);
    } else {
      ICCGSolver solver(&m, &ic);
      solver.tolerance = tol;
      solver.maxIterations = 100000;
      r.iterations = solver.solve(&rhs, &x);
    }
    scaler->postcondition(&x);
    if (renumbered) renumbering->postcondition(x, perm);
    const auto t2 = Clock::now();
    r.setup = seconds(t0, t1);
    r.solve = seconds(t1, t2);
  }
  r.peakMB = (heapPeak - base) / 1048576.0;
  r.residual = trueResidual(a, b, Eigen::Map<Eigen::VectorXd>(x.data.data(), x.size));
  return r;
}

// Eigen's CG with one of its preconditioners: IncompleteCholesky in its
// default AMD ordering or in the natural ordering, or the diagonal.
template <class Preconditioner>
Result runEigenCg(const char* name, const SpMat& a, const Eigen::VectorXd& b, double tol) {
  Result r;
  r.name = name;
  const size_t base = heapNow;
  heapPeak = heapNow;
  Eigen::VectorXd x;
  {
    const auto t0 = Clock::now();
    Eigen::ConjugateGradient<SpMat, Eigen::Lower | Eigen::Upper, Preconditioner> cg;
    cg.setTolerance(tol);
    cg.setMaxIterations(100000);
    cg.compute(a);
    const auto t1 = Clock::now();
    x = cg.solve(b);
    const auto t2 = Clock::now();
    r.setup = seconds(t0, t1);
    r.solve = seconds(t1, t2);
    r.iterations = static_cast<int>(cg.iterations());
  }
  r.peakMB = (heapPeak - base) / 1048576.0;
  r.residual = trueResidual(a, b, x);
  return r;
}

using NaturalIC = Eigen::IncompleteCholesky<double, Eigen::Lower, Eigen::NaturalOrdering<int>>;
using AmdIC = Eigen::IncompleteCholesky<double, Eigen::Lower, Eigen::AMDOrdering<int>>;
using Diagonal = Eigen::DiagonalPreconditioner<double>;

// Eigen's direct solvers (and CHOLMOD through Eigen): factorise, then solve.
template <class Factorisation>
Result runEigenDirect(const char* name, const SpMat& a, const Eigen::VectorXd& b) {
  Result r;
  r.name = name;
  const size_t base = heapNow;
  heapPeak = heapNow;
  Eigen::VectorXd x;
  {
    const auto t0 = Clock::now();
    Factorisation factorisation(a);
    const auto t1 = Clock::now();
    x = factorisation.solve(b);
    const auto t2 = Clock::now();
    r.setup = seconds(t0, t1);
    r.solve = seconds(t1, t2);
  }
  r.peakMB = (heapPeak - base) / 1048576.0;
  r.residual = trueResidual(a, b, x);
  return r;
}

// The comparison on one system, printed as one table.
int repeat = 1;
int cholmodMax = 400000;

void compare(const char* title, const SparseSymmetricMatrix& m, const Eigen::VectorXd& b, bool withLdlt, double tol,
             const char* ldltSkipped) {
  const SpMat a = toEigen(m);
  std::vector<Result> results;
  // Each column is run `repeat` times and its fastest run kept: the machine
  // may be shared, and the minimum is the least disturbed figure.
  const auto best = [](int times, const std::function<Result()>& run) {
    Result kept = run();
    for (int k = 1; k < times; ++k) {
      Result again = run();
      if (again.setup + again.solve < kept.setup + kept.solve) kept = again;
    }
    return kept;
  };
  results.push_back(best(repeat, [&] { return runEigenCg<NaturalIC>("Eigen CG + IC natural", a, b, tol); }));
  results.push_back(best(repeat, [&] { return runEigenCg<Diagonal>("Eigen CG + diagonal", a, b, tol); }));
  results.push_back(best(repeat, [&] { return runEigenCg<AmdIC>("Eigen CG + IC AMD", a, b, tol); }));
  const size_t eigenColumns = results.size();
  for (bool split : {true, false})
    for (int mode : {0, 1, 2})
      results.push_back(best(repeat, [&] { return runOurs(m, a, b, mode, split, tol); }));
  if (m.dim <= cholmodMax)
    results.push_back(runEigenDirect<Eigen::CholmodSupernodalLLT<SpMat, Eigen::Lower>>("CHOLMOD supernodal LLT", a, b));
  if (withLdlt) results.push_back(runEigenDirect<Eigen::SimplicialLDLT<SpMat>>("Eigen SimplicialLDLT", a, b));
  // The reference is the fastest of the Eigen CG columns.
  double reference = results[0].setup + results[0].solve;
  for (size_t k = 1; k < eigenColumns; ++k) reference = std::min(reference, results[k].setup + results[k].solve);
  std::printf("\n%s: %d unknowns, %d stored entries\n", title, m.dim, m.len);
  std::printf("%-30s %8s %8s %8s %6s %9s %13s %12s\n", "solver", "setup", "solve", "total", "iters", "peak MB",
              "vs fastest CG", "residual");
  for (const Result& r : results) {
    const double total = r.setup + r.solve;
    std::printf("%-30s %8.3f %8.3f %8.3f %6d %9.1f %12.2fx %12.2e\n", r.name.c_str(), r.setup, r.solve, total,
                r.iterations, r.peakMB, total / reference, r.residual);
  }
  if (!withLdlt) std::printf("%-30s skipped %s (--ldlt-max)\n", "Eigen SimplicialLDLT", ldltSkipped);
  std::fflush(stdout);
}

// Nodes of a box of n^3 twenty-node hexahedra: corners and edge midpoints.
long hexa20Nodes(long n) { return (n + 1) * (n + 1) * (n + 1) + 3 * n * (n + 1) * (n + 1); }

// The matrix and load vector a system build left in "system_matrices" and
// "load_vector"; false when it left none. The build's hand-over files are
// removed either way.
bool readBuiltSystem(SparseSymmetricMatrix& m, Eigen::VectorXd& b) {
  std::vector<double> rhs;
  const bool read = m.readMatrixBinaryData("system_matrices") &&
                    matrixfiles::readVectorBinary("load_vector", rhs) == matrixfiles::ReadResult::OK &&
                    rhs.size() == static_cast<size_t>(m.dim);
  if (read) b = Eigen::Map<Eigen::VectorXd>(rhs.data(), m.dim);
  std::remove(matrix::ELEMENT_H_MATRICES_FILE);
  for (const char* path : matrix::HAND_OVER_FILES) std::remove(path);
  return read;
}

// A cube of side 0.1 m of n^3 cells, conductivity 25 W/(m K), 1 MW/m^3 of
// volume heat, the face x = 0 held at 40 degrees: element matrices, volume
// heat and the system build of the engine, in the working directory. The
// matrix and load vector are read back from "system_matrices" and
// "load_vector"; false when the build left none. Returns the build's time.
bool assembleHeatedBox(int n, bool secondOrder, SparseSymmetricMatrix& m, Eigen::VectorXd& b, double& buildSeconds) {
  using namespace scalarproblems;
  constexpr int FIXED = 11;
  meshbuilders::Box box;
  box.nx = box.ny = box.nz = n;
  box.lx = box.ly = box.lz = 0.1;
  const auto t0 = Clock::now();
  {
    QuietStdout quiet;
    resetRun(1, 25.0, {FIXED});
    setSources({{fem::PotentialSource::POTENTIAL_GIVEN_SURFACE, FIXED, 40.0},
                {fem::PotentialSource::VOLUME_SOURCE, 1, 1.0e6}});
    std::unique_ptr<fem::Mesh> mesh = boxWithFaces(box, {{0, 0.0, FIXED}}, secondOrder);
    buildSystem(mesh.get());
    mesh.reset();
    config::resetConditions();
  }
  buildSeconds = seconds(t0, Clock::now());
  return readBuiltSystem(m, b);
}

// A steel cantilever 0.5 x 0.1 x 0.1 m of n cells along x and n / 5 (at
// least 1) across, clamped at x = 0, a traction of 1 MPa in y on x = L:
// element stiffness, loads and the structural build of the engine, read
// back from the hand-over files. Returns the build's time.
bool assembleElasticBox(int n, bool secondOrder, SparseSymmetricMatrix& m, Eigen::VectorXd& b, double& buildSeconds) {
  using namespace scalarproblems;
  constexpr int LOADED = 12;
  meshbuilders::Box box;
  box.nx = n;
  box.ny = box.nz = std::max(1, n / 5);
  box.lx = 0.5;
  box.ly = box.lz = 0.1;
  const auto t0 = Clock::now();
  {
    QuietStdout quiet;
    resetRun(2, 0.0, {LOADED});
    conditions.volume_properties[0].youngsModulus = 2.1e11;
    conditions.volume_properties[0].poissonRatio = 0.3;
    setSources({});
    std::unique_ptr<fem::Mesh> mesh = boxWithFaces(box, {{0, 0.5, LOADED}}, secondOrder);
    for (int i = 0; i < mesh->nodeSet->no_nodes; ++i)
      if (mesh->nodeSet->nodes[i].x < 1e-12)
        conditions.structural_input.STRUCTURAL_DISPLACEMENT_BC.push_back({mesh->nodeSet->nodes[i].id, 1, 1, 1});
    conditions.structural_input.STRUCTURAL_SURFACE_TRACTIONS.push_back({LOADED, 0.0, 1.0e6, 0.0});
    buildSystem(mesh.get());
    mesh.reset();
    config::resetConditions();
  }
  buildSeconds = seconds(t0, Clock::now());
  return readBuiltSystem(m, b);
}

std::vector<int> parseList(char* text) {
  std::vector<int> list;
  for (char* s = std::strtok(text, ","); s != nullptr; s = std::strtok(nullptr, ","))
    if (std::atoi(s) > 0) list.push_back(std::atoi(s));
  return list;
}

}  // namespace

std::vector<std::string> parsePaths(const char* text) {
  std::vector<std::string> paths;
  std::string all = text;
  for (size_t start = 0; start <= all.size();) {
    const size_t comma = std::min(all.find(',', start), all.size());
    if (comma > start) paths.push_back(all.substr(start, comma - start));
    start = comma + 1;
  }
  return paths;
}

// A system a run handed over: absolute paths, read before the bench moves
// into its scratch directory.
struct HandedOver {
  std::string dir;
  SparseSymmetricMatrix m;
  Eigen::VectorXd b;
};

bool readHandedOver(HandedOver& system) {
  std::vector<double> rhs;
  const std::string matrixPath = system.dir + "/system_matrices";
  const std::string vectorPath = system.dir + "/load_vector";
  if (!system.m.readMatrixBinaryData(matrixPath.c_str()) ||
      matrixfiles::readVectorBinary(vectorPath.c_str(), rhs) != matrixfiles::ReadResult::OK ||
      rhs.size() != static_cast<size_t>(system.m.dim))
    return false;
  system.b = Eigen::Map<Eigen::VectorXd>(rhs.data(), system.m.dim);
  return true;
}

int main(int argc, char** argv) {
  double tol = 1e-10;
  std::vector<int> sizes = {64, 96};
  std::vector<HandedOver> systems;
  std::vector<int> feSizes = {40};
  std::vector<int> elasticSizes = {90};
  int ldltMax = 32;
  for (int k = 1; k + 1 < argc; k += 2) {
    if (!std::strcmp(argv[k], "--tol")) tol = std::atof(argv[k + 1]);
    if (!std::strcmp(argv[k], "--ldlt-max")) ldltMax = std::atoi(argv[k + 1]);
    if (!std::strcmp(argv[k], "--sizes")) sizes = parseList(argv[k + 1]);
    if (!std::strcmp(argv[k], "--fe")) feSizes = parseList(argv[k + 1]);
    if (!std::strcmp(argv[k], "--elastic")) elasticSizes = parseList(argv[k + 1]);
    if (!std::strcmp(argv[k], "--cholmod-max")) cholmodMax = std::atoi(argv[k + 1]);
    if (!std::strcmp(argv[k], "--repeat")) repeat = std::max(1, std::atoi(argv[k + 1]));
    if (!std::strcmp(argv[k], "--system"))
      for (const std::string& dir : parsePaths(argv[k + 1])) systems.push_back(HandedOver{dir, {}, {}});
  }
  int status = 0;
  for (HandedOver& system : systems) {
    if (!readHandedOver(system)) {
      std::fprintf(stderr, "%s: no readable system_matrices and load_vector\n", system.dir.c_str());
      status = 1;
    }
  }
  // The factorisation writes its shift log "checkCoeff.dat" into the working
  // directory, the FE build its scratch and hand-over files.
  char dir[] = "/tmp/iccg_bench_XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) return 1;
  char skipped[64];
  std::snprintf(skipped, sizeof skipped, "above %d^3", ldltMax);

  std::printf("b = 1 for the Laplacians, relative residual %.1e; processor time in seconds, peak heap in MB\n", tol);
  for (int n : sizes) {
    const SparseSymmetricMatrix m = laplacian(n);
    char title[96];
    std::snprintf(title, sizeof title, "3D 7-point Laplacian %d^3", n);
    compare(title, m, Eigen::VectorXd::Ones(m.dim), n <= ldltMax, tol, skipped);
  }
  const long ldltUnknowns = static_cast<long>(ldltMax) * ldltMax * ldltMax;
  std::snprintf(skipped, sizeof skipped, "above %ld unknowns", ldltUnknowns);
  for (int n : feSizes) {
    // The quadratic box with the most cells whose node count stays within the linear one's.
    int n20 = 1;
    while (hexa20Nodes(n20 + 1) <= static_cast<long>(n + 1) * (n + 1) * (n + 1)) ++n20;
    for (const auto& [cells, quadratic] : {std::pair<int, bool>{n, false}, std::pair<int, bool>{n20, true}}) {
      SparseSymmetricMatrix m;
      Eigen::VectorXd b;
      double build = 0;
      char title[128];
      if (!assembleHeatedBox(cells, quadratic, m, b, build)) {
        std::printf("\nFE box %d^3 %s: the assembly left no system\n", cells, quadratic ? "hexa20" : "hexa8");
        status = 1;
        continue;
      }
      std::snprintf(title, sizeof title, "FE heated box, %d^3 %s (built and assembled in %.2f s)", cells,
                    quadratic ? "hexa20" : "hexa8", build);
      compare(title, m, b, m.dim <= ldltUnknowns, tol, skipped);
    }
  }
  for (int n : elasticSizes) {
    // The quadratic box whose node count comes closest to the linear one's from below.
    const auto nodes = [](int cells, bool quadratic) {
      const long nx = cells, ny = std::max(1, cells / 5);
      const long corners = (nx + 1) * (ny + 1) * (ny + 1);
      return quadratic ? corners + nx * (ny + 1) * (ny + 1) + 2 * (nx + 1) * ny * (ny + 1) : corners;
    };
    int n20 = 1;
    while (nodes(n20 + 1, true) <= nodes(n, false)) ++n20;
    for (const auto& [cells, quadratic] : {std::pair<int, bool>{n, false}, std::pair<int, bool>{n20, true}}) {
      SparseSymmetricMatrix m;
      Eigen::VectorXd b;
      double build = 0;
      char title[160];
      if (!assembleElasticBox(cells, quadratic, m, b, build)) {
        std::printf("\nElastic box %d cells %s: the assembly left no system\n", cells, quadratic ? "hexa20" : "hexa8");
        status = 1;
        continue;
      }
      std::snprintf(title, sizeof title, "Elastic cantilever, %d x %d x %d %s (built and assembled in %.2f s)", cells,
                    std::max(1, cells / 5), std::max(1, cells / 5), quadratic ? "hexa20" : "hexa8", build);
      compare(title, m, b, m.dim <= ldltUnknowns, tol, skipped);
    }
  }
  for (const HandedOver& system : systems) {
    if (system.m.dim == 0) continue;
    char title[512];
    std::snprintf(title, sizeof title, "System handed over in %s", system.dir.c_str());
    compare(title, system.m, system.b, system.m.dim <= ldltUnknowns, tol, skipped);
  }
  std::remove("checkCoeff.dat");
  if (chdir("/") == 0 && rmdir(dir) != 0) std::fprintf(stderr, "left files in %s\n", dir);
  return status;
}
