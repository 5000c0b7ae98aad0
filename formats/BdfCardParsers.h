#pragma once
// Readers of the PSOLID, MAT1, MAT4 and MAT5 cards of a bulk-data deck. Each
// takes the joined field list of one card (the name first, then the data
// fields of its lines by position) and fills a default-constructed record;
// false means the card is refused.
#include <string>
#include <vector>

#include "core/config/BdfImportRecords.h"

namespace io {

// Refused with fewer than 3 fields, or when the property or material id or a
// CORDM that is there does not read whole; `fault` then names the field
// ("PSOLID 3, field CORDM "x" is not an integer"), empty for too few fields.
bool parsePsolidCard(const std::vector<std::string>& fields, BdfPropertyCard& card, std::string& fault);

// The material id of a MAT card of `cardType` ("MAT1", "MAT4", "MAT5"). Digits
// glued to the card name (MAT41) are the leading digits of the id when field
// 1 is all digits too (or blank). False, leaving `id`, with fewer than 2
// fields or when the id does not read.
bool parseMaterialIdWithOptionalCardSuffix(const std::vector<std::string>& fields,
                                           const std::string& cardType, int& id);

// Value fields that are blank or missing stay 0 and out of present_fields.
// Refused when the material id does not read, or a value field that is
// there is not one whole finite number (io::Converter, the NASTRAN forms
// "1.-3" and "2.5D+1" included); `fault` then names the card and the field
// ("MAT4 9, field H "1.5x" is not a number"), empty when no id is there.
bool parseMat1Card(const std::vector<std::string>& fields, BdfMaterialCard& card, std::string& fault);
bool parseMat4Card(const std::vector<std::string>& fields, BdfMaterialCard& card, std::string& fault);
bool parseMat5Card(const std::vector<std::string>& fields, BdfMaterialCard& card, std::string& fault);

}  // namespace io
