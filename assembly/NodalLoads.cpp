/*
 * Turns the sources of a scalar run into nodal shares and hands each one to the sink as a node and
 * an amount. Sources are told apart by type: surface totals go out in equal parts, volume loads by
 * the element's load weights, heat flux and film terms by the integrated face weights. Volume
 * loads can be narrowed to listed elements and source faces to those passing a node filter; both
 * settings must be made before the loads are added, as they act only on later walks. Nothing is
 * summed here beyond the logged totals, so a node shared by several elements reaches the sink
 * several times.
 */
#include "assembly/NodalLoads.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "assembly/VolumeLoadWeights.h"
#include "core/config/MaterialProperty.h"
#include "core/config/PotentialSource.h"
#include "core/elements/ShapeFunctions.h"
#include "core/elements/SurfaceElementType.h"
#include "core/io/Logs.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/Node.h"

namespace matrix {

namespace {

// The area of a face's corner polygon, fanned from its first node.
double cornerPolygonArea(const fem::SurfaceElement& element) {
  const fem::SurfaceElementType* type = element.surfaceType();
  // The corner count falls back to the element type's node count when no surface type gives one,
  // and is then capped at the nodes the element really holds, so the fan never reads past the
  // list.
  int corners = type != nullptr ? type->no_vertices : 0;
  if (corners < 1) corners = element.elementType->no_nodes;
  if (corners > element.no_nodes()) corners = element.no_nodes();
  if (corners <= 2 || element.nodes[0] == nullptr) return 0.0;
  const fem::Node* origin = element.nodes[0];
  double area = 0.0;
  // Each triangle (origin, i, i + 1) adds half the length of its edge vectors' cross product. Four
  // corners give two triangles: a 2 x 3 rectangle sums 3 + 3 = 6. A triangle with a missing node
  // is left out.
  for (int i = 1; i <= corners - 2; ++i) {
    const fem::Node* p = element.nodes[i];
    const fem::Node* q = element.nodes[i + 1];
    if (p == nullptr || q == nullptr) continue;
    const double u[3] = {p->x - origin->x, p->y - origin->y, p->z - origin->z};
    const double v[3] = {q->x - origin->x, q->y - origin->y, q->z - origin->z};
    const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    area += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  }
  return area;
}

}  // namespace

NodalLoads::NodalLoads(fem::Mesh* mesh, Sink sink, FilmFaceVisitor filmFaces, bool logTotals)
    : mesh(mesh),
      sink(std::move(sink)),
      filmFaces(std::move(filmFaces)),
      logTotals(logTotals),
      faces(mesh),
      weights(mesh) {}

void NodalLoads::addSource(const fem::PotentialSource& source) {
  switch (source.sourceType) {
    case fem::PotentialSource::CHARGE_GIVEN_SURFACE: addSurfaceTotal(source); break;
    case fem::PotentialSource::VOLUME_SOURCE: addVolumeSource(source); break;
    case fem::PotentialSource::HEAT_FLUX: addHeatFlux(source); break;
    case fem::PotentialSource::CONVECTION: addFilmCoefficient(source); break;
    default: break;  // given values enter through the elimination
  }
}

// An element's total volume load Q over its nodes, by its load weights.
void NodalLoads::shareVolumeLoad(const fem::VolumeElement& element, double Q) {
  double w[fem::ShapeFunctions::MAX_NODES];
  // The smaller of the two counts bounds the loop, so neither an unset weight nor a node beyond
  // the element's list is read.
  const int n = std::min(weights(element, w), element.no_nodes());
  for (int i = 0; i < n; ++i) sink(element.nodes[i], Q * w[i]);
}

void NodalLoads::addSurfaceTotal(const fem::PotentialSource& source) {
  fem::ElementSet* elements = mesh != nullptr ? mesh->elementSet.get() : nullptr;
  if (elements == nullptr) return;
  FaceMatrix face;
  for (const fem::SurfaceElement& element : elements->surfaceElements) {
    const fem::ElementType* type = element.elementType;
    if (elementPropertyId(element) != source.propertyNumber || type == nullptr || type->no_nodes <= 0)
      continue;
    const int n = type->no_nodes;
    fem::Node* nodes[MAX_FACE_NODES] = {};
    // Places without a node stay null, since the array starts zeroed.
    for (int i = 0; i < n && i < MAX_FACE_NODES && i < element.no_nodes(); ++i) nodes[i] = element.nodes[i];
    integrateFace(nodes, n, 1.0, face);
    double area = face.area;
    // Written as a negation so that a NaN area also falls back to the corner polygon, not just
    // zero or a negative one.
    if (!(area > 0.0)) area = cornerPolygonArea(element);
    const double Q = area * source.value;
    // Equal shares per node of the face: a node the element lists twice (a
    // triangle written as a collapsed quadrilateral) takes one share, as it
    // does on the triangle.
    std::vector<fem::Node*> shared;
    for (int i = 0; i < n && i < element.no_nodes(); ++i) {
      fem::Node* node = element.nodes[i];
      // Missing nodes are not merged: each null keeps its own share, which still counts in the
      // divisor. Nodes A, B, C, C with Q = 12 give three shares of 4.
      if (node == nullptr || std::find(shared.begin(), shared.end(), node) == shared.end()) shared.push_back(node);
    }
    for (fem::Node* node : shared) sink(node, Q / static_cast<double>(shared.size()));
  }
}

// Only the pointer is kept, so the list must outlive the load calls that follow.
void NodalLoads::walkOnly(const std::vector<std::size_t>* places) { volumePlaces = places; }

void NodalLoads::facesTouching(NodeFilter wanted) { faceWanted = std::move(wanted); }

bool NodalLoads::skipFace(fem::Node* const* nodes, int n) const {
  // Without a filter this is false and every face is integrated; with one, a single passing node
  // is enough to keep the whole face, including the shares of its other nodes.
  return faceWanted && std::none_of(nodes, nodes + n, [this](const fem::Node* node) { return faceWanted(node); });
}

template <typename Visit>
void NodalLoads::forEachVolumeElement(Visit visit) const {
  // The mesh and its element set are used unchecked here, so callers test both first.
  const std::vector<fem::VolumeElement>& elements = mesh->elementSet->volumeElements;
  if (volumePlaces == nullptr) {
    for (const fem::VolumeElement& element : elements) visit(element);
    return;
  }
  for (const std::size_t place : *volumePlaces)
    if (place < elements.size()) visit(elements[place]);
}

void NodalLoads::addVolumeSource(const fem::PotentialSource& source) {
  fem::ElementSet* elements = mesh != nullptr ? mesh->elementSet.get() : nullptr;
  if (elements == nullptr || source.materialProperty == nullptr) return;
  forEachVolumeElement([&](const fem::VolumeElement& element) {
    // Materials are matched by identity of the property object, not by comparing their values.
    if (element.materialProperty == source.materialProperty)
      shareVolumeLoad(element, element.volume * source.value);
  });
}

void NodalLoads::addHeatFlux(const fem::PotentialSource& source) {
  const double q = source.value;
  double total = 0.0;
  FaceMatrix face;
  const int matched = faces.visit(source.propertyNumber, [&](fem::Node* const* nodes, int n) {
    if (skipFace(nodes, n)) return;
    integrateFace(nodes, n, 1.0, face);
    for (int i = 0; i < n; ++i) {
      // The weight is the face's integral for node i, so q times it is that node's heat: q = 100
      // on a weight of 0.25 gives 25.
      sink(nodes[i], face.w[i] * q);
      total += face.w[i] * q;
    }
  });
  if (logTotals)
    utility::Checker::printCheck("THFLUX SMAT=%d: matched boundary faces=%d, flux=% .6e, total_heat=% .6e\n",
                                 source.propertyNumber, matched, q, total);
}

// The ambient part h T w_i; the face matrix goes to whoever needs it (the
// right-hand side moves the couplings with given temperatures over, the
// reports complete the rows of the fixed nodes).
void NodalLoads::addFilmCoefficient(const fem::PotentialSource& source) {
  const double h = source.value;
  const double ambient = source.secondValue;
  double total = 0.0;
  FaceMatrix face;
  const int matched = faces.visit(source.propertyNumber, [&](fem::Node* const* nodes, int n) {
    if (skipFace(nodes, n)) return;
    integrateFace(nodes, n, 1.0, face);
    for (int i = 0; i < n; ++i) {
      sink(nodes[i], face.w[i] * h * ambient);
      total += face.w[i] * h * ambient;
    }
    // Faces are passed on with h kept apart from the matrix, so the receiver has to multiply it
    // in. A NaN h passes this test, because NaN differs from zero.
    if (h != 0.0 && filmFaces) filmFaces(h, nodes, n, face.M);
  });
  if (logTotals)
    utility::Checker::printCheck(
        "TCONV SMAT=%d: matched boundary faces=%d, h=% .6e, t_inf=% .6e, rhs_total=% .6e\n",
        source.propertyNumber, matched, h, ambient, total);
}

void NodalLoads::addVolumeHeatDensity(const std::map<int, double>& density) {
  fem::ElementSet* elements = mesh != nullptr ? mesh->elementSet.get() : nullptr;
  if (density.empty() || elements == nullptr || elements->volumeElements.empty()) return;
  forEachVolumeElement([&](const fem::VolumeElement& element) {
    const auto entry = density.find(element.id);
    // An element whose id is not in the map gets no load at all, rather than a share of zero.
    if (entry != density.end()) shareVolumeLoad(element, element.volume * entry->second);
  });
}

}  // namespace matrix
