#pragma once
// Phase 3 of a run: numbers the unknowns, builds the matrix profile,
// assembles matrix and right-hand side and hands the system to the solve
// phase through files ("system_matrices", "load_vector", "matrix.mm",
// "RHS.mm"), which are the only interface between assembly and solving.
#include <vector>

#include "core/elements/Variable.h"

class SparseSymmetricMatrix;
struct Vector;

namespace fem {
class ElementSet;
class Node;
class NodeSet;
}  // namespace fem

namespace matrix {

class MatrixProfile;
class ThermalSystemSteps;

class SystemMatrices {
 public:
  SystemMatrices() = default;

  // The whole build (see SystemMatrices.cpp); a thermal run takes the
  // interface split and the network coupling from the steps.
  void makingSystemMatrices(const ThermalSystemSteps& thermal);
  // The numbering step of the build alone: interface nodes split, then the
  // unknowns numbered. A run that reads an earlier solution or mode set
  // numbers without building the system again.
  void numberUnknowns(const ThermalSystemSteps& thermal);
  // The system summary in the output log.
  void printSystemMatrixInfo() const;

  // Scalar numbering of electrostatic and thermal runs: given values from
  // the potential sources, then free unknowns 1 .. n over the element nodes.
  void defineUnknown(fem::ElementSet* elements);
  // Displacement numbering of structural runs: x, y, z of every volume
  // element node (and plane element node of a 2D model), given where a
  // displacement condition fixes the component, free otherwise.
  void defineUnknownStructural(fem::ElementSet* elements);
  // Whether a node is a candidate for a free scalar unknown.
  bool unknownPHINode(const fem::Node* node) const;
  // Gives the node (and its master) an unknown of the type unless it has one.
  void defineUnknownToNode(fem::Node* node, fem::Variable::VARIABLE_TYPE type);
  // The numbering of every node in the output log.
  void printPotentialInfo(fem::NodeSet* nodes) const;

  // The profile's rows with 0-based columns and these values, as the
  // matrix hand-over files take them.
  static SparseSymmetricMatrix handOverMatrix(std::vector<double> values, const MatrixProfile& profile);
  // The same from the profile's 1-based columns and row starts, the columns
  // taken over rather than copied.
  static SparseSymmetricMatrix handOverMatrix(std::vector<double> values, std::vector<int> columns,
                                              const std::vector<int>& rowStarts);
  // Hand-over writers: each opens its own file, reports success to the check
  // log and an open failure to standard error, and never throws.
  void writeMatrixBinaryFile(const double* values, const MatrixProfile* profile, const char* path);
  void writeMatrixBinaryFile(const SparseSymmetricMatrix& matrix, const char* path);
  void writeSparseSymmetricMatrixBinaryFile(const SparseSymmetricMatrix* matrix, const char* path);
  void writeVectorBinaryFile(const Vector* vector, const char* path);
  void writeRhsBinaryFile(const double* values, int n, const char* path);
  void writeMatrixMarketFile(const double* values, const MatrixProfile* profile, const char* path);
  void writeMatrixMarketFile(const SparseSymmetricMatrix& matrix, const char* path);
  void writeRhsMatrixMarketFile(const double* values, int n, const char* path);
  void writeRhsFile(const double* values, int n, const char* path);
  void writeMatrixToFile(const double* values, const MatrixProfile* profile, const char* path);
  // Structural modal runs: the mass matrix as "mass_matrix" in the same
  // profile; ends the run when the model has no mass to assemble.
  void writeMassMatrix(MatrixProfile& profile);

  int no_unknowns = 0;
  int no_nonZeroElements = 0;
  int no_givenPotentials = 0;
};

// The files one build hands to the solve phase; the build removes them
// first, so a build that fails leaves none behind for the solver to take.
extern const char* const HAND_OVER_FILES[5];

}  // namespace matrix
