// The material sources of a bulk-data import: which conductivity every
// property gets, the rebuilt volume table, and that no element is left
// pointing into a table that was replaced.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "control/BdfMaterialSource.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/io/Logs.h"
#include "core/mesh/Mesh.h"

namespace {

using config::BDF_IMPORT_INPUT;

io::BdfMaterialCard mat4(int mid, double k, bool hasK = true, int line = 0) {
  io::BdfMaterialCard card;
  card.material_id = mid;
  card.line = line;
  card.card_type = "MAT4";
  card.k = k;
  if (hasK) card.present_fields.insert("k");
  return card;
}

// Links a property to the material it names. A property left without such a card is refused under
// the fallback "error" and taken from JSON under "json".
io::BdfPropertyCard psolid(int pid, int mid) {
  io::BdfPropertyCard card;
  card.property_id = pid;
  card.material_id = mid;
  return card;
}

// A mesh of volume elements 1..n (element i has property propertyOf[i-1]),
// one surface element, and a JSON volume table that every element is bound
// to, as the importer leaves them.
class MaterialSourceTest : public ::testing::Test {
 public:
  // The conditions are global, so they are reset before and after each test to keep one test's
  // materials and import settings out of the next.
  MaterialSourceTest() { config::resetConditions(); }
  ~MaterialSourceTest() override {
    // The mesh goes first because its elements hold plain pointers into
    // conditions.volume_properties.
    mesh.reset();
    config::resetConditions();
  }

  // The table is filled completely before the first element is bound: a vector that grows may move
  // its entries, which would leave earlier pointers dangling. The materials are appended to
  // whatever is there, so a test that calls this more than once has to reset the conditions in
  // between.
  void setUp(const std::vector<int>& propertyOf, const std::vector<std::pair<int, double>>& json) {
    for (const auto& entry : json) conditions.volume_properties.emplace_back(entry.first, entry.second);
    // This static count does not follow the vector by itself and has to be set along with it.
    fem::MaterialProperty::no_volumeProperties = static_cast<int>(json.size());
    mesh = std::make_unique<fem::Mesh>();
    mesh->setElementSet(std::make_unique<fem::ElementSet>(static_cast<int>(propertyOf.size()), 1));
    for (size_t i = 0; i < propertyOf.size(); ++i) {
      fem::VolumeElement& element = mesh->elementSet->volumeElements[i];
      element.id = static_cast<int>(i + 1);
      element.materialNumber = propertyOf[i];
      // Binds by materialNumber. A number the JSON table lacks leaves the element unbound, which
      // several tests rely on.
      element.setMaterialProperty();
      bdf().element_property_ids[element.id] = propertyOf[i];
      // The property number doubles as the material number here; a test that wants them to differ
      // overwrites this entry afterwards.
      bdf().element_material_ids[element.id] = propertyOf[i];
      bdf().element_metadata[element.id].material_id = propertyOf[i];
      bdf().imported_property_ids.insert(propertyOf[i]);
    }
    fem::SurfaceElement& surface = mesh->elementSet->surfaceElements[0];
    // An id well away from the volume elements' 1..n, so that a failure message tells which
    // element it means.
    surface.id = 1000;
    surface.materialNumber = json.empty() ? 0 : json.front().first;
    surface.setMaterialProperty();
  }

  config::BDF_IMPORT_INPUT& bdf() { return conditions.bdf_import_input; }

  // Every element is unbound or bound to an entry of the current table.
  void expectNoElementOutsideTheTable() {
    const auto& table = conditions.volume_properties;
    // std::less orders pointers even when they belong to different arrays, where the built-in <
    // promises nothing. That is the very case looked for: a pointer into a table that was
    // replaced.
    const std::less<const fem::MaterialProperty*> before;
    const auto check = [&](const fem::Element& element) {
      if (element.materialProperty == nullptr) {
        EXPECT_FALSE(element.materialAssigned) << element.id;
        return;
      }
      const bool inTable = !before(element.materialProperty, table.data()) &&
                           before(element.materialProperty, table.data() + table.size());
      // The assertion leaves only the lambda, so the id on the next line is not read through a
      // pointer outside the table, and the remaining elements are still checked.
      ASSERT_TRUE(inTable) << element.id;
      EXPECT_EQ(element.materialProperty->id, element.materialNumber) << element.id;
    };
    for (const auto& element : mesh->elementSet->volumeElements) check(element);
    for (const auto& element : mesh->elementSet->surfaceElements) check(element);
  }

  // Applies the material source and returns the log's text if the run was refused, or an empty
  // string if it went through. The log is not read on success, so comparing with "" says only that
  // there was no refusal. An exception of another type passes through and fails the test.
  std::string applyAndLog() {
    try {
      controller::applyBdfMaterialSource(mesh.get(), bdf());
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(refusal.code(), utility::Error::MESH_ERROR);
      // The reason travels with the refusal, for standard error and the module.
      EXPECT_EQ(std::string(refusal.what()) + "\n", testsupport::readFile("check"));
      return testsupport::readFile("check");
    }
    return "";
  }

  // Members are built in this order and destroyed in reverse, so the scratch directory is there
  // before the checker and goes after it.
  testsupport::ScratchDir scratch;
  utility::Checker checker;
  std::unique_ptr<fem::Mesh> mesh;
};

TEST_F(MaterialSourceTest, JsonSourceRecordsConductivitiesAndKeepsTheElements) {
  setUp({1, 1, 2}, {{1, 25.0}, {7, 3.0}});
  // Only the import's map changes; the element's own materialNumber stays 2, which no JSON
  // material has. Property 2 therefore gets the conductivity 3 of material 7 while element 3 stays
  // unbound.
  bdf().element_material_ids[3] = 7;  // property 2 analysed with JSON material 7
  // The three passes run on the same state, so the counts and maps must be set anew each time: the
  // number of properties stays 2 and does not grow to 4 and 6.
  for (const char* source : {"", "json", "JSON"}) {
    SCOPED_TRACE(source);
    bdf().material_source = source;
    bdf().bdf_material_fallback = "not looked at";
    EXPECT_EQ(applyAndLog(), "");
    // The setting is put in lower case in place, but an empty one stays empty; the summary names
    // the source actually used.
    EXPECT_EQ(bdf().material_source, source == std::string("JSON") ? "json" : source);
    EXPECT_EQ(bdf().import_summary.material_source, "json");
    EXPECT_EQ(bdf().import_summary.num_properties_using_json_material, 2);
    EXPECT_EQ(bdf().analysis_thermal_conductivity, (std::map<int, double>{{1, 25.0}, {2, 3.0}}));
    EXPECT_EQ(bdf().analysis_material_source,
              (std::map<int, std::string>{{1, "json"}, {2, "json"}}));
    // Elements keep what the importer bound them to.
    EXPECT_EQ(mesh->elementSet->volumeElements[0].materialProperty, &conditions.volume_properties[0]);
    EXPECT_EQ(mesh->elementSet->volumeElements[2].materialProperty, nullptr);
  }
}

TEST_F(MaterialSourceTest, Mat4SourceRebuildsTheTableAndRebindsEveryElement) {
  // The JSON values differ from those on the cards, so each conductivity found later shows where
  // it came from.
  setUp({1, 2, 2}, {{1, 99.0}, {2, 98.0}});
  bdf().property_cards = {{1, psolid(1, 10)}, {2, psolid(2, 20)}};
  bdf().material_cards[10] = {mat4(10, 25.0)};
  bdf().material_cards[20] = {mat4(20, 0.0), mat4(20, 40.0)};  // only the first counts
  bdf().material_source = "BDF_Mat4_Isotropic";
  bdf().bdf_material_fallback = "Json";
  // Changed after the table was filled with 98, so finding 5 in the rebuilt table shows that the
  // entry's present value is carried over.
  conditions.volume_properties[1].hCoefficient->value = 5.0;
  EXPECT_EQ(applyAndLog(), "");
  EXPECT_EQ(bdf().material_source, "bdf_mat4_isotropic");
  EXPECT_EQ(bdf().bdf_material_fallback, "json");
  // Property 1 from MAT4 (material 10), property 2 lacking and taken from JSON material 2.
  ASSERT_EQ(conditions.volume_properties.size(), 2u);
  EXPECT_EQ(fem::MaterialProperty::no_volumeProperties, 2);
  // The positions matter for the pointer checks below: material 2 is at index 0 and material 10 at
  // index 1.
  EXPECT_EQ(conditions.volume_properties[0].id, 2);
  EXPECT_EQ(conditions.volume_properties[0].hCoefficient->value, 5.0);
  EXPECT_EQ(conditions.volume_properties[1].id, 10);
  EXPECT_EQ(conditions.volume_properties[1].hCoefficient->value, 25.0);
  EXPECT_EQ(conditions.volume_properties[1].cCoefficient->value, 0.0);
  EXPECT_EQ(conditions.volume_properties[1].propertyKind, 1);
  EXPECT_EQ(bdf().analysis_material_source,
            (std::map<int, std::string>{{1, "bdf_mat4_isotropic"}, {2, "json"}}));
  EXPECT_EQ(bdf().import_summary.num_properties_using_bdf_mat4, 1);
  // Property 2 counts twice, as missing its MAT4 and as using JSON, so the three counts add up to
  // 3 for two properties.
  EXPECT_EQ(bdf().import_summary.num_properties_missing_bdf_mat4, 1);
  EXPECT_EQ(bdf().import_summary.num_properties_using_json_material, 1);
  EXPECT_EQ(bdf().element_material_ids[1], 10);
  EXPECT_EQ(bdf().element_metadata[1].material_id, 10);
  EXPECT_EQ(mesh->elementSet->volumeElements[0].materialProperty, &conditions.volume_properties[1]);
  EXPECT_EQ(mesh->elementSet->volumeElements[1].materialProperty, &conditions.volume_properties[0]);
  // The surface element was bound to JSON material 1, which is gone.
  EXPECT_EQ(mesh->elementSet->surfaceElements[0].materialProperty, nullptr);
  expectNoElementOutsideTheTable();
}

TEST_F(MaterialSourceTest, ElementsTheImportDidNotMapAreNotLeftOnTheOldTable) {
  // Material 10 is in both tables, at index 1 of the old one and index 0 of the new, with
  // conductivity 1 before and 30 after.
  setUp({1, 1, 1}, {{1, 25.0}, {10, 1.0}});
  bdf().property_cards = {{1, psolid(1, 10)}};
  bdf().material_cards[10] = {mat4(10, 30.0)};
  bdf().material_source = "bdf_mat4_isotropic";
  bdf().bdf_material_fallback = "json";
  // Element 2 has no property in the import results: it is skipped, but it
  // was bound to the old table. Its own number (10) exists in the new one.
  bdf().element_property_ids.erase(2);
  mesh->elementSet->volumeElements[1].materialNumber = 10;
  mesh->elementSet->volumeElements[1].setMaterialProperty();
  // Element 3 is skipped too, and its number is gone from the new table.
  bdf().element_property_ids.erase(3);
  EXPECT_EQ(applyAndLog(), "");
  // JSON material 1 is not kept, since the only mapped property takes its conductivity from the
  // card of material 10.
  ASSERT_EQ(conditions.volume_properties.size(), 1u);
  EXPECT_EQ(mesh->elementSet->volumeElements[0].materialProperty, &conditions.volume_properties[0]);
  EXPECT_EQ(mesh->elementSet->volumeElements[1].materialProperty, &conditions.volume_properties[0]);
  EXPECT_EQ(mesh->elementSet->volumeElements[2].materialProperty, nullptr);
  expectNoElementOutsideTheTable();
}

TEST_F(MaterialSourceTest, EveryFailureLogsItsTextAndEndsTheRun) {
  // Each case spoils one thing in an otherwise valid setup and gives the whole log text expected.
  struct Case {
    const char* name;
    std::function<void(MaterialSourceTest&)> arrange;
    const char* log;
  };
  // The first message quotes 'mat9' although the setting was "MAT9", because the source is put in
  // lower case before it is checked.
  const Case cases[] = {
      {"unsupported source", [](MaterialSourceTest& t) { t.bdf().material_source = "MAT9"; },
       "BDF thermal import failed: unsupported bdf_import.material_source='mat9'\n"},
      {"bad fallback word", [](MaterialSourceTest& t) { t.bdf().bdf_material_fallback = "skip"; },
       "BDF material source failed: bdf_import.bdf_material_fallback must be 'error' or 'json'.\n"},
      {"first failing property decides",
       [](MaterialSourceTest& t) {
         // Two properties fail here, 3 and 8, and the refusal names the lower one only.
         t.bdf().property_cards.erase(3);
         t.bdf().property_cards.erase(8);
       },
       "BDF material source failed: bdf_import.material_source=bdf_mat4_isotropic requires "
       "PSOLID for property 3.\n"},
      {"first MAT4 card without usable k",
       [](MaterialSourceTest& t) { t.bdf().material_cards[50] = {mat4(50, 0.0, true, 12), mat4(50, 5.0)}; },
       "BDF material source failed: bdf_import.material_source=bdf_mat4_isotropic requires "
       "MAT4.k > 0 for property 5 material 50: MAT4 50 (line 12) gives its field K as 0.\n"},
      {"MAT4 card with k below 0",
       [](MaterialSourceTest& t) { t.bdf().material_cards[50] = {mat4(50, -20.0, true, 7)}; },
       "BDF material source failed: bdf_import.material_source=bdf_mat4_isotropic requires "
       "MAT4.k > 0 for property 5 material 50: MAT4 50 (line 7) gives its field K as -20.\n"},
      {"MAT4 card without k field",
       [](MaterialSourceTest& t) { t.bdf().material_cards[50] = {mat4(50, 5.0, false, 9)}; },
       "BDF material source failed: bdf_import.material_source=bdf_mat4_isotropic requires "
       "MAT4.k > 0 for property 5 material 50: MAT4 50 (line 9) leaves its field K blank.\n"},
      {"material without any card",
       [](MaterialSourceTest& t) { t.bdf().material_cards.erase(50); },
       "BDF material source failed: bdf_import.material_source=bdf_mat4_isotropic: the PSOLID of property 5 "
       "names material 50, which has no MAT4 card in the deck.\n"},
      {"material with a MAT1 card only",
       [](MaterialSourceTest& t) {
         // The list for material 50 is not empty, yet a card of another type counts for nothing:
         // the text is the same as with no card.
         io::BdfMaterialCard structural;
         structural.material_id = 50;
         structural.card_type = "MAT1";
         t.bdf().material_cards[50] = {structural};
       },
       "BDF material source failed: bdf_import.material_source=bdf_mat4_isotropic: the PSOLID of property 5 "
       "names material 50, which has no MAT4 card in the deck.\n"},
      {"fallback to a JSON material without conductivity",
       [](MaterialSourceTest& t) {
         // With its card gone, property 8 falls back to JSON material 8, which the setup leaves
         // out on purpose.
         t.bdf().bdf_material_fallback = "JSON";
         t.bdf().material_cards.erase(80);
       },
       "BDF material source failed: BDF MAT4 fallback=json failed: JSON material 8 has no "
       "thermal conductivity.\n"},
      {"no volume elements",
       [](MaterialSourceTest& t) { t.mesh->elementSet->volumeElements.clear(); },
       "BDF material source failed: BDF MAT4 material application failed: mesh has no volume "
       "elements.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config::resetConditions();
    { utility::Checker reopened; }  // empties the log
    utility::Checker log;
    setUp({3, 5, 8}, {{3, 1.0}, {5, 2.0}});  // no JSON material 8
    bdf().material_source = "bdf_mat4_isotropic";
    bdf().bdf_material_fallback = "error";
    // The valid start: property 5, for example, names material 50 with a conductivity of 5, so a
    // refusal can come only from what the case changes.
    for (int p : {3, 5, 8}) {
      bdf().property_cards[p] = psolid(p, 10 * p);
      bdf().material_cards[10 * p] = {mat4(10 * p, 1.0 * p)};
    }
    c.arrange(*this);
    EXPECT_EQ(applyAndLog(), c.log);
    // A refused run must leave the elements as consistent with the table as a completed one.
    expectNoElementOutsideTheTable();
  }
}

TEST_F(MaterialSourceTest, AllPropertiesFromJsonFallbackKeepOnlyThoseMaterials) {
  // No property or material cards are given, so both properties lack a MAT4. JSON material 3 is
  // used by neither and drops out of the table.
  setUp({1, 2}, {{1, 10.0}, {2, 20.0}, {3, 30.0}});
  bdf().material_source = "bdf_mat4_isotropic";
  bdf().bdf_material_fallback = "json";
  EXPECT_EQ(applyAndLog(), "");
  ASSERT_EQ(conditions.volume_properties.size(), 2u);
  EXPECT_EQ(conditions.volume_properties[0].id, 1);
  EXPECT_EQ(conditions.volume_properties[1].id, 2);
  EXPECT_EQ(conditions.volume_properties[1].hCoefficient->value, 20.0);
  EXPECT_EQ(bdf().analysis_material_source,
            (std::map<int, std::string>{{1, "json"}, {2, "json"}}));
  // The surface element's JSON material 1 is still in the table: rebound to it.
  EXPECT_EQ(mesh->elementSet->surfaceElements[0].materialProperty, &conditions.volume_properties[0]);
  expectNoElementOutsideTheTable();
}

}  // namespace
