#include "core/config/Conditions.h"

#include <new>

controller::Conditions conditions;

namespace controller {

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

}  // namespace controller
