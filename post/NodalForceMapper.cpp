#include "post/ChainTables.h"
#include "post/NodalForceMapper.h"

#include <map>
#include <string>
#include <vector>

#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/ReadableFile.h"
#include "core/mesh/Mesh.h"
#include "core/elements/Potential.h"
#include "core/io/Warning.h"
#include "formats/ORMELPostReader.h"
#include "post/ForceCircumferentialOrders.h"
#include "post/ForceTimeSpectrum.h"
#include "post/MotorNvhCsv.h"
#include "post/MotorNvhStepFiles.h"
#include "post/ReducedDof.h"
#include "post/NodalForceBlocks.h"

namespace motor_nvh {

namespace {

std::map<int, fem::Node*> nodeIndex(fem::Mesh& mesh) {
  std::map<int, fem::Node*> index;
  if (mesh.nodeSet == nullptr || mesh.nodeSet->nodes == nullptr) return index;
  for (int i = 0; i < mesh.nodeSet->no_nodes; ++i) index[mesh.nodeSet->nodes[i].id] = &mesh.nodeSet->nodes[i];
  return index;
}

struct Sums {
  double x = 0.0, y = 0.0, z = 0.0;
  void add(const io::ORMELNodeVectorRecord& r) {
    x += r.x;
    y += r.y;
    z += r.z;
  }
};

// What the file says in other words than the mapping takes them: a block
// name longer than the one asked for (taken by its prefix), records of
// nodes the mesh lacks (left out) and a node given twice in a block (summed).
void warnReadings(const std::string& file, const std::string& blockName,
                  const std::vector<io::ORMELNodeVectorBlock>& blocks, const std::map<int, fem::Node*>& index) {
  std::map<std::string, std::pair<int, int>> longer;  // name: first line, blocks
  int missing = 0, repeated = 0;
  const io::ORMELNodeVectorRecord* firstMissing = nullptr;
  const io::ORMELNodeVectorRecord* firstRepeated = nullptr;
  int firstGiven = 0;
  for (const io::ORMELNodeVectorBlock& block : blocks) {
    if (block.header_name.size() > blockName.size()) {
      auto& seen = longer.try_emplace(block.header_name, block.header_line, 0).first->second;
      ++seen.second;
    }
    std::map<int, int> lineOf;
    for (const io::ORMELNodeVectorRecord& record : block.rows) {
      if (index.find(record.node_id) == index.end() && ++missing == 1) firstMissing = &record;
      const auto given = lineOf.emplace(record.node_id, record.line);
      if (!given.second && ++repeated == 1) {
        firstRepeated = &record;
        firstGiven = given.first->second;
      }
    }
  }
  const auto count = [](int n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  for (const auto& [spelled, seen] : longer)
    utility::warn("MOTOR_NVH_NODAL_FORCE: " + file + ", line " + std::to_string(seen.first) + ": the block \"" +
                  spelled + "\" is read as a " + blockName + " block (BLOCK_NAME), its name beginning with " +
                  blockName + " (" + count(seen.second, "block") + " so named)");
  if (missing > 0)
    utility::warn("MOTOR_NVH_NODAL_FORCE: " + file + ": force records naming a node the mesh does not hold: " +
                  std::to_string(missing) + " (the first: node " +
                  std::to_string(firstMissing->node_id) + ", line " + std::to_string(firstMissing->line) +
                  "); their force is left out of the mapped force");
  if (repeated > 0)
    utility::warn("MOTOR_NVH_NODAL_FORCE: " + file + ": force records giving a node again in its block: " +
                  std::to_string(repeated) + " (the first: node " +
                  std::to_string(firstRepeated->node_id) + ", line " + std::to_string(firstRepeated->line) +
                  ", first given on line " + std::to_string(firstGiven) + "); a node's records in a block are summed");
}

// Blocks of other names hold no forces of this run; a mistyped force block
// is one of them, so each name is named with its first line.
void warnOtherBlocks(const std::string& file, const std::string& blockName,
                     const std::vector<io::ORMELOtherBlock>& others) {
  std::map<std::string, std::pair<int, int>> seen;  // name: first line, blocks
  for (const io::ORMELOtherBlock& other : others)
    ++seen.try_emplace(other.name, other.header_line, 0).first->second.second;
  for (const auto& [name, where] : seen)
    utility::warn("MOTOR_NVH_NODAL_FORCE: " + file + ", line " + std::to_string(where.first) + ": the block \"" +
                  name + "\" is passed over (" + std::to_string(where.second) +
                  (where.second == 1 ? " block" : " blocks") + " so named); the forces are read from " + blockName +
                  " blocks (BLOCK_NAME)");
}

}  // namespace

std::string unreadableForceFileReason(const char* block, const std::string& file) {
  if (file.empty()) return std::string();
  const std::string cause = io::unreadableFileCause(file);
  if (cause.empty()) return std::string();
  return std::string(block) + ": the force file \"" + file + "\" (FORCE_FILE) cannot be opened: " + cause +
         " (looked for " + io::lookedForPath(file) + ")";
}

std::string unreadableForceFileReason(const config::MOTOR_NVH_NODAL_FORCE& settings) {
  return unreadableForceFileReason("MOTOR_NVH_NODAL_FORCE", settings.FORCE_FILE);
}

namespace {

bool runNodalForceMapping(fem::Mesh* mesh) {
  const config::MOTOR_NVH_NODAL_FORCE& settings = conditions.motor_nvh_input.motor_nvh_nodal_force;
  if (mesh == nullptr) {
    utility::report("MOTOR_NVH_NODAL_FORCE: skipped because mesh is null.\n");
    return false;
  }
  if (settings.FORCE_FILE.empty()) {
    utility::report("MOTOR_NVH_NODAL_FORCE: skipped because FORCE_FILE is empty.\n");
    return false;
  }
  const std::string unreadable = unreadableForceFileReason(settings);
  if (!unreadable.empty()) {
    utility::report("%s\n", unreadable.c_str());
    return false;
  }
  const std::string blockName = settings.BLOCK_NAME.empty() ? "STRE" : settings.BLOCK_NAME;
  std::vector<io::ORMELNodeVectorBlock> blocks;
  std::string fault;
  std::vector<io::ORMELOtherBlock> others;
  if (!io::ORMELPostReader::readNodeVectorBlocks(settings.FORCE_FILE, blockName, blocks, fault, &others) &&
      !fault.empty()) {
    utility::report("MOTOR_NVH_NODAL_FORCE: %s, %s\n", settings.FORCE_FILE.c_str(), fault.c_str());
    return false;
  }
  warnOtherBlocks(settings.FORCE_FILE, blockName, others);
  if (blocks.empty()) {
    utility::report("MOTOR_NVH_NODAL_FORCE: failed to read %s block from %s\n", blockName.c_str(),
                                 settings.FORCE_FILE.c_str());
    return false;
  }
  // A block without its -1 line lost its last records with the rest of the
  // file: mapping what is left would pass a part of the force for all of it.
  for (const io::ORMELNodeVectorBlock& block : blocks) {
    if (block.closed) continue;
    utility::report("MOTOR_NVH_NODAL_FORCE: %s, line %d: the %s block of step %d stops after %d records at %s without "
                    "its closing -1 line; the force file is cut short\n",
                    settings.FORCE_FILE.c_str(), block.header_line, blockName.c_str(), block.step_no,
                    static_cast<int>(block.rows.size()),
                    block.end_line > 0 ? ("the step header on line " + std::to_string(block.end_line)).c_str()
                                       : "the end of the file");
    return false;
  }
  const std::map<int, fem::Node*> index = nodeIndex(*mesh);
  warnReadings(settings.FORCE_FILE, blockName, blocks, index);

  CsvOutput summary(kNodalForceSummaryFile);
  CsvOutput nodes(kNodalForceNodesFile);
  CsvOutput reduced(kNodalForceReducedFile);
  for (const CsvOutput* out : {&summary, &nodes, &reduced}) {
    if (out->isOpen()) continue;
    utility::report("MOTOR_NVH_NODAL_FORCE: failed to open output CSV files.\n");
    utility::report("MOTOR_NVH_NODAL_FORCE: cannot create %s\n", out->name());
    return false;
  }
  std::fprintf(summary.get(), "%s\n", kNodalForceSummaryTable.header);
  std::fprintf(nodes.get(), "%s\n", kNodalForceNodesTable.header);
  std::fprintf(reduced.get(), "%s\n", kNodalForceReducedTable.header);

  std::vector<ReducedTimeBlock> reducedBlocks;
  std::vector<NodeForceTimeBlock> forceBlocks;
  int matchedTotal = 0;
  int missingTotal = 0;
  int blocksUsed = 0;
  for (const io::ORMELNodeVectorBlock& block : blocks) {
    ++blocksUsed;
    const int step = block.step_no, subStep = block.sub_step_no, blockStep = block.block_step_no;
    ReducedTimeBlock reducedBlock{step, subStep, blockStep, block.time, {}};
    NodeForceTimeBlock forceBlock{step, subStep, blockStep, block.time, {}};
    Sums total, mapped;
    int records = 0, matched = 0, missing = 0;
    for (const io::ORMELNodeVectorRecord& record : block.rows) {
      ++records;
      total.add(record);
      const auto found = index.find(record.node_id);
      const bool isMatched = found != index.end();
      std::fprintf(nodes.get(), "%d,%d,%d,%.15e,%d,%d,%.15e,%.15e,%.15e\n", step, subStep, blockStep, block.time,
                   record.node_id, isMatched ? 1 : 0, record.x, record.y, record.z);
      if (!isMatched) {
        ++missing;
        continue;
      }
      ++matched;
      mapped.add(record);
      const fem::Node& node = *found->second;
      forceBlock.samples[record.node_id] = NodeForceSample{node.x, node.y, record.x, record.y, record.z};
      std::map<int, std::complex<double>>& values = reducedBlock.values;
      if (const int dof = reducedDofId(node, fem::Variable::DISPLACEMENT_X_UNKNOWN)) values[dof] += record.x;
      if (const int dof = reducedDofId(node, fem::Variable::DISPLACEMENT_Y_UNKNOWN)) values[dof] += record.y;
      if (const int dof = reducedDofId(node, fem::Variable::DISPLACEMENT_Z_UNKNOWN)) values[dof] += record.z;
    }
    for (const auto& entry : reducedBlock.values)
      std::fprintf(reduced.get(), "%d,%d,%d,%.15e,%d,%.15e,%.15e\n", step, subStep, blockStep, block.time,
                   entry.first, entry.second.real(), 0.0);
    std::fprintf(summary.get(), "%d,%d,%d,%.15e,%d,%d,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%d\n", step,
                 subStep, blockStep, block.time, records, matched, missing, total.x, total.y, total.z, mapped.x,
                 mapped.y, mapped.z, static_cast<int>(reducedBlock.values.size()));
    reducedBlocks.push_back(std::move(reducedBlock));
    forceBlocks.push_back(std::move(forceBlock));
    matchedTotal += matched;
    missingTotal += missing;
  }

  if (!closeOutputs("MOTOR_NVH_NODAL_FORCE", {&summary, &nodes, &reduced})) return false;
  if (matchedTotal < 1) {
    utility::report("MOTOR_NVH_NODAL_FORCE: no force record of %s matched a mesh node.\n",
                    settings.FORCE_FILE.c_str());
    return false;
  }
  utility::Outputter::printOutput("MOTOR_NVH_NODAL_FORCE: blocks = %d, matched node records = %d\n", blocksUsed,
                                  matchedTotal);
  utility::Checker::printCheck(
      "MOTOR_NVH_NODAL_FORCE: files = motor_nvh_nodal_force_summary.csv, motor_nvh_nodal_force_nodes.csv, "
      "motor_nvh_nodal_force_reduced_vectors.csv; missing records=%d\n",
      missingTotal);

  // Outputs the input switched on are part of what the step must deliver.
  if (settings.TIME_FFT != 0 && !writeTimeFftReducedVectors(reducedBlocks)) return false;
  if (settings.FORCE_CIRCUMFERENTIAL_ORDER != 0 && !writeForceCircumferentialOrders(forceBlocks)) return false;
  return true;
}

}  // namespace

bool runConfiguredNodalForceMapping(fem::Mesh* mesh) {
  if (conditions.motor_nvh_input.motor_nvh_nodal_force.ENABLED == 0) return true;
  // No earlier run's result may pass for this one's, and a failed run
  // leaves none of its own.
  StepRun step(nodalForceMappingFiles(conditions.motor_nvh_input));
  return step.finish(runNodalForceMapping(mesh));
}

}  // namespace motor_nvh
