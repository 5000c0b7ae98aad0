// The structural keys of "13_Boundary_Conditions": fixed displacements,
// cyclic-sector and radial-support constraints, loads, the plane switch and
// the modal settings. Lists are emptied first; absent keys keep their fields.
#include <array>
#include <initializer_list>
#include <map>
#include <string>

#include "core/config/Conditions.h"
#include "core/io/ValueGivenTwice.h"
#include "core/io/Warning.h"
#include "input/DeclaredDomains.h"
#include "input/JsonBlockReaders.h"
#include "input/JsonFieldReaders.h"

using namespace io::json_fields;
using namespace config;

namespace {

// "AXIS_POINT" then "CENTER": x and y from two elements, z from a third.
void assignAxisPoint(const Json::Value& object, const std::string& at, std::array<double, 3>& point) {
  // Both spellings write to the same point and CENTER is read last, so it has the final word when
  // an object gives both. The counts 2 and 3 let z be left out.
  for (const char* key : {"AXIS_POINT", "CENTER"}) assignReals(object, at, key, 2, point.data(), 3);
}

// A member of a list entry; a value refused names its path, at + "/" + key.
double doubleOr(const Json::Value& object, const std::string& at, const char* key, double fallback) {
  // The fallback covers only an absent key. A value that is present goes to the converter with 0.0
  // as its own default, which makes no difference while the callers here pass 0.0 as the fallback
  // too.
  const Json::Value* value = member(object, key);
  return value != nullptr ? _json_to_double(*value, 0.0, at + "/" + key) : fallback;
}

// Unlike doubleOr, this hands the fallback to the converter as well as using it for an absent key.
int intOr(const Json::Value& object, const std::string& at, const char* key, int fallback) {
  const Json::Value* value = member(object, key);
  return value != nullptr ? _json_to_int(*value, fallback, at + "/" + key) : fallback;
}

// The block's numbers below their declared least end the run.
void refuseBelowDeclared(const Json::Value& object, const std::string& at, const char* block) {
  // declaredBlock returns null for an unknown path and the result is dereferenced at once, so the
  // block must be declared under exactly this path. The check is given the JSON object and not the
  // settings structure, so it judges what the document says and not values kept from before.
  io::refuseBelowDeclaredLeast(object, at, *io::settings::declaredBlock(keyPath(kBoundaryConditions, block)));
}

// Gives the zero-based position as users see it in messages, such as
// "13_Boundary_Conditions/STRUCTURAL_NODAL_LOADS[0]" for the first load.
std::string entryPath(const char* list, Json::ArrayIndex index) {
  return keyPath(kBoundaryConditions, list) + "[" + std::to_string(index) + "]";
}

// A node condition that names no node applies to nothing: it is dropped
// with a warning naming the entry.
bool namesNode(const Json::Value& element, const char* list, Json::ArrayIndex index) {
  const std::string name = entryPath(list, index);
  // Tested before any key is looked up, since only an object has members to search.
  if (!element.isObject()) {
    utility::warn(name + " is not an object; it is ignored");
    return false;
  }
  // An absent NODE_ID falls back to 0, which is no valid node, so missing, zero and negative ids
  // all end in the same warning.
  if (intOr(element, name, "NODE_ID", 0) > 0) return true;
  utility::warn(name + " names no node (NODE_ID above 0); it is ignored");
  return false;
}

// Entries given apart for one node (two symmetry lines sharing a corner)
// hold every component any of them fixes: they merge into the node's first
// entry. One component fixed at two values cannot hold both: refused,
// naming both entries. fixedBy: the entry that fixed each component so far.
void mergeInto(config::STRUCTURAL_BOUNDARY_CONDITION& node, std::array<Json::ArrayIndex, 3>& fixedBy,
               const config::STRUCTURAL_BOUNDARY_CONDITION& entry, Json::ArrayIndex index) {
  // The arrays here run in parallel, index k standing for one axis, so that the loop can treat the
  // three components alike. Those of the node hold pointers because the merge writes through them;
  // those of the entry are copies.
  static const char* const kAxes[3] = {"UX", "UY", "UZ"};
  int* fixes[3] = {&node.FIX_UX, &node.FIX_UY, &node.FIX_UZ};
  double* values[3] = {&node.UX, &node.UY, &node.UZ};
  const int entryFixes[3] = {entry.FIX_UX, entry.FIX_UY, entry.FIX_UZ};
  const double entryValues[3] = {entry.UX, entry.UY, entry.UZ};
  for (int k = 0; k < 3; ++k) {
    // A component the new entry does not fix is skipped together with its value: a UX given with
    // FIX_UX 0 neither changes the node nor counts as a conflict.
    if (entryFixes[k] == 0) continue;
    // The comparison is exact, and repeating the same value is allowed. If entry 0 fixes UX at 0
    // and entry 2 fixes UY at 0, the node ends up with both; an entry 3 that fixes UX at 0.1 is
    // then refused, naming entries 0 and 3. A value the node holds without its fix flag is not
    // compared but replaced.
    if (*fixes[k] != 0 && *values[k] != entryValues[k])
      utility::refuseValueGivenTwice(std::string(kAxes[k]) + " of node " + std::to_string(node.NODE_ID),
                                     "a component", entryPath("STRUCTURAL_DISPLACEMENT_BC", fixedBy[k]),
                                     *values[k], entryPath("STRUCTURAL_DISPLACEMENT_BC", index), entryValues[k]);
    *fixes[k] = entryFixes[k];
    *values[k] = entryValues[k];
    // Moves on to the latest entry even when the value was a repeat, so a later conflict names the
    // entry that last gave this component.
    fixedBy[k] = index;
  }
}

// A surface load that names no group applies to nothing: it is dropped
// with a warning naming the entry.
bool namesGroup(const Json::Value& element, const char* list, Json::ArrayIndex index) {
  const std::string name = entryPath(list, index);
  if (!element.isObject()) {
    utility::warn(name + " is not an object; it is ignored");
    return false;
  }
  // Group 0 is valid, so 0 cannot stand for "absent" as it does with NODE_ID. Presence is tested
  // separately, and the fallback of -1 lies outside the accepted range.
  if (member(element, "SMAT_ID") != nullptr && intOr(element, name, "SMAT_ID", -1) >= 0) return true;
  utility::warn(name + " names no surface group (SMAT_ID 0 or more); it is ignored");
  return false;
}

void readDisplacements(const Json::Value& bc, config::STRUCTURAL_INPUT& input) {
  // Emptied before the key is looked up, so a document without the list, or with something other
  // than an array there, leaves no conditions from an earlier reading.
  input.STRUCTURAL_DISPLACEMENT_BC.clear();
  const Json::Value* list = member(bc, "STRUCTURAL_DISPLACEMENT_BC");
  if (list == nullptr || !list->isArray()) return;
  struct Merged {
    std::size_t at;                           // position of the node's merged entry
    std::array<Json::ArrayIndex, 3> fixedBy;  // the entry that fixed UX, UY, UZ
  };
  // Holds a position in the list and not a pointer to the entry, because push_back may move the
  // entries to new memory.
  std::map<int, Merged> mergedOf;  // by node id
  for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
    const Json::Value& element = (*list)[i];
    if (!namesNode(element, "STRUCTURAL_DISPLACEMENT_BC", i)) continue;
    const std::string name = entryPath("STRUCTURAL_DISPLACEMENT_BC", i);
    config::STRUCTURAL_BOUNDARY_CONDITION entry;
    entry.NODE_ID = intOr(element, name, "NODE_ID", 0);
    entry.FIX_UX = intOr(element, name, "FIX_UX", 0);
    entry.FIX_UY = intOr(element, name, "FIX_UY", 0);
    entry.FIX_UZ = intOr(element, name, "FIX_UZ", 0);
    entry.UX = doubleOr(element, name, "UX", 0.0);
    entry.UY = doubleOr(element, name, "UY", 0.0);
    entry.UZ = doubleOr(element, name, "UZ", 0.0);
    if (entry.NODE_ID <= 0) continue;
    // emplace leaves an existing node's record alone and reports false in first. The size is taken
    // before the push_back below, so it is the position the new entry will get. All three fixedBy
    // slots start at i, even for free components; mergeInto reads a slot only once its component
    // is fixed.
    const auto [at, first] =
        mergedOf.emplace(entry.NODE_ID, Merged{input.STRUCTURAL_DISPLACEMENT_BC.size(), {i, i, i}});
    // With node ids 7, 9, 7 the list gets node 7 at position 0 and node 9 at position 1, and the
    // third entry is merged into position 0. The list therefore keeps one entry per node, in order
    // of first appearance.
    if (first)
      input.STRUCTURAL_DISPLACEMENT_BC.push_back(entry);
    else
      mergeInto(input.STRUCTURAL_DISPLACEMENT_BC[at->second.at], at->second.fixedBy, entry, i);
  }
}

// Only the constraint list is emptied; the settings structure keeps its previous fields where the
// object or a key is absent.
void readCyclicSector(const Json::Value& bc, config::STRUCTURAL_INPUT& input) {
  input.cyclic_sector_constraints.clear();
  const Json::Value* object = member(bc, "STRUCTURAL_CYCLIC_SECTOR_BC");
  if (object == nullptr || !object->isObject()) return;
  const std::string at = keyPath(kBoundaryConditions, "STRUCTURAL_CYCLIC_SECTOR_BC");
  config::STRUCTURAL_CYCLIC_SECTOR_BC& s = input.structural_cyclic_sector_bc;
  assignInt(*object, at, "ENABLED", s.ENABLED);
  assignInt(*object, at, "AUTO_DETECT", s.AUTO_DETECT);
  assignInt(*object, at, "FIX_RADIAL", s.FIX_RADIAL);
  // The three spellings feed one field. A new spelling also has to be declared with the block's
  // keys, from which the unknown-member warning takes its names.
  assignIntEach(*object, at, {"FIX_TANGENTIAL", "FIX_THETA", "FIX_UT"}, s.FIX_TANGENTIAL);
  assignInt(*object, at, "FIX_UZ", s.FIX_UZ);
  assignDoubleEach(*object, at, {"RADIAL_VALUE", "UR"}, s.RADIAL_VALUE);
  assignDoubleEach(*object, at, {"TANGENTIAL_VALUE", "THETA_VALUE", "UT"}, s.TANGENTIAL_VALUE);
  assignDouble(*object, at, "UZ", s.UZ);
  assignDouble(*object, at, "MIN_RADIUS", s.MIN_RADIUS);
  assignDouble(*object, at, "ANGLE_TOLERANCE_DEG", s.ANGLE_TOLERANCE_DEG);
  assignDouble(*object, at, "PENALTY_STIFFNESS", s.PENALTY_STIFFNESS);
  assignAxisPoint(*object, at, s.AXIS_POINT);
  // Runs after the assignments, when the structure has already been filled; that is harmless
  // because a refusal ends the run.
  refuseBelowDeclared(*object, at, "STRUCTURAL_CYCLIC_SECTOR_BC");
}

// Works like readCyclicSector, with a choice of side and a target radius added. Its list of
// tangential value spellings is shorter: THETA_VALUE is not among them.
void readRadialSupport(const Json::Value& bc, config::STRUCTURAL_INPUT& input) {
  input.radial_support_constraints.clear();
  const Json::Value* object = member(bc, "STRUCTURAL_RADIAL_SUPPORT_BC");
  if (object == nullptr || !object->isObject()) return;
  const std::string at = keyPath(kBoundaryConditions, "STRUCTURAL_RADIAL_SUPPORT_BC");
  config::STRUCTURAL_RADIAL_SUPPORT_BC& s = input.structural_radial_support_bc;
  assignInt(*object, at, "ENABLED", s.ENABLED);
  assignInt(*object, at, "AUTO_DETECT", s.AUTO_DETECT);
  // SIDE may be a number or a word. Numbers are taken here, and a text is left for choiceWord
  // below, so that a word is not handed to the integer conversion.
  const Json::Value* side = member(*object, "SIDE");
  if (side != nullptr && !side->isString())
    s.SIDE = _json_to_int(*side, s.SIDE, keyPath(at, "SIDE"));
  assignIntEach(*object, at, {"EXCLUDE_CYCLIC_SECTOR_NODES", "EXCLUDE_PERIODIC_NODES"},
                s.EXCLUDE_CYCLIC_SECTOR_NODES);
  assignInt(*object, at, "FIX_RADIAL", s.FIX_RADIAL);
  assignIntEach(*object, at, {"FIX_TANGENTIAL", "FIX_THETA", "FIX_UT"}, s.FIX_TANGENTIAL);
  assignInt(*object, at, "FIX_UZ", s.FIX_UZ);
  assignDoubleEach(*object, at, {"RADIAL_VALUE", "UR"}, s.RADIAL_VALUE);
  assignDoubleEach(*object, at, {"TANGENTIAL_VALUE", "UT"}, s.TANGENTIAL_VALUE);
  assignDouble(*object, at, "UZ", s.UZ);
  assignDouble(*object, at, "MIN_RADIUS", s.MIN_RADIUS);
  assignDoubleEach(*object, at, {"TARGET_RADIUS", "RADIUS"}, s.TARGET_RADIUS);
  assignDouble(*object, at, "RADIUS_TOLERANCE_ABS", s.RADIUS_TOLERANCE_ABS);
  assignDouble(*object, at, "RADIUS_TOLERANCE_REL", s.RADIUS_TOLERANCE_REL);
  assignDouble(*object, at, "PENALTY_STIFFNESS", s.PENALTY_STIFFNESS);
  std::string word;
  // MIN_RADIUS is here a word given as the value of SIDE, unrelated to the key MIN_RADIUS read
  // above. The inner words give 0 and the outer words 1; when no word is returned, SIDE stays as
  // set before.
  if (choiceWord(*object, at, "SIDE",
                 {"INNER", "MIN", "MIN_RADIUS", "OUTER", "MAX", "MAX_RADIUS"}, word)) {
    if (word == "INNER" || word == "MIN" || word == "MIN_RADIUS") s.SIDE = 0;
    if (word == "OUTER" || word == "MAX" || word == "MAX_RADIUS") s.SIDE = 1;
  }
  assignAxisPoint(*object, at, s.AXIS_POINT);
  refuseBelowDeclared(*object, at, "STRUCTURAL_RADIAL_SUPPORT_BC");
}

// Loads are not merged as displacements are: two entries for node 7 stay two entries, in document
// order, and no conflict is looked for.
void readNodalLoads(const Json::Value& bc, config::STRUCTURAL_INPUT& input) {
  input.STRUCTURAL_NODAL_LOADS.clear();
  const Json::Value* list = member(bc, "STRUCTURAL_NODAL_LOADS");
  if (list == nullptr || !list->isArray()) return;
  for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
    const Json::Value& element = (*list)[i];
    if (!namesNode(element, "STRUCTURAL_NODAL_LOADS", i)) continue;
    const std::string name = entryPath("STRUCTURAL_NODAL_LOADS", i);
    config::STRUCTURAL_NODAL_LOAD entry;
    entry.NODE_ID = intOr(element, name, "NODE_ID", 0);
    entry.FX = doubleOr(element, name, "FX", 0.0);
    entry.FY = doubleOr(element, name, "FY", 0.0);
    entry.FZ = doubleOr(element, name, "FZ", 0.0);
    if (entry.NODE_ID > 0) input.STRUCTURAL_NODAL_LOADS.push_back(entry);
  }
}

// A traction component from its own key, else from the force spelling.
double component(const Json::Value& element, const std::string& at, const char* key,
                 const char* alternative) {
  // Presence decides, not the value: an entry with TX 0 and FX 5 gets 0. With neither key the
  // component is 0. readPressures uses the same rule for PRESSURE and P.
  if (member(element, key) != nullptr) return doubleOr(element, at, key, 0.0);
  return doubleOr(element, at, alternative, 0.0);
}

// Follows the pattern of readNodalLoads, but entries are filtered by surface group, where 0 is
// accepted. Several entries for one group are all kept.
void readTractions(const Json::Value& bc, config::STRUCTURAL_INPUT& input) {
  input.STRUCTURAL_SURFACE_TRACTIONS.clear();
  const Json::Value* list = member(bc, "STRUCTURAL_SURFACE_TRACTIONS");
  if (list == nullptr || !list->isArray()) return;
  for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
    const Json::Value& element = (*list)[i];
    if (!namesGroup(element, "STRUCTURAL_SURFACE_TRACTIONS", i)) continue;
    const std::string name = entryPath("STRUCTURAL_SURFACE_TRACTIONS", i);
    config::STRUCTURAL_SURFACE_TRACTION entry;
    entry.SMAT_ID = intOr(element, name, "SMAT_ID", 0);
    entry.TX = component(element, name, "TX", "FX");
    entry.TY = component(element, name, "TY", "FY");
    entry.TZ = component(element, name, "TZ", "FZ");
    if (entry.SMAT_ID >= 0) input.STRUCTURAL_SURFACE_TRACTIONS.push_back(entry);
  }
}

void readPressures(const Json::Value& bc, config::STRUCTURAL_INPUT& input) {
  input.STRUCTURAL_SURFACE_PRESSURES.clear();
  const Json::Value* list = member(bc, "STRUCTURAL_SURFACE_PRESSURES");
  if (list == nullptr || !list->isArray()) return;
  for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
    const Json::Value& element = (*list)[i];
    if (!namesGroup(element, "STRUCTURAL_SURFACE_PRESSURES", i)) continue;
    const std::string name = entryPath("STRUCTURAL_SURFACE_PRESSURES", i);
    config::STRUCTURAL_SURFACE_PRESSURE entry;
    entry.SMAT_ID = intOr(element, name, "SMAT_ID", 0);
    // P is looked at only when PRESSURE is absent; with neither, the entry is still kept, with a
    // pressure of 0.
    entry.PRESSURE = component(element, name, "PRESSURE", "P");
    if (entry.SMAT_ID >= 0) input.STRUCTURAL_SURFACE_PRESSURES.push_back(entry);
  }
}

// Nothing is reset when the object is absent: load then keeps whatever it held, including its
// switch.
void readCentrifugalLoad(const Json::Value& bc, config::CENTRIFUGAL_LOAD& load) {
  const Json::Value* object = member(bc, "CENTRIFUGAL_LOAD");
  if (object == nullptr || !object->isObject()) return;
  const std::string at = keyPath(kBoundaryConditions, "CENTRIFUGAL_LOAD");
  // Giving the object at all switches the load on unless it says otherwise.
  const Json::Value* enabled = member(*object, "ENABLED");
  // An object holding only OMEGA gives 1, one with ENABLED 0 gives 0. The switch is set anew
  // whenever the object is present, so an earlier value does not carry over.
  load.ENABLED = enabled != nullptr ? _json_to_int(*enabled, 0, keyPath(at, "ENABLED")) : 1;
  // The counts are 3 and 3, against the 2 and 3 of assignAxisPoint, so z is not optional here; the
  // CENTER spelling is not read either.
  assignReals(*object, at, "OMEGA", 3, load.OMEGA.data(), 3);
  assignReals(*object, at, "AXIS_POINT", 3, load.AXIS_POINT.data(), 3);
}

void readStructural2d(const Json::Value& bc, config::STRUCTURAL_2D& plane) {
  const Json::Value* object = member(bc, "STRUCTURAL_2D");
  if (object == nullptr || !object->isObject()) return;
  const std::string at = keyPath(kBoundaryConditions, "STRUCTURAL_2D");
  assignInt(*object, at, "ENABLED", plane.ENABLED);
  // Sets the same field as MODE below. MODE is read later and wins: PLANE_STRESS 1 together with
  // the mode PLANE_STRAIN ends as 0.
  assignInt(*object, at, "PLANE_STRESS", plane.PLANE_STRESS);
  // Stored as given, even when it is 0 or less. The test at the end only warns, and only if the
  // document itself gives THICKNESS, so a value kept from before raises no warning.
  assignDouble(*object, at, "THICKNESS", plane.THICKNESS);
  std::string word;
  if (choiceWord(*object, at, "MODE", {"PLANE_STRAIN", "PLANE_STRESS"}, word)) {
    if (word == "PLANE_STRAIN") plane.PLANE_STRESS = 0;
    if (word == "PLANE_STRESS") plane.PLANE_STRESS = 1;
  }
  // The plane model's depth is positive; the plane code takes 1 in place of
  // another value, and the user is told so.
  if (member(*object, "THICKNESS") != nullptr && !(plane.THICKNESS > 0.0))
    utility::warn(keyPath(at, "THICKNESS") + " is " + numberText(plane.THICKNESS) +
                  ", not above 0: 1 is used (the plane model's depth, in m, is positive)");
}

// Besides filling the fields, this applies three checks at the end: a warning for the mode count,
// a refusal of numbers below their declared least, and a refusal of a crossed frequency band. They
// come last because they need the final values.
void readModal(const Json::Value& bc, config::STRUCTURAL_MODAL& modal) {
  const Json::Value* object = member(bc, "STRUCTURAL_MODAL");
  if (object == nullptr || !object->isObject()) return;
  const std::string at = keyPath(kBoundaryConditions, "STRUCTURAL_MODAL");
  assignInt(*object, at, "ENABLED", modal.ENABLED);
  assignInt(*object, at, "NUM_MODES", modal.NUM_MODES);
  assignInt(*object, at, "MASS_NORMALIZE", modal.MASS_NORMALIZE);
  assignInt(*object, at, "REMOVE_RIGID_BODY_MODES", modal.REMOVE_RIGID_BODY_MODES);
  assignInt(*object, at, "MAX_ITERATIONS", modal.MAX_ITERATIONS);
  assignDouble(*object, at, "MIN_FREQUENCY", modal.MIN_FREQUENCY);
  assignDouble(*object, at, "MAX_FREQUENCY", modal.MAX_FREQUENCY);
  assignDouble(*object, at, "RIGID_BODY_FREQUENCY_THRESHOLD", modal.RIGID_BODY_FREQUENCY_THRESHOLD);
  assignDouble(*object, at, "TOLERANCE", modal.TOLERANCE);
  assignDouble(*object, at, "SPECTRAL_SHIFT", modal.SPECTRAL_SHIFT);
  std::string word;
  // A choice outside the two words is not stored here, which leaves the field to
  // MASS_MATRIX_LUMPED below or to its previous value.
  if (choiceWord(*object, at, "MASS_MATRIX", {"CONSISTENT", "LUMPED"}, word))
    modal.MASS_MATRIX = word == "LUMPED" ? 1 : 0;
  // SOLVER may be a word or a number. The words reduce to three codes: DENSE is 0, the sparse and
  // spectra words are 1, the Cholesky words are 2. Only when no word is returned is the key read
  // as an integer, so the two forms do not overwrite each other.
  if (choiceWord(*object, at, "SOLVER",
                 {"DENSE", "SPARSE", "SPECTRA", "SPARSE_SHIFT_INVERT", "SPARSE_CHOLESKY", "CHOLESKY"}, word)) {
    if (word == "SPARSE" || word == "SPECTRA" || word == "SPARSE_SHIFT_INVERT") modal.SOLVER = 1;
    if (word == "SPARSE_CHOLESKY" || word == "CHOLESKY") modal.SOLVER = 2;
    if (word == "DENSE") modal.SOLVER = 0;
  } else {
    assignInt(*object, at, "SOLVER", modal.SOLVER);
  }
  // Writes the field the MASS_MATRIX word has already set, so this key wins: "LUMPED" together
  // with MASS_MATRIX_LUMPED 0 ends as 0. Moving it above the word would reverse that.
  assignInt(*object, at, "MASS_MATRIX_LUMPED", modal.MASS_MATRIX);
  // Here at serves as the path of the declared block, so it must match the declaration exactly;
  // declaredKey throws std::logic_error otherwise.
  io::warnBelowDeclaredFloor(*object, at, io::settings::declaredKey(at, "NUM_MODES"), modal.NUM_MODES);
  refuseBelowDeclared(*object, at, "STRUCTURAL_MODAL");
  // A greatest frequency of 0 or less sets no upper limit, so there is nothing to cross: a least
  // of 100 with a greatest of 0 passes, while 200 with 100 is refused.
  if (modal.MAX_FREQUENCY > 0.0)
    refuseBoundsCrossed(*object, at, "MIN_FREQUENCY", modal.MIN_FREQUENCY, "MAX_FREQUENCY", modal.MAX_FREQUENCY,
                        "the band would hold no mode");
}

}  // namespace

// The held warnings are emptied before the first reader and given after the last, so leftovers
// from earlier reading are not mixed in. The readers fill separate parts of structural_input and
// do not use each other's results; their order only decides which message or refusal comes first.
void readJsonStructuralSettings(const Json::Value& boundaryConditions) {
  config::STRUCTURAL_INPUT& input = conditions.structural_input;
  heldWarnings().clear();
  readDisplacements(boundaryConditions, input);
  readCyclicSector(boundaryConditions, input);
  readRadialSupport(boundaryConditions, input);
  readNodalLoads(boundaryConditions, input);
  readTractions(boundaryConditions, input);
  readPressures(boundaryConditions, input);
  readCentrifugalLoad(boundaryConditions, input.centrifugal_load);
  readStructural2d(boundaryConditions, input.structural_2d);
  readModal(boundaryConditions, input.structural_modal);
  giveHeldWarnings();
}
