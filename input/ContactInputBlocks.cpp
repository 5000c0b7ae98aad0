// Node-to-surface contact: "CONTACT_SETTINGS" and "CONTACT_PAIRS" of
// "13_Boundary_Conditions". Pairs store their resolved settings.
#include <string>

#include "core/Conditions.h"
#include "input/JsonBlockReaders.h"
#include "input/JsonFieldReaders.h"

using namespace io::json_fields;
using namespace controller;

namespace {

// Returns whether "ENABLED" was given.
bool readSettings(const Json::Value& bc, CONTACT_INPUT& s) {
  const Json::Value* object = member(bc, "CONTACT_SETTINGS");
  if (object == nullptr || !object->isObject()) return false;
  const Json::Value& o = *object;
  assignInt(o, "ENABLED", s.ENABLED);
  assignDouble(o, "DEFAULT_SEARCH_DISTANCE", s.DEFAULT_SEARCH_DISTANCE);
  assignDouble(o, "DEFAULT_CONTACT_TOLERANCE", s.DEFAULT_CONTACT_TOLERANCE);
  assignInt(o, "USE_DEFORMED_CONFIGURATION", s.USE_DEFORMED_CONFIGURATION);
  assignDouble(o, "PENALTY_STIFFNESS", s.PENALTY_STIFFNESS);
  assignDouble(o, "PENALTY_STIFFNESS_PER_AREA", s.PENALTY_STIFFNESS_PER_AREA);
  assignDouble(o, "PENETRATION_TOLERANCE", s.PENETRATION_TOLERANCE);
  assignInt(o, "MAX_CONTACT_ITERATIONS", s.MAX_CONTACT_ITERATIONS);
  assignInt(o, "NUM_LOAD_STEPS", s.NUM_LOAD_STEPS);
  assignDouble(o, "RELAXATION_FACTOR", s.RELAXATION_FACTOR);
  assignInt(o, "USE_RIGID_MASTER_PENALTY", s.USE_RIGID_MASTER_PENALTY);
  assignInt(o, "USE_NODE_TO_SURFACE_PENALTY", s.USE_NODE_TO_SURFACE_PENALTY);
  return member(o, "ENABLED") != nullptr;
}

}  // namespace

void readJsonContactSettings(const Json::Value& boundaryConditions) {
  CONTACT_INPUT& s = conditions.contact_input;
  s.CONTACT_PAIRS.clear();
  const bool enabledGiven = readSettings(boundaryConditions, s);

  const Json::Value* pairs = member(boundaryConditions, "CONTACT_PAIRS");
  if (pairs == nullptr || !pairs->isArray()) return;
  int position = 0;
  for (const Json::Value& element : *pairs) {
    ++position;  // skipped elements count for the default names
    const Json::Value* slave =
        firstMember(element, {"SLAVE_SMAT_ID", "SLAVE_SMAT", "SLAVE_SURFACE", "SLAVE_SURFACE_ID"});
    const Json::Value* master = firstMember(
        element, {"MASTER_SMAT_ID", "MASTER_SMAT", "MASTER_SURFACE", "MASTER_SURFACE_ID"});
    if (slave == nullptr || master == nullptr) continue;
    CONTACT_PAIR pair;
    const Json::Value* name = member(element, "NAME");
    pair.NAME = name != nullptr && name->isString() ? name->asString()
                                                    : "contact_pair_" + std::to_string(position);
    pair.SLAVE_SMAT_ID = _json_to_int(*slave, 0);
    pair.MASTER_SMAT_ID = _json_to_int(*master, 0);
    pair.SEARCH_DISTANCE = _json_to_double(element["SEARCH_DISTANCE"], s.DEFAULT_SEARCH_DISTANCE);
    pair.CONTACT_TOLERANCE =
        _json_to_double(element["CONTACT_TOLERANCE"], s.DEFAULT_CONTACT_TOLERANCE);
    pair.USE_DEFORMED_CONFIGURATION =
        _json_to_int(element["USE_DEFORMED_CONFIGURATION"], s.USE_DEFORMED_CONFIGURATION);
    if (pair.SLAVE_SMAT_ID >= 0 && pair.MASTER_SMAT_ID >= 0) s.CONTACT_PAIRS.push_back(pair);
  }
  // Pairs alone switch contact on; an explicit "ENABLED" (also 0) is kept.
  if (!enabledGiven && !s.CONTACT_PAIRS.empty()) s.ENABLED = 1;
}
