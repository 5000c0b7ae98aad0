#pragma once
// A line of a report with many rows, written into a BlockWriter as
// fprintf writes it: a text cell as it stands, an int as "%d", a real as
// "%.15e", separated by commas and ended by a line end.
#include <string>

#include "core/io/NumberText.h"

namespace thermal_analysis {

inline void putReportCell(io::BlockWriter& out, const std::string& text) { out.put(text); }
inline void putReportCell(io::BlockWriter& out, int value) { out.integer(value); }
inline void putReportCell(io::BlockWriter& out, double value) { out.exp(value, 15); }

template <class First, class... Rest>
void putReportLine(io::BlockWriter& out, const First& first, const Rest&... rest) {
  putReportCell(out, first);
  ((out.put(','), putReportCell(out, rest)), ...);
  out.put('\n');
}

}  // namespace thermal_analysis
