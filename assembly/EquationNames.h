#pragma once
// What an equation of the system this run's build numbered stands for, so a
// system that cannot be solved names the node and component it cannot
// determine.
#include <string>

namespace fem {
class Mesh;
}
namespace thermal_network {
class NetworkModel;
class ThermalNetworkDofMap;
}  // namespace thermal_network

namespace matrix {

// "node 12, displacement y", "node 12, temperature", "node 12, potential"
// or, for a row of the coupled thermal system beyond the mesh's unknowns,
// "thermal network node 'coil'"; "" when this run's numbering does not hold
// the 1-based equation (a solve started on an earlier run's files).
std::string describeEquation(const fem::Mesh* mesh, int equation);

// "thermal network node 'coil'" for a 0-based equation of the network's own
// numbering; "" for one it does not number.
std::string describeNetworkEquation(const thermal_network::NetworkModel& model,
                                    const thermal_network::ThermalNetworkDofMap& dofMap, int local);

}  // namespace matrix
