#pragma once
// What every structural step asks of the model: whether it is a plane (2D)
// model and which surface elements are its plane elements, the plane
// thickness, and a node's unknown or given displacement component.
namespace fem {
class ElementSet;
class Mesh;
class Node;
class SurfaceElement;
}  // namespace fem

namespace matrix {

// A surface element whose type exists, has a surface Gauss rule and more
// than 2 nodes: it carries plane stiffness in a 2D model.
bool isPlaneElement(const fem::SurfaceElement& element);

// A structural run whose STRUCTURAL_2D switch is on, or whose mesh has no
// volume elements but at least one plane element.
bool isStructural2DModel(const fem::ElementSet* elements);

// THICKNESS of STRUCTURAL_2D when positive, else 1.0.
double structural2DThickness();

// Equation number (1-based) of the node's unknown displacement component k
// (0 x, 1 y, 2 z); 0 when it has none.
int displacementEquation(const fem::Node* node, int k);

// True, with the value, when the node's component k is a given displacement.
bool givenDisplacement(const fem::Node* node, int k, double& value);

// The components the displacement conditions fix in this run's numbering:
// per node its one condition (the reader merges entries given apart), counted
// only where the node is in the mesh and carries the component as given.
int fixedDisplacementComponents(const fem::Mesh* mesh);

}  // namespace matrix
