// The face heat sums the node-pair terms; on a first-order face it is not
// the face conductance times the difference of the mean temperatures, which
// differs when the nodes of a face have different temperatures. On a face
// with mid-side nodes the terms are face weight x (T_A - T_B), which is
// what its consistent matrix passes (the matrix rows add up to the
// weights), and the means are weighted by the same face weights, the face
// integral of T over its area, so that there the heat is the face
// conductance times their difference.
#include "thermal_analysis/InterfaceHeatFlows.h"

#include <cstdio>
#include <map>

#include "core/io/CsvCell.h"
#include "core/io/WrittenFile.h"
#include "core/mesh/Mesh.h"
#include "thermal_analysis/InterfaceNodeSplit.h"
#include "thermal_analysis/NodeTemperature.h"
#include "thermal_analysis/ThermalComponents.h"

namespace thermal_analysis {

namespace {

// Running sums for one interface face, filled pair by pair and turned into a finished row once all
// pairs are read. Plain and weighted temperature sums are both kept, because whether the face is
// consistent decides only at the end which of them gives the mean. The conductance is the sum of
// the pairs counted and thus also the divisor of the weighted means.
struct FaceSums {
  InterfaceThermalResistanceFlowRow row;
  double sumA = 0.0, sumB = 0.0, conductance = 0.0, heat = 0.0;
  double weightedA = 0.0, weightedB = 0.0;  // face weight x temperature, faces with mid-side nodes
  bool consistent = false;
  int count = 0;
};

// A null mesh, a mesh without nodes and an unknown id all give null, so the caller needs a single
// test.
const fem::Node* findNode(const fem::Mesh* mesh, int id) {
  const int at = mesh != nullptr && mesh->nodeSet ? mesh->nodeSet->indexOf(id) : -1;
  return at >= 0 ? &mesh->nodeSet->nodes[at] : nullptr;
}

}  // namespace

// Works in two passes: the pairs are gathered into faces, then the faces into rows and one summary
// per interface. The outputs are cleared first, so nothing from an earlier call survives a
// failure. The solution must belong to the system in which these pairs were stamped, otherwise the
// heats do not match the conductances.
bool computeInterfaceThermalResistanceFlows(const std::vector<config::InterfaceThermalResistanceNodePairRow>& pairs,
                                            const std::vector<double>& solution, fem::Mesh* mesh,
                                            std::vector<InterfaceThermalResistanceFlowRow>& rows,
                                            std::vector<InterfaceThermalResistanceFlowSummary>& summaries,
                                            std::string& error) {
  rows.clear();
  summaries.clear();
  error.clear();
  ThermalComponentMaps maps;
  if (!buildThermalComponentMaps(mesh, maps, error)) return false;

  // The map sorts by text, which sets the order of the rows: within an interface, face 10 comes
  // before face 2. The index follows the last bar in the key, so a name that contains a bar cannot
  // make two faces collide.
  std::map<std::string, FaceSums> faces;
  for (const config::InterfaceThermalResistanceNodePairRow& pair : pairs) {
    const double g = pair.node_pair_conductance;
    // A face weight may be zero or negative; an equal share of zero
    // conductance passes nothing.
    const bool consistent = !pair.face_matrix_row.empty();
    // The negated comparison drops a NaN share along with zero and negative ones. Weights of
    // consistent faces must all pass, since leaving out a negative one would change both the heat
    // and the mean.
    if (!consistent && !(g > 0.0)) continue;
    // The split side carries the duplicate.
    const bool splitA = isSplitSideA(pair.split_side);
    // With original 12, duplicate 40 and side A split, A reads node 40 and B node 12; with side B
    // split it is the other way round. Heat thus stays positive from A to B whichever side was
    // split.
    const int idA = splitA ? pair.duplicate_node_id : pair.original_node_id;
    const int idB = splitA ? pair.original_node_id : pair.duplicate_node_id;
    const fem::Node* nodeA = findNode(mesh, idA);
    const fem::Node* nodeB = findNode(mesh, idB);
    double tA = 0.0, tB = 0.0;
    // A pair without both temperatures adds nothing, not even to the conductance, so the sums of a
    // face always cover the same pairs. This test stands before the map access below, so a face
    // whose pairs are all skipped creates no entry and yields no row, and a count is never zero.
    if (nodeA == nullptr || nodeB == nullptr || !solvedNodeTemperature(*nodeA, solution, false, tA) ||
        !solvedNodeTemperature(*nodeB, solution, false, tB))
      continue;
    FaceSums& face = faces[pair.coupling_name + "|" + std::to_string(pair.face_index)];
    InterfaceThermalResistanceFlowRow& row = face.row;
    // The descriptive fields are set again by each pair, so the last pair counted decides them.
    // This relies on all pairs of a face carrying the same elements and properties.
    row.coupling_name = pair.coupling_name;
    row.mode = pair.mode;
    row.split_side = pair.split_side;
    row.face_index = pair.face_index;
    row.side_a_element_id = pair.side_a_element_id;
    row.side_b_element_id = pair.side_b_element_id;
    row.side_a_property_id = pair.side_a_property_id;
    row.side_b_property_id = pair.side_b_property_id;
    const auto componentA = maps.nodes.find(idA);
    // A node missing from the component maps leaves the component fields as they are; the heat of
    // the pair is still counted.
    if (componentA != maps.nodes.end()) {
      row.side_a_component_id = componentA->second.component_id;
      row.side_a_bulk_section = componentA->second.bulk_sections;
    }
    const auto componentB = maps.nodes.find(idB);
    if (componentB != maps.nodes.end()) {
      row.side_b_component_id = componentB->second.component_id;
      row.side_b_bulk_section = componentB->second.bulk_sections;
    }
    face.sumA += tA;
    face.sumB += tB;
    face.weightedA += g * tA;
    face.weightedB += g * tB;
    face.consistent = face.consistent || consistent;
    face.count += 1;
    face.conductance += g;
    face.heat += g * (tA - tB);
  }

  std::map<std::string, InterfaceThermalResistanceFlowSummary> byName;
  for (auto& [key, face] : faces) {
    InterfaceThermalResistanceFlowRow row = face.row;
    // With weights -1 and 4 and side A at 10 and 20, the weighted mean is (-10 + 80) / 3 = 23.33,
    // which may lie outside the nodal values. With side B at 0 the heat is 70, the same as 3 x
    // 23.33. If the weights cancel to zero, the plain mean is used to avoid the division.
    if (face.consistent && face.conductance != 0.0) {
      row.side_a_average_temperature = face.weightedA / face.conductance;
      row.side_b_average_temperature = face.weightedB / face.conductance;
    } else {
      row.side_a_average_temperature = face.sumA / face.count;
      row.side_b_average_temperature = face.sumB / face.count;
    }
    row.temperature_difference_side_a_to_side_b = row.side_a_average_temperature - row.side_b_average_temperature;
    row.face_conductance = face.conductance;
    row.heat_side_a_to_side_b = face.heat;
    // The first face of an interface creates its summary and seeds both extremes with its own
    // heat. Starting them at zero would be wrong when all heats have one sign: for 5 and 8 the
    // minimum has to be 5.
    const auto [at, fresh] = byName.try_emplace(row.coupling_name);
    InterfaceThermalResistanceFlowSummary& summary = at->second;
    if (fresh) {
      summary.coupling_name = row.coupling_name;
      summary.mode = row.mode;
      summary.split_side = row.split_side;
      summary.min_face_heat = summary.max_face_heat = row.heat_side_a_to_side_b;
    }
    summary.interface_face_count += 1;
    summary.total_heat_side_a_to_side_b += row.heat_side_a_to_side_b;
    if (row.heat_side_a_to_side_b < summary.min_face_heat) summary.min_face_heat = row.heat_side_a_to_side_b;
    if (summary.max_face_heat < row.heat_side_a_to_side_b) summary.max_face_heat = row.heat_side_a_to_side_b;
    // The row is moved away here, so everything that reads it has to stand above this line.
    rows.push_back(std::move(row));
  }
  for (auto& [name, summary] : byName) {
    summary.avg_face_heat = summary.total_heat_side_a_to_side_b / summary.interface_face_count;
    summaries.push_back(std::move(summary));
  }
  return true;
}

// Gives the heat leaving each element through its interface faces, keyed by element id and local
// face number. Failure is not reported: no pairs or a failed flow computation give an empty map,
// and the error text is dropped.
std::map<std::pair<int, int>, double> interfaceFaceHeat(
    const std::vector<config::InterfaceThermalResistanceNodePairRow>& pairs, const std::vector<double>& solution,
    fem::Mesh* mesh) {
  std::map<std::pair<int, int>, double> heat;
  std::vector<InterfaceThermalResistanceFlowRow> rows;
  std::vector<InterfaceThermalResistanceFlowSummary> summaries;
  std::string error;
  if (pairs.empty() || !computeInterfaceThermalResistanceFlows(pairs, solution, mesh, rows, summaries, error))
    return heat;
  // The local faces of each interface face, from its first node pair.
  std::map<std::pair<std::string, int>, const config::InterfaceThermalResistanceNodePairRow*> faceOf;
  // Flow rows do not carry local face numbers, so they are fetched from the pairs by name and
  // index; emplace keeps the first pair of a face and ignores the later ones. The stored pointers
  // refer to the caller's vector, which outlives this map.
  for (const config::InterfaceThermalResistanceNodePairRow& pair : pairs)
    faceOf.emplace(std::make_pair(pair.coupling_name, pair.face_index), &pair);
  for (const InterfaceThermalResistanceFlowRow& row : rows) {
    const auto face = faceOf.find({row.coupling_name, row.face_index});
    if (face == faceOf.end()) continue;
    // A heat of 7 from A to B is entered as +7 for the element on side A and -7 for the one on
    // side B, so the entries of a face cancel in a sum over the model. Adding instead of assigning
    // keeps the contributions apart faces make to the same key.
    heat[{row.side_a_element_id, face->second->side_a_local_face}] += row.heat_side_a_to_side_b;
    heat[{row.side_b_element_id, face->second->side_b_local_face}] -= row.heat_side_a_to_side_b;
  }
  return heat;
}

bool writeInterfaceThermalResistanceFlowsCsv(const char* path,
                                             const std::vector<InterfaceThermalResistanceFlowRow>& rows) {
  if (path == nullptr) return false;
  std::FILE* f = io::openWritten(path);
  if (f == nullptr) return false;
  std::fputs(
      "coupling_name,mode,split_side,face_index,side_a_element_id,side_b_element_id,side_a_property_id,"
      "side_b_property_id,side_a_component_id,side_b_component_id,side_a_bulk_section,side_b_bulk_section,"
      "side_a_average_temperature,side_b_average_temperature,temperature_difference_side_a_to_side_b,"
      "face_conductance,heat_side_a_to_side_b\n",
      f);
  // The 17 values must stay in the order of the header above. Reals carry 16 significant digits,
  // so small differences between the two mean temperatures remain visible in the file.
  for (const InterfaceThermalResistanceFlowRow& r : rows)
    std::fprintf(f, "%s,%s,%s,%d,%d,%d,%d,%d,%d,%d,%s,%s,%.15e,%.15e,%.15e,%.15e,%.15e\n",
                 io::csvCell(r.coupling_name).c_str(), io::csvCell(r.mode).c_str(), r.split_side.c_str(), r.face_index,
                 r.side_a_element_id, r.side_b_element_id, r.side_a_property_id, r.side_b_property_id,
                 r.side_a_component_id, r.side_b_component_id, r.side_a_bulk_section.c_str(),
                 r.side_b_bulk_section.c_str(), r.side_a_average_temperature, r.side_b_average_temperature,
                 r.temperature_difference_side_a_to_side_b, r.face_conductance, r.heat_side_a_to_side_b);
  return io::closeWritten(f, path);
}

bool writeInterfaceThermalResistanceFlowSummaryCsv(const char* path,
                                                   const std::vector<InterfaceThermalResistanceFlowSummary>& rows) {
  if (path == nullptr) return false;
  std::FILE* f = io::openWritten(path);
  if (f == nullptr) return false;
  std::fputs(
      "coupling_name,mode,split_side,interface_face_count,total_heat_side_a_to_side_b,min_face_heat,"
      "max_face_heat,avg_face_heat\n",
      f);
  // One line per interface. The extremes are signed, so with flow from B to A the minimum is the
  // face that passes the most heat.
  for (const InterfaceThermalResistanceFlowSummary& r : rows)
    std::fprintf(f, "%s,%s,%s,%d,%.15e,%.15e,%.15e,%.15e\n", io::csvCell(r.coupling_name).c_str(),
                 io::csvCell(r.mode).c_str(), r.split_side.c_str(), r.interface_face_count,
                 r.total_heat_side_a_to_side_b, r.min_face_heat, r.max_face_heat, r.avg_face_heat);
  return io::closeWritten(f, path);
}

}  // namespace thermal_analysis
