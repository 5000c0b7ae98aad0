/*
 * Tabulates the heat leaving the conduction mesh by boundary and writes the table as CSV. The face
 * heat feeds two passes: one row per boundary group, then one per film or flux condition; rows for
 * the network's ports are appended by a separate call. The same heat can stand in a group row and
 * in a condition row, so each row says whether it counts in the balance. The order matters: port
 * heat is derived first because the face heat takes it as input, and port rows are appended last
 * because computing the report resets it.
 */
#include "thermal_network/ThermalFEMBoundaryHeatReport.h"

#include <algorithm>
#include <cstdio>

#include "core/io/WrittenFile.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/Node.h"
#include "core/config/PotentialSource.h"
#include "thermal_network/BoundaryFaceHeat.h"
#include "thermal_network/BoundaryResultDetail.h"
#include "thermal_network/HeatPassingThrough.h"
#include "thermal_network/ThermalMeshFaces.h"
#include "core/io/CsvCell.h"

namespace thermal_network {

namespace {

// Sums for one boundary group or for one condition; heat and fixedHeat are filled only in the
// group pass.
struct GroupAccumulator {
  int faces = 0;
  double area = 0.0;
  double heat = 0.0;
  double fixedHeat = 0.0;  // the part that leaves through fixed temperatures
  // Integral of temperature over the faces; divided by the area it gives the mean temperature.
  double integral = 0.0;
  // Ids of the faces' nodes and of their given-temperature nodes, each as
  // often as met; counted once each by distinctCount.
  std::vector<int> nodes;
  std::vector<int> fixedNodes;
};

// Sorts the caller's list in place, since unique drops only neighbouring repeats: 7, 3, 7, 5, 3
// counts as 3, and an empty list as 0.
int distinctCount(std::vector<int>& ids) {
  std::sort(ids.begin(), ids.end());
  return static_cast<int>(std::unique(ids.begin(), ids.end()) - ids.begin());
}

// Adds the face's integral of T dA, found once with the face heat, and its
// node ids to the group; nothing when the face could not be built from its
// parent.
void addFaceTemperature(const fem::BoundaryFace& face, std::size_t i,
                        const boundary_result_detail::BoundaryFaceHeat& heat, GroupAccumulator& g) {
  if (heat.weighted[i] == 0) return;
  fem::Node* nodes[9];
  const int m = boundary_result_detail::boundaryFaceNodes(face, heat.parents[i], nodes);
  g.integral += heat.temperatureIntegral[i];
  for (int k = 0; k < m; ++k) {
    const fem::Node* node = nodes[k];
    // Empty slots are passed over, so the node count covers only nodes that exist.
    if (node == nullptr) continue;
    g.nodes.push_back(node->id);
    if (node->potential && node->potential->findVariable(fem::Variable::SCALAR_GIVEN) != nullptr)
      g.fixedNodes.push_back(node->id);
  }
}

// The first name, in name order, that maps to the id; else the id in decimal.
std::string groupName(const std::map<std::string, int>& surfaceGroups, int id) {
  for (const auto& [name, groupId] : surfaceGroups)
    if (groupId == id) return name;
  return std::to_string(id);
}

// Only these two kinds get a condition row; fixed temperatures are reported through the group rows
// instead.
bool isBoundaryConditionSource(const fem::PotentialSource& source) {
  return source.sourceType == fem::PotentialSource::HEAT_FLUX ||
         source.sourceType == fem::PotentialSource::CONVECTION;
}

}  // namespace

// False only for a missing mesh or element set; without sources the group rows are still made and
// the result is true. Heat passed in as computed must match the mesh's boundary faces index by
// index.
bool computeThermalFEMBoundaryHeatReport(fem::Mesh* mesh, const std::vector<double>& solution,
                                         const fem::PotentialSourceSet* sources,
                                         const std::map<std::string, int>& surfaceGroups,
                                         ThermalFEMBoundaryHeatReport& report,
                                         const PortBoundaryHeat& ports,
                                         const boundary_result_detail::BoundaryFaceHeat* computed,
                                         const boundary_result_detail::KnownGradient& knownGradient) {
  report = ThermalFEMBoundaryHeatReport();
  if (mesh == nullptr || !mesh->elementSet) return false;
  const auto held = fem::boundaryFacesOf(mesh);
  const std::vector<fem::BoundaryFace>& faces = *held;
  // The report keeps its own copy of the face heat, and both passes below read that copy.
  report.face_heat = computed != nullptr
                         ? *computed
                         : boundary_result_detail::computeBoundaryFaceHeat(mesh, faces, solution, sources, ports);
  const boundary_result_detail::BoundaryFaceHeat& faceHeat = report.face_heat;
  thermal_network::HeatPassingThrough conditions, portFaces;
  for (const auto& [node, heat] : faceHeat.fixedNodeHeat) conditions.outflow(heat);
  // Film and flux are judged apart on each face, so opposite signs do not cancel: a film heat of 3
  // and a flux heat of -2 add 3 to the outflow, not 1. Port heat goes to a scale of its own.
  for (std::size_t i = 0; i < faces.size(); ++i) {
    conditions.outflow(faceHeat.filmHeat[i]);
    conditions.outflow(faceHeat.fluxHeat[i]);
    portFaces.outflow(faceHeat.portHeat[i]);
  }
  report.positive_condition_outflow_heat = conditions.heat;
  report.positive_port_outflow_heat = portFaces.heat;

  // Conductive pass: per group the heat its faces pass out of the solved
  // system. A group is "dirichlet" when its own condition fixes temperatures;
  // a group that only touches fixed nodes (an end face along a fixed bore)
  // carries no share of their heat.
  std::map<int, GroupAccumulator> groups;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const fem::BoundaryFace& face = faces[i];
    const fem::VolumeElement* parent = faceHeat.parents[i];
    if (parent == nullptr) continue;
    // The faces of the flux file: only whether the element has a gradient
    // counts here, not the gradient itself.
    if (!boundary_result_detail::hasConductiveFlux(parent, knownGradient)) continue;
    GroupAccumulator& g = groups[face.boundary_group_id];
    g.faces += 1;
    g.area += face.area;
    g.heat += faceHeat.total(i);
    g.fixedHeat += faceHeat.fixedHeat[i];
    addFaceTemperature(face, i, faceHeat, g);
  }
  // Fixed-temperature heat kept outside the per-face arrays is booked on group 0. This may create
  // that group with no faces at all, which is why the mean temperature below guards against zero
  // area.
  if (faceHeat.offBoundaryFixedHeat != 0.0) {
    GroupAccumulator& g = groups[0];
    g.heat += faceHeat.offBoundaryFixedHeat;
    g.fixedHeat += faceHeat.offBoundaryFixedHeat;
  }
  for (auto& [id, g] : groups) {
    ThermalFEMBoundaryHeatRow row;
    // Decides the row's type, which heat it reports and whether it enters the balance.
    const bool dirichlet = faceHeat.fixedGroups.count(id) != 0;
    row.boundary_type = dirichlet ? "dirichlet" : "conductive_boundary_external";
    row.boundary_id = id;
    row.boundary_name = groupName(surfaceGroups, id);
    row.face_count = g.faces;
    row.node_count = distinctCount(g.nodes);
    row.fixed_node_count = distinctCount(g.fixedNodes);
    row.total_area = g.area;
    // A fixed group that also carries a film or flux keeps that heat in the
    // condition's own row.
    row.total_heat = dirichlet ? g.fixedHeat : g.heat;
    row.average_temperature = g.area > 0.0 ? g.integral / g.area : 0.0;
    // Other group rows stay out of the balance because film and flux heat is counted in the
    // condition rows; including both would count it twice.
    row.include_in_fem_balance = dirichlet;
    // This sum takes in every group row, whether or not the row is in the balance; the next one
    // takes only the fixed groups.
    report.conductive_boundary_net_heat += row.total_heat;
    if (dirichlet) report.dirichlet_outflow_heat += row.total_heat;
    report.rows.push_back(row);
  }

  // Boundary-condition pass: the heat each film or flux condition removes.
  if (sources == nullptr) return true;
  // One row per condition, so two conditions on the same group give two rows over the same faces.
  for (const auto& source : sources->sources) {
    if (!source || !isBoundaryConditionSource(*source)) continue;
    GroupAccumulator g;
    for (std::size_t i = 0; i < faces.size(); ++i) {
      // Faces are matched by group alone; unlike the group pass, this one does not ask for a
      // gradient in the parent element.
      if (faces[i].boundary_group_id != source->propertyNumber) continue;
      g.faces += 1;
      g.area += faces[i].area;
      addFaceTemperature(faces[i], i, faceHeat, g);
    }
    // A condition that matches no face, or only faces without area, gets no row, so the division
    // for the mean temperature below is always by a positive area.
    if (g.faces == 0 || !(g.area > 0.0)) continue;
    ThermalFEMBoundaryHeatRow row;
    row.boundary_id = source->propertyNumber;
    row.boundary_name = groupName(surfaceGroups, source->propertyNumber);
    row.face_count = g.faces;
    row.node_count = distinctCount(g.nodes);
    row.fixed_node_count = distinctCount(g.fixedNodes);
    row.total_area = g.area;
    row.average_temperature = g.integral / g.area;
    row.include_in_fem_balance = true;
    if (source->sourceType == fem::PotentialSource::CONVECTION) {
      row.boundary_type = "robin";
      row.reference_temperature = source->secondValue;
      row.equivalent_h = source->value;
      // The film law integrated over the area, h times (integral of T minus area times reference).
      // With h 10, area 2, integral 700 and reference 300 it is 10 * (700 - 600) = 1000.
      row.total_heat = source->value * (g.integral - g.area * source->secondValue);
      report.robin_outflow_heat += row.total_heat;
    } else {
      row.boundary_type = "specified_flux";
      // The source value counts heat into the model while the report counts heat out, hence the
      // sign: a value of 50 on an area of 2 gives -100.
      row.total_heat = -source->value * g.area;
      report.specified_flux_outflow_heat += row.total_heat;
    }
    report.rows.push_back(row);
  }
  return true;
}

// Heat each port draws at nodes of given temperature, by node id. Ports and results are paired by
// index and the longer list's surplus is ignored; a node shared by several ports gets the sum of
// their draws.
std::map<int, double> portDrawAtFixedNodes(const std::vector<thermal_network::FEMHSurfaceData>& ports,
                                           const std::vector<thermal_network::FEMHPortResult>& results,
                                           const std::vector<double>& femTemperatures) {
  std::map<int, double> draw;
  for (std::size_t i = 0; i < ports.size() && i < results.size(); ++i) {
    const double circuit = results[i].circuitNodeTemperature;
    for (const thermal_network::FEMHSurfaceData::FixedNode& node : ports[i].fixedNodes) {
      // The lumped form needs only the node's own temperature: with h 10, weight 0.5, node 320 and
      // circuit 300 the draw is 10 * 0.5 * 20 = 100.
      if (!ports[i].consistent) {
        draw[node.nodeId] += ports[i].h * node.weight * (node.temperature - circuit);
        continue;
      }
      // The consistent form couples the node to its neighbours: the fixed columns come as a ready
      // product and the free ones are multiplied by the solved temperatures. With a product of 96,
      // one free column of 0.2 at 310, weight 0.5, circuit 300 and h 10, the row is 158 and the
      // draw 10 * (158 - 150) = 80.
      double row = node.fixedColumnProduct;
      // A column whose equation lies outside the solution adds nothing.
      for (const auto& [equation, value] : node.freeColumns)
        if (equation >= 0 && static_cast<std::size_t>(equation) < femTemperatures.size())
          row += value * femTemperatures[equation];
      draw[node.nodeId] += ports[i].h * (row - node.weight * circuit);
    }
  }
  return draw;
}

// Prepares what the face heat needs from the ports: the draw at fixed nodes, and a film
// coefficient with its circuit temperature for each port face. The films are keyed by element id
// and local face, so if two ports list the same face the later one stands.
PortBoundaryHeat portBoundaryHeat(const std::vector<thermal_network::FEMHSurfaceData>& ports,
                                  const thermal_network::ThermalFEMHCoupledResult& result) {
  PortBoundaryHeat heat;
  heat.drawAtFixedNodes = portDrawAtFixedNodes(ports, result.portResults, result.femTemperatures);
  for (std::size_t i = 0; i < ports.size() && i < result.portResults.size(); ++i)
    for (const thermal_network::FEMHSurfaceData::Face& face : ports[i].faces)
      heat.faceFilms[{face.elementId, face.localFace}] = {ports[i].h, result.portResults[i].circuitNodeTemperature};
  return heat;
}

// Adds to the rows already there, so it must follow computeThermalFEMBoundaryHeatReport, which
// empties the report, and be called once per report, or the port heat is summed twice.
void appendThermalFEMHBoundaryRows(ThermalFEMBoundaryHeatReport& report,
                                   const std::vector<thermal_network::FEMHPortResult>& ports,
                                   const std::map<std::string, int>& surfaceGroups,
                                   const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups) {
  for (const thermal_network::FEMHPortResult& port : ports) {
    ThermalFEMBoundaryHeatRow row;
    row.boundary_type = "femh";
    // The surface text resolves as the ports resolve it: an automatic group
    // first, then a named surface, then a number.
    const std::string& surface = port.surfaceGroupName;
    // A port on an automatic group has no numeric id, so its row keeps the default one and is told
    // apart by its name.
    if (autoGroups.count(surface) == 0) {
      const auto named = surfaceGroups.find(surface);
      if (named != surfaceGroups.end())
        row.boundary_id = named->second;
      else if (!parseWholeInt(surface, row.boundary_id))
        row.boundary_id = 0;
    }
    row.boundary_name = port.surfaceGroupName;
    row.face_count = port.faceCount;
    row.node_count = port.femNodeCount;
    row.fixed_node_count = port.fixedDofCount;
    row.total_area = port.area;
    // Positive from the mesh into the circuit, the same sense as the other rows, so the totals can
    // be added.
    row.total_heat = port.totalHeatFlowFemToCircuit;
    row.average_temperature = port.averageFemTemperature;
    row.reference_temperature = port.circuitNodeTemperature;
    row.equivalent_h = port.h;
    row.include_in_fem_balance = true;
    report.femh_outflow_heat += row.total_heat;
    report.rows.push_back(row);
  }
}

// False for a null path, a file that cannot be opened or a failed close. Columns that a row's type
// does not set, such as the reference temperature of a fixed group, are written with the row's
// defaults.
bool writeThermalFEMBoundaryHeatCsv(const char* path, const ThermalFEMBoundaryHeatReport& report) {
  if (path == nullptr) return false;
  FILE* f = io::openWritten(path);
  if (f == nullptr) return false;
  std::fputs(
      "boundary_type,boundary_id,boundary_name,face_count,node_count,fixed_node_count,total_area,"
      "total_heat,average_temperature,reference_temperature,equivalent_h,include_in_fem_balance\n",
      f);
  // The boundary name can be free text from the model, so it goes through csvCell; the type is one
  // of the fixed words set above and is written as it is.
  for (const ThermalFEMBoundaryHeatRow& r : report.rows)
    std::fprintf(f, "%s,%d,%s,%d,%d,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%d\n", r.boundary_type.c_str(),
                 r.boundary_id, io::csvCell(r.boundary_name).c_str(), r.face_count, r.node_count,
                 r.fixed_node_count, r.total_area, r.total_heat, r.average_temperature,
                 r.reference_temperature, r.equivalent_h, r.include_in_fem_balance ? 1 : 0);
  return io::closeWritten(f, path);
}

}  // namespace thermal_network
