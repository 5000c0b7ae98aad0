// The rules for several spellings of one setting, and for settings given as
// words or numbers, side by side across the settings blocks: they differ on
// purpose, so each is pinned here with the document order reversed where
// that would change the result.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/io/Error.h"
#include "core/io/RunRefusal.h"

#include "SettingsBlocksSupport.h"

namespace {

// Hands out the global settings by reference, so a field looked up after a reading shows what that
// reading stored. Being a free function, it spares the lambdas in the tables below any captures.
config::Conditions& c() { return conditions; }

// One row of the first table: a document, the place where its value ends up, and the value that
// must be there. Integers, and text comparisons turned into 0 or 1, are widened to double so that
// one table and one check serve them together.
struct SynonymCase {
  // Goes only into the failure trace; rows that pin the same rule may share its text.
  const char* rule;
  std::string document;  // the runtime-parameter part of an input document
  // A callable rather than a stored value, because list entries such as CONTACT_PAIRS.at(0) exist
  // only once the document has been read. at() throws on an empty list, so an entry that was
  // dropped fails the test instead of being read past the end.
  std::function<double()> field;
  double expected;
};

// Opens a brace that bc() closes, so the two must be changed together or the result is no longer
// JSON.
const char* const kBc = R"({"13_Boundary_Conditions": )";

// The block must be a complete JSON value: bc("{}") gives {"13_Boundary_Conditions": {}}.
std::string bc(const std::string& block) { return kBc + block + "}"; }
// The requests are bare members, written without surrounding braces, that land beside
// "thermal_network" in the top-level object and not inside it. The comma before them is already
// there, so at least one member has to be passed.
std::string network(const std::string& requests) {
  return R"({"thermal_network": {"elements": []}, )" + requests + "}";
}

// Most rows give one setting in two spellings with different values and check which value is left.
// With "OUTER_RADIUS": 0.12 written before "RADIUS": 0.1 the result is 0.12, so the later place in
// the document does not decide. A new spelling in a reader's list can change the winner, and the
// matching row here shows it.
TEST(SettingsSynonymRules, SeveralSpellingsOfOneSetting) {
  // The row with both maps packs two entries into one number: region 101 for property 12 and
  // region 5 for property 13 give 101 * 1000 + 5 = 101005. Had the lower-case entry for 12 won, it
  // would be 100005; had only the upper-case map been read, at(13) would throw.
  const SynonymCase cases[] = {
      // Vibration, structural: every present spelling is read in table order;
      // the last one read wins whatever the document order.
      {"vibration: last read wins",
       bc(R"({"MOTOR_NVH_ACOUSTIC_RADIATION": {"OUTER_RADIUS": 0.12, "RADIUS": 0.1}})"),
       [] { return c().motor_nvh_input.motor_nvh_acoustic_radiation.RADIUS; }, 0.12},
      {"vibration: last read wins",
       bc(R"({"MOTOR_NVH_ACOUSTIC_RADIATION": {"AXIAL_LENGTH": 0.05, "LENGTH": 0.06}})"),
       [] { return c().motor_nvh_input.motor_nvh_acoustic_radiation.AXIAL_LENGTH; }, 0.06},
      {"vibration: last read wins",
       bc(R"({"MOTOR_NVH_NODAL_FORCE": {"TIME_FFT_ENABLED": 1, "TIME_FFT": 0}})"),
       [] { return double(c().motor_nvh_input.motor_nvh_nodal_force.TIME_FFT); }, 1},
      {"vibration: last read wins",
       bc(R"({"MOTOR_NVH_FREQUENCY_RESPONSE": {"ZETA": 0.05, "DAMPING_RATIO": 0.01}})"),
       [] { return c().motor_nvh_input.motor_nvh_frequency_response.DAMPING_RATIO; }, 0.05},
      {"structural: last read wins",
       bc(R"({"STRUCTURAL_CYCLIC_SECTOR_BC": {"FIX_UT": 0, "FIX_TANGENTIAL": 1}})"),
       [] { return double(c().structural_input.structural_cyclic_sector_bc.FIX_TANGENTIAL); }, 0},
      {"structural: last read wins",
       bc(R"({"STRUCTURAL_RADIAL_SUPPORT_BC": {"RADIUS": 0.02, "TARGET_RADIUS": 0.03}})"),
       [] { return c().structural_input.structural_radial_support_bc.TARGET_RADIUS; }, 0.02},
      // Tractions and contact pairs: the first spelling of the list that is present.
      {"tractions: own key first",
       bc(R"({"STRUCTURAL_SURFACE_TRACTIONS": [{"FX": 7, "TX": 5, "SMAT_ID": 1}]})"),
       [] { return c().structural_input.STRUCTURAL_SURFACE_TRACTIONS.at(0).TX; }, 5},
      {"contact: preferred spelling",
       bc(R"({"CONTACT_PAIRS": [{"SLAVE_SMAT": 2, "SLAVE_SMAT_ID": 5, "MASTER_SMAT_ID": 1}]})"),
       [] { return double(c().contact_input.CONTACT_PAIRS.at(0).SLAVE_SMAT_ID); }, 5},
      // Thermal requests: the first present spelling of the list, whatever the others say.
      {"thermal: first present wins",
       network(R"("gap_thermal_couplings": [{"name": "g", "pairing": "p", "NUSSELT_NUMBER": 5, "nu": 3}])"),
       [] { return c().thermal_network_input.gap_thermal_couplings.at(0).nu; }, 3},
      {"thermal: first present wins",
       network(R"("gap_thermal_couplings": [{"name": "g", "pairing": "p", "NUSSELT_NUMBER": 5, "NU": 4}])"),
       [] { return c().thermal_network_input.gap_thermal_couplings.at(0).nu; }, 4},
      {"thermal: first present wins",
       network(R"("interface_thermal_resistances": [{"name": "i", "side_a_property_ids": [1], "side_b_property_ids": [2], "THICKNESS": 1e-3, "layer_thickness": 2e-3}])"),
       [] { return c().thermal_network_input.interface_thermal_resistances.at(0).layer_thickness; }, 2e-3},
      {"thermal: first present wins, even when it is 0",
       network(R"("gap_pairing_diagnostics": [{"name": "d", "source_surface": "a", "target_surface": "b", "max_gap_distance": 0, "MAX_GAP_DISTANCE": 1}])"),
       [] { return c().thermal_network_input.gap_pairing_diagnostics.at(0).max_gap_distance; }, 0},
      {"thermal: region 0 falls back to the material id",
       network(R"("auto_surface_groups": [{"name": "s", "type": "t", "region": 0, "MAT_ID": 7}])"),
       [] { return double(c().thermal_network_input.auto_surface_groups.at(0).region); }, 7},
      // Bulk-data import: lower case first; upper case when the text is empty,
      // and for the maps both, the upper-case entries last.
      {"bulk data: lower case, then upper case when empty",
       R"({"bdf_import": {"material_source": "", "MATERIAL_SOURCE": "bdf_mat4_isotropic"}})",
       [] { return double(c().bdf_import_input.material_source == "bdf_mat4_isotropic"); }, 1},
      {"bulk data: lower case used when not empty",
       R"({"bdf_import": {"BDF_MATERIAL_FALLBACK": "error", "bdf_material_fallback": "json"}})",
       [] { return double(c().bdf_import_input.bdf_material_fallback == "json"); }, 1},
      {"bulk data: both maps, upper case overwrites",
       R"({"bdf_import": {"PROPERTY_TO_REGION": {"12": 101}, "property_to_region": {"12": 100, "13": 5}}})",
       [] { return double(c().bdf_import_input.property_to_region.at(12) * 1000 + c().bdf_import_input.property_to_region.at(13)); },
       101005},
      {"bulk data: lower case present, upper case ignored",
       R"({"bdf_import": {"QVOL_ENABLED": 0, "qvol_enabled": 1}})",
       [] { return double(c().bdf_import_input.qvol_enabled); }, 1},
  };
  // Declared outside the loop, so one run spans the readings of the whole table.
  inputtest::LoggedRun run;
  for (const SynonymCase& k : cases) {
    // The rows share a single check, so the trace is what tells which one failed. The inner
    // parentheses are needed: they make ": " + k.document a std::string first, as two plain
    // character pointers cannot be added.
    SCOPED_TRACE(k.rule + (": " + k.document));
    // The settings are global and a key that is absent keeps its value, so without the reset a row
    // could pass on what an earlier row stored.
    config::resetConditions();
    settingstest::readRuntimeParameters(k.document);
    // The callable runs here, after the reading. The comparison allows a few units in the last
    // place, which leaves integers such as 101005 effectively exact.
    EXPECT_DOUBLE_EQ(k.field(), k.expected);
  }
}

// One row of the word table. The field is set to a known value before the reading, so a word that
// was silently ignored shows up as the old value.
struct WordCase {
  std::string document;  // the "13_Boundary_Conditions" object
  // Returns a reference because the same callable both writes the starting value and reads the
  // result.
  std::function<int&()> field;
  // Differs from the expected value wherever the document has to change the field. It is equal in
  // three rows: a number for MASS_MATRIX, a number for DISTRIBUTION, and "lumped" overruled by
  // MASS_MATRIX_LUMPED 0.
  int before;
  int expected;
};

// Pins, key by key, whether a word, a number or both are taken and which integer is stored. Number
// handling is not uniform: 1 is taken for SIDE, yet the same 1 leaves MASS_MATRIX and DISTRIBUTION
// at their starting value.
TEST(SettingsSynonymRules, WordsAndNumbers) {
  // The return type must be spelled out as int&. Left to deduction, the lambda would return a copy
  // of the int, and the starting value could not be written through it.
  auto side = []() -> int& { return c().structural_input.structural_radial_support_bc.SIDE; };
  auto solver = []() -> int& { return c().structural_input.structural_modal.SOLVER; };
  auto mass = []() -> int& { return c().structural_input.structural_modal.MASS_MATRIX; };
  auto plane = []() -> int& { return c().structural_input.structural_2d.PLANE_STRESS; };
  auto forceSign = []() -> int& {
    return c().motor_nvh_input.motor_nvh_nodal_force.FORCE_ORDER_EXPANSION_SIGN;
  };
  // The sign exists in two blocks with separate fields; the rows use both, so a change to one
  // reader alone is noticed.
  auto orderSign = []() -> int& { return c().motor_nvh_input.motor_nvh_circumferential_fft.EXPANSION_SIGN; };
  auto window = []() -> int& { return c().motor_nvh_input.motor_nvh_nodal_force.FFT_WINDOW; };
  auto distribution = []() -> int& { return c().motor_nvh_input.tooth_force_mapping.DISTRIBUTION; };
  auto source = []() -> int& { return c().motor_nvh_input.motor_nvh_frequency_response.FREQUENCY_SOURCE; };
  auto damping = []() -> int& { return c().motor_nvh_input.motor_nvh_frequency_response.DAMPING_TYPE; };
  auto velocity = []() -> int& { return c().motor_nvh_input.motor_nvh_circumferential_fft.USE_VELOCITY; };
  auto phasor = []() -> int& { return c().motor_nvh_input.motor_nvh_acoustic_radiation.PHASOR_CONVENTION; };
  // This prefix leaves two braces open, so its rows add only the value and "}}". The four prefixes
  // after it leave one open, so their rows add the whole inner object and a single "}".
  const std::string radial = R"({"STRUCTURAL_RADIAL_SUPPORT_BC": {"SIDE": )";
  const std::string modal = R"({"STRUCTURAL_MODAL": )";
  const std::string nodal = R"({"MOTOR_NVH_NODAL_FORCE": )";
  const std::string fft = R"({"MOTOR_NVH_CIRCUMFERENTIAL_FFT": )";
  const std::string response = R"({"MOTOR_NVH_FREQUENCY_RESPONSE": )";
  // Where two keys speak for one field, the values disagree on purpose. MODE "plane_strain" beside
  // PLANE_STRESS 1 must end at 0, and QUANTITY "velocity" beside USE_VELOCITY 0 must end at 1. The
  // words in mixed case, such as "LuMpEd" for 1, show that case does not count for those keys.
  const WordCase cases[] = {
      // SIDE: listed words in any case, or a number.
      {(radial + R"("outer"}})"), side, 0, 1},
      {(radial + R"("Max_Radius"}})"), side, 0, 1},
      {(radial + R"("min"}})"), side, 1, 0},
      {(radial + R"(1}})"), side, 0, 1},
      // SOLVER: the same pattern.
      {(modal + R"({"SOLVER": "cholesky"}})"), solver, 0, 2},
      {(modal + R"({"SOLVER": "Sparse_Shift_Invert"}})"), solver, 0, 1},
      {(modal + R"({"SOLVER": "dense"}})"), solver, 2, 0},
      {(modal + R"({"SOLVER": 2}})"), solver, 0, 2},
      // MASS_MATRIX: a word only; any other word is consistent; the int key wins.
      {(modal + R"({"MASS_MATRIX": "LuMpEd"}})"), mass, 0, 1},
      {(modal + R"({"MASS_MATRIX": "consistent"}})"), mass, 1, 0},
      {(modal + R"({"MASS_MATRIX": 1}})"), mass, 0, 0},
      {(modal + R"({"MASS_MATRIX": "lumped", "MASS_MATRIX_LUMPED": 0}})"), mass, 0, 0},
      // MODE wins over PLANE_STRESS.
      {R"({"STRUCTURAL_2D": {"MODE": "plane_strain", "PLANE_STRESS": 1}})", plane, 1, 0},
      // EXPANSION_SIGN: anti-periodic words or "-1"; periodic words or "1".
      {(nodal + R"({"FORCE_ORDER_EXPANSION_SIGN": "-1"}})"), forceSign, 1, -1},
      {(nodal + R"({"FORCE_ORDER_EXPANSION_SIGN": -1}})"), forceSign, 1, -1},
      {(nodal + R"({"FORCE_ORDER_EXPANSION_SIGN": "periodic"}})"), forceSign, -1, 1},
      {(fft + R"({"EXPANSION_SIGN": "Anti_Periodic"}})"), orderSign, 1, -1},
      // Yes / no words: each key's listed words.
      {(nodal + R"({"FFT_WINDOW": "hanning"}})"), window, 0, 1},
      {(nodal + R"({"FFT_WINDOW": 1}})"), window, 0, 1},
      {(nodal + R"({"FFT_WINDOW": "none"}})"), window, 1, 0},
      {R"({"TOOTH_FORCE_MAPPING": {"DISTRIBUTION": "uniform"}})", distribution, 1, 0},
      {R"({"TOOTH_FORCE_MAPPING": {"DISTRIBUTION": 1}})", distribution, 0, 0},  // words only
      {(response + R"({"DAMPING_TYPE": "modal"}})"), damping, 1, 0},
      {(response + R"({"DAMPING_TYPE": 1}})"), damping, 0, 1},
      {(fft + R"({"USE_VELOCITY": 0, "QUANTITY": "velocity"}})"), velocity, 0, 1},
      {(fft + R"({"QUANTITY": "un"}})"), velocity, 1, 0},
      {R"({"MOTOR_NVH_ACOUSTIC_RADIATION": {"PHASOR_CONVENTION": "peak"}})", phasor, 1, 0},
      // FREQUENCY_SOURCE: listed words in any case, or a number.
      {(response + R"({"FREQUENCY_SOURCE": "step"}})"), source, 2, 1},
      {(response + R"({"FREQUENCY_SOURCE": "Block_Step_No"}})"), source, 0, 2},
      {(response + R"({"FREQUENCY_SOURCE": 0}})"), source, 2, 0},
  };
  inputtest::LoggedRun run;
  for (const WordCase& k : cases) {
    SCOPED_TRACE(k.document);
    // The reset has to come before the starting value is written; the other way round it would
    // wipe that value out.
    config::resetConditions();
    // Writes through the reference into the global settings, which the reading below then changes
    // or leaves alone.
    k.field() = k.before;
    // The rows hold only the inner object, so the outer key is added here, while the trace shows
    // the shorter text.
    settingstest::readRuntimeParameters(bc(k.document));
    EXPECT_EQ(k.field(), k.expected);
  }
}

// A choice word that is not listed once kept the setting unnoticed: the run
// is refused, naming the block, the key and the words it takes.
TEST(SettingsSynonymRules, UnlistedChoiceWordsAreRefused) {
  // Pairs of a block object and the full refusal text. The texts list the accepted words in order,
  // so adding or reordering a word in a reader means changing its row here. Words are matched as
  // text: "-1" is listed for EXPANSION_SIGN but "-1.0" is refused, and SIDE refuses the quoted "0"
  // although it takes a plain number. An unknown MODE is refused even with a usable PLANE_STRESS
  // beside it.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"STRUCTURAL_RADIAL_SUPPORT_BC": {"SIDE": "sideways"}})",
       "ERROR: 13_Boundary_Conditions/STRUCTURAL_RADIAL_SUPPORT_BC/SIDE: \"sideways\" is no word this key takes; it "
       "takes \"INNER\", \"MIN\", \"MIN_RADIUS\", \"OUTER\", \"MAX\" or \"MAX_RADIUS\""},
      {R"({"STRUCTURAL_RADIAL_SUPPORT_BC": {"SIDE": "0"}})",
       "ERROR: 13_Boundary_Conditions/STRUCTURAL_RADIAL_SUPPORT_BC/SIDE: \"0\" is no word this key takes; it "
       "takes \"INNER\", \"MIN\", \"MIN_RADIUS\", \"OUTER\", \"MAX\" or \"MAX_RADIUS\""},
      {R"({"STRUCTURAL_MODAL": {"SOLVER": "lanczos"}})",
       "ERROR: 13_Boundary_Conditions/STRUCTURAL_MODAL/SOLVER: \"lanczos\" is no word this key takes; it takes "
       "\"DENSE\", \"SPARSE\", \"SPECTRA\", \"SPARSE_SHIFT_INVERT\", \"SPARSE_CHOLESKY\" or \"CHOLESKY\""},
      {R"({"STRUCTURAL_MODAL": {"MASS_MATRIX": "diagonal"}})",
       "ERROR: 13_Boundary_Conditions/STRUCTURAL_MODAL/MASS_MATRIX: \"diagonal\" is no word this key takes; it "
       "takes \"CONSISTENT\" or \"LUMPED\""},
      {R"({"STRUCTURAL_2D": {"MODE": "membrane", "PLANE_STRESS": 0}})",
       "ERROR: 13_Boundary_Conditions/STRUCTURAL_2D/MODE: \"membrane\" is no word this key takes; it takes "
       "\"PLANE_STRAIN\" or \"PLANE_STRESS\""},
      {R"({"MOTOR_NVH_FREQUENCY_RESPONSE": {"FREQUENCY_SOURCE": "minute"}})",
       "ERROR: 13_Boundary_Conditions/MOTOR_NVH_FREQUENCY_RESPONSE/FREQUENCY_SOURCE: \"minute\" is no word this "
       "key takes; it takes \"TIME\", \"STEP_NO\", \"STEP\", \"BLOCK_STEP_NO\" or \"BLOCK_STEP\""},
      // The vibration blocks' words, which once fell back to a default.
      {R"({"MOTOR_NVH_CIRCUMFERENTIAL_FFT": {"EXPANSION_SIGN": "-1.0"}})",
       "ERROR: 13_Boundary_Conditions/MOTOR_NVH_CIRCUMFERENTIAL_FFT/EXPANSION_SIGN: \"-1.0\" is no word this key "
       "takes; it takes \"PERIODIC\", \"ANTI_PERIODIC\", \"ANTIPERIODIC\", \"1\" or \"-1\""},
      {R"({"MOTOR_NVH_NODAL_FORCE": {"FORCE_ORDER_EXPANSION_SIGN": "antiperiod"}})",
       "ERROR: 13_Boundary_Conditions/MOTOR_NVH_NODAL_FORCE/FORCE_ORDER_EXPANSION_SIGN: \"antiperiod\" is no word "
       "this key takes; it takes \"PERIODIC\", \"ANTI_PERIODIC\", \"ANTIPERIODIC\", \"1\" or \"-1\""},
      {R"({"MOTOR_NVH_NODAL_FORCE": {"FFT_WINDOW": "hamming"}})",
       "ERROR: 13_Boundary_Conditions/MOTOR_NVH_NODAL_FORCE/FFT_WINDOW: \"hamming\" is no word this key takes; it "
       "takes \"HANN\", \"HANNING\", \"RECTANGULAR\" or \"NONE\""},
      {R"({"MOTOR_NVH_FREQUENCY_RESPONSE": {"DAMPING_TYPE": "rayleigh_damping"}})",
       "ERROR: 13_Boundary_Conditions/MOTOR_NVH_FREQUENCY_RESPONSE/DAMPING_TYPE: \"rayleigh_damping\" is no word "
       "this key takes; it takes \"RAYLEIGH\", \"MODAL\" or \"CONSTANT\""},
      {R"({"MOTOR_NVH_CIRCUMFERENTIAL_FFT": {"QUANTITY": "displ"}})",
       "ERROR: 13_Boundary_Conditions/MOTOR_NVH_CIRCUMFERENTIAL_FFT/QUANTITY: \"displ\" is no word this key takes; "
       "it takes \"UN\", \"DISPLACEMENT\", \"VN\" or \"VELOCITY\""},
      {R"({"MOTOR_NVH_ACOUSTIC_RADIATION": {"PHASOR_CONVENTION": "amplitude"}})",
       "ERROR: 13_Boundary_Conditions/MOTOR_NVH_ACOUSTIC_RADIATION/PHASOR_CONVENTION: \"amplitude\" is no word this "
       "key takes; it takes \"RMS\" or \"PEAK\""},
      // A file name that is no text once kept the default file unnoticed.
      {R"({"MOTOR_NVH_OUTER_VELOCITY": {"RESPONSE_FILE": 12}})",
       "ERROR: 13_Boundary_Conditions/MOTOR_NVH_OUTER_VELOCITY/RESPONSE_FILE: it is a number; it must be a text"},
      {R"({"MOTOR_NVH_NODAL_FORCE": {"FORCE_FILE": null}})",
       "ERROR: 13_Boundary_Conditions/MOTOR_NVH_NODAL_FORCE/FORCE_FILE: it is null; it must be a text"},
      {R"({"TOOTH_FORCE_MAPPING": {"DISTRIBUTION": "nearest"}})",
       "ERROR: 13_Boundary_Conditions/TOOTH_FORCE_MAPPING/DISTRIBUTION: \"nearest\" is no word this key takes; it "
       "takes \"UNIFORM\" or \"NEAREST_NODE\""},
  };
  // One run covers the whole table; a refusal in one row does not keep the next from being read.
  inputtest::LoggedRun run;
  for (const auto& [document, reason] : cases) {
    SCOPED_TRACE(document);
    // A refused reading may have stored something before it stopped, so each row begins from reset
    // settings.
    config::resetConditions();
    // Written as try and catch because both the text and the code of the refusal are checked. An
    // exception of another type is not caught here and fails the test.
    try {
      settingstest::readRuntimeParameters(bc(document));
      // Reached only if nothing was thrown. It records a failure without leaving the loop, so the
      // remaining rows still run.
      ADD_FAILURE() << "the word was read";
    } catch (const utility::RunRefusal& refusal) {
      // Compares the whole text, so the path to the key, the quoted word and the punctuation are
      // pinned too.
      EXPECT_EQ(std::string(refusal.what()), reason);
      // The code is the same for an unlisted word and for a file name that is no text: both count
      // as input errors.
      EXPECT_EQ(refusal.code(), utility::Error::INPUT_ERROR);
    }
  }
}

}  // namespace
