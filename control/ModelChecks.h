#pragma once
// Checks of the defined mesh against the input, made before any matrix is
// built: values that cannot give a meaningful result end the run with a
// message naming what is wrong; conditions that apply to nothing are warned
// about.
namespace fem {
class Mesh;
}

namespace controller {

// Every material bound to a volume element of a thermal run needs a finite
// conductivity > 0, of an electrostatic run a finite permittivity > 0.
void checkMaterialConstants(const fem::Mesh& mesh);

// Film coefficients finite and >= 0; every other source value finite.
void checkSourceValues();

// Elements whose det J is zero, not finite or changes sign end the run;
// consistently inverted ones are counted in one warning. Volume elements
// always, the plane elements of a 2D structural model too.
void checkElementJacobians(const fem::Mesh& mesh);

// Film, heat-flux and fixed-value surface elements act through the nodes of
// the volume elements they lie on: one with a node of no volume element
// ends the run, naming the source and the element.
void refuseSurfaceLoadsOffTheBody(const fem::Mesh& mesh);

// One warning per source that reaches no element or node of the mesh.
void warnUnmatchedSources(fem::Mesh& mesh);

}  // namespace controller
