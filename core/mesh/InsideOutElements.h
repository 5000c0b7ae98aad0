#pragma once
// An element numbered inside out (det J < 0 at every Gauss point, its top
// and bottom swapped) names the same body as its mirror numbering. Each is
// renumbered as that mirror image where the mesh is read, so its faces
// point out of the body, cancel against its neighbours' and carry the
// areas and normals every report takes.
namespace fem {

class Mesh;

// Renumbers every volume element of the mesh that is numbered inside out;
// returns how many it renumbered.
int renumberInsideOutElements(Mesh& mesh);

}  // namespace fem
