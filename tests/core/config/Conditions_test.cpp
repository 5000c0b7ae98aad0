/*
 * Checks that the global conditions record and the listed record types hold their expected start
 * values. Values are compared as text: show turns a current and an expected value into strings,
 * and bump alters a member so that its string changes. Each table row joins a closure that reads,
 * a fixed expected string and, for conditions, a closure that changes. The reset test applies all
 * changes to the one shared global, calls config::resetConditions() and reads every row again.
 * Static counters in fem::MaterialProperty and the destruction of owned objects are checked beside
 * the table, and a last test covers copied material cards.
 */
#include "core/config/Conditions.h"

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

// One table, one row per member: the default of every member of `conditions`
// and of every record type it holds. Rows of `conditions` also know how to
// change their member, for the reset test.

namespace {

using namespace config;
using namespace config;

// Each show overload gives one member type as text, so that rows of unlike types fit in one table
// and compare as strings. The member's own type picks the overload on both sides of a row: an int
// flag reads "0" and a bool reads "false", and the two forms never meet in one comparison. A
// member of a new type needs its own overload here.
std::string show(int v) { return std::to_string(v); }
std::string show(bool v) { return v ? "true" : "false"; }
// Seventeen significant digits tell any two different finite doubles apart, so equal text means
// equal values and no tolerance is involved. The double nearest 0.1, for instance, prints as
// 0.10000000000000001. Negative zero prints as "-0" and so does not match an expected 0.0.
std::string show(double v) {
  // The longest finite value in this format takes 24 characters, as in -1.7976931348623157e+308,
  // plus the closing null, so 40 leaves room.
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}
// The quotes keep an empty string visible in a failure message, where it would otherwise read as
// nothing at all.
std::string show(const std::string& v) { return "\"" + v + "\""; }
// The number is the enumerator's value, with a word in front so that a failed row is not mistaken
// for a plain int. Both sides of a row go through the same cast, so renumbering the enum does not
// break the row.
std::string show(io::file_type v) { return "file_type " + std::to_string(static_cast<int>(v)); }
std::string show(config::NetworkElementType v) { return "kind " + std::to_string(static_cast<int>(v)); }
// Every component is printed and followed by a semicolon, so neighbouring numbers cannot run
// together: {1, 12} gives "1;12;" while {11, 2} gives "11;2;". The inner call binds to
// show(double), which has to stay declared above this template, because a double brings no
// namespace that could be searched later.
template <std::size_t N>
std::string show(const std::array<double, N>& v) {
  std::string text;
  for (double x : v) text += show(x) + ";";
  return text;
}
// Gives the number of elements and not their values, so element types need no overload of their
// own. For a member that starts empty this is enough, since "size 0" fits just one value. A list
// with a non-empty default would need a fuller text, because other contents of the same length
// would pass. The map and set overloads below work the same way.
template <class T>
std::string show(const std::vector<T>& v) { return "size " + std::to_string(v.size()); }
template <class K, class V>
std::string show(const std::map<K, V>& v) { return "size " + std::to_string(v.size()); }
template <class T>
std::string show(const std::set<T>& v) { return "size " + std::to_string(v.size()); }
// Taken by reference because a unique_ptr cannot be copied. The text says whether an object is
// held and nothing about the object, so a null here cannot tell a freed object from a leaked one;
// the reset test counts destructor calls for that.
template <class T>
std::string show(const std::unique_ptr<T>& v) { return v ? "set" : "null"; }
// Without this overload a raw mesh pointer would convert to bool and be printed as "true" or
// "false". The pointer is compared with null and never followed, which is what lets bump store an
// address that is no mesh.
std::string show(fem::Mesh* v) { return v ? "set" : "null"; }
// Three counts stand for the whole model. Names are counted apart from nodes, so a reset that
// emptied one and left the other would still show. The expected side of the row is a newly built
// model put through this same function, so the row says "like a new one" rather than naming
// numbers.
std::string show(const config::NetworkModel& v) {
  return "nodes " + std::to_string(v.nodes.numNodes()) + " names " + std::to_string(v.nodes.names.size()) +
         " elements " + std::to_string(v.elements.size());
}
// Holds both parts that the matching bump touches. A set whose planes are gone but whose type is
// left over still differs from a new one in the first part.
std::string show(const fem::PlaneSet& v) {
  return "type " + std::to_string(v.planeType) + " planes " + std::to_string(v.no_planes());
}

// Each bump changes a member in place so that its show text differs afterwards, and the reset test
// checks that it does. Adding 7 serves flags and counts alike: 0 becomes 7, -1 becomes 6 and 1000
// becomes 1007. There is no overload for bool, and an int reference cannot bind to one, so a bool
// member of conditions needs its own bump before its row compiles.
void bump(int& v) { v += 7; }
void bump(double& v) { v = v * 3.0 + 1.5; }
// An empty string becomes "x" and "json" becomes "jsonx", so the text changes whatever the default
// was.
void bump(std::string& v) { v += "x"; }
// Swaps to a different format whatever the start value: the default ORMEL becomes FEMAP, and a
// member that already holds FEMAP goes to NASTRAN. Assigning one fixed value would leave a member
// with that default unchanged.
void bump(io::file_type& v) { v = v == io::FEMAP ? io::NASTRAN : io::FEMAP; }
// One changed component is enough because show prints them all: "0;0;0;" becomes "1;0;0;". The
// array must have at least one element.
template <std::size_t N>
void bump(std::array<double, N>& v) { v[0] += 1.0; }
// Appends one default-built element, so "size 0" becomes "size 1". The element type therefore has
// to be constructible without arguments.
template <class T>
void bump(std::vector<T>& v) { v.emplace_back(); }
// emplace leaves a map alone when the key is already there, so the size grows only while the
// default key is absent, as in an empty map. A second call without a reset in between adds
// nothing.
template <class K, class V>
void bump(std::map<K, V>& v) { v.emplace(K{}, V{}); }
// Like the map version, this relies on the default value not being in the set yet, because
// inserting a duplicate leaves the size as it was.
template <class T>
void bump(std::set<T>& v) { v.insert(T{}); }
// Written for this one type instead of as a template, because the set is built with an argument. A
// set the member held before is destroyed by the assignment.
void bump(std::unique_ptr<fem::PotentialSourceSet>& v) { v = std::make_unique<fem::PotentialSourceSet>(2); }
// Gives the member a non-null address without building a mesh. The variable is static so that the
// address stays valid after the function returns. The reset test relies on
// config::resetConditions() dropping this pointer without following or deleting it; a mesh that
// conditions came to own would need a real object here.
void bump(fem::Mesh*& v) {
  static char stand_in;  // never dereferenced
  v = reinterpret_cast<fem::Mesh*>(&stand_in);
}
// Gets a node by name first, because the element needs that node's id, then adds the element. The
// element's node2 keeps the -1 that the table lists as its default. Touching both nodes and
// elements means that a reset which restores just one of them still fails the row.
void bump(config::NetworkModel& v) {
  config::NetworkElement element;
  element.node1 = v.nodes.getOrCreateNodeId("n");
  v.addElement(element);
}
// Changes the type as well as the list, so a reset has to restore both before the text matches
// again. The 4 works as long as it is not the default type.
void bump(fem::PlaneSet& v) {
  v.planeType = 4;
  v.planes.emplace_back();
}

// One member with everything the tests need to know about it. The closures act when they are
// called, while the expected text is worked out once, as the table is built. The same row can
// therefore be read after the changes and again after the reset, each time against the same text.
struct Row {
  // The macros turn their arguments into this text, so it carries the full path, such as
  // "conditions.boundary_planes.spare_planes". The path matters in failure messages, since a name
  // like ICCG_CONV occurs both at the top level and under json_runtime_parameters.
  std::string member;
  // For conditions the closure captures nothing and reads the global at the moment of the call.
  // For a record type it builds a new object on each call, so these rows do not depend on what a
  // test did before.
  std::function<std::string()> actual;
  // Comes from the default written in the row and never from the live record, so it stays right
  // even if conditions has already been changed when the table is first built.
  std::string expected;
  std::function<void()> change;  // only for members of `conditions`
};

// Strips const and references from a member's declared type, so that the expected value can be
// built from braces as a temporary. The commas of a longer default pass through the macros'
// variable arguments, so 0.0, 0.0, 0.0 fills a three-element array. Braces also refuse narrowing:
// a 0.0 given for an int member does not compile. In R the object is declared without braces on
// purpose of the check: with them, a number that lacks an initialiser would be zeroed first and
// its row would pass.
template <class T>
using Plain = std::decay_t<T>;

// A member of `conditions`; the default is given as the member type's braced
// initialiser (nothing: empty, zero or null).
#define C(member, ...)                                                                    \
  Row{"conditions." #member, [] { return show(::conditions.member); },                  \
      show(Plain<decltype(::conditions.member)>{__VA_ARGS__}), [] { bump(::conditions.member); }}
// A member of a freshly constructed record type.
#define R(Type, member, ...)                                                                 \
  Row{#Type "." #member, [] { Type record; return show(record.member); },                   \
      show(Plain<decltype(Type{}.member)>{__VA_ARGS__}), nullptr}

// The row C(MAX_ITERATIONS, 1000) shows how an entry works: its name is
// "conditions.MAX_ITERATIONS", its expected text "1000", and its change turns the member into
// 1007. C is for members reached through the global and brings a change; R is for types that are
// built fresh and has none. The table is kept by hand, so a member added to a record is checked
// only once it has a row here.
const std::vector<Row>& table() {
  // Built on the first call and shared by later ones, so the expected texts are made once.
  // Building it does not read or change conditions: the closures are stored and not run.
  static const std::vector<Row> rows = {
      // Top level.
      C(PRE_PROCESSING, 1),
      C(MAKE_SYSTEM_MATRICES, 1),
      C(SOLVE_EQUATION, 1),
      C(POST_PROCESSING, 1),
      C(STATIC, 0),
      C(AC, 0),
      C(WAVE, 0),
      C(DOF_PER_NODE, 1),
      C(ANALYSIS_TYPE, 0),
      C(DISTANCE_JUDGE, 1e-4),
      C(distance_judge_squared, 1e-8),
      C(potential_source_count, 0),
      C(potential_source_set),
      C(FAR_BOUNDARY_CONDITION, 0),
      C(INPUT_MESH_FILE, io::ORMEL),
      C(UNIT, 0),
      C(MESH_FILE),
      C(POST_DATA_FILE, io::ORMEL),
      C(mesh),
      C(volume_properties),
      C(surface_properties),
      C(geometry_thickness, 0.0),
      C(RENUMBERING, 1),
      C(ICCG_CONV, 1e-6),
      C(MAX_ITERATIONS, 1000),
      C(ELEMENT_ORDER, 1),
      // Boundary planes.
      C(boundary_planes.heat_flux_zero_planes),
      C(boundary_planes.potential_given_planes),
      C(boundary_planes.spare_planes),
      // Runtime parameters.
      C(json_runtime_parameters.RENUMBERING, 1),
      C(json_runtime_parameters.SCALING, 1),
      C(json_runtime_parameters.LINE_SEARCH, 0),
      C(json_runtime_parameters.MATRIX_ASYMMETRICITY, 0),
      C(json_runtime_parameters.NODE_ORDER, 1),
      C(json_runtime_parameters.QUAD_TRI, 0),
      C(json_runtime_parameters.PARALLEL_NO, 1),
      C(json_runtime_parameters.PARALLEL_OPTION, 0),
      C(json_runtime_parameters.ICCG_CONV, 1e-6),
      C(json_runtime_parameters.ACCEL_FACTOR, 1.0),
      C(json_runtime_parameters.DIV_FACTOR, 10.0),
      C(json_runtime_parameters.DIV_ITERATIONS, 10),
      C(json_runtime_parameters.SOLVER, 0),
      C(json_runtime_parameters.THETA, 0.0),
      C(json_runtime_parameters.MAX_ITERATIONS, 1000),
      C(json_runtime_parameters.NON_LINEAR_CONV, 0.001),
      C(json_runtime_parameters.RELAXATION, 1.0),
      C(json_runtime_parameters.NO_ITERATIONS, 20),
      C(json_runtime_parameters.INIT_OPTION, 0),
      C(json_runtime_parameters.ICCG_CONV_RATIO, 0.0),
      C(json_runtime_parameters.CHECK_B, 0.0),
      C(json_runtime_parameters.NON_LINEAR_METHOD, 0),
      C(json_runtime_parameters.POINTS_IN_1D, 3),
      C(json_runtime_parameters.POINT_IN_TRIANGLE, 7),
      C(json_runtime_parameters.ELEMENT_ORDER, 1),
      C(json_runtime_parameters.INITIAL_STEP, -1),
      C(json_runtime_parameters.DATA_TYPE, 0),
      C(json_runtime_parameters.INITIAL_PHASE, 0.0),
      C(json_runtime_parameters.MULTI, 0),
      C(json_runtime_parameters.OUTPUT_STEP_NO, 0),
      C(json_runtime_parameters.NO_STEPS),
      C(json_runtime_parameters.DELTA_TIME),
      C(json_runtime_parameters.INITIAL_TIME, 0.0),
      C(json_runtime_parameters.TIME_DIFF, 0),
      C(json_runtime_parameters.RESTART_FILE_OPTION, 0),
      C(json_runtime_parameters.ALL_STEP_OUTPUT, 0),
      C(json_runtime_parameters.OUTPUT_STEP_SET),
      C(json_runtime_parameters.POST_DATA_FILE, io::ORMEL),
      C(json_runtime_parameters.ELEM_OUT, 1),
      C(json_runtime_parameters.NODE_OUT, 1),
      C(json_runtime_parameters.AVERAGE, 0),
      C(json_runtime_parameters.WIDE, 0),
      C(json_runtime_parameters.MESH, 0),
      C(json_runtime_parameters.ELECTRIC, 0),
      C(json_runtime_parameters.CURRENT, 0),
      C(json_runtime_parameters.GEOMETRY, 0),
      C(json_runtime_parameters.DELTA_Z_THETA, 0.0),
      C(json_runtime_parameters.FAR_BOUNDARY_CONDITION, 0),
      C(json_runtime_parameters.PHI_BOUNDARY_CONDITION, 0.0),
      C(json_runtime_parameters.DISTANCE_JUDGE, 1e-4),
      // Structural input.
      C(structural_input.STRUCTURAL_DISPLACEMENT_BC),
      C(structural_input.cyclic_sector_constraints),
      C(structural_input.radial_support_constraints),
      C(structural_input.STRUCTURAL_NODAL_LOADS),
      C(structural_input.STRUCTURAL_SURFACE_TRACTIONS),
      C(structural_input.STRUCTURAL_SURFACE_PRESSURES),
      C(structural_input.structural_cyclic_sector_bc.ENABLED, 0),
      C(structural_input.structural_cyclic_sector_bc.AUTO_DETECT, 1),
      C(structural_input.structural_cyclic_sector_bc.FIX_RADIAL, 0),
      C(structural_input.structural_cyclic_sector_bc.FIX_TANGENTIAL, 1),
      C(structural_input.structural_cyclic_sector_bc.FIX_UZ, 0),
      C(structural_input.structural_cyclic_sector_bc.RADIAL_VALUE, 0.0),
      C(structural_input.structural_cyclic_sector_bc.TANGENTIAL_VALUE, 0.0),
      C(structural_input.structural_cyclic_sector_bc.UZ, 0.0),
      C(structural_input.structural_cyclic_sector_bc.AXIS_POINT, 0.0, 0.0, 0.0),
      C(structural_input.structural_cyclic_sector_bc.MIN_RADIUS, 1e-12),
      C(structural_input.structural_cyclic_sector_bc.ANGLE_TOLERANCE_DEG, 0.1),
      C(structural_input.structural_cyclic_sector_bc.PENALTY_STIFFNESS, 1e15),
      C(structural_input.structural_cyclic_sector_bc.detected_theta_min_deg, 0.0),
      C(structural_input.structural_cyclic_sector_bc.detected_theta_max_deg, 0.0),
      C(structural_input.structural_cyclic_sector_bc.detected_sector_deg, 0.0),
      C(structural_input.structural_radial_support_bc.ENABLED, 0),
      C(structural_input.structural_radial_support_bc.AUTO_DETECT, 1),
      C(structural_input.structural_radial_support_bc.SIDE, 0),
      C(structural_input.structural_radial_support_bc.EXCLUDE_CYCLIC_SECTOR_NODES, 1),
      C(structural_input.structural_radial_support_bc.FIX_RADIAL, 1),
      C(structural_input.structural_radial_support_bc.FIX_TANGENTIAL, 0),
      C(structural_input.structural_radial_support_bc.FIX_UZ, 0),
      C(structural_input.structural_radial_support_bc.RADIAL_VALUE, 0.0),
      C(structural_input.structural_radial_support_bc.TANGENTIAL_VALUE, 0.0),
      C(structural_input.structural_radial_support_bc.UZ, 0.0),
      C(structural_input.structural_radial_support_bc.AXIS_POINT, 0.0, 0.0, 0.0),
      C(structural_input.structural_radial_support_bc.MIN_RADIUS, 1e-12),
      C(structural_input.structural_radial_support_bc.TARGET_RADIUS, -1.0),
      C(structural_input.structural_radial_support_bc.RADIUS_TOLERANCE_ABS, 1e-8),
      C(structural_input.structural_radial_support_bc.RADIUS_TOLERANCE_REL, 1e-4),
      C(structural_input.structural_radial_support_bc.PENALTY_STIFFNESS, 1e15),
      C(structural_input.structural_radial_support_bc.resolved_target_radius, 0.0),
      C(structural_input.centrifugal_load.ENABLED, 0),
      C(structural_input.centrifugal_load.OMEGA, 0.0, 0.0, 0.0),
      C(structural_input.centrifugal_load.AXIS_POINT, 0.0, 0.0, 0.0),
      C(structural_input.structural_2d.ENABLED, 0),
      C(structural_input.structural_2d.PLANE_STRESS, 1),
      C(structural_input.structural_2d.THICKNESS, 1.0),
      C(structural_input.structural_modal.ENABLED, 0),
      C(structural_input.structural_modal.NUM_MODES, 10),
      C(structural_input.structural_modal.MASS_MATRIX, 0),
      C(structural_input.structural_modal.MASS_NORMALIZE, 1),
      C(structural_input.structural_modal.REMOVE_RIGID_BODY_MODES, 1),
      C(structural_input.structural_modal.SOLVER, 0),
      C(structural_input.structural_modal.MAX_ITERATIONS, 1000),
      C(structural_input.structural_modal.MIN_FREQUENCY, 0.0),
      C(structural_input.structural_modal.MAX_FREQUENCY, 0.0),
      C(structural_input.structural_modal.RIGID_BODY_FREQUENCY_THRESHOLD, 1e-6),
      C(structural_input.structural_modal.TOLERANCE, 1e-10),
      C(structural_input.structural_modal.SPECTRAL_SHIFT, -1.0),
      // Contact input.
      C(contact_input.ENABLED, 0),
      C(contact_input.DEFAULT_SEARCH_DISTANCE, 0.0),
      C(contact_input.DEFAULT_CONTACT_TOLERANCE, 0.0),
      C(contact_input.USE_DEFORMED_CONFIGURATION, 1),
      C(contact_input.PENALTY_STIFFNESS, 0.0),
      C(contact_input.PENALTY_STIFFNESS_PER_AREA, 0.0),
      C(contact_input.PENETRATION_TOLERANCE, 0.0),
      C(contact_input.MAX_CONTACT_ITERATIONS, 1),
      C(contact_input.NUM_LOAD_STEPS, 1),
      C(contact_input.RELAXATION_FACTOR, 1.0),
      C(contact_input.USE_RIGID_MASTER_PENALTY, 0),
      C(contact_input.USE_NODE_TO_SURFACE_PENALTY, 0),
      C(contact_input.CONTACT_PAIRS),
      // Motor vibration chain.
      C(motor_nvh_input.tooth_force_mapping.ENABLED, 0),
      C(motor_nvh_input.tooth_force_mapping.FORCE_FILE),
      C(motor_nvh_input.tooth_force_mapping.CENTER, 0.0, 0.0),
      C(motor_nvh_input.tooth_force_mapping.DISTRIBUTION, 0),
      C(motor_nvh_input.tooth_force_mapping.TEETH),
      C(motor_nvh_input.motor_nvh_nodal_force.ENABLED, 0),
      C(motor_nvh_input.motor_nvh_nodal_force.FORCE_FILE),
      C(motor_nvh_input.motor_nvh_nodal_force.BLOCK_NAME, "STRE"),
      C(motor_nvh_input.motor_nvh_nodal_force.FORCE_MAPPING_ONLY, 0),
      C(motor_nvh_input.motor_nvh_nodal_force.TIME_FFT, 0),
      C(motor_nvh_input.motor_nvh_nodal_force.FFT_REMOVE_DC, 0),
      C(motor_nvh_input.motor_nvh_nodal_force.FFT_WINDOW, 0),
      C(motor_nvh_input.motor_nvh_nodal_force.FFT_ONE_SIDED, 1),
      C(motor_nvh_input.motor_nvh_nodal_force.FFT_MAX_HARMONIC, 0),
      C(motor_nvh_input.motor_nvh_nodal_force.FFT_FUNDAMENTAL_FREQUENCY, 0.0),
      C(motor_nvh_input.motor_nvh_nodal_force.FFT_SAMPLES_PER_PERIOD, 0),
      C(motor_nvh_input.motor_nvh_nodal_force.FFT_FREQUENCY_SCALE, 1.0),
      C(motor_nvh_input.motor_nvh_nodal_force.FFT_FREQUENCY_OFFSET, 0.0),
      C(motor_nvh_input.motor_nvh_nodal_force.FORCE_CIRCUMFERENTIAL_ORDER, 0),
      C(motor_nvh_input.motor_nvh_nodal_force.FORCE_ORDER_NUM_ANGLE_SAMPLES, 360),
      C(motor_nvh_input.motor_nvh_nodal_force.FORCE_ORDER_MAX_ORDER, 60),
      C(motor_nvh_input.motor_nvh_nodal_force.FORCE_ORDER_EXPAND_TO_FULL_CIRCLE, 0),
      C(motor_nvh_input.motor_nvh_nodal_force.FORCE_ORDER_SOURCE_ANGLE_DEG, 180.0),
      C(motor_nvh_input.motor_nvh_nodal_force.FORCE_ORDER_TARGET_ANGLE_DEG, 360.0),
      C(motor_nvh_input.motor_nvh_nodal_force.FORCE_ORDER_EXPANSION_SIGN, 1),
      C(motor_nvh_input.motor_nvh_nodal_force.FORCE_ORDER_CENTER, 0.0, 0.0),
      C(motor_nvh_input.motor_nvh_nodal_force.FORCE_ORDER_WRITE_GRID, 1),
      C(motor_nvh_input.motor_nvh_frequency_response.ENABLED, 0),
      C(motor_nvh_input.motor_nvh_frequency_response.MODAL_FREQUENCY_FILE, "modal_frequencies.csv"),
      C(motor_nvh_input.motor_nvh_frequency_response.MODAL_MODE_FILE, "modal_modes.csv"),
      C(motor_nvh_input.motor_nvh_frequency_response.REDUCED_FORCE_FILE, "motor_nvh_nodal_force_reduced_vectors.csv"),
      C(motor_nvh_input.motor_nvh_frequency_response.DAMPING_RATIO, 0.02),
      C(motor_nvh_input.motor_nvh_frequency_response.RAYLEIGH_ALPHA, 0.0),
      C(motor_nvh_input.motor_nvh_frequency_response.RAYLEIGH_BETA, 0.0),
      C(motor_nvh_input.motor_nvh_frequency_response.DAMPING_TYPE, 0),
      C(motor_nvh_input.motor_nvh_frequency_response.TOP_MODES, 8),
      C(motor_nvh_input.motor_nvh_frequency_response.WRITE_REDUCED_RESPONSE, 1),
      C(motor_nvh_input.motor_nvh_frequency_response.FREQUENCY_SOURCE, 2),
      C(motor_nvh_input.motor_nvh_frequency_response.FREQUENCY_SCALE, 1.0),
      C(motor_nvh_input.motor_nvh_frequency_response.FREQUENCY_OFFSET, 0.0),
      C(motor_nvh_input.motor_nvh_outer_velocity.ENABLED, 0),
      C(motor_nvh_input.motor_nvh_outer_velocity.RESPONSE_FILE, "motor_nvh_response_reduced_vectors.csv"),
      C(motor_nvh_input.motor_nvh_outer_velocity.CENTER, 0.0, 0.0),
      C(motor_nvh_input.motor_nvh_outer_velocity.RADIUS_TOLERANCE_ABS, 0.0),
      C(motor_nvh_input.motor_nvh_outer_velocity.RADIUS_TOLERANCE_REL, 0.001),
      C(motor_nvh_input.motor_nvh_outer_velocity.FULL_CIRCLE, 1),
      C(motor_nvh_input.motor_nvh_circumferential_fft.ENABLED, 0),
      C(motor_nvh_input.motor_nvh_circumferential_fft.OUTER_VELOCITY_FILE, "motor_nvh_outer_velocity.csv"),
      C(motor_nvh_input.motor_nvh_circumferential_fft.NUM_ANGLE_SAMPLES, 256),
      C(motor_nvh_input.motor_nvh_circumferential_fft.MAX_ORDER, 50),
      C(motor_nvh_input.motor_nvh_circumferential_fft.USE_VELOCITY, 1),
      C(motor_nvh_input.motor_nvh_circumferential_fft.FULL_CIRCLE, 1),
      C(motor_nvh_input.motor_nvh_circumferential_fft.EXPAND_TO_FULL_CIRCLE, 0),
      C(motor_nvh_input.motor_nvh_circumferential_fft.SOURCE_ANGLE_DEG, 180.0),
      C(motor_nvh_input.motor_nvh_circumferential_fft.TARGET_ANGLE_DEG, 360.0),
      C(motor_nvh_input.motor_nvh_circumferential_fft.EXPANSION_SIGN, 1),
      C(motor_nvh_input.motor_nvh_circumferential_fft.WRITE_EXPANDED_OUTER_VELOCITY, 1),
      C(motor_nvh_input.motor_nvh_circumferential_fft.EXPANDED_OUTER_VELOCITY_FILE,
        "motor_nvh_outer_velocity_expanded.csv"),
      C(motor_nvh_input.motor_nvh_acoustic_radiation.ENABLED, 0),
      C(motor_nvh_input.motor_nvh_acoustic_radiation.ORDER_SPECTRUM_FILE, "motor_nvh_circumferential_orders.csv"),
      C(motor_nvh_input.motor_nvh_acoustic_radiation.OUTER_VELOCITY_FILE, "motor_nvh_outer_velocity.csv"),
      C(motor_nvh_input.motor_nvh_acoustic_radiation.RADIUS, 0.0),
      C(motor_nvh_input.motor_nvh_acoustic_radiation.AXIAL_LENGTH, 0.0),
      C(motor_nvh_input.motor_nvh_acoustic_radiation.AIR_DENSITY, 1.2041),
      C(motor_nvh_input.motor_nvh_acoustic_radiation.SOUND_SPEED, 343.0),
      C(motor_nvh_input.motor_nvh_acoustic_radiation.REFERENCE_POWER, 1e-12),
      C(motor_nvh_input.motor_nvh_acoustic_radiation.USE_A_WEIGHTING, 1),
      C(motor_nvh_input.motor_nvh_acoustic_radiation.MAX_ORDER, 50),
      C(motor_nvh_input.motor_nvh_acoustic_radiation.NUM_PEAKS, 10),
      C(motor_nvh_input.motor_nvh_acoustic_radiation.MIN_PEAK_FREQUENCY, 20.0),
      C(motor_nvh_input.motor_nvh_acoustic_radiation.MAX_PEAK_FREQUENCY, 20000.0),
      C(motor_nvh_input.motor_nvh_acoustic_radiation.PHASOR_CONVENTION, 0),
      // Thermal network input.
      C(thermal_network_input.enabled, 0),
      C(thermal_network_input.fem_unknown_count, 0),
      C(thermal_network_input.network_model),
      C(thermal_network_input.surface_groups),
      C(thermal_network_input.auto_surface_groups),
      C(thermal_network_input.thermal_surface_groups),
      C(thermal_network_input.gap_pairing_diagnostics),
      C(thermal_network_input.gap_thermal_couplings),
      C(thermal_network_input.interface_thermal_resistances),
      C(thermal_network_input.interface_resistance_node_pairs),
      C(thermal_network_input.interface_resistance_node_splits),
      C(thermal_network_input.interface_resistance_summaries),
      // Volume heat sources.
      C(thermal_volume_heat_sources_input.thermal_volume_heat_sources),
      C(thermal_volume_heat_sources_input.heat_source_results),
      C(thermal_volume_heat_sources_input.total_bdf_qvol_heat, 0.0),
      C(thermal_volume_heat_sources_input.total_json_volume_heat, 0.0),
      C(thermal_volume_heat_sources_input.total_volume_heat, 0.0),
      // Bulk-data import.
      C(bdf_import_input.enabled, 0),
      C(bdf_import_input.qvol_enabled, 1),
      C(bdf_import_input.material_source, "json"),
      C(bdf_import_input.bdf_material_fallback, "error"),
      C(bdf_import_input.property_to_material),
      C(bdf_import_input.property_to_region),
      C(bdf_import_input.bulk_sections),
      C(bdf_import_input.exclude_property_ids),
      C(bdf_import_input.element_property_ids),
      C(bdf_import_input.element_region_ids),
      C(bdf_import_input.element_material_ids),
      C(bdf_import_input.element_bulk_section_ids),
      C(bdf_import_input.element_metadata),
      C(bdf_import_input.bulk_section_summaries),
      C(bdf_import_input.element_qvol),
      C(bdf_import_input.element_bdf_qvol),
      C(bdf_import_input.element_json_qvol),
      C(bdf_import_input.property_cards),
      C(bdf_import_input.material_cards),
      C(bdf_import_input.card_summaries),
      C(bdf_import_input.analysis_thermal_conductivity),
      C(bdf_import_input.analysis_material_source),
      C(bdf_import_input.import_summary.num_grids, 0),
      C(bdf_import_input.import_summary.num_bulk_sections, 0),
      C(bdf_import_input.import_summary.num_ctetra, 0),
      C(bdf_import_input.import_summary.num_cpenta, 0),
      C(bdf_import_input.import_summary.num_chexa, 0),
      C(bdf_import_input.import_summary.num_elements_total, 0),
      C(bdf_import_input.import_summary.num_qvol_elements, 0),
      C(bdf_import_input.import_summary.num_elements_without_qvol, 0),
      C(bdf_import_input.import_summary.num_properties, 0),
      C(bdf_import_input.import_summary.num_psolid, 0),
      C(bdf_import_input.import_summary.num_mat1, 0),
      C(bdf_import_input.import_summary.num_mat4, 0),
      C(bdf_import_input.import_summary.num_mat5, 0),
      C(bdf_import_input.import_summary.num_properties_with_psolid, 0),
      C(bdf_import_input.import_summary.num_properties_without_psolid, 0),
      C(bdf_import_input.import_summary.num_material_cards, 0),
      C(bdf_import_input.import_summary.num_material_missing, 0),
      C(bdf_import_input.import_summary.material_source, "json"),
      C(bdf_import_input.import_summary.num_properties_using_json_material, 0),
      C(bdf_import_input.import_summary.num_properties_using_bdf_mat4, 0),
      C(bdf_import_input.import_summary.num_properties_missing_bdf_mat4, 0),
      C(bdf_import_input.import_summary.num_warnings, 0),
      C(bdf_import_input.imported_property_ids),
      C(bdf_import_input.warnings),

      // List entries and the other records the record holds, freshly built.
      R(config::STRUCTURAL_BOUNDARY_CONDITION, NODE_ID, 0),
      R(config::STRUCTURAL_BOUNDARY_CONDITION, FIX_UX, 0),
      R(config::STRUCTURAL_BOUNDARY_CONDITION, FIX_UY, 0),
      R(config::STRUCTURAL_BOUNDARY_CONDITION, FIX_UZ, 0),
      R(config::STRUCTURAL_BOUNDARY_CONDITION, UX, 0.0),
      R(config::STRUCTURAL_BOUNDARY_CONDITION, UY, 0.0),
      R(config::STRUCTURAL_BOUNDARY_CONDITION, UZ, 0.0),
      R(config::STRUCTURAL_CYLINDRICAL_CONSTRAINT, node_id, 0),
      R(config::STRUCTURAL_CYLINDRICAL_CONSTRAINT, side, 0),
      R(config::STRUCTURAL_CYLINDRICAL_CONSTRAINT, fix_radial, 0),
      R(config::STRUCTURAL_CYLINDRICAL_CONSTRAINT, fix_tangential, 0),
      R(config::STRUCTURAL_CYLINDRICAL_CONSTRAINT, fix_uz, 0),
      R(config::STRUCTURAL_CYLINDRICAL_CONSTRAINT, radial_value, 0.0),
      R(config::STRUCTURAL_CYLINDRICAL_CONSTRAINT, tangential_value, 0.0),
      R(config::STRUCTURAL_CYLINDRICAL_CONSTRAINT, uz_value, 0.0),
      R(config::STRUCTURAL_CYLINDRICAL_CONSTRAINT, theta, 0.0),
      R(config::STRUCTURAL_CYLINDRICAL_CONSTRAINT, radius, 0.0),
      R(config::STRUCTURAL_CYLINDRICAL_CONSTRAINT, er, 0.0, 0.0, 0.0),
      R(config::STRUCTURAL_CYLINDRICAL_CONSTRAINT, et, 0.0, 0.0, 0.0),
      R(config::STRUCTURAL_CYLINDRICAL_CONSTRAINT, penalty_stiffness, 0.0),
      R(config::STRUCTURAL_NODAL_LOAD, NODE_ID, 0),
      R(config::STRUCTURAL_NODAL_LOAD, FX, 0.0),
      R(config::STRUCTURAL_NODAL_LOAD, FY, 0.0),
      R(config::STRUCTURAL_NODAL_LOAD, FZ, 0.0),
      R(config::STRUCTURAL_SURFACE_TRACTION, SMAT_ID, 0),
      R(config::STRUCTURAL_SURFACE_TRACTION, TX, 0.0),
      R(config::STRUCTURAL_SURFACE_TRACTION, TY, 0.0),
      R(config::STRUCTURAL_SURFACE_TRACTION, TZ, 0.0),
      R(config::STRUCTURAL_SURFACE_PRESSURE, SMAT_ID, 0),
      R(config::STRUCTURAL_SURFACE_PRESSURE, PRESSURE, 0.0),
      R(config::CONTACT_PAIR, NAME),
      R(config::CONTACT_PAIR, SLAVE_SMAT_ID, 0),
      R(config::CONTACT_PAIR, MASTER_SMAT_ID, 0),
      R(config::CONTACT_PAIR, SEARCH_DISTANCE, 0.0),
      R(config::CONTACT_PAIR, CONTACT_TOLERANCE, 0.0),
      R(config::CONTACT_PAIR, USE_DEFORMED_CONFIGURATION, 1),
      R(config::TOOTH_FORCE_TOOTH, TOOTH_ID, 0),
      R(config::TOOTH_FORCE_TOOTH, SMAT_ID, 0),
      R(config::TOOTH_FORCE_TOOTH, has_angle, 0),
      R(config::TOOTH_FORCE_TOOTH, ANGLE_RAD, 0.0),
      R(config::AutoSurfaceGroupSpec, name),
      R(config::AutoSurfaceGroupSpec, type),
      R(config::AutoSurfaceGroupSpec, region, 0),
      R(config::AutoSurfaceGroupSpec, region1, 0),
      R(config::AutoSurfaceGroupSpec, region2, 0),
      R(config::AutoSurfaceGroupSpec, property_id, 0),
      R(config::AutoSurfaceGroupSpec, bulk_section, -1),
      R(config::AutoSurfaceGroupSpec, bulk_section_name),
      R(config::AutoSurfaceGroupSpec, has_radius_min, false),
      R(config::AutoSurfaceGroupSpec, has_radius_max, false),
      R(config::AutoSurfaceGroupSpec, has_z_min, false),
      R(config::AutoSurfaceGroupSpec, has_z_max, false),
      R(config::AutoSurfaceGroupSpec, has_abs_normal_radial_min, false),
      R(config::AutoSurfaceGroupSpec, has_abs_normal_radial_max, false),
      R(config::AutoSurfaceGroupSpec, has_abs_normal_z_min, false),
      R(config::AutoSurfaceGroupSpec, has_abs_normal_z_max, false),
      R(config::AutoSurfaceGroupSpec, has_normal_radial_min, false),
      R(config::AutoSurfaceGroupSpec, has_normal_radial_max, false),
      R(config::AutoSurfaceGroupSpec, radius_min, 0.0),
      R(config::AutoSurfaceGroupSpec, radius_max, 0.0),
      R(config::AutoSurfaceGroupSpec, z_min, 0.0),
      R(config::AutoSurfaceGroupSpec, z_max, 0.0),
      R(config::AutoSurfaceGroupSpec, abs_normal_radial_min, 0.0),
      R(config::AutoSurfaceGroupSpec, abs_normal_radial_max, 0.0),
      R(config::AutoSurfaceGroupSpec, abs_normal_z_min, 0.0),
      R(config::AutoSurfaceGroupSpec, abs_normal_z_max, 0.0),
      R(config::AutoSurfaceGroupSpec, normal_radial_min, 0.0),
      R(config::AutoSurfaceGroupSpec, normal_radial_max, 0.0),
      R(config::AutoSurfaceGroupSpec, face_class),
      R(config::AutoSurfaceGroupSpec, base),
      R(config::AutoSurfaceGroupSpec, exclude_surfaces),
      R(config::GapPairingDiagnosticSpec, name),
      R(config::GapPairingDiagnosticSpec, source_surface),
      R(config::GapPairingDiagnosticSpec, target_surface),
      R(config::GapPairingDiagnosticSpec, coordinate_system, "cylindrical_z"),
      R(config::GapPairingDiagnosticSpec, max_gap_distance, 0.0),
      R(config::GapPairingDiagnosticSpec, max_theta_distance, 0.0),
      R(config::GapPairingDiagnosticSpec, max_z_distance, 0.0),
      R(config::GapPairingDiagnosticSpec, require_opposite_normals, false),
      R(config::GapPairingDiagnosticSpec, has_normal_dot_max, false),
      R(config::GapPairingDiagnosticSpec, normal_dot_max, 0.0),
      R(config::GapPairingDiagnosticSpec, thermal_diagnostic.enabled, false),
      R(config::GapPairingDiagnosticSpec, thermal_diagnostic.mode),
      R(config::GapPairingDiagnosticSpec, thermal_diagnostic.h, 0.0),
      R(config::GapPairingDiagnosticSpec, thermal_diagnostic.k, 0.0),
      R(config::GapPairingDiagnosticSpec, thermal_diagnostic.gap_thickness, 0.0),
      R(config::GapThermalCouplingSpec, name),
      R(config::GapThermalCouplingSpec, pairing),
      R(config::GapThermalCouplingSpec, enabled, true),
      R(config::GapThermalCouplingSpec, coupling_category, "gap"),
      R(config::GapThermalCouplingSpec, mode, "h"),
      R(config::GapThermalCouplingSpec, h, 0.0),
      R(config::GapThermalCouplingSpec, k, 0.0),
      R(config::GapThermalCouplingSpec, gap_thickness, 0.0),
      R(config::GapThermalCouplingSpec, nu, 0.0),
      R(config::GapThermalCouplingSpec, air_thermal_conductivity, 0.0),
      R(config::GapThermalCouplingSpec, area_resistance, 0.0),
      R(config::GapThermalCouplingSpec, layer_thermal_conductivity, 0.0),
      R(config::GapThermalCouplingSpec, layer_thickness, 0.0),
      R(config::GapThermalCouplingSpec, assembly, "node_pair_lumped"),
      R(config::GapThermalCouplingSpec, node_match_tolerance, 1e-9),
      R(config::GapThermalCouplingSpec, rotating_gap.gap_thickness, 0.0),
      R(config::GapThermalCouplingSpec, rotating_gap.rotor_radius, 0.0),
      R(config::GapThermalCouplingSpec, rotating_gap.axial_length, 0.0),
      R(config::GapThermalCouplingSpec, rotating_gap.speed_rpm, 0.0),
      R(config::GapThermalCouplingSpec, rotating_gap.air_thermal_conductivity, 0.0),
      R(config::GapThermalCouplingSpec, rotating_gap.air_density, 0.0),
      R(config::GapThermalCouplingSpec, rotating_gap.air_dynamic_viscosity, 0.0),
      R(config::GapThermalCouplingSpec, rotating_gap.air_prandtl, 0.0),
      R(config::GapThermalCouplingSpec, rotating_gap.correlation.type, "re_power_law"),
      R(config::GapThermalCouplingSpec, rotating_gap.correlation.nu_min, 1.0),
      R(config::GapThermalCouplingSpec, rotating_gap.correlation.c0, 1.0),
      R(config::GapThermalCouplingSpec, rotating_gap.correlation.c1, 0.0),
      R(config::GapThermalCouplingSpec, rotating_gap.correlation.re_exponent, 0.0),
      R(config::GapThermalCouplingSpec, rotating_gap.correlation.pr_exponent, 0.0),
      R(config::InterfaceThermalResistanceSpec, name),
      R(config::InterfaceThermalResistanceSpec, enabled, true),
      R(config::InterfaceThermalResistanceSpec, side_a_property_ids),
      R(config::InterfaceThermalResistanceSpec, side_b_property_ids),
      R(config::InterfaceThermalResistanceSpec, split_side, "side_b"),
      R(config::InterfaceThermalResistanceSpec, mode, "area_resistance"),
      R(config::InterfaceThermalResistanceSpec, h, 0.0),
      R(config::InterfaceThermalResistanceSpec, area_resistance, 0.0),
      R(config::InterfaceThermalResistanceSpec, layer_thermal_conductivity, 0.0),
      R(config::InterfaceThermalResistanceSpec, layer_thickness, 0.0),
      R(config::InterfaceThermalResistanceSpec, assembly, "shared_node_pair_lumped"),
      R(config::ThermalSurfaceGroup, name),
      R(config::ThermalSurfaceGroup, type),
      R(config::ThermalSurfaceGroup, faces),
      R(config::NetworkElement, type, RTH),
      R(config::NetworkElement, name),
      R(config::NetworkElement, node1, -1),
      R(config::NetworkElement, node2, -1),
      R(config::NetworkElement, value, 0.0),
      R(config::NetworkElement, surface),
      R(config::THERMAL_VOLUME_HEAT_SOURCE, name),
      R(config::THERMAL_VOLUME_HEAT_SOURCE, mode),
      R(config::THERMAL_VOLUME_HEAT_SOURCE, current_waveform),
      R(config::THERMAL_VOLUME_HEAT_SOURCE, frequency, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE, target_property_ids),
      R(config::THERMAL_VOLUME_HEAT_SOURCE, total_heat, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE, modeled_fraction, 1.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE, qvol, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE, phases),
      R(config::THERMAL_VOLUME_HEAT_SOURCE, turns_per_slot, 0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE, slots, 0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE, poles, 0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE, modeled_length_ratio, 1.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE, coil_fill_factor, 1.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE, distribution, "uniform_by_target_volume"),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_PHASE, name),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_PHASE, property_ids),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_PHASE, current_rms, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_PHASE, phase_resistance, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, source_name),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, mode),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, phase_name),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, property_ids),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, target_property_ids),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, current_waveform),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, frequency, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, current_rms, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, phase_resistance, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, phase_full_length_loss, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, input_total_heat, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, modeled_length_ratio, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, modeled_fraction, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, phase_modeled_loss, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, assigned_heat, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, input_qvol, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, target_element_count, 0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, target_volume, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, coil_fill_factor, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, conductor_equivalent_volume, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, assigned_qvol, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, conductor_based_qvol, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, distribution),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, bdf_qvol_heat_for_target, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, json_volume_heat_for_target, 0.0),
      R(config::THERMAL_VOLUME_HEAT_SOURCE_RESULT, total_heat_for_target, 0.0),
      R(io::BdfBulkSectionImportSummary, bulk_section_id, 0),
      R(io::BdfBulkSectionImportSummary, bulk_section_name),
      R(io::BdfBulkSectionImportSummary, num_grids, 0),
      R(io::BdfBulkSectionImportSummary, num_elements, 0),
      R(io::BdfBulkSectionImportSummary, num_ctetra, 0),
      R(io::BdfBulkSectionImportSummary, num_cpenta, 0),
      R(io::BdfBulkSectionImportSummary, num_chexa, 0),
      R(io::BdfBulkSectionImportSummary, num_qvol_elements, 0),
      R(io::BdfBulkSectionImportSummary, num_elements_without_qvol, 0),
      R(io::BdfElementMetadata, bulk_section_id, 0),
      R(io::BdfElementMetadata, bulk_section_name),
      R(io::BdfElementMetadata, element_id, 0),
      R(io::BdfElementMetadata, property_id, 0),
      R(io::BdfElementMetadata, region_id, 0),
      R(io::BdfElementMetadata, material_id, 0),
      R(io::BdfElementMetadata, qvol, 0.0),
      R(io::BdfCardSummary, card_name),
      R(io::BdfCardSummary, count, 0),
      R(io::BdfCardSummary, supported, false),
      R(io::BdfCardSummary, used_for_analysis, false),
      R(io::BdfCardSummary, used_for_diagnostics, false),
      R(io::BdfCardSummary, warning_count, 0),
      R(io::BdfPropertyCard, property_id, 0),
      R(io::BdfPropertyCard, material_id, 0),
      R(io::BdfPropertyCard, cordm, 0),
      R(io::BdfPropertyCard, in),
      R(io::BdfPropertyCard, stress),
      R(io::BdfPropertyCard, isop),
      R(io::BdfPropertyCard, raw_fields),
      R(io::BdfMaterialCard, material_id, 0),
      R(io::BdfMaterialCard, card_type),
      R(io::BdfMaterialCard, E, 0.0),
      R(io::BdfMaterialCard, G, 0.0),
      R(io::BdfMaterialCard, nu, 0.0),
      R(io::BdfMaterialCard, rho, 0.0),
      R(io::BdfMaterialCard, k, 0.0),
      R(io::BdfMaterialCard, kxx, 0.0),
      R(io::BdfMaterialCard, kxy, 0.0),
      R(io::BdfMaterialCard, kxz, 0.0),
      R(io::BdfMaterialCard, kyy, 0.0),
      R(io::BdfMaterialCard, kyz, 0.0),
      R(io::BdfMaterialCard, kzz, 0.0),
      R(io::BdfMaterialCard, cp, 0.0),
      R(io::BdfMaterialCard, h, 0.0),
      R(io::BdfMaterialCard, mu, 0.0),
      R(io::BdfMaterialCard, hgen, 0.0),
      R(io::BdfMaterialCard, ref_enthalpy, 0.0),
      R(io::BdfMaterialCard, tch, 0.0),
      R(io::BdfMaterialCard, tdelta, 0.0),
      R(io::BdfMaterialCard, qlat, 0.0),
      R(io::BdfMaterialCard, present_fields),
      R(io::BdfMaterialCard, raw_fields),
  };
  // The rows last until static objects are destroyed at program end, so callers may hold on to the
  // reference. Their order has no meaning for the tests, since each closure touches just the
  // member named in its row.
  return rows;
}

#undef C
#undef R

// Compares every row and goes on after a mismatch, because EXPECT_EQ does not end the test; one
// run therefore lists all wrong members. The argument says at which stage the check ran and
// appears after the member's name in the message.
void expectAllDefaults(const char* when) {
  for (const Row& row : table()) EXPECT_EQ(row.actual(), row.expected) << row.member << " " << when;
}

}  // namespace

// Covers both kinds of row at once. The conditions rows show what config::resetConditions() leaves
// behind, and the record rows show what plain construction gives.
TEST(Conditions, EveryMemberOfEveryRecordHasItsDefault) {
  // conditions is a global that other tests in the same program can change, so the reset comes
  // first and makes the result independent of the order in which tests run.
  config::resetConditions();
  expectAllDefaults("after construction");
}

namespace {
// Kept outside the class because the counted objects are gone by the time the test reads the
// result. The test sets it to zero before it creates them.
int destroyedSources = 0;
// A source that reports its own destruction. It is stored through a pointer to the base class, and
// the override on its destructor compiles only because the base destructor is virtual, so deleting
// it through the base pointer reaches the counter.
struct CountedSource : fem::PotentialSource {
  CountedSource() : fem::PotentialSource(1, fem::PotentialSource::VOLUME_SOURCE) {}
  ~CountedSource() override { ++destroyedSources; }
};
}  // namespace

// Dirties the whole record the way an earlier run might, then expects one reset to bring
// everything back. The steps depend on their order: a known start, all changes, proof that the
// changes took, extra owned objects and static counters, the reset, and the checks.
TEST(Conditions, ResetAfterARunRestoresEveryDefaultAndFreesOwnedObjects) {
  // Starts from the defaults, since the bumps count on them: a map that already held the default
  // key, for example, would not grow.
  config::resetConditions();
  for (const Row& row : table()) {
    // Rows for record types carry a null change, and calling an empty std::function throws
    // std::bad_function_call, so they have to be skipped.
    if (row.change) row.change();
  }
  // A second loop, after all changes are made, also catches a change that undoes an earlier one.
  // Without this check, a bump that leaves its text as it was would let the later reset check pass
  // even if reset ignored that member.
  for (const Row& row : table()) {
    if (row.change) {
      EXPECT_NE(row.actual(), row.expected) << row.member << " did not change";
    }
  }

  // Owned per-run objects of the earlier run.
  destroyedSources = 0;
  // Takes the place of the set that bump stored, which is destroyed here. That one was given no
  // counted sources, so the counter stays at zero. The 2 matches the two slots filled next.
  conditions.potential_source_set = std::make_unique<fem::PotentialSourceSet>(2);
  // The set owns its sources, so they are expected to go when the set goes. Filling both slots
  // tells a full cleanup from one that frees just the first source.
  conditions.potential_source_set->sources[0] = std::make_unique<CountedSource>();
  conditions.potential_source_set->sources[1] = std::make_unique<CountedSource>();
  // The list already holds the element added by bump, so it now has two, and the static counter on
  // the next line becomes 2.
  conditions.volume_properties.emplace_back(4, 2.5);
  // These two counters are static members of fem::MaterialProperty and not part of conditions, so
  // no table row covers them. They get nonzero values here by hand; otherwise the zeros expected
  // after the reset would prove nothing.
  fem::MaterialProperty::no_volumeProperties = static_cast<int>(conditions.volume_properties.size());
  // Any nonzero number serves here. It need not match the length of surface_properties, because
  // the test looks only at whether it returns to zero.
  fem::MaterialProperty::no_surfaceProperties = 3;

  // The single call under test. It meets a record in which every listed member differs from its
  // default, so a member it leaves out shows up by name in the check that follows.
  config::resetConditions();

  expectAllDefaults("after reset");
  // The table row for potential_source_set shows that the pointer is null again, but a leaked set
  // would look the same. A count of 2 shows that each of the two sources was destroyed once; 0
  // would mean that the set was let go without being freed.
  EXPECT_EQ(destroyedSources, 2);
  // Goes back from 2 to 0 along with the emptied property list, so a later run does not start with
  // the count of the earlier one.
  EXPECT_EQ(fem::MaterialProperty::no_volumeProperties, 0);
  EXPECT_EQ(fem::MaterialProperty::no_surfaceProperties, 0);
}

// A value of zero can mean that a field was read as zero or that it was never read. The card keeps
// the names of the fields that were read in present_fields, and this test makes sure that the set
// survives when cards are copied inside their containers.
TEST(BdfImportRecords, CopiedMaterialCardKeepsWhichValuesWereRead) {
  io::BdfMaterialCard card;
  card.card_type = "MAT4";
  // Set to the same value as the default, so that the number alone cannot show that the field was
  // given.
  card.k = 0.0;
  card.present_fields.insert("k");
  // The layout is a list of cards under each integer key. The braces copy the card into a vector
  // and the vector into the map, so it has been copied before the map itself is.
  std::map<int, std::vector<io::BdfMaterialCard>> cards{{7, {card}}};
  // Copies the map with its vectors and cards, so what is checked below belongs to the copy and
  // not to the card built above.
  auto copy = cards;
  // at throws if the key did not come across, whereas operator[] would add an empty list, and
  // calling front on that is undefined. The reference stays valid because copy lives to the end of
  // the test.
  const io::BdfMaterialCard& kept = copy.at(7).front();
  EXPECT_EQ(kept.present_fields.count("k"), 1u);
  // A field that was never inserted must stay absent; a copy that marked every field as read would
  // fail here.
  EXPECT_EQ(kept.present_fields.count("cp"), 0u);
  EXPECT_EQ(kept.k, kept.cp);  // both 0, told apart only by present_fields
}
