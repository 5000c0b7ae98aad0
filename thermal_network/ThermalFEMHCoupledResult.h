#pragma once
// The solved coupled system split into what it means: finite-element and
// network temperatures, the heat through every conductive network element,
// one row per film-coefficient port and the network heat balance.
#include <string>
#include <vector>

#include "core/config/ThermalNetworkModel.h"
#include "thermal_network/FEMHSurfaceData.h"
#include "thermal_network/ThermalNetworkBalance.h"

namespace thermal_network {

struct ThermalNetworkElementFlow {
  std::string elementName;
  config::NetworkElementType type = config::RTH;
  std::string node1Name;
  std::string node2Name;
  double node1Temperature = 0.0;
  double node2Temperature = 0.0;
  double conductance = 0.0;
  double heatFlow1To2 = 0.0;
};

struct FEMHPortResult {
  std::string portName;
  std::string surfaceGroupName;
  std::string circuitNodeName;
  double h = 0.0;
  double area = 0.0;
  double totalHeatFlowFemToCircuit = 0.0;
  double averageFemTemperature = 0.0;
  double circuitNodeTemperature = 0.0;
  int faceCount = 0;
  int femNodeCount = 0;
  int fixedDofCount = 0;
  bool hasFixedFemTemperatureDof = false;
  double equivalentConductance = 0.0;
  double equivalentResistance = 0.0;
  double assemblyArea = 0.0;
  double assemblyG = 0.0;
  double assemblyCouplingVectorSum = 0.0;
  double assemblyFixedCouplingVectorSum = 0.0;
  double assemblyFemBlockRowSum = 0.0;
  double postArea = 0.0;
  double assemblyPostAreaDifference = 0.0;
  double assemblyPostGDifference = 0.0;
};

struct ThermalFEMHCoupledResult {
  std::vector<double> femTemperatures;
  std::vector<double> circuitTemperatures;
  std::vector<FEMHPortResult> portResults;
  std::vector<ThermalNetworkElementFlow> elementFlows;
  ThermalNetworkBalance balance;
};

// What the stand-alone network solver gives.
struct ThermalNetworkResult {
  std::vector<double> nodeTemperatures;
  std::vector<ThermalNetworkElementFlow> elementFlows;
  ThermalNetworkBalance balance;
};

// "RTH", "GTH", ... by type value; "UNKNOWN" for any other value.
const char* networkElementTypeName(int type);

// Splits a solution of the coupled system (finite-element unknowns first,
// then the free network nodes) into the result; false with one message.
bool evaluateThermalFEMHResult(const config::NetworkModel& model, const std::vector<FEMHSurfaceData>& ports, int nFem,
                               const std::vector<double>& solution, ThermalFEMHCoupledResult& result,
                               std::string& error);

namespace coupled_result_detail {

// Fixed temperature or solution value of every network node, by node id.
std::vector<double> fillCircuitTemperatures(const config::NetworkModel& model,
                                            const config::ThermalNetworkDofMap& dofMap,
                                            const std::vector<double>& solution);
// Flows of the RTH/GTH elements and the HEAT input; into fixed nodes counted.
void fillNetworkFlowsAndBalance(const config::NetworkModel& model, const config::ThermalNetworkDofMap& dofMap,
                                const std::vector<double>& temperatures, std::vector<ThermalNetworkElementFlow>& flows,
                                ThermalNetworkBalance& balance);
// Port rows; their heat enters the balance (and leaves it when the circuit
// node is fixed).
void fillFEMHPortResults(const config::NetworkModel& model, const config::ThermalNetworkDofMap& dofMap,
                         const std::vector<FEMHSurfaceData>& ports, const std::vector<double>& femTemperatures,
                         const std::vector<double>& circuitTemperatures, std::vector<FEMHPortResult>& results,
                         ThermalNetworkBalance& balance);
// Residual and relative residual from input and output.
void closeBalance(ThermalNetworkBalance& balance);
// Every field of the result from a solution long enough for the numbering.
void fillCoupledResult(const config::NetworkModel& model, const config::ThermalNetworkDofMap& dofMap,
                       const std::vector<FEMHSurfaceData>& ports, int nFem, const std::vector<double>& solution,
                       ThermalFEMHCoupledResult& result);

}  // namespace coupled_result_detail

}  // namespace thermal_network
