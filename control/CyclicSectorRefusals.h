#pragma once
// A detected cyclic sector stands for one of S equal sectors of the machine,
// cut along two rays of its axis. Holding its cut faces, copying its modes
// around the circle and copying its outer velocity for the order analysis
// are sound only when its two cut faces lie in the half-planes through the
// axis at its first and last angle and are images of each other under the
// sector's turn, its S copies tile the circle once and the order analysis
// turns its copies by the sector's angle. Those checks stand here, run
// right after the detection, before the system build.
namespace config {
class Conditions;
}
namespace fem {
class Mesh;
}

namespace controller {

// Right after the preprocessing detected a cyclic sector in a structural
// run (nothing to do otherwise): ends the run (code 2) on the first of the
// refusals below that applies, else says in check which circumferential
// orders the sector carries.
void checkDetectedSector(const config::Conditions& record, fem::Mesh& mesh);

// The cut face at theta_min turned by the sector's angle about AXIS_POINT
// must fall on the cut face at theta_max, node on node (within the
// detection's ANGLE_TOLERANCE_DEG at each node's radius): a sector that lies
// off the axis it was detected about shows two unrelated node rays as its
// cut faces. The refusal names the unpaired nodes and AXIS_POINT.
void refuseUnpairedCutFaces(const config::Conditions& record, const fem::Mesh& mesh);

// Each cut side lies in the half-plane through the axis at its angle: every
// boundary face (edge, in a plane model) that holds a cut node and faces
// more tangentially than radially or axially has all its nodes in that
// half-plane, within ANGLE_TOLERANCE_DEG at each node's radius. A sector
// symmetric about its middle ray passes the pairing above about any point
// of that ray, its two node rays being mirror images; its cut faces then
// leave those half-planes. The refusal names the face, the node off its
// half-plane and AXIS_POINT.
void refuseCutSidesOffTheirHalfPlanes(const config::Conditions& record, fem::Mesh& mesh);

// S copies of the sector (S = 360 / angle, rounded) must make 360 deg
// within the detection's ANGLE_TOLERANCE_DEG. Such a wedge is no sector of a
// rotationally periodic machine: tying its cut faces as cyclic ones, or
// copying its modes around the circle, would stand for a machine that
// cannot exist.
void refuseSectorNotDividingCircle(const config::Conditions& record);

// When this run's order analysis copies the sector around the circle
// (EXPAND_TO_FULL_CIRCLE 1) turned by SOURCE_ANGLE_DEG, that angle must be
// the detected sector's: the S copies turned by it may end at most the
// detection's ANGLE_TOLERANCE_DEG away from where the sector's last copy
// ends. Without a detected sector SOURCE_ANGLE_DEG is the user's own word.
void refuseMismatchedSectorOrders(const config::Conditions& record);

// The cut constraints hold each cut as a mirror plane, so the model is the
// machine made by mirroring the sector at its cuts; that is the machine of
// its S turned copies only when the sector is a mirror half, its outline
// symmetric about its middle ray. Where the run turns the sector into S
// copies (a modal run's cyclic expansion; the chain's outer velocity,
// orders and radiation) an outline that is not ends the run (code 2),
// naming a boundary node whose mirror image lies off the boundary; any
// other run is warned that its results stand for the mirrored machine.
void checkSectorOutlineMirror(const config::Conditions& record, fem::Mesh& mesh);

// A static run's nodal loads with a part antisymmetric about the middle
// ray are warned about, naming that part's size against the whole load:
// in the mirrored machine it changes sign from copy to copy.
void warnAntisymmetricSectorLoads(const config::Conditions& record, fem::Mesh& mesh);

}  // namespace controller
