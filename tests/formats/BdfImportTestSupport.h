#pragma once
// Helpers of the bulk-data import tests: import a deck given as text, and
// element volumes integrated through the Jacobians (the element-matrix code
// that stores them in a run is not part of these tests).
#include <cstdio>
#include <string>

#include "core/mesh/Mesh.h"
#include "core/elements/ShapeFunctions.h"
#include "core/elements/VolumeElementType.h"
#include "formats/BdfThermalMeshImporter.h"
#include "TestSupport.h"

namespace bdftest {

// Writes `deck` to "deck.bdf" in the current directory (the caller holds a
// testsupport::ScratchDir) and imports it.
inline io::BdfImportResult importText(const std::string& deck,
                                      const io::BdfImportOptions& options = io::BdfImportOptions()) {
  testsupport::writeFile("deck.bdf", deck);
  return io::BdfThermalMeshImporter().importFile("deck.bdf", options);
}

// Nodes (id and coordinates to the last bit) and elements (id, type,
// property and node ids in internal order) of a mesh, one per line.
inline std::string meshText(const fem::Mesh& mesh) {
  fem::VolumeElementType::initializeElementType();  // the types' names
  std::string text;
  char line[160];
  for (int i = 0; i < mesh.nodeSet->no_nodes; ++i) {
    const fem::Node& n = mesh.nodeSet->nodes[i];
    std::snprintf(line, sizeof line, "node %d %.17g %.17g %.17g\n", n.id, n.x, n.y, n.z);
    text += line;
  }
  auto element = [&](const fem::Element& e) {
    text += "element " + std::to_string(e.id) + " " + e.elementType->name + " " + std::to_string(e.materialNumber);
    for (int id : e.getNodeIds()) text += " " + std::to_string(id);
    text += "\n";
  };
  for (const fem::VolumeElement& e : mesh.elementSet->volumeElements) element(e);
  for (const fem::SurfaceElement& e : mesh.elementSet->surfaceElements) element(e);
  return text;
}

// Sum of weight x det J over the type's Gauss rule; stored like the
// element-matrix code does, only when positive.
inline void fillVolumesByJacobian(fem::Mesh& mesh) {
  fem::VolumeElementType::initializeElementType();
  fem::ShapeFunctions work;
  for (fem::VolumeElement& element : mesh.elementSet->volumeElements) {
    const auto* type = static_cast<const fem::VolumeElementType*>(element.elementType);
    const math::GaussIntegrator3D& rule = *type->gaussIntegrator;
    double volume = 0.0;
    for (int k = 0; k < rule.no_points; ++k) {
      double dNdx[fem::ShapeFunctions::MAX_NODES][3];
      volume += rule.weight[k] *
                work.Jacobian_and_gradients(&element, rule.xi[k], rule.eta[k], rule.zeta[k], dNdx);
    }
    element.volume = volume > 0.0 ? volume : 0.0;
  }
}

}  // namespace bdftest
