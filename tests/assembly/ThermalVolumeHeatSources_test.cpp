// The input's volume heat requests: densities per element, result rows,
// the report and every rejection.
#include <gtest/gtest.h>

#include <sstream>

#include "MeshBuilders.h"
#include "TestSupport.h"
#include "assembly/ThermalVolumeHeatSources.h"
#include "core/config/Conditions.h"

namespace {

using V = fem::VolumeElementType;
using Request = config::THERMAL_VOLUME_HEAT_SOURCE;

// Fixture that drives applyThermalVolumeHeatSources through the global conditions: a test puts
// imported densities and requests there, runs the step with apply, then reads the resulting maps
// and totals back from conditions and the rows from the CSV report. The mesh is rebuilt for each
// test, and conditions is reset before and after it, so no request or density carries over.
class ThermalVolumeHeat : public testing::Test {
 protected:
  // Elements 101..104 of properties 7, 9, 8, 6 with volumes 2, 3, 5, 0.
  void SetUp() override {
    config::resetConditions();
    std::vector<meshbuilders::NodeSpec> nodes = {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 0, 0, 1}};
    std::vector<meshbuilders::ElementSpec> elements;
    const int properties[] = {7, 9, 8, 6};
    for (int i = 0; i < 4; ++i) elements.push_back({&V::TETRA_N4E6, {1, 2, 3, 4}, properties[i], 101 + i});
    mesh = meshbuilders::buildMesh(nodes, elements);
    const double volumes[] = {2.0, 3.0, 5.0, 0.0};
    // The four tetrahedra share the same nodes, so their geometry would give them equal volumes.
    // Writing the volumes directly makes heat shares easy to tell apart, and the 0 on element 104
    // (property 6) serves the zero-volume rejections.
    for (int i = 0; i < 4; ++i) mesh->elementSet->volumeElements[i].volume = volumes[i];
  }
  void TearDown() override { config::resetConditions(); }

  static Request request(const std::string& name, const std::string& mode) {
    Request r;
    r.name = name;
    r.mode = mode;
    return r;
  }
  // Replaces the whole request list, so repeated calls in one test do not add up, while imported
  // densities set beforehand stay. The returned text is the error message; the tests read an empty
  // one as success.
  std::string apply(const std::vector<Request>& requests) {
    conditions.thermal_volume_heat_sources_input.thermal_volume_heat_sources = requests;
    std::string error;
    fem::applyThermalVolumeHeatSources(mesh.get(), error);
    return error;
  }

  std::unique_ptr<fem::Mesh> mesh;
  testsupport::ScratchDir scratch;
};

std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string cell;
  while (std::getline(in, cell, ',')) out.push_back(cell);
  // getline yields no cell after a trailing comma: "a,b," would give two cells instead of three,
  // and a row with an empty last column would fail the column count.
  if (!line.empty() && line.back() == ',') out.emplace_back();
  return out;
}

TEST_F(ThermalVolumeHeat, WithoutRequestsTheImportedDensityIsTheTotal) {
  conditions.bdf_import_input.element_bdf_qvol = {{101, 100.0}};
  EXPECT_EQ(apply({}), "");
  EXPECT_EQ(conditions.bdf_import_input.element_qvol, (std::map<int, double>{{101, 100.0}}));
  // Density 100 on element 101 times its volume 2 gives 200.
  EXPECT_DOUBLE_EQ(conditions.thermal_volume_heat_sources_input.total_volume_heat, 200.0);
  EXPECT_FALSE(testsupport::fileExists("thermal_volume_heat_sources.csv"));
}

// A model of surface elements alone (a plane structural model) passes the
// step as long as it asks for no heat.
TEST_F(ThermalVolumeHeat, SurfaceOnlyModelsNeedVolumeElementsOnlyForHeat) {
  using S = fem::SurfaceElementType;
  auto plane = meshbuilders::buildMesh({{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}}, {},
                                       {{&S::TRIANGLE_N3E3, {1, 2, 3}}});
  std::string error;
  // Called directly because apply always works on the fixture's mesh; here the return value is
  // checked as well.
  EXPECT_TRUE(fem::applyThermalVolumeHeatSources(plane.get(), error));
  Request r = request("q", "heat_density");
  r.target_property_ids = {1};
  conditions.thermal_volume_heat_sources_input.thermal_volume_heat_sources = {r};
  EXPECT_FALSE(fem::applyThermalVolumeHeatSources(plane.get(), error));
  EXPECT_EQ(error, "thermal_volume_heat_sources requires a mesh with volume elements.");
}

TEST_F(ThermalVolumeHeat, DensitiesRowsAndReport) {
  conditions.bdf_import_input.element_bdf_qvol = {{101, 100.0}};
  Request density = request("teeth", "Heat_Density");
  density.qvol = 1000.0;
  // Property 7 is listed twice but must heat its element once: 1000 * (2 + 3) = 5000, not 7000.
  // The report still echoes the list as given.
  density.target_property_ids = {7, 7, 9};
  Request coil = request("coil", "coil_copper_loss");
  coil.current_waveform = "sine";
  coil.frequency = 50.0;
  coil.modeled_length_ratio = 0.5;
  // Each phase gives its property ids, rms current and resistance. U loses 4 * 4 * 2 = 32 W at
  // full length and 16 W after the length ratio 0.5; V loses 2 * 2 * 3 = 12 W, so 6 W.
  coil.phases = {{"U", {8}, 4.0, 2.0}, {"V", {9}, 2.0, 3.0}};
  ASSERT_EQ(apply({density, coil}), "");

  // Densities add up where requests overlap: element 102 gets 1000 from the teeth and 2 from phase
  // V. The imported 100 on element 101 enters element_qvol only, not the map of requested
  // densities.
  const auto& bdf = conditions.bdf_import_input;
  // teeth: 1000 on 101 and 102; U: 16 W over 5 -> 3.2 on 103; V: 6 W over 3 -> 2 on 102.
  EXPECT_EQ(bdf.element_json_qvol, (std::map<int, double>{{101, 1000.0}, {102, 1002.0}, {103, 3.2}}));
  EXPECT_EQ(bdf.element_qvol, (std::map<int, double>{{101, 1100.0}, {102, 1002.0}, {103, 3.2}}));
  const auto& input = conditions.thermal_volume_heat_sources_input;
  EXPECT_DOUBLE_EQ(input.total_json_volume_heat, 5000.0 + 16.0 + 6.0);
  EXPECT_DOUBLE_EQ(input.total_bdf_qvol_heat, 200.0);
  EXPECT_DOUBLE_EQ(input.total_volume_heat, 5222.0);

  std::stringstream report(testsupport::readFile("thermal_volume_heat_sources.csv"));
  std::string line;
  std::getline(report, line);
  const std::vector<std::string> header = cells(line);
  ASSERT_EQ(header.size(), 26u);
  std::vector<std::map<std::string, std::string>> rows;
  // The blank line that ends the rows is consumed by this loop, so the next getline already reads
  // the head of the metric block.
  while (std::getline(report, line) && !line.empty()) {
    const std::vector<std::string> row = cells(line);
    ASSERT_EQ(row.size(), 26u) << line;
    std::map<std::string, std::string> named;
    // Keyed by column name, so the checks below do not depend on the column order.
    for (size_t i = 0; i < row.size(); ++i) named[header[i]] = row[i];
    rows.push_back(named);
  }
  // One row for the density request and one for each coil phase.
  ASSERT_EQ(rows.size(), 3u);
  // The mode was given as "Heat_Density": it is matched without regard to case and reported in
  // lower case.
  EXPECT_EQ(rows[0]["mode"], "heat_density");
  EXPECT_EQ(rows[0]["property_ids"], "7|7|9");
  EXPECT_EQ(rows[0]["target_property_ids"], "7|7|9");
  EXPECT_EQ(rows[0]["target_element_count"], "2");
  EXPECT_DOUBLE_EQ(std::stod(rows[0]["assigned_heat"]), 5000.0);
  // Only element 101 of the two targets has an imported density, so this is 100 * 2.
  EXPECT_DOUBLE_EQ(std::stod(rows[0]["bdf_qvol_heat_for_target"]), 200.0);
  EXPECT_DOUBLE_EQ(std::stod(rows[0]["total_heat_for_target"]), 5200.0);
  EXPECT_EQ(rows[1]["phase_name"], "U");
  EXPECT_EQ(rows[1]["current_waveform"], "sine");
  EXPECT_DOUBLE_EQ(std::stod(rows[1]["phase_full_length_loss"]), 32.0);
  EXPECT_DOUBLE_EQ(std::stod(rows[1]["phase_modeled_loss"]), 16.0);
  EXPECT_DOUBLE_EQ(std::stod(rows[1]["conductor_based_qvol"]), std::stod(rows[1]["assigned_qvol"]));
  EXPECT_EQ(rows[2]["distribution"], "uniform_by_target_volume");
  std::getline(report, line);
  EXPECT_EQ(line, "metric,value");
  std::getline(report, line);
  EXPECT_DOUBLE_EQ(std::stod(cells(line)[1]), 22.0);  // total_coil_copper_loss
  EXPECT_EQ(cells(line)[0], "total_coil_copper_loss");
}

TEST_F(ThermalVolumeHeat, RejectsRequestsWithTheirMessages) {
  const std::string source = "thermal_volume_heat_sources source 'q'";
  struct Case {
    std::function<void(Request&)> change;
    std::string message;
  };
  // Each entry changes one base request and gives the full message expected. Of the unused
  // properties 5 and 3 the message names 3, the lower, although 5 is listed first. Property 6 does
  // have an element, so it fails on its zero volume and not as an unknown property.
  const std::vector<Case> cases = {
      {[](Request& r) { r.name.clear(); }, "thermal_volume_heat_sources entry has empty name."},
      {[](Request& r) { r.distribution = "Uniform_by_target_volume"; },
       source + " has unsupported distribution 'Uniform_by_target_volume'."},
      {[](Request& r) { r.mode = "total_heat", r.modeled_fraction = -1; },
       source + " requires total_heat >= 0 and modeled_fraction >= 0."},
      {[](Request& r) { r.qvol = -1; }, source + " requires qvol >= 0."},
      {[](Request& r) { r.mode = "Fancy"; }, source + " has unsupported mode 'Fancy'."},
      {[](Request& r) { r.target_property_ids.clear(); }, source + " has no target property_ids."},
      {[](Request& r) { r.target_property_ids = {9, 5, 3, 7}; },
       source + " references property_id 3, but no volume elements use that property."},
      {[](Request& r) { r.target_property_ids = {6}; }, source + " has zero target volume."},
      {[](Request& r) { r.mode = "coil_copper_loss", r.modeled_length_ratio = -1; },
       source + " has negative modeled_length_ratio."},
      {[](Request& r) { r.mode = "coil_copper_loss", r.coil_fill_factor = 0; },
       source + " requires 0 < coil_fill_factor <= 1."},
      {[](Request& r) { r.mode = "coil_copper_loss"; }, source + " has no phases."},
      {[](Request& r) { r.mode = "coil_copper_loss", r.phases = {{"W", {7}, -1.0, 1.0}}; },
       "thermal_volume_heat_sources phase 'W' has negative current_rms or phase_resistance."},
      {[](Request& r) { r.mode = "coil_copper_loss", r.phases = {{"W", {6}, 1.0, 1.0}}; },
       "thermal_volume_heat_sources phase 'W' has zero target volume."},
  };
  for (const Case& c : cases) {
    // A fresh request for each case keeps one change from leaking into the next. The target
    // property 7 is set before the change so that a case can clear or replace it.
    Request r = request("q", "heat_density");
    r.target_property_ids = {7};
    c.change(r);
    EXPECT_EQ(apply({r}), c.message);
  }
}

}  // namespace
