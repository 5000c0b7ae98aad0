/*
 * Pins the table that maps format names to numeric file types, so that a changed, missing or added
 * name is noticed. The expected names are written out by number and compared with the table in
 * both directions.
 */
#include "core/io/FileType.h"

#include <map>
#include <string>

#include "TestSupport.h"

TEST(FileType, NameTableBothWays) {
  // Several names may share a number: nastran, nastran_bdf and bdf are all 3, so the 26 names
  // stand for 21 types.
  const std::map<std::string, int> names = {
      {"none", 0},         {"ideas", 1},       {"ormel", 2},      {"nastran", 3},
      {"nastran_bdf", 3},  {"bdf", 3},         {"wendra", 4},     {"femap", 5},
      {"morvik", 6},       {"abaqus", 7},      {"marc", 8},       {"hyperview", 9},
      {"hv", 9},           {"json", 10},       {"gmsh", 11},      {"hdf5", 12},
      {"gid", 13},         {"gid_post", 13},   {"ormel_csv", 15}, {"ormelcsv", 15},
      {"prostar", 21},     {"tilsen", 22},     {"marbeck", 23},   {"qop", 24},
      {"ormel_tarvo", 25}, {"adventure_tetmesh", 26},
  };
  ASSERT_EQ(names.size(), 26u);
  EXPECT_EQ(io::kmap.size(), 26u);
  for (const auto& [name, value] : names) {
    auto it = io::kmap.find(name);
    ASSERT_NE(it, io::kmap.end()) << name;
    EXPECT_EQ(static_cast<int>(it->second), value) << name;
  }
  // The loop above finds missing or wrong names; this one finds names the expected list lacks.
  for (const auto& [name, type] : io::kmap) {
    auto it = names.find(name);
    ASSERT_NE(it, names.end()) << name;
    EXPECT_EQ(it->second, static_cast<int>(type)) << name;
  }
}

TEST(FileType, KeysAreLowerCaseAndGapsHaveNoName) {
  // Lookup is by exact case, so a caller has to lower a name's case before searching.
  EXPECT_EQ(io::kmap.count("Femap"), 0u);
  EXPECT_EQ(io::kmap.count("FEMAP"), 0u);
  for (const auto& entry : io::kmap) {
    int v = entry.second;
    EXPECT_FALSE(v == 14 || (v >= 16 && v <= 20)) << entry.first;
  }
  EXPECT_EQ(io::ORMEL_CSV, 15);
  EXPECT_EQ(io::ADVENTURE_TETMESH, 26);
}
