#pragma once
// What the thermal analyses call an element's property and bulk section:
// the imported bulk-data maps where they hold the element, so that the
// interface resistances, the faces and the components agree.
namespace fem {
class Element;
}

namespace thermal_analysis {

// The imported property id of the element, else its material id (the id
// of its bound property, or its material number).
int elementPropertyId(int elementId, int materialId);
int elementPropertyId(const fem::Element& element);

// The imported bulk section of the element, or -1.
int elementBulkSection(int elementId);

}  // namespace thermal_analysis
