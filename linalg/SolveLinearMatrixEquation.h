#pragma once
// The solve phase's linear solve: reads the system left by the system build
// ("system_matrices" / "matrix.mm" and "load_vector" / "RHS.mm" / "RHS.dat"),
// renumbers, scales, factorises, solves by ICCG and writes "solution" and
// "solution.mm". A failed solve ends the run with its reason (a
// utility::RunRefusal with utility::Error::MATRIX_ERROR).
#include "linalg/SparseSymmetricMatrix.h"
#include "linalg/Vector.h"

#include <functional>
#include <memory>
#include <string>

// The run configuration's solver settings, passed in by the run controller.
struct LinearSolveSettings {
  int renumbering = 1;       // RENUMBERING: 0 none, 2 AMD, other RCM
  double iccgConv = 1e-6;    // ICCG_CONV: <= 0 gives 1e-6
  int maxIterations = 1000;  // MAX_ITERATIONS: < 1 gives 1000
  // What a 1-based equation of the system stands for, for the reason of a
  // failed solve ("node 3, displacement y"); none or "": the number alone.
  std::function<std::string(int equation)> describeEquation;
  // Refuses (ends the run) a loaded system the model cannot solve, before
  // any renumbering; none: no such check.
  std::function<void(const SparseSymmetricMatrix& system)> refuseSystem;
};

void SolveLinearMatrixEquation(int matrix_type, const LinearSolveSettings& settings = LinearSolveSettings());

struct Equation;
// Fills an equation from "index.dat" and "coeff.dat"; false when either cannot be read.
bool readQNDData(Equation& equation, SparseSymmetricMatrix& matrix);

int test_solve(int argc, char** argv);
