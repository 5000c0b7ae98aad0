#pragma once
// A detected cyclic sector stands for one of S equal sectors of the machine:
// its copies must tile the circle exactly once.
namespace config {
struct Conditions;
}

namespace controller {

// Right after the preprocessing detected a cyclic sector in a structural
// run: ends the run (code 2) when S copies of the sector (S = 360 / angle,
// rounded) do not make 360 deg within the detection's ANGLE_TOLERANCE_DEG.
// Such a wedge is no sector of a rotationally periodic machine: tying its
// cut faces as cyclic ones, or copying its modes around the circle, would
// stand for a machine that cannot exist.
void refuseSectorNotDividingCircle(const config::Conditions& record);

}  // namespace controller
