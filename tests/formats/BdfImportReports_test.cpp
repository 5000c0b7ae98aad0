// The import summary and the four detail reports: exact headers, row order
// and totals, and the volume and heat totals of the unit-cube deck.
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "formats/BdfImportDetailReports.h"
#include "formats/BdfImportSummaryCsv.h"
#include "formats/BdfImportTestSupport.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

// Formats a number as the expected report text does, so files can be compared as whole strings:
// 1.75 becomes 1.750000000000000e+00. A double in this format takes at most 23 characters, well
// within the buffer.
std::string r(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15e", value);
  return text;
}

// Splits at every comma and knows no quoting, which suits reports whose cells hold no commas. An
// empty line gives no cells.
std::vector<std::string> splitCells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, ',')) cells.push_back(cell);
  // getline yields nothing after a final comma, so "a,b," would give two cells; the empty third is
  // added here to keep the row as long as its header.
  if (!line.empty() && line.back() == ',') cells.push_back("");
  return cells;
}

// The tables of a file, split at empty lines; header row first.
std::vector<Table> readTables(const std::string& name) {
  // Starting with one table means a file without empty lines comes back as a single table, and an
  // empty file as one table without rows.
  std::vector<Table> tables(1);
  std::istringstream in(testsupport::readFile(name));
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      // The empty line itself is not stored; it opens the next table, whose first row is then the
      // header.
      tables.emplace_back();
    } else {
      tables.back().push_back(splitCells(line));
    }
  }
  return tables;
}

// Looks a column up by its header text, so tests survive a column being moved. A table without
// rows throws from at(0).
int column(const Table& table, const std::string& name) {
  for (std::size_t i = 0; i < table.at(0).size(); ++i)
    if (table[0][i] == name) return static_cast<int>(i);
  // The failure is recorded but does not stop the test; index 0 is returned just so that the
  // caller can go on.
  ADD_FAILURE() << "no column " << name;
  return 0;
}

// Row 0 is the header, so data starts at row 1. An empty cell or plain text makes stod throw,
// which means a successful read also proves that the cell was filled.
double number(const Table& table, std::size_t row, const std::string& name) {
  return std::stod(table.at(row).at(static_cast<std::size_t>(column(table, name))));
}

// Two sections of elements and one whose only element is excluded; volumes
// chosen in the test (1, 0.5, 0.25, 0.125).
const char* const kMixedDeck =
    "BEGIN BULK\n"
    "GRID,1,,0.,0.,0.\nGRID,2,,1.,0.,0.\nGRID,3,,1.,1.,0.\nGRID,4,,0.,1.,0.\n"
    "GRID,5,,0.,0.,1.\nGRID,6,,1.,0.,1.\nGRID,7,,1.,1.,1.\nGRID,8,,0.,1.,1.\n"
    "CHEXA,1,2,1,2,3,4,5,6,+\n+,7,8\n"
    "CPENTA,2,2,1,2,3,5,6,7\n"
    "CTETRA,3,1,1,2,4,5\n"
    "PSOLID,1,10\nPSOLID,2,20\nPSOLID,7,10\n"
    "MAT4,10,25.\nMAT1,20,2.+11,,.3\n"
    "QVOL,1,5.,,1\n"
    "BEGIN BULK\n"
    "GRID,9,,2.,0.,0.\nCTETRA,4,1,1,2,4,9\nQVOL,1,2.,,3,4\n"
    "BEGIN BULK\n"
    "GRID,10,,3.,0.,0.\nCTETRA,5,9,1,2,4,10\n"
    "ENDDATA\n";

// Naming section 1 alone leaves sections 0 and 2 with the names bulk_0 and bulk_2. Excluding
// property 9 drops element 5, the one element of section 2. Property 7 is left out of the mapping
// on purpose, to get a row without a json material.
io::BdfImportOptions mixedOptions() {
  io::BdfImportOptions options;
  options.bulk_sections = {{1, "rotor"}};
  options.exclude_property_ids = {9};
  options.property_to_material = {{1, 10}, {2, 20}};
  return options;
}

// Volumes go by position in the element list, not by element id. A list shorter than the mesh
// leaves the remaining elements as they are, and a longer one throws.
void setVolumes(fem::Mesh& mesh, const std::vector<double>& volumes) {
  for (std::size_t i = 0; i < volumes.size(); ++i) mesh.elementSet->volumeElements.at(i).volume = volumes[i];
}

}  // namespace

// One import feeds all five writers, and each file is compared whole, so a change to a header, the
// row order or the number format shows here. The volumes are set by hand because the reports take
// them from the elements.
TEST(BdfImportReports, ExactFilesForAMixedDeck) {
  testsupport::ScratchDir scratch;
  const io::BdfImportOptions options = mixedOptions();
  io::BdfImportResult result = bdftest::importText(kMixedDeck, options);
  ASSERT_TRUE(result.ok) << result.error_message;
  // Powers of two add up exactly, so the totals can be compared as text without a tolerance. In
  // order they belong to the CHEXA, the CPENTA and the tetrahedra 3 and 4.
  setVolumes(*result.mesh, {1.0, 0.5, 0.25, 0.125});

  ASSERT_TRUE(io::writeBdfImportSummaryCsv("summary.csv", result.mesh.get(), result.import_summary,
                                           result.bulk_section_summaries, result.element_metadata,
                                           result.element_property_ids, result.element_qvol));
  // The average heat of property 2 is weighted by volume: the CHEXA gives 5 * 1, the CPENTA has no
  // QVOL and gives 0, and 5 / 1.5 is 10/3. A plain mean of the two elements would be 2.5.
  const std::string third = r(10.0 / 3.0);
  // Grid 10 is used by the excluded element alone and is not counted, hence 9 grids and an empty
  // section 2 that still gets its row. The QVOL card in section 1 names element 3 of section 0 as
  // well, so bulk_0 has 5 * 1 + 2 * 0.25 = 5.5 of heat and rotor 2 * 0.125 = 0.25. An element
  // without QVOL counts as 0 in the minimum. PSOLID 7 is among the 3 cards but not among the 2
  // properties in use.
  EXPECT_EQ(testsupport::readFile("summary.csv"),
            "metric,value\n"
            "num_grids,9\nnum_bulk_sections,3\nnum_ctetra,2\nnum_cpenta,1\nnum_chexa,1\nnum_cpyram,0\n"
            "num_elements_total,4\nnum_qvol_elements,3\nnum_elements_without_qvol,1\n"
            "num_properties,2\nnum_psolid,3\nnum_mat1,1\nnum_mat4,1\nnum_mat5,0\n"
            "num_properties_with_psolid,2\nnum_properties_without_psolid,0\n"
            "num_material_cards,2\nnum_material_missing,0\nmaterial_source,json\n"
            "num_properties_using_json_material,0\nnum_properties_using_bdf_mat4,0\n"
            "num_properties_missing_bdf_mat4,0\nnum_warnings,0\n"
            "\n"
            "bulk_section_id,bulk_section_name,num_grids,num_elements,num_ctetra,num_cpenta,"
            "num_chexa,num_cpyram,num_qvol_elements,num_elements_without_qvol,total_volume,total_heat\n"
            "0,bulk_0,8,3,1,1,1,0,2,1," + r(1.75) + "," + r(5.5) + "\n"
            "1,rotor,1,1,1,0,0,0,1,0," + r(0.125) + "," + r(0.25) + "\n"
            "2,bulk_2,0,0,0,0,0,0,0,0," + r(0) + "," + r(0) + "\n"
            "\n"
            "property_id,num_elements,num_qvol_elements,num_elements_without_qvol,total_volume,"
            "total_heat,average_qvol,min_qvol,max_qvol\n"
            "1,2,2,0," + r(0.375) + "," + r(0.75) + "," + r(2) + "," + r(2) + "," + r(2) + "\n"
            "2,2,1,1," + r(1.5) + "," + r(5) + "," + third + "," + r(0) + "," + r(5) + "\n"
            "\n"
            "bulk_section_id,bulk_section_name,property_id,num_elements,num_qvol_elements,"
            "num_elements_without_qvol,total_volume,total_heat,average_qvol,min_qvol,max_qvol\n"
            "0,bulk_0,1,1,1,0," + r(0.25) + "," + r(0.5) + "," + r(2) + "," + r(2) + "," + r(2) + "\n"
            "0,bulk_0,2,2,1,1," + r(1.5) + "," + r(5) + "," + third + "," + r(0) + "," + r(5) + "\n"
            "1,rotor,1,1,1,0," + r(0.125) + "," + r(0.25) + "," + r(2) + "," + r(2) + "," + r(2) + "\n");

  ASSERT_TRUE(io::writeBdfElementTypeSummaryCsv("types.csv", result.mesh.get(),
                                                result.bulk_section_summaries, result.element_metadata,
                                                result.element_property_ids, result.element_qvol));
  // Rows are grouped by section, then property, then element type, so property 1 of bulk_0 and of
  // rotor stay apart. The CPENTA keeps its row and volume although it has no heat.
  EXPECT_EQ(testsupport::readFile("types.csv"),
            "bulk_section_id,bulk_section_name,property_id,element_type,num_elements,"
            "num_qvol_elements,num_elements_without_qvol,total_volume,total_qvol_heat\n"
            "0,bulk_0,1,CTETRA,1,1,0," + r(0.25) + "," + r(0.5) + "\n"
            "0,bulk_0,2,CHEXA,1,1,0," + r(1) + "," + r(5) + "\n"
            "0,bulk_0,2,CPENTA,1,0,1," + r(0.5) + "," + r(0) + "\n"
            "1,rotor,1,CTETRA,1,1,0," + r(0.125) + "," + r(0.25) + "\n");

  // Property 2 is missing from both maps, so its two analysis columns must come out empty rather
  // than 0.
  const std::map<int, double> conductivity{{1, 25.0}};
  const std::map<int, std::string> source{{1, "bdf_mat4"}};
  ASSERT_TRUE(io::writeBdfPropertyMaterialSummaryCsv(
      "properties.csv", result.mesh.get(), result.bulk_section_summaries, result.element_metadata,
      result.element_property_ids, result.element_qvol, options.property_to_material,
      result.property_cards, result.material_cards, "json", conductivity, source));
  // A property used in two sections gets a row in each. Property 7 has a card but no elements, so
  // it comes last with section -1, an empty section name and json material 0. Property 2 has just
  // a MAT1, which leaves mat4_k empty, yet it is ok because the json mapping agrees with its
  // PSOLID material, 20.
  EXPECT_EQ(testsupport::readFile("properties.csv"),
            "property_id,bdf_material_id,json_material_id,bulk_section_id,bulk_section_name,"
            "num_elements,num_qvol_elements,total_volume,total_qvol_heat,has_psolid,has_mat1,"
            "has_mat4,has_mat5,material_source,mat4_k,analysis_thermal_conductivity,"
            "analysis_material_source,mapping_status\n"
            "1,10,10,0,bulk_0,1,1," + r(0.25) + "," + r(0.5) + ",1,0,1,0,json," + r(25) + "," +
                r(25) + ",bdf_mat4,ok\n"
            "2,20,20,0,bulk_0,2,1," + r(1.5) + "," + r(5) + ",1,1,0,0,json,,,,ok\n"
            "1,10,10,1,rotor,1,1," + r(0.125) + "," + r(0.25) + ",1,0,1,0,json," + r(25) + "," +
                r(25) + ",bdf_mat4,ok\n"
            "7,10,0,-1,,0,0," + r(0) + "," + r(0) + ",1,0,1,0,json," + r(25) + ",,,unused_property\n");

  ASSERT_TRUE(io::writeBdfMaterialCardsCsv("materials.csv", result.material_cards));
  // Fields that were not on a card are empty cells, not zeros. The raw fields are joined with "|"
  // so that they fit in one CSV column, and keep the spelling of the deck: 2.+11 beside the value
  // 2e11, and a double bar for the blank G.
  EXPECT_EQ(testsupport::readFile("materials.csv"),
            "material_id,card_type,E,G,nu,rho,k,kxx,kxy,kxz,kyy,kyz,kzz,cp,h,mu,hgen,"
            "ref_enthalpy,tch,tdelta,qlat,raw_fields\n"
            "10,MAT4,,,,," + r(25) + ",,,,,,,,,,,,,,,MAT4|10|25.\n"
            "20,MAT1," + r(2e11) + ",," + r(0.3) + ",,,,,,,,,,,,,,,,,MAT1|20|2.+11||.3\n");

  ASSERT_TRUE(io::writeBdfCardSummaryCsv("cards.csv", result.card_summaries));
  // Counts are of cards in the deck, before the exclusion: 10 grids and 3 CTETRA, against 9 and 2
  // in the summary. The material and property cards are marked as diagnostic since this import
  // takes its materials from json.
  EXPECT_EQ(testsupport::readFile("cards.csv"),
            "card_name,count,supported,used_for_analysis,used_for_diagnostics,warning_count\n"
            "BEGIN BULK,3,1,1,0,0\nCHEXA,1,1,1,0,0\nCPENTA,1,1,1,0,0\nCTETRA,3,1,1,0,0\n"
            "ENDDATA,1,1,1,0,0\nGRID,10,1,1,0,0\nMAT1,1,1,0,1,0\nMAT4,1,1,0,1,0\n"
            "PSOLID,3,1,0,1,0\nQVOL,2,1,1,0,0\n");
}

// Every mapping status, for the two kinds of material source.
TEST(BdfImportReports, PropertyMappingStatus) {
  testsupport::ScratchDir scratch;
  std::string deck = "BEGIN BULK\nGRID,1,,0.,0.,0.\nGRID,2,,1.,0.,0.\nGRID,3,,0.,1.,0.\nGRID,4,,0.,0.,1.\n";
  // Element p belongs to property p, so properties 1 to 6 each have one element, all on the same
  // four grids. Property 7 gets a PSOLID below but no element.
  for (int p = 1; p <= 6; ++p) deck += "CTETRA," + std::to_string(p) + "," + std::to_string(p) + ",1,2,3,4\n";
  deck +=
      "PSOLID,1,10\nMAT4,10,25.\n"
      "PSOLID,2,20\nMAT4,20,0.\nMAT1,20,1.\n"
      "PSOLID,3,30\nMAT4,30,,460.\n"
      "PSOLID,5,50\nMAT1,50,1.\n"
      "PSOLID,6,60\n"
      "PSOLID,7,10\n";
  const io::BdfImportResult result = bdftest::importText(deck);
  ASSERT_TRUE(result.ok) << result.error_message;
  // Property 2 is mapped to 21 while its PSOLID says 20, which makes the mismatch. Properties 3, 4
  // and 7 have no entry.
  const std::map<int, int> json{{1, 10}, {2, 21}, {5, 50}, {6, 60}};

  struct Expected {
    int property;
    const char* mat4_k;
    const char* bdf;
    const char* json;
  };
  // The table below keeps bare pointers into these strings, so they need names that outlive it; a
  // pointer into a temporary r(25) would dangle.
  const std::string zero = r(0), k = r(25);
  // Some rows fix which check wins. Property 4 lacks both its PSOLID and its mapping and reports
  // the PSOLID; property 7 lacks a mapping and elements and reports that it is unused. For
  // property 2 the K of 0 is still printed in mat4_k, but doesn't count as usable. Property 5 has
  // just a MAT1, which is enough for json and not for the MAT4 source.
  const Expected expected[] = {
      {1, k.c_str(), "ok", "ok"},
      {2, zero.c_str(), "mat4_k_missing_or_invalid", "json_bdf_material_mismatch"},
      {3, "", "mat4_k_missing_or_invalid", "json_mapping_missing"},
      {4, "", "psolid_missing", "psolid_missing"},
      {5, "", "mat4_missing", "ok"},
      {6, "", "mat4_missing", "material_card_missing"},
      {7, k.c_str(), "unused_property", "unused_property"},
  };
  // Both passes use the same import result; the source name handed to the writer is what changes
  // the status.
  for (const char* source : {"bdf_mat4_isotropic", "json"}) {
    ASSERT_TRUE(io::writeBdfPropertyMaterialSummaryCsv(
        "properties.csv", result.mesh.get(), result.bulk_section_summaries, result.element_metadata,
        result.element_property_ids, result.element_qvol, json, result.property_cards,
        result.material_cards, source, {}, {}));
    const Table table = readTables("properties.csv").at(0);
    // The header and seven properties. The fixed size also keeps expected[row - 1] within its
    // array.
    ASSERT_EQ(table.size(), 8u);
    for (std::size_t row = 1; row < table.size(); ++row) {
      const Expected& e = expected[row - 1];
      SCOPED_TRACE(std::string(source) + " property " + std::to_string(e.property));
      EXPECT_EQ(table[row].at(0), std::to_string(e.property));
      EXPECT_EQ(table[row].at(static_cast<std::size_t>(column(table, "mat4_k"))), e.mat4_k);
      EXPECT_EQ(table[row].back(), std::string(source) == "json" ? e.json : e.bdf);
      // Index 13 is material_source, which repeats the name passed to the writer.
      EXPECT_EQ(table[row].at(13), source);
    }
  }
}

// Unit cube of 48 tetrahedra with QVOL 1000: volumes through the Jacobians
// sum to 1 and the heat to 1000 in every table.
TEST(BdfImportReports, CubeTotalsInEveryTable) {
  testsupport::ScratchDir scratch;
  io::BdfImportResult result = io::BdfThermalMeshImporter().importFile(
      testsupport::sourcePath("tests/fixtures/cube_tet_qvol.bdf"), io::BdfImportOptions());
  ASSERT_TRUE(result.ok) << result.error_message;
  ASSERT_EQ(result.mesh->no_volumeElements, 48);
  // This has to come before the writers, as their totals are built from the volume stored in each
  // element.
  bdftest::fillVolumesByJacobian(*result.mesh);
  for (const fem::VolumeElement& element : result.mesh->elementSet->volumeElements) {
    // The 48 tetrahedra are of equal size, so each one is checked against 1/48; a wrong one can't
    // be hidden by another in the sum.
    EXPECT_NEAR(element.volume, 1.0 / 48.0, 1e-15) << element.id;
  }
  const fem::Mesh* mesh = result.mesh.get();
  ASSERT_TRUE(io::writeBdfImportSummaryCsv("summary.csv", mesh, result.import_summary,
                                           result.bulk_section_summaries, result.element_metadata,
                                           result.element_property_ids, result.element_qvol));
  ASSERT_TRUE(io::writeBdfElementTypeSummaryCsv("types.csv", mesh, result.bulk_section_summaries,
                                                result.element_metadata, result.element_property_ids,
                                                result.element_qvol));
  // The mapping is empty, and the last check of this test still expects "ok": with the MAT4 source
  // the status doesn't depend on the json mapping.
  ASSERT_TRUE(io::writeBdfPropertyMaterialSummaryCsv(
      "properties.csv", mesh, result.bulk_section_summaries, result.element_metadata,
      result.element_property_ids, result.element_qvol, {}, result.property_cards,
      result.material_cards, "bdf_mat4_isotropic", {}, {}));

  const std::vector<Table> summary = readTables("summary.csv");
  // The metrics, then the totals by section, by property, and by section and property.
  ASSERT_EQ(summary.size(), 4u);
  // The summary file and the two other reports name their heat column differently, so each table
  // is paired with its own name.
  const std::vector<std::pair<Table, const char*>> totals = {
      {summary[1], "total_heat"}, {summary[2], "total_heat"}, {summary[3], "total_heat"},
      {readTables("types.csv")[0], "total_qvol_heat"},
      {readTables("properties.csv")[0], "total_qvol_heat"}};
  for (const auto& t : totals) {
    // The cube has one section, one property and one element type, so each table is a header and a
    // single row. The row read next exists because of this check.
    ASSERT_EQ(t.first.size(), 2u);
    EXPECT_NEAR(number(t.first, 1, "total_volume"), 1.0, 1e-12);
    EXPECT_NEAR(number(t.first, 1, t.second), 1000.0, 1e-9);
  }
  for (const Table& t : {summary[2], summary[3]}) {
    // With volume 1 and heat 1000 the average is 1000 too; it is compared with the quotient of the
    // row's own totals, so the three cells must agree.
    EXPECT_NEAR(number(t, 1, "average_qvol"), number(t, 1, "total_heat") / number(t, 1, "total_volume"), 1e-9);
    // The extremes are taken from the element values without any summing, so they are compared
    // exactly, unlike the totals.
    EXPECT_EQ(number(t, 1, "min_qvol"), 1000.0);
    EXPECT_EQ(number(t, 1, "max_qvol"), 1000.0);
    EXPECT_EQ(number(t, 1, "num_qvol_elements"), 48);
  }
  EXPECT_EQ(readTables("properties.csv")[0][1].back(), "ok");
}

// An element the catalogue names otherwise is UNKNOWN; one missing from
// element_property_ids counts under its material number; without QVOL every
// heat column is 0.
TEST(BdfImportReports, UnknownTypesUnlistedElementsAndNoQvol) {
  testsupport::ScratchDir scratch;
  io::BdfImportResult result = bdftest::importText(
      "BEGIN BULK\nGRID,1,,0.,0.,0.\nGRID,2,,1.,0.,0.\nGRID,3,,0.,1.,0.\nGRID,4,,0.,0.,1.\n"
      "CTETRA,1,1,1,2,3,4\nCTETRA,2,1,1,2,3,4\n");
  ASSERT_TRUE(result.ok) << result.error_message;
  // Index 1 is element 2. Its type, material number and map entries are changed after the import,
  // to give the writers a state that this deck doesn't produce by itself.
  result.mesh->elementSet->volumeElements[1].elementType = &fem::VolumeElementType::TETRA_N10E6;
  result.mesh->elementSet->volumeElements[1].materialNumber = 4;
  // Without this entry the element is reported under its material number, 4. With its metadata
  // gone as well it falls to section 0, so both elements stay in bulk_0.
  result.element_property_ids.erase(2);
  result.element_metadata.erase(2);
  setVolumes(*result.mesh, {0.5, 0.25});

  // No section summaries are passed, and the section name still comes out as bulk_0. The empty
  // heat map makes both elements count as without QVOL.
  ASSERT_TRUE(io::writeBdfElementTypeSummaryCsv("types.csv", result.mesh.get(), {}, result.element_metadata,
                                                result.element_property_ids, {}));
  EXPECT_EQ(testsupport::readFile("types.csv"),
            "bulk_section_id,bulk_section_name,property_id,element_type,num_elements,"
            "num_qvol_elements,num_elements_without_qvol,total_volume,total_qvol_heat\n"
            "0,bulk_0,1,CTETRA,1,0,1," + r(0.5) + "," + r(0) + "\n"
            "0,bulk_0,4,UNKNOWN,1,0,1," + r(0.25) + "," + r(0) + "\n");

  ASSERT_TRUE(io::writeBdfImportSummaryCsv("summary.csv", result.mesh.get(), result.import_summary,
                                           result.bulk_section_summaries, result.element_metadata,
                                           result.element_property_ids, {}));
  const std::vector<Table> tables = readTables("summary.csv");
  // A header and two rows, property 1 and the fallback 4. The last check of the test relies on
  // that second row.
  ASSERT_EQ(tables.at(2).size(), 3u);
  for (const Table& t : {tables[2], tables[3]}) {
    for (std::size_t row = 1; row < t.size(); ++row) {
      for (const char* name : {"num_qvol_elements", "total_heat", "average_qvol", "min_qvol", "max_qvol"}) {
        // number() throws on an empty cell, so this also requires the columns to hold a written 0,
        // the average included.
        EXPECT_EQ(number(t, row, name), 0.0) << name;
      }
    }
  }
  EXPECT_EQ(tables[2][2][0], "4");
}

// Writers report failure by returning false. Each loop below varies one argument and keeps the
// others acceptable, so that the refusal has a single cause.
TEST(BdfImportReports, RefusedArgumentsWriteNothing) {
  testsupport::ScratchDir scratch;
  const fem::Mesh noElements;
  fem::Mesh mesh;
  // An element set with no elements is accepted, unlike the mesh above that has no set at all.
  // That makes this one fit for the path checks.
  mesh.setElementSet(std::make_unique<fem::ElementSet>(0, 0));
  const io::BdfImportSummary summary;
  const std::map<int, io::BdfBulkSectionImportSummary> sections;
  const std::map<int, io::BdfElementMetadata> metadata;
  const std::map<int, int> ids;
  const std::map<int, double> qvol;
  const std::map<int, io::BdfPropertyCard> properties;
  const std::map<int, std::vector<io::BdfMaterialCard>> materials;
  const std::map<std::string, io::BdfCardSummary> cards;
  const char* missingDir = "no_such_dir/report.csv";
  // The cast gives both entries the type const char*; a bare nullptr beside missingDir would leave
  // the list without a common type. The second path shows that a missing directory is not created.
  for (const char* path : {static_cast<const char*>(nullptr), missingDir}) {
    EXPECT_FALSE(io::writeBdfImportSummaryCsv(path, &mesh, summary, sections, metadata, ids, qvol));
    EXPECT_FALSE(io::writeBdfElementTypeSummaryCsv(path, &mesh, sections, metadata, ids, qvol));
    EXPECT_FALSE(io::writeBdfPropertyMaterialSummaryCsv(path, &mesh, sections, metadata, ids, qvol, ids,
                                                        properties, materials, "json", {}, {}));
    EXPECT_FALSE(io::writeBdfMaterialCardsCsv(path, materials));
    EXPECT_FALSE(io::writeBdfCardSummaryCsv(path, cards));
  }
  // The paths here can be written, so the mesh is the reason for the refusal.
  for (const fem::Mesh* refused : {static_cast<const fem::Mesh*>(nullptr), &noElements}) {
    EXPECT_FALSE(io::writeBdfImportSummaryCsv("a.csv", refused, summary, sections, metadata, ids, qvol));
    EXPECT_FALSE(io::writeBdfElementTypeSummaryCsv("b.csv", refused, sections, metadata, ids, qvol));
    EXPECT_FALSE(io::writeBdfPropertyMaterialSummaryCsv("c.csv", refused, sections, metadata, ids, qvol,
                                                        ids, properties, materials, "json", {}, {}));
  }
  // The mesh must be checked before the file is opened, or an empty report would be left behind.
  for (const char* name : {"a.csv", "b.csv", "c.csv"}) EXPECT_FALSE(testsupport::fileExists(name));

  // Empty maps: headers alone.
  ASSERT_TRUE(io::writeBdfCardSummaryCsv("cards.csv", cards));
  // Having nothing to list is no failure: the writer returns true and the file still has its
  // columns, unlike the refused calls above.
  EXPECT_EQ(testsupport::readFile("cards.csv"),
            "card_name,count,supported,used_for_analysis,used_for_diagnostics,warning_count\n");
}
