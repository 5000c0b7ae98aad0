#pragma once
// Heat out = heat in, judged by what the solve leaves. The reports' heat
// flows add up to the heat put in, less the sum of the solved system's
// residual over its rows, to round-off in their own sums. An imbalance they
// do not so explain is a report that does not add up; one the residual
// explains is closed by carrying the solve further; one within the
// round-off of the system's terms cannot be closed, and its cause is named.
#include <vector>

#include "thermal_network/ThermalFEMBoundaryHeatReport.h"
#include "thermal_network/ThermalFEMVolumeHeat.h"
#include "thermal_network/ThermalGlobalHeatBalance.h"
#include "thermal_network/ThermalNetworkBalance.h"

namespace fem {
class Mesh;
}

namespace controller {

// The heat passing through the model: the size of what its sources put in
// plus, report row by report row (a fixed-temperature group, a film, a
// given flux, a fixed node of the network), the positive part of what
// leaves through it. Node-by-node reactions of a fixed group that cancel
// within it do not count.
double heatPassingThroughRows(const thermal_network::ThermalFEMVolumeHeatReport& volume,
                              const thermal_network::ThermalFEMBoundaryHeatReport& boundary,
                              const thermal_network::ThermalNetworkBalance& network, double networkHeatInput);

struct HeatBalanceVerdict {
  bool closed = true;
  // When not closed: the relative tolerance to carry the solve further to.
  double furtherTolerance = 0.0;
};

// Whether the caller may carry the solve further: not once its rounds are
// spent, and never on a solution an earlier run wrote, which this run only
// reads and so does not write over.
enum class FurtherSolve { kAllowed, kRoundsSpent, kEarlierRunsSolution };

// Returns closed, or asks to carry the solve further (where allowed);
// otherwise ends the run naming the cause.
HeatBalanceVerdict judgeHeatBalance(fem::Mesh* mesh, const thermal_network::GlobalHeatResidual& global,
                                    double heatPassing, const std::vector<double>& solution, FurtherSolve further);

}  // namespace controller
