/*
 * Holds the volume element types as static objects and fills each from one row of constants. A
 * setter gathers counts, routines, tables and face types into a Description and hands it to
 * fill(), which copies them into the type, creates its Gauss rule, has the gradients tabulated at
 * the rule's points and enters the type in the shared set. Ids come from the shared counter, so
 * the order of the setter calls in initializeElementType() decides them. Partner and face types
 * are named by address, so a row may refer to a type whose own setter has not run yet.
 */
#include "core/elements/VolumeElementType.h"

#include "core/elements/VolumeElementTables.h"
#include "core/elements/VolumeShapeFunctions.h"

namespace fem {

// Until its setter runs, a type has zero faces, no Gauss rule and null face tables.
VolumeElementType VolumeElementType::HEXA_N8E12;
VolumeElementType VolumeElementType::HEXA_N20E12;
VolumeElementType VolumeElementType::HEXA_N20E36;
VolumeElementType VolumeElementType::HEXA_N27E54;
VolumeElementType VolumeElementType::PRISM_N6E9;
VolumeElementType VolumeElementType::PRISM_N15E9;
VolumeElementType VolumeElementType::TETRA_N4E6;
VolumeElementType VolumeElementType::TETRA_N10E6;
VolumeElementType VolumeElementType::PYRAMID_N5E8;
VolumeElementType VolumeElementType::PYRAMID_N13E8;

// Filled from slot 0 without gaps; slots from no_volumeElementTypes on stay null. Types added
// later must keep the count within MAX_TYPES.
VolumeElementType* VolumeElementType::volumeElementTypeSet[MAX_TYPES] = {};
int VolumeElementType::no_volumeElementTypes = 0;

namespace {
using table::VolumeElementTables;
using Rule = math::GaussIntegrator3D;
using N = NodalShapeFunctionsOfVolumeElements;
using G = LocalGradientsNodalShapeFunctionsOfVolumeElements;
using S = SurfaceElementType;

// What distinguishes one volume type from another.
struct Description {
  // The setters fill this struct by position, so the field order is part of every row: {8, 12, 6,
  // ...} means 8 nodes, 12 edges, 6 faces. Swapping neighbours of equal type still compiles.
  int no_nodes, no_edges, no_surfaces;
  const char* name;
  Rule::TYPE gaussType;
  ShapeFunctionRoutine shapeFunctions;
  LocalGradientRoutine localGradients;
  const double* center;
  const double* nodeLocalCoordinates;
  // In the face order of the two node tables below. Shorter lists leave null at the end: a
  // tetrahedron gives four entries, and fill() copies just the first no_surfaces.
  SurfaceElementType* faceTypes[6];
  const std::uint16_t* const* inwardSurfaceNodes;
  const std::uint16_t* const* outwardSurfaceNodes;
  int ORMEL_code;
  const int* ORMEL_nodes;
  // Must equal the length of the ORMEL_nodes array, which the bare pointer no longer carries. It
  // can exceed no_nodes: the 5-node pyramid has 6 positions.
  int no_ORMEL_nodes;
  int FEMAP_topology;
  const int* FEMAP_nodes;
  int no_FEMAP_nodes;
  // A first-order type names itself here.
  VolumeElementType* firstOrder;
  VolumeElementType* secondOrder;
};

// Meant to run once per type: a second run would take a new id and slot while the old slot still
// points to the same object.
void fill(VolumeElementType& type, const Description& d) {
  type.id = VolumeElementType::no_volumeElementTypes;
  type.describe(d);
  type.no_surfaces = d.no_surfaces;
  type.gaussIntegrator = std::make_unique<Rule>(d.gaussType);
  type.shapeFunctions = d.shapeFunctions;
  type.localGradients = d.localGradients;
  const math::GaussIntegrator3D& rule = *type.gaussIntegrator;
  // Comes after describe() and after the rule and gradient routine are stored, so all of them are
  // in place when the points are handed over.
  type.tabulateLocalGradients(rule.no_points, rule.xi, rule.eta, rule.zeta);
  type.surfaceElementTypes = std::make_unique<SurfaceElementType*[]>(d.no_surfaces);
  for (int f = 0; f < d.no_surfaces; ++f) type.surfaceElementTypes[f] = d.faceTypes[f];
  // Only the pointers are copied; the constant tables are shared between types and not owned.
  type.inwardSurfaceNodes = d.inwardSurfaceNodes;
  type.outwardSurfaceNodes = d.outwardSurfaceNodes;
  VolumeElementType::volumeElementTypeSet[type.id] = &type;
  ++VolumeElementType::no_volumeElementTypes;
}

using T = VolumeElementTables;
}  // namespace

void VolumeElementType::setHEXA_N8E12() {
  S* q = &S::QUAD_N4E4;
  fill(HEXA_N8E12, {8, 12, 6, "HEXA_N8E12", Rule::HEXAHEDRON, N::nodal_shape_functions_of_LH,
                    G::local_gradients_of_LH, T::center_hexahedral, T::node_local_coordinates_L_H,
                    {q, q, q, q, q, q}, T::inward_surface_nodes_LH, T::outward_surface_nodes_LH,
                    308, T::ORMEL_nodes_L_H, 8, 8, T::FEMAP_nodes_L_H, 8, &HEXA_N8E12, &HEXA_N20E12});
}

void VolumeElementType::setHEXA_N20E12() {
  S* q = &S::QUAD_N4E4;
  fill(HEXA_N20E12, {20, 12, 6, "HEXA_N20E12", Rule::HEXAHEDRON, N::nodal_shape_functions_of_QH,
                     G::local_gradients_of_QH, T::center_hexahedral, T::node_local_coordinates_Q_H,
                     {q, q, q, q, q, q}, T::inward_surface_nodes_QH, T::outward_surface_nodes_QH,
                     320, T::ORMEL_nodes_Q_H, 20, 12, T::FEMAP_nodes_Q_H, 20, &HEXA_N8E12,
                     &HEXA_N20E12});
}

void VolumeElementType::setHEXA_N20E36() {
  S* q = &S::QUAD_N8E4;
  fill(HEXA_N20E36, {20, 36, 6, "HEXA_N20E36", Rule::HEXAHEDRON, N::nodal_shape_functions_of_QH,
                     G::local_gradients_of_QH, T::center_hexahedral, T::node_local_coordinates_Q_H,
                     {q, q, q, q, q, q}, T::inward_surface_nodes_QH, T::outward_surface_nodes_QH,
                     320, T::ORMEL_nodes_Q_H, 20, 12, T::FEMAP_nodes_Q_H, 20, &HEXA_N8E12, nullptr});
}

void VolumeElementType::setHEXA_N27E54() {
  S* q = &S::QUAD_N8E10;
  // The record tables are those of the 20-node hexahedron, so 20 positions serve 27 nodes and at
  // least seven nodes have no place in either format. The first-order partner is HEXA_N8E12, whose
  // own second-order partner is HEXA_N20E12, so going down and up again does not lead back here.
  fill(HEXA_N27E54, {27, 54, 6, "HEXA_N27E54", Rule::HEXAHEDRON, N::nodal_shape_functions_of_QH2,
                     G::local_gradients_of_QH2, T::center_hexahedral, T::node_local_coordinates_Q_H2,
                     {q, q, q, q, q, q}, T::inward_surface_nodes_QHX, T::outward_surface_nodes_QHX,
                     320, T::ORMEL_nodes_Q_H, 20, 12, T::FEMAP_nodes_Q_H, 20, &HEXA_N8E12, nullptr});
}

void VolumeElementType::setPRISM_N6E9() {
  S* t = &S::TRIANGLE_N3E3;
  S* q = &S::QUAD_N4E4;
  // The two triangles come first, then the three quadrilaterals; the LP face tables must keep that
  // order.
  fill(PRISM_N6E9, {6, 9, 5, "PRISM_N6E9", Rule::PRISM, N::nodal_shape_functions_of_LP,
                    G::local_gradients_of_LP, T::center_prism, T::node_local_coordinates_L_P,
                    {t, t, q, q, q}, T::inward_surface_nodes_LP, T::outward_surface_nodes_LP, 306,
                    T::ORMEL_nodes_L_P, 6, 7, T::FEMAP_nodes_L_P, 7, &PRISM_N6E9, &PRISM_N15E9});
}

void VolumeElementType::setPRISM_N15E9() {
  S* t = &S::TRIANGLE_N6E3;
  S* q = &S::QUAD_N8E4;
  // The FEMAP record has 20 slots for 15 nodes, so its count differs from the node count; the
  // ORMEL record has exactly 15.
  fill(PRISM_N15E9, {15, 9, 5, "PRISM_N15E9", Rule::PRISM, N::nodal_shape_functions_of_QP,
                     G::local_gradients_of_QP, T::center_prism, T::node_local_coordinates_Q_P,
                     {t, t, q, q, q}, T::inward_surface_nodes_QP, T::outward_surface_nodes_QP, 315,
                     T::ORMEL_nodes_Q_P, 15, 11, T::FEMAP_nodes_Q_P, 20, &PRISM_N6E9, nullptr});
}

void VolumeElementType::setTETRA_N4E6() {
  S* t = &S::TRIANGLE_N3E3;
  // Four nodes in a FEMAP record of five slots, so loops over the record must use the slot count.
  fill(TETRA_N4E6, {4, 6, 4, "TETRA_N4E6", Rule::TETRAHEDRON, N::nodal_shape_functions_of_L_Tetra,
                    G::local_gradients_of_L_Tetra, T::center_tetra, T::node_local_coordinates_L_Tetra,
                    {t, t, t, t}, T::inward_surface_nodes_LT, T::outward_surface_nodes_LT, 304,
                    T::ORMEL_nodes_L_Tetra, 4, 6, T::FEMAP_nodes_L_Tetra, 5, &TETRA_N4E6,
                    &TETRA_N10E6});
}

void VolumeElementType::setTETRA_N10E6() {
  S* t = &S::TRIANGLE_N6E3;
  fill(TETRA_N10E6, {10, 6, 4, "TETRA_N10E6", Rule::TETRAHEDRON, N::nodal_shape_functions_of_Q_Tetra,
                     G::local_gradients_of_Q_Tetra, T::center_tetra,
                     T::node_local_coordinates_Q_Tetra, {t, t, t, t}, T::inward_surface_nodes_QT,
                     T::outward_surface_nodes_QT, 310, T::ORMEL_nodes_Q_Tetra, 10, 10,
                     T::FEMAP_nodes_Q_Tetra, 15, &TETRA_N4E6, nullptr});
}

void VolumeElementType::setPYRAMID_N5E8() {
  S* t = &S::TRIANGLE_N3E3;
  // The quadrilateral base is face 0, before the four triangles. Codes 306 and 7 are also those of
  // PRISM_N6E9, so neither code alone tells a pyramid from a prism.
  fill(PYRAMID_N5E8, {5, 8, 5, "PYRAMID_N5E8", Rule::PYRAMID, N::nodal_shape_functions_of_L_Pyramid,
                      G::local_gradients_of_L_Pyramid, T::center_pyramid,
                      T::node_local_coordinates_L_Pyramid, {&S::QUAD_N4E4, t, t, t, t},
                      T::inward_surface_nodes_LPyramid, T::outward_surface_nodes_LPyramid, 306,
                      T::ORMEL_nodes_L_Pyramid, 6, 7, T::FEMAP_nodes_L_Pyramid, 7, &PYRAMID_N5E8,
                      &PYRAMID_N13E8});
}

void VolumeElementType::setPYRAMID_N13E8() {
  S* t = &S::TRIANGLE_N6E3;
  // Shares codes 315 and 11 with PRISM_N15E9, but its FEMAP table has 19 entries against the
  // prism's 20, so the count must be taken from the type and not from the topology.
  fill(PYRAMID_N13E8, {13, 8, 5, "PYRAMID_N13E8", Rule::PYRAMID,
                       N::nodal_shape_functions_of_Q_Pyramid, G::local_gradients_of_Q_Pyramid,
                       T::center_pyramid, T::node_local_coordinates_Q_Pyramid,
                       {&S::QUAD_N8E4, t, t, t, t}, T::inward_surface_nodes_QPyramid,
                       T::outward_surface_nodes_QPyramid, 315, T::ORMEL_nodes_Q_Pyramid, 15, 11,
                       T::FEMAP_nodes_Q_Pyramid, 19, &PYRAMID_N5E8, nullptr});
}

void VolumeElementType::initializeElementType() {
  static bool built = false;
  if (built) return;
  built = true;
  // The call order fixes the ids: HEXA_N8E12 gets 0, PRISM_N6E9 gets 4, PYRAMID_N13E8 gets 9.
  // Inserting a call in the middle shifts the ids after it; appending one keeps them.
  setHEXA_N8E12();
  setHEXA_N20E12();
  setHEXA_N20E36();
  setHEXA_N27E54();
  setPRISM_N6E9();
  setPRISM_N15E9();
  setTETRA_N4E6();
  setTETRA_N10E6();
  setPYRAMID_N5E8();
  setPYRAMID_N13E8();
}

}  // namespace fem
