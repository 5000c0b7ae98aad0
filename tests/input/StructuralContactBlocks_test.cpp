// The structural and contact settings of "13_Boundary_Conditions".
#include <array>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/io/RunRefusal.h"

#include "SettingsBlocksSupport.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"

namespace {

using settingstest::fixture;
using settingstest::readRuntimeParameters;
using Point = std::array<double, 3>;

// Resets the global settings before each test and offers short read-only views of their structural
// and contact parts. A test that has to plant values writes through conditions instead.
class StructuralContactBlocks : public ::testing::Test {
 protected:
  void SetUp() override { config::resetConditions(); }
  inputtest::LoggedRun run;
  // These references are bound once to parts of the global object, so they show the state after
  // each later reading or reset without being fetched again.
  const config::STRUCTURAL_INPUT& s = conditions.structural_input;
  const config::CONTACT_INPUT& contact = conditions.contact_input;
};

// Reads one large document and checks the stored fields block by block, so that settings which
// affect each other, such as contact defaults and pairs, are seen together. Values given as
// decimals are compared with a small tolerance, while integers and plain zeros are compared
// exactly.
TEST_F(StructuralContactBlocks, StructuralRunWithLoadsContactAndConstraints) {
  const Json::Value document = fixture("structural_contact_run.json");
  settingstest::readDocument(document);
  EXPECT_EQ(conditions.ANALYSIS_TYPE, 2);
  EXPECT_DOUBLE_EQ(conditions.DISTANCE_JUDGE, 1e-5);
  // The echo repeats the boundary block as it was given, including the list entries that the
  // reader drops from the stored settings.
  EXPECT_EQ(validJson["13_Boundary_Conditions"], document["13_Boundary_Conditions"]);

  // Entries without a positive node id and non-objects are dropped.
  ASSERT_EQ(s.STRUCTURAL_DISPLACEMENT_BC.size(), 2u);
  // The size was asserted first, which ends the test on a wrong count before an entry that does
  // not exist is indexed.
  const config::STRUCTURAL_BOUNDARY_CONDITION& fixed = s.STRUCTURAL_DISPLACEMENT_BC[0];
  EXPECT_EQ(fixed.NODE_ID, 12);
  EXPECT_EQ(fixed.FIX_UX, 1);
  EXPECT_EQ(fixed.FIX_UY, 1);
  EXPECT_EQ(fixed.FIX_UZ, 1);
  EXPECT_EQ(fixed.UX, 0.0);
  EXPECT_EQ(fixed.UY, 0.0);
  EXPECT_EQ(fixed.UZ, 0.0);
  // Only z is held for this node, at a value other than zero, so the flags and the values are
  // shown to be kept apart.
  const config::STRUCTURAL_BOUNDARY_CONDITION& lifted = s.STRUCTURAL_DISPLACEMENT_BC[1];
  EXPECT_EQ(lifted.NODE_ID, 13);
  EXPECT_EQ(lifted.FIX_UX, 0);
  EXPECT_EQ(lifted.FIX_UY, 0);
  EXPECT_EQ(lifted.FIX_UZ, 1);
  EXPECT_DOUBLE_EQ(lifted.UZ, -1e-5);

  const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = s.structural_cyclic_sector_bc;
  EXPECT_EQ(cyclic.ENABLED, 1);
  EXPECT_EQ(cyclic.AUTO_DETECT, 1);
  EXPECT_EQ(cyclic.FIX_RADIAL, 0);
  EXPECT_EQ(cyclic.FIX_TANGENTIAL, 1);
  EXPECT_EQ(cyclic.FIX_UZ, 0);
  EXPECT_EQ(cyclic.RADIAL_VALUE, 0.0);
  EXPECT_EQ(cyclic.TANGENTIAL_VALUE, 0.0);
  EXPECT_EQ(cyclic.UZ, 0.0);
  EXPECT_DOUBLE_EQ(cyclic.MIN_RADIUS, 1e-6);
  EXPECT_DOUBLE_EQ(cyclic.ANGLE_TOLERANCE_DEG, 0.05);
  EXPECT_DOUBLE_EQ(cyclic.PENALTY_STIFFNESS, 1e14);
  EXPECT_EQ(cyclic.AXIS_POINT, (Point{0.001, 0.002, 0.0}));  // two elements keep z

  // The radial support has fields of the same names as the cyclic sector above but keeps its own
  // values: the radial value is 2e-6 here and 0 there, and the axis points differ.
  const config::STRUCTURAL_RADIAL_SUPPORT_BC& radial = s.structural_radial_support_bc;
  EXPECT_EQ(radial.ENABLED, 1);
  EXPECT_EQ(radial.AUTO_DETECT, 1);
  EXPECT_EQ(radial.SIDE, 0);
  EXPECT_EQ(radial.EXCLUDE_CYCLIC_SECTOR_NODES, 0);
  EXPECT_EQ(radial.FIX_RADIAL, 1);
  EXPECT_EQ(radial.FIX_TANGENTIAL, 1);
  EXPECT_EQ(radial.FIX_UZ, 0);
  EXPECT_DOUBLE_EQ(radial.RADIAL_VALUE, 2e-6);
  EXPECT_EQ(radial.TANGENTIAL_VALUE, 0.0);
  EXPECT_DOUBLE_EQ(radial.TARGET_RADIUS, 0.02);
  EXPECT_DOUBLE_EQ(radial.RADIUS_TOLERANCE_ABS, 1e-5);
  EXPECT_DOUBLE_EQ(radial.RADIUS_TOLERANCE_REL, 1e-3);
  EXPECT_DOUBLE_EQ(radial.PENALTY_STIFFNESS, 1e15);
  EXPECT_EQ(radial.AXIS_POINT, (Point{0.0, 0.0, 0.05}));

  ASSERT_EQ(s.STRUCTURAL_NODAL_LOADS.size(), 1u);
  EXPECT_EQ(s.STRUCTURAL_NODAL_LOADS[0].NODE_ID, 40);
  EXPECT_DOUBLE_EQ(s.STRUCTURAL_NODAL_LOADS[0].FX, 10.0);
  EXPECT_DOUBLE_EQ(s.STRUCTURAL_NODAL_LOADS[0].FY, -5.0);
  EXPECT_EQ(s.STRUCTURAL_NODAL_LOADS[0].FZ, 0.0);

  // Surface id 0 is kept; "TX" wins over "FX"; "FY" stands in for "TY".
  ASSERT_EQ(s.STRUCTURAL_SURFACE_TRACTIONS.size(), 1u);
  EXPECT_EQ(s.STRUCTURAL_SURFACE_TRACTIONS[0].SMAT_ID, 0);
  EXPECT_DOUBLE_EQ(s.STRUCTURAL_SURFACE_TRACTIONS[0].TX, 5.0);
  EXPECT_DOUBLE_EQ(s.STRUCTURAL_SURFACE_TRACTIONS[0].TY, 1.5);
  EXPECT_EQ(s.STRUCTURAL_SURFACE_TRACTIONS[0].TZ, 0.0);
  ASSERT_EQ(s.STRUCTURAL_SURFACE_PRESSURES.size(), 1u);
  EXPECT_EQ(s.STRUCTURAL_SURFACE_PRESSURES[0].SMAT_ID, 4);
  EXPECT_DOUBLE_EQ(s.STRUCTURAL_SURFACE_PRESSURES[0].PRESSURE, 2.5);

  EXPECT_EQ(s.centrifugal_load.ENABLED, 1);
  // Vectors are compared as whole arrays, so a component stored in the wrong place fails as well.
  EXPECT_EQ(s.centrifugal_load.OMEGA, (Point{0.0, 0.0, 314.16}));
  EXPECT_EQ(s.centrifugal_load.AXIS_POINT, (Point{0.0, 0.0, 0.5}));

  EXPECT_EQ(s.structural_2d.ENABLED, 0);
  EXPECT_EQ(s.structural_2d.PLANE_STRESS, 0);  // "MODE" wins
  EXPECT_DOUBLE_EQ(s.structural_2d.THICKNESS, 0.01);

  // SOLVER 2 and MASS_MATRIX 1 are the integers stored for the words "cholesky" and "lumped".
  const config::STRUCTURAL_MODAL& modal = s.structural_modal;
  EXPECT_EQ(modal.ENABLED, 0);
  EXPECT_EQ(modal.NUM_MODES, 12);
  EXPECT_EQ(modal.SOLVER, 2);
  EXPECT_EQ(modal.MASS_MATRIX, 1);
  EXPECT_EQ(modal.MASS_NORMALIZE, 1);
  EXPECT_EQ(modal.MAX_ITERATIONS, 1000);
  EXPECT_DOUBLE_EQ(modal.TOLERANCE, 1e-9);
  EXPECT_DOUBLE_EQ(modal.SPECTRAL_SHIFT, -1.0);

  EXPECT_EQ(contact.ENABLED, 1);  // switched on by the stored pairs
  // The defaults are worth comparing with the pairs below. The first pair has the default
  // tolerance 0.001 but a search distance of 5e-4; the other has the default search distance 2e-4
  // but a tolerance of 0.002.
  EXPECT_DOUBLE_EQ(contact.DEFAULT_SEARCH_DISTANCE, 2e-4);
  EXPECT_DOUBLE_EQ(contact.DEFAULT_CONTACT_TOLERANCE, 0.001);
  EXPECT_EQ(contact.USE_DEFORMED_CONFIGURATION, 0);
  EXPECT_DOUBLE_EQ(contact.PENALTY_STIFFNESS, 1e12);
  EXPECT_EQ(contact.PENALTY_STIFFNESS_PER_AREA, 0.0);
  EXPECT_EQ(contact.PENETRATION_TOLERANCE, 0.0);
  EXPECT_EQ(contact.MAX_CONTACT_ITERATIONS, 20);
  EXPECT_EQ(contact.NUM_LOAD_STEPS, 4);
  EXPECT_DOUBLE_EQ(contact.RELAXATION_FACTOR, 0.7);
  EXPECT_EQ(contact.USE_RIGID_MASTER_PENALTY, 0);
  EXPECT_EQ(contact.USE_NODE_TO_SURFACE_PENALTY, 1);
  ASSERT_EQ(contact.CONTACT_PAIRS.size(), 2u);
  const config::CONTACT_PAIR& magnet = contact.CONTACT_PAIRS[0];
  EXPECT_EQ(magnet.NAME, "magnet_to_pocket");
  EXPECT_EQ(magnet.SLAVE_SMAT_ID, 5);
  EXPECT_EQ(magnet.MASTER_SMAT_ID, 6);
  EXPECT_DOUBLE_EQ(magnet.SEARCH_DISTANCE, 5e-4);
  EXPECT_DOUBLE_EQ(magnet.CONTACT_TOLERANCE, 0.001);
  EXPECT_EQ(magnet.USE_DEFORMED_CONFIGURATION, 0);
  // Third element: the skipped number counts; a numeric "NAME" is no name.
  const config::CONTACT_PAIR& third = contact.CONTACT_PAIRS[1];
  EXPECT_EQ(third.NAME, "contact_pair_3");
  EXPECT_EQ(third.SLAVE_SMAT_ID, 7);
  EXPECT_EQ(third.MASTER_SMAT_ID, 8);
  EXPECT_DOUBLE_EQ(third.SEARCH_DISTANCE, 2e-4);
  EXPECT_DOUBLE_EQ(third.CONTACT_TOLERANCE, 0.002);
  EXPECT_EQ(third.USE_DEFORMED_CONFIGURATION, 1);
}

// Pins what happens to values already in the settings when a new document leaves them out: lists
// start again empty, while scalars stay.
TEST_F(StructuralContactBlocks, ListsAreEmptiedAndScalarsKeptWhenAbsent) {
  // Planted entries stand for the remains of an earlier reading. If the reader did not empty the
  // lists, their entries would be mixed with those of the next document.
  conditions.structural_input.STRUCTURAL_NODAL_LOADS.resize(2);
  conditions.structural_input.cyclic_sector_constraints.resize(3);
  conditions.structural_input.radial_support_constraints.resize(3);
  conditions.contact_input.CONTACT_PAIRS.resize(1);
  // This list belongs to the vibration settings, yet it is emptied as well by a document that
  // names only a structural block.
  conditions.motor_nvh_input.tooth_force_mapping.TEETH.resize(1);
  conditions.structural_input.structural_modal.NUM_MODES = 4;
  // The boundary block must be an object for the lists to be emptied; what it holds does not
  // matter, so an empty STRUCTURAL_MODAL is enough.
  readRuntimeParameters(R"({"13_Boundary_Conditions": {"STRUCTURAL_MODAL": {}}})");
  EXPECT_TRUE(s.STRUCTURAL_NODAL_LOADS.empty());
  EXPECT_TRUE(s.cyclic_sector_constraints.empty());
  EXPECT_TRUE(s.radial_support_constraints.empty());
  EXPECT_TRUE(contact.CONTACT_PAIRS.empty());
  EXPECT_TRUE(conditions.motor_nvh_input.tooth_force_mapping.TEETH.empty());
  EXPECT_EQ(s.structural_modal.NUM_MODES, 4);  // an absent key keeps the value

  // Without the boundary block nothing is emptied.
  conditions.structural_input.STRUCTURAL_NODAL_LOADS.resize(2);
  // An array in place of the object counts as no boundary block, so the two planted loads survive.
  readRuntimeParameters(R"({"13_Boundary_Conditions": []})");
  EXPECT_EQ(s.STRUCTURAL_NODAL_LOADS.size(), 2u);
}

// Covers how the centrifugal block switches itself on and how vectors of the wrong length or type
// are treated.
TEST_F(StructuralContactBlocks, CentrifugalLoadAndAxisPoints) {
  readRuntimeParameters(R"({"13_Boundary_Conditions": {"CENTRIFUGAL_LOAD": {}}})");
  // The mere presence of the block, even when empty, enables the load; the speed then stays at
  // zero.
  EXPECT_EQ(s.centrifugal_load.ENABLED, 1);
  EXPECT_EQ(s.centrifugal_load.OMEGA, (Point{0.0, 0.0, 0.0}));

  // There is no reset in between: the explicit ENABLED 0 has to switch off what the first reading
  // switched on.
  readRuntimeParameters(R"({"13_Boundary_Conditions": {
    "CENTRIFUGAL_LOAD": {"ENABLED": 0, "OMEGA": [0, 0, 100]},
    "STRUCTURAL_CYCLIC_SECTOR_BC": {"AXIS_POINT": [1, 2], "CENTER": [3, 4, 5, 6]}}})");
  EXPECT_EQ(s.centrifugal_load.ENABLED, 0);
  EXPECT_EQ(s.centrifugal_load.OMEGA, (Point{0.0, 0.0, 100.0}));
  // "CENTER" overrides "AXIS_POINT", and of its four numbers the first three are used. The z value
  // 5 shows that the result does not come from the shorter [1, 2].
  EXPECT_EQ(s.structural_cyclic_sector_bc.AXIS_POINT, (Point{3.0, 4.0, 5.0}));

  // A vector that is too short, no array or holds a non-number was once left
  // out or read as 0 in places.
  const std::pair<const char*, const char*> refused[] = {
      {R"({"OMEGA": [0, true, 100]})",
       "ERROR: 13_Boundary_Conditions/CENTRIFUGAL_LOAD/OMEGA[1]: it is a boolean; it must be a number"},
      {R"({"OMEGA": [0, 100]})",
       "ERROR: 13_Boundary_Conditions/CENTRIFUGAL_LOAD/OMEGA: it has 2 numbers; it must have 3 or more"},
      {R"({"AXIS_POINT": 0})",
       "ERROR: 13_Boundary_Conditions/CENTRIFUGAL_LOAD/AXIS_POINT: it is a number; it must be an array of 3 or more "
       "numbers"},
  };
  // Settings are not reset between these rows, because only the text of the refusal is compared
  // and not what was stored.
  for (const auto& [load, reason] : refused) {
    try {
      // The first piece is made a std::string so that the others can be appended to it. It leaves
      // two braces open, which the final "}}" closes around the complete load object.
      readRuntimeParameters(std::string(R"({"13_Boundary_Conditions": {"CENTRIFUGAL_LOAD": )") + load + "}}");
      // Without this line a document that was accepted would pass unnoticed, since the comparison
      // stands only in the catch branch.
      ADD_FAILURE() << load << " was read";
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(std::string(refusal.what()), reason);
    }
  }
}

// Contact is enabled by pairs that were actually stored, not by the list being present, and an
// explicit ENABLED overrides this.
TEST_F(StructuralContactBlocks, ContactPairsSwitchContactOnUnlessEnabledIsGiven) {
  struct Case {
    const char* block;
    int enabled;
    std::size_t pairs;
  };
  // In the third row one pair has a negative id and the other lacks its master, so both are
  // dropped and contact stays off. In the last row both keys have the wrong JSON type, an array
  // for the settings and an object for the pairs, and are passed over without a refusal.
  const Case cases[] = {
      {R"({"CONTACT_PAIRS": [{"SLAVE_SMAT_ID": 3, "MASTER_SMAT_ID": 4}]})", 1, 1},
      {R"({"CONTACT_SETTINGS": {"ENABLED": 0}, "CONTACT_PAIRS": [{"SLAVE_SMAT_ID": 3, "MASTER_SMAT_ID": 4}]})", 0, 1},
      {R"({"CONTACT_PAIRS": [{"SLAVE_SMAT_ID": -1, "MASTER_SMAT_ID": 4}, {"SLAVE_SMAT_ID": 3}]})", 0, 0},
      {R"({"CONTACT_SETTINGS": [], "CONTACT_PAIRS": {"SLAVE_SMAT_ID": 3, "MASTER_SMAT_ID": 4}})", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    // Needed because an absent ENABLED keeps its value: the 1 from the first row would still be
    // there for the rows that expect 0.
    config::resetConditions();
    readRuntimeParameters(std::string(R"({"13_Boundary_Conditions": )") + c.block + "}");
    EXPECT_EQ(contact.ENABLED, c.enabled);
    EXPECT_EQ(contact.CONTACT_PAIRS.size(), c.pairs);
  }
  config::resetConditions();
  // The second pair uses other spellings of both ids, and its master id is 0, which is a valid id
  // and not a sign that the key is missing.
  readRuntimeParameters(R"({"13_Boundary_Conditions": {"CONTACT_PAIRS": [
    {"SLAVE_SMAT_ID": 3, "MASTER_SMAT_ID": 4, "NAME": ""},
    {"SLAVE_SURFACE_ID": 6, "MASTER_SMAT": 0}]}})");
  ASSERT_EQ(contact.CONTACT_PAIRS.size(), 2u);
  EXPECT_EQ(contact.CONTACT_PAIRS[0].NAME, "");  // an empty string is a name
  // With no CONTACT_SETTINGS in the document, the pair ends up with zero distances and with the
  // deformed configuration in use.
  EXPECT_EQ(contact.CONTACT_PAIRS[0].SEARCH_DISTANCE, 0.0);
  EXPECT_EQ(contact.CONTACT_PAIRS[0].CONTACT_TOLERANCE, 0.0);
  EXPECT_EQ(contact.CONTACT_PAIRS[0].USE_DEFORMED_CONFIGURATION, 1);
  // The generated name counts from 1, so the second element of the list becomes "contact_pair_2".
  EXPECT_EQ(contact.CONTACT_PAIRS[1].NAME, "contact_pair_2");
  EXPECT_EQ(contact.CONTACT_PAIRS[1].SLAVE_SMAT_ID, 6);
  EXPECT_EQ(contact.CONTACT_PAIRS[1].MASTER_SMAT_ID, 0);
}

// The reason a refusal gives, or "" when the reading went through.
template <class Call>
std::string refusalOf(Call call) {
  // Only a refusal is turned into text; an exception of another type passes through and fails the
  // calling test.
  try {
    call();
  } catch (const utility::RunRefusal& refusal) {
    // Checked here once, so that the callers need to compare only the text.
    EXPECT_EQ(refusal.code(), utility::Error::INPUT_ERROR);
    // The text is copied into the returned string before the exception object goes away.
    return refusal.what();
  }
  // The callers expect a text that is not empty, so a reading that went through shows up as a
  // mismatch.
  return "";
}

// An empty text is no number: it does not stand for the value kept.
TEST_F(StructuralContactBlocks, EmptyTextIsRefusedNamingItsKey) {
  // The refusal keeps an empty text from being mistaken for an absent key, which would leave the
  // old number of modes in place.
  EXPECT_EQ(refusalOf([] {
              readRuntimeParameters(R"({"13_Boundary_Conditions": {"STRUCTURAL_MODAL": {"NUM_MODES": ""}}})");
            }),
            "ERROR: 13_Boundary_Conditions/STRUCTURAL_MODAL/NUM_MODES: an empty text is no number");
}

// Entries for one node are merged component by component: four entries for two nodes leave two
// conditions, in the order in which the nodes first appear. Repeating a component is accepted as
// long as its value is the same.
TEST_F(StructuralContactBlocks, EntriesGivenApartForOneNodeHoldEveryComponent) {
  // Two symmetry lines share node 7; node 9 is named twice with one value.
  readRuntimeParameters(R"({"13_Boundary_Conditions": {"STRUCTURAL_DISPLACEMENT_BC": [
    {"NODE_ID": 7, "FIX_UX": 1}, {"NODE_ID": 9, "FIX_UZ": 1, "UZ": 0.002},
    {"NODE_ID": 7, "FIX_UY": 1, "UY": -0.001, "UX": 5.0}, {"NODE_ID": 9, "FIX_UZ": 1, "UZ": 0.002}]}})");
  ASSERT_EQ(s.STRUCTURAL_DISPLACEMENT_BC.size(), 2u);
  const config::STRUCTURAL_BOUNDARY_CONDITION& corner = s.STRUCTURAL_DISPLACEMENT_BC[0];
  EXPECT_EQ(corner.NODE_ID, 7);
  // UX is held by the first entry for node 7 and UY by the third element of the list, yet both end
  // up in this one condition.
  EXPECT_EQ(corner.FIX_UX, 1);
  EXPECT_EQ(corner.UX, 0.0);  // the second entry leaves x free: its UX counts for nothing
  EXPECT_EQ(corner.FIX_UY, 1);
  EXPECT_EQ(corner.UY, -0.001);
  EXPECT_EQ(corner.FIX_UZ, 0);
  const config::STRUCTURAL_BOUNDARY_CONDITION& repeated = s.STRUCTURAL_DISPLACEMENT_BC[1];
  EXPECT_EQ(repeated.NODE_ID, 9);
  EXPECT_EQ(repeated.FIX_UZ, 1);
  EXPECT_EQ(repeated.UZ, 0.002);

  config::resetConditions();
  // The second entry fixes UX without giving a value, which means 0. That contradicts the 0.001 of
  // the first entry, so the reading is refused. The indexes in the message are positions in the
  // list, counted from 0.
  const std::string reason = refusalOf([] {
    readRuntimeParameters(R"({"13_Boundary_Conditions": {"STRUCTURAL_DISPLACEMENT_BC": [
      {"NODE_ID": 4, "FIX_UX": 1, "UX": 0.001}, {"NODE_ID": 4, "FIX_UX": 1, "FIX_UY": 1}]}})");
  });
  EXPECT_EQ(reason,
            "ERROR: 13_Boundary_Conditions/STRUCTURAL_DISPLACEMENT_BC[1]: it fixes UX of node 4 at 0, but "
            "13_Boundary_Conditions/STRUCTURAL_DISPLACEMENT_BC[0] fixes it at 0.001; a component holds one value");
}

// A separate flag records whether the document gave the limit, because the stored number alone
// cannot tell a default from a value that was asked for.
TEST_F(StructuralContactBlocks, MaxContactIterationsBoundsOnlyWhenGiven) {
  readRuntimeParameters(R"({"13_Boundary_Conditions": {"CONTACT_SETTINGS": {"ENABLED": 1}}})");
  EXPECT_EQ(contact.max_contact_iterations_given, 0);
  config::resetConditions();
  readRuntimeParameters(R"({"13_Boundary_Conditions": {"CONTACT_SETTINGS": {"MAX_CONTACT_ITERATIONS": 1}}})");
  // The smallest accepted limit, 1, is stored and also sets the flag; 0 is refused further down.
  EXPECT_EQ(contact.max_contact_iterations_given, 1);
  EXPECT_EQ(contact.MAX_CONTACT_ITERATIONS, 1);
  config::resetConditions();
  EXPECT_EQ(refusalOf([] {
              readRuntimeParameters(R"({"13_Boundary_Conditions": {"CONTACT_SETTINGS": {"MAX_CONTACT_ITERATIONS": 0}}})");
            }),
            "ERROR: 13_Boundary_Conditions/CONTACT_SETTINGS/MAX_CONTACT_ITERATIONS: MAX_CONTACT_ITERATIONS 0 must be at "
            "least 1 (each contact pass is one linear solve)");
}

TEST_F(StructuralContactBlocks, AnExpressionThatDoesNotParseEndsTheReading) {
  // Only the type of the exception is checked here; its wording is looked up in the log below.
  EXPECT_THROW(readRuntimeParameters(
                   R"({"13_Boundary_Conditions": {"STRUCTURAL_MODAL": {"NUM_MODES": "pi"}}})"),
               utility::RunRefusal);
  // The reason also has to reach the log. It is searched for as a part, so other lines in the log
  // do not disturb the test.
  EXPECT_NE(run.checkLog().find("ERROR: 13_Boundary_Conditions/STRUCTURAL_MODAL/NUM_MODES: \"pi\" is neither a "
                                "number nor an expression that parses whole"),
            std::string::npos);
}

}  // namespace
