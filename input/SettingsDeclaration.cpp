/*
 * Builds one table that describes the input document's settings: for a block its path and keys,
 * for a key its JSON kinds, default, meaning, limits and, for some, the record member it is stored
 * in. Small helper functions each add one property to a Key or Block and return it, so a
 * declaration is a nest of calls. The table is made once, on the first call of declaredBlocks,
 * with the thermal network's blocks appended last because they copy keys from blocks declared
 * before them. Lookups then find a block by declared path, by name or by its place in a document,
 * and hand out pointers into that table. The functions at the end turn a key's value list or
 * default text into words, numbers or switches, and throw std::logic_error when the text does not
 * have the form they expect.
 */
#include "input/SettingsDeclaration.h"

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <utility>

namespace io {
namespace settings {

namespace {

// Short names for the kind flags, so that the tables below stay readable. They are combined with
// |, as in T | J for a key that takes text or a JSON number; a key with a single kind passes one
// flag alone.
constexpr unsigned N = kNumber, I = kInteger, T = kText, O = kObject, A = kArray, J = kJsonNumber;

// Fills the five fields that a declaration here cannot do without. Limits, value lists and member
// pointers keep the defaults of Key until one of the wrappers below sets them, so a key made by
// this call alone carries no such rule.
Key key(const char* name, unsigned kinds, const char* type, const char* byDefault, const char* meaning) {
  return Key(name, kinds, type, byDefault, meaning);
}

// The member pointer links a key to the runtime record: readDeclared in
// input/RuntimeParameterBlocks.cpp stores the value through it. Left null, the key is still
// declared and can be looked up, but that loop stores nothing for it, so its block's reader has to
// fetch the value itself, as readGaussBlock does for CONVERT_TO_SECOND_ORDER.
Key integer(const char* name, const char* type, const char* byDefault, const char* meaning,
            int Params::*member = nullptr) {
  Key k = key(name, I, type, byDefault, meaning);
  k.intMember = member;
  return k;
}

// The counterpart of integer for real numbers. It sets realMember and leaves intMember alone;
// readDeclared tests the two pointers separately, so a key made here goes through the conversion
// to double and not through the one to int.
Key real(const char* name, const char* type, const char* byDefault, const char* meaning,
         double Params::*member = nullptr) {
  Key k = key(name, N, type, byDefault, meaning);
  k.realMember = member;
  return k;
}

// A code whose other numbers have no meaning: they end the run.
Key code(Key k, std::vector<int> values) {
  // The order of the values is kept and is the order valuesText prints them in: {0, 1, 2} reads
  // "0, 1 or 2". List them ascending, as the other declarations do.
  k.values = std::move(values);
  k.outside = Outside::kRefused;
  return k;
}

// A code where every other number acts as one of its values.
Key codeActingAs(Key k, std::vector<int> values, int used, const char* meaning) {
  k.values = std::move(values);
  k.outside = Outside::kAsValue;
  // The value that stands in for a number outside the list. It need not be the key's default: the
  // modal SOLVER has the default 0 but used = 1, so a 7 is declared to act as 1 while an absent
  // key means 0.
  k.used = used;
  k.outsideMeaning = meaning;
  return k;
}

// A code where a number below its least value acts as the least, one above
// its greatest as the greatest.
Key clamped(Key k, std::vector<int> values, const char* meaning) {
  k.values = std::move(values);
  // No used value is set here, because the value that results depends on the number given. With
  // {0, 1, 2}, a 5 counts as 2 and a -3 as 0.
  k.outside = Outside::kClamped;
  k.outsideMeaning = meaning;
  return k;
}

// A switch: any value but 0 is on.
Key onOff(Key k) {
  // The list holds the two documented values, and used = 1 covers the rest: 7 and -1 both count as
  // 1. The key's default is not touched, so a switch may be on or off when absent, as its own
  // default text says.
  k.values = {0, 1};
  k.outside = Outside::kOn;
  k.used = 1;
  k.outsideMeaning = "on: any value but 0 switches it on";
  return k;
}

// A code of 0 and 1 where any value but 0 acts as 1, which means `meaning`.
Key onAs(Key k, const char* meaning) {
  // onOff has to run first, since it writes its own outsideMeaning; the next line then replaces
  // that text. In the other order the given meaning would be lost.
  k = onOff(std::move(k));
  k.outsideMeaning = meaning;
  return k;
}

// A text that takes the given words alone (any letter case).
Key oneOf(Key k, std::vector<std::string> words) {
  // The words are stored as given and replace any list set before. Spellings that mean the same
  // thing are listed one by one, as "side_a" and "a" are for split_side.
  k.words = std::move(words);
  return k;
}

// A number refused below its least, for the reason given.
Key least(Key k, Least atLeast, const char* reason) {
  // The bound is one of a few fixed kinds, not a free number: the declarations here use kZero (0
  // is allowed), kOne and kAboveZero (0 itself is refused). A limit that depends on another key,
  // or an upper limit, cannot be expressed so; it stands in the type text, and the block's reader
  // has to check it.
  k.least = atLeast;
  k.leastReason = reason;
  return k;
}

// A count below `floor` is raised to it where it is used; `meaning` says
// what the floor stands for.
Key raisedTo(Key k, int floor, const char* meaning) {
  // The floor does not refuse: with a floor of 8, a given 5 is declared to count as 8. This
  // wrapper and noBoundBelow write the same three fields, so a key can have one of them; with
  // both, the outer call would win.
  k.floor = Floor::kRaised;
  k.floorValue = floor;
  k.floorMeaning = meaning;
  return k;
}

// A bound below `floor` bounds nothing; `meaning` says what follows.
Key noBoundBelow(Key k, int floor, const char* meaning) {
  // Unlike a raised count, the number is not replaced but dropped as a limit. With a floor of 0,
  // as for MAX_ORDER of the acoustic radiation, a -1 sets no limit while 0 is still a limit and
  // allows order 0.
  k.floor = Floor::kNoBound;
  k.floorValue = floor;
  k.floorMeaning = meaning;
  return k;
}

// Another spelling of the key first, read when first is absent.
Key insteadOf(Key k, const char* first) {
  // Keeps just the name of the preferred key, so both keys must be declared in the same block for
  // the pair to make sense. The two remain separate declarations, each with its own type and
  // default; an alias set by aliased shares one declaration instead.
  k.insteadOf = first;
  return k;
}

// Judged by its block's own reader (the required blocks' integers take JSON
// numbers alone and refuse in their own words).
Key ownChecks(Key k) {
  // Marks the key so that a general check can leave it alone. Its value list is still filled in
  // where code was applied first, so the allowed values remain available to valuesText and
  // takesValue.
  k.ownChecks = true;
  return k;
}

// An object or list of the block that its own section of the reference
// describes, with its own readers.
Key section(const char* name, unsigned kinds) {
  // The test compares the whole flag set with A, so a mixed set such as O | A would be described
  // as "object". Pass either A or O. The keys of the object itself are declared as a block of
  // their own, under the parent's path followed by this name.
  Key k = key(name, kinds, kinds == A ? "array" : "object", "—", "described in its own section");
  k.ownSection = true;
  return k;
}

// The path is copied into the block's own string. That is what allows callers to pass the c_str()
// of a temporary, as the structural blocks below do: the pointer is needed only until this call
// returns.
Block block(const char* path, std::vector<Key> keys) {
  Block b;
  b.path = path;
  b.keys = std::move(keys);
  return b;
}

// A list whose entries each take the keys.
Block entries(const char* path, std::vector<Key> keys) {
  // Same as block but for the flag, so a list is declared under its own path without an index. An
  // entry met in a document as "NAME[3]" is brought to that form by blockAtPath.
  Block b = block(path, std::move(keys));
  b.entries = true;
  return b;
}

// A block found by its path and the other spellings of that path.
Block byPath(Block b, std::vector<std::string> alsoAt = {}) {
  // The flag moves the block from one lookup to another: declaredBlockNamed skips it, and
  // blockAtPath finds it under its path and the spellings given here. It is needed where two
  // blocks end in the same name but take different keys. declaredBlock still finds it by its
  // declared path.
  b.atItsPaths = true;
  b.alsoAt = std::move(alsoAt);
  return b;
}

// The names of the sources object; the first is the one its blocks are
// declared under.
const char* const kSourcesObjects[] = {"PotentialSources", "13_Electrostatic_Sources", "13_Electric_Sources",
                                       "ElectrostaticSources"};

// The other spellings of the path of a list of the sources object (rest:
// what follows the list's name): each name of the object with the
// thermal and the electrostatic name of the list.
std::vector<std::string> sourcesPaths(const char* list, const char* other, const char* rest = "") {
  // Four object names times two list names give eight paths. The first one built is the object's
  // first name with `list`, which is the path the block itself is declared under, so it is erased
  // and seven remain. For ("TPOTSUF", "EPOTSUF") the result starts with
  // "PotentialSources/EPOTSUF".
  std::vector<std::string> paths;
  for (const char* object : kSourcesObjects)
    for (const char* name : {list, other}) paths.push_back(std::string(object) + "/" + name + rest);
  // Correct only while the caller passes as `list` the name used in the block's own path and the
  // first entry of kSourcesObjects is the object in that path. If either is reordered, a spelling
  // disappears and the declared path is listed twice.
  paths.erase(paths.begin());
  return paths;
}

// Declared ahead because makeBlocks calls it, while its definition stands below the helpers that
// only the network blocks use.
void addNetworkBlocks(std::vector<Block>& blocks);

// Appends the blocks in a fixed order. Two orders matter: the keys within a block, because
// readDeclared reads them in that order, and the blocks themselves, because the lookups return the
// first match and addNetworkBlocks reads from what is already in the vector. No pointer into the
// vector may be kept here, since a later push_back can move its elements.
std::vector<Block> makeBlocks() {
  const char* noEffect = "no effect";
  std::vector<Block> blocks;
  // The dash in a default means that there is no value to fall back on. Such a text, with or
  // without "(required)", is for the reader of the reference: numericDefault, defaultNumber and
  // defaultWord all throw on it.
  blocks.push_back(block(
      "metaData",
      {key("type", T, "text", "— (required)", "must be \"VelostraInput\""),
       key("VelostraVersion", T | J, "text or number", "— (required)", "any text or number; not examined"),
       key("releaseDate", T, "text", "—", "free text; no effect"),
       key("creationDate", T, "text", "—", "free text; no effect"),
       key("comments", T, "text", "—", "free text; no effect")}));
  blocks.push_back(block("00_Sample", {integer("SAMPLE1", "int", "0", noEffect),
                                       integer("SAMPLE2", "int", "0", noEffect)}));
  // A phase runs only when its switch is 1; a switch has no third state.
  blocks.push_back(block(
      "1_Execution_Control",
      {ownChecks(code(key("PRE_PROCESSING", J, "int 0/1", "— (required)", "read and check the mesh"), {0, 1})),
       ownChecks(code(key("MAKE_SYSTEM_MATRICES", J, "int 0/1", "— (required)", "assemble the system"), {0, 1})),
       ownChecks(code(key("SOLVE_EQUATION", J, "int 0/1", "— (required)", "solve"), {0, 1})),
       ownChecks(code(key("POST_PROCESSING", J, "int 0/1", "— (required)", "write the results"), {0, 1}))}));
  // These keys have no member pointer, so nothing here is stored by readDeclared; the block's own
  // reader has to do it. NODE_ORDER is also declared in "4_Shape_Function_Order_Added_Features",
  // with other rules; the two are kept apart because a key is looked up within its block.
  blocks.push_back(block(
      "2_Analysis_Type",
      {ownChecks(code(key("STATIC", J, "int 0/1", "—", "one of STATIC, AC, WAVE must be present"), {0, 1})),
       ownChecks(code(key("AC", J, "int 0/1/2", "0", noEffect), {0, 1, 2})),
       ownChecks(code(key("WAVE", J, "int 0/1", "0", noEffect), {0, 1})),
       ownChecks(code(key("DOF_PER_NODE", J, "int 0/3", "— (absent)", noEffect), {0, 3})),
       ownChecks(code(key("NODE_ORDER", J, "int 0/1/2", "1", "2 converts a first-order mesh to second order"),
                      {0, 1, 2})),
       ownChecks(key("ANALYSIS_TYPE", T | J, "int or text", "0", "electrostatic, thermal or structural"))}));
  // RENUMBERING accepts any integer: 5 is declared to act as 1, reverse Cuthill-McKee, and is not
  // refused. The other three keys have neither a value list nor a least value, so the table itself
  // sets no limit on them.
  blocks.push_back(block(
      "3_Potential_Gauge_Conditions",
      {codeActingAs(integer("RENUMBERING", "int", "1", "renumbering of the linear solve", &Params::RENUMBERING),
                    {0, 1, 2}, 1, "reverse Cuthill-McKee: any other number renumbers so"),
       integer("SCALING", "int", "1", noEffect, &Params::SCALING),
       integer("LINE_SEARCH", "int", "0", noEffect, &Params::LINE_SEARCH),
       integer("MATRIX_ASYMMETRICITY", "int", "0", "must stay 0", &Params::MATRIX_ASYMMETRICITY)}));
  // NODE_ORDER 0 is a permitted value with a meaning of its own: readShapeFunctionBlock copies the
  // number to the element order only when it is above 0. With 2 the element order becomes 2; with
  // 0 it stays as it was.
  blocks.push_back(block(
      "4_Shape_Function_Order_Added_Features",
      {code(integer("NODE_ORDER", "int 0/1/2", "1", "1 or 2 sets the element order; 0 keeps it",
                    &Params::NODE_ORDER),
            {0, 1, 2}),
       integer("QUAD_TRI", "int", "0", noEffect, &Params::QUAD_TRI),
       integer("PARALLEL_NO", "int", "1", noEffect, &Params::PARALLEL_NO),
       integer("PARALLEL_OPTION", "int", "0", noEffect, &Params::PARALLEL_OPTION)}));
  // The open interval of ICCG_CONV and the limit on MAX_ITERATIONS stand only in the type text
  // here; readConvergenceBlock enforces them after storing the values. The nested object is
  // declared without a member, so the general loop passes over it and the reader handles it as a
  // block of its own.
  blocks.push_back(block(
      "5_Convergence_Conditions",
      {real("ICCG_CONV", "real in (0, 1)", "1e-6", "relative residual at which the ICCG solve stops",
            &Params::ICCG_CONV),
       real("ACCEL_FACTOR", "real", "1.0", noEffect, &Params::ACCEL_FACTOR),
       real("DIV_FACTOR", "real", "10", noEffect, &Params::DIV_FACTOR),
       integer("DIV_ITERATIONS", "int", "10", noEffect, &Params::DIV_ITERATIONS),
       code(integer("SOLVER", "int 0/1/2/3/4/10/11/20", "0", noEffect, &Params::SOLVER),
            {0, 1, 2, 3, 4, 10, 11, 20}),
       real("THETA", "real", "0", noEffect, &Params::THETA),
       integer("MAX_ITERATIONS", "int, 0 or more", "1000", "iteration limit of the ICCG solve (0: 1000)",
               &Params::MAX_ITERATIONS),
       key("5_2_Nonlinear_Convergence_Condition", O, "object", "—", "the nonlinear settings")}));
  // The path must match, character for character, the string readConvergenceBlock puts in
  // readingBlock before it reads this object. With a different spelling declaredBlock returns
  // null, and readDeclared would return without storing anything and without a message.
  blocks.push_back(block(
      "5_Convergence_Conditions/5_2_Nonlinear_Convergence_Condition",
      {real("NON_LINEAR_CONV", "real", "0.001", noEffect, &Params::NON_LINEAR_CONV),
       real("RELAXATION", "real", "1.0", noEffect, &Params::RELAXATION),
       integer("NO_ITERATIONS", "int", "20", noEffect, &Params::NO_ITERATIONS),
       integer("INIT_OPTION", "int", "0", noEffect, &Params::INIT_OPTION),
       real("ICCG_CONV_RATIO", "real", "0", noEffect, &Params::ICCG_CONV_RATIO),
       real("CHECK_B", "real", "0", noEffect, &Params::CHECK_B),
       integer("NON_LINEAR_METHOD", "int", "0", noEffect, &Params::NON_LINEAR_METHOD)}));
  // CONVERT_TO_SECOND_ORDER has no member because it does not have a place of its own in the
  // record: the reader turns any value but 0 into ELEMENT_ORDER 2. So ELEMENT_ORDER 1 together
  // with CONVERT_TO_SECOND_ORDER 1 gives 2.
  blocks.push_back(block(
      "6_Gaussian_Integral_Point",
      {integer("POINTS_IN_1D", "int", "3", noEffect, &Params::POINTS_IN_1D),
       integer("POINT_IN_TRIANGLE", "int", "7", noEffect, &Params::POINT_IN_TRIANGLE),
       code(integer("ELEMENT_ORDER", "int 1/2", "1", "element order; 2 converts a first-order mesh",
                    &Params::ELEMENT_ORDER),
            {1, 2}),
       onOff(integer("CONVERT_TO_SECOND_ORDER", "int", "0", "non-zero: as ELEMENT_ORDER 2"))}));
  blocks.push_back(block("7_Initial_Conditions",
                         {integer("INITIAL_STEP", "int", "-1", noEffect, &Params::INITIAL_STEP),
                          integer("DATA_TYPE", "int", "0", noEffect, &Params::DATA_TYPE),
                          real("INITIAL_PHASE", "real", "0", noEffect, &Params::INITIAL_PHASE),
                          integer("MULTI", "int", "0", noEffect, &Params::MULTI),
                          integer("OUTPUT_STEP_NO", "int", "0", noEffect, &Params::OUTPUT_STEP_NO)}));
  // The two arrays have no member pointer, since the pointers hold an int or a double.
  // readCalculationStepBlock reads them itself and replaces the stored list only when the one read
  // is not empty; INITIAL_TIME goes through the general loop.
  blocks.push_back(block("8_Calculation_Step",
                         {key("NO_STEPS", A, "array of ints", "empty", noEffect),
                          key("DELTA_TIME", A, "array of reals", "empty", noEffect),
                          real("INITIAL_TIME", "real", "0", noEffect, &Params::INITIAL_TIME)}));
  // OUTPUT_STEP_SET is a list of lists and is read by readOutputStepBlock. There an array that is
  // present replaces the stored sets even when it is empty, unlike the arrays of
  // "8_Calculation_Step"; an entry that is not itself an array is passed over.
  blocks.push_back(block("9_Output_Step",
                         {integer("TIME_DIFF", "int", "0", noEffect, &Params::TIME_DIFF),
                          integer("RESTART_FILE_OPTION", "int", "0", noEffect, &Params::RESTART_FILE_OPTION),
                          integer("ALL_STEP_OUTPUT", "int", "0", noEffect, &Params::ALL_STEP_OUTPUT),
                          key("OUTPUT_STEP_SET", A, "array of arrays of ints", "empty", noEffect)}));
  // The three spellings of the mesh file are separate keys with the same default, so a change of
  // that default has to be made three times. The backticks are part of the text: defaultWord needs
  // them and strips them.
  blocks.push_back(block(
      "10_1_Input_Files",
      {key("INPUT_MESH_FILE", T | J, "text or int", "FEMAP when the block lacks it", "mesh format"),
       key("MESH_FILE", T, "text", "`pre_geom.neu`", "mesh file, relative to the input document's directory"),
       key("INPUT_MESH_NAME", T, "text", "`pre_geom.neu`", "another spelling of MESH_FILE"),
       key("INPUT_MESH_PATH", T, "text", "`pre_geom.neu`", "another spelling of MESH_FILE"),
       ownChecks(code(key("UNIT", J, "int 0/1/2", "0", noEffect), {0, 1, 2})),
       key("POST_DATA_FILE", T | J, "text or int", "—", "checked and echoed only")}));
  // POST_DATA_FILE takes a word or a number and is parsed by readOutputFilesBlock, not by the
  // member loop. SUF_OPTION and POST_COORDINATE have no member, so the loop leaves them unread;
  // declaring them still lets a lookup by name find them.
  blocks.push_back(block("10_2_Output_Files",
                         {key("POST_DATA_FILE", T | J, "text or int", "`\"ORMEL\"`", "result files besides VTK"),
                          integer("ELEM_OUT", "int", "1", noEffect, &Params::ELEM_OUT),
                          integer("NODE_OUT", "int", "1", noEffect, &Params::NODE_OUT),
                          integer("AVERAGE", "int", "0", noEffect, &Params::AVERAGE),
                          integer("WIDE", "int", "0", noEffect, &Params::WIDE),
                          integer("SUF_OPTION", "int", "0", noEffect),
                          integer("POST_COORDINATE", "int", "0", noEffect)}));
  blocks.push_back(block("10_3_Post_Files", {integer("MESH", "int", "0", noEffect, &Params::MESH),
                                             integer("ELECTRIC", "int", "0", noEffect, &Params::ELECTRIC)}));
  blocks.push_back(block("11_Print_Output", {integer("CURRENT", "int", "0", noEffect, &Params::CURRENT)}));
  blocks.push_back(block("12_Geometry", {integer("GEOMETRY", "int", "0", noEffect, &Params::GEOMETRY),
                                         real("DELTA_Z_THETA", "real", "0", noEffect, &Params::DELTA_Z_THETA)}));
  // Only the first three keys have members, and readBoundaryHead stores those. The section entries
  // say merely that an object or list of that name may stand here; the keys inside are declared
  // below under "13_Boundary_Conditions/" and the name. DISTANCE_JUDGE has no least rule in the
  // table because the same reader refuses a negative one and also stores its square.
  blocks.push_back(block(
      "13_Boundary_Conditions",
      {clamped(integer("FAR_BOUNDARY_CONDITION", "int", "0",
                       "1 holds the open boundary at 0; 2 skips the open-face checks",
                       &Params::FAR_BOUNDARY_CONDITION),
               {0, 1, 2}, "2 or more skips the open-face checks as 2 does; below 0 is as 0"),
       real("PHI_BOUNDARY_CONDITION", "real", "0.0", noEffect, &Params::PHI_BOUNDARY_CONDITION),
       real("DISTANCE_JUDGE", "real, m, 0 or more", "1e-4", "distance within which a node lies on a plane",
            &Params::DISTANCE_JUDGE),
       section("STRUCTURAL_DISPLACEMENT_BC", A), section("STRUCTURAL_CYCLIC_SECTOR_BC", O),
       section("STRUCTURAL_RADIAL_SUPPORT_BC", O), section("STRUCTURAL_NODAL_LOADS", A),
       section("STRUCTURAL_SURFACE_TRACTIONS", A), section("STRUCTURAL_SURFACE_PRESSURES", A),
       section("CENTRIFUGAL_LOAD", O), section("STRUCTURAL_2D", O), section("STRUCTURAL_MODAL", O),
       section("TOOTH_FORCE_MAPPING", O), section("MOTOR_NVH_NODAL_FORCE", O),
       section("MOTOR_NVH_FREQUENCY_RESPONSE", O), section("MOTOR_NVH_OUTER_VELOCITY", O),
       section("MOTOR_NVH_CIRCUMFERENTIAL_FFT", O), section("MOTOR_NVH_ACOUSTIC_RADIATION", O),
       section("CONTACT_SETTINGS", O), section("CONTACT_PAIRS", A)}));
  // Some defaults carry an explanation in brackets. defaultNumber reads "0 (no limit)" as 0, but
  // it throws on "50 passes when not given", because the text after the number does not start with
  // a bracket. numericDefault accepts neither form.
  blocks.push_back(block(
      "13_Boundary_Conditions/CONTACT_SETTINGS",
      {onOff(integer("ENABLED", "int", "0 (1 when pairs are given without it)", "contact on")),
       onOff(integer("USE_RIGID_MASTER_PENALTY", "int", "0", "must be 1: 0 assembles no contact penalty")),
       least(real("PENALTY_STIFFNESS", "real, N/m, 0 or more", "0", "spring stiffness per slave node"), Least::kZero, "a spring stiffness is not negative (a negative one pushes the slave in)"),
       least(real("PENALTY_STIFFNESS_PER_AREA", "real, N/m³, 0 or more", "0", "added stiffness per tributary area"), Least::kZero, "a spring stiffness is not negative (a negative one pushes the slave in)"),
       least(real("DEFAULT_CONTACT_TOLERANCE", "real, m, 0 or more", "0", "gap below which the first pass gives a spring"), Least::kZero, "a gap tolerance is not negative"),
       least(real("DEFAULT_SEARCH_DISTANCE", "real, m, 0 or more", "0 (no limit)", "farthest master face searched"), Least::kZero, "a distance is not negative (0: no limit)"),
       onOff(integer("USE_DEFORMED_CONFIGURATION", "int", "1", "search the displaced slave nodes")),
       integer("MAX_CONTACT_ITERATIONS", "int, 1 or more", "50 passes when not given", "most contact passes"),
       least(integer("NUM_LOAD_STEPS", "int, 1 or more", "1", noEffect), Least::kOne, "a load is applied in one step at least"),
       real("RELAXATION_FACTOR", "real", "1.0", noEffect),
       least(real("PENETRATION_TOLERANCE", "real, 0 or more", "0", noEffect), Least::kZero, "a tolerance is not negative"),
       onOff(integer("USE_NODE_TO_SURFACE_PENALTY", "int", "0", noEffect))}));
  // Other spellings such as OUTER_RADIUS and LENGTH are keys of their own with a repeated limit
  // and default, so a change to one must be made to the other. MAX_PEAK_FREQUENCY depends on
  // another key's value, which no wrapper can express, so its lower limit appears in the type text
  // alone. Among the counts, a negative MAX_ORDER lifts the limit while a negative NUM_PEAKS
  // counts as 0 and lists no peak.
  blocks.push_back(block(
      "13_Boundary_Conditions/MOTOR_NVH_ACOUSTIC_RADIATION",
      {onOff(integer("ENABLED", "int", "0", "radiate the orders' sound")),
       least(real("RADIUS", "real, m, 0 or more", "0: the outer velocity's radius", "radiating cylinder"),
             Least::kZero, "a radius is not negative (0 takes it from the outer velocity table)"),
       least(real("OUTER_RADIUS", "real, m, 0 or more", "0: the outer velocity's radius", "another spelling of RADIUS"),
             Least::kZero, "a radius is not negative (0 takes it from the outer velocity table)"),
       least(real("AXIAL_LENGTH", "real, m, 0 or more", "0: the plane thickness", "the cylinder's length"),
             Least::kZero, "a length is not negative (0 takes the plane model's thickness)"),
       least(real("LENGTH", "real, m, 0 or more", "0: the plane thickness", "another spelling of AXIAL_LENGTH"),
             Least::kZero, "a length is not negative (0 takes the plane model's thickness)"),
       least(real("AIR_DENSITY", "real, kg/m³, above 0", "1.2041", "density of the air"), Least::kAboveZero,
             "the density of the air is positive"),
       least(real("SOUND_SPEED", "real, m/s, above 0", "343", "speed of sound"), Least::kAboveZero,
             "the speed of sound is positive"),
       least(real("REFERENCE_POWER", "real, W, above 0", "1e-12", "reference of the dB levels"), Least::kAboveZero,
             "the reference power of a level in decibels is positive"),
       onOff(integer("USE_A_WEIGHTING", "int", "1", "add the A-weighting column")),
       onOff(integer("A_WEIGHTING", "int", "1", "another spelling of USE_A_WEIGHTING")),
       onAs(key("PHASOR_CONVENTION", T | I, "text or int", "0", "amplitudes as peak (0) or RMS (1) values"),
            "RMS amplitudes"),
       noBoundBelow(integer("MAX_ORDER", "int", "50", "largest order radiated"), 0,
                    "every order of ORDER_SPECTRUM_FILE radiates"),
       raisedTo(integer("NUM_PEAKS", "int, 0 or more", "10", "peaks listed"), 0, "no peak is listed"),
       least(real("MIN_PEAK_FREQUENCY", "real, Hz, 0 or more", "20", "least frequency of a peak"), Least::kZero,
             "a frequency is not negative"),
       real("MAX_PEAK_FREQUENCY", "real, Hz, not below `MIN_PEAK_FREQUENCY`", "20000", "greatest frequency of a peak"),
       key("ORDER_SPECTRUM_FILE", T, "text", "the previous links' files", "the orders read"),
       key("OUTER_VELOCITY_FILE", T, "text", "the previous links' files", "the outer velocity read")}));
  // The two coded choices fall back differently: an unknown DAMPING_TYPE acts as 0 and an unknown
  // FREQUENCY_SOURCE as 2, in both cases the key's default. TOP_MODES is raised, not refused: 0
  // gives one listed mode. FREQUENCY_SCALE is strict instead, as a factor of 0 would put every
  // force block at the same frequency.
  blocks.push_back(block(
      "13_Boundary_Conditions/MOTOR_NVH_FREQUENCY_RESPONSE",
      {onOff(integer("ENABLED", "int", "0", "modal superposition at each force frequency")),
       least(real("DAMPING_RATIO", "real, 0 or more", "0.02", "modal damping ratio of every mode"), Least::kZero,
             "a damping ratio is not negative"),
       least(real("ZETA", "real, 0 or more", "0.02", "another spelling of DAMPING_RATIO"), Least::kZero,
             "a damping ratio is not negative"),
       codeActingAs(key("DAMPING_TYPE", T | I, "text or int", "0", "constant ratio (0) or Rayleigh damping (1)"),
                    {0, 1}, 0, "a constant ratio, DAMPING_RATIO, for every mode"),
       real("RAYLEIGH_ALPHA", "real", "0", "mass coefficient of Rayleigh damping"),
       real("RAYLEIGH_BETA", "real", "0", "stiffness coefficient of Rayleigh damping"),
       codeActingAs(key("FREQUENCY_SOURCE", T | I, "text or int", "2", "the number a force block's frequency comes from"),
                    {0, 1, 2}, 2, "the block step number gives the frequency"),
       least(real("FREQUENCY_SCALE", "real, above 0", "1", "a force block's frequency per unit of its number"),
             Least::kAboveZero, "the factor from the force file's column to Hz is positive"),
       real("FREQUENCY_OFFSET", "real", "0", "added to every force block's frequency"),
       raisedTo(integer("TOP_MODES", "int, 1 or more", "8", "modes listed per frequency"), 1,
                "one mode, the leading one, is listed per frequency"),
       onOff(integer("WRITE_REDUCED_RESPONSE", "int", "1", "write the modal response")),
       key("MODAL_FREQUENCY_FILE", T, "text", "the previous links' files", "the modes' frequencies read"),
       key("MODAL_MODE_FILE", T, "text", "the previous links' files", "the mode shapes read"),
       key("REDUCED_FORCE_FILE", T, "text", "the previous links' files", "the reduced forces read")}));
  {
    // The texts are shared by several spellings of one setting, so the wording cannot drift apart.
    // The braces keep these names and the lambda local; the next scope defines another lambda
    // called axis with different parameters.
    const char* held = "hold the circumferential displacement of the cut-face nodes";
    const char* given = "a given value of a held component";
    // The axis point is judged by its reader, which says how many numbers it needs.
    const auto axis = [](const char* name) {
      return ownChecks(key(name, A, "[2 or 3 reals]", "0, 0, 0", "a point of the axis"));
    };
    // The tangential hold has three spellings, all with the default 1, while the radial and axial
    // holds are 0 by default. ANGLE_TOLERANCE_DEG and PENALTY_STIFFNESS must be above 0, whereas
    // MIN_RADIUS may be 0, which then leaves no node out for being near the axis.
    blocks.push_back(block(
        "13_Boundary_Conditions/STRUCTURAL_CYCLIC_SECTOR_BC",
        {onOff(integer("ENABLED", "int", "0", "build the constraints")),
         onOff(integer("AUTO_DETECT", "int", "1", "find the two cut faces from the nodes' polar angles")),
         onOff(integer("FIX_TANGENTIAL", "int", "1", held)), onOff(integer("FIX_THETA", "int", "1", held)),
         onOff(integer("FIX_UT", "int", "1", held)),
         onOff(integer("FIX_RADIAL", "int", "0", "hold the radial displacement")),
         onOff(integer("FIX_UZ", "int", "0", "hold the axial displacement")),
         real("TANGENTIAL_VALUE", "real, m", "0", given), real("THETA_VALUE", "real, m", "0", given),
         real("UT", "real, m", "0", given), real("RADIAL_VALUE", "real, m", "0", given),
         real("UR", "real, m", "0", given), real("UZ", "real, m", "0", given), axis("AXIS_POINT"), axis("CENTER"),
         least(real("MIN_RADIUS", "real, m, 0 or more", "1e-12", "nodes nearer the axis are left out of the cut faces"), Least::kZero, "a radius is not negative"),
         least(real("ANGLE_TOLERANCE_DEG", "real, deg, above 0", "0.1", "angular tolerance of the cut-face detection"), Least::kAboveZero, "an angular tolerance is positive (no two angles of a mesh are equal to the last bit)"),
         least(real("PENALTY_STIFFNESS", "real, N/m, above 0", "1e15", "penalty of each constraint"), Least::kAboveZero, "a penalty stiffness is positive (0 holds nothing, a negative one pushes away)")}));
  }
  {
    // The structural loads and supports, the plane model, the modes and the
    // contact pairs.
    const char* bc = "13_Boundary_Conditions/";
    // Returns a std::string by value, so the c_str() taken from it below points into a temporary.
    // The temporary lives to the end of the full statement, and block copies the text before that.
    // Do not store such a pointer in a variable.
    const auto path = [bc](const char* name) { return std::string(bc) + name; };
    // A list of numbers, judged by its reader, which says how many it needs.
    const auto axis = [](const char* name, const char* type, const char* meaning) {
      // The same axis default serves a required-length list of two or three numbers, so the
      // expected length is passed as the type text. ownChecks leaves it to the reader to count the
      // numbers.
      return ownChecks(key(name, A, type, "0, 0, 0", meaning));
    };
    const char* node = "the node; an entry without one above 0 is ignored with a warning";
    const char* group = "the surface group; an entry without one of 0 or more is ignored with a warning";
    // NODE_ID has no least rule although its type says "above 0": an entry with a missing or lower
    // number is declared as ignored with a warning, and a least rule would make it a refusal. The
    // same holds for the node of the nodal loads.
    blocks.push_back(entries(
        path("STRUCTURAL_DISPLACEMENT_BC").c_str(),
        {integer("NODE_ID", "int, above 0", "— (required)", node),
         onOff(integer("FIX_UX", "int", "0", "hold the x displacement")),
         onOff(integer("FIX_UY", "int", "0", "hold the y displacement")),
         onOff(integer("FIX_UZ", "int", "0", "hold the z displacement")),
         real("UX", "real, m", "0", "the held x displacement"), real("UY", "real, m", "0", "the held y displacement"),
         real("UZ", "real, m", "0", "the held z displacement")}));
    const char* radialHeld = "hold the circumferential displacement";
    // SIDE accepts any integer and treats everything but 0 as the outer circle. The −1 of
    // TARGET_RADIUS and RADIUS is written with the typographic minus, U+2212: numericDefault turns
    // it into a number, while defaultNumber throws on it. Both tolerances may be 0, which makes
    // that share of the band's width nothing.
    blocks.push_back(block(
        path("STRUCTURAL_RADIAL_SUPPORT_BC").c_str(),
        {onOff(integer("ENABLED", "int", "0", "build the constraints")),
         onOff(integer("AUTO_DETECT", "int", "1", "find the supported circle of boundary nodes")),
         codeActingAs(key("SIDE", T | I, "int or text", "0", "the inner (0) or outer (1) circle"), {0, 1}, 1,
                      "the outer side: any value but 0 is the outer side"),
         onOff(integer("EXCLUDE_CYCLIC_SECTOR_NODES", "int", "1", "leave out the cut faces' constrained nodes")),
         onOff(integer("EXCLUDE_PERIODIC_NODES", "int", "1", "another spelling of EXCLUDE_CYCLIC_SECTOR_NODES")),
         onOff(integer("FIX_RADIAL", "int", "1", "hold the radial displacement")),
         onOff(integer("FIX_TANGENTIAL", "int", "0", radialHeld)),
         onOff(integer("FIX_THETA", "int", "0", radialHeld)), onOff(integer("FIX_UT", "int", "0", radialHeld)),
         onOff(integer("FIX_UZ", "int", "0", "hold the axial displacement")),
         real("RADIAL_VALUE", "real, m", "0", "a given value of a held component"),
         real("UR", "real, m", "0", "another spelling of RADIAL_VALUE"),
         real("TANGENTIAL_VALUE", "real, m", "0", "a given value of a held component"),
         real("UT", "real, m", "0", "another spelling of TANGENTIAL_VALUE"),
         real("UZ", "real, m", "0", "a given value of a held component"),
         axis("AXIS_POINT", "[2 or 3 reals]", "a point of the axis"),
         axis("CENTER", "[2 or 3 reals]", "another spelling of AXIS_POINT"),
         least(real("MIN_RADIUS", "real, m, 0 or more", "1e-12", "nodes nearer the axis are not supported"), Least::kZero, "a radius is not negative"),
         real("TARGET_RADIUS", "real, m", "−1", "radius of the supported circle; 0 or less: the boundary's own"),
         real("RADIUS", "real, m", "−1", "another spelling of TARGET_RADIUS"),
         least(real("RADIUS_TOLERANCE_ABS", "real, m, 0 or more", "1e-8", "absolute width of the radius band"), Least::kZero, "a width of the radius band is not negative"),
         least(real("RADIUS_TOLERANCE_REL", "real, 0 or more", "1e-4", "width of the radius band per unit radius"), Least::kZero, "a width of the radius band is not negative"),
         least(real("PENALTY_STIFFNESS", "real, N/m, above 0", "1e15", "penalty of each constraint"), Least::kAboveZero, "a penalty stiffness is positive (0 holds nothing, a negative one pushes away)")}));
    blocks.push_back(entries(path("STRUCTURAL_NODAL_LOADS").c_str(),
                             {integer("NODE_ID", "int, above 0", "— (required)", node),
                              real("FX", "real, N", "0", "force along x"), real("FY", "real, N", "0", "force along y"),
                              real("FZ", "real, N", "0", "force along z")}));
    // Surface groups are counted from 0 here, unlike the nodes above, so 0 is a usable SMAT_ID. In
    // this list FX, FY and FZ are forces per area in Pa, other spellings of TX, TY and TZ; the
    // keys of the same names in the nodal loads are forces in N.
    blocks.push_back(entries(
        path("STRUCTURAL_SURFACE_TRACTIONS").c_str(),
        {integer("SMAT_ID", "int, 0 or more", "— (required)", group),
         real("TX", "real, Pa", "0", "force per area along x"), real("FX", "real, Pa", "0", "another spelling of TX"),
         real("TY", "real, Pa", "0", "force per area along y"), real("FY", "real, Pa", "0", "another spelling of TY"),
         real("TZ", "real, Pa", "0", "force per area along z"),
         real("FZ", "real, Pa", "0", "another spelling of TZ")}));
    blocks.push_back(entries(path("STRUCTURAL_SURFACE_PRESSURES").c_str(),
                             {integer("SMAT_ID", "int, 0 or more", "— (required)", group),
                              real("PRESSURE", "real, Pa", "0", "pressure pushing into the body"),
                              real("P", "real, Pa", "0", "another spelling of PRESSURE")}));
    // The default of ENABLED depends on whether the object is there at all. Its text starts with a
    // 1 but goes on in words, so defaultNumber throws on it; code that needs this default has to
    // work it out itself.
    blocks.push_back(block(
        path("CENTRIFUGAL_LOAD").c_str(),
        {onOff(integer("ENABLED", "int", "1 when the object is given", "apply the body force")),
         axis("OMEGA", "[3 reals]", "angular velocity vector, rad/s; the axis runs along it"),
         axis("AXIS_POINT", "[3 reals]", "a point of the axis, m")}));
    // MODE and PLANE_STRESS set the same choice, once as a word and once as a switch. THICKNESS
    // has no least rule since 0 or less is not refused: it is declared to become 1.0 with a
    // warning.
    blocks.push_back(block(
        path("STRUCTURAL_2D").c_str(),
        {onOff(integer("ENABLED", "int", "0", "plane model in the x-y plane")),
         onOff(integer("PLANE_STRESS", "int", "1", "plane stress; 0: plane strain")),
         key("MODE", T, "text", "—", "\"PLANE_STRESS\" or \"PLANE_STRAIN\": sets PLANE_STRESS"),
         real("THICKNESS", "real, m", "1.0", "the depth; 0 or less: 1.0 is used, with a warning")}));
    // An unknown SOLVER number runs the sparse solver (1), though an absent key means the dense
    // one (0). The default text of SOLVER names both the word and the number, a form that neither
    // defaultWord nor the number readers accept. The two MIN and MAX frequencies allow 0 because 0
    // means no bound, while the solver's tolerance must be above 0.
    blocks.push_back(block(
        path("STRUCTURAL_MODAL").c_str(),
        {onOff(integer("ENABLED", "int", "0", "compute modes instead of the static solve")),
         raisedTo(integer("NUM_MODES", "int, 1 or more", "10", "number of modes"), 1, "one mode is computed at least"),
         codeActingAs(key("SOLVER", T | I, "text or int", "`\"DENSE\"` (0)", "dense (0), sparse (1) or Cholesky (2)"),
                      {0, 1, 2}, 1, "the sparse solver in shift-invert mode: any other number runs it"),
         key("MASS_MATRIX", T, "text", "`\"CONSISTENT\"`", "\"LUMPED\" for a lumped mass"),
         onOff(integer("MASS_MATRIX_LUMPED", "int", "0", "1: a lumped mass, as MASS_MATRIX \"LUMPED\"")),
         onOff(integer("MASS_NORMALIZE", "int", "1", "mode shapes scaled to unit modal mass")),
         onOff(integer("REMOVE_RIGID_BODY_MODES", "int", "1", "drop rigid-body modes")),
         least(real("RIGID_BODY_FREQUENCY_THRESHOLD", "real, Hz, 0 or more", "1e-6", "rigid shapes below it are rigid modes"), Least::kZero, "a frequency is not negative"),
         least(real("MIN_FREQUENCY", "real, Hz, 0 or more", "0 (no bound)", "least frequency kept"), Least::kZero, "a frequency is not negative (0: no bound)"),
         least(real("MAX_FREQUENCY", "real, Hz, 0 or more", "0 (no bound)", "greatest frequency kept"), Least::kZero, "a frequency is not negative (0: no bound)"),
         least(integer("MAX_ITERATIONS", "int, 1 or more", "1000", "iteration limit of the sparse eigen solver"), Least::kOne, "the eigen solver needs one iteration at least"),
         least(real("TOLERANCE", "real, above 0", "1e-10", "tolerance of the sparse eigen solver"), Least::kAboveZero, "a convergence tolerance is positive (no residual falls to 0 or below)"),
         real("SPECTRAL_SHIFT", "real, rad²/s²", "−1", "shift of the shift-invert solver; −1: the lowest modes")}));
    const char* slave = "the slave surface group; an entry without one is left out with a warning";
    const char* master = "the master surface group; an entry without one is left out with a warning";
    // A default in backticks may be the name of another key: CONTACT_TOLERANCE falls back to the
    // value of DEFAULT_CONTACT_TOLERANCE in CONTACT_SETTINGS. defaultWord would return that name
    // and not a number. The four spellings of a surface group are separate keys, all marked as
    // required, which means that one of them has to be given.
    blocks.push_back(entries(
        path("CONTACT_PAIRS").c_str(),
        {key("NAME", T, "text", "`contact_pair_n`", "the pair's name in reports"),
         integer("SLAVE_SMAT_ID", "int, 0 or more", "— (required)", slave),
         integer("SLAVE_SMAT", "int, 0 or more", "— (required)", slave),
         integer("SLAVE_SURFACE", "int, 0 or more", "— (required)", slave),
         integer("SLAVE_SURFACE_ID", "int, 0 or more", "— (required)", slave),
         integer("MASTER_SMAT_ID", "int, 0 or more", "— (required)", master),
         integer("MASTER_SMAT", "int, 0 or more", "— (required)", master),
         integer("MASTER_SURFACE", "int, 0 or more", "— (required)", master),
         integer("MASTER_SURFACE_ID", "int, 0 or more", "— (required)", master),
         least(real("CONTACT_TOLERANCE", "real, m, 0 or more", "`DEFAULT_CONTACT_TOLERANCE`", "the pair's gap tolerance"), Least::kZero, "a gap tolerance is not negative"),
         least(real("SEARCH_DISTANCE", "real, m, 0 or more", "`DEFAULT_SEARCH_DISTANCE`", "the pair's search distance"), Least::kZero, "a distance is not negative (0: no limit)"),
         onOff(integer("USE_DEFORMED_CONFIGURATION", "int", "`USE_DEFORMED_CONFIGURATION`",
                       "search the displaced slave nodes"))}));
  }
  // The vibration chain's force input.
  {
    // This text refers to the position of a key in the list, so the order below carries meaning. A
    // key put between FFT_FUNDAMENTAL_FREQUENCY and FUNDAMENTAL_FREQUENCY, for example, would make
    // the second one's description point at the wrong setting.
    const char* spelling = "another spelling of the key before it";
    const char* frequency = "a frequency is not negative (0 takes the grid from the block times)";
    const char* samples = "a count of samples is not negative (0 takes the grid from the block times)";
    // Two kinds of lower limit stand side by side. A negative sample count or fundamental
    // frequency is refused, while 0 is allowed and asks for the grid from the block times. The
    // order settings are raised instead: 5 angle samples count as 8. FFT_MAX_HARMONIC has the
    // floor 0, and 0 stands for all harmonics, so a negative number also keeps all of them.
    blocks.push_back(block(
        "13_Boundary_Conditions/MOTOR_NVH_NODAL_FORCE",
        {onOff(integer("ENABLED", "int", "0", "read FORCE_FILE")),
         key("FORCE_FILE", T, "text", "—", "node force file"),
         key("BLOCK_NAME", T, "text", "`STRE`", "block name in that file"),
         onOff(integer("FORCE_MAPPING_ONLY", "int", "0", "stop after the force mappings")),
         onOff(integer("TIME_FFT", "int", "0", "the blocks are time steps: transform them to harmonics")),
         onOff(integer("TIME_FFT_ENABLED", "int", "0", spelling)),
         onOff(integer("FFT_REMOVE_DC", "int", "0", "leave out the mean load")),
         onOff(integer("FFT_ONE_SIDED", "int", "1", "one-sided spectrum")),
         raisedTo(integer("FFT_MAX_HARMONIC", "int, 0 or more", "0 (all)", "last harmonic kept"), 0,
                  "every harmonic the samples resolve"),
         key("FFT_WINDOW", T | I, "text or int", "0", "rectangular (0) or Hann (1) window"),
         least(real("FFT_FUNDAMENTAL_FREQUENCY", "real, Hz, 0 or more", "0", "explicit frequency grid's fundamental"),
               Least::kZero, frequency),
         least(real("FUNDAMENTAL_FREQUENCY", "real, Hz, 0 or more", "0", spelling), Least::kZero, frequency),
         least(real("FUNDAMENTAL_FREQUENCY_HZ", "real, Hz, 0 or more", "0", spelling), Least::kZero, frequency),
         least(integer("FFT_SAMPLES_PER_PERIOD", "int, 0 or more", "0", "explicit frequency grid's samples per period"),
               Least::kZero, samples),
         least(integer("SAMPLES_PER_PERIOD", "int, 0 or more", "0", spelling), Least::kZero, samples),
         least(real("FFT_FREQUENCY_SCALE", "real, above 0", "1", "a harmonic's frequency per unit of its own"),
               Least::kAboveZero, "the factor on the frequency of each harmonic is positive"),
         real("FFT_FREQUENCY_OFFSET", "real", "0", "added to every harmonic's frequency"),
         onOff(integer("FORCE_CIRCUMFERENTIAL_ORDER", "int", "0", "also write the forces' circumferential orders")),
         onOff(integer("FORCE_ORDER_ENABLED", "int", "0", spelling)),
         raisedTo(integer("FORCE_ORDER_NUM_ANGLE_SAMPLES", "int, 8 or more", "360", "points of the angle grid"), 8,
                  "the angle grid has 8 points at least"),
         raisedTo(integer("FORCE_ORDER_MAX_ORDER", "int, 0 or more", "60", "largest order analysed"), 0,
                  "only order 0 is analysed"),
         onOff(integer("FORCE_ORDER_EXPAND_TO_FULL_CIRCLE", "int", "0", "expand a modelled sector first")),
         least(real("FORCE_ORDER_SOURCE_ANGLE_DEG", "real, deg, above 0", "180", "angle of the modelled sector"),
               Least::kAboveZero, "the angle of the modelled sector is positive"),
         least(real("FORCE_ORDER_TARGET_ANGLE_DEG", "real, deg, above 0", "360", "angle its copies fill"),
               Least::kAboveZero, "the angle the sector is expanded to is positive"),
         key("FORCE_ORDER_EXPANSION_SIGN", T | I, "int or text", "1", "periodic (1) or anti-periodic (-1) copies"),
         ownChecks(key("FORCE_ORDER_CENTER", A, "[2 reals]", "0, 0", "the centre of the angle grid")),
         onOff(integer("FORCE_ORDER_WRITE_GRID", "int", "1", "write the angle grid"))}));
  }
  // The outer band has an absolute and a relative width, and both may be 0. The relative default
  // is 0.001 per largest radius: for a radius of 0.2 m that is a width of 0.0002 m.
  blocks.push_back(block(
      "13_Boundary_Conditions/MOTOR_NVH_OUTER_VELOCITY",
      {onOff(integer("ENABLED", "int", "0", "the normal velocity on the outer boundary")),
       ownChecks(key("CENTER", A, "[2 reals]", "0, 0", "the machine's axis")),
       least(real("RADIUS_TOLERANCE_ABS", "real, m, 0 or more", "0", "least width of the outer band"), Least::kZero,
             "a width of the outer band is not negative"),
       least(real("RADIUS_TOLERANCE_REL", "real, 0 or more", "0.001", "width of the outer band per largest radius"),
             Least::kZero, "a width of the outer band is not negative"),
       onOff(integer("FULL_CIRCLE", "int", "1", "the outer nodes close the circle")),
       key("RESPONSE_FILE", T, "text", "`motor_nvh_response_reduced_vectors.csv`", "the modal response read")}));
  // The angle grid may go down to 4 points here, against 8 in MOTOR_NVH_NODAL_FORCE, so the two
  // floors must not be merged. MAX_ORDER is raised to 0, which still analyses order 0; in the
  // acoustic block a negative MAX_ORDER means the opposite, no limit at all.
  blocks.push_back(block(
      "13_Boundary_Conditions/MOTOR_NVH_CIRCUMFERENTIAL_FFT",
      {onOff(integer("ENABLED", "int", "0", "the circumferential orders of the outer velocity")),
       raisedTo(integer("NUM_ANGLE_SAMPLES", "int, 4 or more", "256", "points of the angle grid"), 4,
                "the angle grid has 4 points at least"),
       raisedTo(integer("MAX_ORDER", "int, 0 or more", "50", "largest order analysed"), 0, "only order 0 is analysed"),
       onOff(integer("USE_VELOCITY", "int", "1", "velocity (1) or displacement (0)")),
       key("QUANTITY", T, "text", "—", "the same choice as a word"),
       onOff(integer("FULL_CIRCLE", "int", "1", "the outer velocity closes the circle")),
       onOff(integer("EXPAND_TO_FULL_CIRCLE", "int", "0", "copy a modelled sector around the circle first")),
       least(real("SOURCE_ANGLE_DEG", "real, deg, above 0", "180", "angle of the modelled sector"),
             Least::kAboveZero, "the angle of the modelled sector is positive"),
       least(real("TARGET_ANGLE_DEG", "real, deg, above 0", "360", "angle its copies fill"), Least::kAboveZero,
             "the angle the sector is expanded to is positive"),
       key("EXPANSION_SIGN", T | I, "int or text", "1", "periodic (1) or anti-periodic (-1) copies"),
       onOff(integer("WRITE_EXPANDED_OUTER_VELOCITY", "int", "1", "write the expanded outer velocity")),
       key("OUTER_VELOCITY_FILE", T, "text", "`motor_nvh_outer_velocity.csv`", "the outer velocity read"),
       key("EXPANDED_OUTER_VELOCITY_FILE", T, "text", "`motor_nvh_outer_velocity_expanded.csv`",
           "the expanded outer velocity written")}));
  // TEETH is declared twice on purpose: here as a key of the mapping, so that the name is known in
  // this block, and below as a list with the keys of one tooth.
  blocks.push_back(block(
      "13_Boundary_Conditions/TOOTH_FORCE_MAPPING",
      {onOff(integer("ENABLED", "int", "0", "map the tooth forces")),
       key("FORCE_FILE", T, "text", "—", "tooth force table"),
       ownChecks(key("CENTER", A, "[2 reals]", "0, 0", "the machine's axis")),
       key("DISTRIBUTION", T, "text", "`\"UNIFORM\"`", "how a tooth's force is spread over its nodes"),
       key("TEETH", A, "array of objects", "—", "the teeth, each an entry below")}));
  // An entry of the list TEETH; an entry without TOOTH_ID or a boundary is left out.
  {
    const char* boundary = "another spelling of SMAT_ID";
    const char* leftOut = "a tooth without a surface group of 0 or more is left out";
    // The path has three levels, but a lookup by name needs only the last, TEETH, because the
    // block is not marked with byPath. That works as long as no block declared before it answers
    // to the same name.
    blocks.push_back(entries(
        "13_Boundary_Conditions/TOOTH_FORCE_MAPPING/TEETH",
        {integer("TOOTH_ID", "int", "—", "the tooth's number in the force table"),
         least(integer("SMAT_ID", "int, 0 or more", "—", "the surface group of the tooth's boundary"), Least::kZero,
               leftOut),
         least(integer("BOUNDARY_SMAT_ID", "int, 0 or more", "—", boundary), Least::kZero, leftOut),
         least(integer("BOUNDARY", "int, 0 or more", "—", boundary), Least::kZero, leftOut),
         real("ANGLE_RAD", "real, rad", "—", "the angle of the tooth's axis")}));
  }
  // The bulk-data import reads each key in lower or upper case.
  {
    // Both cases are written out here as separate keys, while the network blocks get the upper
    // case from the upperCase flag. A key added to this block therefore needs a declaration for
    // each case that is to be known.
    const char* upper = "the upper-case spelling of the key before it";
    blocks.push_back(block(
        "bdf_import",
        {onOff(integer("qvol_enabled", "int", "1", "apply the deck's QVOL heat")),
         onOff(integer("QVOL_ENABLED", "int", "1", upper)),
         key("material_source", T, "text", "`json`", "where the conductivities come from"),
         key("MATERIAL_SOURCE", T, "text", "`json`", upper),
         key("bdf_material_fallback", T, "text", "`error`", "what a property without the deck's material takes"),
         key("BDF_MATERIAL_FALLBACK", T, "text", "`error`", upper),
         key("property_to_material", O, "object", "identity", "material number of each PSOLID property"),
         key("PROPERTY_TO_MATERIAL", O, "object", "identity", upper),
         key("property_to_region", O, "object", "identity", "region number of each property"),
         key("PROPERTY_TO_REGION", O, "object", "identity", upper),
         key("bulk_sections", O, "object", "—", "names of the deck's BEGIN BULK sections"),
         key("BULK_SECTIONS", O, "object", "—", upper),
         key("exclude_property_ids", A, "array of int", "—", "properties left out of the mesh"),
         key("ignored_property_ids", A, "array of int", "—", "another spelling of exclude_property_ids"),
         key("EXCLUDE_PROPERTY_IDS", A, "array of int", "—", upper)}));
  }
  // One list for both spellings of the key, copied into each, so that format and FORMAT cannot
  // accept different words.
  const std::vector<std::string> bulkData = {"nastran_bdf", "bdf", "nastran"};
  blocks.push_back(block(
      "mesh",
      {oneOf(key("format", T, "text", "— (required)", "`\"nastran_bdf\"`, `\"bdf\"` or `\"nastran\"`"), bulkData),
       oneOf(key("FORMAT", T, "text", "— (required)", "the upper-case spelling of format"), bulkData),
       key("file", T, "text", "— (required)", "the deck, relative to the input document"),
       key("FILE", T, "text", "— (required)", "the upper-case spelling of file")}));
  // An entry of the list of volume heat requests.
  {
    // Keys with this text are accepted and shown in reports but do not enter the heat. The texts
    // below it are the reasons given for a refused number, shared so that keys with the same limit
    // explain it alike.
    const char* reported = "reported; no effect on the heat";
    const char* heat = "a heat source gives heat, not negative heat";
    const char* share = "a share of the machine is not negative";
    blocks.push_back(entries(
        "thermal_volume_heat_sources",
        {key("name", T, "text", "— (required)", "the request's name"),
         key("mode", T, "text", "—", "total_heat, heat_density or coil_copper_loss"),
         key("target", O, "object", "—", "elements that take the heat, spread by volume"),
         least(real("total_heat", "real, 0 or more", "0", "heat of the request, W"), Least::kZero, heat),
         least(real("qvol", "real, 0 or more", "0", "heat density, W/m³"), Least::kZero, heat),
         least(real("modeled_fraction", "real, 0 or more", "1", "share of the machine the model holds"), Least::kZero,
               share),
         real("modeled_length_ratio", "real", "1", "share of the machine's length the model holds"),
         real("coil_fill_factor", "real", "1", "coil fill factor"),
         key("phases", A, "array of objects", "—", "phases of coil_copper_loss"),
         key("distribution", T, "text", "`uniform_by_target_volume`", "the only one"),
         key("current_waveform", T, "text", "—", reported), real("frequency", "real", "0", reported),
         integer("turns_per_slot", "int", "0", reported), integer("slots", "int", "0", reported),
         integer("poles", "int", "0", reported)}));
  }
  // The materials. "conductivity" is an object of a thermal and of an
  // electric property, with other keys in each: every object of a material
  // is found by its path.
  {
    // Used for K, k and the nested object's keys, so they are all described as spellings of one
    // value. The electric property has an object with the name conductivity too, in other units,
    // which is why these blocks are wrapped in byPath.
    const char* other = "another spelling of CONDUCTIVITY";
    blocks.push_back(byPath(block(
        "16_Material_Properties",
        {key("16_1_3D_Element_Properties", A, "array of objects", "—", "the materials, each an entry below")})));
    blocks.push_back(byPath(entries(
        "16_Material_Properties/16_1_3D_Element_Properties",
        {least(integer("MAT_ID", "int, 1 or more", "— (required)", "the material's number, which elements carry"),
               Least::kOne, "a material number is 1 or more"),
         key("ThermalProperty", O, "object", "—", "the thermal conductivity"),
         key("ElectricProperty", O, "object", "—", "the permittivity and the electric conductivity"),
         key("ElasticProperty", O, "object", "—", "the elastic constants and the density")})));
    // The kinds of conductivity include a JSON number besides the object, so a plain number passes
    // as a kind although the type text speaks of an object. K and k are two declarations because
    // this block does not set the upperCase flag.
    blocks.push_back(byPath(block(
        "16_Material_Properties/16_1_3D_Element_Properties/ThermalProperty",
        {real("CONDUCTIVITY", "real, W/(m·K)", "—", "thermal conductivity"), real("K", "real, W/(m·K)", "—", other),
         real("k", "real, W/(m·K)", "—", other),
         key("conductivity", O | J, "object", "—", "{K} or {k}: other spellings of CONDUCTIVITY")})));
    blocks.push_back(byPath(block("16_Material_Properties/16_1_3D_Element_Properties/ThermalProperty/conductivity",
                                  {real("K", "real, W/(m·K)", "—", other), real("k", "real, W/(m·K)", "—", other)})));
    // Here conductivity is the electric one, in S/m, with SIGMA as its key; in ThermalProperty the
    // same name holds K in W/(m·K). A lookup by the bare name could not tell them apart, but a
    // lookup by path can.
    blocks.push_back(byPath(block(
        "16_Material_Properties/16_1_3D_Element_Properties/ElectricProperty",
        {key("permittivity", O, "object", "—", "the relative permittivity"),
         key("conductivity", O, "object", "—", "the electric conductivity")})));
    blocks.push_back(byPath(block("16_Material_Properties/16_1_3D_Element_Properties/ElectricProperty/permittivity",
                                  {real("EPS", "real, relative", "—", "relative permittivity (× ε0)")})));
    blocks.push_back(byPath(block("16_Material_Properties/16_1_3D_Element_Properties/ElectricProperty/conductivity",
                                  {real("SIGMA", "real, S/m", "0", "electric conductivity; stored, no result uses it")})));
    blocks.push_back(byPath(block(
        "16_Material_Properties/16_1_3D_Element_Properties/ElasticProperty",
        {real("E", "real, Pa", "0", "Young's modulus"), real("nu", "real", "— (required)", "Poisson's ratio"),
         real("rho", "real, kg/m³", "0", "density")})));
  }
  // The sources of "17_Field_Source" and of the sources object. A list of the
  // sources object takes other keys than the object of its name in
  // "17_Field_Source": every source is found by its path.
  {
    // Given as a default, this text means that the number is taken from the place of the entry,
    // counted from 1. It is no number, so numericDefault and defaultNumber throw on it.
    const char* position = "its entry's position, from 1";
    const char* series = "the source's number in messages";
    const char* surface = "the surface group: the surface elements of this property number";
    const char* timed = "the time function whose C0 is the value (0: the value 0)";
    const char* volume = "the material whose volume elements take the source";
    blocks.push_back(byPath(entries(
        "17_Field_Source",
        {key("TPOTSUF", O, "object", "—", "a fixed temperature or a heat flux on a surface"),
         key("EPOTSUF", O, "object", "—", "a fixed potential or a surface charge; read before TPOTSUF"),
         key("TPOTNODE", O, "object", "—", "fixed values on single nodes"),
         key("POTNODE", O, "object", "—", "fixed values on single nodes; read before TPOTNODE"),
         key("TPOTVOL", O, "object", "—", "a volume heat"),
         key("EPOTVOL", O, "object", "—", "a volume charge; read before TPOTVOL"),
         key("THFLUX", O, "object", "—", "a heat flux into the body on a surface"),
         key("TCONV", O, "object", "—", "a film to an ambient temperature on a surface")})));
    // The thermal and the electrostatic spelling share one declaration: "17_Field_Source/EPOTSUF"
    // leads to the same block as TPOTSUF. A key added here is thus known under both names.
    blocks.push_back(byPath(
        block("17_Field_Source/TPOTSUF",
              {integer("SERIES_ID", "int", position, series), integer("SMAT_ID", "int", "— (required)", surface),
               integer("POT_OR_CHARGE", "int", "1", "1: a fixed value; any other number: a flux into the body"),
               integer("TIME_ID", "int", "— (required)", timed), integer("UNIT_TYPE", "int", "0", noEffect)}),
        {"17_Field_Source/EPOTSUF"}));
    blocks.push_back(byPath(
        block("17_Field_Source/TPOTNODE",
              {integer("SERIES_ID", "int", position, series), integer("SMAT_ID", "int", "0", noEffect),
               integer("TIME_ID", "int", "0", noEffect),
               key("NODAL_DATA", A, "array of objects", "—", "the held nodes, each an entry below")}),
        {"17_Field_Source/POTNODE"}));
    // The second spelling is needed although the parent already has one: blockAtPath compares
    // complete paths, so another name for TPOTNODE does not carry over to what stands below it.
    blocks.push_back(byPath(entries("17_Field_Source/TPOTNODE/NODAL_DATA",
                                    {integer("NODE_ID", "int", "— (required)", "the node"),
                                     real("VALUE", "real", "— (required)", "its fixed value")}),
                            {"17_Field_Source/POTNODE/NODAL_DATA"}));
    // UNIT_TYPE has the default 1 here and 0 for TPOTSUF. MAT_ID is marked as read when VMAT_ID is
    // absent, so "required" on both means that one of the two must be given.
    blocks.push_back(byPath(
        block("17_Field_Source/TPOTVOL",
              {integer("SERIES_ID", "int", position, series), integer("VMAT_ID", "int", "— (required)", volume),
               insteadOf(integer("MAT_ID", "int", "— (required)", "read when VMAT_ID is absent"), "VMAT_ID"),
               integer("TIME_ID", "int", "— (required)", timed), integer("UNIT_TYPE", "int", "1", noEffect),
               key("DATA", A, "array", "—", noEffect)}),
        {"17_Field_Source/EPOTVOL"}));
    blocks.push_back(byPath(block("17_Field_Source/THFLUX",
                                  {integer("SERIES_ID", "int", position, series),
                                   integer("SMAT_ID", "int", "— (required)", surface),
                                   integer("TIME_ID", "int", "— (required)", timed)})));
    blocks.push_back(byPath(block(
        "17_Field_Source/TCONV",
        {integer("SERIES_ID", "int", position, series), integer("SMAT_ID", "int", "— (required)", surface),
         real("H", "real, W/(m²·K)", "— (required)", "film coefficient; not negative"),
         real("T_INF", "real, K or °C", "— (required)", "ambient temperature"),
         integer("TIME_ID", "int", "0", noEffect)})));
    // In this object the sources are lists, while in "17_Field_Source" a key of the same name
    // holds a single object. Entry 0 of kSourcesObjects is the declared path itself, so only the
    // entries 1 to 3 are added as other spellings; a name added to that array has to be added here
    // by hand.
    blocks.push_back(byPath(
        block("PotentialSources",
              {key("TPOTSUF", A, "array of objects", "—", "fixed temperatures or heat fluxes on surfaces"),
               key("EPOTSUF", A, "array of objects", "—", "fixed potentials or surface charges; read before TPOTSUF"),
               key("TPOTNODE", A, "array of objects", "—", "fixed values on single nodes"),
               key("POTNODE", A, "array of objects", "—", "fixed values on single nodes; read before TPOTNODE"),
               key("TPOTVOL", A, "array of objects", "—", "volume heat"),
               key("EPOTVOL", A, "array of objects", "—", "volume charges; read before TPOTVOL")}),
        {kSourcesObjects[1], kSourcesObjects[2], kSourcesObjects[3]}));
    // The keys are named SERIES, SMAT and UNIT here, against SERIES_ID, SMAT_ID and UNIT_TYPE in
    // "17_Field_Source". Sharing one block for both forms would therefore accept the wrong names
    // in each.
    blocks.push_back(byPath(
        entries("PotentialSources/TPOTSUF",
                {integer("SERIES", "int", position, series), integer("SMAT", "int", "— (required)", surface),
                 integer("POT_OR_CHARGE", "int", "1", "1: a fixed value; any other number: a flux into the body"),
                 insteadOf(integer("TYPE", "int", "1", "read when POT_OR_CHARGE is absent"), "POT_OR_CHARGE"),
                 integer("TIME_ID", "int", "— (required)", timed), integer("UNIT", "int", "0", noEffect)}),
        sourcesPaths("TPOTSUF", "EPOTSUF")));
    // The held nodes can be given in two ways: DATA with one object per node, or the parallel
    // lists NODE_IDS and VALUES when DATA is absent. In the second form the first value belongs to
    // the first node, and so on.
    blocks.push_back(byPath(
        entries("PotentialSources/TPOTNODE",
                {integer("SERIES", "int", position, series), integer("SMAT", "int", "0", noEffect),
                 integer("TIME_ID", "int", "0", noEffect),
                 key("DATA", A, "array of objects", "—", "the held nodes, each an entry below"),
                 key("NODE_IDS", A, "array of ints", "—", "the held nodes, when DATA is absent"),
                 key("VALUES", A, "array of reals", "—", "their values, one per entry of NODE_IDS")}),
        sourcesPaths("TPOTNODE", "POTNODE")));
    // The third argument adds "/DATA" to each generated path, so the last spelling is
    // "ElectrostaticSources/POTNODE/DATA". Without it the entries of DATA would be found under the
    // declared path alone.
    blocks.push_back(byPath(entries("PotentialSources/TPOTNODE/DATA",
                                    {integer("NODE", "int", "— (required)", "the node"),
                                     insteadOf(integer("NODE_ID", "int", "— (required)", "read when NODE is absent"),
                                               "NODE"),
                                     real("VALUE", "real", "— (required)", "its fixed value")}),
                            sourcesPaths("TPOTNODE", "POTNODE", "/DATA")));
    blocks.push_back(byPath(
        entries("PotentialSources/TPOTVOL",
                {integer("SERIES", "int", position, series), integer("VMAT", "int", "— (required)", volume),
                 insteadOf(integer("MAT", "int", "— (required)", "read when VMAT is absent"), "VMAT"),
                 integer("TIME_ID", "int", "— (required)", timed), integer("UNIT", "int", "1", noEffect),
                 key("DATA", A, "array", "—", noEffect)}),
        sourcesPaths("TPOTVOL", "EPOTVOL")));
  }
  // An entry of the list of time functions: both keys are required.
  blocks.push_back(entries("18_Time_Function",
                         {least(integer("TIME_ID", "int, 1 or more", "— (required)", "the number sources name it by"),
                                Least::kOne, "a source names a time function by a number above 0"),
                          real("C0", "real", "— (required)", "the value it gives")}));
  // Must follow the blocks above only in the sense of order of lookup: the network blocks take
  // keys from each other, not from those. They are appended to the same vector, so one search
  // covers both parts.
  addNetworkBlocks(blocks);
  return blocks;
}

// Other spellings of a key, each read when the ones before it are absent.
Key aliased(Key k, std::vector<std::string> aliases) {
  // The order of the aliases is the order of precedence and is kept by Block::spellings. Type,
  // limits and default are those of the one key, so nothing has to be repeated for an alias.
  k.aliases = std::move(aliases);
  return k;
}

// A key only entries of the given types read.
Key readBy(Key k, std::vector<std::string> types) {
  // Stores the types as they are written in the declaration. A key without this list, such as
  // value of the network elements, is not tied to any type.
  k.forTypes = std::move(types);
  return k;
}

// Keys of a block declared before, as they are there.
std::vector<Key> keysOf(const std::vector<Block>& blocks, const char* path, const std::vector<std::string>& names) {
  // The keys are copied, so the result stays valid when the vector of blocks grows. The names must
  // be keys of that block. An undeclared path yields an empty list, and the count check below then
  // throws; it does the same when the path is declared twice, as the keys would be taken twice.
  std::vector<Key> taken;
  for (const Block& b : blocks)
    if (b.path == path)
      for (const std::string& name : names) taken.push_back(*b.key(name));
  if (taken.size() != names.size()) throw std::logic_error(std::string("the keys of ") + path + " are not declared");
  return taken;
}

// The keys of a, then those of b.
std::vector<Key> joined(std::vector<Key> a, const std::vector<Key>& b) {
  // Takes a by value and extends that copy, so the caller's list is not changed. The order is
  // kept, and a name that occurs in both lists would appear twice, with Block::key finding the
  // first.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A block whose keys are read in upper case too.
Block upperCase(Block b) {
  // Affects the keys of the block only, through Block::spellings. The block's own name stays as
  // declared; an upper-case name of the block has to be given with alsoNamed.
  b.upperCase = true;
  return b;
}

// A block its holder also names otherwise.
Block alsoNamed(Block b, std::vector<std::string> names) {
  // These are bare names, compared in declaredBlockNamed, not paths. This suits a block whose keys
  // are the same wherever it stands; blocks that need their place to be told apart use byPath.
  b.otherNames = std::move(names);
  return b;
}

// The thermal network object and the requests that may stand in it or at
// the document's top level.
void addNetworkBlocks(std::vector<Block>& blocks) {
  // Combined kinds for this part: a name may be text or a number, and a bulk-data section may be
  // text or an integer. S is the true/false kind, whose defaults are written "true" or "false" for
  // defaultSwitch.
  constexpr unsigned S = kSwitch, TN = kText | kNumber, TI = kText | kInteger;
  const char* request = "a list of requests, each an entry below";
  // This block has no upperCase flag, so its keys are known just as written here, while the lists
  // below it also accept capitals. "14_Thermal_Network" is a second name for the whole object and
  // not a path of its own.
  blocks.push_back(alsoNamed(
      block("thermal_network",
            {key("surface_groups", O | A, "object or array", "—", "names of the mesh's surface groups"),
             key("nodes", A, "array", "—", "network nodes listed first, in this order"),
             key("elements", A, "array", "— (required)", "the network elements"),
             key("auto_surface_groups", A, "array", "—", request),
             key("gap_pairing_diagnostics", A, "array", "—", request),
             key("gap_thermal_couplings", A, "array", "—", request),
             key("surface_thermal_couplings", A, "array", "—", request),
             key("interface_thermal_resistances", A, "array", "—", request)}),
      {"14_Thermal_Network"}));
  // The parent accepts an object or an array for this key, but one declaration of the entries
  // serves both forms. With the upperCase flag the keys are found as name, NAME, id and ID.
  blocks.push_back(upperCase(entries(
      "thermal_network/surface_groups",
      {key("name", T, "text", "— (required)", "the name ports and gaps use"),
       integer("id", "int", "0", "the surface group's number in the mesh")})));
  blocks.push_back(upperCase(entries(
      "thermal_network/nodes", {key("name", TN, "text or number", "— (required)", "the node's name")})));
  {
    // Each type reads its own keys; a key of another type is read by no one.
    const std::vector<std::string> twoNodes = {"RTH", "GTH", "CPS", "VPS", "R", "L", "C"};
    // The declarations below restrict most keys to some element types. For a HEAT element, node
    // and heat are read besides the general type, name and value, whereas node1 and surface belong
    // to other types. The type-specific spelling falls back to value, as its default text says.
    const char* twoNode = "a node of a two-node element";
    const char* ownValue = "its type's own spelling of value";
    blocks.push_back(upperCase(entries(
        "thermal_network/elements",
        {key("type", T, "text", "— (required)", "RTH, GTH, TEMP, HEAT, FEMH, CPS, VPS, R, L or C, in any case"),
         key("name", T, "text", "`TYPE_n`", "the element's name in reports; one name, one element"),
         readBy(key("node1", TN, "text or number", "—", twoNode), twoNodes),
         readBy(key("node2", TN, "text or number", "—", twoNode), twoNodes),
         readBy(key("node", TN, "text or number", "—", "the node of a TEMP, HEAT or FEMH"), {"TEMP", "HEAT", "FEMH"}),
         real("value", "real", "—", "the element's value, in its type's unit"),
         readBy(real("temperature", "real", "`value`", ownValue), {"TEMP"}),
         readBy(real("heat", "real", "`value`", ownValue), {"HEAT"}), readBy(real("h", "real", "`value`", ownValue), {"FEMH"}),
         readBy(key("surface", TN, "text or number", "—", "the surface group of a FEMH port"), {"FEMH"})})));
  }
  {
    // The bounds below have a dash as default: an absent bound does not limit anything and has no
    // number that could stand for it. Code that wants such a default must check for the key and
    // not call numericDefault.
    const char* filter = "a bound of the face centroid";
    const char* normal = "a bound of the face normal's component";
    const char* material = "stands in for the region when that is missing or 0";
    blocks.push_back(upperCase(entries(
        "thermal_network/auto_surface_groups",
        {key("name", T, "text", "— (required)", "the group's name"),
         oneOf(key("type", T, "text", "— (required)", "how its faces are found"),
               {"external", "bulk_external", "region_external", "region_interface", "bulk_property_external",
                "surface_difference"}),
         integer("region", "int", "0", "material number of region_external"),
         integer("region1", "int", "0", "first material of region_interface"),
         integer("region2", "int", "0", "second material of region_interface"),
         aliased(integer("material_id", "int", "0", material), {"MAT_ID"}),
         aliased(integer("material_id1", "int", "0", material), {"MAT_ID1"}),
         aliased(integer("material_id2", "int", "0", material), {"MAT_ID2"}),
         integer("property_id", "int", "0", "bulk-data property of bulk_property_external"),
         key("bulk_section", TI, "int or text", "—", "bulk-data section, by its index or its name"),
         real("radius_min", "real, m", "—", filter), real("radius_max", "real, m", "—", filter),
         real("z_min", "real, m", "—", filter), real("z_max", "real, m", "—", filter),
         real("abs_normal_radial_min", "real", "—", normal), real("abs_normal_radial_max", "real", "—", normal),
         real("abs_normal_z_min", "real", "—", normal), real("abs_normal_z_max", "real", "—", normal),
         real("normal_radial_min", "real", "—", normal), real("normal_radial_max", "real", "—", normal),
         oneOf(key("face_class", T, "text", "—", "radial_like, axial_like or other"),
               {"radial_like", "axial_like", "other"}),
         key("base", T, "text", "—", "the base group of surface_difference"),
         aliased(key("exclude_surfaces", A, "array of texts", "—", "the groups taken out of the base group"),
                 {"exclude"})})));
  }
  {
    // Written in the form that defaultNumber understands: the number, a space and an explanation
    // in brackets. It yields 0, which the three distances treat as no limit; that is why their
    // least rule is kZero and not kAboveZero.
    const char* unbounded = "0 (no limit)";
    blocks.push_back(upperCase(entries(
        "thermal_network/gap_pairing_diagnostics",
        {key("name", T, "text", "— (required)", "the pairing's name, used by the couplings"),
         key("source_surface", T, "text", "— (required)", "surface group name"),
         key("target_surface", T, "text", "— (required)", "surface group name"),
         oneOf(key("coordinate_system", T, "text", "`cylindrical_z`", "the only one accepted"), {"cylindrical_z"}),
         least(real("max_gap_distance", "real, m, 0 or more", unbounded, "largest normal gap of a pair"),
               Least::kZero, "a distance is not negative (0: no limit)"),
         least(real("max_theta_distance", "real, rad, 0 or more", unbounded, "largest angular offset of a pair"),
               Least::kZero, "an angle between places is not negative (0: no limit)"),
         least(real("max_z_distance", "real, m, 0 or more", unbounded, "largest axial offset of a pair"),
               Least::kZero, "a distance is not negative (0: no limit)"),
         key("require_opposite_normals", S, "bool", "false", "pairs need facing normals"),
         real("normal_dot_max", "real", "—", "largest dot product of the two normals"),
         key("thermal_diagnostic", O, "object", "—", "an estimate of the gap heat flow, reported only")})));
    // The upperCase flag covers the keys inside this object but not its own name, hence the extra
    // name THERMAL_DIAGNOSTIC. The mode selects which numbers count: h for a film coefficient, or
    // k with gap_thickness for k_over_gap.
    blocks.push_back(alsoNamed(
        upperCase(block("thermal_network/gap_pairing_diagnostics/thermal_diagnostic",
                        {key("enabled", S, "bool", "true", "estimate the gap heat flow"),
                         oneOf(key("mode", T, "text", "`h`", "h or k_over_gap"), {"h", "k_over_gap"}),
                         real("h", "real", "0", "the gap's film coefficient, W/(m²·K)"),
                         real("k", "real", "0", "the gap's conductivity, W/(m·K)"),
                         real("gap_thickness", "real", "0", "the gap's width, m")})),
        {"THERMAL_DIAGNOSTIC"}));
  }
  {
    // The surface couplings take the same keys as the gap couplings; only
    // their category differs.
    blocks.push_back(alsoNamed(
        upperCase(entries(
            "thermal_network/gap_thermal_couplings",
            {key("name", T, "text", "— (required)", "the coupling's name"),
             key("pairing", T, "text", "— (required)", "the pairing it couples"),
             key("coupling_category", T, "text", "`gap` / `surface`", "label in the reports"),
             key("enabled", S, "bool", "true", "false: reported, not stamped"),
             oneOf(key("mode", T, "text", "`h`", "how the film coefficient is found"),
                   {"h", "nu", "k_over_gap", "thin_layer", "area_resistance", "rotating_gap_power_law"}),
             least(real("h", "real, W/(m²·K), 0 or more", "0", "gap film coefficient"), Least::kZero,
                   "a film coefficient is not negative"),
             least(real("k", "real, W/(m·K), 0 or more", "0", "conductivity of k_over_gap"), Least::kZero,
                   "a thermal conductivity is not negative"),
             least(aliased(real("nu", "real, 0 or more", "0", "Nusselt number of nu"), {"nusselt_number"}),
                   Least::kZero, "a Nusselt number is not negative"),
             least(aliased(real("air_thermal_conductivity", "real, W/(m·K), 0 or more", "0", "air conductivity of nu"),
                           {"k_air"}),
                   Least::kZero, "a thermal conductivity is not negative"),
             least(real("gap_thickness", "real, m, 0 or more", "0", "the gap's width"), Least::kZero,
                   "a thickness is not negative"),
             least(real("area_resistance", "real, m²·K/W, 0 or more", "0", "resistance of area_resistance"),
                   Least::kZero, "an area resistance is not negative"),
             least(aliased(real("layer_thermal_conductivity", "real, W/(m·K), 0 or more", "0",
                                "layer conductivity of thin_layer"),
                           {"k_layer"}),
                   Least::kZero, "a thermal conductivity is not negative"),
             least(aliased(real("layer_thickness", "real, m, 0 or more", "0", "layer thickness of thin_layer"),
                           {"thickness"}),
                   Least::kZero, "a thickness is not negative"),
             oneOf(key("assembly", T, "text", "`node_pair_lumped`", "node_pair_lumped or surface_projection"),
                   {"node_pair_lumped", "surface_projection"}),
             real("node_match_tolerance", "real, m", "—", "ignored, with a warning: no node is matched"),
             key("rotating_gap", O, "object", "—", "the gap of rotating_gap_power_law")})),
        {"surface_thermal_couplings"}));
    // gap_thickness is declared here as well as in the coupling that holds this object; the two
    // are different keys in different blocks. The numbers carry no least rule, and their default
    // of 0 means not given for quantities such as a radius or a density.
    blocks.push_back(alsoNamed(
        upperCase(block("thermal_network/gap_thermal_couplings/rotating_gap",
                        {real("gap_thickness", "real, m", "0", "the air gap's width"),
                         real("rotor_radius", "real, m", "0", "the rotor's outer radius"),
                         real("axial_length", "real, m", "0", "the gap's length"),
                         real("speed_rpm", "real, 1/min", "0", "the rotor's speed"),
                         real("air_thermal_conductivity", "real, W/(m·K)", "0", "the air's conductivity"),
                         real("air_density", "real, kg/m³", "0", "the air's density"),
                         real("air_dynamic_viscosity", "real, Pa·s", "0", "the air's dynamic viscosity"),
                         real("air_prandtl", "real", "0", "the air's Prandtl number"),
                         key("correlation", O, "object", "—", "the Nusselt number's law")})),
        {"ROTATING_GAP"}));
    // By the meanings of the keys, the defaults describe a constant law: the factor c1 of the
    // power term is 0, so c0 = 1 remains, which equals the least Nusselt number nu_min = 1.
    blocks.push_back(alsoNamed(
        upperCase(block("thermal_network/gap_thermal_couplings/rotating_gap/correlation",
                        {oneOf(key("type", T, "text", "`re_power_law`", "the only one"), {"re_power_law"}),
                         real("nu_min", "real", "1", "the least Nusselt number"),
                         real("c0", "real", "1", "the constant term"), real("c1", "real", "0", "the power term's factor"),
                         real("re_exponent", "real", "0", "the Reynolds number's exponent"),
                         real("pr_exponent", "real", "0", "the Prandtl number's exponent")})),
        {"CORRELATION"}));
  }
  {
    const char* side = "material numbers of a side, as a flat list";
    // The keys come from three lists joined in order: the interface's own, three copied from the
    // gap couplings and the assembly. The copies bring along their limits and aliases, so
    // layer_thermal_conductivity is also found as k_layer here. The gap couplings must be declared
    // before this statement, otherwise keysOf throws.
    blocks.push_back(upperCase(entries(
        "thermal_network/interface_thermal_resistances",
        joined({key("name", T, "text", "— (required)", "the resistance's name"),
                key("enabled", S, "bool", "true", "false: reported, not stamped"),
                key("side_a", O, "object", "—", "the first side: {property_ids}"),
                key("side_a_property_ids", A, "array of int", "—", side),
                key("side_b", O, "object", "—", "the second side: {property_ids}"),
                key("side_b_property_ids", A, "array of int", "—", side),
                oneOf(key("split_side", T, "text", "`side_b`",
                          "side_a (or a) or side_b (or b): the side whose interface nodes are duplicated"),
                      {"side_a", "a", "side_b", "b"}),
                oneOf(key("mode", T, "text", "`area_resistance`", "area_resistance, h or thin_layer"),
                      {"area_resistance", "h", "thin_layer"}),
                least(real("h", "real, W/(m²·K), 0 or more", "0", "film coefficient of h"), Least::kZero,
                      "a film coefficient is not negative")},
               // The layer an interface may name is a gap coupling's.
               joined(keysOf(blocks, "thermal_network/gap_thermal_couplings",
                             {"area_resistance", "layer_thermal_conductivity", "layer_thickness"}),
                      {oneOf(key("assembly", T, "text", "`shared_node_pair_lumped`", "the only one"),
                             {"shared_node_pair_lumped"})})))));
    // Both sides take the same key, in lower case alone.
    blocks.push_back(alsoNamed(block("thermal_network/interface_thermal_resistances/side_a",
                                     {key("property_ids", A, "array of int", "— (required)",
                                          "material numbers of the side's elements")}),
                               {"SIDE_A", "side_b", "SIDE_B"}));
  }
}

}  // namespace

// Takes what follows the last slash: "13_Boundary_Conditions/CONTACT_SETTINGS" gives
// "CONTACT_SETTINGS". A path without a slash is a top-level block and is returned whole.
std::string Block::name() const {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The declared name comes first, then the other names in their given order. For the interface side
// the result is side_a, SIDE_A, side_b, SIDE_B.
std::vector<std::string> Block::names() const {
  std::vector<std::string> all{name()};
  all.insert(all.end(), otherNames.begin(), otherNames.end());
  return all;
}

// Lists the ways a key may be written, without repeats and in order of precedence: the name, then
// its aliases, each followed by its upper-case form if the block allows it. For material_id with
// the alias MAT_ID this gives material_id, MATERIAL_ID, MAT_ID; the upper case of MAT_ID is the
// same word and is dropped.
std::vector<std::string> Block::spellings(const Key& k) const {
  std::vector<std::string> all;
  // Searches the list before adding, which keeps the first place of a repeated spelling. A set
  // would lose the order, and callers that try the spellings in turn depend on it.
  const auto add = [&all](const std::string& spelling) {
    for (const std::string& given : all)
      if (given == spelling) return;
    all.push_back(spelling);
  };
  std::vector<std::string> written{k.name};
  written.insert(written.end(), k.aliases.begin(), k.aliases.end());
  for (const std::string& spelling : written) {
    add(spelling);
    if (!upperCase) continue;
    std::string upper = spelling;
    // Changes only the letters a to z, independent of the locale. Digits and underscores stay, so
    // layer_thickness becomes LAYER_THICKNESS.
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    add(upper);
  }
  return all;
}

// Compares exactly, so a mixed form such as "Material_Id" finds nothing even in an upperCase
// block. If two keys shared a spelling, the one declared first would be returned. Null means that
// the block does not know the word.
const Key* Block::keySpelt(const std::string& spelling) const {
  for (const Key& k : keys)
    for (const std::string& each : spellings(k))
      if (each == spelling) return &k;
  return nullptr;
}

// A block found by path shares its last name with others, so its title keeps one level more:
// "17_Field_Source/TPOTNODE/NODAL_DATA" becomes "TPOTNODE/NODAL_DATA". With one slash or none
// there is nothing to cut and the whole path is the title. Other blocks use the plain name.
std::string Block::title() const {
  if (!atItsPaths) return name();
  const std::size_t last = path.rfind('/');
  if (last == std::string::npos) return path;
  // Starts the search one place before the last slash, so it finds the slash ahead of the parent's
  // name. This needs a path that does not begin with a slash, as the declared ones do not.
  const std::size_t before = path.rfind('/', last - 1);
  return before == std::string::npos ? path : path.substr(before + 1);
}

// Looks at the declared name alone, not at aliases or upper case; use keySpelt for a word taken
// from a document. The pointer refers into this block's own vector and lasts as long as that is
// not changed.
const Key* Block::key(const std::string& keyName) const {
  for (const Key& k : keys)
    if (k.name == keyName) return &k;
  return nullptr;
}

const std::vector<Block>& declaredBlocks() {
  // A local static is built on the first call and only once, even with several threads, and also
  // works when the first call comes from another static's initialisation. The vector is const from
  // then on, so pointers and references to its blocks and keys stay valid while the program runs.
  static const std::vector<Block> blocks = makeBlocks();
  return blocks;
}

// Needs the path exactly as it was declared: neither the other spellings of a path nor list
// indices are understood, which is the task of blockAtPath. Callers must expect null; readDeclared
// answers it by reading nothing.
const Block* declaredBlock(const std::string& path) {
  for (const Block& b : declaredBlocks())
    if (b.path == path) return &b;
  return nullptr;
}

// Skips the blocks marked by byPath, because their last name alone does not identify them:
// "conductivity" stands under two properties with different keys. Among the rest the first
// declared block with that name wins, so a new block must not reuse a name that is already taken.
const Block* declaredBlockNamed(const std::string& name) {
  for (const Block& b : declaredBlocks())
    if (!b.atItsPaths)
      for (const std::string& each : b.names())
        if (each == name) return &b;
  return nullptr;
}

// Finds the byPath block for a place in a real document. The list indices are removed first, since
// the declarations know none: "PotentialSources/TPOTNODE[2]/DATA[0]" becomes
// "PotentialSources/TPOTNODE/DATA". The result is null for a block that is declared without
// byPath, even if its path is correct.
const Block* blockAtPath(const std::string& documentPath) {
  std::string path;
  for (std::size_t i = 0; i < documentPath.size(); ++i) {
    // Looks for the closing bracket only at an opening one. If there is none, the bracket is
    // copied like any other character, so an incomplete index stays in the path and simply matches
    // nothing. Otherwise i jumps to the closing bracket and the loop's own step moves past it.
    const std::size_t close = documentPath[i] == '[' ? documentPath.find(']', i) : std::string::npos;
    if (close == std::string::npos)
      path += documentPath[i];
    else
      i = close;
  }
  // Built once from the finished table; its pointers remain valid because that table is static and
  // const. A path that is declared twice, or listed as another spelling of two blocks, would lead
  // to the one entered last, whereas declaredBlock returns the first.
  static const std::map<std::string, const Block*> byPaths = [] {
    std::map<std::string, const Block*> blocks;
    for (const Block& b : declaredBlocks()) {
      if (!b.atItsPaths) continue;
      blocks[b.path] = &b;
      for (const std::string& other : b.alsoAt) blocks[other] = &b;
    }
    return blocks;
  }();
  const auto found = byPaths.find(path);
  return found != byPaths.end() ? found->second : nullptr;
}

// For code that names a setting it relies on. A missing declaration is then a mistake in the
// program and not in the input, so it throws std::logic_error and does not return null. The
// reference stays valid, as it points into the static table.
const Key& declaredKey(const std::string& path, const std::string& keyName) {
  const Block* b = declaredBlock(path);
  const Key* k = b == nullptr ? nullptr : b->key(keyName);
  if (k == nullptr) throw std::logic_error("the setting " + path + "/" + keyName + " is not declared");
  return *k;
}

std::string valuesText(const Key& key) {
  std::string text;
  // The test for the first value comes before the test for the last, so a single value gets no
  // "or" in front. {1, 2} gives "1 or 2", {0, 1, 2} gives "0, 1 or 2", and an empty list gives an
  // empty text.
  for (std::size_t i = 0; i < key.values.size(); ++i)
    text += (i == 0 ? "" : i + 1 == key.values.size() ? " or " : ", ") + std::to_string(key.values[i]);
  return text;
}

// Accepts a default that is a number and nothing more, and also one with the typographic minus
// that the reference prints. "0.02" gives 0.02 and "−1" gives -1, while "0 (no limit)" throws;
// that form belongs to defaultNumber.
double numericDefault(const Key& key) {
  std::string text = key.byDefault;
  const std::string minus = "\u2212";
  // strtod knows only the ASCII minus, so U+2212 at the start is replaced by it. The sign takes
  // several bytes in the text, hence substr with its size and not with 1.
  if (text.rfind(minus, 0) == 0) text = "-" + text.substr(minus.size());
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The empty text needs its own test: strtod stops at once at the terminating zero there, which
  // would look like a number read to its end. A lone minus leaves end at the sign and is refused
  // by the second test.
  if (text.empty() || *end != '\0') throw std::logic_error("the default of " + key.name + " is no number");
  return value;
}

// Tells whether the number is listed, not whether the input is refused. RENUMBERING 7 gives false
// here and is still accepted, as its outside rule makes it act as 1. A key without a list takes
// any number.
bool takesValue(const Key& key, int value) {
  if (key.values.empty()) return true;
  for (int v : key.values)
    if (v == value) return true;
  return false;
}

double defaultNumber(const Key& key) {
  const char* text = key.byDefault.c_str();
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // A number may be followed by what it means: "0 (no limit)".
  const bool explained = end != text && end[0] == ' ' && end[1] == '(' && key.byDefault.back() == ')';
  if (end == text || (*end != '\0' && !explained))
    throw std::logic_error("the default of " + key.name + " is no number: " + key.byDefault);
  return value;
}

// Returns the text between the backticks: "`json`" gives json. Quotation marks inside them are
// kept, so the default of DISTRIBUTION comes back with its quotes. At least one character must
// stand between the ticks, which is why fewer than three are refused.
std::string defaultWord(const Key& key) {
  const std::string& text = key.byDefault;
  // The search from position 1 must hit the final backtick. This refuses a text with two words
  // such as "`gap` / `surface`", which also begins and ends with a backtick but names no single
  // default.
  if (text.size() < 3 || text.front() != '`' || text.back() != '`' ||
      text.find('`', 1) != text.size() - 1)
    throw std::logic_error("the default of " + key.name + " is no word: " + text);
  return text.substr(1, text.size() - 2);
}

// Takes the two words of the true/false keys only. The integer switches made by onOff have "0" or
// "1" as default and throw here; read those with numericDefault or, where an explanation follows,
// with defaultNumber.
bool defaultSwitch(const Key& key) {
  if (key.byDefault != "true" && key.byDefault != "false")
    throw std::logic_error("the default of " + key.name + " is no switch: " + key.byDefault);
  return key.byDefault == "true";
}

}  // namespace settings
}  // namespace io
