#include "control/ModelChecks.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "assembly/PlaneJacobianCheck.h"
#include "assembly/SourceFaces.h"
#include "assembly/StructuralModel.h"
#include "core/config/Conditions.h"
#include "core/config/MaterialProperty.h"
#include "core/config/PotentialSource.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/io/Warning.h"
#include "core/mesh/ElementSet.h"
#include "core/mesh/JacobianCheck.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/NodeSet.h"

namespace controller {

namespace {

std::string format(const char* pattern, double value, int id) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, id, value);
  return text;
}

const char* sourceKind(fem::PotentialSource::SOURCE_TYPE type) {
  switch (type) {
    case fem::PotentialSource::POTENTIAL_GIVEN_SURFACE:
      return "fixed-value";
    case fem::PotentialSource::NODAL_POTENTIAL:
      return "nodal fixed-value";
    case fem::PotentialSource::CHARGE_GIVEN_SURFACE:
      return "surface charge";
    case fem::PotentialSource::VOLUME_SOURCE:
      return "volume";
    case fem::PotentialSource::HEAT_FLUX:
      return "heat flux";
    case fem::PotentialSource::CONVECTION:
      return "film";
  }
  return "unknown";
}

// "film source 2 (SMAT 5)", "volume source 3 (VMAT 1)": the words a user
// finds in the input.
std::string sourceName(const fem::PotentialSource& source) {
  char text[128];
  if (source.sourceType == fem::PotentialSource::NODAL_POTENTIAL)
    std::snprintf(text, sizeof text, "%s source %d", sourceKind(source.sourceType), source.seriesId);
  else
    std::snprintf(text, sizeof text, "%s source %d (%s %d)", sourceKind(source.sourceType),
                  source.seriesId,
                  source.sourceType == fem::PotentialSource::VOLUME_SOURCE ? "VMAT" : "SMAT",
                  source.propertyNumber);
  return text;
}

template <class Elements>
bool anyBoundTo(const Elements& elements, const fem::MaterialProperty* property) {
  for (const auto& element : elements)
    if (element.materialProperty == property) return true;
  return false;
}

bool reachesMesh(fem::Mesh& mesh, const fem::PotentialSource& source, matrix::SourceFaces& faces) {
  // Flux and film act on surface elements or, without them, on the boundary
  // faces of their group: the assembly's own face search decides.
  if (source.sourceType == fem::PotentialSource::HEAT_FLUX ||
      source.sourceType == fem::PotentialSource::CONVECTION)
    return faces.visit(source.propertyNumber, [](fem::Node* const*, int) {}) > 0;
  if (source.sourceType == fem::PotentialSource::NODAL_POTENTIAL) {
    const fem::NodeSet* nodes = mesh.nodeSet.get();
    if (nodes == nullptr || !nodes->nodes || nodes->no_nodes <= 0) return false;
    for (const int id : source.nodeIds) {
      const int at = nodes->findNode(0, nodes->no_nodes - 1, id);
      if (id > 0 && at >= 0 && nodes->nodes[at].id == id) return true;
    }
    return false;
  }
  if (source.materialProperty == nullptr || !mesh.elementSet) return false;
  return anyBoundTo(mesh.elementSet->surfaceElements, source.materialProperty) ||
         anyBoundTo(mesh.elementSet->volumeElements, source.materialProperty);
}

}  // namespace

void checkMaterialConstants(const fem::Mesh& mesh) {
  const char* name = nullptr;
  if (conditions.ANALYSIS_TYPE == 1) name = "conductivity";
  if (conditions.ANALYSIS_TYPE == 0) name = "permittivity";
  if (name == nullptr || !mesh.elementSet) return;
  std::set<const fem::MaterialProperty*> checked;
  for (const fem::VolumeElement& element : mesh.elementSet->volumeElements) {
    const fem::MaterialProperty* material = element.materialProperty;
    if (material == nullptr || !checked.insert(material).second) continue;
    // A surface group numbered like a material is bound in its place: the
    // elements hold no constant, and the reason is the clash of the numbers.
    if (material->surfaceProperty != 0) {
      bool isMaterial = false;
      for (const fem::MaterialProperty& property : conditions.volume_properties)
        isMaterial = isMaterial || property.id == material->id;
      const std::string number = std::to_string(material->id);
      utility::refuse(utility::Error::MESH_ERROR,
                      isMaterial ? "ERROR: volume elements carry material number " + number +
                                       ", but a source, surface load or contact pair names SMAT_ID " + number +
                                       ", and a surface group whose id equals a material id takes that material's "
                                       "place: the elements would have no " + name +
                                       ". Give the surface group an id that no material uses"
                                 : "ERROR: volume elements carry number " + number +
                                       ", which names the surface group SMAT_ID " + number +
                                       " and no material entry (MAT_ID); they would have no " + name);
    }
    const double value = material->hCoefficient ? material->hCoefficient->coefficient() : 0.0;
    if (std::isfinite(value) && value > 0.0) continue;
    utility::refuse(utility::Error::MESH_ERROR,
                    format((std::string("ERROR: material %d has ") + name +
                            " %g; it must be finite and greater than 0")
                               .c_str(),
                           value, material->id));
  }
}

void checkSourceValues() {
  const fem::PotentialSourceSet* sources = conditions.potential_source_set.get();
  if (sources == nullptr) return;
  for (const auto& source : sources->sources) {
    if (!source) continue;
    const std::string name = sourceName(*source);
    if (source->sourceType == fem::PotentialSource::CONVECTION &&
        !(std::isfinite(source->value) && source->value >= 0.0)) {
      char text[64];
      std::snprintf(text, sizeof text, "%g", source->value);
      utility::refuse(utility::Error::MESH_ERROR, "ERROR: " + name + " has film coefficient " + text +
                                                      "; it must be finite and not negative");
    }
    bool finite = std::isfinite(source->value) && std::isfinite(source->secondValue);
    for (const double value : source->values) finite = finite && std::isfinite(value);
    if (!finite)
      utility::refuse(utility::Error::MESH_ERROR, "ERROR: " + name + " has a value that is not finite");
  }
}

void checkElementJacobians(const fem::Mesh& mesh) {
  if (!mesh.elementSet) return;
  int inverted = 0;
  for (const fem::VolumeElement& element : mesh.elementSet->volumeElements) {
    const fem::JacobianCheck check = fem::checkJacobian(element);
    if (check.state == fem::JacobianState::DEGENERATE)
      utility::refuse(utility::Error::MESH_ERROR, fem::degenerateElementMessage(element, check));
    if (check.state == fem::JacobianState::INVERTED) ++inverted;
  }
  if (inverted > 0)
    utility::warn(std::to_string(inverted) +
                  " volume elements are numbered inside out (det J < 0 at every Gauss point); "
                  "they are integrated with |det J|");
  // The plane elements of a 2D structural model carry its stiffness.
  if (!matrix::isStructural2DModel(mesh.elementSet.get())) return;
  int clockwise = 0;
  for (const fem::SurfaceElement& element : mesh.elementSet->surfaceElements) {
    if (!matrix::isPlaneElement(element)) continue;
    const fem::JacobianCheck check = matrix::checkPlaneJacobian(element);
    if (check.state == fem::JacobianState::DEGENERATE)
      utility::refuse(utility::Error::MESH_ERROR, fem::degenerateElementMessage(element.id, check));
    if (check.state == fem::JacobianState::INVERTED) ++clockwise;
  }
  if (clockwise > 0)
    utility::warn(std::to_string(clockwise) +
                  " plane elements are numbered clockwise (det J < 0 at every Gauss point); "
                  "they are integrated with |det J|");
}

void refuseSurfaceLoadsOffTheBody(const fem::Mesh& mesh) {
  const fem::PotentialSourceSet* sources = conditions.potential_source_set.get();
  if (sources == nullptr || !mesh.elementSet || mesh.elementSet->surfaceElements.empty()) return;
  // The plane elements of a 2D structural model are its body.
  if (conditions.ANALYSIS_TYPE != 0 && conditions.ANALYSIS_TYPE != 1) return;
  std::set<const fem::Node*> onBody;
  bool needed = false;  // only surface elements under such a source are checked
  for (const auto& source : sources->sources)
    needed = needed || (source && (source->sourceType == fem::PotentialSource::CONVECTION ||
                                   source->sourceType == fem::PotentialSource::HEAT_FLUX ||
                                   source->sourceType == fem::PotentialSource::POTENTIAL_GIVEN_SURFACE));
  if (!needed) return;
  for (const fem::VolumeElement& element : mesh.elementSet->volumeElements)
    for (const fem::Node* node : element.nodes) onBody.insert(node);
  for (const auto& source : sources->sources) {
    if (!source) continue;
    const fem::PotentialSource::SOURCE_TYPE type = source->sourceType;
    if (type != fem::PotentialSource::CONVECTION && type != fem::PotentialSource::HEAT_FLUX &&
        type != fem::PotentialSource::POTENTIAL_GIVEN_SURFACE)
      continue;
    for (const fem::SurfaceElement& element : mesh.elementSet->surfaceElements) {
      if (matrix::elementPropertyId(element) != source->propertyNumber) continue;
      for (const fem::Node* node : element.nodes) {
        if (node == nullptr || onBody.count(node) != 0) continue;
        utility::refuse(utility::Error::MESH_ERROR,
                        "ERROR: " + sourceName(*source) + ", surface element " + std::to_string(element.id) +
                            ": its node " + std::to_string(node->id) +
                            " belongs to no volume element; a surface load acts only on faces of the body");
      }
    }
  }
}

void warnUnmatchedSources(fem::Mesh& mesh) {
  const fem::PotentialSourceSet* sources = conditions.potential_source_set.get();
  if (sources == nullptr) return;
  matrix::SourceFaces faces(&mesh);
  for (const auto& source : sources->sources) {
    if (!source || reachesMesh(mesh, *source, faces)) continue;
    utility::warn(sourceName(*source) + " applies to no face, element or node of the mesh");
  }
}

}  // namespace controller
