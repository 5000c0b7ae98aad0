#pragma once
// Plain records that describe what the bulk-data thermal importer read; the
// run configuration record keeps copies of them after the import.
#include <set>
#include <string>
#include <vector>

namespace io {

struct BdfImportSummary {
  int num_grids = 0;
  int num_bulk_sections = 0;
  int num_ctetra = 0;
  int num_cpenta = 0;
  int num_chexa = 0;
  int num_cpyram = 0;
  int num_elements_total = 0;
  int num_qvol_elements = 0;
  int num_elements_without_qvol = 0;
  int num_properties = 0;
  int num_psolid = 0;
  int num_mat1 = 0;
  int num_mat4 = 0;
  int num_mat5 = 0;
  int num_properties_with_psolid = 0;
  int num_properties_without_psolid = 0;
  int num_material_cards = 0;
  int num_material_missing = 0;
  std::string material_source = "json";
  int num_properties_using_json_material = 0;
  int num_properties_using_bdf_mat4 = 0;
  int num_properties_missing_bdf_mat4 = 0;
  int num_warnings = 0;
};

struct BdfBulkSectionImportSummary {
  int bulk_section_id = 0;
  std::string bulk_section_name;
  int num_grids = 0;
  int num_elements = 0;
  int num_ctetra = 0;
  int num_cpenta = 0;
  int num_chexa = 0;
  int num_cpyram = 0;
  int num_qvol_elements = 0;
  int num_elements_without_qvol = 0;
};

struct BdfElementMetadata {
  int bulk_section_id = 0;
  std::string bulk_section_name;
  int element_id = 0;
  int property_id = 0;
  int region_id = 0;
  int material_id = 0;
  double qvol = 0.0;
};

struct BdfCardSummary {
  std::string card_name;
  int count = 0;
  bool supported = false;
  bool used_for_analysis = false;
  bool used_for_diagnostics = false;
  int warning_count = 0;
};

// One PSOLID card.
struct BdfPropertyCard {
  int property_id = 0;
  int material_id = 0;
  int cordm = 0;
  std::string in;
  std::string stress;
  std::string isop;
  std::vector<std::string> raw_fields;
};

// One MAT1, MAT4 or MAT5 card. present_fields tells a value read as 0 from
// a value never read.
struct BdfMaterialCard {
  int material_id = 0;
  std::string card_type;
  double E = 0.0;
  double G = 0.0;
  double nu = 0.0;
  double rho = 0.0;
  double k = 0.0;
  double kxx = 0.0;
  double kxy = 0.0;
  double kxz = 0.0;
  double kyy = 0.0;
  double kyz = 0.0;
  double kzz = 0.0;
  double cp = 0.0;
  double h = 0.0;
  double mu = 0.0;
  double hgen = 0.0;
  double ref_enthalpy = 0.0;
  double tch = 0.0;
  double tdelta = 0.0;
  double qlat = 0.0;
  std::set<std::string> present_fields;
  std::vector<std::string> raw_fields;
  int line = 0;  // the deck line the card begins on
};

}  // namespace io
