#pragma once
// Text writer of FEMAP neutral files: block delimiters and the header block.
#include "core/io/FreeFormattedWriter.h"

namespace io {

class FEMAPWriter : public FreeFormattedWriter {
 public:
  explicit FEMAPWriter(File* file) : FreeFormattedWriter(file) {}

  void writeTerminator() { writeLine(delimiter); }
  // "   -1", "   100", "<NULL>", "4.41,", "   -1".
  void writeFileHeader() {
    writeLine(delimiter);
    writeLine("   100");
    writeLine("<NULL>");
    writeLine("4.41,");
    writeLine(delimiter);
  }
  void writeTerminator2() {}

  const char* delimiter = "   -1";
};

}  // namespace io
