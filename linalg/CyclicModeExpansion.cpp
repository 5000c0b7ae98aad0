/*
 * Copies one sector's mesh around its detected axis and writes the mode shapes on the full circle,
 * as a VTK text file and a CSV table with one row per mode. The writer first checks that the
 * sector tiles the circle, pairs the nodes of its two cut faces, and makes sure the copies' ids
 * fit an int, all before a file is opened. Each mode's sign then comes from comparing its
 * displacements across those pairs. Points, ids and vectors share one order, copy s and node i at
 * s * n + i, and cell data follows the order of the cell list.
 */
#include "linalg/CyclicModeExpansion.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "core/config/Conditions.h"
#include "core/config/MaterialProperty.h"
#include "core/io/Logs.h"
#include "core/io/RunFailure.h"
#include "core/io/WrittenFile.h"
#include "core/mesh/Element.h"
#include "core/mesh/ElementSet.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/NodeSet.h"
#include "formats/VtkUnstructuredGridWriter.h"
#include "linalg/CircleAngle.h"
#include "linalg/ModalResultFiles.h"

namespace solver {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// One element in one copy. The element is borrowed from the mesh, which must outlive the list.
struct ExpandedCell {
  const fem::Element* element;
  const int* order;  // VTK point order (1-based local nodes)
  int count;
  int cellType;
  int kind;  // 3 volume, 2 surface
  int sector;
  int elementId;
};

// Where the sector lies: the axis it was detected about and the angle of
// its middle.
struct SectorPlace {
  // Only x and y are needed, because the axis runs parallel to z.
  double cx, cy;     // axis point
  double middle;     // radians
  double minRadius;  // nodes this close to the axis lie on no cut face
};

// Sides of the cut faces: node indices at the smallest and largest angle
// measured from the sector's middle, so that the cut faces are found alike
// wherever the sector lies around the axis (a sector straddling +x has no
// jump of 2 pi inside it).
struct CutFaces {
  // These are indices into the node array, not node ids.
  std::vector<int> low, high;
  // Each pair is (low node, high node), and a high node appears in at most one pair.
  std::vector<std::pair<int, int>> pairs;
};

// Two passes find the faces: the first takes the angular range, the second gathers the nodes
// within a tolerance of either end. Each low node is then matched to the nearest free high node.
CutFaces findCutFaces(const fem::NodeSet& nodes, const SectorPlace& place) {
  const int n = nodes.no_nodes;
  std::vector<double> theta(n, 0.0);
  std::vector<bool> offAxis(n, false);
  double thetaMin = 0.0, thetaMax = 0.0;
  bool any = false;
  for (int i = 0; i < n; ++i) {
    const double dx = nodes.nodes[i].x - place.cx, dy = nodes.nodes[i].y - place.cy;
    // A node on the axis has no meaningful angle and would distort the range. Written as a
    // negation, the test also skips a NaN distance.
    if (!(std::hypot(dx, dy) > place.minRadius)) continue;
    // Wrapping comes after the subtraction. With the middle at 180 deg, a node at 190 deg has
    // atan2 = -170 deg; -170 - 180 = -350, which wraps to +10.
    const double t = math::signedAngle(std::atan2(dy, dx) - place.middle);
    theta[i] = t;
    offAxis[i] = true;
    if (!any || t < thetaMin) thetaMin = t;
    if (!any || t > thetaMax) thetaMax = t;
    any = true;
  }
  // The tolerance is a thousandth of the span: a 30 deg sector accepts nodes within 0.03 deg of
  // its ends. The floor of 1e-6 rad covers a very narrow span.
  const double tol = std::max(0.001 * std::max(thetaMax - thetaMin, 0.0), 1e-6);
  CutFaces cut;
  for (int i = 0; i < n; ++i) {
    if (!offAxis[i]) continue;
    if (std::fabs(theta[i] - thetaMin) <= tol) cut.low.push_back(i);
    if (std::fabs(theta[i] - thetaMax) <= tol) cut.high.push_back(i);
  }
  // Turning about the axis changes neither radius nor z, so partners on the two faces are compared
  // by these two alone.
  const auto radius = [&](const fem::Node& p) { return std::hypot(p.x - place.cx, p.y - place.cy); };
  std::vector<bool> paired(cut.high.size(), false);
  for (int a : cut.low) {
    const fem::Node& p = nodes.nodes[a];
    const double r = radius(p);
    int best = -1;
    double bestDistance = 0.0;
    for (size_t h = 0; h < cut.high.size(); ++h) {
      if (paired[h]) continue;
      const fem::Node& q = nodes.nodes[cut.high[h]];
      const double dr = r - radius(q), dz = p.z - q.z;
      const double d = dr * dr + dz * dz;
      if (best < 0 || d < bestDistance) {
        best = static_cast<int>(h);
        bestDistance = d;
      }
    }
    // Nothing is left to match once every high node is taken; the remaining low nodes stay
    // unpaired.
    if (best < 0) continue;
    paired[best] = true;
    cut.pairs.emplace_back(a, cut.high[best]);
  }
  return cut;
}

// An assigned material without a property gives 0; the element's own number counts only when no
// material was assigned.
int propertyIdOf(const fem::Element* e) {
  if (e->materialAssigned) return e->materialProperty != nullptr ? e->materialProperty->id : 0;
  return e->materialNumber;
}

// The caller must already have written the POINT_DATA or CELL_DATA line, and pass one value for
// each point or cell it announces.
void writeIntField(FILE* f, const char* name, const std::vector<int>& values) {
  std::fprintf(f, "SCALARS %s int 1\nLOOKUP_TABLE default\n", name);
  for (int v : values) std::fprintf(f, "%d\n", v);
}

}  // namespace

// An angle of 100 deg gives 3.6, rounded to 4, so a count alone does not prove that the sector
// fits; sectorTilesCircle checks that.
int cyclicSectorCount(int cyclicEnabled, double sectorAngleDeg) {
  if (cyclicEnabled == 0 || !(sectorAngleDeg > 0.0)) return 2;
  const double s = std::floor(360.0 / sectorAngleDeg + 0.5);
  // The clamp precedes the cast, so the huge quotient of a tiny angle cannot overflow int.
  return static_cast<int>(std::min(360.0, std::max(1.0, s)));
}

double cyclicAngleToleranceDeg(double angleToleranceDeg) {
  return std::max(angleToleranceDeg, 1e-12 * 360.0 / kTwoPi);
}

// The error is judged over the whole circle, not per sector: 10.001 deg gives 36 copies and misses
// 360 by 0.036 deg. Below 0.5 deg the clamp at 360 copies leaves the sum well short.
bool sectorTilesCircle(double sectorAngleDeg, double angleToleranceDeg) {
  if (!(sectorAngleDeg > 0.0)) return false;
  const int sectors = cyclicSectorCount(1, sectorAngleDeg);
  return std::fabs(sectors * sectorAngleDeg - 360.0) <= cyclicAngleToleranceDeg(angleToleranceDeg);
}

bool writeModalCyclicFullExpansion(const std::vector<EigenMode>& modes, fem::Mesh* mesh) {
  if (mesh == nullptr || !mesh->nodeSet || !mesh->elementSet || !mesh->nodeSet->nodes ||
      mesh->nodeSet->no_nodes <= 0)
    return false;
  // Only a sector has a full circle to be copied into: a whole ring or a
  // beam turned about the axis would overlap itself.
  const auto& cyclic = conditions.structural_input.structural_cyclic_sector_bc;
  if (cyclic.ENABLED == 0 || !(cyclic.detected_sector_deg > 0.0)) return false;
  // Copies of a sector that does not divide the circle would overlap or
  // leave a gap; the run refuses such a sector before it gets here.
  if (!sectorTilesCircle(cyclic.detected_sector_deg, cyclic.ANGLE_TOLERANCE_DEG)) {
    utility::Checker::printCheck(
        "STRUCTURAL_MODAL: cyclic full-circle expansion skipped: the sector of %.6f deg does not divide 360 deg\n",
        cyclic.detected_sector_deg);
    return false;
  }
  const fem::NodeSet& nodes = *mesh->nodeSet;
  const int n = nodes.no_nodes;
  const SectorPlace place{cyclic.AXIS_POINT[0], cyclic.AXIS_POINT[1],
                          0.5 * (cyclic.detected_theta_min_deg + cyclic.detected_theta_max_deg) * kTwoPi / 360.0,
                          std::max(cyclic.MIN_RADIUS, 0.0)};
  const CutFaces cut = findCutFaces(nodes, place);

  const int sectors = cyclicSectorCount(cyclic.ENABLED, cyclic.detected_sector_deg);
  // The step comes from the whole count, not from the detected angle, so the last copy meets the
  // first even when that angle is slightly off.
  const double delta = kTwoPi / sectors;

  long long largestNode = 0, largestElement = 0;
  for (int i = 0; i < n; ++i) largestNode = std::max<long long>(largestNode, nodes.nodes[i].id);
  std::vector<io::vtk_detail::CellRef> refs;
  io::vtk_detail::collectCells(mesh, refs);
  for (const fem::VolumeElement& e : mesh->elementSet->volumeElements)
    largestElement = std::max<long long>(largestElement, e.id);
  for (const fem::SurfaceElement& e : mesh->elementSet->surfaceElements)
    largestElement = std::max<long long>(largestElement, e.id);
  // A step larger than the largest id keeps the copies' ids apart. With largest node id 250 the
  // step is 1250, and node 7 of copy 2 becomes 7 + 2 * 1250 = 2507.
  const long long nodeOffset = largestNode + 1000, elementOffset = largestElement + 1000;
  // The file holds ids as int: an expanded id must fit, or nothing is written.
  if (largestNode + (sectors - 1) * nodeOffset > INT_MAX ||
      largestElement + (sectors - 1) * elementOffset > INT_MAX ||
      static_cast<long long>(sectors) * n > INT_MAX) {
    utility::Checker::printCheck(
        "STRUCTURAL_MODAL: cyclic full-circle expansion skipped: expanded ids of %d sectors exceed the int range "
        "(largest node id %lld, largest element id %lld)\n",
        sectors, largestNode, largestElement);
    return false;
  }

  std::vector<ExpandedCell> cells;
  long long cellListSize = 0;
  for (const io::vtk_detail::CellRef& ref : refs) {
    const int* order = nullptr;
    int count = 0;
    io::vtk_detail::vtkCellType(ref.element, &order, &count);
    // All copies of an element stand next to each other in the list, unlike the points, which are
    // grouped by copy.
    for (int s = 0; s < sectors; ++s) {
      cells.push_back({ref.element, order, count, ref.cell_type, ref.element_kind, s,
                       static_cast<int>(ref.element->id + s * elementOffset)});
      // The CELLS header needs the total of integers that follow: each cell's point count plus its
      // points.
      cellListSize += count + 1;
    }
  }
  if (cells.empty()) return false;
  // Maps an expanded node id to its 0-based point index, since elements refer to nodes and not to
  // their place in the array.
  std::unordered_map<long long, int> pointOf;
  pointOf.reserve(static_cast<size_t>(sectors) * n);
  for (int s = 0; s < sectors; ++s)
    for (int i = 0; i < n; ++i) pointOf[nodes.nodes[i].id + s * nodeOffset] = s * n + i;

  FILE* f = io::openWritten("modal_modes_cyclic_full.vtk");
  if (f == nullptr) return false;
  const int points = sectors * n;
  std::fprintf(f, "# vtk DataFile Version 3.0\nVelostra cyclic full-circle modal mode shapes\nASCII\n"
                  "DATASET UNSTRUCTURED_GRID\n");
  std::fprintf(f, "POINTS %d double\n", points);
  for (int s = 0; s < sectors; ++s) {
    const double c = std::cos(s * delta), sn = std::sin(s * delta);
    for (int i = 0; i < n; ++i) {
      // The turn is about the axis point, so it is subtracted first and added back after. Copy 0
      // has angle 0 and keeps the sector's place.
      const double x = nodes.nodes[i].x - place.cx, y = nodes.nodes[i].y - place.cy;
      std::fprintf(f, "%.15e %.15e %.15e\n", place.cx + x * c - y * sn, place.cy + x * sn + y * c,
                   nodes.nodes[i].z);
    }
  }
  std::fprintf(f, "CELLS %d %lld\n", static_cast<int>(cells.size()), cellListSize);
  for (const ExpandedCell& cell : cells) {
    std::fprintf(f, "%d", cell.count);
    for (int k = 0; k < cell.count; ++k) {
      const int local = cell.order[k] - 1;
      // A slot without a node is written as point 0, so the line still holds the number of indices
      // it announces.
      const fem::Node* node = local < cell.element->no_nodes() ? cell.element->nodes[local] : nullptr;
      int point = 0;
      if (node != nullptr) {
        const auto it = pointOf.find(node->id + cell.sector * nodeOffset);
        if (it != pointOf.end()) point = it->second;
      }
      std::fprintf(f, " %d", point);
    }
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "CELL_TYPES %d\n", static_cast<int>(cells.size()));
  for (const ExpandedCell& cell : cells) std::fprintf(f, "%d\n", cell.cellType);
  std::fprintf(f, "POINT_DATA %d\n", points);
  std::fprintf(f, "SCALARS node_id int 1\nLOOKUP_TABLE default\n");
  for (int s = 0; s < sectors; ++s)
    for (int i = 0; i < n; ++i) std::fprintf(f, "%lld\n", nodes.nodes[i].id + s * nodeOffset);
  std::fprintf(f, "SCALARS sector_id int 1\nLOOKUP_TABLE default\n");
  for (int s = 0; s < sectors; ++s)
    for (int i = 0; i < n; ++i) std::fprintf(f, "%d\n", s);

  // The table is optional here: if it cannot be opened, the VTK file is still written.
  FILE* table = io::openWritten(kCyclicExpansionTable);
  if (table != nullptr)
    std::fprintf(table, "%s\n", io::kCyclicExpansionHeader);
  std::vector<std::array<double, 3>> base(n);
  const double seamCos = std::cos(delta), seamSin = std::sin(delta);
  for (const EigenMode& mode : modes) {
    for (int i = 0; i < n; ++i) base[i] = nodalModeDisplacement(nodes.nodes[i], mode);
    // Copy s + 1 meets copy s where its low side lies on the other's high
    // side: the mode is continuous there when each high-side displacement
    // equals its low-side partner's turned by the sector step, times the
    // ratio of the two copies' signs. The cut faces are mirror planes, so
    // a mode is even or odd about them: the sum below tells which. An odd
    // (alternating) mode closes around an even number of copies only.
    double dotSum = 0.0;
    // Stays +1 for a single copy or when no nodes were paired.
    int sign = 1;
    if (sectors >= 2 && !cut.pairs.empty()) {
      for (const auto& pair : cut.pairs) {
        const auto& a = base[pair.first];
        const auto& b = base[pair.second];
        // Turns the low side's displacement by one step, onto the next copy's low side; z is
        // unaffected.
        const double ax = a[0] * seamCos - a[1] * seamSin, ay = a[0] * seamSin + a[1] * seamCos;
        dotSum += b[0] * ax + b[1] * ay + b[2] * a[2];
      }
      // A negative sum gives -1 with 6 copies but 0 with 5, where the last and first copies would
      // meet with equal signs.
      sign = dotSum >= 0.0 ? 1 : sectors % 2 == 0 ? -1 : 0;
    }
    // Written before the skip below, so a mode with sign 0 still has its row.
    if (table != nullptr)
      std::fprintf(table, "%d,%.15e,%d,%d,%.15e,%d,%.15e\n", mode.modeId, mode.frequencyHz, sign, sectors,
                   57.29577951308232 * delta, static_cast<int>(cut.pairs.size()), dotSum);
    if (sign == 0) {
      utility::Checker::printCheck(
          "STRUCTURAL_MODAL: mode %d (%.6e Hz) alternates from cut to cut and cannot close around %d sectors: it "
          "is a mode of the sector only and is left out of modal_modes_cyclic_full.vtk\n",
          mode.modeId, mode.frequencyHz, sectors);
      continue;
    }
    char name[128];
    std::snprintf(name, sizeof name, "mode_%03d_displacement", mode.modeId);
    std::fprintf(f, "VECTORS %s double\n", name);
    // Kept until the vectors are complete, because the legacy VTK format takes one array after
    // another.
    std::vector<double> magnitudes;
    magnitudes.reserve(points);
    for (int s = 0; s < sectors; ++s) {
      // With sign -1 the odd copies are reversed. The count is then even, so the last copy is
      // reversed and meets the unreversed copy 0.
      const double factor = sign == 1 || s % 2 == 0 ? 1.0 : -1.0;
      const double c = std::cos(s * delta), sn = std::sin(s * delta);
      for (int i = 0; i < n; ++i) {
        const auto& u = base[i];
        // A displacement is a direction, so it is turned without the axis point that the
        // coordinates need.
        const double ux = factor * (u[0] * c - u[1] * sn), uy = factor * (u[0] * sn + u[1] * c), uz = factor * u[2];
        std::fprintf(f, "%.15e %.15e %.15e\n", ux, uy, uz);
        magnitudes.push_back(std::sqrt(ux * ux + uy * uy + uz * uz));
      }
    }
    std::snprintf(name, sizeof name, "mode_%03d_displacement_magnitude", mode.modeId);
    std::fprintf(f, "SCALARS %s double 1\nLOOKUP_TABLE default\n", name);
    for (double m : magnitudes) std::fprintf(f, "%.15e\n", m);
    std::snprintf(name, sizeof name, "mode_%03d_cyclic_sign", mode.modeId);
    std::fprintf(f, "SCALARS %s int 1\nLOOKUP_TABLE default\n", name);
    for (int s = 0; s < sectors; ++s) {
      const int factor = sign == 1 || s % 2 == 0 ? 1 : -1;
      for (int i = 0; i < n; ++i) std::fprintf(f, "%d\n", factor);
    }
  }
  if (table != nullptr)
    utility::requireWritten(io::closeWritten(table, kCyclicExpansionTable),
                            kCyclicExpansionTable);

  // Filled in the order of the cell list, so that each value lands on the cell written at the same
  // position.
  std::vector<int> elementIds, propertyIds, kinds, types, sectorIds;
  for (const ExpandedCell& cell : cells) {
    elementIds.push_back(cell.elementId);
    propertyIds.push_back(propertyIdOf(cell.element));
    kinds.push_back(cell.kind);
    types.push_back(cell.cellType);
    sectorIds.push_back(cell.sector);
  }
  // Ends the point data: every mode's arrays must be written before this line.
  std::fprintf(f, "CELL_DATA %d\n", static_cast<int>(cells.size()));
  writeIntField(f, "element_id", elementIds);
  writeIntField(f, "property_id", propertyIds);
  writeIntField(f, "element_kind", kinds);
  writeIntField(f, "vtk_cell_type", types);
  writeIntField(f, "sector_id", sectorIds);
  return io::closeWritten(f, "modal_modes_cyclic_full.vtk");
}

}  // namespace solver
