#pragma once
// The settings of the input document, declared once per block: each key
// with the JSON kinds it takes, its values or domain, its default and its
// meaning. The readers take their keys and value checks from here, the kind
// check its kinds (input/MemberKinds.cpp), the unknown-member warning its
// names (input/UnknownMembers.cpp) and the value check of the integer codes
// and switches their values (input/IntegerSettingValues.cpp), so that what
// one of them accepts the others accept too; docs/input_reference.md gives
// the same keys, types and defaults (a test holds the two together).
#include <string>
#include <utility>
#include <vector>

#include "core/config/Conditions.h"

namespace io {
namespace settings {

// What a member may be. A number given as text counts as a number where a
// number is read (an expression); a text where a word is read is taken as
// it is.
enum Kind : unsigned {
  kNumber = 1u,        // a real: a JSON number or an expression text
  kInteger = 2u,       // an integer: likewise, whole and within the int range
  kText = 4u,          // a JSON string
  kSwitch = 8u,        // true, false or a number (0 is off)
  kObject = 16u,
  kArray = 32u,
  kJsonNumber = 128u,  // a JSON number alone, no expression
};

// How an integer outside a key's values is taken.
enum class Outside {
  kRefused,  // it has no meaning: the run ends
  kOn,       // a switch: any value but 0 is on, so it acts as 1
  kAsValue,  // every other number acts as one value, `used`
  kClamped,  // below the least it acts as the least, above the greatest as the greatest
};

using Params = config::Conditions::JSON_RUNTIME_PARAMETERS;

// The least a number may be; a number below it is refused with the key's
// reason (input/DeclaredDomains.cpp).
enum class Least {
  kAny,
  kZero,       // 0 or more
  kAboveZero,  // above 0
  kOne,        // an integer, 1 or more
};

// How an integer below a key's floor is taken: the run goes on, and a
// warning names the value given and the value used
// (input/DeclaredDomains.cpp).
enum class Floor {
  kNone,
  kRaised,   // a count the link raises to the floor (a grid of 4 points at least)
  kNoBound,  // a bound below the floor bounds nothing
};

struct Key {
  Key(std::string name, unsigned kinds, std::string type, std::string byDefault, std::string meaning)
      : name(std::move(name)), kinds(kinds), type(std::move(type)), byDefault(std::move(byDefault)),
        meaning(std::move(meaning)) {}

  std::string name;
  unsigned kinds = 0;
  std::string type;       // as the reference's Type column gives it ("int 0/1/2", "real in (0, 1)")
  std::string byDefault;  // as the reference's Default column gives it
  std::string meaning;    // one line
  // The values of an integer code or switch (empty: any number of its kind)
  // and how a number outside them is taken.
  std::vector<int> values;
  Outside outside = Outside::kRefused;
  int used = 0;
  std::string outsideMeaning;
  // The words a text takes, in lower case (empty: any text).
  std::vector<std::string> words;
  // Its block's reader judges its kind and values itself, in the messages
  // that block has always given; the document-wide checks leave it alone.
  bool ownChecks = false;
  // An object or list with a section of its own in the reference, not a
  // row of its block's table.
  bool ownSection = false;
  // The key it is another spelling of: it is read when that one is absent.
  std::string insteadOf;
  Least least = Least::kAny;
  std::string leastReason;  // why, as the refusal gives it
  Floor floor = Floor::kNone;
  int floorValue = 0;
  std::string floorMeaning;  // what the value used stands for, as the warning gives it
  // The runtime-parameter member it is read into, if any.
  int Params::*intMember = nullptr;
  double Params::*realMember = nullptr;
  // Other spellings of the setting, each read when the ones before it are
  // absent ("nusselt_number" after "nu"); the reference gives them beside
  // the name.
  std::vector<std::string> aliases;
  // The values of its entry's `type` that read it (empty: every entry does).
  std::vector<std::string> forTypes;
};

struct Block {
  std::string path;  // its members' path in a document: "5_Convergence_Conditions/5_2_..."
  std::vector<Key> keys;
  // The block is a list and its keys are those of each of its entries
  // ("13_Boundary_Conditions/STRUCTURAL_NODAL_LOADS[0]/FX").
  bool entries = false;
  // Found by its path, not by its name: another object of its name takes
  // other keys (the "conductivity" of a thermal and of an electric
  // property). Such a block lists no values of an integer code, since the
  // value check finds codes by one path alone.
  bool atItsPaths = false;
  // The other spellings of its path ("17_Field_Source/EPOTSUF" beside
  // "17_Field_Source/TPOTSUF").
  std::vector<std::string> alsoAt;
  // Each name and alias of its keys is read in upper case too, right after
  // it ("NAME" after "name").
  bool upperCase = false;
  // Other names of the member that holds the block ("14_Thermal_Network").
  std::vector<std::string> otherNames;

  // The last name of the path: the name of the member that holds the block.
  std::string name() const;
  // That name and the other names.
  std::vector<std::string> names() const;
  // The name the reference introduces its table by: a block found by its
  // path by the last two names of its path ("ThermalProperty/conductivity").
  std::string title() const;
  const Key* key(const std::string& keyName) const;
  // Every spelling of a key, in the order its reader tries them.
  std::vector<std::string> spellings(const Key& key) const;
  // The key one of whose spellings is given, or null.
  const Key* keySpelt(const std::string& spelling) const;
};

// Every declared block, in document order.
const std::vector<Block>& declaredBlocks();

// The declared block at a path, or null.
const Block* declaredBlock(const std::string& path);

// The declared block held by a member of that name, or null (a block
// found by its path is not found by its name).
const Block* declaredBlockNamed(const std::string& name);

// The block found by its path that holds the object at a document path
// ("17_Field_Source[2]/EPOTSUF": list positions are left out), or null.
const Block* blockAtPath(const std::string& documentPath);

// The key of a declared block; a key that is not declared there is a
// programming error (std::logic_error).
const Key& declaredKey(const std::string& path, const std::string& keyName);

// The values of a key joined: "0, 1 or 2".
std::string valuesText(const Key& key);

// The number a key's default gives ("1", "−1"); a default that is no
// number is a programming error (std::logic_error).
double numericDefault(const Key& key);

// Whether value is one of the key's values (any value when it lists none).
bool takesValue(const Key& key, int value);

// A key's default as its reader takes it: a number ("0", "1e-9", "0 (no
// limit)"), a word
// ("`h`") or a switch ("true", "false"). A default of another form is a
// programming error (std::logic_error).
double defaultNumber(const Key& key);
std::string defaultWord(const Key& key);
bool defaultSwitch(const Key& key);

}  // namespace settings
}  // namespace io
