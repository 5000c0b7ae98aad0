#pragma once
// An element type holds everything that depends only on an element's shape
// and node count. The seventeen types are process-wide singletons of
// fem::VolumeElementType and fem::SurfaceElementType, filled once by
// initializeElementType, never copied and compared by address.
#include <memory>

#include "core/elements/Object.h"

namespace fem {

using ShapeFunctionRoutine = void (*)(double xi, double eta, double zeta, double* N);
using LocalGradientRoutine = void (*)(double xi, double eta, double zeta, double (*dN)[3]);

class ElementType : public Object {
 public:
  // Builds the volume catalogue, then the surface catalogue; later calls
  // change nothing.
  static void initializeElementType();

  ElementType(const ElementType&) = delete;
  ElementType& operator=(const ElementType&) = delete;
  ~ElementType() override = default;

  virtual void setFirstOrderElementType(ElementType* type) { firstOrderElementType = type; }
  virtual ElementType* getFirstOrderElementType() { return firstOrderElementType; }
  virtual void setSecondOrderElementType(ElementType* type) { secondOrderElementType = type; }
  virtual ElementType* getSecondOrderElementType() { return secondOrderElementType; }

  ShapeFunctionRoutine shapeFunctions = nullptr;  // volume types only
  LocalGradientRoutine localGradients = nullptr;  // volume types only
  int no_nodes = 0;
  int no_edges = 0;
  const char* name = nullptr;
  const double* center = nullptr;                // 2 or 3 local coordinates
  const double* nodeLocalCoordinates = nullptr;  // pairs or triples in node order
  int ORMEL_code = 0;
  const int* ORMEL_nodes = nullptr;  // entry k: internal node (1-based) at file position k
  int no_ORMEL_nodes = 0;            // entries of ORMEL_nodes (may differ from no_nodes)
  int FEMAP_topology = 0;
  const int* FEMAP_nodes = nullptr;  // entry j: internal node (1-based) in slot j, 0 empty
  int no_FEMAP_nodes = 0;            // entries of FEMAP_nodes; later slots are empty
  ElementType* firstOrderElementType = nullptr;
  ElementType* secondOrderElementType = nullptr;

  // Copies the fields every type has from a catalogue entry of either family
  // (any struct carrying these member names).
  template <class Description>
  void describe(const Description& d) {
    no_nodes = d.no_nodes;
    no_edges = d.no_edges;
    name = d.name;
    center = d.center;
    nodeLocalCoordinates = d.nodeLocalCoordinates;
    ORMEL_code = d.ORMEL_code;
    ORMEL_nodes = d.ORMEL_nodes;
    no_ORMEL_nodes = d.no_ORMEL_nodes;
    FEMAP_topology = d.FEMAP_topology;
    FEMAP_nodes = d.FEMAP_nodes;
    no_FEMAP_nodes = d.no_FEMAP_nodes;
    setFirstOrderElementType(d.firstOrder);
    setSecondOrderElementType(d.secondOrder);
  }

  // Remembers localGradients at the given points (a volume type's Gauss
  // rule): elements are integrated point by point, and every element of the
  // type would otherwise evaluate the same gradients again.
  void tabulateLocalGradients(int count, const double* xi, const double* eta, const double* zeta);
  // The local gradients at (xi, eta, zeta) into dN (no_nodes rows): taken from
  // the table when the point is the tabulated one at `hint` (the caller's
  // running guess, advanced to the next point), computed otherwise. Either
  // way the same numbers.
  void localGradientsAt(double xi, double eta, double zeta, int& hint, double (*dN)[3]) const;

 protected:
  ElementType() = default;

 private:
  // Per tabulated point: xi, eta, zeta, then no_nodes rows of three. (A
  // unique_ptr, not a vector: the catalogue types are statics that must stay
  // constant-initialized.)
  std::unique_ptr<double[]> gradientTable;
  int tabulatedPoints = 0;
};

}  // namespace fem
