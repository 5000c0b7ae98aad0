// PSOLID and MAT1 / MAT4 / MAT5 cards from their joined field lists.
#include "formats/BdfCardParsers.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Fields = std::vector<std::string>;
using Names = std::set<std::string>;

}  // namespace

// Optional fields fall back to defaults, while the two ids must be there and read whole. A refused
// card returns false and leaves its reason in fault.
TEST(BdfCardParsers, PsolidKeepsIdsAndTextFieldsAndRefusesMissingIds) {
  io::BdfPropertyCard short_card;
  std::string fault;
  // The name, PID and MID make the shortest card accepted; CORDM then stays 0 and the text fields
  // stay empty.
  ASSERT_TRUE(io::parsePsolidCard({"PSOLID", "3", "7"}, short_card, fault));
  EXPECT_EQ(short_card.property_id, 3);
  EXPECT_EQ(short_card.material_id, 7);
  EXPECT_EQ(short_card.cordm, 0);
  EXPECT_EQ(short_card.in, "");
  EXPECT_EQ(short_card.stress, "");
  EXPECT_EQ(short_card.isop, "");

  // CORDM, IN, STRESS and ISOP are read by position from index 3 on. The last entry, SMECH, is
  // checked through raw_fields alone, which must hold the whole list with the card name.
  const Fields full{"PSOLID", "3", "7", "2", "BUBBLE", "GRID", "FULL", "SMECH"};
  io::BdfPropertyCard card;
  ASSERT_TRUE(io::parsePsolidCard(full, card, fault));
  EXPECT_EQ(card.cordm, 2);
  EXPECT_EQ(card.in, "BUBBLE");
  EXPECT_EQ(card.stress, "GRID");
  EXPECT_EQ(card.isop, "FULL");
  EXPECT_EQ(card.raw_fields, full);

  // A blank CORDM is the default; one that is there is read whole. (An
  // unreadable CORDM was once passed over.)
  io::BdfPropertyCard blank_cordm;
  ASSERT_TRUE(io::parsePsolidCard({"PSOLID", "3", "7", " "}, blank_cordm, fault));
  EXPECT_EQ(blank_cordm.cordm, 0);

  // A list that ends before MID is refused with an empty fault, whereas a MID that is there but
  // blank gets a message. Messages begin with "PSOLID 3" once the PID has been read; where the PID
  // itself is unreadable, the field stands alone.
  const struct {
    Fields fields;
    const char* fault;
  } refused[] = {
      {{"PSOLID", "3"}, ""},
      {{"PSOLID", "3", ""}, "PSOLID 3, field MID is blank"},
      {{"PSOLID", "p", "7"}, "field PID \"p\" is not an integer"},
      {{"PSOLID", "3", "7", "x"}, "PSOLID 3, field CORDM \"x\" is not an integer"},
      {{"PSOLID", "3", "7", "1.5"}, "PSOLID 3, field CORDM \"1.5\" is not an integer"},
      {{"PSOLID", "3", "7x"}, "PSOLID 3, field MID \"7x\" is not an integer"},
  };
  for (const auto& c : refused) {
    io::BdfPropertyCard ignored;
    EXPECT_FALSE(io::parsePsolidCard(c.fields, ignored, fault)) << c.fields.size();
    EXPECT_EQ(fault, c.fault);
  }
}

// Digits glued to the card name lead the material id when field 1 is all
// digits (or blank); otherwise field 1 alone is the id.
TEST(BdfCardParsers, MaterialIdWithCardSuffix) {
  // ok is the expected return value and id the expected output, which is -1 for the refused rows.
  struct Case {
    Fields fields;
    const char* type;
    bool ok;
    int id;
  };
  // Worked through: MAT41 with 23 joins "1" and "23" to 123, MAT41 with a blank field gives 1, and
  // MAT10 with 7 gives "07", so 7. A trailing star is dropped before joining, so MAT41* with 5
  // gives 15. With no field 1 in the list at all, even MAT41 is refused.
  const Case cases[] = {
      {{"MAT4", "12"}, "MAT4", true, 12},
      {{"MAT41", "23"}, "MAT4", true, 123},
      {{"mat41", "23"}, "MAT4", true, 123},
      {{"MAT41", "", "25."}, "MAT4", true, 1},
      {{"MAT10", "7"}, "MAT1", true, 7},
      {{"MAT4*", "5"}, "MAT4", true, 5},
      {{"MAT41*", "5"}, "MAT4", true, 15},
      // Field 1 not all digits: read alone.
      {{"MAT41", "-2"}, "MAT4", true, -2},
      {{"MAT4X", "8"}, "MAT4", true, 8},
      {{"MAT41"}, "MAT4", false, -1},
      {{"MAT4", ""}, "MAT4", false, -1},
      {{"MAT4", "x"}, "MAT4", false, -1},
  };
  for (const Case& c : cases) {
    // Starting from -1 lets the refused rows check that no half-read id comes out.
    int id = -1;
    EXPECT_EQ(io::parseMaterialIdWithOptionalCardSuffix(c.fields, c.type, id), c.ok) << c.fields[0];
    EXPECT_EQ(id, c.id) << c.fields[0];
  }
}

// Values are taken by index, K at 2 through QLAT at 11, so each blank entry in the list holds a
// place and must stay for the later ones to land correctly.
TEST(BdfCardParsers, Mat4ValuesByPositionWithPresence) {
  const Fields fields{"MAT4", "9", "", "460.", "2.5+1", " ", "", "", "", "300.", "5.", "1.-3"};
  io::BdfMaterialCard card;
  std::string fault;
  ASSERT_TRUE(io::parseMat4Card(fields, card, fault));
  EXPECT_EQ(card.material_id, 9);
  EXPECT_EQ(card.card_type, "MAT4");
  // A blank K also reads 0.0, so the number can't tell absent from zero; present_fields does.
  EXPECT_EQ(card.k, 0.0);
  EXPECT_EQ(card.cp, 460.0);
  EXPECT_EQ(card.rho, 25.0);  // NASTRAN exponent without letter
  EXPECT_EQ(card.h, 0.0);     // blank: absent
  EXPECT_EQ(card.tch, 300.0);
  EXPECT_EQ(card.tdelta, 5.0);
  // "1.-3" is a mantissa and an exponent without the letter, 1e-3, not a subtraction.
  EXPECT_EQ(card.qlat, 1e-3);
  EXPECT_EQ(card.present_fields, (Names{"cp", "rho", "tch", "tdelta", "qlat"}));
  EXPECT_EQ(card.raw_fields, fields);

  // The counterpart of the blank K above: a written "0." gives the same value but puts "k" in
  // present_fields.
  io::BdfMaterialCard zero;
  ASSERT_TRUE(io::parseMat4Card({"MAT4", "9", "0."}, zero, fault));
  EXPECT_EQ(zero.k, 0.0);
  EXPECT_EQ(zero.present_fields, Names{"k"});
}

// A value field that is there is one whole finite number or the card is
// refused naming the card and the field. (Such a field was once taken as
// absent, which gave a default or a refusal about a missing value.)
TEST(BdfCardParsers, AValueFieldThatDoesNotReadWholeRefusesTheCard) {
  // The parser is a column of the table, so the three material cards share one loop and must keep
  // the same signature.
  const struct {
    Fields fields;
    bool (*parse)(const std::vector<std::string>&, io::BdfMaterialCard&, std::string&);
    const char* fault;
  } cases[] = {
      {{"MAT4", "9", "1.5x"}, io::parseMat4Card, "MAT4 9, field K \"1.5x\" is not a number"},
      {{"MAT4", "9", "25.", "460.", "7800.", "x"}, io::parseMat4Card, "MAT4 9, field H \"x\" is not a number"},
      {{"MAT4", "9", "nan"}, io::parseMat4Card, "MAT4 9, field K \"nan\" is not a number"},
      {{"MAT4", "9", "25.", "inf"}, io::parseMat4Card, "MAT4 9, field CP \"inf\" is not a number"},
      {{"MAT4", "9", "0x19"}, io::parseMat4Card, "MAT4 9, field K \"0x19\" is not a number"},
      {{"MAT4", "9", "1.5 2.0"}, io::parseMat4Card, "MAT4 9, field K \"1.5 2.0\" is not a number"},
      {{"MAT1", "4", "2.1+11", "", "0.3.1"}, io::parseMat1Card, "MAT1 4, field NU \"0.3.1\" is not a number"},
      {{"MAT5", "6", "1.", "2.", "3.", "4.", "5.", "6.", "7.", "1e999"}, io::parseMat5Card,
       "MAT5 6, field RHO \"1e999\" is too large for a number"},
      {{"MAT5", "six", "1."}, io::parseMat5Card, "field MID \"six\" is not an integer"},
      {{"MAT1", ""}, io::parseMat1Card, "field MID is blank"},
      {{"MAT1"}, io::parseMat1Card, ""},
  };
  for (const auto& c : cases) {
    io::BdfMaterialCard card;
    // The old text must be replaced even when the card is refused without a message: the bare MAT1
    // row expects an empty fault, not "earlier".
    std::string fault = "earlier";
    EXPECT_FALSE(c.parse(c.fields, card, fault)) << c.fields[0];
    EXPECT_EQ(fault, c.fault) << c.fields[0];
  }
}

TEST(BdfCardParsers, Mat1AndMat5Positions) {
  io::BdfMaterialCard mat1;
  std::string fault;
  // E stands at index 2 and NU at 4, with a blank G between them. The entries 1.2-5 and 20. behind
  // the blank RHO add nothing to present_fields.
  ASSERT_TRUE(io::parseMat1Card({"MAT1", "4", "2.1+11", "", "0.3", "", "1.2-5", "20."}, mat1, fault));
  EXPECT_EQ(mat1.card_type, "MAT1");
  EXPECT_EQ(mat1.E, 2.1e11);
  EXPECT_EQ(mat1.nu, 0.3);
  EXPECT_EQ(mat1.present_fields, (Names{"E", "nu"}));

  // An id without values is a valid card; it is the empty present_fields that says there is
  // nothing to use.
  io::BdfMaterialCard bare;
  ASSERT_TRUE(io::parseMat1Card({"MAT1", "4"}, bare, fault));
  EXPECT_TRUE(bare.present_fields.empty());

  io::BdfMaterialCard mat5;
  ASSERT_TRUE(io::parseMat5Card({"MAT5", "6", "1.", "2.", "3.", "4.", "5.", "6.", "7.", "8."}, mat5, fault));
  EXPECT_EQ(mat5.card_type, "MAT5");
  const double values[] = {mat5.kxx, mat5.kxy, mat5.kxz, mat5.kyy, mat5.kyz, mat5.kzz, mat5.cp, mat5.rho};
  // The card holds 1 to 8 in field order, so two swapped positions, say kxz and kyy, would show up
  // as 4 and 3.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(values[i], i + 1.0);
  EXPECT_EQ(mat5.present_fields.size(), 8u);

  io::BdfMaterialCard refused;
  EXPECT_FALSE(io::parseMat5Card({"MAT5", "six", "1."}, refused, fault));
}
