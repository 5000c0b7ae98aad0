#pragma once
// What an equation of the system this run's build numbered stands for, so a
// system that cannot be solved names the node and component it cannot
// determine. Every message names an equation through equationName, in one
// wording: "equation 7 (node 3, displacement y)".
#include <string>

#include "core/elements/Variable.h"

namespace fem {
class Mesh;
}
namespace config {
class NetworkModel;
class ThermalNetworkDofMap;
}  // namespace config

namespace matrix {

// "equation 7 (node 3, displacement y)" for the 1-based equation and what it
// stands for; "equation 7" when that is "" (nothing known of it).
std::string equationName(int equation, const std::string& standsFor);

// "node 3, displacement y", "node 3, temperature" (thermal runs) or
// "node 3, potential": the unknown of the type at the node; "" for a given
// value, which is no equation.
std::string unknownName(int nodeId, fem::Variable::VARIABLE_TYPE type);

// 0, 1, 2 for the displacement x, y, z unknown; -1 for any other type.
int displacementComponent(fem::Variable::VARIABLE_TYPE type);

// What the 1-based equation stands for: the unknownName of the mesh node
// that carries it or, for a row of the coupled thermal system beyond the
// mesh's unknowns, "thermal network node 'coil'"; "" when this run's
// numbering does not hold the equation (a solve started on an earlier run's
// files).
std::string describeEquation(const fem::Mesh* mesh, int equation);

// "thermal network node 'coil'" for a 0-based equation of the network's own
// numbering; "" for one it does not number.
std::string describeNetworkEquation(const config::NetworkModel& model, const config::ThermalNetworkDofMap& dofMap,
                                    int local);

}  // namespace matrix
