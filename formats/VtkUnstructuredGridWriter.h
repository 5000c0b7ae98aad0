#pragma once
// Writes a mesh, with optional node and element fields, as a legacy ASCII
// VTK unstructured grid.
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fem {
class Element;
class Mesh;
}  // namespace fem

namespace io {

// A field read in place from a list of result rows ordered by ascending id
// (a repeated id gives its last row): row k begins at rows + k * stride and
// holds its int id at byte idAt and its double value at byte valueAt[0] (a
// vector's components at valueAt[0], [1] and [2]). The list must outlive the
// write; no copy of it is made.
struct VtkRowField {
  const unsigned char* rows = nullptr;
  std::size_t count = 0;
  std::size_t stride = 0;
  std::size_t idAt = 0;
  std::array<std::size_t, 3> valueAt{{0, 0, 0}};
};

// The VtkRowField of rows whose id and value (a vector's: x, y and z) are
// the given members.
template <class Row>
VtkRowField rowField(const std::vector<Row>& rows, int Row::*id, double Row::*x, double Row::*y = nullptr,
                     double Row::*z = nullptr) {
  const std::array<double Row::*, 3> values{{x, y != nullptr ? y : x, z != nullptr ? z : x}};
  VtkRowField field;
  if (rows.empty()) return field;
  const unsigned char* first = reinterpret_cast<const unsigned char*>(rows.data());
  const auto at = [&](const auto& member) {
    return static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&member) - first);
  };
  field.rows = first;
  field.count = rows.size();
  field.stride = sizeof(Row);
  field.idAt = at(rows.front().*id);
  for (std::size_t k = 0; k < 3; ++k) field.valueAt[k] = at(rows.front().*values[k]);
  return field;
}

// A named scalar field keyed by node id (point data) or element id (cell
// data); ids missing from the map take default_value. A field of every node
// or element may come as `byId` instead, ordered by ascending id (a repeated
// id gives its last entry, as a repeated insert into the map would): when
// not empty it is taken in place of the map, without a tree node per entry.
// A field held in a list of result rows may come as `fromRows`, taken in
// place of both when it holds rows.
struct VtkScalarData {
  std::string name;
  std::map<int, double> values;
  double default_value = 0.0;
  std::vector<std::pair<int, double>> byId{};
  VtkRowField fromRows{};
};

struct VtkVectorData {
  std::string name;
  std::map<int, std::array<double, 3>> values;
  std::array<double, 3> default_value{{0.0, 0.0, 0.0}};
  std::vector<std::pair<int, std::array<double, 3>>> byId{};
  VtkRowField fromRows{};
};

namespace vtk_detail {

struct CellRef {
  fem::Element* element = nullptr;
  int cell_type = 0;
  int element_kind = 0;  // 3 volume, 2 surface
};

// Empties cells, then lists every writable element: volume elements in set
// order, then surface elements; types VTK cannot take are left out.
void collectCells(fem::Mesh* mesh, std::vector<CellRef>& cells);

// The VTK cell type of an element type and the internal nodes (1-based) in
// VTK point order; 0 and null when the type is not written.
int vtkCellType(const fem::Element* element, const int** order, int* count);

// False, no file, without a mesh, nodes or writable cells, when the file
// cannot be opened, or when an element names a node outside the node array
// (the node is named on standard error). A null title writes
// "Velostra result".
bool writeUnstructuredGrid(const char* path, fem::Mesh* mesh, const char* title,
                           const std::vector<VtkScalarData>& pointScalars,
                           const std::vector<VtkVectorData>& pointVectors,
                           const std::vector<VtkScalarData>& cellScalars,
                           const std::vector<VtkVectorData>& cellVectors);

// Field names as VTK takes them: bytes other than letters, digits, '.', '_'
// and '-' become '_'; an empty name becomes "value".
std::string cleanName(const std::string& name);

}  // namespace vtk_detail

bool writeMeshVtk(const char* path, fem::Mesh* mesh, const char* title);

}  // namespace io
