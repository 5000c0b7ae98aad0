#pragma once
#include <memory>
#include <vector>

namespace io {
class BlockWriter;
}  // namespace io

namespace fem {

class Mesh;

// One boundary face of a mesh: a surface element matched to the volume face
// it lies on, or a volume face that no other volume element shares.
struct BoundaryFace {
  int face_id = 0;                 // 1-based position in the list
  int parent_element_id = 0;       // owning volume element; 0 when none
  int local_face_id = -1;          // face index in that element; -1 when none
  int adjacent_element_count = 0;  // volume faces with the same corners
  std::vector<int> node_ids;       // corners, then mid-side nodes
  int boundary_group_id = 0;       // surface property id; 0 when none
  int material_id = 0;             // property id of the owning element
  double area = 0.0;
  double centroid[3] = {0.0, 0.0, 0.0};
  double normal[3] = {0.0, 0.0, 0.0};  // out of the owning element
};

// The mesh's surface elements when it has any, otherwise its unshared volume
// faces in the order of their sorted corner ids. Empty without an element set.
std::vector<BoundaryFace> extractBoundaryFaces(Mesh* mesh);

// The same faces, extracted on the first call and kept with the mesh, so that
// the preparation and every report of a run share one extraction; a change
// of the mesh (Mesh::nodesOrElementsChanged) drops them, and the caller's
// share stays valid. Empty for a null mesh.
std::shared_ptr<const std::vector<BoundaryFace>> boundaryFacesOf(Mesh* mesh);

// A file written at the same time as the boundary face file that holds the
// same point lines (the mesh file): asked for its writer when the lines
// begin, it takes them all, as they are made, or none.
class PointLinesAlongside {
 public:
  virtual ~PointLinesAlongside() = default;
  // The writer for the point lines of `count` nodes, or null.
  virtual io::BlockWriter* pointLinesBegin(int count) = 0;
  // Every line was handed to that writer.
  virtual void pointLinesEnd() = 0;
};

// Writes the faces as a legacy ASCII VTK POLYDATA file. Returns false, and
// writes nothing, when the path, mesh or node set is missing, a face names a
// node that is not in the mesh, or the file cannot be opened. The point
// lines also go to `alongside` when it takes them.
bool writeBoundaryFacesVtk(const char* path, Mesh* mesh, const std::vector<BoundaryFace>& faces,
                           PointLinesAlongside* alongside = nullptr);

}  // namespace fem
