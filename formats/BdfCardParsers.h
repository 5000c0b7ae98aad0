#pragma once
// Readers of the PSOLID, MAT1, MAT4 and MAT5 cards of a bulk-data deck. Each
// takes the joined field list of one card (the name first, then the data
// fields of its lines by position) and fills a default-constructed record;
// false means the card is refused.
#include <string>
#include <vector>

#include "core/config/BdfImportRecords.h"

namespace io {

// Refused with fewer than 3 fields or an unreadable property or material id.
bool parsePsolidCard(const std::vector<std::string>& fields, BdfPropertyCard& card);

// The material id of a MAT card of `cardType` ("MAT1", "MAT4", "MAT5"). Digits
// glued to the card name (MAT41) are the leading digits of the id when field
// 1 is all digits too (or blank). False, leaving `id`, with fewer than 2
// fields or when the id does not read.
bool parseMaterialIdWithOptionalCardSuffix(const std::vector<std::string>& fields,
                                           const std::string& cardType, int& id);

// Refused only when the material id does not read; value fields that are
// blank, missing or unreadable stay 0 and out of present_fields.
bool parseMat1Card(const std::vector<std::string>& fields, BdfMaterialCard& card);
bool parseMat4Card(const std::vector<std::string>& fields, BdfMaterialCard& card);
bool parseMat5Card(const std::vector<std::string>& fields, BdfMaterialCard& card);

}  // namespace io
