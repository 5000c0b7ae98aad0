/*
 * Checks which JSON kinds the input document may hold at known places, and the exact text of the
 * refusal when a member has another kind. Both tests send small documents through one helper,
 * which turns a refusal into its message and a pass into an empty text. One table pairs documents
 * with the message they must give; the other lists documents that must pass, including members
 * whose content is not judged here.
 */
#include "input/MemberKinds.h"

#include <gtest/gtest.h>

#include <string>

#include "core/io/RunRefusal.h"
#include "tests/input/JsonTestSupport.h"

namespace {

using inputtest::LoggedRun;
using inputtest::parse;

// The refusal of a document, or an empty text when it is taken.
std::string refusalOf(const std::string& document) {
  // Only RunRefusal becomes a text; an exception of another type leaves the helper and fails the
  // test that called it.
  try {
    io::refuseMistypedMembers(parse(document));
  } catch (const utility::RunRefusal& refusal) {
    return refusal.what();
  }
  // An empty text stands for a pass, so a refusal without a message would look the same.
  return "";
}

TEST(MemberKinds, AMemberOfAnotherKindIsRefusedNamingItsPath) {
  LoggedRun run;
  // The path in a message joins member names with slashes and adds the index of an array element,
  // counted from 0, as in gap_pairing_diagnostics[0]. Null is a kind of its own and does not count
  // as an absent member. Some places take two kinds, and the message then names both, as for
  // SOLVER.
  const struct {
    const char* document;
    const char* refusal;
  } cases[] = {
      {R"({"10_1_Input_Files": {"MESH_FILE": ["box.neu"]}})",
       "ERROR: 10_1_Input_Files/MESH_FILE: it is an array; it must be a text"},
      {R"({"10_1_Input_Files": {"INPUT_MESH_PATH": 5}})",
       "ERROR: 10_1_Input_Files/INPUT_MESH_PATH: it is a number; it must be a text"},
      {R"({"13_Boundary_Conditions": {"STRUCTURAL_MODAL": {"MASS_MATRIX": 1}}})",
       "ERROR: 13_Boundary_Conditions/STRUCTURAL_MODAL/MASS_MATRIX: it is a number; it must be a text"},
      {R"({"13_Boundary_Conditions": {"STRUCTURAL_MODAL": {"SOLVER": null}}})",
       "ERROR: 13_Boundary_Conditions/STRUCTURAL_MODAL/SOLVER: it is null; it must be a text or a number"},
      {R"({"16_Material_Properties": {"16_1_3D_Element_Properties": [{"MAT_ID": 1, "ThermalProperty": []}]}})",
       "ERROR: 16_Material_Properties/16_1_3D_Element_Properties[0]/ThermalProperty: it is an array; it must be "
       "an object"},
      {R"({"16_Material_Properties": {"16_1_3D_Element_Properties": [{"ElectricProperty": {"permittivity": 4}}]}})",
       "ERROR: 16_Material_Properties/16_1_3D_Element_Properties[0]/ElectricProperty/permittivity: it is a "
       "number; it must be an object"},
      {R"({"thermal_network": {"gap_pairing_diagnostics": [{"require_opposite_normals": "yes"}]}})",
       "ERROR: thermal_network/gap_pairing_diagnostics[0]/require_opposite_normals: it is a string; it must be "
       "true or false"},
      {R"({"thermal_network": {"surface_groups": {"bore": true}}})",
       "ERROR: thermal_network/surface_groups/bore: it is a boolean; it must be a number"},
      {R"({"bdf_import": {"BULK_SECTIONS": {"1": 7}}})",
       "ERROR: bdf_import/BULK_SECTIONS/1: it is a number; it must be a text"},
      {R"({"metaData": {"type": "VelostraInput", "VelostraVersion": "1.0", "comments": 7}})",
       "ERROR: metaData/comments: it is a number; it must be a text"},
      {R"({"10_2_Output_Files": {"POST_DATA_FILE": null}})",
       "ERROR: 10_2_Output_Files/POST_DATA_FILE: it is null; it must be a text or a number"},
      {R"({"PotentialSources": {"TPOTSUF": [{"SMAT": {}}]}})",
       "ERROR: PotentialSources/TPOTSUF[0]/SMAT: it is an object; it must be a number"},
      {R"({"gap_thermal_couplings": {}})", "ERROR: gap_thermal_couplings: it is an object; it must be an array"},
      // A number given as text is an expression that parses whole.
      {R"({"thermal_volume_heat_sources": [{"qvol": "1e6 W"}]})",
       "ERROR: thermal_volume_heat_sources[0]/qvol: \"1e6 W\" is neither a number nor an expression that parses "
       "whole (an expression knows numbers, operators and functions; no names such as pi, no units)"},
  };
  // EXPECT lets the loop go on after a mismatch, and the document is printed to tell which row
  // failed.
  for (const auto& c : cases) EXPECT_EQ(refusalOf(c.document), c.refusal) << c.document;
}

TEST(MemberKinds, TheKindsTheKeysTakeAndMembersNoOneReadsPass) {
  LoggedRun run;
  // Number places also take text that parses as an expression, such as "20+273" or "1e-9". Some
  // members have more than one accepted form: surface_groups may be an array of objects here,
  // while the table above judges it as an object of numbers. A thermal conductivity may be a bare
  // 5, though a permittivity of 4 is refused above.
  const char* const taken[] = {
      R"({"10_1_Input_Files": {"INPUT_MESH_FILE": 2, "MESH_FILE": "ring.orm"}})",
      R"({"13_Boundary_Conditions": {"STRUCTURAL_MODAL": {"SOLVER": "SPARSE", "TOLERANCE": "1e-9"}}})",
      R"({"thermal_network": {"elements": [{"type": "TEMP", "node": 7, "temperature": "20+273"}],
                              "surface_groups": [{"name": "bore", "id": 11}],
                              "gap_thermal_couplings": [{"enabled": 0}]}})",
      R"({"16_Material_Properties": {"16_1_3D_Element_Properties": [{"ThermalProperty": {"conductivity": 5}}]}})",
      // Warned as unknown elsewhere: what it holds is not judged here.
      R"({"13_Boundary_Conditions": {"STRUCTURAL_2D": {"MESH_FILE": 5}}})",
      R"({"17_Field_Source": [{"TPOTVOL": {"DATA": [{"anything": null}]}}]})",
  };
  for (const char* document : taken) EXPECT_EQ(refusalOf(document), "") << document;
}

}  // namespace
