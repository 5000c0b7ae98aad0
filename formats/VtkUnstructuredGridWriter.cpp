/*
 * Writes a mesh and its results as a legacy ASCII VTK unstructured grid. The elements that have a
 * VTK cell type are collected and their nodes turned into array positions first; only then is the
 * output opened and filled with points, cells, point data and cell data, in that order. The node
 * array fixes the row order of the point arrays, and the collected cell list that of the cell
 * arrays. Fields are matched to those rows by id, through cursors that move forward while the ids
 * ascend, and an id without an entry gets the field's default.
 */
#include "formats/VtkUnstructuredGridWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/io/Error.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/NodePlaces.h"
#include "core/io/NumberText.h"
#include "core/io/WrittenFile.h"
#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"
#include "formats/MeshWriter.h"

namespace io {
namespace vtk_detail {

namespace {

using fem::SurfaceElementType;
using fem::VolumeElementType;

// Internal node numbers (1-based) in VTK point order. Corners come first in
// VTK's corner order; VTK's wedge wants its first triangle to face away from
// the second, the reverse of the internal prism's bottom face.
const int kTetra4[] = {1, 2, 3, 4};
const int kHexa8[] = {1, 2, 3, 4, 5, 6, 7, 8};
const int kWedge6[] = {1, 3, 2, 4, 6, 5};
// VTK puts the apex after the four base corners, while internally it is node 1.
const int kPyramid5[] = {2, 3, 4, 5, 1};
// Mid-side nodes follow VTK's edge order, not the internal one: VTK's sixth point is the middle of
// its second and third corners, which is internal node 8.
const int kTetra10[] = {1, 2, 3, 4, 5, 8, 6, 7, 10, 9};
const int kHexa20[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 10, 13, 12, 15, 11, 14, 17, 18, 19, 20};
// Swapping corners 2 and 3 moves the mid-side nodes too. VTK's first edge runs between internal
// corners 1 and 3, whose middle is node 9, and the upright edges become 13, 15, 14.
const int kWedge15[] = {1, 3, 2, 4, 6, 5, 9, 8, 7, 12, 11, 10, 13, 15, 14};
const int kPyramid13[] = {2, 3, 4, 5, 1, 6, 9, 7, 8, 10, 11, 12, 13};
const int kLine2[] = {1, 2};
const int kTriangle3[] = {1, 2, 3};
const int kQuad4[] = {1, 2, 3, 4};
const int kTriangle6[] = {1, 2, 3, 4, 5, 6};
const int kQuad8[] = {1, 2, 3, 4, 5, 8, 6, 7};
const int kQuad9[] = {1, 2, 3, 4, 5, 8, 6, 7, 9};

// order[k] is the internal node number, counted from 1, that goes to VTK point k; count is the
// number of points written for the cell.
struct CellOrder {
  const fem::ElementType* type;
  int cellType;
  const int* order;
  int count;
};

// The count comes from the array itself, so it can't disagree with the order. This works only
// while ORDER names an array; a pointer would give the wrong size.
#define VELOSTRA_CELL(TYPE, CELL, ORDER) \
  { &TYPE, CELL, ORDER, static_cast<int>(sizeof(ORDER) / sizeof(int)) }

// Element types are matched by address, so an entry must name the very type object that elements
// point to. Elements of a type not listed here are left out of the file.
const CellOrder kCells[] = {
    VELOSTRA_CELL(VolumeElementType::TETRA_N4E6, 10, kTetra4),
    VELOSTRA_CELL(VolumeElementType::HEXA_N8E12, 12, kHexa8),
    VELOSTRA_CELL(VolumeElementType::PRISM_N6E9, 13, kWedge6),
    VELOSTRA_CELL(VolumeElementType::PYRAMID_N5E8, 14, kPyramid5),
    VELOSTRA_CELL(VolumeElementType::TETRA_N10E6, 24, kTetra10),
    VELOSTRA_CELL(VolumeElementType::HEXA_N20E12, 25, kHexa20),
    VELOSTRA_CELL(VolumeElementType::HEXA_N20E36, 25, kHexa20),
    VELOSTRA_CELL(VolumeElementType::PRISM_N15E9, 26, kWedge15),
    VELOSTRA_CELL(VolumeElementType::PYRAMID_N13E8, 27, kPyramid13),
    VELOSTRA_CELL(SurfaceElementType::LINE_N2E1, 3, kLine2),
    VELOSTRA_CELL(SurfaceElementType::TRIANGLE_N3E3, 5, kTriangle3),
    VELOSTRA_CELL(SurfaceElementType::QUAD_N4E4, 9, kQuad4),
    VELOSTRA_CELL(SurfaceElementType::TRIANGLE_N6E3, 22, kTriangle6),
    VELOSTRA_CELL(SurfaceElementType::QUAD_N8E4, 23, kQuad8),
    VELOSTRA_CELL(SurfaceElementType::QUAD_N8E10, 23, kQuad8),
    VELOSTRA_CELL(SurfaceElementType::QUAD_N9E12, 28, kQuad9),
};

#undef VELOSTRA_CELL

// The entry of `values` for each of a run of ids, or end(): while the ids
// ascend (node and element sets are sorted by id) a cursor walks the map
// once, instead of a tree search per id.
template <class Map>
class AscendingLookup {
 public:
  // Only a reference to the map is kept, so the map must outlive the lookup and stay unchanged
  // while it is in use.
  explicit AscendingLookup(const Map& values) : values_(values), cursor_(values.begin()) {}
  typename Map::const_iterator find(int id) {
    // Only a smaller id than the one before needs a new tree search. With keys 2, 5, 9, finding 5
    // and then 7 leaves the cursor at 9; asking for 2 next sets it back to the first entry.
    if (started_ && id < previous_) cursor_ = values_.lower_bound(id);
    started_ = true;
    previous_ = id;
    while (cursor_ != values_.end() && cursor_->first < id) ++cursor_;
    return cursor_ != values_.end() && cursor_->first == id ? cursor_ : values_.end();
  }

 private:
  const Map& values_;
  typename Map::const_iterator cursor_;
  bool started_ = false;
  int previous_ = 0;
};

// A field's entries as pairs ordered by ascending id.
template <class Value>
class PairTable {
 public:
  // Keeps a reference to the field's pairs and does not sort them: SortedLookup depends on the
  // caller having ordered them by id.
  explicit PairTable(const std::vector<std::pair<int, Value>>& pairs) : pairs_(pairs) {}
  std::size_t size() const { return pairs_.size(); }
  int id(std::size_t k) const { return pairs_[k].first; }
  Value value(std::size_t k) const { return pairs_[k].second; }

 private:
  const std::vector<std::pair<int, Value>>& pairs_;
};

// A field's entries read in place from result rows ordered by ascending id.
template <class Value>
class RowTable {
 public:
  explicit RowTable(const VtkRowField& rows) : rows_(rows) {}
  std::size_t size() const { return rows_.count; }
  // Offsets are in bytes: with a stride of 40 and idAt 8, the id of row 2 is read at byte 88. The
  // copy avoids reading through a pointer that may not be aligned for an int.
  int id(std::size_t k) const {
    int id;
    std::memcpy(&id, rows_.rows + k * rows_.stride + rows_.idAt, sizeof id);
    return id;
  }
  Value value(std::size_t k) const {
    Value value;
    read(rows_.rows + k * rows_.stride, value);
    return value;
  }

 private:
  void read(const unsigned char* row, double& value) const {
    std::memcpy(&value, row + rows_.valueAt[0], sizeof value);
  }
  // The overload is picked by the field's value type. The three components have their own offsets,
  // so they need not lie next to each other in the row.
  void read(const unsigned char* row, std::array<double, 3>& value) const {
    for (std::size_t c = 0; c < 3; ++c) std::memcpy(&value[c], row + rows_.valueAt[c], sizeof value[c]);
  }
  const VtkRowField& rows_;
};

// The last entry of a table (entries ordered by ascending id) for each of a
// run of ids, or none: while the ids ascend a cursor walks the entries once.
template <class Table>
class SortedLookup {
 public:
  explicit SortedLookup(const Table& table) : table_(table) {}
  // The entry's place, or false.
  bool find(int id, std::size_t& place) {
    // A smaller id than the last one puts the cursor back by binary search, to where a walk from
    // the start would have left it. With ids 3, 3, 7, going from 7 back to 3 gives cursor 2.
    if (id < previous_) {
      std::size_t low = 0, high = table_.size();  // the first entry past id
      while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (id < table_.id(middle)) high = middle;
        else low = middle + 1;
      }
      cursor_ = low;
    }
    previous_ = id;
    while (cursor_ < table_.size() && table_.id(cursor_) <= id) ++cursor_;
    // The cursor stands one past the last entry whose id is not greater than the one asked for, so
    // among equal ids the last wins: for 3, 3, 7, finding 3 gives place 1. At cursor 0 there is no
    // entry before it to look at.
    if (cursor_ == 0 || table_.id(cursor_ - 1) != id) return false;
    place = cursor_ - 1;
    return true;
  }

 private:
  const Table& table_;
  std::size_t cursor_ = 0;
  // No id is smaller than this, so the first call walks from the start without a search.
  int previous_ = std::numeric_limits<int>::min();
};

// put runs exactly once per id, found or not, so the array gets as many entries as there are ids.
template <class Table, class Value, class Put>
void writeTableLines(const Table& table, const Value& fallback, const std::vector<int>& ids, Put put) {
  SortedLookup<Table> lookup(table);
  std::size_t place = 0;
  for (int id : ids) put(lookup.find(id, place) ? table.value(place) : fallback);
}

// The first source that has entries is used alone, in the order rows, pairs, map; the others are
// not merged in. Value is taken from the default's type, which lets scalar and vector fields share
// this code.
template <class Field, class Put>
void writeFieldLines(const Field& field, const std::vector<int>& ids, Put put) {
  using Value = decltype(field.default_value);
  if (field.fromRows.count > 0) {
    writeTableLines(RowTable<Value>(field.fromRows), field.default_value, ids, put);
    return;
  }
  if (!field.byId.empty()) {
    writeTableLines(PairTable<Value>(field.byId), field.default_value, ids, put);
    return;
  }
  AscendingLookup<decltype(field.values)> lookup(field.values);
  for (int id : ids) {
    auto it = lookup.find(id);
    put(it != field.values.end() ? it->second : field.default_value);
  }
}

void writeScalarLines(BlockWriter& out, const VtkScalarData& field, const std::vector<int>& ids) {
  writeFieldLines(field, ids, [&](double v) { out.expLine<15>(v); });
}

void writeVectorLines(BlockWriter& out, const VtkVectorData& field, const std::vector<int>& ids) {
  writeFieldLines(field, ids, [&](const std::array<double, 3>& v) { out.expLine<15>(v[0], v[1], v[2]); });
}

// The name is written as given, without cleanName, so it must not contain blanks. The callers pass
// fixed names.
void writeIntArray(BlockWriter& out, const char* name, const std::vector<int>& values) {
  out.print("SCALARS %s int 1\nLOOKUP_TABLE default\n", name);
  out.integerLines(values.data(), values.size());
}

}  // namespace

// Returns 0 for a type without a table entry and then also clears order and count, so a caller
// looping up to count does nothing. The order points into the static tables and must not be freed.
int vtkCellType(const fem::Element* element, const int** order, int* count) {
  for (const CellOrder& c : kCells) {
    if (element->elementType != c.type) continue;
    if (order != nullptr) *order = c.order;
    if (count != nullptr) *count = c.count;
    return c.cellType;
  }
  if (order != nullptr) *order = nullptr;
  if (count != nullptr) *count = 0;
  return 0;
}

// Volume elements come first, then surface elements, each in the set's own order. The entries
// point at the mesh's elements, so the element set must not change while the list is in use.
void collectCells(fem::Mesh* mesh, std::vector<CellRef>& cells) {
  cells.clear();
  if (mesh == nullptr || !mesh->elementSet) return;
  cells.reserve(mesh->elementSet->volumeElements.size() + mesh->elementSet->surfaceElements.size());
  for (fem::VolumeElement& e : mesh->elementSet->volumeElements) {
    const int type = vtkCellType(&e, nullptr, nullptr);
    if (type != 0) cells.push_back({&e, type, 3});
  }
  for (fem::SurfaceElement& e : mesh->elementSet->surfaceElements) {
    const int type = vtkCellType(&e, nullptr, nullptr);
    if (type != 0) cells.push_back({&e, type, 2});
  }
}

// A legacy VTK header separates its fields by blanks, so a blank inside a name would shift the
// words after it. "heat flux (x)" becomes "heat_flux__x_", and an empty name becomes "value" so
// that the field is not missing.
std::string cleanName(const std::string& name) {
  if (name.empty()) return "value";
  std::string out = name;
  for (char& c : out) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '_' || c == '-';
    if (!keep) c = '_';
  }
  return out;
}

// False, with no file opened, for a missing path or mesh, no nodes, no cell of a known type, or a
// cell node that can't be placed. After opening, the result depends on how closing the file went.
bool writeUnstructuredGrid(const char* path, fem::Mesh* mesh, const char* title,
                           const std::vector<VtkScalarData>& pointScalars,
                           const std::vector<VtkVectorData>& pointVectors,
                           const std::vector<VtkScalarData>& cellScalars,
                           const std::vector<VtkVectorData>& cellVectors) {
  if (path == nullptr || mesh == nullptr || !mesh->nodeSet || !mesh->nodeSet->nodes) return false;
  const fem::NodeSet& nodeSet = *mesh->nodeSet;
  const int nodeCount = nodeSet.no_nodes;
  if (nodeCount <= 0) return false;
  std::vector<CellRef> cells;
  collectCells(mesh, cells);
  if (cells.empty()) return false;

  std::vector<int> nodeIds(nodeCount);
  for (int i = 0; i < nodeCount; ++i) nodeIds[i] = nodeSet.nodes[i].id;
  // A cell point is the array position of its node, and the node must be the
  // array's (last) node of that id. With ids strictly ascending (a prepared
  // mesh) that is the node's own place in the array; otherwise the id decides.
  const fem::NodePlaces places(nodeSet);
  const fem::Node* const nodes = nodeSet.nodes.get();
  const bool ascending = places.ascending();
  // Gives the node's position counted from 0, or -1. For node ids 4, 7, 7 the ids are not strictly
  // ascending, so a cell that points at the middle node is refused: id 7 belongs to position 2,
  // not 1.
  auto pointOf = [&](const fem::Node* node) -> int {
    const int own = fem::NodePlaces::ofNodeIn(nodes, nodeCount, node);
    if (own < 0 || ascending) return own;
    return places.ofId(node->id) == own ? own : -1;
  };

  // Every cell's points are resolved before the file is opened, so that a
  // node outside the array leaves no half-written file behind. Cell c's
  // points are points[pointStart[c] .. pointStart[c + 1]).
  std::vector<int> points;
  std::size_t nodesOfCells = 0;  // room for the points: a cell takes its element's nodes
  for (const CellRef& c : cells) nodesOfCells += static_cast<std::size_t>(c.element->no_nodes());
  points.reserve(nodesOfCells);
  std::vector<std::size_t> pointStart(cells.size() + 1, 0);
  long long size = 0;
  // The cells of a mesh mostly share one type: its point order is looked up
  // when the type changes.
  const fem::ElementType* orderType = nullptr;
  const int* order = nullptr;
  int count = 0;
  for (size_t c = 0; c < cells.size(); ++c) {
    const fem::Element* e = cells[c].element;
    if (e->elementType != orderType) {
      orderType = e->elementType;
      vtkCellType(e, &order, &count);
    }
    for (int k = 0; k < count; ++k) {
      const int local = order[k] - 1;
      // An element with fewer nodes than its point order needs is reported as having a missing
      // node, instead of being read past its node list.
      const fem::Node* node = local < e->no_nodes() ? e->nodes[local] : nullptr;
      const int point = pointOf(node);
      if (point < 0) {
        if (node != nullptr)
          utility::Error::printError(
              "**** Node %d of element No. %d is not in the mesh; %s is not written ****\n",
              node->id, e->id, path);
        else
          utility::Error::printError(
              "**** Node %d of element No. %d is missing; %s is not written ****\n", local + 1,
              e->id, path);
        return false;
      }
      points.push_back(point);
    }
    pointStart[c + 1] = points.size();
    // The CELLS header wants the total of all numbers in the section, and each cell line holds its
    // point count besides its points: one hexahedron and one tetrahedron make 9 + 5 = 14.
    size += count + 1;
  }

  FILE* f = io::openWritten(path);
  if (f == nullptr) return false;
  BlockWriter out(f);
  out.print("# vtk DataFile Version 3.0\n%s\nASCII\nDATASET UNSTRUCTURED_GRID\n",
            title != nullptr ? title : "Velostra result");
  out.print("POINTS %d double\n", nodeCount);
  for (int i = 0; i < nodeCount; ++i) out.expLine<15>(nodes[i].x, nodes[i].y, nodes[i].z);
  out.print("CELLS %d %lld\n", static_cast<int>(cells.size()), size);
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const std::size_t length = pointStart[c + 1] - pointStart[c];
    // The point count leads the line, so a tetrahedron on the first four nodes reads 4 0 1 2 3.
    out.integerLine(static_cast<long long>(length), points.data() + pointStart[c], length);
  }
  std::vector<int> types;
  types.reserve(cells.size());
  for (const CellRef& c : cells) types.push_back(c.cell_type);
  out.print("CELL_TYPES %d\n", static_cast<int>(cells.size()));
  out.integerLines(types.data(), types.size());

  // The arrays up to the CELL_DATA line belong to the points and need one entry per node, so point
  // fields have to be written before that line.
  out.print("POINT_DATA %d\n", nodeCount);
  writeIntArray(out, "node_id", nodeIds);
  for (const VtkScalarData& field : pointScalars) {
    out.print("SCALARS %s double 1\nLOOKUP_TABLE default\n", cleanName(field.name).c_str());
    writeScalarLines(out, field, nodeIds);
  }
  for (const VtkVectorData& field : pointVectors) {
    out.print("VECTORS %s double\n", cleanName(field.name).c_str());
    writeVectorLines(out, field, nodeIds);
  }

  // Filled in the order of `cells`, so entry c of each list describes the cell on line c of CELLS.
  // Cell fields are looked up by element id alone: a volume and a surface element with the same id
  // get the same value, and element_kind (3 or 2) tells them apart.
  std::vector<int> elementIds, propertyIds, kinds;
  for (std::vector<int>* list : {&elementIds, &propertyIds, &kinds}) list->reserve(cells.size());
  for (const CellRef& c : cells) {
    elementIds.push_back(c.element->id);
    propertyIds.push_back(writtenPropertyId(c.element));
    kinds.push_back(c.element_kind);
  }
  out.print("CELL_DATA %d\n", static_cast<int>(cells.size()));
  writeIntArray(out, "element_id", elementIds);
  writeIntArray(out, "property_id", propertyIds);
  writeIntArray(out, "element_kind", kinds);
  writeIntArray(out, "vtk_cell_type", types);
  for (const VtkScalarData& field : cellScalars) {
    out.print("SCALARS %s double 1\nLOOKUP_TABLE default\n", cleanName(field.name).c_str());
    writeScalarLines(out, field, elementIds);
  }
  for (const VtkVectorData& field : cellVectors) {
    out.print("VECTORS %s double\n", cleanName(field.name).c_str());
    writeVectorLines(out, field, elementIds);
  }
  // Buffered text has to reach f before f is closed. A failed flush hands its error code to
  // closeWritten, so that the close knows of the failed write.
  const bool flushed = out.flush();
  return io::closeWritten(f, path, flushed ? 0 : out.error());
}

}  // namespace vtk_detail

// Without fields the file still carries the node ids and the element id, property, kind and cell
// type arrays.
bool writeMeshVtk(const char* path, fem::Mesh* mesh, const char* title) {
  return vtk_detail::writeUnstructuredGrid(path, mesh, title, {}, {}, {}, {});
}

}  // namespace io
