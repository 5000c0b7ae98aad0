/*
 * Checks how the thermal network settings of a JSON document become the fields of
 * conditions.thermal_network_input, and which documents are refused and in what words. Each test
 * loads or builds a document, hands it to the settings reader, then inspects the global result
 * through the fixture's reference or compares the refusal. The result lives in globals, conditions
 * for the values read and validJson for the echoed network, so the fixture resets conditions
 * before each test and several table loops reset it again per case. The last test takes its cases
 * from the settings declaration itself instead of a handwritten table.
 */
#include "input/ThermalNetworkInputBlock.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/io/RunRefusal.h"
#include "input/SettingsDeclaration.h"

#include "SettingsBlocksSupport.h"

namespace {

using settingstest::errorWithValue;
using settingstest::fixture;
using settingstest::rejection;
using Ids = std::vector<int>;
using Names = std::vector<std::string>;

// Shared setup for the network tests. GoogleTest builds a new fixture object for each TEST_F, but
// conditions is a global that outlives it, so values left by one test would reach the next without
// the reset.
class ThermalNetworkBlock : public ::testing::Test {
 protected:
  void SetUp() override { config::resetConditions(); }
  inputtest::LoggedRun run;
  // A reference, not a copy: it is bound before SetUp runs and shows whatever the latest read
  // stored in the global, so a test can read several documents and look through the same name each
  // time.
  const config::THERMAL_NETWORK_INPUT& input = conditions.thermal_network_input;
};

// Reads one complete document and checks the stored fields list by list: nodes, elements, surface
// groups, pairings, couplings, interfaces, then the echo. The expected numbers belong to
// thermal_network_run.json, so the two must be changed together.
TEST_F(ThermalNetworkBlock, ThermalRunWithNetworkPortsGapsAndInterfaces) {
  const Json::Value document = fixture("thermal_network_run.json");
  settingstest::readDocument(document);
  // readDocument handles the whole run, so a field outside the network object can be checked as
  // well. The other tests call readThermalNetwork and see the network part alone.
  EXPECT_EQ(conditions.ANALYSIS_TYPE, 1);

  EXPECT_EQ(input.enabled, 1);
  // std::map compares in key order, so this holds whatever the order of the groups in the
  // document.
  EXPECT_EQ(input.surface_groups, (std::map<std::string, int>{{"end_winding", 12}, {"housing_outer", 11}}));

  // Listed nodes first, in list order; then the nodes the elements name.
  const config::NetworkModel& model = input.network_model;
  // The position in this list is the index the elements use: ambient is 0, housing 1, "7" 2 and
  // winding 3. A new node in the fixture's list shifts the indices expected below.
  EXPECT_EQ(model.nodes.names, (Names{"ambient", "housing", "7", "winding"}));
  // Fatal on purpose: the loop below indexes six elements, and a shorter list would be read past
  // its end.
  ASSERT_EQ(model.elements.size(), 6u);
  struct Expected {
    config::NetworkElementType type;
    const char* name;
    // Indices into nodes.names. An element with a single node has -1 as node2, which cannot be
    // mistaken for node 0.
    int node1, node2;
    double value;
    // Filled for the FEMH elements, which tie a node to a surface group; empty for the other types
    // in this table.
    const char* surface;
  };
  // An element without a name of its own is called by its type and its 1-based place in the whole
  // list, not its place among elements of that type: the only HEAT element is third and becomes
  // HEAT_3. RTH_1 with nodes 1 and 0 links housing to ambient, and GTH_6 with 3 and 1 links
  // winding to housing.
  const Expected expected[] = {
      {config::RTH, "RTH_1", 1, 0, 0.05, ""},
      {config::TEMP, "ambient_T", 0, -1, 40.0, ""},
      {config::HEAT, "HEAT_3", 3, -1, 150.0, ""},
      {config::FEMH, "housing_port", 1, -1, 25.0, "housing_outer"},
      {config::FEMH, "FEMH_5", 3, -1, 40.0, "end_winding"},
      {config::GTH, "GTH_6", 3, 1, 3.5, ""},
  };
  for (std::size_t i = 0; i < 6; ++i) {
    // Adds the index to any failure message, since the checks in the loop read the same for all
    // six elements.
    SCOPED_TRACE(i);
    const config::NetworkElement& e = model.elements[i];
    EXPECT_EQ(e.type, expected[i].type);
    EXPECT_EQ(e.name, expected[i].name);
    EXPECT_EQ(e.node1, expected[i].node1);
    EXPECT_EQ(e.node2, expected[i].node2);
    EXPECT_DOUBLE_EQ(e.value, expected[i].value);
    EXPECT_EQ(e.surface, expected[i].surface);
  }

  // Top-level requests come before those of the network object.
  ASSERT_EQ(input.auto_surface_groups.size(), 2u);
  const config::AutoSurfaceGroupSpec& bore = input.auto_surface_groups[0];
  EXPECT_EQ(bore.name, "stator_bore");
  EXPECT_EQ(bore.type, "radius_band");
  EXPECT_EQ(bore.region, 2);  // "region" 0 falls back to "material_id"
  EXPECT_EQ(bore.region1, 0);
  EXPECT_EQ(bore.region2, 0);
  EXPECT_EQ(bore.property_id, 0);
  EXPECT_EQ(bore.bulk_section, -1);
  EXPECT_EQ(bore.bulk_section_name, "");
  EXPECT_TRUE(bore.has_radius_min);
  EXPECT_DOUBLE_EQ(bore.radius_min, 0.05);
  EXPECT_TRUE(bore.has_radius_max);
  EXPECT_DOUBLE_EQ(bore.radius_max, 0.051);
  EXPECT_TRUE(bore.has_abs_normal_radial_min);
  EXPECT_DOUBLE_EQ(bore.abs_normal_radial_min, 0.9);
  // Each optional bound has a has_ flag beside its value. Code that uses a bound must ask the flag
  // first, because the number alone does not tell whether a bound was given.
  EXPECT_FALSE(bore.has_z_min);
  EXPECT_FALSE(bore.has_abs_normal_radial_max);
  EXPECT_FALSE(bore.has_normal_radial_min);
  EXPECT_EQ(bore.face_class, "radial_like");
  EXPECT_EQ(bore.base, "Bore_Faces");
  EXPECT_EQ(bore.exclude_surfaces, (Names{"slot_a", "slot_b"}));
  const config::AutoSurfaceGroupSpec& housing = input.auto_surface_groups[1];
  EXPECT_EQ(housing.name, "housing_outer");
  EXPECT_EQ(housing.type, "outer");
  EXPECT_EQ(housing.region, 1);
  EXPECT_EQ(housing.bulk_section, 4);
  // A bound of exactly 0 still counts as given: the flag is true although z_min is 0.0. Judging
  // presence by a nonzero value would lose this bound.
  EXPECT_TRUE(housing.has_z_min);
  EXPECT_DOUBLE_EQ(housing.z_min, 0.0);
  EXPECT_TRUE(housing.exclude_surfaces.empty());

  ASSERT_EQ(input.gap_pairing_diagnostics.size(), 1u);
  const config::GapPairingDiagnosticSpec& pairing = input.gap_pairing_diagnostics[0];
  EXPECT_EQ(pairing.name, "bore_pairs");
  EXPECT_EQ(pairing.source_surface, "stator_bore");
  EXPECT_EQ(pairing.target_surface, "rotor_outer");
  EXPECT_EQ(pairing.coordinate_system, "cylindrical_z");
  EXPECT_DOUBLE_EQ(pairing.max_gap_distance, 1.5e-3);
  EXPECT_DOUBLE_EQ(pairing.max_theta_distance, 2.0 / 180.0);
  EXPECT_DOUBLE_EQ(pairing.max_z_distance, 0.0);
  EXPECT_TRUE(pairing.require_opposite_normals);
  EXPECT_TRUE(pairing.has_normal_dot_max);
  EXPECT_DOUBLE_EQ(pairing.normal_dot_max, -0.8);
  EXPECT_TRUE(pairing.thermal_diagnostic.enabled);
  EXPECT_EQ(pairing.thermal_diagnostic.mode, "k_gap");
  // In k_gap mode the film comes from k and gap_thickness, so h stays at 0.
  EXPECT_DOUBLE_EQ(pairing.thermal_diagnostic.h, 0.0);
  EXPECT_DOUBLE_EQ(pairing.thermal_diagnostic.k, 0.026);
  EXPECT_DOUBLE_EQ(pairing.thermal_diagnostic.gap_thickness, 0.001);

  // Gap couplings: top level, network; then the surface couplings.
  ASSERT_EQ(input.gap_thermal_couplings.size(), 3u);
  const config::GapThermalCouplingSpec& airgap = input.gap_thermal_couplings[0];
  EXPECT_EQ(airgap.name, "airgap");
  EXPECT_EQ(airgap.pairing, "bore_pairs");
  EXPECT_EQ(airgap.coupling_category, "gap");
  EXPECT_TRUE(airgap.enabled);
  EXPECT_EQ(airgap.mode, "rotating_gap");
  EXPECT_EQ(airgap.assembly, "node_pair_lumped");
  EXPECT_DOUBLE_EQ(airgap.node_match_tolerance, 1e-9);
  const config::RotatingGapSettings& rotating = airgap.rotating_gap;
  EXPECT_DOUBLE_EQ(rotating.gap_thickness, 0.001);
  EXPECT_DOUBLE_EQ(rotating.rotor_radius, 0.049);
  EXPECT_DOUBLE_EQ(rotating.axial_length, 0.12);
  EXPECT_DOUBLE_EQ(rotating.speed_rpm, 6000.0);
  EXPECT_DOUBLE_EQ(rotating.air_thermal_conductivity, 0.026);
  EXPECT_DOUBLE_EQ(rotating.air_density, 1.18);
  EXPECT_DOUBLE_EQ(rotating.air_dynamic_viscosity, 1.85e-5);
  EXPECT_DOUBLE_EQ(rotating.air_prandtl, 0.71);
  EXPECT_EQ(rotating.correlation.type, "taylor_couette");
  EXPECT_DOUBLE_EQ(rotating.correlation.nu_min, 1.0);
  EXPECT_DOUBLE_EQ(rotating.correlation.c0, 0.386);
  EXPECT_DOUBLE_EQ(rotating.correlation.c1, 0.5);
  EXPECT_DOUBLE_EQ(rotating.correlation.re_exponent, 0.5);
  EXPECT_DOUBLE_EQ(rotating.correlation.pr_exponent, 0.27);
  // A coupling that is switched off is still stored with its settings, enabled being false, so it
  // keeps its place in the list and later entries keep their index.
  const config::GapThermalCouplingSpec& ring = input.gap_thermal_couplings[1];
  EXPECT_EQ(ring.name, "end_ring");
  EXPECT_EQ(ring.pairing, "ring_pairs");
  EXPECT_FALSE(ring.enabled);
  EXPECT_EQ(ring.mode, "h");
  EXPECT_DOUBLE_EQ(ring.h, 150.0);
  EXPECT_EQ(ring.assembly, "node_pair_lumped");
  EXPECT_DOUBLE_EQ(ring.node_match_tolerance, 1e-6);
  // Couplings in other modes carry a rotating_gap record too. Its contents mean nothing for this
  // one, whose mode is "h".
  EXPECT_DOUBLE_EQ(ring.rotating_gap.speed_rpm, 0.0);
  EXPECT_EQ(ring.rotating_gap.correlation.type, "re_power_law");
  const config::GapThermalCouplingSpec& liner = input.gap_thermal_couplings[2];
  EXPECT_EQ(liner.name, "slot_liner");
  // Both kinds of coupling share one vector, so the category is what tells an entry of surface
  // kind from a gap.
  EXPECT_EQ(liner.coupling_category, "surface");
  EXPECT_EQ(liner.mode, "layer");
  EXPECT_DOUBLE_EQ(liner.layer_thermal_conductivity, 0.25);  // first spelling of the list wins
  EXPECT_DOUBLE_EQ(liner.layer_thickness, 3e-4);

  ASSERT_EQ(input.interface_thermal_resistances.size(), 2u);
  const config::InterfaceThermalResistanceSpec& fit = input.interface_thermal_resistances[0];
  EXPECT_EQ(fit.name, "housing_fit");
  EXPECT_TRUE(fit.enabled);
  EXPECT_EQ(fit.side_a_property_ids, (Ids{1, 2}));
  EXPECT_EQ(fit.side_b_property_ids, (Ids{3}));
  EXPECT_EQ(fit.split_side, "side_a");
  EXPECT_EQ(fit.mode, "h");
  EXPECT_DOUBLE_EQ(fit.h, 2000.0);
  EXPECT_EQ(fit.assembly, "shared_node_pair_lumped");
  const config::InterfaceThermalResistanceSpec& stack = input.interface_thermal_resistances[1];
  EXPECT_EQ(stack.name, "lamination_stack");
  EXPECT_FALSE(stack.enabled);
  EXPECT_EQ(stack.side_a_property_ids, (Ids{4}));
  EXPECT_EQ(stack.side_b_property_ids, (Ids{5}));
  EXPECT_EQ(stack.split_side, "side_b");
  EXPECT_EQ(stack.mode, "area_resistance");
  EXPECT_DOUBLE_EQ(stack.area_resistance, 1e-4);

  // Only the network object is echoed, under the key it was found with.
  EXPECT_EQ(validJson["thermal_network"], document["thermal_network"]);
  // isMember looks without changing anything. Indexing a non-const Json::Value with an absent key
  // would insert a null member and so alter the echo under test.
  EXPECT_FALSE(validJson.isMember("auto_surface_groups"));
  EXPECT_FALSE(validJson.isMember("gap_thermal_couplings"));
}

// Each case breaks one rule and expects both the exact message and the piece of JSON echoed with
// it. The echo is the smallest value that shows the fault: one element or request entry where that
// is enough, the whole network where the rule concerns the network or several elements together.
TEST_F(ThermalNetworkBlock, EveryRejectionHasItsExactMessageAndEcho) {
  struct Case {
    const char* network;  // the "thermal_network" object
    const char* text;
    const char* echoPath;  // "" the network, "e<i>" element i, "<array>/<i>" a request entry
  };
  // The type is put in upper case before it is looked up, so "cth" is reported as CTH. A boolean
  // node and an empty name count as absent keys. Two TEMP elements holding node 'a' at 20 and 30
  // contradict each other, so the whole network is echoed. Generated names take part in the
  // duplicate check: an unnamed HEAT in first place becomes HEAT_1, and the second element,
  // explicitly named HEAT_1, is the one refused.
  const Case cases[] = {
      {R"({})", "thermal_network requires an elements array.", ""},
      {R"({"elements": {"type": "RTH"}})", "thermal_network requires an elements array.", ""},
      {R"({"elements": [5]})", "thermal_network elements must be objects.", "e0"},
      {R"({"elements": [{"type": "cth", "node1": "a", "node2": "b", "value": 1}]})",
       "unsupported thermal_network element type: CTH", "e0"},
      {R"({"elements": [{"node": "a", "value": 1}]})", "No required thermal_network key found: type at thermal_network/elements[0]",
       "e0"},
      {R"({"elements": [{"type": "RTH", "node1": "a", "value": 1}]})",
       "No required thermal_network key found: node2 at thermal_network/elements[0]", "e0"},
      {R"({"elements": [{"type": "RTH", "node1": "a", "node2": "b"}]})",
       "No required thermal_network key found: value at thermal_network/elements[0]", "e0"},
      {R"({"elements": [{"type": "FEMH", "node": "a", "h": 5}]})",
       "No required thermal_network key found: surface at thermal_network/elements[0]", "e0"},
      {R"({"elements": [{"type": "FEMH", "surface": "s", "node": "a"}]})",
       "No required thermal_network key found: value at thermal_network/elements[0]", "e0"},
      {R"({"elements": [{"type": "HEAT", "node": true, "heat": 1}]})",
       "No required thermal_network key found: node at thermal_network/elements[0]", "e0"},
      {R"({"elements": [{"type": "TEMP", "node": "a", "temperature": 20},
                        {"type": "TEMP", "node": "a", "temperature": 30}]})",
       "thermal_network validation failed: conflicting fixed temperature for node 'a'.", ""},
      {R"({"elements": [{"type": "RTH", "name": "x", "node1": "a", "node2": "b", "value": 1},
                        {"type": "HEAT", "name": "x", "node": "a", "heat": 2}]})",
       "thermal_network contains a duplicate element name 'x'.", "e1"},
      {R"({"elements": [{"type": "HEAT", "node": "a", "heat": 2},
                        {"type": "RTH", "name": "HEAT_1", "node1": "a", "node2": "b", "value": 1}]})",
       "thermal_network contains a duplicate element name 'HEAT_1'.", "e1"},
      {R"({"elements": [], "surface_groups": [{"id": 3}]})",
       "No required thermal_network key found: name at thermal_network/surface_groups[0]", "surface_groups/0"},
      {R"({"elements": [], "nodes": [{"NAME": ""}]})", "No required thermal_network key found: name at thermal_network/nodes[0]",
       "nodes/0"},
      {R"({"elements": [], "auto_surface_groups": [{"name": "g"}]})",
       "No required thermal_network key found: type at thermal_network/auto_surface_groups[0]", "auto_surface_groups/0"},
      {R"({"elements": [], "gap_pairing_diagnostics": [{"name": "", "source_surface": "a", "target_surface": "b"}]})",
       "No required thermal_network key found: name at thermal_network/gap_pairing_diagnostics[0]", "gap_pairing_diagnostics/0"},
      {R"({"elements": [], "gap_pairing_diagnostics": [{"name": "p", "source_surface": "a"}]})",
       "No required thermal_network key found: target_surface at thermal_network/gap_pairing_diagnostics[0]", "gap_pairing_diagnostics/0"},
      {R"({"elements": [], "surface_thermal_couplings": [{"name": "c"}]})",
       "No required thermal_network key found: pairing at thermal_network/surface_thermal_couplings[0]", "surface_thermal_couplings/0"},
      {R"({"elements": [], "interface_thermal_resistances": [{"name": "i", "side_a": {"property_ids": [1]}}]})",
       "interface_thermal_resistances requires side_a.property_ids and side_b.property_ids",
       "interface_thermal_resistances/0"},
      {R"({"elements": [], "interface_thermal_resistances": [{"side_a_property_ids": [1], "side_b_property_ids": [2]}]})",
       "No required thermal_network key found: name at thermal_network/interface_thermal_resistances[0]", "interface_thermal_resistances/0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.network);
    // SetUp ran once for the whole test, so each case has to restore the starting state itself.
    config::resetConditions();
    Json::Value document(Json::objectValue);
    document["thermal_network"] = inputtest::parse(c.network);
    // Const access matters here: looking up an absent key through it gives null, while the
    // non-const operator would add the key to the document about to be read.
    const Json::Value& network = document["thermal_network"];
    // Stays the whole network when echoPath is empty; the branches below narrow it.
    Json::Value echo = network;
    const std::string path = c.echoPath;
    // The digit after the 'e' separates an element reference from a list name that merely begins
    // with that letter. "e1" gives elements[1].
    if (path.size() > 1 && path[0] == 'e' && path[1] >= '0' && path[1] <= '9') {
      echo = network["elements"][std::stoi(path.substr(1))];
    } else if (!path.empty()) {
      // Splits at the slash: "surface_groups/0" becomes the list "surface_groups" and entry 0. A
      // path that is neither empty nor an element reference must therefore contain a slash and a
      // number.
      const std::string::size_type slash = path.find('/');
      echo = network[path.substr(0, slash)][std::stoi(path.substr(slash + 1))];
    }
    // One comparison covers the wording and the echoed value, so changing either in the reader
    // shows up here.
    EXPECT_EQ(rejection([&] { settingstest::readThermalNetwork(document); }),
              errorWithValue(c.text, echo));
  }
}

// A value that is no finite number, or no number at all, was read as 0 or
// refused in words that named no number written: it is refused naming its
// path and the value or type found.
TEST_F(ThermalNetworkBlock, ValuesThatAreNoFiniteNumbersAreRefusedNamingThePath) {
  // Strings are evaluated as expressions: 1/0 is infinite, 1e308*10 exceeds the largest double
  // (about 1.8e308), and sqrt(-1) is not a number. The path repeats the key as the user spelled
  // it, hence VALUE and H, and counts entries from 0. A null is refused like any other wrong type
  // and does not stand for the default. The raw strings with sqrt need the delimiter j, because
  // the )" after -1 would end a plain R"( literal.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"elements": [{"type": "RTH", "name": "R1", "node1": "a", "node2": "b", "value": "1/0"}]})",
       "ERROR: thermal_network/elements[0]/value: \"1/0\" has no finite value"},
      {R"({"elements": [{"type": "GTH", "node1": "a", "node2": "b", "VALUE": "1e308*10"}]})",
       "ERROR: thermal_network/elements[0]/VALUE: \"1e308*10\" has no finite value"},
      {R"j({"elements": [{"type": "HEAT", "node": "a", "value": 1},
                          {"type": "TEMP", "node": "a", "temperature": "sqrt(-1)"}]})j",
       "ERROR: thermal_network/elements[1]/temperature: \"sqrt(-1)\" has no finite value"},
      {R"j({"elements": [{"type": "FEMH", "name": "P", "surface": "s", "node": "a", "H": "sqrt(-1)"}]})j",
       "ERROR: thermal_network/elements[0]/H: \"sqrt(-1)\" has no finite value"},
      {R"({"elements": [{"type": "RTH", "name": "pad", "node1": "a", "node2": "b", "value": true}]})",
       "ERROR: thermal_network/elements[0]/value: it is a boolean; it must be a number"},
      {R"({"elements": [{"type": "TEMP", "node": "a", "temperature": {}}]})",
       "ERROR: thermal_network/elements[0]/temperature: it is an object; it must be a number"},
      {R"({"elements": [{"type": "FEMH", "name": "end_film", "surface": "s", "node": "a", "h": []}]})",
       "ERROR: thermal_network/elements[0]/h: it is an array; it must be a number"},
      {R"({"elements": [], "gap_thermal_couplings": [{"name": "g", "pairing": "p", "enabled": null}]})",
       "ERROR: thermal_network/gap_thermal_couplings[0]/enabled: it is null; it must be true or false"},
  };
  for (const auto& [network, reason] : cases) {
    // Caught by hand instead of with EXPECT_THROW because the text has to be compared. An
    // exception of another type is not caught here and fails the test.
    try {
      settingstest::readThermalNetwork(inputtest::parse(std::string(R"({"thermal_network": )") + network + "}"));
      // Not fatal, so the remaining cases are still tried.
      ADD_FAILURE() << network << " was read";
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(std::string(refusal.what()), reason);
    }
  }
}

// Reads four documents in a row without a reset in between, so it also shows that each read
// replaces the network input left by the one before.
TEST_F(ThermalNetworkBlock, WhereTheNetworkAndItsRequestsAreFound) {
  // Requests at the top level count also without a network object: dropped,
  // a gap the user wrote would be missing from the model.
  settingstest::readThermalNetwork(inputtest::parse(
      R"({"gap_thermal_couplings": [{"name": "g", "pairing": "p"}], "thermal_network": 3})"));
  // A thermal_network that is a number is passed over without refusal: it gives no elements and no
  // echo. The single coupling at the top level is enough to switch the network on.
  ASSERT_EQ(input.gap_thermal_couplings.size(), 1u);
  EXPECT_EQ(input.gap_thermal_couplings[0].name, "g");
  EXPECT_EQ(input.enabled, 1);
  EXPECT_TRUE(input.network_model.elements.empty());
  EXPECT_FALSE(validJson.isMember("thermal_network"));
  settingstest::readThermalNetwork(inputtest::parse(
      R"({"auto_surface_groups": [{"name": "s", "type": "outer"}], "interface_thermal_resistances": []})"));
  EXPECT_EQ(input.auto_surface_groups.size(), 1u);
  // Automatic surface groups alone, beside an empty interface list, do not switch the network on.
  // The previous read left enabled at 1, so the 0 shows that the switch is set anew each time.
  EXPECT_EQ(input.enabled, 0);

  // An empty network with one interface resistance is switched on.
  settingstest::readThermalNetwork(inputtest::parse(R"({
    "interface_thermal_resistances": [{"name": "fit", "side_a": {"property_ids": []},
                                       "SIDE_A_PROPERTY_IDS": [3], "side_b_property_ids": [4]}],
    "14_Thermal_Network": {"elements": []}})"));
  EXPECT_EQ(input.enabled, 1);
  EXPECT_TRUE(input.network_model.elements.empty());
  ASSERT_EQ(input.interface_thermal_resistances.size(), 1u);
  // The nested side_a.property_ids is present but empty, so the flat key, accepted in upper case,
  // supplies the 3.
  EXPECT_EQ(input.interface_thermal_resistances[0].side_a_property_ids, (Ids{3}));
  EXPECT_EQ(validJson["14_Thermal_Network"], inputtest::parse(R"({"elements": []})"));

  // With both spellings only "thermal_network" is read; the numbered one is
  // not even validated. Reading again starts from an empty network input.
  settingstest::readThermalNetwork(inputtest::parse(R"({
    "thermal_network": {"elements": [{"type": "TEMP", "node": "a", "temperature": 0}],
                        "surface_groups": [{"name": "s"}],
                        "surface_thermal_couplings": [{"name": "c", "pairing": "p", "coupling_category": "GAP"}]},
    "14_Thermal_Network": {"elements": 7}})"));
  // The numbered object has 7 where an array of elements is required, so reading it would have
  // thrown before this point.
  EXPECT_EQ(input.enabled, 1);
  // The interface named "fit" came from the previous read; an empty list here proves it was
  // cleared.
  EXPECT_TRUE(input.interface_thermal_resistances.empty());
  ASSERT_EQ(input.network_model.elements.size(), 1u);
  EXPECT_EQ(input.network_model.elements[0].name, "TEMP_1");
  // A temperature of 0 is a value like any other and is not taken for an absent key.
  EXPECT_DOUBLE_EQ(input.network_model.elements[0].value, 0.0);
  // A surface group without an id is kept, with id 0.
  EXPECT_EQ(input.surface_groups, (std::map<std::string, int>{{"s", 0}}));
  ASSERT_EQ(input.gap_thermal_couplings.size(), 1u);
  // The category is lowered from "GAP", and one written in the entry holds even in the
  // surface_thermal_couplings list.
  EXPECT_EQ(input.gap_thermal_couplings[0].coupling_category, "gap");
}

// With no nodes list, a name gets the next free index when an element first uses it, node1 before
// node2. The first element makes a 0 and b 1, the second adds c as 2, and the third reuses both
// ends, giving 2 and 0. Types are accepted in either case, and a number may be written as a
// string.
TEST_F(ThermalNetworkBlock, UnlistedNodesAreNumberedInOrderOfUse) {
  settingstest::readThermalNetwork(inputtest::parse(R"({"thermal_network": {"elements": [
    {"type": "rth", "node1": "a", "node2": "b", "value": 2},
    {"type": "C", "node1": "b", "node2": "c", "value": "1e-3"},
    {"type": "cps", "NODE1": "c", "NODE2": "a", "value": 1}]}})"));
  const config::NetworkModel& model = input.network_model;
  EXPECT_EQ(model.nodes.names, (Names{"a", "b", "c"}));
  ASSERT_EQ(model.elements.size(), 3u);
  EXPECT_EQ(model.elements[0].name, "RTH_1");
  EXPECT_EQ(model.elements[0].type, config::RTH);
  EXPECT_EQ(model.elements[1].type, config::C);
  EXPECT_DOUBLE_EQ(model.elements[1].value, 1e-3);
  EXPECT_EQ(model.elements[2].name, "CPS_3");
  EXPECT_EQ(model.elements[2].node1, 2);
  EXPECT_EQ(model.elements[2].node2, 0);
}

}  // namespace

namespace {

// Each material spelling of a region stands in for it when it is missing or
// 0, in upper case too: MATERIAL_ID was known to the warnings but read by
// no one, so the group took no region in silence.
TEST_F(ThermalNetworkBlock, EveryMaterialSpellingOfARegionStandsInForIt) {
  // The second member is the region expected. A nonzero region beats any material key, so REGION 2
  // with MATERIAL_ID 4 gives 2. Among the material keys material_id comes before MAT_ID, giving 3,
  // and with no key at all the region is 0.
  const std::pair<const char*, int> cases[] = {
      {R"({"material_id": 4})", 4},           {R"({"MATERIAL_ID": 4})", 4},
      {R"({"MAT_ID": 4})", 4},                {R"({"region": 0, "MATERIAL_ID": 4})", 4},
      {R"({"REGION": 2, "MATERIAL_ID": 4})", 2}, {R"({"material_id": 3, "MAT_ID": 4})", 3},
      {R"({})", 0},
  };
  for (const auto& [keys, region] : cases) {
    SCOPED_TRACE(keys);
    config::resetConditions();
    // The table holds just the keys under test; name and type are added here because an entry
    // without them is refused.
    Json::Value group = inputtest::parse(keys);
    group["name"] = "g";
    group["type"] = "region_external";
    Json::Value document(Json::objectValue);
    // The empty array is needed: a network object without elements is refused before its groups
    // could be checked.
    document["thermal_network"]["elements"] = Json::Value(Json::arrayValue);
    document["thermal_network"]["auto_surface_groups"].append(group);
    settingstest::readThermalNetwork(document);
    ASSERT_EQ(input.auto_surface_groups.size(), 1u);
    EXPECT_EQ(input.auto_surface_groups[0].region, region);
  }
}

// Every declared least of the network requests, in every spelling and in
// every list that takes the keys, refuses a value below it naming the
// spelling given and the key's reason; the other spellings of the same key,
// given after it, do not change what is judged.
TEST_F(ThermalNetworkBlock, EveryDeclaredLeastIsRefusedInEachSpelling) {
  struct List {
    const char* path;     // the declared block
    // The name the user writes, which the refusal must repeat. It can differ from the last part of
    // path.
    const char* holder;   // a name of the list in the network object
    const char* entry;    // an entry the key is added to
  };
  // Gap and surface couplings share one declared block, so its keys are tried under both list
  // names. Each entry is complete apart from the key under test, so that a refusal can only come
  // from the value added to it.
  const List lists[] = {
      {"thermal_network/gap_pairing_diagnostics", "gap_pairing_diagnostics",
       R"({"name": "p", "source_surface": "a", "target_surface": "b"})"},
      {"thermal_network/gap_thermal_couplings", "gap_thermal_couplings", R"({"name": "g", "pairing": "p"})"},
      {"thermal_network/gap_thermal_couplings", "surface_thermal_couplings", R"({"name": "g", "pairing": "p"})"},
      {"thermal_network/interface_thermal_resistances", "interface_thermal_resistances",
       R"({"name": "i", "side_a": {"property_ids": [1]}, "SIDE_B_PROPERTY_IDS": [2]})"},
  };
  // Counts the spellings tried, for the check after the loops.
  int judged = 0;
  for (const List& list : lists) {
    // The result is dereferenced at once, so every path in the table must name a declared block.
    const io::settings::Block& block = *io::settings::declaredBlock(list.path);
    for (const io::settings::Key& key : block.keys) {
      // Keys with another lower limit, or none, are skipped because the message expected below
      // speaks of 0. Keys and spellings come from the declaration, so a newly declared one is
      // covered without touching this test.
      if (key.least != io::settings::Least::kZero) continue;
      for (const std::string& spelling : block.spellings(key)) {
        SCOPED_TRACE(std::string(list.holder) + "/" + spelling);
        config::resetConditions();
        // Parsed afresh for each spelling; otherwise the negative values of earlier rounds would
        // remain in the entry and could be refused first.
        Json::Value entry = inputtest::parse(list.entry);
        entry[spelling] = -2;
        Json::Value document(Json::objectValue);
        document["thermal_network"]["elements"] = Json::Value(Json::arrayValue);
        document["thermal_network"][list.holder].append(entry);
        try {
          settingstest::readThermalNetwork(document);
          ADD_FAILURE() << "read";
        } catch (const utility::RunRefusal& refusal) {
          // For a spelling x in the gap list the text is "ERROR:
          // thermal_network/gap_thermal_couplings[0]/x: -2 is below 0; " followed by the reason
          // declared for that key.
          EXPECT_EQ(std::string(refusal.what()), "ERROR: thermal_network/" + std::string(list.holder) + "[0]/" +
                                                     spelling + ": -2 is below 0; " + key.leastReason);
        }
        ++judged;
      }
    }
  }
  // Guards against an empty pass: if the declaration lost its zero limits, the loops would check
  // nothing and the test would still succeed. The number is a floor, so adding keys does not break
  // it.
  EXPECT_GE(judged, 50);
}

}  // namespace
