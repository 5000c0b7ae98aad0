/*
 * Looks up an element's property and bulk section by element id in the imported maps of the global
 * conditions, falling back to the given material id or to -1 where the id is absent.
 */
#include "thermal_analysis/ElementAttributes.h"

#include "core/config/Conditions.h"
#include "core/mesh/BoundaryFaceDetail.h"
#include "core/mesh/Element.h"

namespace thermal_analysis {

int elementPropertyId(int elementId, int materialId) {
  const auto& imported = conditions.bdf_import_input.element_property_ids;
  const auto found = imported.find(elementId);
  return found != imported.end() ? found->second : materialId;
}

int elementPropertyId(const fem::Element& element) {
  // The material id is worked out even where an imported property then takes its place.
  return elementPropertyId(element.id, fem::boundary_face_detail::elementMaterialId(element));
}

int elementBulkSection(int elementId) {
  const auto& sections = conditions.bdf_import_input.element_bulk_section_ids;
  const auto found = sections.find(elementId);
  return found != sections.end() ? found->second : -1;
}

}  // namespace thermal_analysis
