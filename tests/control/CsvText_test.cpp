#include "control/CsvText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Cells = std::vector<std::string>;

TEST(CsvText, SplitsLinesIntoCells) {
  struct Case {
    std::string line;
    Cells cells;
  };
  const std::vector<Case> cases = {
      {"a,b", {"a", "b"}},
      {"", {""}},
      {",", {"", ""}},
      {"1,", {"1", ""}},
      {" a , b ", {" a ", " b "}},                       // no trimming
      {"1,\"x,\"\"y\"\"\"", {"1", "x,\"y\""}},           // quoted comma, doubled quotes
      {"\"\"", {""}},                                    // empty quoted cell
      {"ab\"c,d\"e,f", {"abc,de", "f"}},                 // quoting begins mid-cell
      {"\"open,never closed", {"open,never closed"}},    // runs to the end of the line
      {"a\"\"b", {"ab"}},                                // outside quotes: two flips
      {"\"a\"\"\"", {"a\""}},
      {"x\r", {"x\r"}},                                  // carriage returns are the caller's
  };
  for (const auto& c : cases) EXPECT_EQ(controller::splitCsvLine(c.line), c.cells) << c.line;
}

TEST(CsvText, JoinsDirectoryAndFileName) {
  EXPECT_EQ(controller::joinPath("runs/a", "x.csv"), "runs/a/x.csv");
  EXPECT_EQ(controller::joinPath("runs/a/", "x.csv"), "runs/a/x.csv");
  EXPECT_EQ(controller::joinPath("runs\\a\\", "x.csv"), "runs\\a\\x.csv");
  EXPECT_EQ(controller::joinPath("", "x.csv"), "x.csv");
  EXPECT_EQ(controller::joinPath("/", "x.csv"), "/x.csv");
}
