/*
 * Turns the records of a force file into nodal force tables and into load vectors on the mesh's
 * reduced DOFs. runConfiguredNodalForceMapping is the way in and holds a StepRun around
 * runNodalForceMapping, whose result decides whether the written files stay. The file is read and
 * judged as a whole before an output is opened. Each block then adds its CSV rows and leaves one
 * reduced and one nodal time block in memory, which the time FFT and the circumferential orders
 * take once the CSV files are closed. Settings and the detected sector come from the global
 * conditions, so sector detection must have run before.
 */
#include "post/ChainTables.h"
#include "core/io/StepFileTable.h"
#include "post/NodalForceMapper.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/ReadableFile.h"
#include "core/io/RunRefusal.h"
#include "core/io/Error.h"
#include "core/mesh/Mesh.h"
#include "core/elements/Potential.h"
#include "core/io/Warning.h"
#include "formats/ORMELPostReader.h"
#include "post/ForceCircumferentialOrders.h"
#include "post/ForceTimeSpectrum.h"
#include "post/MotorNvhCsv.h"
#include "post/MotorNvhStepFiles.h"
#include "post/RunStepFiles.h"
#include "post/ReducedDof.h"
#include "post/NodalForceBlocks.h"
#include "post/SectorLoadMirror.h"
#include "linalg/CyclicModeExpansion.h"

namespace motor_nvh {

namespace {

// The pointers lead into the mesh's own node array, so the index holds only while that array stays
// where it is. A mesh without nodes gives an empty index, which makes every record count as
// missing; of two nodes with one id the later wins.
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
    // Comparing lengths is enough only because the blocks handed in were already selected by the
    // name asked for: with "STRE" asked for, "STRESS" is longer and gets reported. The count
    // starts at 0 and is raised for the first block too, while the line stays that of the first.
    if (block.header_name.size() > blockName.size()) {
      auto& seen = longer.try_emplace(block.header_name, block.header_line, 0).first->second;
      ++seen.second;
    }
    // Made anew for each block, since a node naturally comes back in the next time step; only a
    // second record within one block is a repeat.
    std::map<int, int> lineOf;
    for (const io::ORMELNodeVectorRecord& record : block.rows) {
      // The increment stands behind the lookup and so runs only for a missing node; the comparison
      // with 1 then keeps the first such record for the message.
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
  // Gathered by name so that a name used in a hundred time steps gives one warning and not a
  // hundred. The warnings come out in the order of the names, not of the file.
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

namespace {

// On a detected cyclic sector the cut constraints make the model the
// machine mirrored at its cuts: there a force's part antisymmetric about
// the middle ray changes sign from copy to copy, and a tangential force on
// a cut node is taken by the constraint. Both are warned about; where the
// chain turns the sector into its S copies, a load with both is no load of
// that machine (the copies would change sign where the machine's forces
// repeat), and the run ends.
void judgeSectorForces(const std::vector<io::ORMELNodeVectorBlock>& blocks, const std::map<int, fem::Node*>& index,
                       fem::Mesh& mesh) {
  const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = conditions.structural_input.structural_cyclic_sector_bc;
  // Written as a negated comparison so that a sector angle that is not a number also leaves here,
  // as zero and negative ones do.
  if (cyclic.ENABLED == 0 || !(cyclic.detected_sector_deg > 0.0)) return;
  const double kPi = std::acos(-1.0);
  // The middle ray in radians: cuts at 0 and 45 degrees give 22.5 degrees, about 0.3927. The
  // messages below turn it back into degrees.
  const double middle = 0.5 * (cyclic.detected_theta_min_deg + cyclic.detected_theta_max_deg) * kPi / 180.0;
  // An angle in radians that also serves as the limit for the dimensionless shares below, a small
  // turn moving a force by about that fraction of its size. A tolerance of 0.1 degrees allows a
  // share of about 0.00175.
  const double tolerance = solver::cyclicAngleToleranceDeg(cyclic.ANGLE_TOLERANCE_DEG) * kPi / 180.0;
  // Points at the constraints held in conditions, whose vector et is needed per cut node. For a
  // node listed more than once the first constraint is kept.
  std::map<int, const config::STRUCTURAL_CYLINDRICAL_CONSTRAINT*> cut;
  for (const auto& constraint : conditions.structural_input.cyclic_sector_constraints)
    if (constraint.side == 0 || constraint.side == 1) cut.emplace(constraint.node_id, &constraint);
  const config::MOTOR_NVH_INPUT& nvh = conditions.motor_nvh_input;
  // True only when each link up to a user of the copies is switched on. Radiation switched on with
  // the frequency response off leaves it false, and the same load is then warned about instead of
  // ending the run.
  const bool copied = nvh.motor_nvh_nodal_force.FORCE_MAPPING_ONLY == 0 &&
                      conditions.structural_input.structural_modal.ENABLED != 0 &&
                      nvh.motor_nvh_frequency_response.ENABLED != 0 &&
                      (nvh.motor_nvh_outer_velocity.ENABLED != 0 || nvh.motor_nvh_circumferential_fft.ENABLED != 0 ||
                       nvh.motor_nvh_acoustic_radiation.ENABLED != 0);
  const std::unique_ptr<SectorLoadMirror> mirror = detectedSectorLoadMirror(conditions, mesh);
  // The block with the largest antisymmetric share speaks for the file.
  double worstShare = 0.0, worstTangential = 0.0;
  int worstStep = 0, worstNode = 0, tangentialNode = 0;
  for (const io::ORMELNodeVectorBlock& block : blocks) {
    // Records are added up per node first, so the mirror gets one load per node with its full
    // force. Nodes the mesh lacks are passed over because they have no position to mirror, and the
    // mapping leaves them out as well.
    std::map<int, PointLoad> byNode;
    for (const io::ORMELNodeVectorRecord& record : block.rows) {
      const auto found = index.find(record.node_id);
      if (found == index.end()) continue;
      PointLoad& load = byNode[record.node_id];
      load.node_id = record.node_id;
      load.x = found->second->x;
      load.y = found->second->y;
      load.z = found->second->z;
      load.f[0] += record.x;
      load.f[1] += record.y;
      load.f[2] += record.z;
    }
    std::vector<PointLoad> loads;
    double tangential2 = 0.0, largestTangential = 0.0;
    int largestAt = 0;
    for (const auto& entry : byNode) {
      loads.push_back(entry.second);
      const auto onCut = cut.find(entry.first);
      if (onCut == cut.end()) continue;
      // The force's component along et in the x-y plane: f = (3, 4) with et = (0, 1) gives t = 4.
      // The sign is of no matter afterwards, as only the square and the size are used.
      const double t = entry.second.f[0] * onCut->second->et[0] + entry.second.f[1] * onCut->second->et[1];
      tangential2 += t * t;
      if (std::fabs(t) > largestTangential) {
        largestTangential = std::fabs(t);
        largestAt = entry.first;
      }
    }
    const LoadMirrorParts parts = mirror->parts(loads);
    // A block without such a load has no share to speak of, and the division below would fail on
    // zero.
    if (!(parts.borne > 0.0)) continue;
    const double share = parts.antisymmetric / parts.borne;
    // The tangential figures are taken from this same block, so the message describes one step and
    // not a mix of several. On equal shares the earlier block stays.
    if (share > worstShare) {
      worstShare = share;
      worstStep = block.step_no;
      worstNode = parts.largest_node;
      // The root of the summed squares makes it a 2-norm like the whole it is set against:
      // tangential forces of 3 and 4 on two cut nodes give 5, and with a whole of 50 the share is
      // 0.1, printed as 10 %.
      worstTangential = std::sqrt(tangential2) / parts.whole;
      tangentialNode = largestAt;
    }
  }
  // Forces placed within the detection's angle of their mirror points may
  // differ by that angle's share; beyond it the load is no mirror image.
  if (!(worstShare > tolerance)) return;
  const int copies = solver::cyclicSectorCount(cyclic.ENABLED, cyclic.detected_sector_deg);
  char text[1400];
  // Both parts must exceed the tolerance for the run to end; an antisymmetric part alone falls
  // through to the warning.
  if (copied && worstTangential > tolerance) {
    std::snprintf(text, sizeof text,
                  "MOTOR_NVH_NODAL_FORCE: the forces of step %d on the detected cyclic sector "
                  "(STRUCTURAL_CYCLIC_SECTOR_BC, sector=%.6f deg) have a part antisymmetric about its middle ray at "
                  "%.6f deg of %.3g %% of the whole (2-norm of the nodal forces; its largest share at node %d) and "
                  "tangential forces on the cut nodes of %.3g %% of the whole (the largest at node %d), which the "
                  "cut constraints take: the sector stands for the machine mirrored at its cuts, in which that "
                  "part changes sign from copy to copy, not for the %d turned copies of these forces that the "
                  "outer velocity, orders and radiation build; give the forces of a sector whose load is symmetric "
                  "about its middle ray, or model the whole machine",
                  worstStep, cyclic.detected_sector_deg, middle * 180.0 / kPi, 100.0 * worstShare, worstNode,
                  100.0 * worstTangential, tangentialNode, copies);
    utility::refuse(utility::Error::INPUT_ERROR, text);
  }
  std::snprintf(text, sizeof text,
                "MOTOR_NVH_NODAL_FORCE: the forces of step %d on the detected cyclic sector "
                "(STRUCTURAL_CYCLIC_SECTOR_BC, sector=%.6f deg) have a part antisymmetric about its middle ray at "
                "%.6f deg of %.3g %% of the whole (2-norm of the nodal forces; its largest share at node %d): the "
                "cut constraints make the sector stand for the machine mirrored at its cuts, in which that part "
                "changes sign from copy to copy",
                worstStep, cyclic.detected_sector_deg, middle * 180.0 / kPi, 100.0 * worstShare, worstNode);
  utility::warn(text);
}

}  // namespace

// An empty result has two meanings, no file named and a file that can be opened, so a caller that
// needs a file must test the name itself, as runNodalForceMapping does beforehand.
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
  // A failed read with a fault text is reported with that text. One without a text goes on, so
  // that the names of the passed-over blocks are still warned about before the empty list ends the
  // step below; a mistyped BLOCK_NAME shows itself that way.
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
  // Stands before the outputs are opened because it may end the run over the load.
  judgeSectorForces(blocks, index, *mesh);

  // Until closeOutputs puts them in place, a return or exception from here on gives these files up
  // through their destructors.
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
      // Written before the match is tested, so the table holds unmatched records too, marked with
      // 0 in the sixth column.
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
      // A DOF id of 0 means there is no reduced unknown to load in this direction, and the force
      // component is skipped. The values are added up because several records can reach one DOF: 2
      // and 3 on DOF 7 give 5.
      if (const int dof = reducedDofId(node, fem::Variable::DISPLACEMENT_X_UNKNOWN)) values[dof] += record.x;
      if (const int dof = reducedDofId(node, fem::Variable::DISPLACEMENT_Y_UNKNOWN)) values[dof] += record.y;
      if (const int dof = reducedDofId(node, fem::Variable::DISPLACEMENT_Z_UNKNOWN)) values[dof] += record.z;
    }
    for (const auto& entry : reducedBlock.values)
      std::fprintf(reduced.get(), "%d,%d,%d,%.15e,%d,%.15e,%.15e\n", step, subStep, blockStep, block.time,
                   entry.first, entry.second.real(), 0.0);
    // The last column counts the distinct reduced DOFs loaded, so the row has to be written before
    // the block is moved away below.
    std::fprintf(summary.get(), "%d,%d,%d,%.15e,%d,%d,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%d\n", step,
                 subStep, blockStep, block.time, records, matched, missing, total.x, total.y, total.z, mapped.x,
                 mapped.y, mapped.z, static_cast<int>(reducedBlock.values.size()));
    reducedBlocks.push_back(std::move(reducedBlock));
    forceBlocks.push_back(std::move(forceBlock));
    matchedTotal += matched;
    missingTotal += missing;
  }

  // Closing comes before the remaining checks and puts the files in place; when one of those
  // fails, the false result makes StepRun take them away again.
  if (!closeOutputs("MOTOR_NVH_NODAL_FORCE", {&summary, &nodes, &reduced})) return false;
  // Judged over the whole file: a single block without a match passes, with its unmatched records
  // counted in the summary.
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
  // Reached only when the time FFT was off or succeeded, so a failure there leaves the orders
  // uncomputed.
  if (settings.FORCE_CIRCUMFERENTIAL_ORDER != 0 && !writeForceCircumferentialOrders(forceBlocks)) return false;
  return true;
}

}  // namespace

bool runConfiguredNodalForceMapping(fem::Mesh* mesh) {
  // A step switched off counts as success and returns before StepRun is made, so files of an
  // earlier run are not removed here.
  if (conditions.motor_nvh_input.motor_nvh_nodal_force.ENABLED == 0) return true;
  // No earlier run's result may pass for this one's, and a failed run
  // leaves none of its own.
  StepRun step(post::stepFilesOf(conditions, io::kNodalForceStep, false));
  // The mapping runs before finish is entered; an exception from it skips finish, and the
  // destructor of step then abandons the files.
  return step.finish(runNodalForceMapping(mesh));
}

}  // namespace motor_nvh
