#pragma once
// A scalar system is singular when a connected part of the model has
// neither a given value nor a film to an ambient value: its level is free.
// Such a model is refused before anything is assembled.
namespace fem {
class Mesh;
}

namespace matrix {

// Call after the unknowns are numbered. Ends the run (mesh error code) with a
// message giving each unanchored part's element count and materials.
void refuseUnanchoredParts(fem::Mesh* mesh);

}  // namespace matrix
