/*
 * Turns one solved vector of the coupled system into named results: conduction and network
 * temperatures, heat per conductive element, heat per film port and the network's heat balance.
 * evaluateThermalFEMHResult rebuilds the equation numbering, checks the vector's length and hands
 * over to fillCoupledResult. There the network temperatures come first, because element flows and
 * port heats are both computed from them. Those two steps add to one shared ThermalNetworkBalance,
 * so closeBalance has to run last, once all heat is in. Heat counts as positive from node 1 to
 * node 2 and from the conduction model into the network.
 */
#include "thermal_network/ThermalFEMHCoupledResult.h"

#include <algorithm>
#include <cmath>

#include "thermal_network/HeatPassingThrough.h"
#include "thermal_network/ThermalFEMHMonolithicAssembler.h"

namespace thermal_network {

// The type value is the index into the table, so the entries must keep the order of the type
// values: 10 gives "FEMH", while -1 and 11 give "UNKNOWN". A type added to the table also needs
// the upper bound raised.
const char* networkElementTypeName(int type) {
  static const char* const names[] = {"RTH", "GTH", "HEAT", "TEMP", "CTH", "R",
                                      "L",   "C",   "CPS",  "VPS",  "FEMH"};
  if (type < 0 || type > 10) return "UNKNOWN";
  return names[type];
}

namespace coupled_result_detail {

// The equation ids already include the offset of the finite-element unknowns, so they index the
// whole coupled vector, not its network part. With 100 finite-element unknowns the first free node
// reads solution[100]. Fixed nodes have no unknown and take their given temperature.
std::vector<double> fillCircuitTemperatures(const config::NetworkModel& model,
                                            const config::ThermalNetworkDofMap& dofMap,
                                            const std::vector<double>& solution) {
  const int count = model.nodes.numNodes();
  std::vector<double> temperatures(count, 0.0);
  for (int node = 0; node < count; ++node) {
    if (dofMap.isFixedNode(node)) {
      temperatures[node] = dofMap.fixedTemperature(node);
      continue;
    }
    const int e = dofMap.equationId(node);
    // A node without a usable equation keeps the 0.0 it was initialised with.
    if (e >= 0 && static_cast<std::size_t>(e) < solution.size()) temperatures[node] = solution[e];
  }
  return temperatures;
}

// Adds to flows and balance without clearing them, so both must start empty. Temperatures are
// indexed by node id, as fillCircuitTemperatures returns them.
void fillNetworkFlowsAndBalance(const config::NetworkModel& model, const config::ThermalNetworkDofMap& dofMap,
                                const std::vector<double>& temperatures, std::vector<ThermalNetworkElementFlow>& flows,
                                ThermalNetworkBalance& balance) {
  const int count = model.nodes.numNodes();
  auto temperatureOf = [&](int node) {
    return node >= 0 && static_cast<std::size_t>(node) < temperatures.size() ? temperatures[node] : 0.0;
  };
  auto nameOf = [&](int node) { return node >= 0 && node < count ? model.nodes.getNodeName(node) : std::string(); };
  for (const config::NetworkElement& element : model.elements) {
    if (element.type == config::HEAT) {
      balance.totalHeatInput += element.value;
      // The magnitude is taken so that a source and a sink do not cancel in the scale: HEAT values
      // of 5 and -5 give a net input of 0 but a passing heat of 10.
      balance.heatPassingThrough += std::fabs(element.value);
      // A node held at a fixed temperature takes whatever heat it is given
      // and stays at it: the heat leaves the network there at once.
      if (dofMap.isFixedNode(element.node1)) {
        balance.heatIntoFixedTemperatureNodes += element.value;
        balance.heatIntoFixedNode[element.node1] += element.value;
      }
      continue;
    }
    double g = 0.0;
    std::string ignored;
    // The type test comes first, so conductanceOf is asked only about RTH and GTH. An element with
    // an unusable value gets no flow row here, and its message is dropped.
    if ((element.type != config::RTH && element.type != config::GTH) || !conductanceOf(element, g, ignored)) continue;
    ThermalNetworkElementFlow flow;
    flow.elementName = element.name;
    flow.type = element.type;
    flow.node1Name = nameOf(element.node1);
    flow.node2Name = nameOf(element.node2);
    flow.node1Temperature = temperatureOf(element.node1);
    flow.node2Temperature = temperatureOf(element.node2);
    flow.conductance = g;
    // With 80 at node 1, 30 at node 2 and a conductance of 0.5 this gives 25, flowing from node 1
    // to node 2.
    flow.heatFlow1To2 = (flow.node1Temperature - flow.node2Temperature) * g;
    // The flow arrives at node 2 and departs from node 1, hence the opposite signs. If both nodes
    // are fixed, a flow of 25 leaves the total unchanged, while the per-node map records +25 and
    // -25.
    if (dofMap.isFixedNode(element.node2)) {
      balance.heatIntoFixedTemperatureNodes += flow.heatFlow1To2;
      balance.heatIntoFixedNode[element.node2] += flow.heatFlow1To2;
    }
    if (dofMap.isFixedNode(element.node1)) {
      balance.heatIntoFixedTemperatureNodes -= flow.heatFlow1To2;
      balance.heatIntoFixedNode[element.node1] -= flow.heatFlow1To2;
    }
    flows.push_back(flow);
  }
}

void fillFEMHPortResults(const config::NetworkModel& model, const config::ThermalNetworkDofMap& dofMap,
                         const std::vector<FEMHSurfaceData>& ports, const std::vector<double>& femTemperatures,
                         const std::vector<double>& circuitTemperatures, std::vector<FEMHPortResult>& results,
                         ThermalNetworkBalance& balance) {
  const int count = model.nodes.numNodes();
  const int nFem = static_cast<int>(femTemperatures.size());
  for (const FEMHSurfaceData& port : ports) {
    const bool isNode = port.circuitNodeId >= 0 && port.circuitNodeId < count;
    // The integral of temperature over the port's faces starts with the share of the fixed
    // finite-element nodes, which have no equation. The loop then adds each free node's
    // temperature times its weight.
    double integral = port.fixedCouplingSum;
    double weightSum = 0.0;
    for (std::size_t k = 0; k < port.equationIds.size(); ++k) {
      const int e = port.equationIds[k];
      const double wk = k < port.w.size() ? port.w[k] : 0.0;
      if (e >= 0 && e < nFem) integral += femTemperatures[e] * wk;
      weightSum += wk;
    }
    const double a = port.area;
    const double h = port.h;
    // Without a valid circuit node the port is evaluated against 0.0.
    const double tc = isNode && static_cast<std::size_t>(port.circuitNodeId) < circuitTemperatures.size()
                          ? circuitTemperatures[port.circuitNodeId]
                          : 0.0;
    double matrixSum = 0.0;
    for (const FEMHSurfaceData::MatrixEntry& m : port.M) matrixSum += m.value;
    // The area the evaluation integrates T over: the shape-function
    // integrals of every face node, free or fixed. The assembly stamps the
    // faces' geometric area h * A on the circuit; the two differ where a
    // face's integration rule does not reproduce its area.
    double integratedArea = weightSum;
    for (const FEMHSurfaceData::FixedNode& node : port.fixedNodes) integratedArea += node.weight;

    FEMHPortResult r;
    r.portName = port.portName;
    r.surfaceGroupName = port.surfaceGroupName;
    r.circuitNodeName = isNode ? model.nodes.getNodeName(port.circuitNodeId) : std::string();
    r.h = h;
    r.area = a;
    // Film law integrated over the port. With h = 10, area 2, a temperature integral of 100 and
    // the circuit node at 20, the heat is 10 * (100 - 40) = 600 into the network. A negative
    // result means the network heats the conduction model.
    r.totalHeatFlowFemToCircuit = h * (integral - a * tc);
    r.averageFemTemperature = a > 0.0 ? integral / a : 0.0;
    r.circuitNodeTemperature = tc;
    r.faceCount = port.faceCount;
    r.femNodeCount = port.femNodeCount;
    r.fixedDofCount = port.fixedDofCount;
    r.hasFixedFemTemperatureDof = port.fixedDofCount > 0;
    r.equivalentConductance = h * a;
    r.equivalentResistance = r.equivalentConductance > 0.0 ? 1.0 / r.equivalentConductance : 0.0;
    r.assemblyArea = a;
    r.assemblyG = r.equivalentConductance;
    r.assemblyCouplingVectorSum = h * weightSum;
    r.assemblyFixedCouplingVectorSum = (a - r.assemblyCouplingVectorSum / h) * h;
    r.assemblyFemBlockRowSum = h * matrixSum;
    r.postArea = integratedArea;
    r.assemblyPostAreaDifference = r.assemblyArea - r.postArea;
    r.assemblyPostGDifference = r.assemblyG - r.equivalentConductance;
    results.push_back(r);

    // A port is an input of the network just like a HEAT element, and a negative port heat lowers
    // the total.
    balance.totalHeatInput += r.totalHeatFlowFemToCircuit;
    // What the port returns to the conduction model leaves the network.
    if (r.totalHeatFlowFemToCircuit < 0.0) balance.heatPassingThrough -= r.totalHeatFlowFemToCircuit;
    if (isNode && dofMap.isFixedNode(port.circuitNodeId)) {
      balance.heatIntoFixedTemperatureNodes += r.totalHeatFlowFemToCircuit;
      balance.heatIntoFixedNode[port.circuitNodeId] += r.totalHeatFlowFemToCircuit;
    }
  }
}

// Needs the finished sums of elements and ports. An input of 600 with 590 taken up by fixed nodes
// leaves a residual of 10, which is then related to the heat passing through.
void closeBalance(ThermalNetworkBalance& balance) {
  balance.residualInputMinusOutput = balance.totalHeatInput - balance.heatIntoFixedTemperatureNodes;
  // Heat passing from one fixed node to another leaves the net totals about
  // 0; node by node it is counted once.
  HeatPassingThrough passing{balance.heatPassingThrough};
  for (const auto& [node, heat] : balance.heatIntoFixedNode) passing.outflow(heat);
  balance.heatPassingThrough = passing.heat;
  balance.relativeResidual = passing.relative(balance.residualInputMinusOutput);
}

// Does no length check: nFem must not be negative and solution must hold at least nFem values, or
// the copy below runs past its end.
void fillCoupledResult(const config::NetworkModel& model, const config::ThermalNetworkDofMap& dofMap,
                       const std::vector<FEMHSurfaceData>& ports, int nFem, const std::vector<double>& solution,
                       ThermalFEMHCoupledResult& result) {
  // The fill steps append rows and add to sums, so results of an earlier solution must be gone
  // before they start.
  result = ThermalFEMHCoupledResult();
  result.femTemperatures.assign(solution.begin(), solution.begin() + nFem);
  result.circuitTemperatures = fillCircuitTemperatures(model, dofMap, solution);
  fillNetworkFlowsAndBalance(model, dofMap, result.circuitTemperatures, result.elementFlows, result.balance);
  fillFEMHPortResults(model, dofMap, ports, result.femTemperatures, result.circuitTemperatures, result.portResults,
                      result.balance);
  closeBalance(result.balance);
}

}  // namespace coupled_result_detail

bool evaluateThermalFEMHResult(const config::NetworkModel& model, const std::vector<FEMHSurfaceData>& ports, int nFem,
                               const std::vector<double>& solution, ThermalFEMHCoupledResult& result,
                               std::string& error) {
  using namespace coupled_result_detail;
  // Cleared before the first check, so a false return leaves an empty result, not an older one.
  result = ThermalFEMHCoupledResult();
  config::ThermalNetworkDofMap dofMap;
  if (!dofMap.build(model, nFem, error)) return false;
  // The sign of nFem is tested before the cast, which would turn a negative count into a huge one.
  // With nFem = 100 and 3 free network nodes at least 103 values are needed; a longer vector is
  // accepted.
  if (nFem < 0 || solution.size() < static_cast<std::size_t>(nFem) + static_cast<std::size_t>(dofMap.numUnknowns())) {
    error = "solution vector is shorter than the coupled FEMH system dimension.";
    return false;
  }
  fillCoupledResult(model, dofMap, ports, nFem, solution, result);
  return true;
}

}  // namespace thermal_network
