#include "control/BoundaryFaceReport.h"

namespace controller {

void writeBoundaryFaceLines(std::FILE* stream, const std::vector<fem::BoundaryFace>& faces) {
  std::fputs(
      "face_id,parent_element_id,local_face_id,adjacent_element_count,boundary_group_id,"
      "material_id,area,cx,cy,cz,nx,ny,nz,node_ids\n",
      stream);
  for (const fem::BoundaryFace& face : faces) {
    std::fprintf(stream, "%d,%d,%d,%d,%d,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,",
                 face.face_id, face.parent_element_id, face.local_face_id,
                 face.adjacent_element_count, face.boundary_group_id, face.material_id, face.area,
                 face.centroid[0], face.centroid[1], face.centroid[2], face.normal[0],
                 face.normal[1], face.normal[2]);
    for (size_t i = 0; i < face.node_ids.size(); ++i)
      std::fprintf(stream, i == 0 ? "%d" : " %d", face.node_ids[i]);
    std::fputc('\n', stream);
  }
}

}  // namespace controller
