// Every path out of a component is accounted in its row, from the same
// per-node and per-face heats the global balance sums, so a component's
// residual is round-off when the solved system balances.
#include "thermal_analysis/ComponentHeatBalance.h"

#include <cfloat>
#include <cstdio>

#include "core/config/Conditions.h"
#include "core/io/CsvCell.h"
#include "core/io/WrittenFile.h"
#include "core/mesh/Mesh.h"
#include "thermal_analysis/NodeTemperature.h"
#include "thermal_analysis/ThermalComponents.h"
#include "thermal_network/HeatPassingThrough.h"
#include "thermal_network/ThermalFEMVolumeHeat.h"
#include "thermal_network/ThermalFaceSets.h"
#include "thermal_network/ThermalMeshFaces.h"

namespace thermal_analysis {

namespace {

// Uses the imported section name only when the text is one whole number that the import knows.
// With "3" the name of section 3 is returned if there is one; with "3|5", an empty text or an
// unknown number, component 12 becomes "component_12".
std::string componentName(int id, const std::string& sections) {
  int section = 0;
  if (!sections.empty() && sections.find('|') == std::string::npos &&
      thermal_network::parseWholeInt(sections, section)) {
    const auto& names = conditions.bdf_import_input.bulk_sections;
    const auto name = names.find(section);
    if (name != names.end()) return name->second;
  }
  return "component_" + std::to_string(id);
}

// Running sums for one component. sum / count is the plain mean over its nodes; weighted / heat is
// the mean over its elements, weighted by their volume heat.
struct TemperatureSums {
  double sum = 0.0;
  int count = 0;
  double weighted = 0.0;
  double heat = 0.0;
};

// Shares a port's heat out over the components its faces lie in, in
// proportion to each face's film heat, or to its area when those sum to 0.
void addPortHeat(fem::Mesh* mesh, const thermal_network::FEMHPortResult& port,
                 const std::vector<config::ThermalSurfaceFace>& faces, const ThermalComponentMaps& maps,
                 const std::vector<double>& solution, std::map<int, ThermalComponentHeatBalanceRow*>& rows) {
  const fem::NodeSet& nodes = *mesh->nodeSet;
  std::map<int, double> area, heat;
  double totalArea = 0.0, totalHeat = 0.0;
  for (const config::ThermalSurfaceFace& face : faces) {
    // A face whose owner element is in no component adds to neither the shares nor the totals, so
    // the port's heat is divided among the remaining faces.
    const auto component = maps.elements.find(face.ownerElementId);
    if (component == maps.elements.end()) continue;
    const int c = component->second.component_id;
    area[c] += face.area;
    totalArea += face.area;
    double sum = 0.0;
    int count = 0;
    for (int id : face.nodeIds) {
      const int at = nodes.indexOf(id);
      double t = 0.0;
      if (at >= 0 && solvedNodeTemperature(nodes.nodes[at], solution, true, t)) {
        sum += t;
        ++count;
      }
    }
    // A face without any solved node temperature still counts with its area, but it has no film
    // heat to weigh it by.
    if (count > 0) {
      // Film heat at the mean node temperature, positive from the solid to the circuit. With h =
      // 10, area 2, mean 50 and circuit node 30 it is 400. It serves as a weight; the amount
      // handed out is the port's own total.
      const double q = port.h * face.area * (sum / count - port.circuitNodeTemperature);
      heat[c] += q;
      totalHeat += q;
    }
  }
  if (totalArea <= 0.0) totalArea = port.area;
  // The shares are scaled so that they add up to the port's total. Film heats of 300 and 100 with
  // a port total of 420 give 315 and 105. The heats keep their signs, so a component colder than
  // the circuit node can receive a negative share while the sum still holds.
  if (totalHeat != 0.0) {
    for (const auto& [c, q] : heat)
      if (rows.count(c) != 0) rows[c]->femh_outflow += q * port.totalHeatFlowFemToCircuit / totalHeat;
  } else {
    // Reached when the film heats cancel or are all 0, as when the faces are at the circuit
    // temperature. Areas of 1 and 3 then take a quarter and three quarters of the port's total.
    for (const auto& [c, a] : area)
      if (rows.count(c) != 0)
        rows[c]->femh_outflow += (totalArea > 0.0 ? a / totalArea : 0.0) * port.totalHeatFlowFemToCircuit;
  }
}

// The heats of the global balance, each in the component it leaves: a
// fixed node's in its node's component, a face's film, flux and port heat in
// its parent element's; path by path into the heat passing through each.
void addBoundaryHeat(const thermal_network::boundary_result_detail::BoundaryFaceHeat& heat,
                     const ThermalComponentMaps& maps, std::map<int, ThermalComponentHeatBalanceRow*>& rows,
                     std::map<int, thermal_network::HeatPassingThrough>& passing) {
  for (const auto& [node, q] : heat.fixedNodeHeat) {
    const auto component = maps.nodes.find(node);
    if (component == maps.nodes.end()) continue;
    const auto row = rows.find(component->second.component_id);
    if (row == rows.end()) continue;
    row->second->dirichlet_outflow += q;
    // Paths are entered one at a time rather than as a net sum, because heat entering by one path
    // and leaving by another would cancel in the sum and make the scale of the relative error too
    // small.
    passing[row->first].outflow(q);
  }
  // The film, flux and port heats are parallel arrays indexed by face like parentElementIds, and
  // must be at least as long as it.
  for (std::size_t f = 0; f < heat.parentElementIds.size(); ++f) {
    const auto component = maps.elements.find(heat.parentElementIds[f]);
    if (component == maps.elements.end()) continue;
    const auto row = rows.find(component->second.component_id);
    if (row == rows.end()) continue;
    row->second->robin_outflow += heat.filmHeat[f];
    row->second->specified_flux_outflow += heat.fluxHeat[f];
    row->second->femh_outflow += heat.portHeat[f];
    thermal_network::HeatPassingThrough& through = passing[row->first];
    through.outflow(heat.filmHeat[f]);
    through.outflow(heat.fluxHeat[f]);
    through.outflow(heat.portHeat[f]);
  }
}

// Books one flow on both sides as positive amounts. When q is negative the roles swap: q = -5 from
// 1 to 2 adds 5 to the outflow of 2 and 5 to the inflow of 1. The member pointers choose the gap
// or the interface columns, so both kinds follow the same sign rule.
void addExchange(std::map<int, ThermalComponentHeatBalanceRow*>& rows, int source, int target, double q,
                 double ThermalComponentHeatBalanceRow::*outflow, double ThermalComponentHeatBalanceRow::*inflow) {
  const auto add = [&](int c, double ThermalComponentHeatBalanceRow::*field, double amount) {
    const auto row = rows.find(c);
    // An id below 0 or without a row is passed over, while the other side of the flow is still
    // booked.
    if (c >= 0 && row != rows.end()) row->second->*field += amount;
  };
  if (q >= 0.0) {
    add(source, outflow, q);
    add(target, inflow, q);
  } else {
    add(target, outflow, -q);
    add(source, inflow, -q);
  }
}

}  // namespace

// Builds a row per component, gathers temperatures, books the heat paths, and then derives means,
// net flows and residual in a last loop. That loop reads the sums of all earlier steps, so a new
// heat path has to be booked before it. On failure rows is left empty and error comes from the
// component maps.
bool computeThermalComponentHeatBalance(fem::Mesh* mesh, const std::map<std::string, int>& namedSurfaces,
                                        const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                        const std::vector<thermal_network::FEMHPortResult>& ports,
                                        const std::vector<ComponentHeatExchange>& gapFlows,
                                        const std::vector<InterfaceThermalResistanceFlowRow>& interfaceFlows,
                                        const std::vector<double>& solution,
                                        std::vector<ThermalComponentHeatBalanceRow>& rows, std::string& error,
                                        const thermal_network::ThermalFEMBoundaryHeatReport* boundary) {
  rows.clear();
  error.clear();
  ThermalComponentMaps maps;
  if (!buildThermalComponentMaps(mesh, maps, error)) return false;

  std::vector<ThermalComponentHeatBalanceRow> built;
  std::vector<double> minimum, maximum;
  for (const auto& [id, component] : maps.components) {
    ThermalComponentHeatBalanceRow row;
    row.component_id = id;
    row.bulk_sections = component.bulk_sections;
    row.num_elements = component.num_elements;
    row.num_nodes = component.num_nodes;
    row.qvol_heat = component.total_qvol_heat;
    row.component_name = componentName(id, component.bulk_sections);
    built.push_back(std::move(row));
    // Starting values that any ordinary temperature replaces. A minimum still at DBL_MAX
    // afterwards marks a component without a solved node.
    minimum.push_back(DBL_MAX);
    maximum.push_back(-DBL_MAX);
  }
  // These pointers lead into built, so built must not grow or be reordered from here on. indexOf
  // gives the matching position in sums, minimum and maximum, which run parallel to it.
  std::map<int, ThermalComponentHeatBalanceRow*> byId;
  std::map<int, std::size_t> indexOf;
  for (std::size_t i = 0; i < built.size(); ++i) {
    byId[built[i].component_id] = &built[i];
    indexOf[built[i].component_id] = i;
  }
  std::vector<TemperatureSums> sums(built.size());

  if (mesh->nodeSet && mesh->nodeSet->nodes)
    for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
      const fem::Node& node = mesh->nodeSet->nodes[i];
      const auto component = maps.nodes.find(node.id);
      double t = 0.0;
      // Nodes outside the components, or without a solved temperature, take no part in the mean or
      // the extremes.
      if (component == maps.nodes.end() || !solvedNodeTemperature(node, solution, true, t)) continue;
      const std::size_t c = indexOf[component->second.component_id];
      sums[c].sum += t;
      sums[c].count += 1;
      if (t < minimum[c]) minimum[c] = t;
      if (maximum[c] < t) maximum[c] = t;
    }

  // Weighted by the same heat that the components and the volume heat
  // report count.
  const std::map<int, double> heatOf =
      thermal_network::volumeHeatByElement(mesh, conditions.potential_source_set.get());
  for (const fem::VolumeElement& element : mesh->elementSet->volumeElements) {
    if (element.elementType == nullptr || element.nodes.empty()) continue;
    const auto component = maps.elements.find(element.id);
    const auto heat = heatOf.find(element.id);
    // An element without heat would add 0 to both sums, so it can be skipped without changing the
    // mean.
    if (component == maps.elements.end() || heat == heatOf.end() || heat->second == 0.0) continue;
    double sum = 0.0;
    int count = 0;
    for (const fem::Node* node : element.nodes) {
      double t = 0.0;
      if (node != nullptr && solvedNodeTemperature(*node, solution, true, t)) {
        sum += t;
        ++count;
      }
    }
    if (count == 0) continue;
    TemperatureSums& s = sums[indexOf[component->second.component_id]];
    // The element's mean is taken over its solved nodes and weighted by its heat. Heats of 100 at
    // 60 and 300 at 80 give (6000 + 24000) / 400 = 75.
    s.weighted += heat->second * (sum / count);
    s.heat += heat->second;
  }

  // Heat passing through each component, the scale of its relative error.
  std::map<int, thermal_network::HeatPassingThrough> passing;
  // The two branches exclude each other because the report's face heats already contain the port
  // heat. Running addPortHeat as well would count it twice in femh_outflow.
  if (boundary != nullptr) {
    addBoundaryHeat(boundary->face_heat, maps, byId, passing);
  } else if (mesh->nodeSet) {
    // A port whose surface name leads to no faces is passed over, and its heat then appears in no
    // component.
    for (const thermal_network::FEMHPortResult& port : ports)
      if (const thermal_network::SharedFaces faces =
              thermal_network::surfaceReferenceFaces(mesh, port.surfaceGroupName, namedSurfaces, autoGroups))
        addPortHeat(mesh, port, *faces, maps, solution, byId);
    // In this branch the port heat of a component is known as one sum, so it enters the scale as a
    // single path.
    for (const auto& [id, row] : byId) passing[id].outflow(row->femh_outflow);
  }

  using Row = ThermalComponentHeatBalanceRow;
  for (const ComponentHeatExchange& flow : gapFlows)
    addExchange(byId, flow.source_component_id, flow.target_component_id, flow.heat_source_to_target,
                &Row::gap_heat_outflow, &Row::gap_heat_inflow);
  for (const InterfaceThermalResistanceFlowRow& flow : interfaceFlows)
    addExchange(byId, flow.side_a_component_id, flow.side_b_component_id, flow.heat_side_a_to_side_b,
                &Row::interface_heat_outflow, &Row::interface_heat_inflow);

  for (std::size_t c = 0; c < built.size(); ++c) {
    Row& row = built[c];
    if (sums[c].count > 0) row.average_temperature = sums[c].sum / sums[c].count;
    if (sums[c].heat != 0.0) row.qvol_weighted_average_temperature = sums[c].weighted / sums[c].heat;
    // Without a solved node the extremes are written as 0 rather than as the starting values.
    if (minimum[c] == DBL_MAX) {
      row.min_temperature = row.max_temperature = 0.0;
    } else {
      row.min_temperature = minimum[c];
      row.max_temperature = maximum[c];
    }
    // A component without volume heat has no weighted mean and takes the plain one. A weighted
    // mean of exactly 0 is replaced in the same way.
    if (row.qvol_weighted_average_temperature == 0.0) row.qvol_weighted_average_temperature = row.average_temperature;
    row.net_gap_heat_outflow = row.gap_heat_outflow - row.gap_heat_inflow;
    row.net_interface_heat_outflow = row.interface_heat_outflow - row.interface_heat_inflow;
    // Volume heat minus what leaves on balance, so a positive residual is heat with no booked way
    // out. With volume heat 100, film 60, net gap 30 and port 10 it is 0. The brackets fix the
    // order of the additions; regrouping them can change the last digits.
    row.component_balance_residual =
        row.qvol_heat - (((row.dirichlet_outflow + row.net_gap_heat_outflow) + row.specified_flux_outflow) +
                         ((row.net_interface_heat_outflow + row.femh_outflow) + row.robin_outflow));
    // The gap and interface outflows are positive parts pair by pair and
    // face by face already.
    thermal_network::HeatPassingThrough& through = passing[row.component_id];
    through.source(row.qvol_heat);
    // Added straight to the scale because both amounts are sums of positive parts. The inflows are
    // not added here, although they do enter the residual through the net values.
    through.heat += row.gap_heat_outflow + row.interface_heat_outflow;
    row.component_balance_relative_error = through.relative(row.component_balance_residual);
    rows.push_back(row);
  }
  return true;
}

// Returns false for a null path or a file that cannot be opened; otherwise the result is that of
// closeWritten, so the outcome of closing the file reaches the caller.
bool writeThermalComponentHeatBalanceCsv(const char* path, const std::vector<ThermalComponentHeatBalanceRow>& rows) {
  if (path == nullptr) return false;
  std::FILE* f = io::openWritten(path);
  if (f == nullptr) return false;
  // The header, the format and the argument list below each hold 22 entries in the same order, and
  // a new column has to go into the same place in all three.
  std::fputs(
      "component_id,component_name,bulk_sections,num_elements,num_nodes,qvol_heat,femh_outflow,"
      "dirichlet_outflow,robin_outflow,specified_flux_outflow,gap_heat_outflow,gap_heat_inflow,"
      "net_gap_heat_outflow,interface_heat_outflow,interface_heat_inflow,net_interface_heat_outflow,"
      "component_balance_residual,component_balance_relative_error,average_temperature,min_temperature,"
      "max_temperature,qvol_weighted_average_temperature\n",
      f);
  for (const ThermalComponentHeatBalanceRow& r : rows)
    std::fprintf(f,
                 "%d,%s,%s,%d,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,"
                 "%.15e,%.15e,%.15e,%.15e\n",
                 r.component_id, io::csvCell(r.component_name).c_str(), r.bulk_sections.c_str(), r.num_elements,
                 r.num_nodes, r.qvol_heat, r.femh_outflow, r.dirichlet_outflow, r.robin_outflow,
                 r.specified_flux_outflow, r.gap_heat_outflow, r.gap_heat_inflow, r.net_gap_heat_outflow,
                 r.interface_heat_outflow, r.interface_heat_inflow, r.net_interface_heat_outflow,
                 r.component_balance_residual, r.component_balance_relative_error, r.average_temperature,
                 r.min_temperature, r.max_temperature, r.qvol_weighted_average_temperature);
  return io::closeWritten(f, path);
}

}  // namespace thermal_analysis
