// The assembly report's rows kept with their face pairs' shared fields
// once: the rows come back whole, and the report file holds each row as
// the row format prints it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "thermal_analysis/GapThermalCoupling.h"

namespace {

using thermal_analysis::GapCouplingRows;
using thermal_analysis::GapThermalCouplingAssemblyRow;

GapThermalCouplingAssemblyRow faceRow(const std::string& coupling, int pairId, double area) {
  GapThermalCouplingAssemblyRow r;
  r.coupling_name = coupling;
  r.pairing_name = "air gap";
  r.coupling_category = "gap";
  r.coupling_mode = "h";
  r.pair_id = pairId;
  r.accepted_pair = 1;
  r.assembled_pair = 1;
  r.source_face_index = pairId - 1;
  r.target_face_index = 2 * pairId;
  r.effective_pair_area = area;
  r.h_equiv = 2000.0;
  r.pair_conductance = 2000.0 * area;
  r.layer_thickness = 1e-3;
  return r;
}

GapThermalCouplingAssemblyRow nodeRow(GapThermalCouplingAssemblyRow r, int source, int target, int index,
                                      double distance, double g) {
  r.source_node_id = source;
  r.target_node_id = target;
  r.node_pair_index = index;
  r.node_distance = distance;
  r.node_pair_conductance = g;
  return r;
}

// Face pairs with shared and unshared fields: node rows of one face pair,
// a skipped pair, a name that needs quoting, and two neighbours that differ
// only in the sign of a zero area (not the same head).
std::vector<GapThermalCouplingAssemblyRow> sampleRows() {
  const GapThermalCouplingAssemblyRow a = faceRow("gap", 1, 3.141463462364132e-06);
  GapThermalCouplingAssemblyRow skipped = faceRow("gap", 2, 1.5e-6);
  skipped.assembled_pair = 0;
  skipped.skip_reason = "no_target_face_on_radius";
  const GapThermalCouplingAssemblyRow quoted = faceRow("rotor, stator", 3, 0.0);
  const GapThermalCouplingAssemblyRow negative = faceRow("rotor, stator", 3, -0.0);
  return {nodeRow(a, 20401, 100001, 0, 9.999999999999939e-04, 6.806553212554878e-04),
          nodeRow(a, 20401, 100004, 1, 1.657601467379253e-03, 4.481765893175302e-04),
          nodeRow(a, 20402, 100001, 2, 1.0e-3, -1.25e-300),
          skipped,
          nodeRow(quoted, 7, 8, 0, 0.5, 0.25),
          nodeRow(negative, 7, 9, 0, 0.5, 0.125)};
}

// The row as the report's row format prints it, each text cell as it stands
// or quoted.
std::string printed(const GapThermalCouplingAssemblyRow& r) {
  const auto cell = [](const std::string& t) { return t.find(',') == std::string::npos ? t : "\"" + t + "\""; };
  char line[1024];
  std::snprintf(line, sizeof line,
                "%s,%s,%d,%d,%d,%s,%d,%d,%d,%d,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%s,%s,%.15e,%.15e,%.15e\n",
                cell(r.coupling_name).c_str(), cell(r.pairing_name).c_str(), r.pair_id, r.accepted_pair,
                r.assembled_pair, r.skip_reason.c_str(), r.source_face_index, r.target_face_index, r.source_node_id,
                r.target_node_id, r.node_pair_index, r.node_distance, r.effective_pair_area, r.h_equiv,
                r.pair_conductance, r.node_pair_conductance, r.coupling_category.c_str(), r.coupling_mode.c_str(),
                r.area_resistance, r.layer_thermal_conductivity, r.layer_thickness);
  return line;
}

TEST(GapCouplingRows, NeighboursDifferingOnlyInTheirNodePairShareOneHeadAndComeBackWhole) {
  const std::vector<GapThermalCouplingAssemblyRow> rows = sampleRows();
  const GapCouplingRows kept = GapCouplingRows::of(rows);
  ASSERT_EQ(kept.size(), rows.size());
  EXPECT_EQ(kept.heads(), 4u);  // the -0.0 area is a head of its own
  EXPECT_TRUE(kept.sameHead(0, 2));
  EXPECT_FALSE(kept.sameHead(2, 3));
  EXPECT_FALSE(kept.sameHead(4, 5));
  const std::vector<GapThermalCouplingAssemblyRow> back = kept.rows();
  ASSERT_EQ(back.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(printed(back[i]), printed(rows[i])) << i;
}

TEST(GapCouplingRows, TheReportHoldsEachRowAsTheRowFormatPrintsIt) {
  testsupport::ScratchDir scratch;
  const std::vector<GapThermalCouplingAssemblyRow> rows = sampleRows();
  std::string expected =
      "coupling_name,pairing_name,pair_id,accepted_pair,assembled_pair,skip_reason,source_face_index,"
      "target_face_index,source_node_id,target_node_id,node_pair_index,node_distance,effective_pair_area,h_equiv,"
      "pair_conductance,node_pair_conductance,coupling_category,coupling_mode,area_resistance,"
      "layer_thermal_conductivity,layer_thickness\n";
  for (const GapThermalCouplingAssemblyRow& r : rows) expected += printed(r);
  ASSERT_TRUE(thermal_analysis::writeGapThermalCouplingAssemblyCsv("list.csv", rows));
  ASSERT_TRUE(thermal_analysis::writeGapThermalCouplingAssemblyCsv("kept.csv", GapCouplingRows::of(rows)));
  EXPECT_EQ(testsupport::readFile("list.csv"), expected);
  EXPECT_EQ(testsupport::readFile("kept.csv"), expected);
}

}  // namespace
