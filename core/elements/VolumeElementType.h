#pragma once
// Volume element types: hexahedra, prisms, tetrahedra and pyramids of first
// and second order, with their shape-function routines, Gauss rules and
// face tables.
#include <cstdint>
#include <memory>

#include "core/elements/ElementType.h"
#include "core/elements/GaussIntegrator.h"
#include "core/elements/SurfaceElementType.h"

namespace fem {

class VolumeElementType : public ElementType {
 public:
  static constexpr int MAX_TYPES = 20;

  // Builds the volume catalogue once (ids 0 to 9); later calls change nothing.
  static void initializeElementType();
  static void setHEXA_N8E12();
  static void setHEXA_N20E12();
  static void setHEXA_N20E36();
  static void setHEXA_N27E54();
  static void setPRISM_N6E9();
  static void setPRISM_N15E9();
  static void setTETRA_N4E6();
  static void setTETRA_N10E6();
  static void setPYRAMID_N5E8();
  static void setPYRAMID_N13E8();

  static VolumeElementType HEXA_N8E12;
  static VolumeElementType HEXA_N20E12;
  static VolumeElementType HEXA_N20E36;
  static VolumeElementType HEXA_N27E54;
  static VolumeElementType PRISM_N6E9;
  static VolumeElementType PRISM_N15E9;
  static VolumeElementType TETRA_N4E6;
  static VolumeElementType TETRA_N10E6;
  static VolumeElementType PYRAMID_N5E8;
  static VolumeElementType PYRAMID_N13E8;

  // Index = type id.
  static VolumeElementType* volumeElementTypeSet[MAX_TYPES];
  static int no_volumeElementTypes;

  int no_surfaces = 0;
  // Type of each face.
  std::unique_ptr<SurfaceElementType*[]> surfaceElementTypes;
  // Per face, 1-based local node numbers (see table::VolumeElementTables).
  const std::uint16_t* const* inwardSurfaceNodes = nullptr;
  const std::uint16_t* const* outwardSurfaceNodes = nullptr;
  std::unique_ptr<math::GaussIntegrator3D> gaussIntegrator;

 private:
  VolumeElementType() = default;
};

}  // namespace fem
