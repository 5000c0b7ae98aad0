// The fingerprint a hand-over is stored with: any file name comes back as
// written, the model is the document's values however they are spelled, and
// the settings beyond the model are named where they differ.
#include "control/RunFingerprint.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/config/Conditions.h"
#include "input/InputDocument.h"
#include "input/InputReader.h"

namespace {

using controller::ModelFingerprint;

const std::string kDigest(64, 'a');

TEST(RunFingerprint, EveryFileNameComesBackAsWritten) {
  testsupport::ScratchDir scratch;
  const std::vector<std::string> names = {
      "solution", "expanded velocity.csv", " leading blank", "trailing blank ", "\"quoted\" name", "\"",
      "back\\slash", "tab\tand\nnewline", "a\x7f" "b", "ünïcödé ñame.csv", "dir/sub dir/file.csv"};
  ModelFingerprint written;
  written.mesh = "0123456789abcdef";
  written.model = "fedcba9876543210";
  for (const std::string& name : names) written.files[name] = kDigest;
  controller::writeFingerprint("fingerprint", written);
  ModelFingerprint read;
  ASSERT_TRUE(controller::readFingerprint("fingerprint", read)) << testsupport::readFile("fingerprint");
  EXPECT_EQ(read.files, written.files);
  EXPECT_EQ(read.mesh, written.mesh);
  EXPECT_EQ(read.numbering, "");
  // One line per field: a name never breaks a line.
  const std::string text = testsupport::readFile("fingerprint");
  EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), 3 + names.size());
}

// Fingerprints written before names were quoted stay readable.
TEST(RunFingerprint, AFingerprintOfBareNamesStaysReadable) {
  testsupport::ScratchDir scratch;
  testsupport::writeFile("fingerprint", "mesh 0123456789abcdef\nmodel fedcba9876543210\nnumbering -\nfile RHS.mm " +
                                            kDigest + "\nfile load_vector " + kDigest + "\n");
  ModelFingerprint read;
  ASSERT_TRUE(controller::readFingerprint("fingerprint", read));
  EXPECT_EQ(read.files.size(), 2u);
  EXPECT_EQ(read.files.count("RHS.mm"), 1u);
  EXPECT_TRUE(read.settings.empty());
  EXPECT_FALSE(read.checked);
}

TEST(RunFingerprint, DamagedLinesAreNoFingerprint) {
  testsupport::ScratchDir scratch;
  const std::string head = "mesh 0123456789abcdef\nmodel fedcba9876543210\nnumbering -\n";
  for (const std::string& line : std::vector<std::string>{"file \"unclosed " + kDigest, "file \"bad\\q\" " + kDigest,
                                  "file two names " + kDigest, "setting mass_matrix", "checked no"}) {
    testsupport::writeFile("fingerprint", head + line + "\n");
    ModelFingerprint read;
    EXPECT_FALSE(controller::readFingerprint("fingerprint", read)) << line;
  }
}

// A run digests its mesh once; the next run in the same process (the
// Python module's) digests the file as it finds it.
TEST(RunFingerprint, EachRunDigestsTheMeshAsItFindsIt) {
  testsupport::ScratchDir scratch;
  testsupport::writeFile("m.orm", "first mesh");
  std::string first;
  {
    controller::ModelDigestsOfRun run;
    first = controller::currentModel("", "m.orm").mesh;
    EXPECT_EQ(controller::currentModel("", "m.orm").mesh, first);
  }
  testsupport::writeFile("m.orm", "other mesh");
  controller::ModelDigestsOfRun next;
  const std::string other = controller::currentModel("", "m.orm").mesh;
  EXPECT_FALSE(first.empty());
  EXPECT_NE(other, first);
}

class DocumentModel : public testing::Test {
 protected:
  void TearDown() override {
    clearInputJson();
    config::resetConditions();
  }
  // The model fingerprint of a thermal document whose conductivity is
  // written as `conductivity` (a JSON text).
  static std::string modelWith(const std::string& conductivity) {
    Json::Value document;
    Json::CharReaderBuilder reader;
    std::string errors;
    const std::string text =
        "{\"2_Analysis_Type\": {\"ANALYSIS_TYPE\": 1}, \"16_Material_Properties\": {\"16_1_3D_Element_Properties\": "
        "[{\"MAT_ID\": 1, \"ThermalProperty\": {\"CONDUCTIVITY\": " +
        conductivity + "}}]}, \"13_Boundary_Conditions\": {\"STRUCTURAL_MODAL\": {\"MASS_MATRIX\": \"LUMPED\"}}}";
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(reader, in, &document, &errors)) << errors;
    io::InputReader::setInputJson(document);
    return controller::currentModel("input.json", "no mesh").model;
  }
};

// The readers take a number by its value: the fingerprint does too.
TEST_F(DocumentModel, OneValueInAnySpellingIsOneModel) {
  const std::string integer = modelWith("25");
  for (const char* spelling : {"25.0", "2.5e1", "250e-1", "\"5*5\"", "\"25\"", "\"sqrt(625)\""})
    EXPECT_EQ(modelWith(spelling), integer) << spelling;
  for (const char* other : {"26", "25.000001", "\"5*5.1\"", "true"})
    EXPECT_NE(modelWith(other), integer) << other;
}

TEST_F(DocumentModel, SettingsAreNamedByTheKeyThatDiffers) {
  config::resetConditions();
  conditions.structural_input.structural_modal.NUM_MODES = 4;
  const ModelFingerprint stored = controller::withSettings({}, conditions, {controller::kModalSolveSetting});
  conditions.structural_input.structural_modal.NUM_MODES = 10;
  conditions.structural_input.structural_modal.MASS_MATRIX = 1;
  const ModelFingerprint now =
      controller::withSettings({}, conditions, {controller::kModalSolveSetting, controller::kMassMatrixSetting});
  // Only what both record is compared: the stored set has no mass matrix.
  EXPECT_EQ(controller::settingsDifference(stored, now),
            "STRUCTURAL_MODAL NUM_MODES was 4 when they were written and is 10 in this run");
  EXPECT_EQ(controller::settingsDifference(now, now), "");
}

}  // namespace
