#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/elements/Object.h"
#include "core/elements/Potential.h"

namespace fem {

class ElementSet;
class MaterialProperty;

// A load or given value of the scalar problem attached to a property number.
// The source reader fills the fields after construction.
class PotentialSource : public Object {
 public:
  enum SOURCE_TYPE {
    POTENTIAL_GIVEN_SURFACE = 0,
    NODAL_POTENTIAL = 1,
    CHARGE_GIVEN_SURFACE = 2,
    VOLUME_SOURCE = 3,
    HEAT_FLUX = 4,
    CONVECTION = 5,
  };

  // The kind of a surface source given by POT_OR_CHARGE: 1 holds the
  // surface's value, any other gives a flux. In a thermal run that flux is a
  // heat flux, so it takes the heat flux's one path through the load, the
  // condition warnings and the heat balance.
  static SOURCE_TYPE surfaceSourceType(int potOrCharge, bool thermal) {
    if (potOrCharge == 1) return POTENTIAL_GIVEN_SURFACE;
    return thermal ? HEAT_FLUX : CHARGE_GIVEN_SURFACE;
  }

  explicit PotentialSource(int sourceId) : Object(sourceId) {}
  PotentialSource(int sourceId, SOURCE_TYPE type) : Object(sourceId), sourceType(type) {}
  PotentialSource(const PotentialSource&) = delete;
  PotentialSource& operator=(const PotentialSource&) = delete;

  // Matches the property numbered propertyNumber (a surface property wins)
  // and flags the nodes of the elements bound to it by the source type
  // (compiled with the mesh, in core/mesh/RecordsOnMesh.cpp).
  void setSourceProperty(ElementSet* elements);

  // Entry count of nodeIds and values (a NODAL_POTENTIAL source).
  int no_values() const { return static_cast<int>(nodeIds.size()); }

  SOURCE_TYPE sourceType = POTENTIAL_GIVEN_SURFACE;
  std::unique_ptr<Potential> potential;  // set only for a given surface
  int seriesId = 0;
  int timeId = 0;
  int unitType = 0;
  int propertyNumber = 0;
  double value = 0.0;        // film coefficient for CONVECTION
  double secondValue = 0.0;  // ambient temperature for CONVECTION
  std::vector<int> nodeIds;
  std::vector<double> values;
  MaterialProperty* materialProperty = nullptr;  // matched property, not owned

  // Where the source stands in the input, as a refusal names it: a key path
  // ("17_Field_Source[2]/TPOTNODE") or a card and its line.
  std::string place;
  // Where entry j of nodeIds stands: place + "/" + entryList + "[j]" for a
  // JSON list ("NODAL_DATA"), the j-th data line after firstDataLine for a
  // card (entryList empty).
  std::string entryList;
  int firstDataLine = 0;
  std::string entryPlace(std::size_t j) const {
    if (!entryList.empty()) return place + "/" + entryList + "[" + std::to_string(j) + "]";
    return "line " + std::to_string(firstDataLine + static_cast<int>(j)) + " (data of " + place + ")";
  }
};

// A potential-given surface: owns its potential and carries one more int.
class PotentialGivenSurface : public PotentialSource {
 public:
  explicit PotentialGivenSurface(int sourceId) : PotentialSource(sourceId) {}
  PotentialGivenSurface(int sourceId, SOURCE_TYPE type) : PotentialSource(sourceId, type) {}

  int surfaceState = 0;
};

// The potential sources of a run, owned by the run configuration record.
class PotentialSourceSet {
 public:
  // count empty slots that the reader fills.
  explicit PotentialSourceSet(int count) : sources(count > 0 ? count : 0) {}
  PotentialSourceSet(const PotentialSourceSet&) = delete;
  PotentialSourceSet& operator=(const PotentialSourceSet&) = delete;

  int no_sources() const { return static_cast<int>(sources.size()); }

  // setSourceProperty of every source in array order.
  void setSourceProperties(ElementSet* elements);

  std::vector<std::unique_ptr<PotentialSource>> sources;
};

}  // namespace fem
