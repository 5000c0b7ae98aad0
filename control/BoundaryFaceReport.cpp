/*
 * Writes the boundary faces as comma-separated text through a block writer, a header first and
 * then one line per face. Write errors are not checked line by line but reported once, by the
 * final flush.
 */
#include "control/BoundaryFaceReport.h"

#include "core/io/NumberText.h"

namespace controller {

int writeBoundaryFaceLines(std::FILE* stream, const std::vector<fem::BoundaryFace>& faces) {
  io::BlockWriter out(stream);
  out.put(std::string(
      "face_id,parent_element_id,local_face_id,adjacent_element_count,boundary_group_id,"
      "material_id,area,cx,cy,cz,nx,ny,nz,node_ids\n"));
  for (const fem::BoundaryFace& face : faces) {
    // "%d,%d,%d,%d,%d,%d," then seven "%.15e," then the node ids " "-separated
    for (int id : {face.face_id, face.parent_element_id, face.local_face_id, face.adjacent_element_count,
                   face.boundary_group_id, face.material_id}) {
      out.integer(id);
      out.put(',');
    }
    for (double v : {face.area, face.centroid[0], face.centroid[1], face.centroid[2], face.normal[0],
                     face.normal[1], face.normal[2]}) {
      out.exp(v, 15);
      out.put(',');
    }
    // The number of nodes can differ from face to face, so the ids share the last column,
    // separated by spaces, and the column count stays fixed.
    for (size_t i = 0; i < face.node_ids.size(); ++i) {
      if (i > 0) out.put(' ');
      out.integer(face.node_ids[i]);
    }
    out.put('\n');
  }
  return out.flush() ? 0 : out.error();
}

}  // namespace controller
