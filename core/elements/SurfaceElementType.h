#pragma once
// Surface element types: lines, quadrilaterals and triangles. They carry no
// shape-function routines; callers pick the face family by node count.
#include <memory>

#include "core/elements/ElementType.h"
#include "core/elements/GaussIntegrator.h"

namespace fem {

class SurfaceElementType : public ElementType {
 public:
  static constexpr int MAX_TYPES = 20;

  // Builds the surface catalogue once (ids 0 to 6); later calls change nothing.
  static void initializeElementType();
  static void setLINE_N2E1();
  static void setQUAD_N4E4();
  static void setQUAD_N8E4();
  static void setQUAD_N8E10();
  static void setQUAD_N9E12();
  static void setTRIANGLE_N3E3();
  static void setTRIANGLE_N6E3();

  static SurfaceElementType LINE_N2E1;
  static SurfaceElementType QUAD_N4E4;
  static SurfaceElementType QUAD_N8E4;
  static SurfaceElementType QUAD_N8E10;
  static SurfaceElementType QUAD_N9E12;
  static SurfaceElementType TRIANGLE_N3E3;
  static SurfaceElementType TRIANGLE_N6E3;

  // Index = type id.
  static SurfaceElementType* surfaceElementTypeSet[MAX_TYPES];
  static int no_surfaceElementTypes;

  int no_vertices = 0;
  // Quadrilateral or triangle rule; null for LINE_N2E1.
  std::unique_ptr<math::GaussIntegrator2D> gaussIntegrator;

 private:
  SurfaceElementType() = default;
};

}  // namespace fem
