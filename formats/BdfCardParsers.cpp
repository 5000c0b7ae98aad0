/*
 * Turns the joined fields of one PSOLID or MAT card into a record. The three MAT readers share one
 * template and differ only in the table they pass, which ties a field position to a record member
 * and to the names used in present_fields and in messages. The material id is read first, since
 * messages about the value fields quote it. A refused card may leave its record partly filled, so
 * the record is to be used only after a true result.
 */
#include "formats/BdfCardParsers.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/io/Converter.h"
#include "formats/BdfTokenizer.h"

namespace io {

namespace {

// Positions count the card name as 0 and the id as 1, so values start at 2. The member pointer
// lets one loop store into a different member of the record for each row.
struct ValueField {
  std::size_t position;
  const char* name;   // as present_fields holds it
  const char* field;  // as the card's layout names it
  double BdfMaterialCard::*member;
};

const ValueField kMat1Fields[] = {
    {2, "E", "E", &BdfMaterialCard::E},
    {3, "G", "G", &BdfMaterialCard::G},
    {4, "nu", "NU", &BdfMaterialCard::nu},
    {5, "rho", "RHO", &BdfMaterialCard::rho},
};

const ValueField kMat4Fields[] = {
    {2, "k", "K", &BdfMaterialCard::k},
    {3, "cp", "CP", &BdfMaterialCard::cp},
    {4, "rho", "RHO", &BdfMaterialCard::rho},
    {5, "h", "H", &BdfMaterialCard::h},
    {6, "mu", "MU", &BdfMaterialCard::mu},
    {7, "hgen", "HGEN", &BdfMaterialCard::hgen},
    {8, "ref_enthalpy", "REFENTH", &BdfMaterialCard::ref_enthalpy},
    {9, "tch", "TCH", &BdfMaterialCard::tch},
    {10, "tdelta", "TDELTA", &BdfMaterialCard::tdelta},
    {11, "qlat", "QLAT", &BdfMaterialCard::qlat},
};

const ValueField kMat5Fields[] = {
    {2, "kxx", "KXX", &BdfMaterialCard::kxx},
    {3, "kxy", "KXY", &BdfMaterialCard::kxy},
    {4, "kxz", "KXZ", &BdfMaterialCard::kxz},
    {5, "kyy", "KYY", &BdfMaterialCard::kyy},
    {6, "kyz", "KYZ", &BdfMaterialCard::kyz},
    {7, "kzz", "KZZ", &BdfMaterialCard::kzz},
    {8, "cp", "CP", &BdfMaterialCard::cp},
    {9, "rho", "RHO", &BdfMaterialCard::rho},
};

// "field CP "1.5x" is not a number", or "... is blank" for an empty field.
std::string fieldFault(const char* name, const std::string& field, bool integer) {
  const std::string text = trim(field);
  if (text.empty()) return std::string("field ") + name + " is blank";
  return Converter::fieldFault(std::string("field ") + name, text, integer);
}

// Also true for empty text. That is how MAT41 with an empty id field gets the id 1, from the
// digits of its name alone.
bool allDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// N is deduced from the table, so a row added to a table is read without any change here.
template <std::size_t N>
bool parseMaterialCard(const std::vector<std::string>& fields, const char* cardType,
                       const ValueField (&values)[N], BdfMaterialCard& card, std::string& fault) {
  // Cleared first, so that an empty fault together with false can tell the caller that the card
  // has no id field at all.
  fault.clear();
  int id = 0;
  if (!parseMaterialIdWithOptionalCardSuffix(fields, cardType, id)) {
    if (fields.size() >= 2) fault = fieldFault("MID", fields[1], true);
    return false;
  }
  card.material_id = id;
  card.card_type = cardType;
  // Holds the fields as they came, name included; the material card report writes them out again.
  card.raw_fields = fields;
  for (const ValueField& value : values) {
    if (value.position >= fields.size() || trim(fields[value.position]).empty()) continue;
    // A field that is there is a value read whole: one taken for absent
    // would give a default or a refusal about a missing value elsewhere.
    double number = 0.0;
    if (!parseDouble(fields[value.position], number)) {
      fault = std::string(cardType) + " " + std::to_string(id) + ", " +
              fieldFault(value.field, fields[value.position], false);
      return false;
    }
    card.*value.member = number;
    // Records that the field was given, which the value alone cannot show: a written 0 and a blank
    // field both leave 0 in the member.
    card.present_fields.insert(value.name);
  }
  return true;
}

}  // namespace

// Both ids are read into locals and stored only when both are good, so a bad PID or MID leaves the
// record untouched. CORDM is read after that, and a bad one is refused with the ids already
// stored.
bool parsePsolidCard(const std::vector<std::string>& fields, BdfPropertyCard& card, std::string& fault) {
  fault.clear();
  if (fields.size() < 3) return false;
  int propertyId = 0;
  int materialId = 0;
  if (!parseInt(fields[1], propertyId)) {
    fault = fieldFault("PID", fields[1], true);
    return false;
  }
  if (!parseInt(fields[2], materialId)) {
    fault = "PSOLID " + std::to_string(propertyId) + ", " + fieldFault("MID", fields[2], true);
    return false;
  }
  card.property_id = propertyId;
  card.material_id = materialId;
  // A blank or missing CORDM is accepted and keeps the value the record came with.
  if (fields.size() > 3 && !trim(fields[3]).empty() && !parseInt(fields[3], card.cordm)) {
    fault = "PSOLID " + std::to_string(propertyId) + ", " + fieldFault("CORDM", fields[3], true);
    return false;
  }
  // The remaining fields are copied as text, untrimmed and unchecked.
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
  // When the name does not begin with cardType the suffix stays empty, and the id is then read
  // from field 1 alone.
  if (name.compare(0, cardType.size(), cardType) == 0) suffix = trim(name.substr(cardType.size()));
  // MAT41 with field 1 = 23 is material 123: the digits after the name lead.
  if (!suffix.empty() && allDigits(suffix) && allDigits(fields[1])) {
    // The two are joined as text, not added: "1" and "23" give "123", and leading zeros in field 1
    // keep their place, so "1" and "05" give 105.
    return parseInt(suffix + fields[1], id);
  }
  return parseInt(fields[1], id);
}

bool parseMat1Card(const std::vector<std::string>& fields, BdfMaterialCard& card, std::string& fault) {
  return parseMaterialCard(fields, "MAT1", kMat1Fields, card, fault);
}

bool parseMat4Card(const std::vector<std::string>& fields, BdfMaterialCard& card, std::string& fault) {
  return parseMaterialCard(fields, "MAT4", kMat4Fields, card, fault);
}

bool parseMat5Card(const std::vector<std::string>& fields, BdfMaterialCard& card, std::string& fault) {
  return parseMaterialCard(fields, "MAT5", kMat5Fields, card, fault);
}

}  // namespace io
