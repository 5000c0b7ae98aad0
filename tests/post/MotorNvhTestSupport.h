#pragma once
// Meshes with numbered displacement unknowns, ORMEL force files and CSV
// reading for the tests of the motor vibration chain.
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FreshConditions.h"
#include "MeshBuilders.h"
#include "TestSupport.h"
#include "core/elements/Potential.h"
#include "core/io/Logs.h"
#include "post/MotorNvhCsv.h"

namespace nvhtest {

// A link test: a fresh configuration record, its own scratch directory and
// the two run logs open in it.
class LinkTest : public testsupport::FreshConditions {
 protected:
  testsupport::ScratchDir scratch;
  utility::Checker checkLog;
  utility::Outputter outputLog;
};

// Gives the node free x and y unknowns with these equation numbers (0: none)
// and, when z > 0, a free z unknown; a negative z fixes z instead.
inline void numberNode(fem::Node& node, int x, int y, int z = 0) {
  node.potential = std::make_unique<fem::Potential>();
  if (x > 0) node.potential->variables.emplace_back(x, fem::Variable::DISPLACEMENT_X_UNKNOWN, 0.0);
  if (y > 0) node.potential->variables.emplace_back(y, fem::Variable::DISPLACEMENT_Y_UNKNOWN, 0.0);
  if (z > 0) node.potential->variables.emplace_back(z, fem::Variable::DISPLACEMENT_Z_UNKNOWN, 0.0);
  if (z < 0) node.potential->variables.emplace_back(-z, fem::Variable::DISPLACEMENT_Z_GIVEN, 0.0);
}

inline fem::Node& node(fem::Mesh& mesh, int id) {
  for (int i = 0; i < mesh.nodeSet->no_nodes; ++i)
    if (mesh.nodeSet->nodes[i].id == id) return mesh.nodeSet->nodes[i];
  throw std::invalid_argument("no node " + std::to_string(id));
}

struct ForceRecord {
  int node;
  double fx, fy, fz;
};

struct ForceBlock {
  int step, subStep;
  double time;
  int blockStep;
  std::vector<ForceRecord> records;
};

// An ORMEL result file of STRE blocks, each after its step header.
inline std::string ormelForceFile(const std::vector<ForceBlock>& blocks, const char* name = "STRE") {
  std::ostringstream out;
  out.precision(17);
  for (const ForceBlock& b : blocks) {
    out << "STEP\n" << b.step << " " << b.subStep << " " << b.time << "\n";
    out << name << " " << b.blockStep << "\n";
    for (const ForceRecord& r : b.records) out << r.node << " " << r.fx << " " << r.fy << " " << r.fz << "\n";
    out << "      -1\n";
  }
  return out.str();
}

// Data lines of a CSV file split into cells (the header line is dropped).
inline std::vector<std::vector<std::string>> csvRows(const std::string& name) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(testsupport::readFile(name));
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (header) {
      header = false;
      continue;
    }
    rows.push_back(motor_nvh::splitCsvLine(line));
  }
  return rows;
}

inline std::string headerLine(const std::string& name) {
  std::istringstream in(testsupport::readFile(name));
  std::string line;
  std::getline(in, line);
  return line;
}

inline double num(const std::string& cell) { return std::stod(cell); }

}  // namespace nvhtest
