/*
 * Writes CSV reports about an imported deck: volume and heat by element type, the same totals by
 * property with the state of its material mapping, the material cards, and a count of cards by
 * name. The two mesh reports turn each volume element into a report element and sum these in an
 * ordered map, so rows come out sorted by key whatever the element order. The property report then
 * adds rows for PSOLID cards that no element uses. The two card reports need no mesh and write the
 * maps they are given. A function returns false when its output cannot be opened, and otherwise
 * the result of closing it.
 */
#include "formats/BdfImportDetailReports.h"

#include <cstdio>
#include <set>
#include <tuple>
#include <utility>

#include "core/io/WrittenFile.h"
#include "core/elements/VolumeElementType.h"
#include "formats/BdfReportElement.h"

namespace io {

namespace {

// Compares addresses with four catalogue entries, so any other type, null included, is reported as
// UNKNOWN.
const char* typeName(const fem::ElementType* type) {
  if (type == &fem::VolumeElementType::HEXA_N8E12) return "CHEXA";
  if (type == &fem::VolumeElementType::PRISM_N6E9) return "CPENTA";
  if (type == &fem::VolumeElementType::TETRA_N4E6) return "CTETRA";
  if (type == &fem::VolumeElementType::PYRAMID_N5E8) return "CPYRAM";
  return "UNKNOWN";
}

// Sixteen significant digits in exponent form take at most 24 characters or so, well within the
// buffer.
std::string real(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15e", value);
  return text;
}

// The material cards of property p's PSOLID, and what the row reports of them.
struct PropertyCards {
  // Points into the caller's map, as first_mat4 does, so the result must not be kept longer than
  // the maps given to cardsOf.
  const BdfPropertyCard* psolid = nullptr;
  bool mat1 = false;
  bool mat4 = false;
  bool mat5 = false;
  const BdfMaterialCard* first_mat4 = nullptr;
};

// Follows the property to its PSOLID, and that card's material id to the list of MAT cards. A
// break in the chain returns early with the rest at its defaults: a null psolid means no PSOLID,
// while a set one with all three flags false means no MAT1, MAT4 or MAT5 was found.
PropertyCards cardsOf(int property, const std::map<int, BdfPropertyCard>& property_cards,
                      const std::map<int, std::vector<BdfMaterialCard>>& material_cards) {
  PropertyCards found;
  const auto psolid = property_cards.find(property);
  if (psolid == property_cards.end()) return found;
  found.psolid = &psolid->second;
  const auto list = material_cards.find(psolid->second.material_id);
  if (list == material_cards.end()) return found;
  for (const BdfMaterialCard& card : list->second) {
    if (card.card_type == "MAT1") found.mat1 = true;
    if (card.card_type == "MAT5") found.mat5 = true;
    if (card.card_type == "MAT4") {
      found.mat4 = true;
      // Later MAT4 cards with the same id do not replace the first, so the conductivity column and
      // the status both speak of the same card.
      if (found.first_mat4 == nullptr) found.first_mat4 = &card;
    }
  }
  return found;
}

// The first condition that holds gives the status, so the order ranks the causes: an unused
// property is reported as such even when its material cards are missing too.
std::string mappingStatus(bool unused, const PropertyCards& cards, bool hasJson, int jsonId,
                          const std::string& material_source) {
  if (unused) return "unused_property";
  if (cards.psolid == nullptr) return "psolid_missing";
  // With this source the JSON mapping plays no part in the status; only the first MAT4 and its k
  // count.
  if (material_source == "bdf_mat4_isotropic") {
    if (cards.first_mat4 == nullptr) return "mat4_missing";
    const BdfMaterialCard& mat4 = *cards.first_mat4;
    // k must be both given and positive. A blank k, a written 0 and a negative value all end in
    // the same status.
    return mat4.present_fields.count("k") != 0 && mat4.k > 0.0 ? "ok" : "mat4_k_missing_or_invalid";
  }
  if (!cards.mat1 && !cards.mat4 && !cards.mat5) return "material_card_missing";
  if (!hasJson) return "json_mapping_missing";
  // Reached only with a mapping present, so the 0 that jsonId holds without one is never compared.
  return jsonId != cards.psolid->material_id ? "json_bdf_material_mismatch" : "ok";
}

}  // namespace

bool writeBdfElementTypeSummaryCsv(const char* path, const fem::Mesh* mesh,
                                   const std::map<int, BdfBulkSectionImportSummary>& bulk_section_summaries,
                                   const std::map<int, BdfElementMetadata>& element_metadata,
                                   const std::map<int, int>& element_property_ids,
                                   const std::map<int, double>& element_qvol) {
  std::FILE* out = openBdfMeshReport(path, mesh);
  if (out == nullptr) return false;
  std::fprintf(out,
               "bulk_section_id,bulk_section_name,property_id,element_type,num_elements,"
               "num_qvol_elements,num_elements_without_qvol,total_volume,total_qvol_heat\n");
  std::map<std::tuple<int, int, std::string>, BdfReportTotals> groups;
  for (const fem::VolumeElement& element : mesh->elementSet->volumeElements) {
    const BdfReportElement e =
        bdfReportElement(element, element_metadata, element_property_ids, element_qvol);
    // The key holds the printed name, not the type pointer, so different types that print as
    // UNKNOWN share one row within a section and property.
    groups[std::make_tuple(e.section, e.property, std::string(typeName(element.elementType)))].add(e);
  }
  for (const auto& entry : groups) {
    const int section = std::get<0>(entry.first);
    const BdfReportTotals& t = entry.second;
    // Elements without heat are derived by subtraction: 10 elements of which 4 have a QVOL give 6.
    std::fprintf(out, "%d,%s,%d,%s,%d,%d,%d,%.15e,%.15e\n", section,
                 bdfReportSectionName(section, bulk_section_summaries).c_str(),
                 std::get<1>(entry.first), std::get<2>(entry.first).c_str(), t.elements,
                 t.qvol_elements, t.elements - t.qvol_elements, t.volume, t.heat);
  }
  return io::closeWritten(out, path);
}

bool writeBdfPropertyMaterialSummaryCsv(
    const char* path, const fem::Mesh* mesh,
    const std::map<int, BdfBulkSectionImportSummary>& bulk_section_summaries,
    const std::map<int, BdfElementMetadata>& element_metadata,
    const std::map<int, int>& element_property_ids, const std::map<int, double>& element_qvol,
    const std::map<int, int>& property_to_material,
    const std::map<int, BdfPropertyCard>& property_cards,
    const std::map<int, std::vector<BdfMaterialCard>>& material_cards,
    const std::string& material_source,
    const std::map<int, double>& analysis_thermal_conductivity,
    const std::map<int, std::string>& analysis_material_source) {
  std::FILE* out = openBdfMeshReport(path, mesh);
  if (out == nullptr) return false;
  std::fprintf(out,
               "property_id,bdf_material_id,json_material_id,bulk_section_id,bulk_section_name,"
               "num_elements,num_qvol_elements,total_volume,total_qvol_heat,has_psolid,has_mat1,"
               "has_mat4,has_mat5,material_source,mat4_k,analysis_thermal_conductivity,"
               "analysis_material_source,mapping_status\n");

  // Keyed by section before property, so a property used in two bulk sections gets two rows, each
  // with its own totals.
  std::map<std::pair<int, int>, BdfReportTotals> groups;
  // Holds the properties found in any section, to tell afterwards which PSOLID cards no element
  // refers to.
  std::set<int> used;
  for (const fem::VolumeElement& element : mesh->elementSet->volumeElements) {
    const BdfReportElement e =
        bdfReportElement(element, element_metadata, element_property_ids, element_qvol);
    groups[{e.section, e.property}].add(e);
    used.insert(e.property);
  }

  // Serves both the grouped rows and the unused ones, so the two kinds keep the same columns.
  auto writeRow = [&](int section, const std::string& sectionName, int property,
                      const BdfReportTotals& t, bool unused) {
    const PropertyCards cards = cardsOf(property, property_cards, material_cards);
    const auto json = property_to_material.find(property);
    const bool hasJson = json != property_to_material.end();
    // The JSON id column shows 0 when the property has no mapping; the status, which gets hasJson
    // as well, tells the two apart.
    const int jsonId = hasJson ? json->second : 0;
    // Stays empty when there is no MAT4 or its k is blank, so the cell is left blank and does not
    // read as a conductivity of 0.
    std::string mat4k;
    if (cards.first_mat4 != nullptr && cards.first_mat4->present_fields.count("k") != 0) {
      mat4k = real(cards.first_mat4->k);
    }
    const auto conductivity = analysis_thermal_conductivity.find(property);
    const auto source = analysis_material_source.find(property);
    // Writes the first 14 of the row's 18 columns and ends with a comma; the next call must follow
    // directly to finish the same line.
    std::fprintf(out, "%d,%d,%d,%d,%s,%d,%d,%.15e,%.15e,%d,%d,%d,%d,%s,", property,
                 cards.psolid != nullptr ? cards.psolid->material_id : 0, jsonId, section,
                 sectionName.c_str(), t.elements, t.qvol_elements, t.volume, t.heat,
                 cards.psolid != nullptr ? 1 : 0, cards.mat1 ? 1 : 0, cards.mat4 ? 1 : 0,
                 cards.mat5 ? 1 : 0, material_source.c_str());
    // The strings made by real() live until the end of the whole call, so their c_str() pointers
    // are still valid while fprintf reads them.
    std::fprintf(out, "%s,%s,%s,%s\n", mat4k.c_str(),
                 conductivity != analysis_thermal_conductivity.end()
                     ? real(conductivity->second).c_str()
                     : "",
                 source != analysis_material_source.end() ? source->second.c_str() : "",
                 mappingStatus(unused, cards, hasJson, jsonId, material_source).c_str());
  };

  for (const auto& entry : groups) {
    const int section = entry.first.first;
    writeRow(section, bdfReportSectionName(section, bulk_section_summaries), entry.first.second,
             entry.second, false);
  }
  // A card no element uses belongs to no section, so its row carries section -1, an empty name and
  // default totals. An unused property therefore appears once, after the grouped rows.
  for (const auto& entry : property_cards) {
    if (used.count(entry.first) == 0) writeRow(-1, "", entry.first, BdfReportTotals(), true);
  }
  return io::closeWritten(out, path);
}

// Writes one row per card, not per material: an id with both a MAT1 and a MAT4 gives two rows, in
// the order of its list.
bool writeBdfMaterialCardsCsv(const char* path,
                              const std::map<int, std::vector<BdfMaterialCard>>& material_cards) {
  if (path == nullptr) return false;
  std::FILE* out = io::openWritten(path);
  if (out == nullptr) return false;
  std::fprintf(out,
               "material_id,card_type,E,G,nu,rho,k,kxx,kxy,kxz,kyy,kyz,kzz,cp,h,mu,hgen,"
               "ref_enthalpy,tch,tdelta,qlat,raw_fields\n");
  // Each name must be spelled as the card readers put it into present_fields, or its column stays
  // blank. The order must follow the header line above, which is written separately.
  const std::pair<const char*, double BdfMaterialCard::*> columns[] = {
      {"E", &BdfMaterialCard::E},       {"G", &BdfMaterialCard::G},
      {"nu", &BdfMaterialCard::nu},     {"rho", &BdfMaterialCard::rho},
      {"k", &BdfMaterialCard::k},       {"kxx", &BdfMaterialCard::kxx},
      {"kxy", &BdfMaterialCard::kxy},   {"kxz", &BdfMaterialCard::kxz},
      {"kyy", &BdfMaterialCard::kyy},   {"kyz", &BdfMaterialCard::kyz},
      {"kzz", &BdfMaterialCard::kzz},   {"cp", &BdfMaterialCard::cp},
      {"h", &BdfMaterialCard::h},       {"mu", &BdfMaterialCard::mu},
      {"hgen", &BdfMaterialCard::hgen}, {"ref_enthalpy", &BdfMaterialCard::ref_enthalpy},
      {"tch", &BdfMaterialCard::tch},   {"tdelta", &BdfMaterialCard::tdelta},
      {"qlat", &BdfMaterialCard::qlat},
  };
  for (const auto& entry : material_cards) {
    for (const BdfMaterialCard& card : entry.second) {
      std::string line = std::to_string(card.material_id) + "," + card.card_type + ",";
      bool first = true;
      for (const auto& column : columns) {
        if (!first) line += ",";
        first = false;
        // An absent value still gets its comma, so the later columns stay in place and each row
        // has 2 ids, 19 values and the raw fields.
        if (card.present_fields.count(column.first) != 0) line += real(card.*column.second);
      }
      line += ",";
      // Joined with '|' because a comma would spread the card's fields over further columns.
      for (std::size_t i = 0; i < card.raw_fields.size(); ++i) {
        if (i > 0) line += "|";
        line += card.raw_fields[i];
      }
      std::fprintf(out, "%s\n", line.c_str());
    }
  }
  return io::closeWritten(out, path);
}

bool writeBdfCardSummaryCsv(const char* path,
                            const std::map<std::string, BdfCardSummary>& card_summaries) {
  if (path == nullptr) return false;
  std::FILE* out = io::openWritten(path);
  if (out == nullptr) return false;
  std::fprintf(out, "card_name,count,supported,used_for_analysis,used_for_diagnostics,warning_count\n");
  // The name printed is the one inside the record; the map's key only sets the row order.
  for (const auto& entry : card_summaries) {
    const BdfCardSummary& s = entry.second;
    std::fprintf(out, "%s,%d,%d,%d,%d,%d\n", s.card_name.c_str(), s.count, s.supported ? 1 : 0,
                 s.used_for_analysis ? 1 : 0, s.used_for_diagnostics ? 1 : 0, s.warning_count);
  }
  return io::closeWritten(out, path);
}

}  // namespace io
