#pragma once
// The target faces of a gap pairing on a grid of angle x axial position, so
// that the nearest target of a source face is found by visiting the cells
// around it, nearest first, until no unvisited cell can hold a closer one.
// The choice is the one a scan of every target in list order makes: the
// lowest score, the earlier target on equal scores, NaN never.
#include <vector>

#include "thermal_analysis/GapPairGeometry.h"

namespace thermal_analysis {

struct GapPairChoice {
  int best = -1;          // lowest score over all targets
  int bestAccepted = -1;  // lowest score over the targets the limits accept
};

class GapTargetIndex {
 public:
  explicit GapTargetIndex(const std::vector<PlacedFace>& targets);
  GapPairChoice choose(const PlacedFace& source, const config::GapPairingDiagnosticSpec& limits) const;
  // Every target in list order: the reference the grid must agree with.
  GapPairChoice scanAll(const PlacedFace& source, const config::GapPairingDiagnosticSpec& limits) const;

 private:
  const std::vector<PlacedFace>& targets;
  int thetaCells = 1, zCells = 1;
  double zMin = 0.0, thetaStep = 0.0, zStep = 0.0;
  double rMin = 0.0;  // smallest target radius
  std::vector<std::vector<int>> cells;  // target indices, ascending
  int thetaCell(double theta) const;
  int zCell(double z) const;
};

}  // namespace thermal_analysis
