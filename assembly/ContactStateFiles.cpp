// The contact state after the solve: "contact_state.csv", one record per
// searched slave node, and "contact_debug.vtk", a line from every slave
// point to its closest master point with the state as cell data.
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "assembly/ContactPenalty.h"
#include "assembly/ContactSearch.h"
#include "core/Logs.h"
#include "core/RunFailure.h"
#include "core/Warning.h"
#include "core/WrittenFile.h"
#include "thermal_network/CsvCell.h"

namespace contact {

namespace {

struct WrittenFiles {
  bool csv = false;
  bool vtk = false;
};

bool writeStateCsv(const char* path, const std::vector<ContactState>& states) {
  std::FILE* out = io::openWritten(path);
  if (out == nullptr) return false;
  std::fputs(
      "pair_index,pair_name,slave_node_id,master_face_id,active,normal_gap,penetration,distance,slave_area,"
      "penalty_stiffness,normal_force,contact_pressure,sx,sy,sz,cx,cy,cz,nx,ny,nz,fx,fy,fz\n",
      out);
  for (const ContactState& s : states) {
    const double normalForce = std::sqrt(s.force[0] * s.force[0] + s.force[1] * s.force[1] + s.force[2] * s.force[2]);
    std::fprintf(out, "%d,%s,%d,%d,%d,", s.pair_index, thermal_network::csvCell(s.pair_name).c_str(), s.slave_node_id,
                 s.master_face_id, s.active ? 1 : 0);
    std::fprintf(out,
                 "%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,"
                 "%.15e,%.15e,%.15e\n",
                 s.normal_gap, s.penetration, s.distance, s.slave_area, s.penalty_stiffness, normalForce,
                 s.contact_pressure, s.slave_point[0], s.slave_point[1], s.slave_point[2], s.closest_point[0],
                 s.closest_point[1], s.closest_point[2], s.master_normal[0], s.master_normal[1], s.master_normal[2],
                 s.force[0], s.force[1], s.force[2]);
  }
  return io::closeWritten(out, path);
}

template <class Value>
void writeScalars(std::FILE* out, const char* header, const std::vector<ContactState>& states, Value value) {
  std::fprintf(out, "%s\nLOOKUP_TABLE default\n", header);
  for (const ContactState& s : states) value(out, s);
}

bool writeDebugVtk(const char* path, const std::vector<ContactState>& states) {
  std::FILE* out = io::openWritten(path);
  if (out == nullptr) return false;
  const int n = static_cast<int>(states.size());
  std::fprintf(out, "# vtk DataFile Version 3.0\nVelostra contact debug\nASCII\nDATASET POLYDATA\n");
  std::fprintf(out, "POINTS %d double\n", 2 * n);
  for (const ContactState& s : states) {
    std::fprintf(out, "%.15e %.15e %.15e\n", s.slave_point[0], s.slave_point[1], s.slave_point[2]);
    std::fprintf(out, "%.15e %.15e %.15e\n", s.closest_point[0], s.closest_point[1], s.closest_point[2]);
  }
  std::fprintf(out, "LINES %d %d\n", n, 3 * n);
  for (int j = 0; j < n; ++j) std::fprintf(out, "2 %d %d\n", 2 * j, 2 * j + 1);
  std::fprintf(out, "CELL_DATA %d\n", n);
  const auto integer = [](int (*get)(const ContactState&)) {
    return [get](std::FILE* f, const ContactState& s) { std::fprintf(f, "%d\n", get(s)); };
  };
  const auto real = [](double (*get)(const ContactState&)) {
    return [get](std::FILE* f, const ContactState& s) { std::fprintf(f, "%.15e\n", get(s)); };
  };
  writeScalars(out, "SCALARS pair_index int 1", states, integer([](const ContactState& s) { return s.pair_index; }));
  writeScalars(out, "SCALARS active int 1", states, integer([](const ContactState& s) { return s.active ? 1 : 0; }));
  writeScalars(out, "SCALARS normal_gap double 1", states, real([](const ContactState& s) { return s.normal_gap; }));
  writeScalars(out, "SCALARS distance double 1", states, real([](const ContactState& s) { return s.distance; }));
  writeScalars(out, "SCALARS penetration double 1", states, real([](const ContactState& s) { return s.penetration; }));
  writeScalars(out, "SCALARS contact_pressure double 1", states,
               real([](const ContactState& s) { return s.contact_pressure; }));
  writeScalars(out, "SCALARS penalty_stiffness double 1", states,
               real([](const ContactState& s) { return s.penalty_stiffness; }));
  writeScalars(out, "SCALARS master_face_id int 1", states,
               integer([](const ContactState& s) { return s.master_face_id; }));
  std::fprintf(out, "VECTORS master_normal double\n");
  for (const ContactState& s : states)
    std::fprintf(out, "%.15e %.15e %.15e\n", s.master_normal[0], s.master_normal[1], s.master_normal[2]);
  std::fprintf(out, "VECTORS contact_force double\n");
  for (const ContactState& s : states) std::fprintf(out, "%.15e %.15e %.15e\n", s.force[0], s.force[1], s.force[2]);
  return io::closeWritten(out, path);
}

// Both files, the second also when the first cannot be written.
WrittenFiles writeStateFiles(const std::vector<ContactState>& states, const char* csvPath, const char* vtkPath) {
  WrittenFiles written;
  written.csv = csvPath != nullptr && writeStateCsv(csvPath, states);
  written.vtk = vtkPath != nullptr && writeDebugVtk(vtkPath, states);
  utility::Checker::printCheck("ContactSearch output: states=%d, csv=%s, vtk=%s.\n", static_cast<int>(states.size()),
                               written.csv ? csvPath : "failed", written.vtk ? vtkPath : "failed");
  return written;
}

// Slave nodes that penetrate in the solved state but got no penalty term:
// the single linear pass cannot have held them back.
int countUnpenalisedPenetrations(const std::vector<ContactState>& solved) {
  std::set<std::pair<int, int>> penalised;
  for (const ContactState& s : matrix::computeContactStatesForAssembly())
    if (s.active && s.penalty_stiffness > 0.0) penalised.emplace(s.pair_index, s.slave_node_id);
  int count = 0;
  for (const ContactState& s : solved)
    if (s.penetration > 0.0 && penalised.count({s.pair_index, s.slave_node_id}) == 0) ++count;
  return count;
}

}  // namespace

bool runConfiguredContactSearch(fem::Mesh* mesh, const std::vector<double>& displacement, const char* csv_path,
                                const char* vtk_path) {
  std::vector<ContactState> states;
  if (!computeConfiguredContactStates(mesh, displacement, states, true)) return false;
  const WrittenFiles written = writeStateFiles(states, csv_path, vtk_path);
  return written.csv && written.vtk;
}

void writeContactStateReports(fem::Mesh* mesh, const std::vector<double>& solution) {
  static const char* const kStateFile = "contact_state.csv";
  static const char* const kDebugFile = "contact_debug.vtk";
  std::vector<ContactState> states;
  if (!computeConfiguredContactStates(mesh, solution, states, true)) return;
  const WrittenFiles written = writeStateFiles(states, kStateFile, kDebugFile);
  utility::requireWritten(written.csv, kStateFile);
  utility::requireWritten(written.vtk, kDebugFile);
  const int unpenalised = countUnpenalisedPenetrations(states);
  if (unpenalised > 0)
    utility::warn("ContactSearch: " + std::to_string(unpenalised) +
                  " slave nodes penetrate after the solve but had no contact penalty in the assembly (contact is "
                  "one linear pass: their contact forces in " + kStateFile + " were not applied to the solution)");
}

}  // namespace contact
