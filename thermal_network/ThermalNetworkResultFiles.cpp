/*
 * Writes the results of a network run as four CSV tables. Each writer follows one path: openReport
 * creates the file and puts the header in, the writer prints its rows, and closeReport decides the
 * return value. A writer that gets no file back returns false at once, with nothing to close.
 */
#include "thermal_network/ThermalNetworkResultFiles.h"

#include <cstdio>

#include "core/io/CsvCell.h"
#include "core/io/WrittenFile.h"

namespace thermal_network {

namespace {

// Null stands for both a null path and a failed open, so the writers need a single test.
std::FILE* openReport(const char* path, const char* header) {
  if (path == nullptr) return nullptr;
  std::FILE* file = io::openWritten(path);
  if (file != nullptr) std::fputs(header, file);
  return file;
}

// False when a write or the close failed; the cut file is then removed.
bool closeReport(std::FILE* file, const char* path) { return io::closeWritten(file, path); }

}  // namespace

// node_id is the node's position in the model, and temperatures is read by the same index. A node
// beyond the end of the vector is written as 0: with 5 nodes and 3 values, nodes 3 and 4 get 0.
bool writeThermalNetworkNodeTemperaturesCsv(const char* path, const config::NetworkModel& model,
                                            const std::vector<double>& temperatures) {
  std::FILE* file = openReport(path, "node_id,node_name,temperature\n");
  if (file == nullptr) return false;
  for (int i = 0; i < model.nodes.numNodes(); ++i) {
    const double t = static_cast<std::size_t>(i) < temperatures.size() ? temperatures[i] : 0.0;
    std::fprintf(file, "%d,%s,%.15e\n", i, io::csvCell(model.nodes.getNodeName(i)).c_str(), t);
  }
  return closeReport(file, path);
}

bool writeThermalNetworkElementFlowsCsv(const char* path, const std::vector<ThermalNetworkElementFlow>& flows) {
  std::FILE* file = openReport(path,
                               "element_name,type,node1,node2,node1_temperature,node2_temperature,conductance,"
                               "heat_flow_1_to_2\n");
  if (file == nullptr) return false;
  // The type name goes out without csvCell, unlike the other texts, so it must contain no comma or
  // quote.
  for (const ThermalNetworkElementFlow& f : flows)
    std::fprintf(file, "%s,%s,%s,%s,%.15e,%.15e,%.15e,%.15e\n", io::csvCell(f.elementName).c_str(),
                 networkElementTypeName(f.type), io::csvCell(f.node1Name).c_str(), io::csvCell(f.node2Name).c_str(),
                 f.node1Temperature, f.node2Temperature, f.conductance, f.heatFlow1To2);
  return closeReport(file, path);
}

bool writeFEMHPortResultsCsv(const char* path, const std::vector<FEMHPortResult>& results) {
  std::FILE* file = openReport(
      path,
      "port_name,surface_group_name,circuit_node_name,h,area,face_count,fem_node_count,"
      "has_fixed_fem_temperature_dof,fixed_fem_temperature_dof_count,total_heat_flow_fem_to_circuit,"
      "average_fem_temperature,circuit_node_temperature,equivalent_conductance,equivalent_resistance,"
      "assembly_area,assembly_G,assembly_coupling_vector_sum,assembly_fixed_coupling_vector_sum,"
      "assembly_fem_block_row_sum,post_area,assembly_post_area_difference,assembly_post_G_difference\n");
  if (file == nullptr) return false;
  // Header, format and arguments must stay in step: 22 columns, made of 3 texts, 2 reals, 4
  // integers and 13 reals. The flag is written as 1 or 0 to suit its %d.
  for (const FEMHPortResult& r : results)
    std::fprintf(file,
                 "%s,%s,%s,%.15e,%.15e,%d,%d,%d,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,"
                 "%.15e,%.15e,%.15e\n",
                 io::csvCell(r.portName).c_str(), io::csvCell(r.surfaceGroupName).c_str(),
                 io::csvCell(r.circuitNodeName).c_str(), r.h, r.area, r.faceCount, r.femNodeCount,
                 r.hasFixedFemTemperatureDof ? 1 : 0, r.fixedDofCount, r.totalHeatFlowFemToCircuit,
                 r.averageFemTemperature, r.circuitNodeTemperature, r.equivalentConductance,
                 r.equivalentResistance, r.assemblyArea, r.assemblyG, r.assemblyCouplingVectorSum,
                 r.assemblyFixedCouplingVectorSum, r.assemblyFemBlockRowSum, r.postArea,
                 r.assemblyPostAreaDifference, r.assemblyPostGDifference);
  return closeReport(file, path);
}

bool writeThermalNetworkBalanceCsv(const char* path, const ThermalNetworkBalance& balance) {
  std::FILE* file = openReport(path,
                               "sign_convention,total_heat_input,heat_into_fixed_temperature_nodes,"
                               "residual_input_minus_output,relative_residual\n");
  if (file == nullptr) return false;
  // A single data row whose first cell is fixed text stating the signs, so the header names five
  // columns for four numbers. The heat per fixed node and heatPassingThrough are not written here.
  std::fprintf(file, "positive_input_heat_and_positive_outflow_to_fixed_temperature,%.15e,%.15e,%.15e,%.15e\n",
               balance.totalHeatInput, balance.heatIntoFixedTemperatureNodes, balance.residualInputMinusOutput,
               balance.relativeResidual);
  return closeReport(file, path);
}

}  // namespace thermal_network
