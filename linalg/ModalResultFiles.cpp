/*
 * Writes computed modes as two CSV tables, a VTK file and a FEMAP neutral file. The three shape
 * writers get their displacements from one lookup that goes from a node's unknowns to the mode's
 * shape vector, so they agree on which directions are zero. Failures surface differently: the
 * frequency table, VTK and neutral writers return a bool, while the mode-shape CSV returns nothing
 * and hands the outcome of closing its file to requireWritten.
 */
#include "linalg/ModalResultFiles.h"

#include <cmath>
#include <cstdio>

#include "core/io/File.h"
#include "core/io/WrittenFile.h"
#include "core/io/RunFailure.h"
#include "core/io/StepFileTable.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/NodeSet.h"
#include "formats/FEMAPPostWriter.h"
#include "formats/VtkUnstructuredGridWriter.h"

namespace solver {

namespace {

// The shape writers index the node array directly, so the mesh, its node set and the array are
// each tested first.
bool hasNodes(const fem::Mesh* mesh) { return mesh != nullptr && mesh->nodeSet && mesh->nodeSet->nodes; }

double magnitude(const std::array<double, 3>& u) { return std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]); }

}  // namespace

std::array<double, 3> nodalModeDisplacement(const fem::Node& node, const EigenMode& mode) {
  std::array<double, 3> u{{0.0, 0.0, 0.0}};
  if (!node.potential) return u;
  const fem::Variable::VARIABLE_TYPE types[3] = {fem::Variable::DISPLACEMENT_X_UNKNOWN,
                                                 fem::Variable::DISPLACEMENT_Y_UNKNOWN,
                                                 fem::Variable::DISPLACEMENT_Z_UNKNOWN};
  for (int d = 0; d < 3; ++d) {
    const fem::Variable* v = node.potential->findVariable(types[d]);
    if (v == nullptr) continue;
    const long long e = v->number();
    // Equation numbers count from 1, so equation 7 reads shape[6]. The size is cast to a signed
    // type so that the comparison with e stays signed.
    if (e >= 1 && e <= static_cast<long long>(mode.shape.size())) u[d] = mode.shape[e - 1];
  }
  return u;
}

bool writeModalFrequenciesCsv(const std::vector<EigenMode>& modes, const std::string& solverName,
                              int massNormalize) {
  const char* const path = io::kModeTable.file;
  FILE* f = io::openWritten(path);
  if (f == nullptr) return false;
  // The header comes from a shared table definition; the eight fields of each row below must stay
  // in its column order.
  std::fprintf(f, "%s\n", io::kModeTable.header);
  // Both text cells are fixed words of this system (no comma, quote or line break).
  const char* normalization = massNormalize != 0 ? "mass" : "none";
  for (const EigenMode& m : modes)
    std::fprintf(f, "%d,%.15e,%.15e,%.15e,%.15e,%.15e,%s,%s\n", m.modeId, m.lambda, m.omega, m.frequencyHz,
                 m.generalizedMass, m.residual, normalization, solverName.c_str());
  return io::closeWritten(f, path);
}

void writeModalModesCsv(const std::vector<EigenMode>& modes, fem::Mesh* mesh) {
  const char* const path = io::kModeShapeTable.file;
  FILE* f = io::openWritten(path);
  if (f == nullptr) return;
  std::fprintf(f, "%s\n", io::kModeShapeTable.header);
  // Without nodes the file is still closed normally, so a table with no rows counts as written.
  if (hasNodes(mesh)) {
    const fem::NodeSet& nodes = *mesh->nodeSet;
    for (const EigenMode& m : modes)
      for (int i = 0; i < nodes.no_nodes; ++i) {
        const std::array<double, 3> u = nodalModeDisplacement(nodes.nodes[i], m);
        std::fprintf(f, "%d,%d,%.15e,%.15e,%.15e\n", m.modeId, nodes.nodes[i].id, u[0], u[1], u[2]);
      }
  }
  utility::requireWritten(io::closeWritten(f, path), path);
}

bool writeModalModesVtk(const std::vector<EigenMode>& modes, fem::Mesh* mesh) {
  if (!hasNodes(mesh)) return false;
  const fem::NodeSet& nodes = *mesh->nodeSet;
  std::vector<io::VtkScalarData> magnitudes;
  std::vector<io::VtkVectorData> displacements;
  for (const EigenMode& m : modes) {
    char name[128];
    io::VtkVectorData vectors;
    io::VtkScalarData scalars;
    // The id is padded to three digits: mode 7 becomes mode_007_displacement, and ids from 1000 on
    // simply take more digits.
    std::snprintf(name, sizeof name, "mode_%03d_displacement", m.modeId);
    vectors.name = name;
    std::snprintf(name, sizeof name, "mode_%03d_displacement_magnitude", m.modeId);
    scalars.name = name;
    for (int i = 0; i < nodes.no_nodes; ++i) {
      const std::array<double, 3> u = nodalModeDisplacement(nodes.nodes[i], m);
      // Values are keyed by node id, not by position in the node array.
      vectors.values[nodes.nodes[i].id] = u;
      scalars.values[nodes.nodes[i].id] = magnitude(u);
    }
    // Both lists grow by one entry per mode in the same order. Moving spares a copy of the
    // per-node values, and the next pass starts with fresh objects.
    displacements.push_back(std::move(vectors));
    magnitudes.push_back(std::move(scalars));
  }
  return io::vtk_detail::writeUnstructuredGrid("modal_modes.vtk", mesh, "Velostra modal mode shapes", magnitudes,
                                               displacements, {}, {});
}

bool writeModalModesNeu(const std::vector<EigenMode>& modes, fem::Mesh* mesh) {
  if (!hasNodes(mesh)) return false;
  const fem::NodeSet& nodes = *mesh->nodeSet;
  io::File file("modal_modes.neu", io::File::TEXT_FILE);
  io::FEMAPPostWriter writer(&file);
  if (!file.isOpen()) return false;
  std::vector<int> ids;
  // Ids are collected in node array order, the order in which the value columns are filled below,
  // so entry i of each belongs to the same node.
  for (int i = 0; i < nodes.no_nodes; ++i) ids.push_back(nodes.nodes[i].id);
  bool ok = writer.writeStepHeader450(1, 0.0);
  static const char* const kTitles[4] = {"MODE_%03d_UX_%gHz", "MODE_%03d_UY_%gHz", "MODE_%03d_UZ_%gHz",
                                         "MODE_%03d_UMAG_%gHz"};
  // The first failed write clears ok, which ends both loops.
  for (size_t k = 0; ok && k < modes.size(); ++k) {
    const EigenMode& m = modes[k];
    // Columns 0 to 2 hold the components and column 3 the magnitude, in the order of kTitles.
    std::vector<double> values[4];
    for (int i = 0; i < nodes.no_nodes; ++i) {
      const std::array<double, 3> u = nodalModeDisplacement(nodes.nodes[i], m);
      for (int d = 0; d < 3; ++d) values[d].push_back(u[d]);
      values[3].push_back(magnitude(u));
    }
    for (int c = 0; ok && c < 4; ++c) {
      char title[128];
      std::snprintf(title, sizeof title, kTitles[c], m.modeId, m.frequencyHz);
      // Ids advance by ten per mode and four are used: mode 1 takes 80011 to 80014, mode 2 takes
      // 80021 to 80024, so sets of different modes do not collide.
      ok = writer.writeNodeScalar451(1, 80001 + c + 10 * m.modeId, title, ids, values[c]);
    }
  }
  // The terminator has to precede closeWritten, which finishes the file. It is also written after
  // a failure, but then the short-circuit below skips closeWritten.
  writer.writeFileTerminator();
  // Put in place only when written whole; otherwise given up with the writer.
  return ok && file.closeWritten();
}

}  // namespace solver
