#pragma once
// The target faces of a gap pairing on the angle x height grid, so that the
// nearest target of a source face is found by visiting the grid's cells
// nearest first until no unvisited cell can hold a closer one. Blocks of
// cells (two by two, then two by two of those, up to the whole grid) keep
// the bounds of their targets (place, radius, normals), so a block whose
// targets are all too far, or that no target in it could pass the
// pairing's limits, is passed over whole: a pairing whose limits accept
// nothing costs no more than one that accepts every pair. The choice is
// the one a scan of every target in list order makes: the lowest score,
// the earlier target on equal scores, NaN never.
#include <vector>

#include "thermal_analysis/GapAngleHeightGrid.h"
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

  // What the targets of a block of cells span.
  struct Bounds {
    double thetaLo, thetaHi, zLo, zHi, rLo, rHi;
    double normalLo[3], normalHi[3];  // infinite when a normal is not finite
    int count = 0;                    // targets in the block
  };

 private:
  const std::vector<PlacedFace>& targets;
  GapAngleHeightGrid grid;
  // Level 0: the grid's cells; each further level halves both counts, up
  // to one block. Block (t, z) of level l covers the blocks 2t, 2t + 1 by
  // 2z, 2z + 1 of level l - 1.
  struct Level {
    int thetaBlocks, zBlocks;
    std::vector<Bounds> blocks;
  };
  std::vector<Level> levels;
};

}  // namespace thermal_analysis
