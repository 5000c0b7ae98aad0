#pragma once
// A scalar system is singular when a connected part of the model has
// neither a given value nor a film to an ambient value: its level is free.
// Such a model is refused before anything is assembled.
class SparseSymmetricMatrix;

namespace fem {
class Mesh;
}
namespace config {
class NetworkModel;
class ThermalNetworkDofMap;
}  // namespace config

namespace matrix {

// Call after the unknowns are numbered. Ends the run (mesh error code) with a
// message giving each unanchored part's element count and materials.
void refuseUnanchoredParts(fem::Mesh* mesh);

// Thermal runs with a network, on the coupled matrix before it is written:
// every conduction component must reach a fixed temperature, a film, or a
// port or link (interface, gap, network path) to something that does. The
// matrix itself tells: a connected block is singular exactly when its rows
// add up to zero (the uniform field is free), whatever stamped the links.
// Ends the run naming each mesh component ("thermal mesh component <id>",
// numbered in element order as the connectivity report numbers them) and
// each network node left floating.
void refuseUnanchoredCoupledParts(fem::Mesh* mesh, const SparseSymmetricMatrix& coupled, int femUnknowns,
                                  const config::NetworkModel& model, const config::ThermalNetworkDofMap& dofMap);

}  // namespace matrix
