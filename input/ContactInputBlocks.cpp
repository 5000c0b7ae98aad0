// Node-to-surface contact: "CONTACT_SETTINGS" and "CONTACT_PAIRS" of
// "13_Boundary_Conditions". Pairs store their resolved settings; an entry
// left out is named in a warning, and a surface paired with itself ends
// the run.
#include <string>
#include <utility>
#include <vector>

#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/io/Warning.h"
#include "input/DeclaredDomains.h"
#include "input/JsonBlockReaders.h"
#include "input/JsonFieldReaders.h"

using namespace io::json_fields;
using namespace config;

namespace {

// Returns whether "ENABLED" was given.
bool readSettings(const Json::Value& bc, config::CONTACT_INPUT& s) {
  const Json::Value* object = member(bc, "CONTACT_SETTINGS");
  if (object == nullptr || !object->isObject()) return false;
  const Json::Value& o = *object;
  const std::string at = keyPath(kBoundaryConditions, "CONTACT_SETTINGS");
  assignInt(o, at, "ENABLED", s.ENABLED);
  assignDouble(o, at, "DEFAULT_SEARCH_DISTANCE", s.DEFAULT_SEARCH_DISTANCE);
  assignDouble(o, at, "DEFAULT_CONTACT_TOLERANCE", s.DEFAULT_CONTACT_TOLERANCE);
  assignInt(o, at, "USE_DEFORMED_CONFIGURATION", s.USE_DEFORMED_CONFIGURATION);
  assignDouble(o, at, "PENALTY_STIFFNESS", s.PENALTY_STIFFNESS);
  assignDouble(o, at, "PENALTY_STIFFNESS_PER_AREA", s.PENALTY_STIFFNESS_PER_AREA);
  assignDouble(o, at, "PENETRATION_TOLERANCE", s.PENETRATION_TOLERANCE);
  if (member(o, "MAX_CONTACT_ITERATIONS") != nullptr) {
    assignInt(o, at, "MAX_CONTACT_ITERATIONS", s.MAX_CONTACT_ITERATIONS);
    s.max_contact_iterations_given = 1;
    // A bound of no pass would leave no solve to judge the contact by.
    if (s.MAX_CONTACT_ITERATIONS < 1)
      io::refuseInput(keyPath(at, "MAX_CONTACT_ITERATIONS"),
                      "MAX_CONTACT_ITERATIONS " + std::to_string(s.MAX_CONTACT_ITERATIONS) +
                          " must be at least 1 (each contact pass is one linear solve)");
  }
  assignInt(o, at, "NUM_LOAD_STEPS", s.NUM_LOAD_STEPS);
  assignDouble(o, at, "RELAXATION_FACTOR", s.RELAXATION_FACTOR);
  assignInt(o, at, "USE_RIGID_MASTER_PENALTY", s.USE_RIGID_MASTER_PENALTY);
  assignInt(o, at, "USE_NODE_TO_SURFACE_PENALTY", s.USE_NODE_TO_SURFACE_PENALTY);
  io::refuseBelowDeclaredLeast(o, at, *io::settings::declaredBlock(at));
  return member(o, "ENABLED") != nullptr;
}

const char* const kSlaveKeys[] = {"SLAVE_SMAT_ID", "SLAVE_SMAT", "SLAVE_SURFACE", "SLAVE_SURFACE_ID"};
const char* const kMasterKeys[] = {"MASTER_SMAT_ID", "MASTER_SMAT", "MASTER_SURFACE", "MASTER_SURFACE_ID"};

// The first of the keys the entry has, or null.
const char* firstKey(const Json::Value& entry, const char* const (&keys)[4]) {
  for (const char* key : keys)
    if (member(entry, key) != nullptr) return key;
  return nullptr;
}

std::string entryName(int position, const std::string& name) {
  return "CONTACT_PAIRS entry " + std::to_string(position) + (name.empty() ? "" : " (" + name + ")");
}

// The pair the entry describes, or a warning naming the entry and why it
// is left out; false then.
bool readPair(const Json::Value& entry, int position, const config::CONTACT_INPUT& s, config::CONTACT_PAIR& pair) {
  if (!entry.isObject()) {
    utility::warn(entryName(position, "") + " is ignored: it is not an object");
    return false;
  }
  const Json::Value* name = member(entry, "NAME");
  pair.NAME = name != nullptr && name->isString() ? name->asString() : "contact_pair_" + std::to_string(position);
  const std::string named = entryName(position, pair.NAME);
  const char* slaveKey = firstKey(entry, kSlaveKeys);
  const char* masterKey = firstKey(entry, kMasterKeys);
  if (slaveKey == nullptr || masterKey == nullptr) {
    utility::warn(named + " is ignored: it names no " + (slaveKey == nullptr ? "SLAVE_SMAT_ID" : "MASTER_SMAT_ID"));
    return false;
  }
  // A value refused names its path in the document (the array counts from 0).
  const std::string at = keyPath(kBoundaryConditions, "CONTACT_PAIRS") + "[" + std::to_string(position - 1) + "]/";
  pair.SLAVE_SMAT_ID = _json_to_int(entry[slaveKey], 0, at + slaveKey);
  pair.MASTER_SMAT_ID = _json_to_int(entry[masterKey], 0, at + masterKey);
  // An absent key takes the setting's default; a present one must be a number.
  const auto real = [&](const char* key, double fallback) {
    const Json::Value* value = member(entry, key);
    return value != nullptr ? _json_to_double(*value, fallback, at + key) : fallback;
  };
  pair.SEARCH_DISTANCE = real("SEARCH_DISTANCE", s.DEFAULT_SEARCH_DISTANCE);
  pair.CONTACT_TOLERANCE = real("CONTACT_TOLERANCE", s.DEFAULT_CONTACT_TOLERANCE);
  io::refuseBelowDeclaredLeast(entry, at.substr(0, at.size() - 1),
                               *io::settings::declaredBlock(keyPath(kBoundaryConditions, "CONTACT_PAIRS")));
  const Json::Value* deformed = member(entry, "USE_DEFORMED_CONFIGURATION");
  pair.USE_DEFORMED_CONFIGURATION =
      deformed != nullptr ? _json_to_int(*deformed, 0, at + "USE_DEFORMED_CONFIGURATION")
                          : s.USE_DEFORMED_CONFIGURATION;
  const std::pair<const char*, int> ids[] = {{slaveKey, pair.SLAVE_SMAT_ID}, {masterKey, pair.MASTER_SMAT_ID}};
  for (const auto& [key, id] : ids)
    if (id < 0) {
      utility::warn(named + " is ignored: " + key + " " + std::to_string(id) + " is negative");
      return false;
    }
  return true;
}

}  // namespace

void readJsonContactSettings(const Json::Value& boundaryConditions) {
  config::CONTACT_INPUT& s = conditions.contact_input;
  s.CONTACT_PAIRS.clear();
  const bool enabledGiven = readSettings(boundaryConditions, s);

  const Json::Value* pairs = member(boundaryConditions, "CONTACT_PAIRS");
  if (pairs == nullptr || !pairs->isArray()) return;
  std::vector<int> positions;  // of the stored pairs in the input array
  int position = 0;
  for (const Json::Value& element : *pairs) {
    ++position;  // skipped elements count for the default names
    config::CONTACT_PAIR pair;
    if (!readPair(element, position, s, pair)) continue;
    for (std::size_t p = 0; p < s.CONTACT_PAIRS.size(); ++p) {
      const config::CONTACT_PAIR& earlier = s.CONTACT_PAIRS[p];
      if (earlier.SLAVE_SMAT_ID == pair.SLAVE_SMAT_ID && earlier.MASTER_SMAT_ID == pair.MASTER_SMAT_ID) {
        utility::warn(entryName(position, pair.NAME) + " repeats " + entryName(positions[p], earlier.NAME) +
                      " (slave group " + std::to_string(pair.SLAVE_SMAT_ID) + ", master group " +
                      std::to_string(pair.MASTER_SMAT_ID) + "): the penalty of the surfaces is added twice");
        break;
      }
    }
    s.CONTACT_PAIRS.push_back(pair);
    positions.push_back(position);
  }
  // Pairs alone switch contact on; an explicit "ENABLED" (also 0) is kept.
  if (!enabledGiven && !s.CONTACT_PAIRS.empty()) s.ENABLED = 1;
  if (s.ENABLED == 0) return;
  // A surface that is its own rigid master is pinned where it stands.
  for (std::size_t p = 0; p < s.CONTACT_PAIRS.size(); ++p) {
    const config::CONTACT_PAIR& pair = s.CONTACT_PAIRS[p];
    if (pair.SLAVE_SMAT_ID == pair.MASTER_SMAT_ID)
      utility::refuse(utility::Error::INPUT_ERROR,
                      "ERROR: " + entryName(positions[p], pair.NAME) +
                          ": slave and master are the same surface group " + std::to_string(pair.SLAVE_SMAT_ID) +
                          "; a surface cannot be its own rigid master (its penalty would pin it where it stands)");
  }
}
