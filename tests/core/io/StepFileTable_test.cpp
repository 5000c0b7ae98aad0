// The one table of a run's steps and their files: each file name stands once
// with the one step that writes it, a table a link reads by its header has
// its kind and header beside its name, and each file a step reads under its
// own name or a key is another step's hand-over. With
// VELOSTRA_STEP_TABLE_OUT set, the table is written there as CSV for the
// test that holds it against what the steps of real runs write.
#include "core/io/StepFileTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

const char* const kSteps[] = {io::kPreprocessingStep, io::kSystemBuildStep, io::kLinearSolveStep,
                              io::kModalSolveStep,    io::kToothForceStep,  io::kNodalForceStep,
                              io::kResponseStep,      io::kOuterVelocityStep, io::kOrdersStep,
                              io::kRadiationStep,     io::kPostprocessingStep};

std::map<std::string, std::string> writerOfEachFile() {
  std::map<std::string, std::string> writer;
  for (const io::StepFile* file : io::writtenFiles()) writer.emplace(file->file, file->step);
  return writer;
}

TEST(StepFileTable, EachFileStandsOnceWithTheStepThatWritesIt) {
  std::set<std::string> names;
  for (const io::StepFile* file : io::writtenFiles()) {
    EXPECT_TRUE(names.insert(file->file).second) << file->file << " stands twice";
    bool known = false;
    for (const char* step : kSteps) known = known || std::string(step) == file->step;
    EXPECT_TRUE(known) << file->file << " of " << file->step;
    // A file with a header is one a link or a reader takes by it: its kind is named.
    EXPECT_EQ(file->header != nullptr, file->what != nullptr) << file->file;
  }
  for (const char* step : kSteps) {
    size_t listed = 0;
    for (const io::StepFile* file : io::writtenFiles()) listed += std::string(step) == file->step ? 1 : 0;
    EXPECT_EQ(io::filesWrittenBy(step, true).size(), listed) << step;
    EXPECT_GT(listed, 0u) << step;
  }
  for (const io::StepFile* table : io::chainTables()) {
    EXPECT_EQ(names.count(table->file), 1u) << table->file;
    ASSERT_NE(table->header, nullptr) << table->file;
    EXPECT_TRUE(io::isHeaderOf(*table, table->header)) << table->file;
    EXPECT_EQ(io::chainTableNamed(table->file), table);
  }
}

TEST(StepFileTable, EachReadIsAnotherStepsHandOver) {
  const std::map<std::string, std::string> writer = writerOfEachFile();
  for (const char* step : kSteps) {
    for (const io::StepRead* read : io::filesReadBy(step)) {
      ASSERT_EQ(writer.count(read->file), 1u) << step << " reads " << read->file;
      EXPECT_NE(writer.at(read->file), step) << step << " reads its own " << read->file;
    }
    for (const io::TableKey* key : io::keysReadBy(step)) {
      EXPECT_EQ(std::string(key->step), step);
      for (const io::StepFile* table : key->reads) {
        EXPECT_NE(std::string(table->step), step) << key->key;
        EXPECT_EQ(writer.count(table->file), 1u) << key->key;
      }
    }
  }
  // Only a cyclic sector's response reads the cyclic signs.
  size_t sectorReads = 0;
  for (const char* step : kSteps)
    for (const io::StepRead* read : io::filesReadBy(step))
      if (read->when == io::StepRead::CYCLIC_SECTOR) {
        ++sectorReads;
        EXPECT_STREQ(read->file, io::kCyclicExpansionTable);
        EXPECT_STREQ(step, io::kResponseStep);
      }
  EXPECT_EQ(sectorReads, 1u);
}

TEST(StepFileTable, Export) {
  const char* out = std::getenv("VELOSTRA_STEP_TABLE_OUT");
  if (out == nullptr) return;
  std::ofstream csv(out);
  csv << "use,step,file,header,switch_key,name_key\n";
  const auto cell = [](const char* text) { return text != nullptr ? "\"" + std::string(text) + "\"" : std::string(); };
  for (const io::StepFile* file : io::writtenFiles())
    csv << "writes," << file->step << "," << file->file << "," << cell(file->header) << ","
        << cell(file->switchKey) << "," << cell(file->nameKey) << "\n";
  for (const char* step : kSteps)
    for (const io::StepRead* read : io::filesReadBy(step)) csv << "reads," << step << "," << read->file << ",,,\n";
  ASSERT_TRUE(csv.good());
}

}  // namespace
