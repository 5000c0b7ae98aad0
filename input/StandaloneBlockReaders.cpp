/*
 * Reads five numbered blocks of the held JSON document, one per call, and refuses numbers outside
 * their range. A reader resets its own fields of the shared scratch values to their defaults, then
 * a CheckedBlock looks the block up, takes its keys over those defaults and echoes what it
 * accepted into validJson. Four of the readers pass one or two results on to conditions. Without a
 * held document a reader returns true and changes nothing, so true does not mean that a block was
 * read. The readers share no fields and can be called in any order.
 */
#include "input/StandaloneBlockReaders.h"

#include <cmath>
#include <string>

#include "core/config/Conditions.h"
#include "input/ExpressionEvaluator.h"
#include "input/InputDocument.h"
#include "input/JsonConversion.h"
#include "input/JsonFieldReaders.h"
#include "input/JsonFileType.h"
#include "input/JsonInputErrors.h"
#include "input/SettingsDeclaration.h"

using io::json_fields::member;

namespace {

// Shared by the readers, each of which resets only the fields of its own block, so reading one
// block leaves the results of the others in place.
StandaloneBlockValues values;

// One block of the held document being read, with its echo.
class CheckedBlock {
 public:
  explicit CheckedBlock(const char* name) : name(name), block(member(inputJson, name)) {}

  bool present() const { return block != nullptr; }
  // Dereferences the lookup result, so present() must have been true; the same holds for real()
  // and integer().
  const Json::Value& value() const { return *block; }

  // A real key takes any number.
  template <class Accept>
  void real(const char* key, double& target, Accept accept) {
    const Json::Value* given = member(*block, key);
    // A missing key and one that is not a JSON number (a text, say) are treated alike: the default
    // stays and nothing is echoed.
    if (given == nullptr || !given->isNumeric()) return;
    const double number = given->asDouble();
    if (!accept(number)) errorJsonReader("in input json file.", key);
    target = number;
    echo(key, *given);
  }

  // An int key takes only a number of integral value. Returns whether it did.
  template <class Accept>
  bool integer(const char* key, int& target, Accept accept) {
    const Json::Value* given = member(*block, key);
    // isInt() goes by the value, not the spelling: 3.0 is taken as 3, while 2.5 or a number beyond
    // the int range returns false and leaves target alone.
    if (given == nullptr || !given->isInt()) return false;
    const int number = given->asInt();
    if (!accept(number)) errorJsonReader("in input json file.", key);
    target = number;
    echo(key, *given);
    return true;
  }

  // Indexing validJson creates the block's object on its first accepted key, so a block with no
  // accepted key leaves no trace there.
  void echo(const char* key, const Json::Value& value) { validJson[name][key] = value; }

 private:
  const char* name;
  const Json::Value* block;
};

bool atMost(int value, int limit) { return value <= limit; }

}  // namespace

// The reference is to the live scratch values: a later reading changes what an earlier caller sees
// through it.
const StandaloneBlockValues& standaloneBlockValues() { return values; }

bool _readBlock5_Convergence_Conditions() {
  if (!isInputJsonFile) return true;
  values.ICCG_CONV = 1e-6;
  values.ACCEL_FACTOR = 1.02;
  values.DIV_FACTOR = 10.0;
  values.DIV_ITERATIONS = 10;
  values.SOLVER = 0;
  values.MAX_ITERATIONS = 0;
  CheckedBlock block("5_Convergence_Conditions");
  if (!block.present()) {
    messageJsonReader(
        "No '5_Convergence_Conditions' key found in JSON. Use default parameters instead.\n");
  } else {
    // Both ends are excluded here, whereas ACCEL_FACTOR below may be exactly 0.
    block.real("ICCG_CONV", values.ICCG_CONV, [](double v) { return v > 0.0 && v < 1.0; });
    block.real("ACCEL_FACTOR", values.ACCEL_FACTOR, [](double v) { return v >= 0.0 && v < 10.0; });
    block.real("DIV_FACTOR", values.DIV_FACTOR, [](double v) { return v > 0.0; });
    block.integer("DIV_ITERATIONS", values.DIV_ITERATIONS, [](int v) { return v >= 3; });
    // The allowed codes come from the settings declaration, so a new solver code is added there
    // and not here. An undeclared key would throw std::logic_error.
    block.integer("SOLVER", values.SOLVER, [](int v) {
      return io::settings::takesValue(io::settings::declaredKey("5_Convergence_Conditions", "SOLVER"), v);
    });
    block.integer("MAX_ITERATIONS", values.MAX_ITERATIONS, [](int v) { return v >= 0; });
  }
  // Outside the else branch on purpose: a document without the block still puts the defaults 1e-6
  // and 0 into conditions.
  conditions.ICCG_CONV = values.ICCG_CONV;
  conditions.MAX_ITERATIONS = values.MAX_ITERATIONS;
  return true;
}

bool _readBlock6_Gaussian_Integral_Point() {
  if (!isInputJsonFile) return true;
  values.POINTS_IN_1D = 3;
  values.POINT_IN_TRIANGLE = 7;
  values.ELEMENT_ORDER = 1;
  CheckedBlock block("6_Gaussian_Integral_Point");
  if (!block.present()) {
    messageJsonReader(
        "No '6_Gaussian_Integral_Point' key found in JSON. Use default parameters instead.\n");
  } else {
    // The range has a gap: 10 and 12 are accepted, 11 is refused.
    block.integer("POINTS_IN_1D", values.POINTS_IN_1D,
                  [](int v) { return (v >= 1 && v <= 10) || v == 12; });
    block.integer("POINT_IN_TRIANGLE", values.POINT_IN_TRIANGLE, [](int v) {
      return v == -3 || v == 1 || v == 3 || v == 4 || v == 6 || v == 7 || v == 12;
    });
    block.integer("ELEMENT_ORDER", values.ELEMENT_ORDER, [](int v) {
      return io::settings::takesValue(io::settings::declaredKey("6_Gaussian_Integral_Point", "ELEMENT_ORDER"), v);
    });
    // Must follow the reading of ELEMENT_ORDER, which it overrides: order 1 with a conversion
    // switch of 1 ends as order 2, and the second echo makes validJson show 2 as well.
    if (const Json::Value* convert = member(block.value(), "CONVERT_TO_SECOND_ORDER")) {
      block.echo("CONVERT_TO_SECOND_ORDER", *convert);
      if (_json_to_int(*convert, 0, "6_Gaussian_Integral_Point/CONVERT_TO_SECOND_ORDER") != 0) {
        values.ELEMENT_ORDER = 2;
        block.echo("ELEMENT_ORDER", Json::Value(values.ELEMENT_ORDER));
      }
    }
  }
  conditions.ELEMENT_ORDER = values.ELEMENT_ORDER;
  return true;
}

bool _readBlock10_2_Output_Files() {
  if (!isInputJsonFile) return true;
  values.POST_DATA_FILE = io::NONE;
  values.ELEM_OUT = 1;
  values.NODE_OUT = 1;
  values.AVERAGE = 0;
  values.WIDE = 0;
  values.SUF_OPTION = 0;
  values.POST_COORDINATE = 0;
  CheckedBlock block("10_2_Output_Files");
  if (!block.present()) {
    messageJsonReader("No '10_2_Output_Files' key found in JSON. Use default parameters instead.");
  } else {
    std::string detail;
    // Once the block is present this key is required. A false return is reported as a missing key,
    // a filled detail as a value that was found but not allowed.
    if (!_try_parse_file_type(block.value(), "POST_DATA_FILE", values.POST_DATA_FILE,
                              _is_allowed_post_data, detail)) {
      errorJsonReader("No POST_DATA_FILE key found.", block.value());
    }
    if (!detail.empty()) {
      errorJsonReader("Invalid POST_DATA_FILE. " + detail +
                          " Allowed examples: NONE, MORVIK, HYPERVIEW, JSON, GMSH, HDF5, GiD, "
                          "ORMEL_CSV (some formats may be restricted for post).",
                      block.value());
    }
    block.echo("POST_DATA_FILE", block.value()["POST_DATA_FILE"]);
    block.integer("ELEM_OUT", values.ELEM_OUT, [](int v) { return atMost(v, 1); });
    block.integer("NODE_OUT", values.NODE_OUT, [](int v) { return atMost(v, 1); });
    block.integer("AVERAGE", values.AVERAGE, [](int v) { return v >= -1 && v <= 1; });
    block.integer("WIDE", values.WIDE, [](int v) { return atMost(v, 2); });
    block.integer("SUF_OPTION", values.SUF_OPTION, [](int v) { return atMost(v, 1); });
    block.integer("POST_COORDINATE", values.POST_COORDINATE, [](int v) { return v >= 0; });
  }
  conditions.POST_DATA_FILE = values.POST_DATA_FILE;
  return true;
}

bool _readBlock12_Geometry() {
  if (!isInputJsonFile) return true;
  values.GEOMETRY = 0;
  values.DELTA_Z_THETA = 0.0;
  CheckedBlock block("12_Geometry");
  if (!block.present()) errorJsonDocument("No '12_Geometry' key found in JSON.", inputJson, nullptr);
  // integer() refuses an out-of-range code itself, so false here means that GEOMETRY is missing or
  // not an integer.
  if (!block.integer("GEOMETRY", values.GEOMETRY, [](int v) { return atMost(v, 4); })) {
    errorJsonReader("No GEOMETRY keys found.", block.value());
  }
  // Read after GEOMETRY because the code decides what the number means: for 0 it is stored as the
  // thickness, for 1 an angle of 90 becomes about 1.5708. The echo keeps the number as given.
  // Without this key conditions.geometry_thickness is not touched.
  if (const Json::Value* delta = member(block.value(), "DELTA_Z_THETA")) {
    const double value = _json_to_double(*delta, 0.0, "12_Geometry/DELTA_Z_THETA");
    // Written as a negated comparison so that NaN is refused along with negative numbers.
    if (!(value >= 0.0)) errorJsonReader("in input json file.", "DELTA_Z_THETA");
    block.echo("DELTA_Z_THETA", *delta);
    values.DELTA_Z_THETA = value;
    if (values.GEOMETRY == 0) conditions.geometry_thickness = value;
    // An axisymmetric sector angle is given in degrees.
    if (values.GEOMETRY == 1) values.DELTA_Z_THETA = value * std::acos(-1.0) / 180.0;
  }
  return true;
}

bool _readBlock00_Sample() {
  if (!isInputJsonFile) return true;
  values.SAMPLE1 = 0;
  values.SAMPLE2 = 0;
  CheckedBlock block("00_Sample");
  if (!block.present()) return true;
  // SAMPLE1 is required once the block is there, while SAMPLE2 may be left out and stays 0.
  if (!block.integer("SAMPLE1", values.SAMPLE1, [](int v) { return atMost(v, 1); })) {
    errorJsonReader("No SAMPLE1 keys found.", block.value());
  }
  block.integer("SAMPLE2", values.SAMPLE2, [](int v) { return atMost(v, 1); });
  return true;
}
