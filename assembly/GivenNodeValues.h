#pragma once
// The fixed values of the scalar problem (temperatures, potentials) that the
// fixed-value surfaces and the listed nodes of the potential sources put on
// the mesh's nodes, one value per node.
namespace fem {
class ElementSet;
class PotentialSourceSet;
}  // namespace fem

namespace matrix {

// Gives every node a fixed-value source reaches a SCALAR_GIVEN variable.
// Each surface source and each listed node entry takes the next given
// number after givenCount, in source order (givenCount ends at the last
// one); a node takes the number of the first surface holding it, else of
// the first entry listing it. Returns how many of the surface nodes visited
// lie on the boundary (a node counts once per element).
//
// One thing the input fixes at two values is refused naming both places: a
// surface given twice, a node listed twice, a listed node on a fixed
// surface. A node shared by fixed surfaces of different values (the edge
// between a face at 100 and one at 50, a common model) takes the value
// halfway between their lowest and highest, so that the order of the
// sources does not matter; one warning gives how many nodes do, the first
// of them and its value.
long assignGivenValues(const fem::PotentialSourceSet* sources, fem::ElementSet& elements, int& givenCount);

}  // namespace matrix
