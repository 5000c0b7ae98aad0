#pragma once
// Imports a NASTRAN bulk-data deck that describes a thermal solid mesh:
// GRID, CTETRA, CPENTA, CHEXA, QVOL, PSOLID, MAT1, MAT4 and MAT5 inside one or
// more BEGIN BULK sections. The first card it cannot accept ends the import
// with one error text; unknown cards are skipped with one warning per name.
#include <map>
#include <string>
#include <vector>

#include "core/config/BdfImportRecords.h"
#include "formats/BdfImportOptions.h"
#include "formats/BdfImportResult.h"

namespace io {

class BdfThermalMeshImporter {
 public:
  // Never throws for bad input: a failure leaves ok false, error_message
  // set and no mesh.
  BdfImportResult importFile(const std::string& path, const BdfImportOptions& options) const;

  // The upper-cased name field without one trailing '*', replaced by the
  // first known card name it begins with (CHEXA20 is CHEXA, MAT41 is MAT4).
  static std::string cardName(const std::vector<std::string>& fields);

  // The bulk_sections name of the section, or "bulk_<index>".
  static std::string bulkSectionName(int index, const BdfImportOptions& options);

  // Records one sighting of a card name.
  static void markCardSummary(std::map<std::string, BdfCardSummary>& summaries,
                              const std::string& name, bool supported, bool used_for_analysis,
                              bool used_for_diagnostics, bool warning);
};

}  // namespace io
