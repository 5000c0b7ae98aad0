/*
 * Checks how the mesh, bdf_import and thermal_volume_heat_sources blocks of an input document end
 * up in the global conditions and in the echoed document validJson. One test reads a complete
 * document from a fixture, one collects malformed entries with their messages, and one covers
 * defaults, leftovers of an earlier read and ignored values. Since conditions are global, the
 * tests reset them between documents; where they do not, the leftover state is the point of the
 * test.
 */
#include "input/MeshBdfVolumeHeatBlocks.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SettingsBlocksSupport.h"
#include "core/io/RunRefusal.h"

namespace {

using settingstest::errorWithValue;
using settingstest::readMeshImportAndVolumeHeat;
using settingstest::rejection;
using Ids = std::vector<int>;

// The two references are views of the global conditions, so they show the current state after
// every reset and read without being fetched again.
class MeshBdfVolumeHeatBlocks : public ::testing::Test {
 protected:
  void SetUp() override { config::resetConditions(); }
  // Built before SetUp runs, so the check log is open before a test reads anything.
  inputtest::LoggedRun run;
  const config::BDF_IMPORT_INPUT& bdf = conditions.bdf_import_input;
  const config::THERMAL_VOLUME_HEAT_SOURCES_INPUT& heat = conditions.thermal_volume_heat_sources_input;
};

TEST_F(MeshBdfVolumeHeatBlocks, BulkDataThermalRunWithVolumeHeatRequests) {
  // Kept as parsed JSON because the end of the test compares the echo with it member by member.
  const Json::Value document = settingstest::fixture("bdf_volume_heat_run.json");
  settingstest::readDocument(document);

  EXPECT_EQ(conditions.ANALYSIS_TYPE, 1);
  EXPECT_EQ(conditions.INPUT_MESH_FILE, io::NASTRAN);
  EXPECT_EQ(conditions.MESH_FILE, "motor_thermal.bdf");
  EXPECT_EQ(bdf.enabled, 1);
  // Differs from the 1 that an empty bdf_import gives in the last test, so this is not the default
  // showing through.
  EXPECT_EQ(bdf.qvol_enabled, 0);
  EXPECT_EQ(bdf.material_source, "bdf_mat4_isotropic");
  EXPECT_EQ(bdf.bdf_material_fallback, "json");
  // The upper-case map overwrites equal keys.
  EXPECT_EQ(bdf.property_to_material, (std::map<int, int>{{12, 1}, {13, 3}}));
  EXPECT_EQ(bdf.property_to_region, (std::map<int, int>{{12, 101}}));
  // Section names are held as text even when they look like numbers, as "7" does.
  EXPECT_EQ(bdf.bulk_sections, (std::map<int, std::string>{{1, "stator"}, {2, "7"}}));
  EXPECT_EQ(bdf.exclude_property_ids, (Ids{90, 91, 92}));  // the first key holding an array
  // The summary still says "json" although the block asks for bdf_mat4_isotropic: reading the
  // request does not change the summary.
  EXPECT_EQ(bdf.import_summary.material_source, "json");

  // The references below index entries 0 to 2, so a wrong size has to end the test here.
  ASSERT_EQ(heat.thermal_volume_heat_sources.size(), 3u);
  const config::THERMAL_VOLUME_HEAT_SOURCE& copper = heat.thermal_volume_heat_sources[0];
  EXPECT_EQ(copper.name, "copper_loss");
  EXPECT_EQ(copper.mode, "phase_current");
  EXPECT_EQ(copper.current_waveform, "sine");
  EXPECT_DOUBLE_EQ(copper.frequency, 50.0);
  EXPECT_EQ(copper.target_property_ids, (Ids{12, 13}));
  EXPECT_EQ(copper.total_heat, 0.0);
  EXPECT_EQ(copper.modeled_fraction, 1.0);
  EXPECT_EQ(copper.qvol, 0.0);
  EXPECT_EQ(copper.turns_per_slot, 24);
  EXPECT_EQ(copper.slots, 36);
  EXPECT_EQ(copper.poles, 8);
  EXPECT_DOUBLE_EQ(copper.modeled_length_ratio, 1.0);
  EXPECT_DOUBLE_EQ(copper.coil_fill_factor, 0.45);
  EXPECT_EQ(copper.distribution, "uniform_by_target_volume");
  ASSERT_EQ(copper.phases.size(), 2u);
  EXPECT_EQ(copper.phases[0].name, "U");
  EXPECT_EQ(copper.phases[0].property_ids, (Ids{12}));
  EXPECT_DOUBLE_EQ(copper.phases[0].current_rms, 40.0);
  EXPECT_DOUBLE_EQ(copper.phases[0].phase_resistance, 0.12);
  EXPECT_EQ(copper.phases[1].name, "V");
  EXPECT_DOUBLE_EQ(copper.phases[1].current_rms, 40.0);
  EXPECT_EQ(copper.phases[1].phase_resistance, 0.0);
  const config::THERMAL_VOLUME_HEAT_SOURCE& iron = heat.thermal_volume_heat_sources[1];
  EXPECT_EQ(iron.name, "iron_loss");
  EXPECT_EQ(iron.target_property_ids, (Ids{14}));
  EXPECT_DOUBLE_EQ(iron.total_heat, 350.0);
  EXPECT_DOUBLE_EQ(iron.modeled_fraction, 0.125);
  EXPECT_EQ(iron.distribution, "Uniform_By_Target_Volume");  // words are checked later
  EXPECT_TRUE(iron.phases.empty());
  const config::THERMAL_VOLUME_HEAT_SOURCE& magnet = heat.thermal_volume_heat_sources[2];
  EXPECT_DOUBLE_EQ(magnet.qvol, 2.5e4);
  EXPECT_TRUE(magnet.target_property_ids.empty());  // "target" must be an object
  EXPECT_TRUE(magnet.phases.empty());               // "phases" must be an array

  // The echo holds the blocks as they were written, not as they were understood: it equals the
  // input even for the magnet entry, whose target and phases were passed over.
  EXPECT_EQ(validJson["mesh"], document["mesh"]);
  EXPECT_EQ(validJson["bdf_import"], document["bdf_import"]);
  EXPECT_EQ(validJson["thermal_volume_heat_sources"], document["thermal_volume_heat_sources"]);
}

// The expected error is put together from a message and the value it echoes. For a bad key that
// value is the whole map around it; for a bad list entry or phase it is that element alone.
TEST_F(MeshBdfVolumeHeatBlocks, Rejections) {
  struct Case {
    const char* document;
    const char* text;
    const char* echo;  // the echoed value
  };
  // A key has to be an integer from its first to its last character and fit an int: "7 " fails on
  // the trailing blank, "1.5" on the fraction, 99999999999 on its size, and an empty key on having
  // no digits. The message repeats the key unchanged, which is why two blanks stand before 13x.
  // One bad key is enough to refuse a map, even beside a good one such as "12".
  const Case cases[] = {
      {R"({"bdf_import": {"property_to_material": {"12": 1, "P13": 2}}})",
       "bdf_import map key must be an integer: P13", R"({"12": 1, "P13": 2})"},
      {R"({"bdf_import": {"PROPERTY_TO_REGION": {"99999999999": 1}}})",
       "bdf_import map key must be an integer: 99999999999", R"({"99999999999": 1})"},
      {R"({"bdf_import": {"property_to_material": {" 13x": 2}}})",
       "bdf_import map key must be an integer:  13x", R"({" 13x": 2})"},
      {R"({"bdf_import": {"property_to_material": {"1.5": 2}}})",
       "bdf_import map key must be an integer: 1.5", R"({"1.5": 2})"},
      {R"({"bdf_import": {"BULK_SECTIONS": {"7 ": "rotor"}}})",
       "bdf_import bulk section key must be an integer: 7 ", R"({"7 ": "rotor"})"},
      {R"({"bdf_import": {"BULK_SECTIONS": {"": "rotor"}}})",
       "bdf_import bulk section key must be an integer: ", R"({"": "rotor"})"},
      {R"({"thermal_volume_heat_sources": [{"name": "a"}, "b"]})",
       "thermal_volume_heat_sources entry must be an object.", R"("b")"},
      {R"({"thermal_volume_heat_sources": [{"name": "a", "phases": [{"name": "U"}, 3]}]})",
       "thermal_volume_heat_sources phase must be an object.", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    // Each row starts from fresh conditions, so nothing an earlier refused document may have set
    // reaches the next one.
    config::resetConditions();
    const Json::Value document = inputtest::parse(c.document);
    EXPECT_EQ(rejection([&] { readMeshImportAndVolumeHeat(document); }),
              errorWithValue(c.text, inputtest::parse(c.echo)));
  }
  // A section name that has no text form is refused naming where it stands.
  config::resetConditions();
  // This refusal is caught by its own type and compared by its text alone, because it names a path
  // instead of echoing the value.
  try {
    // The key "1" is a valid integer, so it is the array as value that is refused.
    readMeshImportAndVolumeHeat(inputtest::parse(R"({"bdf_import": {"bulk_sections": {"1": [2]}}})"));
    ADD_FAILURE() << "an array was taken as a section name";
  } catch (const utility::RunRefusal& refusal) {
    EXPECT_EQ(std::string(refusal.what()), "ERROR: bdf_import/bulk_sections/1: it is an array; it must be a text");
  }
}

TEST_F(MeshBdfVolumeHeatBlocks, DefaultsResetsAndIgnoredValues) {
  // Results of an earlier import are dropped; enabled and exclusions are left.
  conditions.bdf_import_input.element_qvol[4] = 1.0;
  // Leftovers are planted on purpose and not reset before the read, so the checks below tell what
  // the reader clears from what it leaves alone.
  conditions.bdf_import_input.warnings.push_back("old");
  conditions.bdf_import_input.property_to_region[1] = 2;
  conditions.bdf_import_input.material_source = "bdf_mat4_isotropic";
  conditions.bdf_import_input.exclude_property_ids = {5};
  conditions.thermal_volume_heat_sources_input.total_volume_heat = 9.0;
  conditions.thermal_volume_heat_sources_input.thermal_volume_heat_sources.resize(2);
  // There is no bdf_import here, the heat sources are an object instead of an array, and the mesh
  // has a format other than bdf. None of this is an error.
  readMeshImportAndVolumeHeat(inputtest::parse(R"({"thermal_volume_heat_sources": {"name": "a"},
    "mesh": {"format": "femap", "file": "other.neu"}})"));
  EXPECT_TRUE(bdf.element_qvol.empty());
  EXPECT_TRUE(bdf.warnings.empty());
  EXPECT_TRUE(bdf.property_to_region.empty());
  EXPECT_EQ(bdf.material_source, "json");
  EXPECT_EQ(bdf.exclude_property_ids, (Ids{5}));
  EXPECT_EQ(bdf.enabled, 0);
  // An object in place of the array counts as no sources, and the two entries planted above are
  // removed all the same.
  EXPECT_TRUE(heat.thermal_volume_heat_sources.empty());
  EXPECT_EQ(heat.total_volume_heat, 0.0);
  EXPECT_EQ(conditions.MESH_FILE, "");  // another format is ignored here
  // Blocks that were passed over are also missing from the echo, so it shows only what was taken.
  EXPECT_FALSE(validJson.isMember("mesh"));
  EXPECT_FALSE(validJson.isMember("thermal_volume_heat_sources"));

  config::resetConditions();
  // Stands for a name set before the mesh block is read. That block gives a format but no file, so
  // the name must survive while the format still selects NASTRAN.
  conditions.MESH_FILE = "from_input_files.bdf";
  readMeshImportAndVolumeHeat(inputtest::parse(R"({"mesh": {"format": "bdf"}, "bdf_import": {},
    "thermal_volume_heat_sources": []})"));
  EXPECT_EQ(conditions.MESH_FILE, "from_input_files.bdf");
  EXPECT_EQ(conditions.INPUT_MESH_FILE, io::NASTRAN);
  // The block needs no keys to take effect: import and heat are both switched on, and the material
  // fallback is "error".
  EXPECT_EQ(bdf.enabled, 1);
  EXPECT_EQ(bdf.qvol_enabled, 1);
  EXPECT_EQ(bdf.material_source, "json");
  EXPECT_EQ(bdf.bdf_material_fallback, "error");
  // An empty array is a valid list and is echoed as such, unlike the object in the first part.
  EXPECT_EQ(validJson["thermal_volume_heat_sources"], Json::Value(Json::arrayValue));

  // The switch is read under the lower-case and the upper-case name, and as an expression: "1-1"
  // gives 0. Since an empty block gives 1, a 0 here proves that the key was read.
  const struct {
    const char* bdfImport;
    int qvol;
  } qvolCases[] = {
      {R"({"qvol_enabled": 0})", 0},
      {R"({"QVOL_ENABLED": "1-1"})", 0},
  };
  for (const auto& c : qvolCases) {
    SCOPED_TRACE(c.bdfImport);
    config::resetConditions();
    readMeshImportAndVolumeHeat(inputtest::parse(std::string(R"({"bdf_import": )") + c.bdfImport + "}"));
    EXPECT_EQ(bdf.qvol_enabled, c.qvol);
  }
  // A switch that is no number was once read as switched on.
  const std::pair<const char*, const char*> refused[] = {
      {R"({"qvol_enabled": false})", "ERROR: bdf_import/qvol_enabled: it is a boolean; it must be a number"},
      {R"({"qvol_enabled": null, "QVOL_ENABLED": 0})", "ERROR: bdf_import/qvol_enabled: it is null; it must be a number"},
  };
  // Neither false nor null passes for 0. A null under the lower-case name does not count as absent
  // either: it is refused although QVOL_ENABLED beside it holds a valid 0.
  for (const auto& [text, reason] : refused) {
    config::resetConditions();
    try {
      readMeshImportAndVolumeHeat(inputtest::parse(std::string(R"({"bdf_import": )") + text + "}"));
      // Reached only when no exception came, so a value that is silently accepted fails the test
      // too.
      ADD_FAILURE() << text << " was read";
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(std::string(refusal.what()), reason);
    }
  }
}

}  // namespace
