// "boundary_faces.vtk": the boundary faces as a legacy ASCII VTK POLYDATA
// file over all mesh nodes, two-node faces as lines and the others as
// polygons, with the face records as cell data.
#include <vector>

#include "core/io/Error.h"
#include "core/io/File.h"
#include "core/io/Logs.h"
#include "core/io/NumberText.h"
#include "core/mesh/BoundaryFace.h"
#include "core/mesh/Mesh.h"

namespace fem {

namespace {

// Point index (0-based position in the node array) of every node of every
// written face, lines first, then polygons; false at the first node that is
// not in the mesh, which is reported.
bool resolvePoints(const NodeSet& nodeSet, const std::vector<const BoundaryFace*>& cells,
                   std::vector<std::vector<int>>& points) {
  points.clear();
  points.reserve(cells.size());
  for (const BoundaryFace* face : cells) {
    std::vector<int> indices;
    indices.reserve(face->node_ids.size());
    for (int id : face->node_ids) {
      const int at = nodeSet.findNode(0, nodeSet.no_nodes - 1, id);
      if (at < 0 || nodeSet.nodes[at].id != id) {
        utility::Error::printError(
            "**** Boundary face %d names node %d, which is not in the mesh: the boundary face "
            "file is not written ****\n",
            face->face_id, id);
        utility::Checker::printCheck(
            "**** Boundary face %d names node %d, which is not in the mesh: the boundary face "
            "file is not written ****\n",
            face->face_id, id);
        return false;
      }
      indices.push_back(at);
    }
    points.push_back(std::move(indices));
  }
  return true;
}

}  // namespace

bool writeBoundaryFacesVtk(const char* path, Mesh* mesh, const std::vector<BoundaryFace>& faces) {
  if (path == nullptr || mesh == nullptr || !mesh->nodeSet) return false;
  const NodeSet& nodeSet = *mesh->nodeSet;
  const int pointCount = nodeSet.nodes ? nodeSet.no_nodes : 0;

  // Cell order of every array: the lines, then the polygons, each in list order.
  std::vector<const BoundaryFace*> cells;
  int lines = 0;
  for (const BoundaryFace& face : faces)
    if (face.node_ids.size() == 2) cells.push_back(&face), ++lines;
  int polygonEntries = 0;
  for (const BoundaryFace& face : faces)
    if (face.node_ids.size() >= 3) {
      cells.push_back(&face);
      polygonEntries += static_cast<int>(face.node_ids.size()) + 1;
    }
  const int polygons = static_cast<int>(cells.size()) - lines;

  // A node that cannot be placed would corrupt the file: check every face
  // before anything is written.
  std::vector<std::vector<int>> points;
  if (!resolvePoints(nodeSet, cells, points)) return false;

  io::File file(path, io::File::TEXT_FILE);
  if (!file.writeOpen()) return false;
  io::BlockWriter out(file.getStream());
  out.print("# vtk DataFile Version 3.0\nVelostra boundary faces\nASCII\nDATASET POLYDATA\n");
  out.print("POINTS %d double\n", pointCount);
  for (int i = 0; i < pointCount; ++i) {
    const Node& node = nodeSet.nodes[i];
    out.expLine<15>(node.x, node.y, node.z);
  }
  const auto writeCell = [&](std::size_t k) {
    out.integerLine(static_cast<long long>(points[k].size()), points[k].data(), points[k].size());
  };
  if (lines > 0) {
    out.print("LINES %d %d\n", lines, 3 * lines);
    for (int k = 0; k < lines; ++k) writeCell(static_cast<std::size_t>(k));
  }
  if (polygons > 0) {
    out.print("POLYGONS %d %d\n", polygons, polygonEntries);
    for (std::size_t k = lines; k < cells.size(); ++k) writeCell(k);
  }

  out.print("CELL_DATA %d\n", static_cast<int>(cells.size()));
  const auto writeInts = [&](const char* name, int BoundaryFace::*field) {
    out.print("SCALARS %s int 1\nLOOKUP_TABLE default\n", name);
    for (const BoundaryFace* face : cells) out.integerLine(face->*field);
  };
  writeInts("face_id", &BoundaryFace::face_id);
  writeInts("boundary_group_id", &BoundaryFace::boundary_group_id);
  writeInts("parent_element_id", &BoundaryFace::parent_element_id);
  writeInts("local_face_id", &BoundaryFace::local_face_id);
  writeInts("adjacent_element_count", &BoundaryFace::adjacent_element_count);
  out.print("SCALARS area double 1\nLOOKUP_TABLE default\n");
  for (const BoundaryFace* face : cells) out.expLine<15>(face->area);
  out.print("VECTORS normal double\n");
  for (const BoundaryFace* face : cells) out.expLine<15>(face->normal[0], face->normal[1], face->normal[2]);
  if (!out.flush()) file.markWriteFailed(out.error());
  return file.closeWritten();
}

}  // namespace fem
