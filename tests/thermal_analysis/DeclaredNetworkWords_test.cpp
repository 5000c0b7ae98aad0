// The words a network object's text settings take: every declared word,
// read in upper case, passes the check that judges it, and a word not
// declared is refused by that check in its own message.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "InterfaceTestMeshes.h"
#include "core/config/Conditions.h"
#include "input/DeclaredDomains.h"
#include "input/JsonTestSupport.h"
#include "input/SettingsDeclaration.h"
#include "input/ThermalNetworkInputBlock.h"
#include "thermal_analysis/GapFacePairing.h"
#include "thermal_analysis/GapHeatTransferModels.h"
#include "thermal_analysis/GapThermalCoupling.h"
#include "thermal_analysis/GapThermalDiagnostics.h"
#include "thermal_analysis/InterfaceNodeSplit.h"
#include "thermal_network/ThermalMeshFaces.h"

namespace {

// Compares the words declared for the thermal network's text settings with those the analysis code
// accepts. Each probe names one declared key, puts a given word into a small JSON entry, sends it
// through the real input reader and then through the check that judges it, and returns that
// check's error. One test feeds every declared word and one undeclared word to each probe; the
// other makes sure no declared key with words lacks a probe. The readers write to the global
// conditions, so a probe must finish with one reading, or copy it, before it starts the next.
const std::string kNetwork = "thermal_network/";

std::string upper(std::string text) {
  // std::toupper is defined only for unsigned char values and EOF, hence the cast before the call.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The network input after reading one entry of a request list.
const config::THERMAL_NETWORK_INPUT& readEntry(void (*read)(const Json::Value&, const std::string&),
                                               const std::string& entry) {
  // Clears what earlier probes read, so the returned input holds just this entry. The result is a
  // reference to the global conditions: the next call overwrites what an earlier caller still
  // refers to.
  config::resetConditions();
  read(inputtest::parse("[" + entry + "]"), "thermal_network/requests");
  return conditions.thermal_network_input;
}

// Supplies the reader's third argument, so that it fits the two-argument function pointer
// readEntry takes.
void readCouplings(const Json::Value& array, const std::string& at) { _readGapThermalCouplingsArray(array, at, "gap"); }

std::unique_ptr<fem::Mesh> twoBlocks() {
  meshbuilders::Box box;
  box.nx = 2;
  return interfacetests::twoBlocks(box, 0.5);
}

// The automatic group "src": every external face of the mesh.
std::map<std::string, config::ThermalSurfaceGroup> sourceGroup(fem::Mesh* mesh) {
  // The specification is filled in directly instead of going through readEntry, so a probe can
  // call this while it still holds a reference to the input it has read.
  config::AutoSurfaceGroupSpec all;
  all.name = "src";
  all.type = "external";
  std::map<std::string, config::ThermalSurfaceGroup> groups;
  std::string error;
  EXPECT_TRUE(thermal_network::buildAutoSurfaceGroups(mesh, {all}, groups, error)) << error;
  return groups;
}

// Members without the enclosing braces, so that a probe can append the key under test. Source and
// target may be the same group here because the probes look only at the error text.
const char* const kPairing = R"("name": "airgap", "source_surface": "src", "target_surface": "src")";
// The pairing name has to match the one in kPairing, which the assembly probe reads alongside this
// coupling.
const char* const kCoupling = R"("name": "gap1", "pairing": "airgap", "h": 10)";
// Carries a coefficient, an area resistance and layer data together, so that one entry can serve
// whichever mode word is tried.
const char* const kInterface =
    R"("name": "fit", "side_a_property_ids": [1], "side_b_property_ids": [2], "h": 10, "area_resistance": 0.01,
       "layer_thermal_conductivity": 1, "layer_thickness": 0.001)";
const char* const kRotatingGap =
    R"("gap_thickness": 0.001, "rotor_radius": 0.05, "axial_length": 0.1, "speed_rpm": 1000,
       "air_thermal_conductivity": 0.026, "air_density": 1.2, "air_dynamic_viscosity": 1.8e-5, "air_prandtl": 0.7)";

// Returns the error of the node split preparation for an interface entry with the given members
// appended, or an empty string when it passes. The assembly, split_side and mode probes share it.
std::string interfaceError(const std::string& members) {
  const auto& input =
      readEntry(_readInterfaceThermalResistancesArray, std::string("{") + kInterface + ", " + members + "}");
  auto mesh = twoBlocks();
  std::vector<config::InterfaceThermalResistanceNodePairRow> pairs;
  std::vector<config::InterfaceThermalResistanceNodeSplitRow> splits;
  std::vector<config::InterfaceThermalResistanceSummary> summaries;
  std::string error;
  thermal_analysis::prepareInterfaceThermalResistanceNodeSplits(mesh.get(), input.interface_thermal_resistances,
                                                                nullptr, pairs, splits, summaries, error);
  return error;
}

std::string gapModelError(const std::string& members) {
  const auto& input = readEntry(readCouplings, std::string("{") + kCoupling + ", " + members + "}");
  thermal_analysis::GapHModelResult model;
  std::string error;
  // Needs no mesh: the model is computed from the coupling's settings alone. The at(0) throws if
  // the reader kept no entry, so a dropped entry cannot pass for an accepted word.
  thermal_analysis::computeGapHModel(input.gap_thermal_couplings.at(0), model, error);
  return error;
}

// Ties one declared key to the code that judges it. The path is relative to kNetwork, and the path
// and key together must match a declaration exactly.
struct Probe {
  std::string path;
  std::string key;
  // The error of the check that judges the word given in the entry's key
  // ("" when it passes).
  std::function<std::string(const std::string& word)> error;
  // The complete message expected when the word is refused, with the word in the lower case in
  // which the reader passes it on.
  std::function<std::string(const std::string& word)> refusal;
};

std::vector<Probe> probes() {
  // Wraps a word in JSON quotes. The lambdas below capture it by value because they are called
  // after this function has returned and its locals are gone.
  const auto q = [](const std::string& word) { return "\"" + word + "\""; };
  return {
      {"auto_surface_groups", "type",
       [q](const std::string& word) {
         // The entry holds members for several group types at once, regions, a property, a section
         // and a base, so the same text serves whichever type word is tried.
         const auto& input = readEntry(_readAutoSurfaceGroupsArray,
                                       R"({"name": "x", "region": 1, "region1": 1, "region2": 2, "property_id": 1,
                                           "bulk_section": 0, "base": "x", "type": )" +
                                           q(word) + "}");
         auto mesh = twoBlocks();
         std::map<std::string, config::ThermalSurfaceGroup> groups;
         std::string error;
         thermal_network::buildAutoSurfaceGroups(mesh.get(), input.auto_surface_groups, groups, error);
         return error;
       },
       [](const std::string& word) { return "unsupported auto surface group type '" + word + "' for group 'x'."; }},
      {"gap_pairing_diagnostics", "coordinate_system",
       [q](const std::string& word) {
         const auto& input = readEntry(_readGapPairingDiagnosticsArray,
                                       std::string("{") + kPairing + ", \"coordinate_system\": " + q(word) + "}");
         auto mesh = twoBlocks();
         std::vector<thermal_analysis::GapFacePairRow> rows;
         std::vector<thermal_analysis::GapPairSummary> summaries;
         std::string error;
         thermal_analysis::computeGapPairingDiagnostics(mesh.get(), input.gap_pairing_diagnostics, {},
                                                        sourceGroup(mesh.get()), rows, summaries, error);
         return error;
       },
       [](const std::string& word) {
         return "gap pairing diagnostic 'airgap' uses unsupported coordinate_system '" + word + "'.";
       }},
      {"gap_pairing_diagnostics/thermal_diagnostic", "mode",
       [q](const std::string& word) {
         const auto& input = readEntry(_readGapPairingDiagnosticsArray,
                                       std::string("{") + kPairing +
                                           R"(, "thermal_diagnostic": {"h": 10, "k": 1, "gap_thickness": 0.001,
                                                         "mode": )" +
                                           q(word) + "}}");
         std::vector<thermal_analysis::GapThermalDiagnosticRow> rows;
         std::vector<thermal_analysis::GapThermalSummary> summaries;
         std::string error;
         // Runs without a mesh and with an empty list in place of face pairs, since only the mode
         // word is of interest.
         thermal_analysis::computeGapThermalDiagnostics(input.gap_pairing_diagnostics, {}, rows, summaries, error);
         return error;
       },
       [](const std::string& word) { return "gap thermal diagnostic 'airgap' uses unsupported mode '" + word + "'."; }},
      {"gap_thermal_couplings", "mode",
       [q](const std::string& word) {
         return gapModelError(R"("nu": 5, "air_thermal_conductivity": 0.026, "gap_thickness": 0.001, "k": 1,
                                 "layer_thermal_conductivity": 1, "layer_thickness": 0.001, "area_resistance": 0.01,
                                 "rotating_gap": {)" +
                              std::string(kRotatingGap) + "}, \"mode\": " + q(word));
       },
       [](const std::string& word) { return "gap thermal coupling 'gap1' uses unsupported mode '" + word + "'."; }},
      {"gap_thermal_couplings/rotating_gap/correlation", "type",
       [q](const std::string& word) {
         // The mode is fixed to rotating_gap_power_law so that the model gets as far as judging
         // the correlation type.
         return gapModelError(R"("mode": "rotating_gap_power_law", "rotating_gap": {)" + std::string(kRotatingGap) +
                              ", \"correlation\": {\"type\": " + q(word) + "}}");
       },
       [](const std::string& word) {
         return "gap thermal coupling 'gap1' uses unsupported rotating_gap correlation '" + word + "'.";
       }},
      {"gap_thermal_couplings", "assembly",
       [q](const std::string& word) {
         const auto& couplings =
             readEntry(readCouplings, std::string("{") + kCoupling + ", \"assembly\": " + q(word) + "}");
         // Copied because couplings refers to the global conditions, which the readEntry call for
         // the pairings resets. Without the copy the coupling under test would be gone before
         // assembly.
         const std::vector<config::GapThermalCouplingSpec> gaps = couplings.gap_thermal_couplings;
         const auto& pairings =
             readEntry(_readGapPairingDiagnosticsArray, std::string("{") + kPairing + "}").gap_pairing_diagnostics;
         auto mesh = twoBlocks();
         thermal_analysis::GapCouplingRows rows;
         std::vector<thermal_analysis::GapThermalCouplingSummary> summaries;
         std::string error;
         thermal_analysis::assembleGapThermalCouplingsOfPairs(mesh.get(), gaps, pairings, {}, sourceGroup(mesh.get()),
                                                              {}, 1, nullptr, rows, summaries, error);
         return error;
       },
       [](const std::string& word) { return "gap thermal coupling 'gap1' uses unsupported assembly '" + word + "'."; }},
      {"interface_thermal_resistances", "assembly",
       [q](const std::string& word) { return interfaceError("\"assembly\": " + q(word)); },
       [](const std::string& word) {
         return "interface thermal resistance 'fit' uses unsupported assembly '" + word + "'.";
       }},
      {"interface_thermal_resistances", "split_side",
       [q](const std::string& word) { return interfaceError("\"split_side\": " + q(word)); },
       [](const std::string&) {
         // This message does not quote the word, nor does it contain "unsupported". For this key a
         // wrongly refused word is therefore caught by the comparison with the refusal, not by the
         // search for "unsupported".
         return std::string("interface thermal resistance 'fit' split_side must be side_a or side_b.");
       }},
      {"interface_thermal_resistances", "mode",
       [q](const std::string& word) { return interfaceError("\"mode\": " + q(word)); },
       [](const std::string& word) {
         return "interface thermal resistance 'fit' uses unsupported mode '" + word + "'.";
       }},
  };
}

class DeclaredNetworkWords : public testing::Test {
 protected:
  // The probes leave their last entry in the global conditions; this keeps it from reaching other
  // tests.
  void TearDown() override { config::resetConditions(); }
};

TEST_F(DeclaredNetworkWords, EveryDeclaredWordPassesAndAnotherIsRefused) {
  for (const Probe& probe : probes()) {
    const io::settings::Key& key = io::settings::declaredKey(kNetwork + probe.path, probe.key);
    const std::string where = probe.path + "/" + probe.key;
    // An empty word list would let the loop below pass without trying anything.
    ASSERT_FALSE(key.words.empty()) << where;
    // A default the reader keeps is one of the words.
    if (key.byDefault.rfind("`", 0) == 0) {
      EXPECT_TRUE(io::declaredWordAsGiven(key, io::settings::defaultWord(key))) << where;
    }
    for (const std::string& word : key.words) {
      // The reader hands the word on in lower case.
      const std::string error = probe.error(upper(word));
      // The entry gets the word in upper case but the refusal is built from the declared spelling,
      // so the two match only if the reader has lowered the word. The search for "unsupported"
      // then catches a refusal in other wording. An error about something else in the entry does
      // not count against the word.
      EXPECT_NE(error, probe.refusal(word)) << where << ": " << word;
      EXPECT_EQ(error.find("unsupported"), std::string::npos) << where << ": " << error;
    }
    EXPECT_FALSE(io::declaredWord(key, "no_such_word")) << where;
    // The word is already in lower case, so the check must quote it unchanged, and the whole
    // message has to agree.
    EXPECT_EQ(probe.error("no_such_word"), probe.refusal("no_such_word")) << where;
  }
}

// Every word-taking text of the network objects is judged by one of the
// checks above, but the face class: a filter, which a face of another class
// does not pass.
TEST_F(DeclaredNetworkWords, EveryNetworkKeyWithWordsIsProbed) {
  std::set<std::string> probed;
  // The full path is part of each entry because several objects share key names: "mode" and
  // "assembly" each occur under more than one path.
  for (const Probe& probe : probes()) probed.insert(kNetwork + probe.path + "/" + probe.key);
  std::set<std::string> declared;
  for (const io::settings::Block& block : io::settings::declaredBlocks()) {
    // Keeps only blocks below thermal_network/; other parts of the input have declarations of
    // their own.
    if (block.path.rfind(kNetwork, 0) != 0) continue;
    for (const io::settings::Key& key : block.keys)
      if (!key.words.empty()) declared.insert(block.path + "/" + key.name);
  }
  // The face class is judged where the input is read (input tests).
  declared.erase(kNetwork + "auto_surface_groups/face_class");
  // Equality works both ways: a newly declared key with words fails until it has a probe, and a
  // probe fails once its key is renamed or loses its words.
  EXPECT_EQ(probed, declared);
}

}  // namespace
