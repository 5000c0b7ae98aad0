/*
 * Gathers the ways heat leaves or crosses the model into one table, a row per network port, gap
 * coupling and interface resistance, and writes it as CSV. Three append steps translate their own
 * result types into the common row, joining summaries to flows by coupling name. Side temperatures
 * of gaps and interfaces are averaged over their flow records, weighted by conductance, while
 * ports bring theirs along. A final pass over the finished rows derives the temperature difference
 * and the share of the total volume heat, so it has to follow the append steps.
 */
#include "thermal_analysis/CoolingPathSummary.h"

#include <cstdio>
#include <map>

#include "core/io/CsvCell.h"
#include "core/io/WrittenFile.h"

namespace thermal_analysis {

namespace {

// Conductance-weighted side temperatures of one coupling.
struct WeightedTemperatures {
  // Until fill divides them by the weight, source and target hold sums of conductance times
  // temperature, not temperatures.
  double source = 0.0;
  double target = 0.0;
  double weight = 0.0;

  void add(double g, double tSource, double tTarget) {
    source += g * tSource;
    target += g * tTarget;
    weight += g;
  }
  // Conductances of 2 at 80 and 6 at 60 give (160 + 360) / 8 = 65. Without a positive weight the
  // row keeps the temperatures it had, which avoids a division by 0; the negated test also catches
  // a weight that is not a number.
  void fill(ThermalCoolingPathSummaryRow& row) const {
    if (!(weight > 0.0)) return;
    const double r = 1.0 / weight;
    row.source_average_temperature = r * source;
    row.target_average_temperature = r * target;
  }
};

// A port already carries its area, conductance and mean temperatures, so they are copied without
// averaging. Its h goes into the model as well, so that both film coefficient columns of the CSV
// show it.
void appendPortRows(const std::vector<thermal_network::FEMHPortResult>& ports,
                    std::vector<ThermalCoolingPathSummaryRow>& rows) {
  for (const thermal_network::FEMHPortResult& port : ports) {
    ThermalCoolingPathSummaryRow row;
    row.path_type = row.coupling_category = "femh";
    row.coupling_mode = "h";
    row.path_name = port.portName;
    row.source_surface = port.surfaceGroupName;
    row.target_name = port.circuitNodeName;
    row.area = port.area;
    row.h_equiv = port.h;
    row.total_conductance = port.equivalentConductance;
    row.equivalent_resistance = port.equivalentResistance;
    row.source_average_temperature = port.averageFemTemperature;
    row.target_average_temperature = port.circuitNodeTemperature;
    row.heat_flow = port.totalHeatFlowFemToCircuit;
    row.model.mode = "h";
    row.model.h_equiv = port.h;
    rows.push_back(std::move(row));
  }
}

// Only the summaries are required, since they decide which rows exist. Pairings, flow summaries
// and flows may each be null, and the values they would supply then keep a fallback or the row's
// default.
void appendGapRows(const GapCoolingPaths& gaps, std::vector<ThermalCoolingPathSummaryRow>& rows) {
  if (gaps.summaries == nullptr) return;
  // The lookup tables hold pointers into the caller's vectors and are used only during this call.
  // If a name occurs twice, the later entry replaces the earlier one.
  std::map<std::string, const config::GapPairingDiagnosticSpec*> pairingOf;
  if (gaps.pairings != nullptr)
    for (const config::GapPairingDiagnosticSpec& p : *gaps.pairings) pairingOf[p.name] = &p;
  std::map<std::string, const GapThermalCouplingFlowSummary*> flowOf;
  if (gaps.flowSummaries != nullptr)
    for (const GapThermalCouplingFlowSummary& f : *gaps.flowSummaries) flowOf[f.coupling_name] = &f;
  // Collects the flow records by coupling name. Records without a positive conductance are left
  // out, so they cannot pull the mean.
  std::map<std::string, WeightedTemperatures> temperatures;
  if (gaps.flows != nullptr)
    for (const GapThermalCouplingFlowRow& flow : *gaps.flows)
      if (flow.pair_conductance > 0.0)
        temperatures[flow.coupling_name].add(flow.pair_conductance, flow.source_average_temperature,
                                             flow.target_average_temperature);
  for (const GapThermalCouplingSummary& s : *gaps.summaries) {
    ThermalCoolingPathSummaryRow row;
    row.path_type = "gap_coupling";
    row.path_name = s.coupling_name;
    row.coupling_category = s.coupling_category;
    row.coupling_mode = s.mode;
    const auto pairing = pairingOf.find(s.pairing_name);
    // When the pairing is unknown, its name stands in for both surfaces, so the row can still be
    // traced to its coupling.
    row.source_surface = pairing != pairingOf.end() ? pairing->second->source_surface : s.pairing_name;
    row.target_name = pairing != pairingOf.end() ? pairing->second->target_surface : s.pairing_name;
    row.area = s.assembled_area_sum;
    row.total_conductance = s.total_node_pair_conductance;
    row.equivalent_resistance = s.equivalent_resistance;
    // The film coefficient that would give the same conductance over the assembled area: 12 over
    // an area of 0.5 gives 24. An area of 0 gives 0 instead of a division by zero.
    row.h_equiv = row.area > 0.0 ? row.total_conductance / row.area : 0.0;
    const auto weighted = temperatures.find(s.coupling_name);
    if (weighted != temperatures.end()) weighted->second.fill(row);
    const auto flow = flowOf.find(s.coupling_name);
    if (flow != flowOf.end()) row.heat_flow = flow->second->total_heat_source_to_target;
    // The model is copied whole, so speed, gap thickness and the dimensionless numbers reach the
    // CSV from here; the port and interface rows set just a few of its fields.
    row.model = s.model;
    rows.push_back(std::move(row));
  }
}

// Side a takes the place of the source and side b that of the target, for the temperatures as well
// as for the heat. A positive heat flow therefore runs from a to b, the same sense as in the
// temperature difference.
void appendInterfaceRows(const std::vector<config::InterfaceThermalResistanceSummary>& summaries,
                         const std::vector<InterfaceThermalResistanceFlowRow>& flows,
                         const std::vector<InterfaceThermalResistanceFlowSummary>& flowSummaries,
                         std::vector<ThermalCoolingPathSummaryRow>& rows) {
  std::map<std::string, const InterfaceThermalResistanceFlowSummary*> flowOf;
  for (const InterfaceThermalResistanceFlowSummary& s : flowSummaries) flowOf[s.coupling_name] = &s;
  std::map<std::string, WeightedTemperatures> temperatures;
  for (const InterfaceThermalResistanceFlowRow& flow : flows)
    if (flow.face_conductance > 0.0)
      temperatures[flow.coupling_name].add(flow.face_conductance, flow.side_a_average_temperature,
                                           flow.side_b_average_temperature);
  for (const config::InterfaceThermalResistanceSummary& s : summaries) {
    ThermalCoolingPathSummaryRow row;
    row.path_type = row.coupling_category = "interface_resistance";
    row.path_name = s.coupling_name;
    row.coupling_mode = s.mode;
    // The sides of an interface are given by property ids rather than surface names, so the prefix
    // tells a reader of the shared column which kind of entry it is.
    row.source_surface = "side_a_properties=" + s.side_a_property_ids;
    row.target_name = "side_b_properties=" + s.side_b_property_ids;
    row.area = s.interface_area;
    row.h_equiv = s.h_equiv;
    row.total_conductance = s.total_conductance;
    row.equivalent_resistance = s.equivalent_resistance;
    const auto weighted = temperatures.find(s.coupling_name);
    if (weighted != temperatures.end()) weighted->second.fill(row);
    const auto flow = flowOf.find(s.coupling_name);
    if (flow != flowOf.end()) row.heat_flow = flow->second->total_heat_side_a_to_side_b;
    // Fills the layer data and h that describe a resistance. The remaining model fields, such as
    // speed and radius, keep their defaults and are still written to the CSV.
    row.model.mode = s.mode;
    row.model.area_resistance = s.area_resistance;
    row.model.layer_thermal_conductivity = s.layer_thermal_conductivity;
    row.model.layer_thickness = s.layer_thickness;
    row.model.h_equiv = s.h_equiv;
    rows.push_back(std::move(row));
  }
}

}  // namespace

// Replaces the contents of rows, in the order ports, gaps, interfaces. It has no failure path: a
// summary without matching flows still gives a row, and the return value is true.
bool computeThermalCoolingPathSummary(const std::vector<thermal_network::FEMHPortResult>& ports,
                                      const std::vector<config::InterfaceThermalResistanceSummary>& interfaceSummaries,
                                      const std::vector<InterfaceThermalResistanceFlowRow>& interfaceFlows,
                                      const std::vector<InterfaceThermalResistanceFlowSummary>& interfaceFlowSummaries,
                                      double totalQvol, std::vector<ThermalCoolingPathSummaryRow>& rows,
                                      const GapCoolingPaths& gaps) {
  rows.clear();
  appendPortRows(ports, rows);
  appendGapRows(gaps, rows);
  appendInterfaceRows(interfaceSummaries, interfaceFlows, interfaceFlowSummaries, rows);
  // With a total volume heat of 0 the shares are set to 0 rather than divided. Otherwise a path
  // carrying 30 of 120 gets 0.25, and a heat flow against the path's direction keeps its minus
  // sign.
  const double r = totalQvol != 0.0 ? 1.0 / totalQvol : 0.0;
  for (ThermalCoolingPathSummaryRow& row : rows) {
    row.temperature_difference = row.source_average_temperature - row.target_average_temperature;
    row.heat_flow_fraction_of_total_qvol = totalQvol != 0.0 ? row.heat_flow * r : 0.0;
  }
  return true;
}

// Writes 29 columns, whose order has to agree between the header, the format and the arguments. A
// null path or a failed opening returns false; after that the result is that of closeWritten.
bool writeThermalCoolingPathSummaryCsv(const char* path, const std::vector<ThermalCoolingPathSummaryRow>& rows) {
  if (path == nullptr) return false;
  std::FILE* f = io::openWritten(path);
  if (f == nullptr) return false;
  std::fputs(
      "path_type,path_name,source_surface,target_name,area,h_equiv,total_conductance,equivalent_resistance,"
      "source_average_temperature,target_average_temperature,temperature_difference,heat_flow,"
      "heat_flow_fraction_of_total_qvol,gap_model_mode,speed_rpm,omega_rad_per_s,rotor_radius,gap_thickness,"
      "surface_speed,Re_gap,Pr,Nu,air_thermal_conductivity,h_equiv_model,coupling_category,coupling_mode,"
      "area_resistance,layer_thermal_conductivity,layer_thickness\n",
      f);
  for (const ThermalCoolingPathSummaryRow& r : rows) {
    // The model's h_equiv goes under h_equiv_model, apart from the row's own h_equiv near the
    // front. The two can differ for a gap, where the row's value is worked out from conductance
    // and area.
    const GapHModelResult& m = r.model;
    std::fprintf(f,
                 "%s,%s,%s,%s,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%s,%.15e,%.15e,%.15e,%.15e,"
                 "%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%s,%s,%.15e,%.15e,%.15e\n",
                 io::csvCell(r.path_type).c_str(), io::csvCell(r.path_name).c_str(), io::csvCell(r.source_surface).c_str(),
                 io::csvCell(r.target_name).c_str(), r.area, r.h_equiv, r.total_conductance, r.equivalent_resistance,
                 r.source_average_temperature, r.target_average_temperature, r.temperature_difference, r.heat_flow,
                 r.heat_flow_fraction_of_total_qvol, io::csvCell(m.mode).c_str(), m.speed_rpm, m.omega_rad_per_s,
                 m.rotor_radius, m.gap_thickness, m.surface_speed, m.Re_gap, m.Pr, m.Nu,
                 m.air_thermal_conductivity, m.h_equiv, io::csvCell(r.coupling_category).c_str(),
                 io::csvCell(r.coupling_mode).c_str(), m.area_resistance, m.layer_thermal_conductivity,
                 m.layer_thickness);
  }
  return io::closeWritten(f, path);
}

}  // namespace thermal_analysis
