#include "formats/VtkUnstructuredGridWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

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
const int kPyramid5[] = {2, 3, 4, 5, 1};
const int kTetra10[] = {1, 2, 3, 4, 5, 8, 6, 7, 10, 9};
const int kHexa20[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 10, 13, 12, 15, 11, 14, 17, 18, 19, 20};
const int kWedge15[] = {1, 3, 2, 4, 6, 5, 9, 8, 7, 12, 11, 10, 13, 15, 14};
const int kPyramid13[] = {2, 3, 4, 5, 1, 6, 9, 7, 8, 10, 11, 12, 13};
const int kLine2[] = {1, 2};
const int kTriangle3[] = {1, 2, 3};
const int kQuad4[] = {1, 2, 3, 4};
const int kTriangle6[] = {1, 2, 3, 4, 5, 6};
const int kQuad8[] = {1, 2, 3, 4, 5, 8, 6, 7};
const int kQuad9[] = {1, 2, 3, 4, 5, 8, 6, 7, 9};

struct CellOrder {
  const fem::ElementType* type;
  int cellType;
  const int* order;
  int count;
};

#define VELOSTRA_CELL(TYPE, CELL, ORDER) \
  { &TYPE, CELL, ORDER, static_cast<int>(sizeof(ORDER) / sizeof(int)) }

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
  explicit AscendingLookup(const Map& values) : values_(values), cursor_(values.begin()) {}
  typename Map::const_iterator find(int id) {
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
    if (cursor_ == 0 || table_.id(cursor_ - 1) != id) return false;
    place = cursor_ - 1;
    return true;
  }

 private:
  const Table& table_;
  std::size_t cursor_ = 0;
  int previous_ = std::numeric_limits<int>::min();
};

template <class Table, class Value, class Put>
void writeTableLines(const Table& table, const Value& fallback, const std::vector<int>& ids, Put put) {
  SortedLookup<Table> lookup(table);
  std::size_t place = 0;
  for (int id : ids) put(lookup.find(id, place) ? table.value(place) : fallback);
}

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

void writeIntArray(BlockWriter& out, const char* name, const std::vector<int>& values) {
  out.print("SCALARS %s int 1\nLOOKUP_TABLE default\n", name);
  out.integerLines(values.data(), values.size());
}

}  // namespace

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

namespace {

// A grid file in its parts: every cell's points resolved before the file is
// opened (so that a node outside the array leaves no half-written file
// behind), the header, the point lines, then the rest.
class GridFile {
 public:
  GridFile(const char* path, fem::Mesh* mesh) : path_(path), mesh_(mesh) {}
  GridFile(const GridFile&) = delete;
  GridFile& operator=(const GridFile&) = delete;
  // An unfinished file is given up: the earlier file stays as it was.
  ~GridFile() {
    if (file_ != nullptr) io::abandonWritten(file_);
  }

  // False, nothing opened, without a mesh, nodes or writable cells, or when
  // a cell names a node outside the node array (report() then names it).
  bool resolve();
  // The node of the cell that did not resolve, on standard error.
  void report() const;
  // Opens the file and writes the header up to the point lines.
  bool open(const char* title);
  BlockWriter& out() { return *out_; }
  int nodeCount() const { return nodeCount_; }
  void writePoints();
  // The cells, their types, the data, then the close: false when a write
  // or the close failed.
  bool finish(const std::vector<VtkScalarData>& pointScalars, const std::vector<VtkVectorData>& pointVectors,
              const std::vector<VtkScalarData>& cellScalars, const std::vector<VtkVectorData>& cellVectors);

 private:
  const char* path_;
  fem::Mesh* mesh_;
  const fem::Node* nodes_ = nullptr;
  int nodeCount_ = 0;
  std::vector<CellRef> cells_;
  // Cell c's points are points_[pointStart_[c] .. pointStart_[c + 1]).
  std::vector<int> points_;
  std::vector<std::size_t> pointStart_;
  long long size_ = 0;  // entries of the CELLS section
  // The cell that did not resolve: its element, the node's place in it.
  const fem::Element* unresolved_ = nullptr;
  int unresolvedLocal_ = 0;
  FILE* file_ = nullptr;
  std::unique_ptr<BlockWriter> out_;
};

bool GridFile::resolve() {
  if (path_ == nullptr || mesh_ == nullptr || !mesh_->nodeSet || !mesh_->nodeSet->nodes) return false;
  const fem::NodeSet& nodeSet = *mesh_->nodeSet;
  nodeCount_ = nodeSet.no_nodes;
  nodes_ = nodeSet.nodes.get();
  if (nodeCount_ <= 0) return false;
  collectCells(mesh_, cells_);
  if (cells_.empty()) return false;

  // A cell point is the array position of its node, and the node must be the
  // array's (last) node of that id. With ids strictly ascending (a prepared
  // mesh) that is the node's own place in the array; otherwise the id decides.
  const fem::NodePlaces places(nodeSet);
  const bool ascending = places.ascending();
  auto pointOf = [&](const fem::Node* node) -> int {
    const int own = fem::NodePlaces::ofNodeIn(nodes_, nodeCount_, node);
    if (own < 0 || ascending) return own;
    return places.ofId(node->id) == own ? own : -1;
  };
  std::size_t nodesOfCells = 0;  // room for the points: a cell takes its element's nodes
  for (const CellRef& c : cells_) nodesOfCells += static_cast<std::size_t>(c.element->no_nodes());
  points_.reserve(nodesOfCells);
  pointStart_.assign(cells_.size() + 1, 0);
  // The cells of a mesh mostly share one type: its point order is looked up
  // when the type changes.
  const fem::ElementType* orderType = nullptr;
  const int* order = nullptr;
  int count = 0;
  for (size_t c = 0; c < cells_.size(); ++c) {
    const fem::Element* e = cells_[c].element;
    if (e->elementType != orderType) {
      orderType = e->elementType;
      vtkCellType(e, &order, &count);
    }
    for (int k = 0; k < count; ++k) {
      const int local = order[k] - 1;
      const fem::Node* node = local < e->no_nodes() ? e->nodes[local] : nullptr;
      const int point = pointOf(node);
      if (point < 0) {
        unresolved_ = e;
        unresolvedLocal_ = local;
        return false;
      }
      points_.push_back(point);
    }
    pointStart_[c + 1] = points_.size();
    size_ += count + 1;
  }
  return true;
}

void GridFile::report() const {
  if (unresolved_ == nullptr) return;
  const fem::Element* e = unresolved_;
  const fem::Node* node = unresolvedLocal_ < e->no_nodes() ? e->nodes[unresolvedLocal_] : nullptr;
  if (node != nullptr)
    utility::Error::printError("**** Node %d of element No. %d is not in the mesh; %s is not written ****\n",
                               node->id, e->id, path_);
  else
    utility::Error::printError("**** Node %d of element No. %d is missing; %s is not written ****\n",
                               unresolvedLocal_ + 1, e->id, path_);
}

bool GridFile::open(const char* title) {
  file_ = io::openWritten(path_);
  if (file_ == nullptr) return false;
  out_ = std::make_unique<BlockWriter>(file_);
  out_->print("# vtk DataFile Version 3.0\n%s\nASCII\nDATASET UNSTRUCTURED_GRID\n",
              title != nullptr ? title : "Velostra result");
  out_->print("POINTS %d double\n", nodeCount_);
  return true;
}

void GridFile::writePoints() {
  for (int i = 0; i < nodeCount_; ++i) out_->expLine<15>(nodes_[i].x, nodes_[i].y, nodes_[i].z);
}

bool GridFile::finish(const std::vector<VtkScalarData>& pointScalars, const std::vector<VtkVectorData>& pointVectors,
                      const std::vector<VtkScalarData>& cellScalars, const std::vector<VtkVectorData>& cellVectors) {
  BlockWriter& out = *out_;
  out.print("CELLS %d %lld\n", static_cast<int>(cells_.size()), size_);
  for (std::size_t c = 0; c < cells_.size(); ++c) {
    const std::size_t length = pointStart_[c + 1] - pointStart_[c];
    out.integerLine(static_cast<long long>(length), points_.data() + pointStart_[c], length);
  }
  std::vector<int> types;
  types.reserve(cells_.size());
  for (const CellRef& c : cells_) types.push_back(c.cell_type);
  out.print("CELL_TYPES %d\n", static_cast<int>(cells_.size()));
  out.integerLines(types.data(), types.size());

  std::vector<int> nodeIds(static_cast<std::size_t>(nodeCount_));
  for (int i = 0; i < nodeCount_; ++i) nodeIds[static_cast<std::size_t>(i)] = nodes_[i].id;
  out.print("POINT_DATA %d\n", nodeCount_);
  writeIntArray(out, "node_id", nodeIds);
  for (const VtkScalarData& field : pointScalars) {
    out.print("SCALARS %s double 1\nLOOKUP_TABLE default\n", cleanName(field.name).c_str());
    writeScalarLines(out, field, nodeIds);
  }
  for (const VtkVectorData& field : pointVectors) {
    out.print("VECTORS %s double\n", cleanName(field.name).c_str());
    writeVectorLines(out, field, nodeIds);
  }

  std::vector<int> elementIds, propertyIds, kinds;
  for (std::vector<int>* list : {&elementIds, &propertyIds, &kinds}) list->reserve(cells_.size());
  for (const CellRef& c : cells_) {
    elementIds.push_back(c.element->id);
    propertyIds.push_back(writtenPropertyId(c.element));
    kinds.push_back(c.element_kind);
  }
  out.print("CELL_DATA %d\n", static_cast<int>(cells_.size()));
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
  const bool flushed = out.flush();
  const int error = flushed ? 0 : out.error();
  out_.reset();
  FILE* const file = file_;
  file_ = nullptr;
  return io::closeWritten(file, path_, error);
}

}  // namespace

bool writeUnstructuredGrid(const char* path, fem::Mesh* mesh, const char* title,
                           const std::vector<VtkScalarData>& pointScalars,
                           const std::vector<VtkVectorData>& pointVectors,
                           const std::vector<VtkScalarData>& cellScalars,
                           const std::vector<VtkVectorData>& cellVectors) {
  GridFile grid(path, mesh);
  if (!grid.resolve()) {
    grid.report();
    return false;
  }
  if (!grid.open(title)) return false;
  grid.writePoints();
  return grid.finish(pointScalars, pointVectors, cellScalars, cellVectors);
}

}  // namespace vtk_detail

struct MeshVtkFile::Parts {
  Parts(const char* path, fem::Mesh* mesh) : grid(path, mesh) {}
  vtk_detail::GridFile grid;
  bool resolved = false;
  bool tried = false;         // its open was tried
  bool opened = false;        // the file is open, its header written
  bool pointsHanded = false;  // its point lines came from the file alongside
};

MeshVtkFile::MeshVtkFile(const char* path, fem::Mesh* mesh, const char* title)
    : parts_(std::make_unique<Parts>(path, mesh)), title_(title) {
  parts_->resolved = parts_->grid.resolve();
}

MeshVtkFile::~MeshVtkFile() = default;

BlockWriter* MeshVtkFile::pointLinesBegin(int count) {
  if (!parts_->resolved || parts_->tried || count != parts_->grid.nodeCount()) return nullptr;
  parts_->tried = true;
  parts_->opened = parts_->grid.open(title_);
  return parts_->opened ? &parts_->grid.out() : nullptr;
}

void MeshVtkFile::pointLinesEnd() {
  if (parts_->opened) parts_->pointsHanded = true;
}

bool MeshVtkFile::write() {
  if (!parts_->resolved) {
    parts_->grid.report();
    return false;
  }
  // The one open of the file (a failed one was noted as the run's failure).
  if (!parts_->tried) {
    parts_->tried = true;
    parts_->opened = parts_->grid.open(title_);
  }
  if (!parts_->opened) return false;
  if (!parts_->pointsHanded) parts_->grid.writePoints();
  return parts_->grid.finish({}, {}, {}, {});
}

bool writeMeshVtk(const char* path, fem::Mesh* mesh, const char* title) {
  return vtk_detail::writeUnstructuredGrid(path, mesh, title, {}, {}, {}, {});
}

}  // namespace io
