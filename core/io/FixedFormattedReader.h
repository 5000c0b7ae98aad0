#pragma once
// Reads fixed-column records (small fields of 8, large fields of 16
// characters) with continuation lines.
#include "core/io/TextLineReader.h"

namespace io {

class FixedFormattedReader : public TextLineReader {
 public:
  // Opens the caller's file for reading; the caller keeps ownership.
  explicit FixedFormattedReader(File* file);

  // Longest field read by readInt and my_atof, and by readDouble.
  static constexpr int MAX_INT_FIELD = 23;
  static constexpr int MAX_REAL_FIELD = 31;

  // Value of the count characters of text from index start, blanks dropped
  // (0 when the field is blank or the text is shorter than start). An
  // integer field that is not one whole integer ("12x", "1.5") gives false,
  // value untouched; a real one NaN: never the field's leading part.
  static bool readInt(const char* text, int start, int count, int& value);
  static double readDouble(const char* text, int start, int count);
  // Real value of a field where an exponent may lack its letter ("1.5-3"):
  // blanks dropped, 0 when blank, NaN when what is left is no number.
  static double my_atof(const char* text);

  // 0 when the next line continues the record named in columns 74-80 of
  // line (and fieldWidth becomes 8 for '+', 16 for '*'); 1 otherwise. The
  // next line is read in either case.
  int dataContinue(const char* line, int* fieldWidth);

 private:
  static std::string field(const char* text, int start, int count, int limit);
};

}  // namespace io
