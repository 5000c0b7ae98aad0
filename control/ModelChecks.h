#pragma once
// Checks of the defined mesh against the input, made before any matrix is
// built: values that cannot give a meaningful result end the run with a
// message naming what is wrong; conditions that apply to nothing are warned
// about.
namespace fem {
class Mesh;
struct VolumeJacobianVerdicts;
}

namespace controller {

// Every material bound to a volume element of a thermal run needs a finite
// conductivity > 0, of an electrostatic run a finite permittivity > 0.
void checkMaterialConstants(const fem::Mesh& mesh);

// Film coefficients finite and >= 0; every other source value finite.
void checkSourceValues();

// Elements whose det J is zero, not finite or changes sign end the run;
// consistently inverted ones are counted in one warning. Volume elements
// always, the plane elements of a 2D structural model too. known, when
// given, holds the verdicts of the mesh's volume elements as they stand
// (renumberInsideOutElements gives them), which are then not formed again.
void checkElementJacobians(const fem::Mesh& mesh, const fem::VolumeJacobianVerdicts* known = nullptr);

// Surface conditions (fixed values, given totals, fluxes and films of
// electrostatic and thermal runs, pressures and tractions of a structural
// run on volume elements), and in a thermal run the surface groups that the
// network's ports and gaps name, act through faces of the body: a surface
// element under one with a node of no volume element, or that is no face of a
// volume element in the face's own node order up to its first corner and
// direction, ends the run naming the condition and the element.
void refuseSurfaceLoadsOffTheBody(const fem::Mesh& mesh);

// One warning per source that reaches no element or node of the mesh.
void warnUnmatchedSources(fem::Mesh& mesh);

}  // namespace controller
