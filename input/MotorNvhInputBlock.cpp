// The six motor-vibration objects of "13_Boundary_Conditions": tooth-force
// mapping, nodal force, frequency response, outer velocity, circumferential
// orders and acoustic radiation. An absent object keeps its group.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/config/Conditions.h"
#include "core/io/Converter.h"
#include "input/DeclaredDomains.h"
#include "input/InputRefusal.h"
#include "input/JsonBlockReaders.h"
#include "input/JsonFieldReaders.h"

using namespace io::json_fields;
using namespace config;

namespace {

// An int key that may also be given as a word; the word is handled by the caller.
void assignIntUnlessString(const Json::Value& object, const std::string& at, const char* key, int& field) {
  // A word is left alone here, even one that spells a number such as "-1"; the caller takes it
  // through choiceWord. The present field is passed as the fallback of the conversion.
  const Json::Value* value = member(object, key);
  if (value != nullptr && !value->isString()) field = _json_to_int(*value, field, keyPath(at, key));
}

// The words of the expansion signs; another word would silently keep
// periodic copies.
const std::initializer_list<const char*> kExpansionSignWords = {"PERIODIC", "ANTI_PERIODIC", "ANTIPERIODIC",
                                                                    "1", "-1"};

// Whatever is not one of the three anti-periodic spellings comes out as 1, so the callers pass a
// word only after choiceWord has matched it against kExpansionSignWords.
int expansionSign(const std::string& word) {
  return (word == "ANTI_PERIODIC" || word == "ANTIPERIODIC" || word == "-1") ? -1 : 1;
}

// An integer setting of a few meanings given another number: the link takes
// it for one of them, and the user is told which (a word not among the
// meanings is refused where it is read).
void warnOtherChoice(const Json::Value& o, const std::string& at, const char* key, int value,
                     std::initializer_list<int> meanings, int used, const char* meaning) {
  // The document is consulted only to learn whether the user gave a number; the value judged is
  // the field already read. A default held by the record therefore never warns, and neither does a
  // word.
  const Json::Value* given = member(o, key);
  if (given == nullptr || given->isString()) return;
  const std::vector<int> all(meanings);
  // With the meanings {0, 1}, a value of 0 or 1 ends here and a value of 2 goes on to the warning.
  if (std::find(all.begin(), all.end(), value) != all.end()) return;
  // The meanings are joined for reading: {1, -1} becomes "1 or -1", and three of them would become
  // "a, b or c".
  std::string list;
  for (std::size_t k = 0; k < all.size(); ++k)
    list += (k == 0 ? "" : k + 1 == all.size() ? " or " : ", ") + std::to_string(all[k]);
  // Nothing is assigned: the field keeps the number given, and `used` only tells what it is taken
  // for. An EXPANSION_SIGN of 5 is reported as not 1 or -1, with 1 used.
  utility::warn(keyPath(at, key) + " is " + std::to_string(value) + ", not " + list + ": " + std::to_string(used) +
                " is used (" + meaning + ")");
}

// An order bound beyond what a grid of `angles` angles resolves: the link
// analyses the orders up to angles / 2 and says so.
void warnAboveHalfTheGrid(const Json::Value& o, const std::string& at, const char* key, int value, int angles,
                          const char* gridKey) {
  // The division drops the remainder: 361 angles give 180, so order 180 passes and 181 warns. The
  // order itself is not lowered here, and a default order that was not given is not reported.
  if (member(o, key) == nullptr || value <= angles / 2) return;
  utility::warn(keyPath(at, key) + " is " + std::to_string(value) + ", above half of the " + std::to_string(angles) +
                " angles of the grid (" + gridKey + "): " + std::to_string(angles / 2) + " is used (a grid of " +
                std::to_string(angles) + " angles resolves orders up to " + std::to_string(angles / 2) + ")");
}

// A number the link raises to its declared floor, or takes for no bound
// below it: the user is told which value is used.
void warnBelowFloor(const Json::Value& o, const std::string& at, const char* key, int value) {
  // The floor is looked up by the object's path and the key's name, so both must match the
  // settings declaration.
  io::warnBelowDeclaredFloor(o, at, io::settings::declaredKey(at, key), value);
}

// A member that is present but is no object gives null too, so the readers below treat it as an
// absent one and keep their group.
const Json::Value* objectMember(const Json::Value& bc, const char* key) {
  const Json::Value* value = member(bc, key);
  return value != nullptr && value->isObject() ? value : nullptr;
}

// Collects the teeth into a list that starts empty, in the order of the document. Entries left out
// leave no gap, so a tooth's place in the list can differ from its index in the document.
void readToothForceMapping(const Json::Value& bc, config::TOOTH_FORCE_MAPPING& s) {
  // This stands before the test for an absent object, so a document without the mapping ends with
  // no teeth, while the other fields of the group keep their values. It also keeps a second
  // reading from adding to the first.
  s.TEETH.clear();
  const Json::Value* object = objectMember(bc, "TOOTH_FORCE_MAPPING");
  if (object == nullptr) return;
  const std::string at = keyPath(kBoundaryConditions, "TOOTH_FORCE_MAPPING");
  std::string word;
  assignInt(*object, at, "ENABLED", s.ENABLED);
  assignString(*object, at, "FORCE_FILE", s.FORCE_FILE);
  assignReals(*object, at, "CENTER", 2, s.CENTER.data(), 2);
  // Without an accepted word the field stays as it was; UNIFORM gives 0 and NEAREST_NODE gives 1.
  if (choiceWord(*object, at, "DISTRIBUTION", {"UNIFORM", "NEAREST_NODE"}, word))
    s.DISTRIBUTION = word == "NEAREST_NODE" ? 1 : 0;
  const Json::Value* teeth = member(*object, "TEETH");
  if (teeth == nullptr || !teeth->isArray()) return;
  // The result is dereferenced at once, so the TEETH block has to stay declared under exactly this
  // path.
  const io::settings::Block& declared = *io::settings::declaredBlock(at + "/TEETH");
  for (Json::ArrayIndex i = 0; i < teeth->size(); ++i) {
    const Json::Value& element = (*teeth)[i];
    // An entry without a TOOTH_ID is passed over before its other members are read, so they are
    // not converted either.
    if (member(element, "TOOTH_ID") == nullptr) continue;
    // A value refused names its path in the document.
    const std::string entry = at + "/TEETH[" + std::to_string(i) + "]";
    // A new tooth for each entry, so no surface group or angle carries over from the one before.
    config::TOOTH_FORCE_TOOTH tooth;
    assignInt(element, entry, "TOOTH_ID", tooth.TOOTH_ID);
    // The first boundary spelling given names the tooth's surface group; a
    // tooth without one, or with one below the declared least, is left out.
    const char* boundaryKey = nullptr;
    // The order of this list decides, not the order in the document: an entry with both BOUNDARY
    // and SMAT_ID is read from SMAT_ID.
    for (const char* key : {"SMAT_ID", "BOUNDARY_SMAT_ID", "BOUNDARY"})
      if (boundaryKey == nullptr && member(element, key) != nullptr) boundaryKey = key;
    if (boundaryKey != nullptr) assignInt(element, entry, boundaryKey, tooth.SMAT_ID);
    // The flag tells a given angle of 0 from no angle at all, which the number alone could not.
    if (member(element, "ANGLE_RAD") != nullptr) {
      assignDouble(element, entry, "ANGLE_RAD", tooth.ANGLE_RAD);
      tooth.has_angle = 1;
    }
    // The least value is that of the spelling actually used, so each of the three spellings needs
    // its own entry in the declared block.
    if (boundaryKey != nullptr && !io::belowDeclaredLeast(*declared.key(boundaryKey), tooth.SMAT_ID))
      s.TEETH.push_back(tooth);
  }
}

// Reads all fields first, then refuses values below their declared least, and only then warns. The
// warnings look at the finished fields, so they must stay after the assignments.
void readNodalForce(const Json::Value& bc, config::MOTOR_NVH_NODAL_FORCE& s) {
  const Json::Value* object = objectMember(bc, "MOTOR_NVH_NODAL_FORCE");
  if (object == nullptr) return;
  const std::string at = keyPath(kBoundaryConditions, "MOTOR_NVH_NODAL_FORCE");
  const Json::Value& o = *object;
  std::string word;
  assignInt(o, at, "ENABLED", s.ENABLED);
  assignInt(o, at, "FORCE_MAPPING_ONLY", s.FORCE_MAPPING_ONLY);
  assignIntEach(o, at, {"TIME_FFT", "TIME_FFT_ENABLED"}, s.TIME_FFT);
  assignInt(o, at, "FFT_REMOVE_DC", s.FFT_REMOVE_DC);
  assignInt(o, at, "FFT_ONE_SIDED", s.FFT_ONE_SIDED);
  assignInt(o, at, "FFT_MAX_HARMONIC", s.FFT_MAX_HARMONIC);
  assignDoubleEach(
      o, at, {"FFT_FUNDAMENTAL_FREQUENCY", "FUNDAMENTAL_FREQUENCY", "FUNDAMENTAL_FREQUENCY_HZ"},
      s.FFT_FUNDAMENTAL_FREQUENCY);
  assignIntEach(o, at, {"FFT_SAMPLES_PER_PERIOD", "SAMPLES_PER_PERIOD"}, s.FFT_SAMPLES_PER_PERIOD);
  assignDouble(o, at, "FFT_FREQUENCY_SCALE", s.FFT_FREQUENCY_SCALE);
  assignDouble(o, at, "FFT_FREQUENCY_OFFSET", s.FFT_FREQUENCY_OFFSET);
  assignIntEach(o, at, {"FORCE_CIRCUMFERENTIAL_ORDER", "FORCE_ORDER_ENABLED"},
                s.FORCE_CIRCUMFERENTIAL_ORDER);
  assignInt(o, at, "FORCE_ORDER_NUM_ANGLE_SAMPLES", s.FORCE_ORDER_NUM_ANGLE_SAMPLES);
  assignInt(o, at, "FORCE_ORDER_MAX_ORDER", s.FORCE_ORDER_MAX_ORDER);
  assignInt(o, at, "FORCE_ORDER_EXPAND_TO_FULL_CIRCLE", s.FORCE_ORDER_EXPAND_TO_FULL_CIRCLE);
  assignDouble(o, at, "FORCE_ORDER_SOURCE_ANGLE_DEG", s.FORCE_ORDER_SOURCE_ANGLE_DEG);
  assignDouble(o, at, "FORCE_ORDER_TARGET_ANGLE_DEG", s.FORCE_ORDER_TARGET_ANGLE_DEG);
  // The sign is read in two steps: a number here, a word by the choiceWord call below. A given
  // "-1" in quotes is skipped here and becomes -1 there.
  assignIntUnlessString(o, at, "FORCE_ORDER_EXPANSION_SIGN", s.FORCE_ORDER_EXPANSION_SIGN);
  assignInt(o, at, "FORCE_ORDER_WRITE_GRID", s.FORCE_ORDER_WRITE_GRID);
  assignReals(o, at, "FORCE_ORDER_CENTER", 2, s.FORCE_ORDER_CENTER.data(), 2);
  if (choiceWord(o, at, "FORCE_ORDER_EXPANSION_SIGN", kExpansionSignWords, word)) {
    s.FORCE_ORDER_EXPANSION_SIGN = expansionSign(word);
  }
  assignString(o, at, "FORCE_FILE", s.FORCE_FILE);
  assignString(o, at, "BLOCK_NAME", s.BLOCK_NAME);
  // HANN and HANNING give 1, RECTANGULAR and NONE give 0. A window given as a number is read in
  // the other branch.
  if (choiceWord(o, at, "FFT_WINDOW", {"HANN", "HANNING", "RECTANGULAR", "NONE"}, word)) {
    s.FFT_WINDOW = (word == "HANN" || word == "HANNING") ? 1 : 0;
  } else {
    assignInt(o, at, "FFT_WINDOW", s.FFT_WINDOW);
  }
  // Each spelling given is judged on its own value, so a meaningless one is
  // refused even where another spelling overrides it.
  io::refuseBelowDeclaredLeast(o, at, *io::settings::declaredBlock(at));
  warnBelowFloor(o, at, "FORCE_ORDER_NUM_ANGLE_SAMPLES", s.FORCE_ORDER_NUM_ANGLE_SAMPLES);
  warnBelowFloor(o, at, "FORCE_ORDER_MAX_ORDER", s.FORCE_ORDER_MAX_ORDER);
  // The order is held against the grid after its count is raised to the declared floor, since that
  // is the grid the link works with. For a raised count of 16 and an order of 10, the warning
  // names 8.
  warnAboveHalfTheGrid(o, at, "FORCE_ORDER_MAX_ORDER", s.FORCE_ORDER_MAX_ORDER,
                       io::raisedToDeclaredFloor(io::settings::declaredKey(at, "FORCE_ORDER_NUM_ANGLE_SAMPLES"),
                                                 s.FORCE_ORDER_NUM_ANGLE_SAMPLES),
                       "FORCE_ORDER_NUM_ANGLE_SAMPLES");
  warnBelowFloor(o, at, "FFT_MAX_HARMONIC", s.FFT_MAX_HARMONIC);
  // Only 1 selects the other window, so a value that reaches the warning, such as 2, is always
  // reported as 0 and the fixed text fits.
  warnOtherChoice(o, at, "FFT_WINDOW", s.FFT_WINDOW, {0, 1}, s.FFT_WINDOW == 1 ? 1 : 0, "a rectangular window");
  // Only the side of zero counts: -3 is reported as used for -1, while 0 and 7 are reported as
  // used for 1.
  warnOtherChoice(o, at, "FORCE_ORDER_EXPANSION_SIGN", s.FORCE_ORDER_EXPANSION_SIGN, {1, -1},
                  s.FORCE_ORDER_EXPANSION_SIGN < 0 ? -1 : 1,
                  s.FORCE_ORDER_EXPANSION_SIGN < 0 ? "anti-periodic copies" : "periodic copies");
}

// Follows the same order as the nodal force: fields, refusal, warning. Damping type and frequency
// source each accept a word or a number.
void readFrequencyResponse(const Json::Value& bc, config::MOTOR_NVH_FREQUENCY_RESPONSE& s) {
  const Json::Value* object = objectMember(bc, "MOTOR_NVH_FREQUENCY_RESPONSE");
  if (object == nullptr) return;
  const std::string at = keyPath(kBoundaryConditions, "MOTOR_NVH_FREQUENCY_RESPONSE");
  const Json::Value& o = *object;
  std::string word;
  assignInt(o, at, "ENABLED", s.ENABLED);
  assignDoubleEach(o, at, {"DAMPING_RATIO", "ZETA"}, s.DAMPING_RATIO);
  assignDouble(o, at, "RAYLEIGH_ALPHA", s.RAYLEIGH_ALPHA);
  assignDouble(o, at, "RAYLEIGH_BETA", s.RAYLEIGH_BETA);
  assignInt(o, at, "TOP_MODES", s.TOP_MODES);
  assignInt(o, at, "WRITE_REDUCED_RESPONSE", s.WRITE_REDUCED_RESPONSE);
  assignDouble(o, at, "FREQUENCY_SCALE", s.FREQUENCY_SCALE);
  assignDouble(o, at, "FREQUENCY_OFFSET", s.FREQUENCY_OFFSET);
  assignString(o, at, "MODAL_FREQUENCY_FILE", s.MODAL_FREQUENCY_FILE);
  assignString(o, at, "MODAL_MODE_FILE", s.MODAL_MODE_FILE);
  assignString(o, at, "REDUCED_FORCE_FILE", s.REDUCED_FORCE_FILE);
  // MODAL and CONSTANT are two words for the same setting, 0; only RAYLEIGH gives 1.
  if (choiceWord(o, at, "DAMPING_TYPE", {"RAYLEIGH", "MODAL", "CONSTANT"}, word)) {
    s.DAMPING_TYPE = word == "RAYLEIGH" ? 1 : 0;
  } else {
    assignInt(o, at, "DAMPING_TYPE", s.DAMPING_TYPE);
  }
  // The five words stand for three codes: TIME is 0, STEP_NO and STEP are 1, BLOCK_STEP_NO and
  // BLOCK_STEP are 2. A number is taken as the code itself.
  if (choiceWord(o, at, "FREQUENCY_SOURCE",
                 {"TIME", "STEP_NO", "STEP", "BLOCK_STEP_NO", "BLOCK_STEP"}, word)) {
    if (word == "TIME") s.FREQUENCY_SOURCE = 0;
    if (word == "STEP_NO" || word == "STEP") s.FREQUENCY_SOURCE = 1;
    if (word == "BLOCK_STEP_NO" || word == "BLOCK_STEP") s.FREQUENCY_SOURCE = 2;
  } else {
    assignInt(o, at, "FREQUENCY_SOURCE", s.FREQUENCY_SOURCE);
  }
  // The refusal looks at the members of the document through the declared block, so a new key with
  // a least value needs its entry in that block.
  io::refuseBelowDeclaredLeast(o, at, *io::settings::declaredBlock(at));
  warnBelowFloor(o, at, "TOP_MODES", s.TOP_MODES);
}

// This group has no choice words and no warnings; the check against the declared least values is
// the only one after the assignments.
void readOuterVelocity(const Json::Value& bc, config::MOTOR_NVH_OUTER_VELOCITY& s) {
  const Json::Value* object = objectMember(bc, "MOTOR_NVH_OUTER_VELOCITY");
  if (object == nullptr) return;
  const std::string at = keyPath(kBoundaryConditions, "MOTOR_NVH_OUTER_VELOCITY");
  assignInt(*object, at, "ENABLED", s.ENABLED);
  assignDouble(*object, at, "RADIUS_TOLERANCE_ABS", s.RADIUS_TOLERANCE_ABS);
  assignDouble(*object, at, "RADIUS_TOLERANCE_REL", s.RADIUS_TOLERANCE_REL);
  assignInt(*object, at, "FULL_CIRCLE", s.FULL_CIRCLE);
  assignString(*object, at, "RESPONSE_FILE", s.RESPONSE_FILE);
  assignReals(*object, at, "CENTER", 2, s.CENTER.data(), 2);
  io::refuseBelowDeclaredLeast(*object, at, *io::settings::declaredBlock(at));
}

// Besides the fields, this keeps a mark of whether the expansion sign was given, and lets QUANTITY
// overrule USE_VELOCITY.
void readCircumferentialFft(const Json::Value& bc, config::MOTOR_NVH_CIRCUMFERENTIAL_FFT& s) {
  const Json::Value* object = objectMember(bc, "MOTOR_NVH_CIRCUMFERENTIAL_FFT");
  if (object == nullptr) return;
  const std::string at = keyPath(kBoundaryConditions, "MOTOR_NVH_CIRCUMFERENTIAL_FFT");
  const Json::Value& o = *object;
  std::string word;
  assignInt(o, at, "ENABLED", s.ENABLED);
  assignInt(o, at, "NUM_ANGLE_SAMPLES", s.NUM_ANGLE_SAMPLES);
  assignInt(o, at, "MAX_ORDER", s.MAX_ORDER);
  assignInt(o, at, "USE_VELOCITY", s.USE_VELOCITY);
  assignInt(o, at, "FULL_CIRCLE", s.FULL_CIRCLE);
  assignInt(o, at, "EXPAND_TO_FULL_CIRCLE", s.EXPAND_TO_FULL_CIRCLE);
  assignDouble(o, at, "SOURCE_ANGLE_DEG", s.SOURCE_ANGLE_DEG);
  assignDouble(o, at, "TARGET_ANGLE_DEG", s.TARGET_ANGLE_DEG);
  assignIntUnlessString(o, at, "EXPANSION_SIGN", s.EXPANSION_SIGN);
  assignInt(o, at, "WRITE_EXPANDED_OUTER_VELOCITY", s.WRITE_EXPANDED_OUTER_VELOCITY);
  assignString(o, at, "OUTER_VELOCITY_FILE", s.OUTER_VELOCITY_FILE);
  assignString(o, at, "EXPANDED_OUTER_VELOCITY_FILE", s.EXPANDED_OUTER_VELOCITY_FILE);
  if (choiceWord(o, at, "EXPANSION_SIGN", kExpansionSignWords, word)) s.EXPANSION_SIGN = expansionSign(word);
  // The mark is set for a number and a word alike, so a given sign of 1 can be told from a default
  // of 1. It is never cleared here.
  if (member(o, "EXPANSION_SIGN") != nullptr) s.expansion_sign_given = 1;
  // Read after USE_VELOCITY, so the word wins where both are given: USE_VELOCITY 1 with QUANTITY
  // "UN" ends as 0. UN and DISPLACEMENT mean 0, VN and VELOCITY mean 1.
  if (choiceWord(o, at, "QUANTITY", {"UN", "DISPLACEMENT", "VN", "VELOCITY"}, word)) {
    s.USE_VELOCITY = (word == "UN" || word == "DISPLACEMENT") ? 0 : 1;
  }
  io::refuseBelowDeclaredLeast(o, at, *io::settings::declaredBlock(at));
  warnBelowFloor(o, at, "NUM_ANGLE_SAMPLES", s.NUM_ANGLE_SAMPLES);
  warnBelowFloor(o, at, "MAX_ORDER", s.MAX_ORDER);
  // The raised count serves the comparison only; the field keeps the number given. For 180 angles
  // and a MAX_ORDER of 100, the warning names 90.
  const int angles =
      io::raisedToDeclaredFloor(io::settings::declaredKey(at, "NUM_ANGLE_SAMPLES"), s.NUM_ANGLE_SAMPLES);
  warnAboveHalfTheGrid(o, at, "MAX_ORDER", s.MAX_ORDER, angles, "NUM_ANGLE_SAMPLES");
  warnOtherChoice(o, at, "EXPANSION_SIGN", s.EXPANSION_SIGN, {1, -1}, s.EXPANSION_SIGN < 0 ? -1 : 1,
                  s.EXPANSION_SIGN < 0 ? "anti-periodic copies" : "periodic copies");
}

// The only group that also checks two fields against each other, the bounds of the peak search, so
// that check has to follow both assignments.
void readAcousticRadiation(const Json::Value& bc, config::MOTOR_NVH_ACOUSTIC_RADIATION& s) {
  const Json::Value* object = objectMember(bc, "MOTOR_NVH_ACOUSTIC_RADIATION");
  if (object == nullptr) return;
  const std::string at = keyPath(kBoundaryConditions, "MOTOR_NVH_ACOUSTIC_RADIATION");
  const Json::Value& o = *object;
  std::string word;
  assignInt(o, at, "ENABLED", s.ENABLED);
  assignDoubleEach(o, at, {"RADIUS", "OUTER_RADIUS"}, s.RADIUS);
  assignDoubleEach(o, at, {"AXIAL_LENGTH", "LENGTH"}, s.AXIAL_LENGTH);
  assignDouble(o, at, "AIR_DENSITY", s.AIR_DENSITY);
  assignDouble(o, at, "SOUND_SPEED", s.SOUND_SPEED);
  assignDouble(o, at, "REFERENCE_POWER", s.REFERENCE_POWER);
  assignIntEach(o, at, {"USE_A_WEIGHTING", "A_WEIGHTING"}, s.USE_A_WEIGHTING);
  assignInt(o, at, "MAX_ORDER", s.MAX_ORDER);
  assignInt(o, at, "NUM_PEAKS", s.NUM_PEAKS);
  assignDouble(o, at, "MIN_PEAK_FREQUENCY", s.MIN_PEAK_FREQUENCY);
  assignDouble(o, at, "MAX_PEAK_FREQUENCY", s.MAX_PEAK_FREQUENCY);
  assignString(o, at, "ORDER_SPECTRUM_FILE", s.ORDER_SPECTRUM_FILE);
  assignString(o, at, "OUTER_VELOCITY_FILE", s.OUTER_VELOCITY_FILE);
  // RMS gives 1 and PEAK gives 0; a number is read as the code itself in the other branch.
  if (choiceWord(o, at, "PHASOR_CONVENTION", {"RMS", "PEAK"}, word)) {
    s.PHASOR_CONVENTION = word == "RMS" ? 1 : 0;
  } else {
    assignInt(o, at, "PHASOR_CONVENTION", s.PHASOR_CONVENTION);
  }
  // Each spelling given is judged on its own value, so a meaningless one is
  // refused even where another spelling overrides it.
  io::refuseBelowDeclaredLeast(o, at, *io::settings::declaredBlock(at));
  // The bounds are passed as the fields stand after reading, so one that was not given enters with
  // the value the group already held.
  refuseBoundsCrossed(o, at, "MIN_PEAK_FREQUENCY", s.MIN_PEAK_FREQUENCY, "MAX_PEAK_FREQUENCY", s.MAX_PEAK_FREQUENCY,
                      "the peak search would have no frequency to search");
  warnBelowFloor(o, at, "NUM_PEAKS", s.NUM_PEAKS);
  warnBelowFloor(o, at, "MAX_ORDER", s.MAX_ORDER);
}

}  // namespace

// Fills the six groups of the shared record one after the other; each reader touches its own group
// only.
void readJsonMotorNvhSettings(const Json::Value& boundaryConditions) {
  config::MOTOR_NVH_INPUT& input = conditions.motor_nvh_input;
  // The held warnings start empty, so what is given at the end comes from this reading and nothing
  // left by an earlier one.
  heldWarnings().clear();
  readToothForceMapping(boundaryConditions, input.tooth_force_mapping);
  readNodalForce(boundaryConditions, input.motor_nvh_nodal_force);
  readFrequencyResponse(boundaryConditions, input.motor_nvh_frequency_response);
  readOuterVelocity(boundaryConditions, input.motor_nvh_outer_velocity);
  readCircumferentialFft(boundaryConditions, input.motor_nvh_circumferential_fft);
  readAcousticRadiation(boundaryConditions, input.motor_nvh_acoustic_radiation);
  // Given once, after the last group, so this call has to stay behind all six readers.
  giveHeldWarnings();
}
