/*
 * Turns the node pair rows of the gap couplings and a solution vector into heat per face pair and
 * per coupling with pairing, and writes the results as CSV tables. One pass over the rows adds
 * conductance-weighted sums for each face pair; a second divides them into means and rolls the
 * heats up into summaries. Temperatures come from the mesh's nodes, component labels from maps
 * built at the start. The writers take finished lists, so the computation has to run first; the
 * case table joins its inputs by coupling name.
 */
#include "thermal_analysis/GapCouplingFlows.h"

#include <cstdio>
#include <unordered_map>

#include "core/io/CsvCell.h"
#include "core/io/WrittenFile.h"
#include "core/mesh/Mesh.h"
#include "thermal_analysis/NodeTemperature.h"
#include "thermal_analysis/ReportLine.h"
#include "thermal_analysis/ThermalComponents.h"
#include "thermal_network/ThermalGlobalHeatBalance.h"

namespace thermal_analysis {

namespace {

// The solved temperature of a node with a scalar unknown inside the
// solution, or the held temperature of a fixed node; false for any other.
bool solvedTemperature(const fem::NodeSet& nodes, int id, const std::vector<double>& solution, double& t) {
  // The index is used only after it proves non-negative and the node there carries the wanted id,
  // so a failed lookup never reads outside the node array or returns another node's temperature.
  const int at = nodes.findNode(0, nodes.no_nodes - 1, id);
  return at >= 0 && nodes.nodes[at].id == id && solvedNodeTemperature(nodes.nodes[at], solution, true, t);
}

// A face pair passes the sum over its rows of node_pair_conductance x
// (T_s - T_t), which is h integral (T_s(x) - T_t(p(x))) dA over its source
// face; its means are weighted by the same conductances (the area means of
// each side's field over the source face).
struct FacePairSums {
  GapThermalCouplingFlowRow row;
  // The plain sums serve only a face pair whose weight is zero; otherwise the weighted ones give
  // the means.
  double sourceSum = 0.0, targetSum = 0.0;
  double weightedSource = 0.0, weightedTarget = 0.0, weight = 0.0, heat = 0.0;
  int count = 0;
  // Compared by address, so the assembly rows have to stay in place while the sums are built.
  const GapThermalCouplingAssemblyRow* head = nullptr;  // whose fields the row holds
};

}  // namespace

// Both output lists and the error text are cleared first, so a failure leaves no results of an
// earlier run behind. A mesh without a node set is no failure: it returns true with empty lists.
bool computeGapThermalCouplingFlows(const GapCouplingRows& assemblyRows, const std::vector<double>& solution,
                                    fem::Mesh* mesh, std::vector<GapThermalCouplingFlowRow>& rows,
                                    std::vector<GapThermalCouplingFlowSummary>& summaries, std::string& error) {
  rows.clear();
  summaries.clear();
  error.clear();
  ThermalComponentMaps maps;
  // Runs before the first dereference of mesh here, and its failure ends the computation with the
  // error text it was handed.
  if (!buildThermalComponentMaps(mesh, maps, error)) return false;
  if (!mesh->nodeSet) return true;
  const fem::NodeSet& nodes = *mesh->nodeSet;
  // A node is met on every row of its face pairs: its temperature and
  // component are looked up once.
  struct NodeFacts {
    bool solved = false;
    double temperature = 0.0;
    // Points into maps.nodes, which lives until the function returns and is not changed after it
    // is built; null means the node belongs to no mapped component.
    const ThermalComponentMapEntry* component = nullptr;
  };
  // The loop holds the source's facts by reference while looking up the target's. That works
  // because an unordered_map keeps references to its elements valid when an insertion rehashes it;
  // a container that moves its elements would break it.
  std::unordered_map<int, NodeFacts> facts;
  const auto factsOf = [&](int id) -> const NodeFacts& {
    // An unsolved node is stored too, so its failed lookup is not repeated on later rows.
    const auto [at, fresh] = facts.try_emplace(id);
    if (fresh) {
      at->second.solved = solvedTemperature(nodes, id, solution, at->second.temperature);
      const auto found = maps.nodes.find(id);
      if (found != maps.nodes.end()) at->second.component = &found->second;
    }
    return at->second;
  };
  // The ordered map sets the order of the output rows, by text and not by number: within one
  // coupling and pairing, pair 10 comes before pair 2. Its elements stay put on insertion, which
  // keeps the current pointer valid.
  std::map<std::string, FacePairSums> pairs;
  // The face pair of the rows that share a head is looked up once.
  FacePairSums* current = nullptr;
  for (std::size_t i = 0; i < assemblyRows.size(); ++i) {
    const GapCouplingRows::Row row = assemblyRows[i];
    const GapThermalCouplingAssemblyRow& a = *row.head;
    const GapCouplingRows::NodePair& n = *row.pair;
    // Comes before the skips below, since a head whose first row is skipped would otherwise add
    // its later rows to the previous face pair.
    if (i == 0 || !assemblyRows.sameHead(i, i - 1)) current = nullptr;
    if (a.assembled_pair != 1) continue;
    const NodeFacts& source = factsOf(n.source_node_id);
    // A row lacking either temperature drops out whole, so both sides' sums, the weight and the
    // heat cover the same node pairs.
    if (!source.solved) continue;
    const NodeFacts& target = factsOf(n.target_node_id);
    if (!target.solved) continue;
    const double ts = source.temperature, tt = target.temperature;
    // Looked up only once a row counts, so a face pair with no usable row gets no entry and no
    // output row.
    if (current == nullptr) current = &pairs[a.coupling_name + "|" + a.pairing_name + "|" + std::to_string(a.pair_id)];
    FacePairSums& p = *current;
    GapThermalCouplingFlowRow& r = p.row;
    // Different heads can lead to the same key. The descriptive fields are then overwritten by the
    // later head, while the sums carry on.
    if (p.head != &a) {  // the fields of the face pair's latest rows
      r.coupling_name = a.coupling_name;
      r.pairing_name = a.pairing_name;
      r.coupling_category = a.coupling_category;
      r.coupling_mode = a.coupling_mode;
      r.pair_id = a.pair_id;
      r.source_face_index = a.source_face_index;
      r.target_face_index = a.target_face_index;
      r.pair_conductance = a.pair_conductance;
      p.head = &a;
    }
    // The last counted row whose node has a component decides the label; with none, the id stays
    // -1 and the bulk section empty.
    if (source.component != nullptr) {
      r.source_component_id = source.component->component_id;
      r.source_bulk_section = source.component->bulk_sections;
    }
    if (target.component != nullptr) {
      r.target_component_id = target.component->component_id;
      r.target_bulk_section = target.component->bulk_sections;
    }
    p.sourceSum += ts;
    p.targetSum += tt;
    p.weightedSource += n.node_pair_conductance * ts;
    p.weightedTarget += n.node_pair_conductance * tt;
    p.weight += n.node_pair_conductance;
    // Example: conductances 1 and 3 with sources at 80 and 100 and targets at 60 give heat 20 +
    // 120 = 140. The weighted source mean is 380 / 4 = 95, and 4 x (95 - 60) is again 140; the
    // plain mean of 90 would give 120.
    p.heat += n.node_pair_conductance * (ts - tt);
    ++p.count;
  }
  std::map<std::string, GapThermalCouplingFlowSummary> byCoupling;
  for (auto& [key, p] : pairs) {
    if (p.count <= 0) continue;
    GapThermalCouplingFlowRow& r = p.row;
    if (p.weight != 0.0) {
      r.source_average_temperature = p.weightedSource / p.weight;
      r.target_average_temperature = p.weightedTarget / p.weight;
    } else {  // h = 0: plain node means; no heat
      r.source_average_temperature = (1.0 / p.count) * p.sourceSum;
      r.target_average_temperature = (1.0 / p.count) * p.targetSum;
    }
    r.temperature_difference = r.source_average_temperature - r.target_average_temperature;
    // Positive when heat runs from source to target, negative when the target side is the warmer
    // one.
    r.heat_source_to_target = p.heat;
    rows.push_back(r);
    // Keyed by coupling and pairing together, so a coupling with two pairings gets two summaries.
    const auto [it, first] = byCoupling.try_emplace(r.coupling_name + "|" + r.pairing_name);
    GapThermalCouplingFlowSummary& s = it->second;
    if (first) {
      s.coupling_name = r.coupling_name;
      s.pairing_name = r.pairing_name;
      s.coupling_category = r.coupling_category;
      s.coupling_mode = r.coupling_mode;
      // Seeded from the first face pair, because the zero defaults would stick: heats of 5 and 8
      // would report a minimum of 0.
      s.min_pair_heat = s.max_pair_heat = r.heat_source_to_target;
    }
    ++s.assembled_face_pair_count;
    s.total_heat_source_to_target += r.heat_source_to_target;
    if (r.heat_source_to_target < s.min_pair_heat) s.min_pair_heat = r.heat_source_to_target;
    if (r.heat_source_to_target > s.max_pair_heat) s.max_pair_heat = r.heat_source_to_target;
  }
  for (auto& [key, s] : byCoupling) {
    // The count is at least 1, since an entry is created only by a face pair that is then counted.
    s.avg_pair_heat = s.total_heat_source_to_target / s.assembled_face_pair_count;
    summaries.push_back(s);
  }
  return true;
}

bool computeGapThermalCouplingFlows(const std::vector<GapThermalCouplingAssemblyRow>& assemblyRows,
                                    const std::vector<double>& solution, fem::Mesh* mesh,
                                    std::vector<GapThermalCouplingFlowRow>& rows,
                                    std::vector<GapThermalCouplingFlowSummary>& summaries, std::string& error) {
  // The wrapper made here is a temporary that lives until the call returns, long enough for the
  // head pointers kept during the computation.
  return computeGapThermalCouplingFlows(GapCouplingRows::of(assemblyRows), solution, mesh, rows, summaries, error);
}

bool writeGapThermalCouplingFlowsCsv(const char* path, const std::vector<GapThermalCouplingFlowRow>& rows) {
  if (path == nullptr) return false;
  std::FILE* file = io::openWritten(path);
  if (file == nullptr) return false;
  std::fputs(
      "coupling_name,pairing_name,pair_id,source_face_index,target_face_index,source_component_id,"
      "target_component_id,source_bulk_section,target_bulk_section,source_average_temperature,"
      "target_average_temperature,temperature_difference,pair_conductance,heat_source_to_target,coupling_category,"
      "coupling_mode\n",
      file);
  int error = 0;
  {
    // The inner block ends the writer's life before the file is closed. Its rows are flushed
    // inside the block and the error is carried out in a variable, because the writer no longer
    // exists when closeWritten needs it.
    io::BlockWriter out(file);
    for (const GapThermalCouplingFlowRow& r : rows)
      putReportLine(out, io::csvCell(r.coupling_name), io::csvCell(r.pairing_name), r.pair_id, r.source_face_index,
                    r.target_face_index, r.source_component_id, r.target_component_id,
                    io::csvCell(r.source_bulk_section), io::csvCell(r.target_bulk_section),
                    r.source_average_temperature, r.target_average_temperature, r.temperature_difference,
                    r.pair_conductance, r.heat_source_to_target, io::csvCell(r.coupling_category),
                    io::csvCell(r.coupling_mode));
    error = out.flush() ? 0 : out.error();
  }
  return io::closeWritten(file, path, error);
}

bool writeGapThermalCouplingFlowSummaryCsv(const char* path,
                                           const std::vector<GapThermalCouplingFlowSummary>& summaries) {
  if (path == nullptr) return false;
  std::FILE* file = io::openWritten(path);
  if (file == nullptr) return false;
  std::fputs(
      "coupling_name,pairing_name,assembled_face_pair_count,total_heat_source_to_target,min_pair_heat,"
      "max_pair_heat,avg_pair_heat,coupling_category,coupling_mode\n",
      file);
  // The values follow the header's column order, not the struct's: category and mode come last.
  // The strings made by csvCell live until the fprintf call ends, so their c_str pointers hold.
  for (const GapThermalCouplingFlowSummary& s : summaries)
    std::fprintf(file, "%s,%s,%d,%.15e,%.15e,%.15e,%.15e,%s,%s\n", io::csvCell(s.coupling_name).c_str(),
                 io::csvCell(s.pairing_name).c_str(), s.assembled_face_pair_count, s.total_heat_source_to_target,
                 s.min_pair_heat, s.max_pair_heat, s.avg_pair_heat, io::csvCell(s.coupling_category).c_str(),
                 io::csvCell(s.coupling_mode).c_str());
  return io::closeWritten(file, path);
}

// Writes one line per coupling summary, even where no flow, specification or side temperatures
// match its name; the columns concerned are then 0.
bool writeGapThermalCouplingCaseSummaryCsv(const char* path, const GapCaseInputs& in,
                                           const std::vector<config::GapThermalCouplingSpec>& couplings,
                                           const std::vector<GapThermalCouplingSummary>& summaries,
                                           const std::vector<GapThermalCouplingFlowSummary>& flowSummaries,
                                           const std::map<std::string, GapSideTemperatures>& sides) {
  if (path == nullptr) return false;
  // Stand in for reports that were not passed. They are declared at function level because the
  // references below may bind to them until the last line is written.
  const thermal_network::ThermalFEMVolumeHeatReport noVolume;
  const thermal_network::ThermalFEMBoundaryHeatReport noBoundary;
  const thermal_network::ThermalNetworkBalance noNetwork;
  const thermal_network::ThermalFEMVolumeHeatReport& volume = in.volume != nullptr ? *in.volume : noVolume;
  const thermal_network::ThermalFEMBoundaryHeatReport& boundary = in.boundary != nullptr ? *in.boundary : noBoundary;
  const thermal_network::ThermalNetworkBalance& network = in.network != nullptr ? *in.network : noNetwork;

  // The network's own HEAT counts as input, as in the global balance.
  const thermal_network::GlobalHeatResidual global =
      thermal_network::globalHeatResidual(volume, boundary, network, in.networkHeatInput);
  std::map<std::string, const GapThermalCouplingFlowSummary*> flowByCoupling;
  // The maps hold pointers into the argument lists, which have to stay unchanged until the table
  // is written.
  for (const GapThermalCouplingFlowSummary& f : flowSummaries) flowByCoupling[f.coupling_name] = &f;
  std::map<std::string, const config::GapThermalCouplingSpec*> specByName;
  for (const config::GapThermalCouplingSpec& c : couplings) specByName[c.name] = &c;

  std::FILE* file = io::openWritten(path);
  if (file == nullptr) return false;
  std::fputs(
      "case_name,coupling_name,h_equiv,k_gap,gap_thickness,total_conductance,equivalent_resistance,"
      "total_gap_heat_source_to_target,stator_average_temperature,rotor_average_temperature,"
      "stator_minus_rotor_average_temperature,fem_qvol_heat,femh_outflow,network_temp_outflow,global_residual,"
      "global_relative_residual,gap_model_mode,speed_rpm,omega_rad_per_s,rotor_radius,gap_thickness_model,"
      "surface_speed,Re_gap,Pr,Nu,air_thermal_conductivity,h_equiv_model,coupling_category,coupling_mode,"
      "area_resistance,layer_thermal_conductivity,layer_thickness\n",
      file);
  for (const GapThermalCouplingSummary& s : summaries) {
    const auto flow = flowByCoupling.find(s.coupling_name);
    const auto spec = specByName.find(s.coupling_name);
    const GapHModelResult& m = s.model;
    // The rotor is the coupling's source side, the stator its target side.
    const auto side = sides.find(s.coupling_name);
    const double rotor = side != sides.end() ? side->second.source : 0.0;
    const double stator = side != sides.end() ? side->second.target : 0.0;
    const std::string name = io::csvCell(s.coupling_name);
    // The first h_equiv is the conductance per assembled area, for example 12 / 0.5 = 24, or 0
    // without area; h_equiv_model is the gap model's own value. Likewise gap_thickness comes from
    // the specification and gap_thickness_model from the model. A new column needs its header,
    // format and argument at the same position.
    std::fprintf(file,
                 "%s,%s,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%s,%.15e,"
                 "%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%s,%s,%.15e,%.15e,%.15e\n",
                 name.c_str(), name.c_str(),
                 s.assembled_area_sum > 0.0 ? s.total_node_pair_conductance / s.assembled_area_sum : 0.0,
                 spec != specByName.end() ? spec->second->k : 0.0,
                 spec != specByName.end() ? spec->second->gap_thickness : 0.0, s.total_node_pair_conductance,
                 s.equivalent_resistance,
                 flow != flowByCoupling.end() ? flow->second->total_heat_source_to_target : 0.0, stator, rotor,
                 stator - rotor, volume.total_qvol_heat, boundary.femh_outflow_heat,
                 network.heatIntoFixedTemperatureNodes, global.residual, global.relative, io::csvCell(m.mode).c_str(),
                 m.speed_rpm, m.omega_rad_per_s, m.rotor_radius, m.gap_thickness, m.surface_speed, m.Re_gap, m.Pr,
                 m.Nu, m.air_thermal_conductivity, m.h_equiv, io::csvCell(s.coupling_category).c_str(),
                 io::csvCell(s.mode).c_str(), m.area_resistance, m.layer_thermal_conductivity, m.layer_thickness);
  }
  return io::closeWritten(file, path);
}

}  // namespace thermal_analysis
