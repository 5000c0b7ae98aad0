// The declared settings against the input reference and the record: every
// declared block has a table in docs/input_reference.md that lists each of
// its keys, and only those, with the declared type (kind and domain or
// values) and default; the defaults are the record's own.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/config/Conditions.h"
#include "core/config/ThermalAnalysisSpecs.h"
#include "input/DeclaredDomains.h"
#include "input/SettingsDeclaration.h"

namespace {

using io::settings::Block;
using io::settings::Key;

// A file that can't be opened gives an empty list rather than an error, so the tests that call
// this must assert on what they found: one requires more than 500 lines, the other exactly ten
// element types. Without those guards a missing reference would leave their loops with nothing to
// check.
std::vector<std::string> referenceLines() {
  std::ifstream in(std::string(VELOSTRA_SOURCE_DIR) + "/docs/input_reference.md");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Strips only spaces, from both ends. A cell of nothing but spaces becomes "", which needs its own
// return because there is no first character to cut from.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Splits one table row into trimmed cells with their backquotes kept, so "| `a|b` | int |" gives
// "`a|b`" and "int". The row must begin and end with a bar, since its first and last characters
// are skipped unread.
std::vector<std::string> cellsOf(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  // The outer bars bound the row; a bar inside backquotes is text.
  bool quoted = false;
  // Written as i + 1 < size, not i < size - 1, because the size is unsigned: for an empty row the
  // subtraction would wrap round to a huge bound.
  for (std::size_t i = 1; i + 1 < row.size(); ++i) {
    const char c = row[i];
    if (c == '`') quoted = !quoted;
    if (c == '|' && !quoted) {
      cells.push_back(trimmed(cell));
      cell.clear();
    } else {
      cell += c;
    }
  }
  // The last cell has no bar after it inside the loop's range, so it is still pending here and
  // must be added by hand. Even an empty row therefore yields one cell, "".
  cells.push_back(trimmed(cell));
  return cells;
}

// Text with n separators gives n + 1 parts, empty ones included, and text without a separator
// comes back whole as the one part. The separator must not be empty, as the search would then
// never advance.
std::vector<std::string> split(const std::string& text, const std::string& by) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  for (std::size_t next; (next = text.find(by, at)) != std::string::npos; at = next + by.size())
    parts.push_back(text.substr(at, next - at));
  parts.push_back(text.substr(at));
  return parts;
}

// What a table row says of one key, as the raw text of its cells. Backquotes and units stay in,
// because the tests compare these strings for equality with the type and default of the declared
// key.
struct Documented {
  std::string type;
  std::string byDefault;
};

// The keys of the first table after the first heading that names the block:
// the backquoted names of a row's first cell, those in parentheses being
// other spellings of the name before them, with the same type and default.
// A row of several keys gives them one type and, when its default cell has
// as many parts as keys (", " between them), one default each.
std::map<std::string, Documented> documentedKeys(const std::vector<std::string>& lines, const std::string& name) {
  std::map<std::string, Documented> keys;
  std::size_t at = 0;
  // A heading that names it, or a line that introduces it ("`NAME`:", "`NAME` (...):").
  const auto introduces = [&name](const std::string& line) {
    // Both backquotes are part of the match, so a line about a longer name that merely begins with
    // this one doesn't count. The final colon tells an introducing line from a paragraph that
    // happens to open with the name.
    return line.rfind("`" + name + "`", 0) == 0 && !line.empty() && line.back() == ':';
  };
  // A heading of any level counts, with the backquoted name anywhere in it, and the first match
  // wins. An earlier heading that mentions the block would therefore take the place of its real
  // section.
  while (at < lines.size() && !(lines[at].rfind("#", 0) == 0 && lines[at].find("`" + name + "`") != std::string::npos) &&
         !introduces(lines[at]))
    ++at;
  // An empty map is the answer for a block the reference doesn't introduce. The caller then
  // reports each key it expects in the table as missing, so nothing needs to fail here.
  if (at == lines.size()) return keys;
  // Steps past the introducing line, which may itself start with "#" and would stop the search for
  // the table at once.
  ++at;
  while (at < lines.size() && lines[at].rfind("|", 0) != 0 && lines[at].rfind("#", 0) != 0) ++at;
  // A new heading before any table row means this section has no table. Going on would credit the
  // next section's table to this block.
  if (at == lines.size() || lines[at].rfind("#", 0) == 0) return keys;
  const std::vector<std::string> header = cellsOf(lines[at]);
  // Column 0 holds the key names, so 0 can stand for "not found" in both indices. The checks below
  // are EXPECT and not ASSERT because a fatal assertion can't be used in a function that returns a
  // value.
  std::size_t typeColumn = 0, defaultColumn = 0;
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i] == "Type") typeColumn = i;
    if (header[i] == "Default") defaultColumn = i;
  }
  EXPECT_GT(typeColumn, 0u) << name;
  EXPECT_GT(defaultColumn, 0u) << name;
  // The step of 2 passes the header row and the dashed row below it. The table ends at the first
  // line that doesn't start with a bar.
  for (at += 2; at < lines.size() && lines[at].rfind("|", 0) == 0; ++at) {
    const std::vector<std::string> cells = cellsOf(lines[at]);
    // A row too short to reach both columns is reported with its text and skipped, which keeps the
    // cell lookups below within range.
    if (cells.size() <= std::max(typeColumn, defaultColumn)) {
      ADD_FAILURE() << lines[at];
      continue;
    }
    std::vector<std::vector<std::string>> rowKeys;  // each key with its other spellings
    // Tracks whether the scan is inside parentheses, which is what tells another spelling from a
    // new key. The cell "`VMAT_ID` (`MAT_ID`), `TIME_ID`" gives {VMAT_ID, MAT_ID} and {TIME_ID}.
    int depth = 0;
    const std::string& first = cells[0];
    for (std::size_t i = 0; i < first.size(); ++i) {
      if (first[i] == '(') ++depth;
      if (first[i] == ')') --depth;
      if (first[i] != '`') continue;
      // Relies on the backquotes of the cell coming in pairs: each opening one is matched with the
      // next one after it.
      const std::size_t end = first.find('`', i + 1);
      const std::string keyName = first.substr(i + 1, end - i - 1);
      // A name in parentheses with no key before it starts a key of its own, since there is no
      // group yet to append it to.
      if (depth == 0 || rowKeys.empty())
        rowKeys.push_back({keyName});
      else
        rowKeys.back().push_back(keyName);
      // Moves to the closing backquote, and the loop's own increment then passes it. Otherwise it
      // would be taken for the opening of another name.
      i = end;
    }
    const std::vector<std::string> defaults = split(cells[defaultColumn], ", ");
    for (std::size_t k = 0; k < rowKeys.size(); ++k) {
      // Two keys with the default cell "0, 1" get 0 and 1, while two keys with "0" both get 0. A
      // single key whose default is "a, b" keeps the whole cell, because two parts don't match one
      // key. Other spellings don't count as keys here.
      const std::string byDefault = defaults.size() == rowKeys.size() ? defaults[k] : cells[defaultColumn];
      for (const std::string& keyName : rowKeys[k]) {
        // A repeated name is reported but not fatal; the later row then replaces the earlier one
        // in the map.
        EXPECT_EQ(keys.count(keyName), 0u) << name << ": " << keyName << " in two rows";
        keys[keyName] = {cells[typeColumn], byDefault};
      }
    }
  }
  return keys;
}

// Compares in both directions: each declared name is looked up in the table, and each table name
// must afterwards be among the declared ones. Types and defaults are compared as exact text, so a
// change of wording on one side must be made on the other too.
TEST(SettingsDeclaration, EveryDeclaredBlockIsTheReferenceTable) {
  const std::vector<std::string> lines = referenceLines();
  // Fatal, because an unread or truncated reference would otherwise produce a failure for nearly
  // every key instead of one clear cause.
  ASSERT_GT(lines.size(), 500u);
  ASSERT_GE(io::settings::declaredBlocks().size(), 18u);
  for (const Block& block : io::settings::declaredBlocks()) {
    // A block found by its path is introduced by the last names of its path.
    const std::map<std::string, Documented> documented = documentedKeys(lines, block.title());
    std::set<std::string> declared;
    for (const Key& key : block.keys) {
      // A key with its own section must stay out of the block's table, and its name is not added
      // to the declared set. It must instead be the subject of a heading, the first cell of a row
      // in another table, or the start of a paragraph anywhere in the reference.
      if (key.ownSection) {
        EXPECT_EQ(documented.count(key.name), 0u) << block.path << "/" << key.name;
        bool described = false;
        for (const std::string& line : lines)
          described = described || (line.rfind("#", 0) == 0 && line.find("`" + key.name + "`") != std::string::npos) ||
                      line.rfind("| `" + key.name + "`", 0) == 0 || line.rfind("`" + key.name + "`", 0) == 0;
        EXPECT_TRUE(described) << block.path << "/" << key.name << " has no section, row or paragraph of its own";
        continue;
      }
      // The name and each alias has its row or stands beside the name;
      // the upper-case spellings of a block read so are said once in prose.
      std::vector<std::string> names{key.name};
      names.insert(names.end(), key.aliases.begin(), key.aliases.end());
      for (const std::string& name : names) {
        declared.insert(name);
        const auto found = documented.find(name);
        // The continue matters: past this point the iterator is dereferenced for the type and
        // default. The name is already in the declared set, so it is reported only once.
        if (found == documented.end()) {
          ADD_FAILURE() << block.path << "/" << name << " is not in the reference's table";
          continue;
        }
        EXPECT_EQ(found->second.type, key.type) << block.path << "/" << name;
        EXPECT_EQ(found->second.byDefault, key.byDefault) << block.path << "/" << name;
      }
    }
    // The reverse check, which catches a row left in the reference after its key was renamed or
    // dropped from the declaration.
    for (const auto& [name, row] : documented)
      EXPECT_EQ(declared.count(name), 1u) << block.path << "/" << name << " is documented but not declared";
  }
}

// The type names the kinds a key takes, and a code that refuses other
// numbers lists its values ("int 0/1/2").
TEST(SettingsDeclaration, EachTypeNamesItsKindsAndValues) {
  using namespace io::settings;
  // The kinds are bit flags that can be combined, so the order of the branches below matters. Text
  // goes first because such a key may also take an integer, and the pair of array and object goes
  // before either alone.
  for (const Block& block : declaredBlocks()) {
    for (const Key& key : block.keys) {
      const std::string where = block.path + "/" + key.name;
      const std::string& type = key.type;
      if (key.kinds & kText) {
        EXPECT_EQ(type.rfind("text", 0) == 0 || type.rfind("int or text", 0) == 0, true) << where;
      } else if ((key.kinds & kArray) && (key.kinds & kObject)) {
        EXPECT_EQ(type, "object or array") << where;
      } else if (key.kinds & kArray) {
        EXPECT_TRUE(type.rfind("array", 0) == 0 || type.rfind("[", 0) == 0) << where;
      } else if (key.kinds & kObject) {
        EXPECT_EQ(type, "object") << where;
      } else if (key.kinds == kSwitch) {
        EXPECT_EQ(type, "bool") << where;
      } else if (key.kinds & (kInteger | kJsonNumber)) {
        EXPECT_EQ(type.rfind("int", 0), 0u) << where;
        // An integer key may be tied to an integer member of the record or to none at all, but not
        // to a real one. The last branch holds the mirror rule for real keys.
        EXPECT_EQ(key.intMember == nullptr || key.realMember == nullptr, true) << where;
        EXPECT_EQ(key.realMember, nullptr) << where;
      } else {
        // Whatever reaches this branch must be a plain number with no other flag, so a newly added
        // kind fails here until it gets a branch of its own.
        EXPECT_EQ(key.kinds, static_cast<unsigned>(kNumber)) << where;
        EXPECT_EQ(type.rfind("real", 0), 0u) << where;
        EXPECT_EQ(key.intMember, nullptr) << where;
      }
      if (!key.values.empty() && key.outside == Outside::kRefused) {
        std::string listed = "int ";
        // Builds the expected text from the declared values in their declared order: 0, 1 and 2
        // give "int 0/1/2". Reordering the values therefore means changing the type text as well.
        for (std::size_t i = 0; i < key.values.size(); ++i) listed += (i ? "/" : "") + std::to_string(key.values[i]);
        EXPECT_EQ(type, listed) << where;
      }
      // True only when a digit directly follows "int ". Thus "int 0/1/2" lists values, while "int,
      // 4 or more" and "int or text" don't. The length test comes first to keep the index valid.
      const bool listsValues = type.rfind("int ", 0) == 0 && type.size() > 4 && std::isdigit(type[4]);
      // The converse of the check above: a type may list values only if other values are refused.
      // A key that merely knows some values must not suggest that it rejects the rest.
      if (key.values.empty() || key.outside != Outside::kRefused) {
        EXPECT_FALSE(listsValues) << where << ": lists values it does not refuse others of";
      }
    }
  }
}

// A declared default is the value a fresh record holds.
TEST(SettingsDeclaration, DefaultsAreTheRecordsOwn) {
  const io::settings::Params fresh;
  int members = 0;
  for (const Block& block : io::settings::declaredBlocks()) {
    for (const Key& key : block.keys) {
      // Only keys tied to a member of the run's record can be compared here. The defaults of
      // blocks with records of their own are covered by later tests.
      if (key.intMember == nullptr && key.realMember == nullptr) continue;
      ++members;
      const std::string where = block.path + "/" + key.name;
      char* end = nullptr;
      const double byDefault = std::strtod(key.byDefault.c_str(), &end);
      // The whole default must be consumed as a number, so text after it, such as a unit, fails
      // here. The block tests below are looser and read only the leading number.
      ASSERT_EQ(*end, '\0') << where << ": " << key.byDefault;
      // The members are reached through pointers to members, so the declaration itself decides
      // which field is compared. An integer field widens to double, and the equality that follows
      // is exact, without a tolerance.
      const double held = key.intMember != nullptr ? fresh.*key.intMember : fresh.*key.realMember;
      EXPECT_EQ(held, byDefault) << where;
    }
  }
  // Keeps the test from passing emptily if keys lose their link to the record. The counters in the
  // next two tests serve the same end.
  EXPECT_GT(members, 40);
}

// A number refused below its least says so in its type, as the reference
// gives it ("real, m, 0 or more"), and gives its reason.
TEST(SettingsDeclaration, TheLeastOfANumberIsInItsType) {
  using namespace io::settings;
  // Has no entry for the case without a least, which the loop skips before looking anything up. A
  // new kind of least makes at() throw until its phrase is added here.
  const std::map<Least, std::string> phrase = {
      {Least::kZero, "0 or more"}, {Least::kAboveZero, "above 0"}, {Least::kOne, "1 or more"}};
  int keys = 0;
  for (const Block& block : declaredBlocks()) {
    for (const Key& key : block.keys) {
      if (key.least == Least::kAny) continue;
      ++keys;
      const std::string& said = phrase.at(key.least);
      // An "ends with" test: "real, m, 0 or more" passes for a least of zero. The size is compared
      // first so that the unsigned subtraction can't wrap for a type shorter than the phrase.
      EXPECT_EQ(key.type.size() >= said.size() && key.type.compare(key.type.size() - said.size(), said.size(), said) == 0,
                true)
          << block.path << "/" << key.name << ": " << key.type;
      EXPECT_FALSE(key.leastReason.empty()) << block.path << "/" << key.name;
      // A least of one makes sense only for counts and ids, so such a key must take integers.
      if (key.least == Least::kOne) {
        EXPECT_NE(key.kinds & kInteger, 0u) << block.path << "/" << key.name;
      }
    }
  }
  EXPECT_GE(keys, 20);
}

// A count raised to its floor names that floor in its type ("int, 4 or
// more") as a refused least does, and the warning says what the floor
// stands for; a bound below its floor bounds nothing, so its type names no
// least.
TEST(SettingsDeclaration, TheFloorOfACountIsInItsType) {
  using namespace io::settings;
  int raised = 0, unbounded = 0;
  for (const Block& block : declaredBlocks()) {
    for (const Key& key : block.keys) {
      const std::string where = block.path + "/" + key.name;
      if (key.floor == Floor::kNone) continue;
      // A key has either a floor or a least, not both: a value under a least is refused, whereas
      // one under a floor is still accepted.
      EXPECT_EQ(key.least, Least::kAny) << where;
      EXPECT_NE(key.kinds & kInteger, 0u) << where;
      EXPECT_FALSE(key.floorMeaning.empty()) << where;
      if (key.floor == Floor::kRaised) {
        ++raised;
        EXPECT_EQ(key.type, "int, " + std::to_string(key.floorValue) + " or more") << where;
        // The default lies at or above the floor.
        EXPECT_GE(std::strtod(key.byDefault.c_str(), nullptr), key.floorValue) << where;
      } else {
        ++unbounded;
        EXPECT_EQ(key.type, "int") << where;
      }
    }
  }
  EXPECT_GE(raised, 8);
  EXPECT_GE(unbounded, 1);
}

// Below the floor a count takes the floor and a bound none; at or above it
// each keeps its value, and a key without a floor keeps any.
TEST(SettingsDeclaration, BelowTheDeclaredFloor) {
  // Shows the two kinds of floor side by side. For the sample count, 3 is below the floor and
  // becomes 4; for the order bound, -1 is also below the floor but comes back unchanged, so a
  // caller must ask whether it is below and not rely on the raised value.
  const std::string bc = "13_Boundary_Conditions/";
  const io::settings::Key& samples =
      io::settings::declaredKey(bc + "MOTOR_NVH_CIRCUMFERENTIAL_FFT", "NUM_ANGLE_SAMPLES");
  EXPECT_EQ(io::raisedToDeclaredFloor(samples, 3), 4);
  // The smallest int, written as a subtraction because 2147483648 doesn't fit an int literal. It
  // checks that the raise holds at the very end of the range.
  EXPECT_EQ(io::raisedToDeclaredFloor(samples, -2147483647 - 1), 4);
  EXPECT_EQ(io::raisedToDeclaredFloor(samples, 4), 4);
  EXPECT_EQ(io::raisedToDeclaredFloor(samples, 5), 5);
  EXPECT_TRUE(io::belowDeclaredFloor(samples, 3));
  EXPECT_FALSE(io::belowDeclaredFloor(samples, 4));
  const io::settings::Key& bound = io::settings::declaredKey(bc + "MOTOR_NVH_ACOUSTIC_RADIATION", "MAX_ORDER");
  EXPECT_TRUE(io::belowDeclaredFloor(bound, -1));
  EXPECT_FALSE(io::belowDeclaredFloor(bound, 0));
  EXPECT_EQ(io::raisedToDeclaredFloor(bound, -1), -1);
  const io::settings::Key& plain = io::settings::declaredKey(bc + "MOTOR_NVH_NODAL_FORCE", "FFT_SAMPLES_PER_PERIOD");
  EXPECT_FALSE(io::belowDeclaredFloor(plain, -5));
  EXPECT_EQ(io::raisedToDeclaredFloor(plain, -5), -5);
}

// The declared defaults of the structural, vibration, volume heat and
// bulk-data blocks are the values a fresh record of each holds, which their
// readers keep for a key not given (a number followed by words reads as that
// number; a block not declared at the top of the document is one of
// 13_Boundary_Conditions).
TEST(SettingsDeclaration, BlockDefaultsAreTheRecordsOwn) {
  const config::MOTOR_NVH_ACOUSTIC_RADIATION radiation;
  const config::MOTOR_NVH_FREQUENCY_RESPONSE response;
  const config::TOOTH_FORCE_MAPPING teeth;
  const config::THERMAL_VOLUME_HEAT_SOURCE heat;
  const config::BDF_IMPORT_INPUT bdf;
  const config::STRUCTURAL_RADIAL_SUPPORT_BC radial;
  const config::STRUCTURAL_2D plane;
  const config::STRUCTURAL_MODAL modal;
  const config::STRUCTURAL_BOUNDARY_CONDITION held;
  const config::STRUCTURAL_NODAL_LOAD load;
  const config::STRUCTURAL_SURFACE_PRESSURE pressure;
  const config::STRUCTURAL_SURFACE_TRACTION traction;
  const std::string bc = "13_Boundary_Conditions/";
  // Holds every value as a double so that switches, counts and reals share one table. Two
  // spellings of a setting, such as RADIUS and OUTER_RADIUS, are both compared with the same
  // member, so their declared defaults can't drift apart.
  const std::vector<std::tuple<std::string, std::string, double>> fresh = {
      {"STRUCTURAL_RADIAL_SUPPORT_BC", "ENABLED", radial.ENABLED},
      {"STRUCTURAL_RADIAL_SUPPORT_BC", "AUTO_DETECT", radial.AUTO_DETECT},
      {"STRUCTURAL_RADIAL_SUPPORT_BC", "SIDE", radial.SIDE},
      {"STRUCTURAL_RADIAL_SUPPORT_BC", "EXCLUDE_CYCLIC_SECTOR_NODES", radial.EXCLUDE_CYCLIC_SECTOR_NODES},
      {"STRUCTURAL_RADIAL_SUPPORT_BC", "FIX_RADIAL", radial.FIX_RADIAL},
      {"STRUCTURAL_RADIAL_SUPPORT_BC", "FIX_TANGENTIAL", radial.FIX_TANGENTIAL},
      {"STRUCTURAL_RADIAL_SUPPORT_BC", "FIX_UZ", radial.FIX_UZ},
      {"STRUCTURAL_RADIAL_SUPPORT_BC", "RADIAL_VALUE", radial.RADIAL_VALUE},
      {"STRUCTURAL_RADIAL_SUPPORT_BC", "TANGENTIAL_VALUE", radial.TANGENTIAL_VALUE},
      {"STRUCTURAL_RADIAL_SUPPORT_BC", "UZ", radial.UZ},
      {"STRUCTURAL_RADIAL_SUPPORT_BC", "MIN_RADIUS", radial.MIN_RADIUS},
      {"STRUCTURAL_RADIAL_SUPPORT_BC", "TARGET_RADIUS", radial.TARGET_RADIUS},
      {"STRUCTURAL_RADIAL_SUPPORT_BC", "RADIUS_TOLERANCE_ABS", radial.RADIUS_TOLERANCE_ABS},
      {"STRUCTURAL_RADIAL_SUPPORT_BC", "RADIUS_TOLERANCE_REL", radial.RADIUS_TOLERANCE_REL},
      {"STRUCTURAL_RADIAL_SUPPORT_BC", "PENALTY_STIFFNESS", radial.PENALTY_STIFFNESS},
      {"STRUCTURAL_DISPLACEMENT_BC", "FIX_UX", held.FIX_UX},
      {"STRUCTURAL_DISPLACEMENT_BC", "UX", held.UX},
      {"STRUCTURAL_NODAL_LOADS", "FX", load.FX},
      {"STRUCTURAL_SURFACE_TRACTIONS", "TX", traction.TX},
      {"STRUCTURAL_SURFACE_PRESSURES", "PRESSURE", pressure.PRESSURE},
      {"STRUCTURAL_2D", "ENABLED", plane.ENABLED},
      {"STRUCTURAL_2D", "PLANE_STRESS", plane.PLANE_STRESS},
      {"STRUCTURAL_2D", "THICKNESS", plane.THICKNESS},
      {"STRUCTURAL_MODAL", "ENABLED", modal.ENABLED},
      {"STRUCTURAL_MODAL", "NUM_MODES", modal.NUM_MODES},
      {"STRUCTURAL_MODAL", "MASS_MATRIX_LUMPED", modal.MASS_MATRIX},
      {"STRUCTURAL_MODAL", "MASS_NORMALIZE", modal.MASS_NORMALIZE},
      {"STRUCTURAL_MODAL", "REMOVE_RIGID_BODY_MODES", modal.REMOVE_RIGID_BODY_MODES},
      {"STRUCTURAL_MODAL", "MAX_ITERATIONS", modal.MAX_ITERATIONS},
      {"STRUCTURAL_MODAL", "MIN_FREQUENCY", modal.MIN_FREQUENCY},
      {"STRUCTURAL_MODAL", "MAX_FREQUENCY", modal.MAX_FREQUENCY},
      {"STRUCTURAL_MODAL", "RIGID_BODY_FREQUENCY_THRESHOLD", modal.RIGID_BODY_FREQUENCY_THRESHOLD},
      {"STRUCTURAL_MODAL", "TOLERANCE", modal.TOLERANCE},
      {"STRUCTURAL_MODAL", "SPECTRAL_SHIFT", modal.SPECTRAL_SHIFT},
      {"MOTOR_NVH_ACOUSTIC_RADIATION", "ENABLED", radiation.ENABLED},
      {"MOTOR_NVH_ACOUSTIC_RADIATION", "RADIUS", radiation.RADIUS},
      {"MOTOR_NVH_ACOUSTIC_RADIATION", "OUTER_RADIUS", radiation.RADIUS},
      {"MOTOR_NVH_ACOUSTIC_RADIATION", "AXIAL_LENGTH", radiation.AXIAL_LENGTH},
      {"MOTOR_NVH_ACOUSTIC_RADIATION", "LENGTH", radiation.AXIAL_LENGTH},
      {"MOTOR_NVH_ACOUSTIC_RADIATION", "AIR_DENSITY", radiation.AIR_DENSITY},
      {"MOTOR_NVH_ACOUSTIC_RADIATION", "SOUND_SPEED", radiation.SOUND_SPEED},
      {"MOTOR_NVH_ACOUSTIC_RADIATION", "REFERENCE_POWER", radiation.REFERENCE_POWER},
      {"MOTOR_NVH_ACOUSTIC_RADIATION", "USE_A_WEIGHTING", radiation.USE_A_WEIGHTING},
      {"MOTOR_NVH_ACOUSTIC_RADIATION", "A_WEIGHTING", radiation.USE_A_WEIGHTING},
      {"MOTOR_NVH_ACOUSTIC_RADIATION", "PHASOR_CONVENTION", radiation.PHASOR_CONVENTION},
      {"MOTOR_NVH_ACOUSTIC_RADIATION", "MAX_ORDER", radiation.MAX_ORDER},
      {"MOTOR_NVH_ACOUSTIC_RADIATION", "NUM_PEAKS", radiation.NUM_PEAKS},
      {"MOTOR_NVH_ACOUSTIC_RADIATION", "MIN_PEAK_FREQUENCY", radiation.MIN_PEAK_FREQUENCY},
      {"MOTOR_NVH_ACOUSTIC_RADIATION", "MAX_PEAK_FREQUENCY", radiation.MAX_PEAK_FREQUENCY},
      {"MOTOR_NVH_FREQUENCY_RESPONSE", "ENABLED", response.ENABLED},
      {"MOTOR_NVH_FREQUENCY_RESPONSE", "DAMPING_RATIO", response.DAMPING_RATIO},
      {"MOTOR_NVH_FREQUENCY_RESPONSE", "ZETA", response.DAMPING_RATIO},
      {"MOTOR_NVH_FREQUENCY_RESPONSE", "DAMPING_TYPE", response.DAMPING_TYPE},
      {"MOTOR_NVH_FREQUENCY_RESPONSE", "RAYLEIGH_ALPHA", response.RAYLEIGH_ALPHA},
      {"MOTOR_NVH_FREQUENCY_RESPONSE", "RAYLEIGH_BETA", response.RAYLEIGH_BETA},
      {"MOTOR_NVH_FREQUENCY_RESPONSE", "FREQUENCY_SOURCE", response.FREQUENCY_SOURCE},
      {"MOTOR_NVH_FREQUENCY_RESPONSE", "FREQUENCY_SCALE", response.FREQUENCY_SCALE},
      {"MOTOR_NVH_FREQUENCY_RESPONSE", "FREQUENCY_OFFSET", response.FREQUENCY_OFFSET},
      {"MOTOR_NVH_FREQUENCY_RESPONSE", "TOP_MODES", response.TOP_MODES},
      {"MOTOR_NVH_FREQUENCY_RESPONSE", "WRITE_REDUCED_RESPONSE", response.WRITE_REDUCED_RESPONSE},
      {"TOOTH_FORCE_MAPPING", "ENABLED", teeth.ENABLED},
      {"thermal_volume_heat_sources", "total_heat", heat.total_heat},
      {"thermal_volume_heat_sources", "qvol", heat.qvol},
      {"thermal_volume_heat_sources", "modeled_fraction", heat.modeled_fraction},
      {"thermal_volume_heat_sources", "modeled_length_ratio", heat.modeled_length_ratio},
      {"thermal_volume_heat_sources", "coil_fill_factor", heat.coil_fill_factor},
      {"thermal_volume_heat_sources", "frequency", heat.frequency},
      {"thermal_volume_heat_sources", "turns_per_slot", heat.turns_per_slot},
      {"thermal_volume_heat_sources", "slots", heat.slots},
      {"thermal_volume_heat_sources", "poles", heat.poles},
      {"bdf_import", "qvol_enabled", bdf.qvol_enabled},
      {"bdf_import", "QVOL_ENABLED", bdf.qvol_enabled},
  };
  for (const auto& [block, keyName, value] : fresh) {
    // The table gives bare block names. "bdf_import" is declared at the top and stays as it is,
    // while "STRUCTURAL_MODAL" isn't and becomes "13_Boundary_Conditions/STRUCTURAL_MODAL".
    const std::string path = io::settings::declaredBlock(block) != nullptr ? block : bc + block;
    std::string text = io::settings::declaredKey(path, keyName).byDefault;
    // The declaration writes negative defaults with the typographic minus sign, which strtod
    // doesn't know: it would stop at once and return 0. The sign takes several bytes, so its size,
    // not 1, is cut off before an ASCII "-" is put in front.
    const std::string minus = "\u2212";
    if (text.rfind(minus, 0) == 0) text = "-" + text.substr(minus.size());
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << block << "/" << keyName << ": " << text;
  }

  // The texts' defaults, backquoted in the declaration as in the reference.
  const std::vector<std::tuple<std::string, std::string, std::string>> texts = {
      {bc + "TOOTH_FORCE_MAPPING", "DISTRIBUTION", "`\"UNIFORM\"`"},
      {"thermal_volume_heat_sources", "distribution", "`" + heat.distribution + "`"},
      {"bdf_import", "material_source", "`" + bdf.material_source + "`"},
      {"bdf_import", "MATERIAL_SOURCE", "`" + bdf.material_source + "`"},
      {"bdf_import", "bdf_material_fallback", "`" + bdf.bdf_material_fallback + "`"},
      {"bdf_import", "BDF_MATERIAL_FALLBACK", "`" + bdf.bdf_material_fallback + "`"},
  };
  // Here the first column is already the full path, unlike in the table of numbers above, so no
  // prefix is added.
  for (const auto& [block, keyName, text] : texts)
    EXPECT_EQ(io::settings::declaredKey(block, keyName).byDefault, text) << block << "/" << keyName;
  // The record holds this choice as a number and not as a word, so it can't supply the text for
  // the table above and its code is checked separately.
  EXPECT_EQ(teeth.DISTRIBUTION, 0);  // UNIFORM
}

// The bulk-data mesh's format takes its declared words in any letter case,
// in both its spellings; a text without words takes any text.
TEST(SettingsDeclaration, AFormatTakesItsDeclaredWordsInAnyCase) {
  for (const char* spelling : {"format", "FORMAT"}) {
    const io::settings::Key& format = io::settings::declaredKey("mesh", spelling);
    for (const char* word : {"nastran_bdf", "NASTRAN_BDF", "Bdf", "nastran"})
      EXPECT_TRUE(io::declaredWord(format, word)) << word;
    // The words must match in full: neither a trailing space ("bdf "), nor a shortened word, nor
    // an empty text is accepted. Only the letter case is forgiven.
    for (const char* word : {"femap", "bdf ", "", "nastran_bd"}) EXPECT_FALSE(io::declaredWord(format, word)) << word;
  }
  EXPECT_TRUE(io::declaredWord(io::settings::declaredKey("mesh", "file"), "anything.bdf"));
}

// A key is required when its default says it has none.
TEST(SettingsDeclaration, RequiredKeysAreThoseWithoutADefault) {
  EXPECT_TRUE(io::declaredRequired(io::settings::declaredKey("18_Time_Function", "TIME_ID")));
  EXPECT_TRUE(io::declaredRequired(io::settings::declaredKey("18_Time_Function", "C0")));
  EXPECT_FALSE(io::declaredRequired(io::settings::declaredKey("thermal_volume_heat_sources", "mode")));
  EXPECT_FALSE(io::declaredRequired(io::settings::declaredKey("bdf_import", "bulk_sections")));
}

// Below the least: 0 or more takes 0, above 0 does not, 1 or more takes 1.
TEST(SettingsDeclaration, BelowTheDeclaredLeast) {
  using io::belowDeclaredLeast;
  // Each pair sits on both sides of a limit. 1e-300 passes for a density because "above 0" has no
  // tolerance, and C0 takes even -1e300: it is required, yet has no least.
  const io::settings::Key& boundary =
      io::settings::declaredKey("13_Boundary_Conditions/TOOTH_FORCE_MAPPING/TEETH", "BOUNDARY");
  EXPECT_FALSE(belowDeclaredLeast(boundary, 0));
  EXPECT_TRUE(belowDeclaredLeast(boundary, -1));
  const io::settings::Key& density =
      io::settings::declaredKey("13_Boundary_Conditions/MOTOR_NVH_ACOUSTIC_RADIATION", "AIR_DENSITY");
  EXPECT_TRUE(belowDeclaredLeast(density, 0.0));
  EXPECT_FALSE(belowDeclaredLeast(density, 1e-300));
  const io::settings::Key& id = io::settings::declaredKey("18_Time_Function", "TIME_ID");
  EXPECT_TRUE(belowDeclaredLeast(id, 0));
  EXPECT_FALSE(belowDeclaredLeast(id, 1));
  EXPECT_FALSE(belowDeclaredLeast(io::settings::declaredKey("18_Time_Function", "C0"), -1e300));
}

// A block read in upper case too tries each spelling right after its
// lower-case form, the aliases after the name; the holder's other names
// follow its own.
TEST(SettingsDeclaration, SpellingsComeInTheOrderRead) {
  using namespace io::settings;
  Block block;
  block.path = "thermal_network/x";
  Key key("nu", kNumber, "real", "0", "m");
  // The second alias is in upper case already. With upper-case reading on, its two forms coincide
  // and it must appear once, not twice, as the last entry of the longer list below shows.
  key.aliases = {"nusselt_number", "MAT_ID"};
  block.keys = {key};
  EXPECT_EQ(block.spellings(key), (std::vector<std::string>{"nu", "nusselt_number", "MAT_ID"}));
  block.upperCase = true;
  EXPECT_EQ(block.spellings(key), (std::vector<std::string>{"nu", "NU", "nusselt_number", "NUSSELT_NUMBER", "MAT_ID"}));
  block.otherNames = {"X"};
  // The block's own name is the last part of its path, "x" from "thermal_network/x".
  EXPECT_EQ(block.names(), (std::vector<std::string>{"x", "X"}));
}

// The defaults a reader takes from the declaration are read as written,
// and one of another form is refused, not read as 0.
TEST(SettingsDeclaration, DefaultsReadAsTheirReadersTakeThem) {
  using namespace io::settings;
  // Accepted forms are a bare number, a number followed by a note in parentheses, one backquoted
  // word, and "true" or "false". Words after a number without parentheses, an empty text, a choice
  // of two words and "1" for a switch throw logic_error, since they point to a mistake in the
  // declaration and not in the user's input.
  EXPECT_EQ(defaultNumber(Key("a", kNumber, "real", "1e-9", "m")), 1e-9);
  EXPECT_EQ(defaultWord(Key("a", kText, "text", "`h`", "m")), "h");
  EXPECT_TRUE(defaultSwitch(Key("a", kSwitch, "bool", "true", "m")));
  EXPECT_FALSE(defaultSwitch(Key("a", kSwitch, "bool", "false", "m")));
  EXPECT_EQ(defaultNumber(Key("a", kNumber, "real", "0 (no limit)", "m")), 0.0);
  EXPECT_THROW(defaultNumber(Key("a", kNumber, "real", "— (required)", "m")), std::logic_error);
  EXPECT_THROW(defaultNumber(Key("a", kNumber, "real", "0 when absent", "m")), std::logic_error);
  EXPECT_THROW(defaultNumber(Key("a", kNumber, "real", "", "m")), std::logic_error);
  EXPECT_THROW(defaultWord(Key("a", kText, "text", "`gap` / `surface`", "m")), std::logic_error);
  EXPECT_THROW(defaultSwitch(Key("a", kSwitch, "bool", "1", "m")), std::logic_error);
}

// The types that read each network element key are those whose row of the
// reference's table of types lists it; a key every type reads is in each.
TEST(SettingsDeclaration, EachElementTypeReadsTheKeysItsRowLists) {
  const std::vector<std::string> lines = referenceLines();
  std::map<std::string, std::set<std::string>> typesOf;  // key -> types whose row lists it
  std::set<std::string> types;
  // The scan waits for the header of the table of types, skips the dashed row, collects rows and
  // stops at the first line that isn't part of the table.
  bool inTable = false;
  for (const std::string& line : lines) {
    if (line.rfind("| `type` | Keys |", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    if (line.rfind("|", 0) != 0) break;
    if (line.rfind("|---", 0) == 0) continue;
    const std::vector<std::string> cells = cellsOf(line);
    ASSERT_GE(cells.size(), 2u) << line;
    // Collects every backquoted name of a cell, with no regard to parentheses, unlike the block
    // tables above. Several types in the first cell each get all the keys of the second.
    const auto quoted = [](const std::string& cell) {
      std::vector<std::string> names;
      for (std::size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', at + 1)) {
        const std::size_t end = cell.find('`', at + 1);
        names.push_back(cell.substr(at + 1, end - at - 1));
        at = end;
      }
      return names;
    };
    for (const std::string& type : quoted(cells[0])) {
      types.insert(type);
      for (const std::string& key : quoted(cells[1])) typesOf[key].insert(type);
    }
  }
  // Fatal, and also the guard for the case where the header text was changed and the table never
  // found. Adding an element type means raising this count.
  ASSERT_EQ(types.size(), 10u);
  for (const Key& key : io::settings::declaredBlock("thermal_network/elements")->keys) {
    if (key.name == "type" || key.name == "name") continue;
    // An empty list in the declaration means that every type reads the key, so it is expanded to
    // all the types found in the reference before comparing.
    const std::set<std::string> readers = key.forTypes.empty()
                                              ? types
                                              : std::set<std::string>(key.forTypes.begin(), key.forTypes.end());
    // Indexing creates an empty set for a key that no row lists, so the comparison fails with the
    // key's name instead of throwing.
    EXPECT_EQ(typesOf[key.name], readers) << key.name;
  }
}

// The network requests' declared defaults, which their reader takes, are
// the values a fresh record of each holds, so that a record built without
// the reader means what the reference says.
TEST(SettingsDeclaration, NetworkDefaultsAreTheRecordsOwn) {
  using io::settings::declaredKey;
  using io::settings::defaultNumber;
  const config::GapThermalCouplingSpec gap;
  const config::RotatingGapSettings rotating;
  const config::RotatingGapCorrelation law;
  const std::string couplings = "thermal_network/gap_thermal_couplings";
  const std::string rotatingGap = couplings + "/rotating_gap";
  const std::string correlation = rotatingGap + "/correlation";
  const std::vector<std::tuple<std::string, std::string, double>> numbers = {
      {couplings, "h", gap.h},
      {couplings, "k", gap.k},
      {couplings, "nu", gap.nu},
      {couplings, "air_thermal_conductivity", gap.air_thermal_conductivity},
      {couplings, "gap_thickness", gap.gap_thickness},
      {couplings, "area_resistance", gap.area_resistance},
      {couplings, "layer_thermal_conductivity", gap.layer_thermal_conductivity},
      {couplings, "layer_thickness", gap.layer_thickness},
      {rotatingGap, "gap_thickness", rotating.gap_thickness},
      {rotatingGap, "rotor_radius", rotating.rotor_radius},
      {rotatingGap, "axial_length", rotating.axial_length},
      {rotatingGap, "speed_rpm", rotating.speed_rpm},
      {rotatingGap, "air_thermal_conductivity", rotating.air_thermal_conductivity},
      {rotatingGap, "air_density", rotating.air_density},
      {rotatingGap, "air_dynamic_viscosity", rotating.air_dynamic_viscosity},
      {rotatingGap, "air_prandtl", rotating.air_prandtl},
      {correlation, "nu_min", law.nu_min},
      {correlation, "c0", law.c0},
      {correlation, "c1", law.c1},
      {correlation, "re_exponent", law.re_exponent},
      {correlation, "pr_exponent", law.pr_exponent},
  };
  // Uses the same conversion as the reader, which throws on a default it can't read. A badly
  // written default thus shows up as an error and not as an accidental match with 0.
  for (const auto& [path, keyName, value] : numbers)
    EXPECT_EQ(defaultNumber(declaredKey(path, keyName)), value) << path << "/" << keyName;
  EXPECT_EQ(io::settings::defaultWord(declaredKey(couplings, "mode")), gap.mode);
  EXPECT_EQ(io::settings::defaultWord(declaredKey(couplings, "assembly")), gap.assembly);
  EXPECT_EQ(io::settings::defaultSwitch(declaredKey(couplings, "enabled")), gap.enabled);
  EXPECT_EQ(io::settings::defaultWord(declaredKey(correlation, "type")), law.type);

  const config::GapPairingDiagnosticSpec pairing;
  const std::string pairings = "thermal_network/gap_pairing_diagnostics";
  EXPECT_EQ(io::settings::defaultWord(declaredKey(pairings, "coordinate_system")), pairing.coordinate_system);
  EXPECT_EQ(defaultNumber(declaredKey(pairings, "max_gap_distance")), pairing.max_gap_distance);
  EXPECT_EQ(defaultNumber(declaredKey(pairings, "max_theta_distance")), pairing.max_theta_distance);
  EXPECT_EQ(defaultNumber(declaredKey(pairings, "max_z_distance")), pairing.max_z_distance);
  EXPECT_EQ(io::settings::defaultSwitch(declaredKey(pairings, "require_opposite_normals")),
            pairing.require_opposite_normals);

  const config::InterfaceThermalResistanceSpec contact;
  const std::string interfaces = "thermal_network/interface_thermal_resistances";
  EXPECT_EQ(io::settings::defaultSwitch(declaredKey(interfaces, "enabled")), contact.enabled);
  EXPECT_EQ(io::settings::defaultWord(declaredKey(interfaces, "split_side")), contact.split_side);
  EXPECT_EQ(io::settings::defaultWord(declaredKey(interfaces, "mode")), contact.mode);
  EXPECT_EQ(defaultNumber(declaredKey(interfaces, "h")), contact.h);
  EXPECT_EQ(defaultNumber(declaredKey(interfaces, "area_resistance")), contact.area_resistance);
  EXPECT_EQ(defaultNumber(declaredKey(interfaces, "layer_thermal_conductivity")), contact.layer_thermal_conductivity);
  EXPECT_EQ(defaultNumber(declaredKey(interfaces, "layer_thickness")), contact.layer_thickness);
  EXPECT_EQ(io::settings::defaultWord(declaredKey(interfaces, "assembly")), contact.assembly);
}

// A block whose name another object shares is found by its path, in each
// spelling of it, list positions left out; no other path finds it.
TEST(SettingsDeclaration, ABlockIsFoundByEachSpellingOfItsPath) {
  using io::settings::blockAtPath;
  const std::string entry = "16_Material_Properties/16_1_3D_Element_Properties[3]";
  // Both blocks end in "conductivity", so only the parent name separates them. The keys K and
  // SIGMA, each known to just one of the two, prove that the right block came back.
  const Block* thermal = blockAtPath(entry + "/ThermalProperty/conductivity");
  const Block* electric = blockAtPath(entry + "/ElectricProperty/conductivity");
  ASSERT_NE(thermal, nullptr);
  ASSERT_NE(electric, nullptr);
  EXPECT_NE(thermal->key("K"), nullptr);
  EXPECT_EQ(thermal->key("SIGMA"), nullptr);
  EXPECT_NE(electric->key("SIGMA"), nullptr);
  EXPECT_EQ(electric->key("K"), nullptr);
  EXPECT_EQ(thermal->title(), "ThermalProperty/conductivity");
  const Block* surface = blockAtPath("17_Field_Source[2]/TPOTSUF");
  ASSERT_NE(surface, nullptr);
  // Compares addresses: another list position and the other spelling must lead to the very same
  // declared block, not to an equal copy.
  EXPECT_EQ(blockAtPath("17_Field_Source[0]/EPOTSUF"), surface);
  EXPECT_EQ(surface->key("SMAT"), nullptr);
  const Block* listed = blockAtPath("PotentialSources/TPOTSUF[0]");
  ASSERT_NE(listed, nullptr);
  EXPECT_NE(listed, surface);
  // Four names of the holder times two names of the list make eight paths, all of which must reach
  // one block.
  for (const char* object :
       {"PotentialSources", "13_Electrostatic_Sources", "13_Electric_Sources", "ElectrostaticSources"})
    for (const char* list : {"TPOTSUF", "EPOTSUF"})
      EXPECT_EQ(blockAtPath(std::string(object) + "/" + list + "[1]"), listed) << object << "/" << list;
  EXPECT_EQ(blockAtPath("PotentialSources/TPOTNODE[0]/DATA[2]"), blockAtPath("13_Electric_Sources/POTNODE[1]/DATA[0]"));
  EXPECT_EQ(blockAtPath("PotentialSources/TPOTVOL[0]/DATA[0]"), nullptr);
  // The end of a path is not enough, although it equals the block's title; the path has to start
  // at the top of the document.
  EXPECT_EQ(blockAtPath("ThermalProperty/conductivity"), nullptr);
  EXPECT_EQ(blockAtPath("13_Boundary_Conditions/STRUCTURAL_MODAL"), nullptr);  // found by its name
  // Main paths and alternative ones go into one set, so a path claimed by two blocks is caught in
  // either role. With a duplicate, a lookup could reach only one of them.
  std::set<std::string> paths;
  for (const Block& block : io::settings::declaredBlocks()) {
    if (!block.atItsPaths) continue;
    EXPECT_TRUE(paths.insert(block.path).second) << block.path << " is declared twice";
    for (const std::string& other : block.alsoAt)
      EXPECT_TRUE(paths.insert(other).second) << other << " is declared twice";
    for (const Key& key : block.keys) {
      EXPECT_TRUE(key.values.empty()) << block.path << "/" << key.name;
    }
  }
}

// The keys without a default, each with the spellings read in its place,
// are those a reader requires.
TEST(SettingsDeclaration, RequiredKeysComeWithTheirOtherSpellings) {
  using Spellings = std::vector<std::vector<std::string>>;
  // Each inner list stands for one required key, its name first and then the spellings that may
  // replace it: for TPOTVOL, VMAT_ID or MAT_ID meets the first requirement. The path must be a
  // declared one, as the result is dereferenced unchecked.
  const auto required = [](const char* path) { return io::declaredRequiredKeys(*io::settings::declaredBlock(path)); };
  EXPECT_EQ(required("17_Field_Source/TPOTVOL"), (Spellings{{"VMAT_ID", "MAT_ID"}, {"TIME_ID"}}));
  EXPECT_EQ(required("17_Field_Source/TCONV"), (Spellings{{"SMAT_ID"}, {"H"}, {"T_INF"}}));
  EXPECT_EQ(required("PotentialSources/TPOTNODE/DATA"), (Spellings{{"NODE", "NODE_ID"}, {"VALUE"}}));
  EXPECT_EQ(required("PotentialSources/TPOTSUF"), (Spellings{{"SMAT"}, {"TIME_ID"}}));
  EXPECT_EQ(required("17_Field_Source/TPOTNODE"), Spellings{});
}

TEST(SettingsDeclaration, AnUndeclaredKeyIsAProgrammingError) {
  EXPECT_EQ(io::settings::declaredKey("1_Execution_Control", "SOLVE_EQUATION").values, (std::vector<int>{0, 1}));
  // Names must match whole, so the beginning of a key's name is not found. An unknown key throws,
  // while an unknown block gives a null pointer that callers can test, as the block defaults test
  // does to choose its path.
  EXPECT_THROW(io::settings::declaredKey("1_Execution_Control", "SOLVE"), std::logic_error);
  EXPECT_EQ(io::settings::declaredBlock("99_None"), nullptr);
}

}  // namespace
