#pragma once
// The modes of a cyclic sector come in two families: those copied unchanged
// from sector to sector (cyclic sign +1, periodic) and those negated from
// one copy to the next (-1, anti-periodic); a mode whose sign changes from
// cut to cut around an odd number of sectors (0) does not close around the
// circle and is no mode of the whole machine. A response that mixes the
// families is copied around the circle family by family, each with its own
// sign: the frequency response and the outer velocity hand it on split so,
// in columns after their totals.
#include <cstddef>
#include <string>
#include <vector>

#include "core/io/StepFileTable.h"

namespace motor_nvh {

// A mode's sign as the modal run's expansion table gives it.
struct ModeCyclicSign {
  int mode_id = 0;
  double frequency_hz = 0.0;
  int sign = 0;  // +1, -1 or 0
};

// The rows of the expansion table, its columns mode_id, frequency_hz and
// cyclic_sign taken by name;
// rows whose values do not read whole are left out. False when the table
// cannot be opened.
bool readModeCyclicSigns(const std::string& path, std::vector<ModeCyclicSign>& rows);

// True when a cyclic sector was detected in this run: its modes carry signs.
bool cyclicSectorDetected();

// The split's columns, after the six of the response vectors and after the
// twelve of the outer velocity: the periodic family's part of each complex
// value, then the anti-periodic family's.
using io::kOuterVelocitySplitColumns;
using io::kResponseSplitColumns;
constexpr std::size_t kSplitColumnCount = 8;

// True when the header line of the file at path names every one of
// `columns`: the file carries the split.
bool headerCarriesSplit(const std::string& path, const char* columns);

}  // namespace motor_nvh
