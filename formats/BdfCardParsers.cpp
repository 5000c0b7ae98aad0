#include "formats/BdfCardParsers.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "formats/BdfTokenizer.h"

namespace io {

namespace {

struct ValueField {
  std::size_t position;
  const char* name;
  double BdfMaterialCard::*member;
};

const ValueField kMat1Fields[] = {
    {2, "E", &BdfMaterialCard::E},
    {3, "G", &BdfMaterialCard::G},
    {4, "nu", &BdfMaterialCard::nu},
    {5, "rho", &BdfMaterialCard::rho},
};

const ValueField kMat4Fields[] = {
    {2, "k", &BdfMaterialCard::k},
    {3, "cp", &BdfMaterialCard::cp},
    {4, "rho", &BdfMaterialCard::rho},
    {5, "h", &BdfMaterialCard::h},
    {6, "mu", &BdfMaterialCard::mu},
    {7, "hgen", &BdfMaterialCard::hgen},
    {8, "ref_enthalpy", &BdfMaterialCard::ref_enthalpy},
    {9, "tch", &BdfMaterialCard::tch},
    {10, "tdelta", &BdfMaterialCard::tdelta},
    {11, "qlat", &BdfMaterialCard::qlat},
};

const ValueField kMat5Fields[] = {
    {2, "kxx", &BdfMaterialCard::kxx},
    {3, "kxy", &BdfMaterialCard::kxy},
    {4, "kxz", &BdfMaterialCard::kxz},
    {5, "kyy", &BdfMaterialCard::kyy},
    {6, "kyz", &BdfMaterialCard::kyz},
    {7, "kzz", &BdfMaterialCard::kzz},
    {8, "cp", &BdfMaterialCard::cp},
    {9, "rho", &BdfMaterialCard::rho},
};

bool allDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

template <std::size_t N>
bool parseMaterialCard(const std::vector<std::string>& fields, const char* cardType,
                       const ValueField (&values)[N], BdfMaterialCard& card) {
  int id = 0;
  if (!parseMaterialIdWithOptionalCardSuffix(fields, cardType, id)) return false;
  card.material_id = id;
  card.card_type = cardType;
  card.raw_fields = fields;
  for (const ValueField& value : values) {
    if (value.position >= fields.size() || fields[value.position].empty()) continue;
    double number = 0.0;
    // nan and inf (which strtod reads) count as unreadable.
    if (!parseDouble(fields[value.position], number) || !std::isfinite(number)) continue;
    card.*value.member = number;
    card.present_fields.insert(value.name);
  }
  return true;
}

}  // namespace

bool parsePsolidCard(const std::vector<std::string>& fields, BdfPropertyCard& card) {
  if (fields.size() < 3) return false;
  int propertyId = 0;
  int materialId = 0;
  if (!parseInt(fields[1], propertyId) || !parseInt(fields[2], materialId)) return false;
  card.property_id = propertyId;
  card.material_id = materialId;
  if (fields.size() > 3) parseInt(fields[3], card.cordm);
  if (fields.size() > 4) card.in = fields[4];
  if (fields.size() > 5) card.stress = fields[5];
  if (fields.size() > 6) card.isop = fields[6];
  card.raw_fields = fields;
  return true;
}

bool parseMaterialIdWithOptionalCardSuffix(const std::vector<std::string>& fields,
                                           const std::string& cardType, int& id) {
  if (fields.size() < 2) return false;
  std::string name = upper(fields[0]);
  if (!name.empty() && name.back() == '*') name.pop_back();
  std::string suffix;
  if (name.compare(0, cardType.size(), cardType) == 0) suffix = trim(name.substr(cardType.size()));
  // MAT41 with field 1 = 23 is material 123: the digits after the name lead.
  if (!suffix.empty() && allDigits(suffix) && allDigits(fields[1])) {
    return parseInt(suffix + fields[1], id);
  }
  return parseInt(fields[1], id);
}

bool parseMat1Card(const std::vector<std::string>& fields, BdfMaterialCard& card) {
  return parseMaterialCard(fields, "MAT1", kMat1Fields, card);
}

bool parseMat4Card(const std::vector<std::string>& fields, BdfMaterialCard& card) {
  return parseMaterialCard(fields, "MAT4", kMat4Fields, card);
}

bool parseMat5Card(const std::vector<std::string>& fields, BdfMaterialCard& card) {
  return parseMaterialCard(fields, "MAT5", kMat5Fields, card);
}

}  // namespace io
