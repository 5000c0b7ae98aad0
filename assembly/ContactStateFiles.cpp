// The contact state after the solve: "contact_state.csv", one record per
// searched slave node, and "contact_debug.vtk", a line from every slave
// point to its closest master point with the state as cell data. A node
// the penalty held reports the force the solve applied to it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "assembly/ContactActiveSet.h"
#include "assembly/ContactPenalty.h"
#include "assembly/ContactSearch.h"
#include "core/config/Conditions.h"
#include "core/io/CsvCell.h"
#include "core/io/Logs.h"
#include "core/io/RunFailure.h"
#include "core/io/StepFileTable.h"
#include "core/io/Warning.h"
#include "core/io/WrittenFile.h"

namespace contact {

namespace {

using matrix::beyondSolveAccuracy;

struct WrittenFiles {
  bool csv = false;
  bool vtk = false;
};

// Signed normal force of a state: positive pressing, negative pulling.
double normalForce(const ContactState& s) {
  return s.force[0] * s.master_normal[0] + s.force[1] * s.master_normal[1] + s.force[2] * s.master_normal[2];
}

bool writeStateCsv(const char* path, const std::vector<ContactState>& states) {
  std::FILE* out = io::openWritten(path);
  if (out == nullptr) return false;
  std::fputs(
      "pair_index,pair_name,slave_node_id,master_face_id,active,normal_gap,penetration,distance,slave_area,"
      "penalty_stiffness,normal_force,contact_pressure,sx,sy,sz,cx,cy,cz,nx,ny,nz,fx,fy,fz\n",
      out);
  for (const ContactState& s : states) {
    std::fprintf(out, "%d,%s,%d,%d,%d,", s.pair_index, io::csvCell(s.pair_name).c_str(), s.slave_node_id,
                 s.master_face_id, s.active ? 1 : 0);
    std::fprintf(out,
                 "%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,"
                 "%.15e,%.15e,%.15e\n",
                 s.normal_gap, s.penetration, s.distance, s.slave_area, s.penalty_stiffness, normalForce(s),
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

using PenalisedStates = std::map<std::pair<int, int>, ContactState>;

// The states the assembly gave a penalty, by pair index and slave node.
PenalisedStates penalisedStates() {
  PenalisedStates penalised;
  for (const ContactState& s : matrix::computeContactStatesForAssembly())
    if (matrix::carriesPenalty(s)) penalised.emplace(std::make_pair(s.pair_index, s.slave_node_id), s);
  return penalised;
}

// A node with a spring in the solve, after it: the master point, normal and
// stiffness the assembly used, the node where the solve put it, and the
// force the spring applied there, k n times the penetration the solve left
// (minus the gap: the gap of the search that built the spring plus the
// node's move along n, never the solved position less the master point,
// which loses digits with the distance from the origin). Its active flag
// stays set, also when the force pulls (a set that did not settle).
ContactState solvedPenaltyState(const ContactState& assembled, const fem::Node& node,
                                const std::vector<double>& solution) {
  ContactState state = assembled;
  const Vec3 c{assembled.closest_point[0], assembled.closest_point[1], assembled.closest_point[2]};
  const Vec3 solved = detail::currentPosition(node, solution, true);
  const double gap = matrix::solvedGap(assembled, node, solution);
  const double F = -assembled.penalty_stiffness * gap;
  const double s[3] = {solved.x, solved.y, solved.z};
  for (int k = 0; k < 3; ++k) {
    state.slave_point[k] = s[k];
    state.force[k] = F * assembled.master_normal[k];
  }
  state.normal_gap = gap;
  state.distance = std::sqrt(squaredDistance(solved, c));
  state.penetration = std::max(-state.normal_gap, 0.0);
  state.contact_pressure = assembled.slave_area > 0.0 ? F / assembled.slave_area : 0.0;
  state.active = true;
  return state;
}

struct SolvedReport {
  std::vector<ContactState> states;
  int unpenalisedPenetrations = 0;
};

// The report of the solved state: every node with a spring with the force
// the solve applied, so that the forces add up to the load the contact
// carried; every other node as searched, without force and not active,
// since no spring acted on it. A node over its master left penetrating without a spring is
// counted where the penetration stands out of the solve's rounding.
SolvedReport reportSolvedStates(fem::Mesh* mesh, const std::vector<double>& solution,
                                std::vector<ContactState> searched) {
  SolvedReport report;
  const PenalisedStates penalised = penalisedStates();
  const NodeMap nodes = detail::buildNodeMap(mesh);
  std::map<int, double> pairForce;
  for (ContactState& s : searched) {
    const auto held = penalised.find({s.pair_index, s.slave_node_id});
    const auto node = nodes.find(s.slave_node_id);
    if (held == penalised.end() || node == nodes.end()) continue;
    s = solvedPenaltyState(held->second, *node->second, solution);
    pairForce[s.pair_index] += std::fabs(normalForce(s));
  }
  for (ContactState& s : searched) {
    if (penalised.count({s.pair_index, s.slave_node_id}) > 0 && nodes.count(s.slave_node_id) > 0) continue;
    if (s.over_master && beyondSolveAccuracy(s.penalty_stiffness * s.penetration, pairForce[s.pair_index]))
      ++report.unpenalisedPenetrations;
    for (double& f : s.force) f = 0.0;
    s.contact_pressure = 0.0;
    s.active = false;
  }
  report.states = std::move(searched);
  return report;
}

// Per pair, what the report says of the solved state, beside the search's
// own line: the search finds the gaps, the penalty decides the forces.
void logSolvedPairs(const std::vector<ContactState>& states) {
  struct Totals {
    std::string name;
    int active = 0;
    double force[3] = {0.0, 0.0, 0.0};
  };
  std::map<int, Totals> pairs;
  for (const ContactState& s : states) {
    Totals& t = pairs[s.pair_index];
    t.name = s.pair_name;
    if (s.active) ++t.active;
    for (int k = 0; k < 3; ++k) t.force[k] += s.force[k];
  }
  for (const auto& [index, t] : pairs)
    utility::Checker::printCheck(
        "ContactSearch pair %d (%s) after the solve: active=%d, total_force=(% .6e,% .6e,% .6e).\n", index,
        t.name.c_str(), t.active, t.force[0], t.force[1], t.force[2]);
}

// Pairs whose springs pulled nodes towards the master: a set the contact
// passes did not settle, or a solve of another run's system. A force within
// the solve's accuracy of zero has no sign.
void warnAboutTension(const std::vector<ContactState>& states) {
  const std::vector<config::CONTACT_PAIR>& pairs = conditions.contact_input.CONTACT_PAIRS;
  std::map<int, double> scale;
  for (const ContactState& s : states) scale[s.pair_index] += std::fabs(normalForce(s));
  std::map<int, std::pair<int, double>> tension;  // pair -> node count, total tensile force
  for (const ContactState& s : states) {
    const double F = normalForce(s);
    if (!beyondSolveAccuracy(-F, scale[s.pair_index])) continue;
    ++tension[s.pair_index].first;
    tension[s.pair_index].second -= F;
  }
  for (const auto& [index, held] : tension) {
    const std::string name =
        index >= 1 && index <= static_cast<int>(pairs.size()) ? pairs[static_cast<std::size_t>(index - 1)].NAME : "";
    char total[32];
    std::snprintf(total, sizeof total, "%.6e", held.second);
    utility::warn("contact pair " + std::to_string(index) + " (" + name + "): the solve held " +
                  std::to_string(held.first) + " slave nodes in tension, total tensile force " + total +
                  " (their springs were not released: the contact passes did not settle)");
  }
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
  static const char* const kStateFile = io::kContactStateTable;
  static const char* const kDebugFile = io::kContactDebugVtkFile;
  std::vector<ContactState> searched;
  if (!computeConfiguredContactStates(mesh, solution, searched, true)) return;
  const SolvedReport report = reportSolvedStates(mesh, solution, std::move(searched));
  const WrittenFiles written = writeStateFiles(report.states, kStateFile, kDebugFile);
  utility::requireWritten(written.csv, kStateFile);
  utility::requireWritten(written.vtk, kDebugFile);
  logSolvedPairs(report.states);
  if (report.unpenalisedPenetrations > 0)
    utility::warn("ContactSearch: " + std::to_string(report.unpenalisedPenetrations) +
                  " slave nodes penetrate after the solve but had no spring in it (the contact passes did not "
                  "settle: nothing held them back, and " + kStateFile + " gives them no force)");
  warnAboutTension(report.states);
}

}  // namespace contact
