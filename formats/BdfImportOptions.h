#pragma once
// What the caller tells the bulk-data thermal importer, named after the keys
// of the bdf_import input block.
#include <map>
#include <set>
#include <string>

namespace io {

struct BdfImportOptions {
  // Property id to material id. When not empty, every imported element's
  // property must be listed.
  std::map<int, int> property_to_material;
  // Property id to region id.
  std::map<int, int> property_to_region;
  // Bulk section index to section name.
  std::map<int, std::string> bulk_sections;
  // Elements with these property ids are skipped.
  std::set<int> exclude_property_ids;
  // False: QVOL cards are only counted.
  bool qvol_enabled = true;
  // Copied into the import summary.
  std::string material_source = "json";
  // Read by the caller's material application, not by the importer.
  std::string bdf_material_fallback = "error";
};

}  // namespace io
