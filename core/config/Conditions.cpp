#include "core/config/Conditions.h"

#include <new>

config::Conditions conditions;

namespace config {

Conditions::Conditions() {
  json_runtime_parameters.DISTANCE_JUDGE = DISTANCE_JUDGE;
  // The property counts describe this record's arrays, which start empty.
  fem::MaterialProperty::no_volumeProperties = 0;
  fem::MaterialProperty::no_surfaceProperties = 0;
}

void resetConditions() {
  conditions.~Conditions();
  new (&conditions) Conditions();
}

}  // namespace config
