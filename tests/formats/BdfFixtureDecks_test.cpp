// The gmsh-exported thermal decks: every element positively oriented in the
// catalogue's node order, volumes and heat as the geometry gives them; and a
// dump of an imported mesh for the meshio comparison in Python.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "formats/BdfImportTestSupport.h"

namespace {

io::BdfImportResult importFixture(const std::string& name) {
  return io::BdfThermalMeshImporter().importFile(
      testsupport::sourcePath("tests/fixtures/" + name), io::BdfImportOptions());
}

}  // namespace

TEST(BdfFixtureDecks, GmshThermalDecks) {
  const double pi = std::acos(-1.0);
  // The hexahedral ring is the annulus between two 12-gons; the box is exact.
  const double ringHex = 0.5 * 12 * std::sin(2 * pi / 12) * (0.08 * 0.08 - 0.05 * 0.05) * 0.04;
  const double box = 0.03 * 0.02 * 0.01;
  struct Case {
    const char* deck;
    int nodes;
    int elements;
    double volume;
    double tolerance;  // relative; gmsh writes coordinates with about six digits
  };
  const Case cases[] = {
      {"ring_hex_free_thermal.bdf", 108, 48, ringHex, 1e-4},
      {"ring_hex_small_thermal.bdf", 108, 48, ringHex, 1e-3},
      {"ring_hex_large_thermal.bdf", 108, 48, ringHex, 1e-9},
      {"ring_tet_free_thermal.bdf", 224, 541, pi * (0.08 * 0.08 - 0.05 * 0.05) * 0.04, 0.02},
      {"ring_tet_small_thermal.bdf", 224, 541, pi * (0.08 * 0.08 - 0.05 * 0.05) * 0.04, 0.02},
      {"box_hex_free_thermal.bdf", 36, 12, box, 1e-9},
      {"box_hex_small_thermal.bdf", 36, 12, box, 1e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deck);
    io::BdfImportResult result = importFixture(c.deck);
    ASSERT_TRUE(result.ok) << result.error_message;
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_EQ(result.mesh->no_nodes, c.nodes);
    EXPECT_EQ(result.import_summary.num_grids, c.nodes);
    EXPECT_EQ(result.mesh->no_volumeElements, c.elements);
    EXPECT_EQ(result.import_summary.num_qvol_elements, c.elements);
    EXPECT_EQ(result.import_summary.num_psolid, 1);
    EXPECT_EQ(result.material_cards.at(1).at(0).k, 25.0);
    bdftest::fillVolumesByJacobian(*result.mesh);
    double volume = 0.0;
    double heat = 0.0;
    int positive = 0;
    for (const fem::VolumeElement& element : result.mesh->elementSet->volumeElements) {
      positive += element.volume > 0.0 ? 1 : 0;
      volume += element.volume;
      heat += element.volume * result.element_qvol.at(element.id);
    }
    EXPECT_EQ(positive, c.elements);
    EXPECT_NEAR(volume, c.volume, c.tolerance * c.volume);
    EXPECT_NEAR(heat, 2e5 * volume, 1e-9 * heat);
  }
}

// Writes "node <id> <x> <y> <z>" and "element <id> <type> <node ids...>"
// lines of the deck named by VELOSTRA_BDF_DECK into VELOSTRA_BDF_DUMP; run
// by tests/formats/test_bdf_import_meshio.py, skipped without them.
TEST(BdfFixtureDecks, DumpImportedMesh) {
  const char* deck = std::getenv("VELOSTRA_BDF_DECK");
  const char* dump = std::getenv("VELOSTRA_BDF_DUMP");
  if (deck == nullptr || dump == nullptr) GTEST_SKIP() << "driven from Python";
  const io::BdfImportResult result = io::BdfThermalMeshImporter().importFile(deck, io::BdfImportOptions());
  ASSERT_TRUE(result.ok) << result.error_message;
  std::FILE* out = std::fopen(dump, "w");
  ASSERT_NE(out, nullptr);
  const fem::NodeSet& nodes = *result.mesh->nodeSet;
  for (int i = 0; i < nodes.no_nodes; ++i) {
    std::fprintf(out, "node %d %.17g %.17g %.17g\n", nodes.nodes[i].id, nodes.nodes[i].x,
                 nodes.nodes[i].y, nodes.nodes[i].z);
  }
  for (const fem::VolumeElement& element : result.mesh->elementSet->volumeElements) {
    std::fprintf(out, "element %d %s", element.id, element.elementType->name);
    for (int id : element.getNodeIds()) std::fprintf(out, " %d", id);
    std::fprintf(out, "\n");
  }
  std::fclose(out);
}
