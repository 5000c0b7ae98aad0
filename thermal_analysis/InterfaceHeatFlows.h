#pragma once
// The heat across the interface thermal resistances after the solve: per
// interface face the sum of its node pairs' conductance times the
// temperature step, with both sides' mean temperatures and components,
// and per coupling the total, smallest, largest and mean face heat.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/config/InterfaceResistanceRows.h"

namespace fem {
class Mesh;
}

namespace thermal_analysis {

struct InterfaceThermalResistanceFlowRow {
  std::string coupling_name;
  std::string mode;
  std::string split_side;
  int face_index = 0;
  int side_a_element_id = 0;
  int side_b_element_id = 0;
  int side_a_property_id = 0;
  int side_b_property_id = 0;
  int side_a_component_id = -1;
  int side_b_component_id = -1;
  std::string side_a_bulk_section;
  std::string side_b_bulk_section;
  double side_a_average_temperature = 0.0;
  double side_b_average_temperature = 0.0;
  double temperature_difference_side_a_to_side_b = 0.0;
  double face_conductance = 0.0;
  double heat_side_a_to_side_b = 0.0;
};

struct InterfaceThermalResistanceFlowSummary {
  std::string coupling_name;
  std::string mode;
  std::string split_side;
  int interface_face_count = 0;
  double total_heat_side_a_to_side_b = 0.0;
  double min_face_heat = 0.0;
  double max_face_heat = 0.0;
  double avg_face_heat = 0.0;
};

// Face rows in the byte order of "name|face_index"; pairs without a
// conductance or without two temperatures are left out.
bool computeInterfaceThermalResistanceFlows(const std::vector<config::InterfaceThermalResistanceNodePairRow>& pairs,
                                            const std::vector<double>& solution, fem::Mesh* mesh,
                                            std::vector<InterfaceThermalResistanceFlowRow>& rows,
                                            std::vector<InterfaceThermalResistanceFlowSummary>& summaries,
                                            std::string& error);

// The heat the interfaces pass in the solved system through each face they
// part, by (owner element id, local face index): a face's flow out of its
// side-A face and, negative, out of its side-B face, so the two add up to
// zero and an interface's side-A faces carry its flow. Empty when the flows
// cannot be computed.
std::map<std::pair<int, int>, double> interfaceFaceHeat(
    const std::vector<config::InterfaceThermalResistanceNodePairRow>& pairs, const std::vector<double>& solution,
    fem::Mesh* mesh);

// "thermal_interface_resistance_flows.csv".
bool writeInterfaceThermalResistanceFlowsCsv(const char* path,
                                             const std::vector<InterfaceThermalResistanceFlowRow>& rows);
// "thermal_interface_resistance_flow_summary.csv".
bool writeInterfaceThermalResistanceFlowSummaryCsv(const char* path,
                                                   const std::vector<InterfaceThermalResistanceFlowSummary>& rows);

}  // namespace thermal_analysis
