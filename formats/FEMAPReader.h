#pragma once
// Text reader of FEMAP neutral files: data blocks opened and closed by a
// "   -1" line, the block id on the line after the opening one.
#include <string>
#include <vector>

#include "core/io/FreeFormattedReader.h"

namespace io {

// The ids of the blocks a mesh is read from, as the file and messages name
// them: nodes and elements.
constexpr const char* kFEMAPNodeBlock = "403";
constexpr const char* kFEMAPElementBlock = "404";

class FEMAPReader : public FreeFormattedReader {
 public:
  explicit FEMAPReader(File* file);

  // Finds the header block 100 and takes the version from it; false at end
  // of file. The version line holds one field, the version as a number; a
  // line that does not leaves version 0, why in badVersion and its line in
  // badVersionLine.
  bool readVersion();
  bool isDelimiter(const char* line) const;
  // The fields of one record line as the format lays them out: a comma ends
  // a field, blanks around it aside; blanks alone separate two fields too.
  // Two commas with nothing between give a blank field, the comma that ends
  // the line none. Every other character, a tab too, belongs to its field.
  static std::vector<std::string> recordFields(const std::string& line);

  const char* currentLine = nullptr;
  const char* delimiter = "   -1";
  const char* headerBlockId = "   100";
  // Kept as the file states it, so that 4.41 compares equal to 4.41.
  double version = 0.0;
  std::string badVersion;
  int badVersionLine = 0;
};

}  // namespace io
