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

TEST(BdfCardParsers, PsolidKeepsIdsAndTextFieldsAndRefusesMissingIds) {
  io::BdfPropertyCard short_card;
  ASSERT_TRUE(io::parsePsolidCard({"PSOLID", "3", "7"}, short_card));
  EXPECT_EQ(short_card.property_id, 3);
  EXPECT_EQ(short_card.material_id, 7);
  EXPECT_EQ(short_card.cordm, 0);
  EXPECT_EQ(short_card.in, "");
  EXPECT_EQ(short_card.stress, "");
  EXPECT_EQ(short_card.isop, "");

  const Fields full{"PSOLID", "3", "7", "2", "BUBBLE", "GRID", "FULL", "SMECH"};
  io::BdfPropertyCard card;
  ASSERT_TRUE(io::parsePsolidCard(full, card));
  EXPECT_EQ(card.cordm, 2);
  EXPECT_EQ(card.in, "BUBBLE");
  EXPECT_EQ(card.stress, "GRID");
  EXPECT_EQ(card.isop, "FULL");
  EXPECT_EQ(card.raw_fields, full);

  // An unreadable cordm is no reason to refuse the card.
  io::BdfPropertyCard text_cordm;
  ASSERT_TRUE(io::parsePsolidCard({"PSOLID", "3", "7", "x"}, text_cordm));
  EXPECT_EQ(text_cordm.cordm, 0);

  for (const Fields& refused : {Fields{"PSOLID", "3"}, Fields{"PSOLID", "3", ""},
                                Fields{"PSOLID", "p", "7"}}) {
    io::BdfPropertyCard ignored;
    EXPECT_FALSE(io::parsePsolidCard(refused, ignored)) << refused.size();
  }
}

// Digits glued to the card name lead the material id when field 1 is all
// digits (or blank); otherwise field 1 alone is the id.
TEST(BdfCardParsers, MaterialIdWithCardSuffix) {
  struct Case {
    Fields fields;
    const char* type;
    bool ok;
    int id;
  };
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
    int id = -1;
    EXPECT_EQ(io::parseMaterialIdWithOptionalCardSuffix(c.fields, c.type, id), c.ok) << c.fields[0];
    EXPECT_EQ(id, c.id) << c.fields[0];
  }
}

TEST(BdfCardParsers, Mat4ValuesByPositionWithPresence) {
  const Fields fields{"MAT4", "9", "", "460.", "2.5+1", "x", "", "", "", "300.", "5.", "1.-3"};
  io::BdfMaterialCard card;
  ASSERT_TRUE(io::parseMat4Card(fields, card));
  EXPECT_EQ(card.material_id, 9);
  EXPECT_EQ(card.card_type, "MAT4");
  EXPECT_EQ(card.k, 0.0);
  EXPECT_EQ(card.cp, 460.0);
  EXPECT_EQ(card.rho, 25.0);  // NASTRAN exponent without letter
  EXPECT_EQ(card.h, 0.0);     // unreadable: absent, not an error
  EXPECT_EQ(card.tch, 300.0);
  EXPECT_EQ(card.tdelta, 5.0);
  EXPECT_EQ(card.qlat, 1e-3);
  EXPECT_EQ(card.present_fields, (Names{"cp", "rho", "tch", "tdelta", "qlat"}));
  EXPECT_EQ(card.raw_fields, fields);

  // nan and inf count as unreadable values.
  io::BdfMaterialCard notFinite;
  ASSERT_TRUE(io::parseMat4Card({"MAT4", "9", "nan", "inf", "7."}, notFinite));
  EXPECT_EQ(notFinite.k, 0.0);
  EXPECT_EQ(notFinite.cp, 0.0);
  EXPECT_EQ(notFinite.present_fields, Names{"rho"});

  io::BdfMaterialCard zero;
  ASSERT_TRUE(io::parseMat4Card({"MAT4", "9", "0."}, zero));
  EXPECT_EQ(zero.k, 0.0);
  EXPECT_EQ(zero.present_fields, Names{"k"});
}

TEST(BdfCardParsers, Mat1AndMat5Positions) {
  io::BdfMaterialCard mat1;
  ASSERT_TRUE(io::parseMat1Card({"MAT1", "4", "2.1+11", "", "0.3", "", "1.2-5", "20."}, mat1));
  EXPECT_EQ(mat1.card_type, "MAT1");
  EXPECT_EQ(mat1.E, 2.1e11);
  EXPECT_EQ(mat1.nu, 0.3);
  EXPECT_EQ(mat1.present_fields, (Names{"E", "nu"}));

  io::BdfMaterialCard bare;
  ASSERT_TRUE(io::parseMat1Card({"MAT1", "4"}, bare));
  EXPECT_TRUE(bare.present_fields.empty());

  io::BdfMaterialCard mat5;
  ASSERT_TRUE(io::parseMat5Card({"MAT5", "6", "1.", "2.", "3.", "4.", "5.", "6.", "7.", "8."}, mat5));
  EXPECT_EQ(mat5.card_type, "MAT5");
  const double values[] = {mat5.kxx, mat5.kxy, mat5.kxz, mat5.kyy, mat5.kyz, mat5.kzz, mat5.cp, mat5.rho};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(values[i], i + 1.0);
  EXPECT_EQ(mat5.present_fields.size(), 8u);

  io::BdfMaterialCard refused;
  EXPECT_FALSE(io::parseMat5Card({"MAT5", "six", "1."}, refused));
}
