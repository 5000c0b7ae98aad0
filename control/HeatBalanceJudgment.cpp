#include "control/HeatBalanceJudgment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/config/Conditions.h"
#include "core/config/MaterialProperty.h"
#include "core/config/PotentialSource.h"
#include "core/elements/ShapeFunctions.h"
#include "core/elements/Variable.h"
#include "core/io/RunFailure.h"
#include "core/mesh/BoundaryFace.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/Node.h"
#include "linalg/EquationNames.h"
#include "linalg/SystemResidual.h"
#include "thermal_network/ElementMatrixProduct.h"
#include "thermal_network/ElementScalarGradient.h"
#include "thermal_network/HeatPassingThrough.h"

namespace controller {

namespace {

// A residual below a nanowatt is no heat of any machine's model: a model
// that passes no heat (every part at one temperature) has only round-off to
// balance.
constexpr double kNoHeat = 1e-9;  // W

// Units of the system's round-off (matrix::SystemResidual) the reports' own
// sums may carry: they sum the same conductances' terms in doubles, the
// fixed nodes' rows besides the solved ones, each term rounded on its own.
constexpr double kRoundOffUnits = 16.0;

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// The node whose temperature the 0-based row of the system solves for.
const fem::Node* nodeOfRow(const fem::Mesh* mesh, int row) {
  if (mesh == nullptr || !mesh->nodeSet || mesh->nodeSet->nodes == nullptr) return nullptr;
  const fem::NodeSet& nodes = *mesh->nodeSet;
  for (int i = 0; i < nodes.no_nodes; ++i) {
    const fem::Node& node = nodes.nodes[i];
    if (!node.potential) continue;
    for (const fem::Variable& variable : node.potential->variables)
      if (variable.type == fem::Variable::SCALAR_UNKNOWN && variable.number() == row + 1) return &node;
  }
  return nullptr;
}

// What makes the terms of one row of the system so large: the conductivity
// of the material that gives most of its diagonal, else the largest film
// coefficient on the node's faces.
std::string causeInRow(fem::Mesh* mesh, const matrix::SystemResidual& residual) {
  const std::string row = matrix::describeEquation(mesh, residual.largestRow + 1);
  const std::string where = row.empty() ? "" : ", in the row of " + row;
  const fem::Node* node = nodeOfRow(mesh, residual.largestRow);
  if (node == nullptr || !mesh->elementSet) return "the coefficients of the system" + where;
  double conduction = 0.0, largestShare = 0.0;
  const fem::MaterialProperty* material = nullptr;
  double unit[fem::ShapeFunctions::MAX_NODES];
  double Kv[fem::ShapeFunctions::MAX_NODES];
  for (fem::VolumeElement& element : mesh->elementSet->volumeElements) {
    if (!thermal_network::evaluableVolumeElement(&element)) continue;
    const int n = element.elementType->no_nodes;
    for (int l = 0; l < n; ++l) {
      if (element.nodes[l] != node) continue;
      std::fill(unit, unit + n, 0.0);
      unit[l] = 1.0;
      if (!thermal_network::multiplyElementMatrix(element, unit, Kv)) continue;
      conduction += Kv[l];
      if (Kv[l] > largestShare) {
        largestShare = Kv[l];
        material = element.materialProperty;
      }
    }
  }
  if (material != nullptr && material->hCoefficient && conduction >= 0.5 * std::fabs(residual.largestRowDiagonal))
    return "conductances this large (the conductivity " + number(material->hCoefficient->coefficient()) +
           " W/(m*K) of material " + std::to_string(material->id) + where + ")";
  // The rest of the diagonal comes from the films (and couplings) on the node.
  double film = 0.0;
  int group = 0;
  const fem::PotentialSourceSet* sources = conditions.potential_source_set.get();
  if (sources != nullptr)
    for (const fem::BoundaryFace& face : *fem::boundaryFacesOf(mesh)) {
      if (std::find(face.node_ids.begin(), face.node_ids.end(), node->id) == face.node_ids.end()) continue;
      for (const auto& source : sources->sources)
        if (source && source->sourceType == fem::PotentialSource::CONVECTION &&
            source->propertyNumber == face.boundary_group_id && std::fabs(source->value) > film) {
          film = std::fabs(source->value);
          group = face.boundary_group_id;
        }
    }
  if (film > 0.0)
    return "film terms this large (the film coefficient H " + number(film) + " W/(m2*K) of boundary group " +
           std::to_string(group) + where + ")";
  return "coupling terms this large" + (where.empty() ? std::string() : " (" + where.substr(2) + ")");
}

std::string balanceFigures(const thermal_network::GlobalHeatResidual& global, double heatPassing,
                           double tolerance) {
  // Heat that appears or vanishes passes too.
  heatPassing = std::max(heatPassing, std::fabs(global.residual));
  char text[400];
  std::snprintf(text, sizeof text,
                "ERROR: the solved temperatures do not close the heat balance: heat in %.6g W, heat out %.6g W, "
                "residual %.6g W (thermal_global_heat_balance.csv, global_balance_residual), %.3g of the %.6g W "
                "passing through the model, above the tolerance %.3g",
                global.input, global.output, global.residual,
                std::fabs(global.residual) / heatPassing, heatPassing, tolerance);
  return text;
}

}  // namespace

double heatPassingThroughRows(const thermal_network::ThermalFEMVolumeHeatReport& volume,
                              const thermal_network::ThermalFEMBoundaryHeatReport& boundary,
                              const thermal_network::ThermalNetworkBalance& network, double networkHeatInput) {
  thermal_network::HeatPassingThrough passing;
  passing.source(volume.total_rhs_heat);
  passing.source(networkHeatInput);
  // The ports lie inside the balance: what they pass on leaves through the
  // network's fixed nodes.
  for (const thermal_network::ThermalFEMBoundaryHeatRow& row : boundary.rows)
    if (row.include_in_fem_balance && row.boundary_type != "femh") passing.outflow(row.total_heat);
  for (const auto& [node, heat] : network.heatIntoFixedNode) passing.outflow(heat);
  return passing.heat;
}

HeatBalanceVerdict judgeHeatBalance(fem::Mesh* mesh, const thermal_network::GlobalHeatResidual& global,
                                    double heatPassing, const std::vector<double>& solution, FurtherSolve further) {
  const double tolerance = std::max(conditions.ICCG_CONV, 1e-6);
  const double allowed = tolerance * heatPassing;
  const double imbalance = global.residual;
  if (std::fabs(imbalance) <= allowed || std::fabs(imbalance) <= kNoHeat) return {};

  const std::string figures = balanceFigures(global, heatPassing, tolerance);
  const matrix::SystemResidual residual = matrix::systemResidual(solution);
  if (!residual.read)
    utility::failRun(figures + "; what the solve left of its system cannot be told (" + residual.why +
                     "); no result is reported");
  const double roundOff = kRoundOffUnits * residual.roundOff;
  char text[400];
  if (std::fabs(imbalance - residual.sum) > roundOff + allowed) {
    std::snprintf(text, sizeof text,
                  "; the heat reports do not add up: the solve's residual summed over the system's rows is %.6g "
                  "W and round-off in the sums at most %.3g W; no result is reported",
                  residual.sum, roundOff);
    utility::failRun(figures + text);
  }
  if (std::fabs(residual.sum) <= std::max(allowed, roundOff) || !std::isfinite(roundOff)) {
    // The solve leaves no imbalance that matters, or none that temperatures
    // held in doubles could lessen: what remains is round-off.
    std::snprintf(text, sizeof text,
                  " (the solve's residual summed over the system's rows leaves %.3g W of it, round-off in the sums "
                  "of the system's terms reaches %.3g W); no result is reported",
                  residual.sum, roundOff);
    utility::failRun(figures + ". Round-off in " + causeInRow(mesh, residual) +
                     " beside the heat the model passes outweighs the heat flows" + text);
  }
  if (further == FurtherSolve::kRoundsSpent) {
    std::snprintf(text, sizeof text,
                  "; the solve's residual summed over the system's rows leaves %.6g W of it, and carrying the "
                  "solve further did not close it: a smaller ICCG_CONV or a larger MAX_ITERATIONS solves it to "
                  "what the reports need; no result is reported",
                  residual.sum);
    utility::failRun(figures + text);
  }
  if (further == FurtherSolve::kEarlierRunsSolution) {
    std::snprintf(text, sizeof text,
                  "; the solve's residual summed over the system's rows leaves %.6g W of it, and the solution is "
                  "an earlier run's, which this run reads and does not write over: a run with SOLVE_EQUATION 1 "
                  "carries the solve further, or a smaller ICCG_CONV solves it to what the reports need; no "
                  "result is reported",
                  residual.sum);
    utility::failRun(figures + text);
  }
  // The residual's sum falls about as its norm does: carry the solve a
  // tenth beyond what closes the balance.
  HeatBalanceVerdict verdict;
  verdict.closed = false;
  verdict.furtherTolerance = std::clamp(0.1 * allowed / std::fabs(residual.sum), 1e-14, 0.1);
  return verdict;
}

}  // namespace controller
