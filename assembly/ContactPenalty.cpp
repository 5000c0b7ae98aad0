// Contact enters the structural system as a penalty on the slave nodes:
// the energy k/2 (n . u + gap)^2 of every spring, restricted to the node's
// unknowns, gap the node's normal gap before the solve (open gaps included,
// so that a spring acts on the penetration the solve leaves). The states
// come from a search before the solve; which of them carry a spring is the
// active set, which the solve phase's contact passes move (ContactActiveSet).
#include "assembly/ContactPenalty.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "assembly/MatrixProfile.h"
#include "assembly/StructuralModel.h"
#include "core/config/Conditions.h"
#include "core/io/CsvCell.h"
#include "core/io/Logs.h"
#include "core/io/RunFailure.h"
#include "core/io/StepFileTable.h"
#include "core/io/Warning.h"
#include "core/io/WrittenFile.h"
#include "core/mesh/Mesh.h"

namespace matrix {

namespace {

constexpr const char* kPenaltyAssemblyFile = io::kContactPenaltyAssemblyTable;

const fem::Node* slaveNode(const contact::NodeMap& nodes, int id) {
  const auto it = nodes.find(id);
  return it != nodes.end() ? it->second : nullptr;
}

int facesOfGroup(const std::vector<fem::BoundaryFace>& faces, int group) {
  return static_cast<int>(std::count_if(faces.begin(), faces.end(),
                                        [group](const fem::BoundaryFace& f) { return f.boundary_group_id == group; }));
}

void warnUnusedSetting(const char* key, const std::string& value) {
  utility::warn(std::string("CONTACT_SETTINGS ") + key + " = " + value +
                " is not used: contact passes solve the whole load linearly, with springs on the nodes in contact");
}

std::string numberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Master nodes with a free displacement component: the rigid-master
// penalty loads only the slave, so these get no reaction from the contact.
int freeMasterNodes(const std::vector<fem::BoundaryFace>& faces, int group, const contact::NodeMap& nodes) {
  // A set, because neighbouring faces share nodes and a node must be counted once.
  std::set<int> ids;
  for (const fem::BoundaryFace& face : faces)
    if (face.boundary_group_id == group) ids.insert(face.node_ids.begin(), face.node_ids.end());
  int free = 0;
  for (int id : ids) {
    const fem::Node* node = slaveNode(nodes, id);
    if (node != nullptr && (displacementEquation(node, 0) != 0 || displacementEquation(node, 1) != 0 ||
                            displacementEquation(node, 2) != 0))
      ++free;
  }
  return free;
}

// What the user must know about contact settings this build cannot honour.
void warnAboutContactSettings() {
  const config::CONTACT_INPUT& settings = conditions.contact_input;
  // Default-constructed settings are the reference, so a warning appears where a value differs
  // from its default and a run that leaves these settings alone stays quiet.
  const config::CONTACT_INPUT defaults;
  if (settings.ENABLED == 0) return;
  if (settings.NUM_LOAD_STEPS > 1) warnUnusedSetting("NUM_LOAD_STEPS", std::to_string(settings.NUM_LOAD_STEPS));
  if (settings.RELAXATION_FACTOR != defaults.RELAXATION_FACTOR)
    warnUnusedSetting("RELAXATION_FACTOR", numberText(settings.RELAXATION_FACTOR));
  if (settings.PENETRATION_TOLERANCE != defaults.PENETRATION_TOLERANCE)
    warnUnusedSetting("PENETRATION_TOLERANCE", numberText(settings.PENETRATION_TOLERANCE));
  if (settings.USE_NODE_TO_SURFACE_PENALTY != defaults.USE_NODE_TO_SURFACE_PENALTY)
    warnUnusedSetting("USE_NODE_TO_SURFACE_PENALTY", std::to_string(settings.USE_NODE_TO_SURFACE_PENALTY));
  if (settings.CONTACT_PAIRS.empty()) return;
  // This is the same condition under which computeContactStatesForAssembly searches at all; the
  // two must be changed together, or the warnings will not match what is assembled.
  const bool penalty = settings.USE_RIGID_MASTER_PENALTY != 0 &&
                       (settings.PENALTY_STIFFNESS > 0.0 || settings.PENALTY_STIFFNESS_PER_AREA > 0.0);
  if (settings.USE_RIGID_MASTER_PENALTY == 0)
    utility::warn("contact is enabled but no contact penalty is assembled: USE_RIGID_MASTER_PENALTY is 0");
  else if (!penalty)
    utility::warn(
        "contact is enabled but no contact penalty is assembled: PENALTY_STIFFNESS and PENALTY_STIFFNESS_PER_AREA "
        "are not positive");
  const auto held = fem::boundaryFacesOf(conditions.mesh);
  const std::vector<fem::BoundaryFace>& faces = *held;
  const contact::NodeMap nodes = contact::detail::buildNodeMap(conditions.mesh);
  // Pairs are numbered from 1 in the messages, as in pair_index of the states.
  for (std::size_t p = 0; p < settings.CONTACT_PAIRS.size(); ++p) {
    const config::CONTACT_PAIR& pair = settings.CONTACT_PAIRS[p];
    const std::string named = "contact pair " + std::to_string(p + 1) + " (" + pair.NAME + ")";
    const int slaves = facesOfGroup(faces, pair.SLAVE_SMAT_ID), masters = facesOfGroup(faces, pair.MASTER_SMAT_ID);
    if (slaves == 0 || masters == 0) {
      utility::warn(named + " applies to nothing: slave faces=" + std::to_string(slaves) + " in group " +
                    std::to_string(pair.SLAVE_SMAT_ID) + ", master faces=" + std::to_string(masters) + " in group " +
                    std::to_string(pair.MASTER_SMAT_ID));
      continue;
    }
    // Without a penalty there are no springs whose reaction a free master could miss, so the count
    // is skipped.
    const int free = penalty ? freeMasterNodes(faces, pair.MASTER_SMAT_ID, nodes) : 0;
    if (free > 0)
      utility::warn(named + ": " + std::to_string(free) + " master nodes of group " +
                    std::to_string(pair.MASTER_SMAT_ID) +
                    " have free displacement unknowns that the contact penalty does not load (the master is taken "
                    "as rigid and receives no contact reaction)");
  }
}

}  // namespace

bool carriesPenalty(const contact::ContactState& state) { return state.active && state.penalty_stiffness > 0.0; }

bool searchedDeformed(const contact::ContactState& state) {
  const std::vector<config::CONTACT_PAIR>& pairs = conditions.contact_input.CONTACT_PAIRS;
  // pair_index counts from 1. An index outside the configured pairs answers false instead of
  // reading past the list.
  const int at = state.pair_index - 1;
  return at >= 0 && at < static_cast<int>(pairs.size()) && pairs[static_cast<std::size_t>(at)].USE_DEFORMED_CONFIGURATION != 0;
}

std::vector<contact::ContactState> computeContactStatesForAssembly() {
  std::vector<contact::ContactState> states;
  const config::CONTACT_INPUT& settings = conditions.contact_input;
  if (settings.ENABLED == 0 || settings.USE_RIGID_MASTER_PENALTY == 0 ||
      !(settings.PENALTY_STIFFNESS > 0.0 || settings.PENALTY_STIFFNESS_PER_AREA > 0.0))
    return states;
  // The empty displacement vector means that unknown components count as zero, so pairs on the
  // deformed configuration are moved by the given displacements alone.
  contact::computeConfiguredContactStates(conditions.mesh, {}, states, false);
  // The search judges contact by its own gaps, but after a build or a contact pass the springs in
  // the system may be others. The recorded set overrides the flag so that callers see the springs
  // really in the system.
  if (settings.springs_assembled)
    for (contact::ContactState& state : states)
      state.active = settings.assembled_springs.count({state.pair_index, state.slave_node_id}) > 0;
  return states;
}

// Visits the lower triangle of k n n^T by component, at most six entries for a node with three
// unknowns. The caller decides the sign and the target, so the same routine puts a spring in and
// takes it out.
void forEachSpringStiffness(const fem::Node* node, const contact::ContactState& state,
                            const std::function<void(int, int, double)>& add) {
  const double k = state.penalty_stiffness;
  const double* n = state.master_normal;
  for (int a = 0; a < 3; ++a) {
    const int p = displacementEquation(node, a);
    // Equation 0 means that the component is not an unknown and has no row in the system.
    if (p == 0) continue;
    for (int b = 0; b <= a; ++b) {
      const int q = displacementEquation(node, b);
      // Example: k=100 and n=(0,0.6,0.8) give 36 for yy, 48 for zy and 64 for zz.
      if (q != 0) add(p, q, k * n[a] * n[b]);
    }
  }
}

// The load belongs to the same spring as forEachSpringStiffness: the two must be added or removed
// together, with one state, for the spring force to follow the penetration.
void forEachSpringLoad(const fem::Node* node, const contact::ContactState& state,
                       const std::function<void(int, double)>& add) {
  const double k = state.penalty_stiffness;
  const double* n = state.master_normal;
  const bool givenAlreadyPlaced = searchedDeformed(state);
  for (int a = 0; a < 3; ++a) {
    const int e = displacementEquation(node, a);
    if (e == 0) continue;
    // Example: a gap of -0.01 with k=1000 and n=(0,0,1) loads the z equation with +10, pushing the
    // slave out along the normal. An open gap gives a load of the opposite sign, which the
    // stiffness balances once the node has closed the gap.
    double load = -state.normal_gap * k * n[a];
    if (!givenAlreadyPlaced)
      for (int b = 0; b < 3; ++b) {
        double g = 0.0;
        // A given component has no column in the system, so its part of k n n^T u moves to the
        // right-hand side. With k=100, n=(0.6,0.8,0) and y given as -0.1, the x equation gains
        // 4.8. Where the search already moved the node, the gap contains this part and adding it
        // would count it twice.
        if (givenDisplacement(node, b, g)) load -= k * n[a] * n[b] * g;
      }
    add(e, load);
  }
}

void writeContactPenaltyReport(const std::vector<contact::ContactState>& states) {
  std::FILE* out = io::openWritten(kPenaltyAssemblyFile);
  // A file that did not open skips the lines, and the check at the end decides on the outcome.
  if (out != nullptr) {
    std::fputs("pair_index,pair_name,slave_node_id,active,normal_gap,penetration,slave_area,penalty_stiffness,fx,fy,fz,"
               "pressure\n",
               out);
    for (const contact::ContactState& state : states) {
      if (!carriesPenalty(state)) continue;
      // The active column is a constant 1 because the states written here have passed
      // carriesPenalty.
      std::fprintf(out, "%d,%s,%d,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e\n", state.pair_index,
                   io::csvCell(state.pair_name).c_str(), state.slave_node_id, 1, state.normal_gap,
                   state.penetration, state.slave_area, state.penalty_stiffness, state.force[0], state.force[1],
                   state.force[2], state.contact_pressure);
    }
  }
  utility::requireWritten(io::closeWritten(out, kPenaltyAssemblyFile), kPenaltyAssemblyFile);
}

// Must run before addContactPenaltyToRhs in a build: it records the springs that the right-hand
// side then reads back through computeContactStatesForAssembly.
void addContactPenaltyToMatrix(const MatrixProfile& profile, std::vector<double>& values) {
  warnAboutContactSettings();
  // A build starts from the springs its own search gives.
  config::CONTACT_INPUT& settings = conditions.contact_input;
  // Both resets must come before the search below. With the flag still set, the search would take
  // its active states from the springs of an earlier build or pass.
  settings.springs_assembled = false;
  settings.assembled_springs.clear();
  const std::vector<contact::ContactState> states = computeContactStatesForAssembly();
  // Leaves springs_assembled false, so nothing is recorded for a build without states.
  if (states.empty()) return;
  const contact::NodeMap nodes = contact::detail::buildNodeMap(conditions.mesh);
  int active = 0;
  for (const contact::ContactState& state : states) {
    if (!carriesPenalty(state)) continue;
    const fem::Node* node = slaveNode(nodes, state.slave_node_id);
    if (node == nullptr) continue;
    ++active;
    // Recorded after the node has been found, so the set holds the springs whose stiffness was
    // added and not those skipped above.
    settings.assembled_springs.insert({state.pair_index, state.slave_node_id});
    forEachSpringStiffness(node, state, [&](int p, int q, double v) { profile.add(values, p, q, v); });
  }
  // From here on computeContactStatesForAssembly answers with the recorded set.
  settings.springs_assembled = true;
  utility::Checker::printCheck("CONTACT_PENALTY_MATRIX Level1 rigid-master: active_nodes=%d, states=%d\n", active,
                               static_cast<int>(states.size()));
}

// Repeats the search instead of keeping the states of the matrix step. Its active flags come from
// the recorded springs, so stiffness and load describe the same set.
void addContactPenaltyToRhs(std::vector<double>& rhs) {
  utility::removeEarlierFile(kPenaltyAssemblyFile);
  const std::vector<contact::ContactState> states = computeContactStatesForAssembly();
  if (states.empty()) return;
  const contact::NodeMap nodes = contact::detail::buildNodeMap(conditions.mesh);
  const int dimension = static_cast<int>(rhs.size());
  int active = 0;
  double total[3] = {0.0, 0.0, 0.0};
  double maxPenetration = 0.0;
  for (const contact::ContactState& state : states) {
    if (!carriesPenalty(state)) continue;
    const fem::Node* node = slaveNode(nodes, state.slave_node_id);
    if (node == nullptr) continue;
    forEachSpringLoad(node, state, [&](int e, double v) {
      // Equation numbers count from 1 and the vector from 0; numbers outside the vector are
      // skipped.
      if (e >= 1 && e <= dimension) rhs[static_cast<std::size_t>(e - 1)] += v;
    });
    // These sums are the search's own penetration forces, for the log line; the loads added above
    // are formed separately from gap and stiffness.
    for (int c = 0; c < 3; ++c) total[c] += state.force[c];
    maxPenetration = std::max(maxPenetration, state.penetration);
    ++active;
  }
  // All states are passed on, since the report leaves out those without a penalty.
  writeContactPenaltyReport(states);
  utility::Checker::printCheck(
      "CONTACT_PENALTY_RHS Level1 rigid-master: active_nodes=%d, states=%d, total_force=(% .6e,% .6e,% .6e), "
      "max_penetration=% .6e\n",
      active, static_cast<int>(states.size()), total[0], total[1], total[2], maxPenetration);
}

}  // namespace matrix
