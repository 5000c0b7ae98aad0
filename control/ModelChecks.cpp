#include "control/ModelChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assembly/PlaneJacobianCheck.h"
#include "assembly/SourceFaces.h"
#include "assembly/StructuralModel.h"
#include "core/config/Conditions.h"
#include "core/config/ThermalNetworkInput.h"
#include "core/config/MaterialProperty.h"
#include "core/config/PotentialSource.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/io/Warning.h"
#include "core/mesh/ElementSet.h"
#include "core/mesh/JacobianCheck.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/NodePlaces.h"
#include "core/mesh/NodeSet.h"
#include "core/mesh/SurfaceElementFaces.h"
#include "input/MaterialConstantPaths.h"
#include "thermal_network/ThermalFaceSets.h"

namespace controller {

namespace {

std::string format(const char* pattern, double value, int id) {
  char text[512];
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

// A condition that acts through the surface elements of one property.
struct SurfaceCondition {
  std::string name;  // as the refusals name it
  int property = 0;
};

// The surfaces a thermal network reaches through the names of its ports and
// gaps, each as "FEMH port 'end' (surface group 'cooled_end', surface 12)".
// An automatic group is made of the body's own faces and is passed over;
// a name that is no surface is left to the feature's own refusal. A gap
// coupling names the surfaces of its pairing before the pairing itself does.
// Interface resistances name materials and act on the faces their volume
// elements share, through no surface element.
void addNetworkSurfaces(std::vector<SurfaceCondition>& loads) {
  const config::THERMAL_NETWORK_INPUT& input = conditions.thermal_network_input;
  if (conditions.ANALYSIS_TYPE != 1 || input.enabled == 0) return;
  std::set<std::string> automatic;
  for (const config::AutoSurfaceGroupSpec& group : input.auto_surface_groups) automatic.insert(group.name);
  for (const auto& [name, group] : input.thermal_surface_groups) automatic.insert(name);
  const auto add = [&](const std::string& user, const std::string& reference) {
    int id = 0;
    if (automatic.count(reference) != 0 ||
        !thermal_network::surfaceReferenceGroupId(reference, input.surface_groups, id))
      return;
    loads.push_back({user + " (surface group '" + reference + "', surface " + std::to_string(id) + ")", id});
  };
  for (const config::NetworkElement& element : input.network_model.elements)
    if (element.type == config::FEMH) add("FEMH port '" + element.name + "'", element.surface);
  for (const config::GapThermalCouplingSpec& coupling : input.gap_thermal_couplings) {
    if (!coupling.enabled) continue;
    for (const config::GapPairingDiagnosticSpec& pairing : input.gap_pairing_diagnostics)
      if (pairing.name == coupling.pairing) {
        add("gap thermal coupling '" + coupling.name + "'", pairing.source_surface);
        add("gap thermal coupling '" + coupling.name + "'", pairing.target_surface);
        break;
      }
  }
  for (const config::GapPairingDiagnosticSpec& pairing : input.gap_pairing_diagnostics) {
    add("gap pairing diagnostic '" + pairing.name + "'", pairing.source_surface);
    add("gap pairing diagnostic '" + pairing.name + "'", pairing.target_surface);
  }
}

// The conditions whose surface elements must be faces of the body: the
// surface sources of electrostatic and thermal runs and the surfaces of a
// thermal network, and the pressures and tractions of a structural run on
// volume elements (a plane model's surface elements are its body).
std::vector<SurfaceCondition> surfaceConditions(const fem::Mesh& mesh) {
  std::vector<SurfaceCondition> loads;
  if (conditions.ANALYSIS_TYPE == 0 || conditions.ANALYSIS_TYPE == 1) {
    if (const fem::PotentialSourceSet* sources = conditions.potential_source_set.get())
      for (const auto& source : sources->sources) {
        if (!source) continue;
        const fem::PotentialSource::SOURCE_TYPE type = source->sourceType;
        if (type == fem::PotentialSource::CONVECTION || type == fem::PotentialSource::HEAT_FLUX ||
            type == fem::PotentialSource::POTENTIAL_GIVEN_SURFACE ||
            type == fem::PotentialSource::CHARGE_GIVEN_SURFACE)
          loads.push_back({sourceName(*source), source->propertyNumber});
      }
    addNetworkSurfaces(loads);
  } else if (conditions.ANALYSIS_TYPE == 2 && !matrix::isStructural2DModel(mesh.elementSet.get())) {
    const config::STRUCTURAL_INPUT& input = conditions.structural_input;
    for (const config::STRUCTURAL_SURFACE_PRESSURE& load : input.STRUCTURAL_SURFACE_PRESSURES)
      loads.push_back({"structural surface pressure (SMAT " + std::to_string(load.SMAT_ID) + ")", load.SMAT_ID});
    for (const config::STRUCTURAL_SURFACE_TRACTION& load : input.STRUCTURAL_SURFACE_TRACTIONS)
      loads.push_back({"structural surface traction (SMAT " + std::to_string(load.SMAT_ID) + ")", load.SMAT_ID});
  }
  return loads;
}

// The element's node ids, ascending, each once.
std::string nodeIds(const fem::Element& element) {
  std::set<int> ids;
  for (const fem::Node* node : element.nodes)
    if (node != nullptr) ids.insert(node->id);
  std::string text;
  for (const int id : ids) text += (text.empty() ? "" : ", ") + std::to_string(id);
  return text;
}

// The nodes of volume elements, marked by their place in the node array
// (one pass over the elements); a node outside the array, which no reader
// makes, is looked up in a sorted list beside.
class BodyNodes {
 public:
  explicit BodyNodes(const fem::Mesh& mesh)
      : base(mesh.nodeSet ? mesh.nodeSet->nodes.get() : nullptr),
        count(base != nullptr ? std::max(mesh.nodeSet->no_nodes, 0) : 0),
        marked(static_cast<std::size_t>(count), 0) {
    for (const fem::VolumeElement& element : mesh.elementSet->volumeElements)
      for (const fem::Node* node : element.nodes) {
        const int at = fem::NodePlaces::ofNodeIn(base, count, node);
        if (at >= 0) marked[static_cast<std::size_t>(at)] = 1;
        else elsewhere.push_back(node);
      }
    std::sort(elsewhere.begin(), elsewhere.end(), std::less<const fem::Node*>());
  }
  bool holds(const fem::Node* node) const {
    const int at = fem::NodePlaces::ofNodeIn(base, count, node);
    return at >= 0 ? marked[static_cast<std::size_t>(at)] != 0
                   : std::binary_search(elsewhere.begin(), elsewhere.end(), node, std::less<const fem::Node*>());
  }

 private:
  // Placed by address alone: no lookup by id, so no map of the ids.
  const fem::Node* base;
  int count;
  std::vector<char> marked;
  std::vector<const fem::Node*> elsewhere;
};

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
    // Named where the document gives it, so that the user finds the value.
    const std::string& given = io::materialConstantPath(material->id);
    if (!given.empty()) {
      char shown[64];
      std::snprintf(shown, sizeof shown, "%.15g", value);
      utility::refuse(utility::Error::INPUT_ERROR,
                      "ERROR: " + given + ": " + shown + " is not above 0; material " +
                          std::to_string(material->id) + ", which volume elements carry, needs a " + name +
                          " that is finite and greater than 0");
    }
    // The default material is no number the user wrote: say where it comes from.
    const bool fallback = io::isDefaultMaterial(material->id) && material->propertyKind == 0;
    utility::refuse(utility::Error::MESH_ERROR,
                    format((std::string("ERROR: material %d") +
                            (fallback ? ", the default one (the input accepts no entry of "
                                        "16_Material_Properties/16_1_3D_Element_Properties, so every element "
                                        "takes material 1),"
                                      : "") +
                            " has " + name + " %g; it must be finite and greater than 0")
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

void checkElementJacobians(const fem::Mesh& mesh, const fem::VolumeJacobianVerdicts* known) {
  if (!mesh.elementSet) return;
  const std::vector<fem::VolumeElement>& volumes = mesh.elementSet->volumeElements;
  fem::VolumeJacobianVerdicts verdicts;
  if (known != nullptr && known->elements == static_cast<long>(volumes.size())) {
    verdicts = *known;
  } else {
    // The first element that cannot be integrated ends the run: the rest
    // need no verdict.
    for (const fem::VolumeElement& element : volumes) {
      verdicts.add(fem::checkJacobian(element));
      if (verdicts.firstUnusable >= 0) break;
    }
  }
  if (verdicts.firstUnusable >= 0)
    utility::refuse(utility::Error::MESH_ERROR,
                    fem::degenerateElementMessage(volumes[static_cast<std::size_t>(verdicts.firstUnusable)],
                                                  verdicts.unusable));
  const int inverted = verdicts.inverted;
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
    if (check.state == fem::JacobianState::DEGENERATE || check.state == fem::JacobianState::AGAINST_CORNERS)
      utility::refuse(utility::Error::MESH_ERROR, fem::degenerateElementMessage(element.id, check));
    if (check.state == fem::JacobianState::INVERTED) ++clockwise;
  }
  if (clockwise > 0)
    utility::warn(std::to_string(clockwise) +
                  " plane elements are numbered clockwise (det J < 0 at every Gauss point); "
                  "they are integrated with |det J|");
}

void refuseSurfaceLoadsOffTheBody(const fem::Mesh& mesh) {
  if (!mesh.elementSet || mesh.elementSet->surfaceElements.empty()) return;
  const std::vector<SurfaceCondition> loads = surfaceConditions(mesh);
  if (loads.empty()) return;
  const std::vector<fem::SurfaceElement>& surfaces = mesh.elementSet->surfaceElements;
  // The surface elements under a condition, and their places in that list
  // by property: each property is looked at once, for the first condition
  // that names it (a later one would find the same elements).
  std::map<int, std::vector<std::size_t>> carriedBy;
  for (const SurfaceCondition& load : loads) carriedBy[load.property];
  std::vector<std::size_t> carrying;
  for (std::size_t k = 0; k < surfaces.size(); ++k) {
    const auto property = carriedBy.find(matrix::elementPropertyId(surfaces[k]));
    if (property == carriedBy.end()) continue;
    property->second.push_back(carrying.size());
    carrying.push_back(k);
  }
  const BodyNodes onBody(mesh);
  const std::vector<fem::SurfaceElementFace> faces = fem::findSurfaceElementFaces(mesh, carrying);
  for (const SurfaceCondition& load : loads) {
    const auto property = carriedBy.find(load.property);
    if (property == carriedBy.end()) continue;
    const std::vector<std::size_t> places = std::move(property->second);
    carriedBy.erase(property);
    for (const std::size_t c : places) {
      const fem::SurfaceElement& element = surfaces[carrying[c]];
      // Built only for a refusal: most elements pass.
      const auto head = [&] { return "ERROR: " + load.name + ", surface element " + std::to_string(element.id); };
      for (const fem::Node* node : element.nodes) {
        if (node == nullptr || onBody.holds(node)) continue;
        utility::refuse(utility::Error::MESH_ERROR,
                        head() + ": its node " + std::to_string(node->id) +
                            " belongs to no volume element; a surface load acts only on faces of the body");
      }
      const fem::SurfaceElementFace& face = faces[c];
      if (face.fit == fem::FaceFit::FACE) continue;
      const std::string where = "face " + std::to_string(face.localFace + 1) + " of volume element " +
                                std::to_string(face.volumeElementId);
      if (face.fit == fem::FaceFit::REORDERED)
        utility::refuse(utility::Error::MESH_ERROR,
                        head() + " has the nodes of " + where +
                            " in an order the face does not have: list its corners round the face and each "
                            "mid-side node where the element type's node order puts it");
      utility::refuse(utility::Error::MESH_ERROR,
                      head() + " (nodes " + nodeIds(element) + ") is no face of a volume element" +
                          (face.volumeElementId != 0 ? " (" + where + " has its corners and other nodes)" : "") +
                          "; a surface load acts only on faces of the body");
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
