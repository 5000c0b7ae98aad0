// A node pair's conductance G adds to both diagonals and subtracts from both
// off-diagonals, so row sums stay as they were and the matrix symmetric. A
// face with mid-side nodes stamps its consistent matrix G_kl between its
// node pairs instead (original a, duplicate b): +G_kl at (a_k, a_l) and
// (b_k, b_l), -G_kl at (a_k, b_l) and (b_k, a_l), which adds
// h integral (T_a - T_b)^2 dA and keeps row sums and symmetry as well.
#include "thermal_analysis/InterfaceConductances.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "core/config/Conditions.h"
#include "core/io/CsvCell.h"
#include "core/io/RunFailure.h"
#include "core/io/StepFileTable.h"
#include "core/io/WrittenFile.h"
#include "core/mesh/Mesh.h"
#include "thermal_analysis/InterfaceNodeSplit.h"
#include "thermal_network/CoupledSystemRows.h"

namespace thermal_analysis {

namespace {

// 0-based equation of the node's temperature unknown, or -1.
int equationOf(const fem::Node& node, int n) {
  // The system numbers its unknowns from 1 while matrix rows count from 0, so number 1 becomes row
  // 0 and number n becomes row n - 1. A node without a potential, without a scalar unknown or with
  // a number outside 1 .. n ends in -1, which callers must test before indexing the matrix.
  if (!node.potential) return -1;
  const fem::Variable* unknown = node.potential->findVariable(fem::Variable::SCALAR_UNKNOWN);
  if (unknown == nullptr) return -1;
  const int e = unknown->number();
  return e >= 1 && e <= n ? e - 1 : -1;
}

// The id is looked up through the set's index, since ids need not equal positions in the node
// array. The pointer goes into that array and holds only while the array is not resized.
const fem::Node* findNode(const fem::NodeSet& nodes, int id) {
  const int at = nodes.indexOf(id);
  return at >= 0 ? &nodes.nodes[at] : nullptr;
}

// Disabled specifications are passed over even when the name fits, and the first enabled match
// wins. The result may be null, in which case noUnknownMessage leaves out the side ids and the
// shared-group case.
const config::InterfaceThermalResistanceSpec* specNamed(
    const std::vector<config::InterfaceThermalResistanceSpec>& specs, const std::string& name) {
  for (const config::InterfaceThermalResistanceSpec& spec : specs)
    if (spec.enabled && spec.name == name) return &spec;
  return nullptr;
}

// The given-temperature conditions that hold a node of the pair (either
// id: after the split a held surface of the split side names the
// duplicate): "surface 13 ('held')", "TPOTNODE series 2", joined by ", ".
std::string heldBy(fem::Mesh* mesh, const config::InterfaceThermalResistanceNodePairRow& row) {
  const auto ofPair = [&row](int id) { return id == row.original_node_id || id == row.duplicate_node_id; };
  const fem::PotentialSourceSet* sources = conditions.potential_source_set.get();
  std::vector<std::string> names;
  if (sources == nullptr) return std::string();
  // Each condition gives at most one entry in the text, however many of its elements or nodes
  // touch the pair, and the entries keep the order of the source set. Source types other than the
  // two tested here are passed over.
  for (const auto& source : sources->sources) {
    if (!source) continue;
    bool holds = false;
    // A surface condition is tied to its elements by the identity of the material property
    // pointer, not by comparing numbers. Surface elements are searched first and volume elements
    // only when none of those holds the pair.
    if (source->sourceType == fem::PotentialSource::POTENTIAL_GIVEN_SURFACE && source->materialProperty != nullptr &&
        mesh != nullptr && mesh->elementSet) {
      for (const fem::SurfaceElement& element : mesh->elementSet->surfaceElements) {
        if (element.materialProperty != source->materialProperty) continue;
        for (const fem::Node* node : element.nodes)
          if (node != nullptr && ofPair(node->id)) holds = true;
        if (holds) break;
      }
      if (!holds)
        for (const fem::VolumeElement& element : mesh->elementSet->volumeElements) {
          if (element.materialProperty != source->materialProperty) continue;
          for (const fem::Node* node : element.nodes)
            if (node != nullptr && ofPair(node->id)) holds = true;
          if (holds) break;
        }
      if (!holds) continue;
      std::string name = "surface " + std::to_string(source->propertyNumber);
      // The property number alone already identifies the condition; the group name is added for
      // the reader when one is mapped to that number. If several groups map to it, the first in
      // the container's order is named.
      for (const auto& [groupName, id] : conditions.thermal_network_input.surface_groups)
        if (id == source->propertyNumber) {
          name += " ('" + groupName + "')";
          break;
        }
      names.push_back(name);
    } else if (source->sourceType == fem::PotentialSource::NODAL_POTENTIAL) {
      for (int id : source->nodeIds) holds = holds || ofPair(id);
      if (holds) names.push_back("TPOTNODE series " + std::to_string(source->seriesId));
    }
  }
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Why a node of an interface's node pair has no unknown, naming the
// interface, its sides and the node: a fixed temperature on the node (or
// on its pair: the split leaves the held mark on both), named by the
// condition that sets it; sides that share a group, so that the faces
// inside the group were taken for the interface and every element there
// took the duplicates; an equation beyond the system's unknowns; the
// far-boundary rule; or no element giving it an unknown.
std::string noUnknownMessage(fem::Mesh* mesh, const config::InterfaceThermalResistanceNodePairRow& row,
                             const fem::Node& node, bool duplicate,
                             const std::vector<config::InterfaceThermalResistanceSpec>& specs, int unknowns) {
  std::string text = "interface thermal resistance '" + row.coupling_name + "'";
  const config::InterfaceThermalResistanceSpec* spec = specNamed(specs, row.coupling_name);
  // Sets drop repeated ids and ignore their order, so sides {3, 5} and {5, 3} compare equal below.
  // For sides {3, 5} and {5, 7} the shared set is {5}, and the message names just that id.
  std::set<int> shared, sideA, sideB;
  if (spec != nullptr) {
    sideA.insert(spec->side_a_property_ids.begin(), spec->side_a_property_ids.end());
    sideB.insert(spec->side_b_property_ids.begin(), spec->side_b_property_ids.end());
    for (int id : sideA)
      if (sideB.count(id) != 0) shared.insert(id);
    text += " (side_a property ids " + joinIntList(spec->side_a_property_ids) + ", side_b property ids " +
            joinIntList(spec->side_b_property_ids) + ")";
  }
  text += " node " + std::to_string(node.id);
  if (duplicate) text += " (the duplicate of node " + std::to_string(row.original_node_id) + ")";
  text += " has no thermal unknown";
  const bool given = node.potential && node.potential->findVariable(fem::Variable::SCALAR_GIVEN) != nullptr;
  // The causes are tested in a fixed order and the first that fits is reported, so a held node in
  // a shared group is reported as held. The flags are needed besides the given variable because a
  // node can carry the held mark without having that variable itself.
  if (given || node.hasFlag(fem::Node::potentialGiven | fem::Node::onPotentialGivenPlane)) {
    const std::string holders = heldBy(mesh, row);
    const std::string where = !holders.empty() ? "it has a fixed temperature from " + holders
                              : given          ? std::string("it has a fixed temperature")
                                               : std::string("it lies on a fixed-temperature plane");
    return text + ": " + where + ", and an interface cannot touch a fixed-temperature surface.";
  }
  if (!shared.empty()) {
    const std::vector<int> ids(shared.begin(), shared.end());
    text += sideA == sideB ? ": side_a and side_b are the same group"
                           : ": side_a and side_b share property ids " + joinIntList(ids);
    return text + ", so the faces inside it count as interface faces and no element keeps the node.";
  }
  // equationOf gives -1 for an unknown that exists but is numbered outside the system, for example
  // number 101 when there are 100 unknowns. Reporting the number separates this numbering mismatch
  // from a node that never got an unknown.
  if (const fem::Variable* unknown =
          node.potential ? node.potential->findVariable(fem::Variable::SCALAR_UNKNOWN) : nullptr)
    return text + ": its equation number " + std::to_string(unknown->number()) + " lies outside the system's " +
           std::to_string(unknowns) + " unknowns.";
  if (node.hasFlag(fem::Node::onBoundary) && conditions.FAR_BOUNDARY_CONDITION == 1)
    return text + ": it lies on the model's outer boundary, which FAR_BOUNDARY_CONDITION 1 holds at 0.";
  return text + ": no element of the model gives it an unknown.";
}

// The face index is not enough by itself: faces of two interfaces may carry the same index, and
// the name keeps them apart.
bool sameFace(const config::InterfaceThermalResistanceNodePairRow& a,
              const config::InterfaceThermalResistanceNodePairRow& b) {
  return a.face_index == b.face_index && a.coupling_name == b.coupling_name;
}

// Rows first .. first + n - 1 are one face with mid-side nodes, each with a
// finite face-matrix row of n entries.
bool wholeConsistentFace(const std::vector<config::InterfaceThermalResistanceNodePairRow>& pairs, std::size_t first,
                         std::size_t last) {
  // The range is inclusive, so n is at least 1 and a row with an empty face matrix fails the size
  // test. A face with 8 rows needs 8 entries in each of them; a lost or foreign row is caught
  // here, before stampConsistentFace would read past the end of a shorter row.
  const std::size_t n = last - first + 1;
  for (std::size_t k = first; k <= last; ++k) {
    if (pairs[k].face_matrix_row.size() != n || !sameFace(pairs[k], pairs[first])) return false;
    for (double v : pairs[k].face_matrix_row)
      if (!std::isfinite(v)) return false;
  }
  return true;
}

// Both equation ids of every row in the range must be filled in first, and wholeConsistentFace
// must have accepted the range, as nothing is checked here. The stamp is symmetric only as far as
// the face matrix is. For a face matrix with first row (2, 1), the row of a_1 receives 2 and 1 in
// the original columns and -2 and -1 in the duplicate columns, which sum to zero, so equal
// temperatures on both sides exchange no heat.
void stampConsistentFace(const std::vector<config::InterfaceThermalResistanceNodePairRow>& pairs, std::size_t first,
                         std::size_t last, thermal_network::CoupledSystemRows& matrix) {
  for (std::size_t k = first; k <= last; ++k) {
    const int ak = pairs[k].original_equation_id, bk = pairs[k].duplicate_equation_id;
    for (std::size_t l = first; l <= last; ++l) {
      const double g = pairs[k].face_matrix_row[l - first];
      const int al = pairs[l].original_equation_id, bl = pairs[l].duplicate_equation_id;
      matrix.add(ak, al, g);
      matrix.add(bk, bl, g);
      matrix.add(ak, bl, -g);
      matrix.add(bk, al, -g);
    }
  }
}

}  // namespace

// The pairs are walked once in their given order. An equal-share pair is stamped at once, while a
// consistent face waits for its last row. Faces finished before a failing pair are already in the
// matrix, so after false the matrix, rows and summaries are incomplete and must not be used for a
// solution.
bool assembleInterfaceThermalResistances(fem::Mesh* mesh,
                                         const std::vector<config::InterfaceThermalResistanceSpec>& specs, int n,
                                         thermal_network::CoupledSystemRows* matrix,
                                         std::vector<config::InterfaceThermalResistanceNodePairRow>& pairs,
                                         std::vector<config::InterfaceThermalResistanceSummary>& summaries,
                                         std::string& error) {
  error.clear();
  // With nothing to join, success comes before the mesh is looked at, so a null mesh is accepted
  // here, and the summaries keep the values they came with.
  if (specs.empty() || pairs.empty()) return true;
  if (mesh == nullptr || !mesh->nodeSet) {
    error = "interface thermal resistance assembly requires a valid mesh.";
    return false;
  }
  // The map points into the caller's vector, which must not grow during the assembly. Should two
  // summaries share a name, the later one receives the totals.
  std::map<std::string, config::InterfaceThermalResistanceSummary*> byName;
  for (config::InterfaceThermalResistanceSummary& summary : summaries) {
    // The totals are accumulated below, so they start from zero again each time; otherwise a
    // second assembly with the same summaries would count every pair twice. The resistance starts
    // at infinity, the value for an interface that conducts nothing.
    summary.assembled_node_pair_count = 0;
    summary.total_conductance = 0.0;
    summary.equivalent_resistance = INFINITY;
    byName[summary.coupling_name] = &summary;
  }
  std::size_t faceStart = 0;  // first row of the current face with mid-side nodes
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    config::InterfaceThermalResistanceNodePairRow& row = pairs[i];
    const fem::Node* original = findNode(*mesh->nodeSet, row.original_node_id);
    const fem::Node* duplicate = findNode(*mesh->nodeSet, row.duplicate_node_id);
    if (original == nullptr || duplicate == nullptr) {
      error = "interface thermal resistance missing original or duplicate node.";
      return false;
    }
    const int a = equationOf(*original, n);
    const int b = equationOf(*duplicate, n);
    // When both nodes lack an equation the original is the one reported. The last flag is true
    // just when the original has its equation, which means that the duplicate is the node at
    // fault.
    if (a < 0 || b < 0) {
      error = noUnknownMessage(mesh, row, a < 0 ? *original : *duplicate, a >= 0, specs, n);
      return false;
    }
    // The ids are stored before any stamping because stampConsistentFace reads them from the rows,
    // not from local variables. They are the 0-based ones, and the node-pair report prints them in
    // that form.
    row.original_equation_id = a;
    row.duplicate_equation_id = b;
    const double g = row.node_pair_conductance;
    // A face weight is negative at the corners of an 8-node quadrilateral;
    // only an equal share must not be.
    const bool consistent = !row.face_matrix_row.empty();
    // Writing the test as a negated comparison also rejects NaN, since every comparison with NaN
    // is false. Infinity passes that comparison and is stopped by the finiteness test, which
    // applies to face weights as well.
    if ((!consistent && !(g >= 0.0)) || !std::isfinite(g)) {
      error = "interface thermal resistance computed invalid node conductance.";
      return false;
    }
    if (!consistent) {
      if (matrix != nullptr) {
        // For g = 0.5 with 30 at the original and 10 at the duplicate, row a gains 0.5 x 30 - 0.5
        // x 10 = 10, the heat leaving the original, and row b gains -10. The contributions are
        // added, because a node shared by several faces appears in several pairs.
        matrix->add(a, a, g);
        matrix->add(b, b, g);
        matrix->add(a, b, -g);
        matrix->add(b, a, -g);
      }
    } else {
      // The face is stamped whole once all its node pairs have equations.
      if (i == 0 || !sameFace(pairs[i - 1], row)) faceStart = i;
      // The end of a face is seen by looking one row ahead, so the rows of one face must stand
      // next to each other. If they were scattered, each run would be taken for a face of its own
      // and fail the size test in wholeConsistentFace.
      if (i + 1 == pairs.size() || !sameFace(pairs[i + 1], row)) {
        if (!wholeConsistentFace(pairs, faceStart, i)) {
          error = "interface thermal resistance computed invalid node conductance.";
          return false;
        }
        if (matrix != nullptr) stampConsistentFace(pairs, faceStart, i, *matrix);
      }
    }
    // A pair whose interface has no summary is still stamped; it is just not counted in any total.
    const auto summary = byName.find(row.coupling_name);
    if (summary != byName.end()) {
      summary->second->assembled_node_pair_count += 1;
      // On a consistent face single weights may lower the total, and only their sum is the
      // conductance of the face: weights -1 and 4 contribute 3.
      summary->second->total_conductance += g;
    }
  }
  // The reciprocal is taken after all pairs are summed, as the pairs of an interface act in
  // parallel. Conductances 2 and 3 give a resistance of 1 / 5 = 0.2. A total that is not positive
  // keeps the infinity set at the start, which avoids a division by zero.
  for (config::InterfaceThermalResistanceSummary& summary : summaries)
    if (summary.total_conductance > 0.0) summary.equivalent_resistance = 1.0 / summary.total_conductance;
  return true;
}

bool stampInterfaceThermalResistancesOfRun(fem::Mesh* mesh, int n, thermal_network::CoupledSystemRows& matrix,
                                           std::vector<thermal_network::ThermalMatrixDiagnostics>& diagnostics,
                                           std::string& error) {
  error.clear();
  config::THERMAL_NETWORK_INPUT& input = conditions.thermal_network_input;
  if (input.interface_resistance_node_pairs.empty()) return true;
  // The assembly must come before the reports, since it fills in the equation ids, pair counts and
  // totals that they print. When it fails, no report is written and no diagnostics row is added.
  if (!assembleInterfaceThermalResistances(mesh, input.interface_thermal_resistances, n, &matrix,
                                           input.interface_resistance_node_pairs,
                                           input.interface_resistance_summaries, error))
    return false;
  const char* pairsFile = io::kInterfaceNodePairsTable;
  const char* splitsFile = io::kInterfaceNodeSplitsTable;
  const char* summaryFile = io::kInterfaceResistanceSummaryTable;
  utility::requireWritten(writeInterfaceThermalResistanceNodePairsCsv(pairsFile, input.interface_resistance_node_pairs),
                          pairsFile);
  utility::requireWritten(
      writeInterfaceThermalResistanceNodeSplitsCsv(splitsFile, input.interface_resistance_node_splits), splitsFile);
  utility::requireWritten(writeInterfaceThermalResistanceSummaryCsv(summaryFile, input.interface_resistance_summaries),
                          summaryFile);
  // Taken after the stamp, so that the row describes the matrix with the interface conductances in
  // it.
  diagnostics.push_back(matrix.diagnostics("fem_dense_after_interface_thermal_resistance"));
  return true;
}

bool writeInterfaceThermalResistanceNodePairsCsv(
    const char* path, const std::vector<config::InterfaceThermalResistanceNodePairRow>& rows) {
  if (path == nullptr) return false;
  std::FILE* f = io::openWritten(path);
  if (f == nullptr) return false;
  // The header and the format below must change together: 3 text columns, 11 integers and 7 reals
  // in the same order. The face matrix of a consistent face is not written; its pairs appear with
  // their weights alone.
  std::fputs(
      "coupling_name,mode,split_side,face_index,side_a_element_id,side_b_element_id,side_a_property_id,"
      "side_b_property_id,original_node_id,duplicate_node_id,original_equation_id,duplicate_equation_id,"
      "node_pair_index,face_node_count,face_area,h_equiv,area_resistance,layer_thermal_conductivity,"
      "layer_thickness,face_conductance,node_pair_conductance\n",
      f);
  for (const config::InterfaceThermalResistanceNodePairRow& r : rows)
    std::fprintf(f, "%s,%s,%s,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e\n",
                 io::csvCell(r.coupling_name).c_str(), io::csvCell(r.mode).c_str(), r.split_side.c_str(), r.face_index,
                 r.side_a_element_id, r.side_b_element_id, r.side_a_property_id, r.side_b_property_id,
                 r.original_node_id, r.duplicate_node_id, r.original_equation_id, r.duplicate_equation_id,
                 r.node_pair_index, r.face_node_count, r.face_area, r.h_equiv, r.area_resistance,
                 r.layer_thermal_conductivity, r.layer_thickness, r.face_conductance, r.node_pair_conductance);
  return io::closeWritten(f, path);
}

bool writeInterfaceThermalResistanceSummaryCsv(const char* path,
                                               const std::vector<config::InterfaceThermalResistanceSummary>& rows) {
  if (path == nullptr) return false;
  std::FILE* f = io::openWritten(path);
  if (f == nullptr) return false;
  std::fputs(
      "coupling_name,mode,split_side,assembly,side_a_property_ids,side_b_property_ids,interface_face_count,"
      "duplicated_node_count,assembled_node_pair_count,interface_area,h_equiv,area_resistance,"
      "layer_thermal_conductivity,layer_thickness,total_conductance,equivalent_resistance\n",
      f);
  for (const config::InterfaceThermalResistanceSummary& r : rows) {
    std::fprintf(f, "%s,%s,%s,%s,%s,%s,%d,%d,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,",
                 io::csvCell(r.coupling_name).c_str(), io::csvCell(r.mode).c_str(), r.split_side.c_str(),
                 io::csvCell(r.assembly).c_str(), r.side_a_property_ids.c_str(), r.side_b_property_ids.c_str(),
                 r.interface_face_count, r.duplicated_node_count, r.assembled_node_pair_count, r.interface_area,
                 r.h_equiv, r.area_resistance, r.layer_thermal_conductivity, r.layer_thickness,
                 r.total_conductance);
    // The infinite resistance of an interface without conductance is written as a fixed word,
    // because the text printf gives for infinity differs between C libraries. That is why the last
    // column is printed apart from the other 15, whose format ends in a comma.
    if (std::isinf(r.equivalent_resistance) || std::isnan(r.equivalent_resistance))
      std::fputs("inf\n", f);
    else
      std::fprintf(f, "%.15e\n", r.equivalent_resistance);
  }
  return io::closeWritten(f, path);
}

}  // namespace thermal_analysis
