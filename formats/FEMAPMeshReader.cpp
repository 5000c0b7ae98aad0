#include "formats/FEMAPMeshReader.h"

#include <cstring>

#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"

namespace io {

FEMAPMeshReader::FEMAPMeshReader(File* file) : FEMAPReader(file) {
  MeshReader::nodeHeader = "   403";
  MeshReader::elementHeader = "   404";
}

bool FEMAPMeshReader::isBlockId(const char* line, const char* id) const {
  return line != nullptr && std::strncmp(line, id, 6) == 0;
}

int FEMAPMeshReader::elementKind(const ElementRecord& r) {
  switch (r.topology) {
    case 6: case 7: case 8: case 10: case 11: case 12: return 3;
    case 2: case 3: case 4: case 5: return 2;
    case 0: return (r.slots[0] > 0 && r.slots[1] > 0) ? 2 : 0;
    default: return 0;
  }
}

bool FEMAPMeshReader::readElementRecord(ElementRecord& r) {
  reset();
  r.id = readInt();
  readString();  // colour
  r.propertyId = readInt();
  readString();  // element type
  r.topology = readInt();
  readString();  // layer
  readString();  // orientation id
  readString();  // material orientation flag
  int extra = 0;
  if (version >= 5.0) extra += 1;
  if (version >= 6.0) extra += 3;
  if (version >= 8.0) extra += 1;
  for (int i = 0; i < extra; ++i) readString();
  for (int& slot : r.slots) slot = readInt();
  if (version > 4.1)
    for (int i = 0; i < 4; ++i)
      if (readLine() == nullptr) return false;
  return true;
}

bool FEMAPMeshReader::counter() {
  no_nodes = no_volumeElements = no_surfaceElements = 0;
  const char* line;
  while ((line = readLine()) != nullptr) {
    if (isBlockId(line, MeshReader::nodeHeader)) {
      while ((line = readLine()) != nullptr && !isDelimiter(line)) {
        reset();
        const int id = readInt();
        noteNodeId(id, no_nodes == 0);
        ++no_nodes;
      }
    } else if (isBlockId(line, MeshReader::elementHeader)) {
      while ((line = readLine()) != nullptr && !isDelimiter(line)) {
        ElementRecord record;
        if (!readElementRecord(record)) return false;
        noteElementId(record.id, no_volumeElements + no_surfaceElements == 0);
        const int kind = elementKind(record);
        if (kind == 3) ++no_volumeElements;
        else if (kind == 2) ++no_surfaceElements;
      }
    }
  }
  if (no_nodes <= 0 || no_volumeElements + no_surfaceElements <= 0) return false;
  resetFile();
  return true;
}

std::unique_ptr<fem::Mesh> FEMAPMeshReader::loadMesh() {
  readVersion();
  return inputGeometry();
}

void FEMAPMeshReader::skipBlock() {
  while ((currentLine = readLine()) != nullptr && !isDelimiter(currentLine)) {
  }
}

std::unique_ptr<fem::Mesh> FEMAPMeshReader::inputGeometry() {
  if (!counter()) return nullptr;
  auto mesh = newMesh();
  nodesFilled = volumeFilled = surfaceFilled = 0;
  // Every node block is read before any element, wherever the blocks stand,
  // so that all elements resolve against the complete, sorted node array.
  for (int pass = 0; pass < 2; ++pass) {
    while ((currentLine = readLine()) != nullptr) {
      if (!isDelimiter(currentLine)) continue;
      if ((currentLine = readLine()) == nullptr) break;
      if (isBlockId(currentLine, MeshReader::nodeHeader) && pass == 0)
        readNodes(mesh->nodeSet.get());
      else if (isBlockId(currentLine, MeshReader::elementHeader) && pass == 1)
        readElements(mesh->nodeSet.get(), mesh->elementSet.get());
      else
        skipBlock();
    }
    if (pass == 0) {
      keepFilledNodes(*mesh->nodeSet);
      resetFile();
    }
  }
  finishMesh(*mesh);
  return mesh;
}

void FEMAPMeshReader::readNodes(fem::NodeSet* nodes) {
  while ((currentLine = readLine()) != nullptr && !isDelimiter(currentLine)) {
    if (nodesFilled >= no_nodes) continue;
    readNode(&nodes->nodes[nodesFilled++]);
  }
}

void FEMAPMeshReader::readNode(fem::Node* node) {
  reset();
  const int id = readInt();
  for (int i = 0; i < 10; ++i) readString();
  const double x = readDouble();
  const double y = readDouble();
  const double z = readDouble();
  if (version > 4.41) readString();
  node->initialize(id, x, y, z);
}

bool FEMAPMeshReader::readVolumeElement(int code, fem::VolumeElement* element) {
  return assignType(findVolumeTypeByFEMAPTopology, code, element);
}

bool FEMAPMeshReader::readSurfaceElement(int code, fem::SurfaceElement* element) {
  return assignType(findSurfaceTypeByFEMAPTopology, code, element);
}

void FEMAPMeshReader::readElements(fem::NodeSet* nodes, fem::ElementSet* elements) {
  while ((currentLine = readLine()) != nullptr && !isDelimiter(currentLine)) {
    ElementRecord r;
    if (!readElementRecord(r)) return;
    const int kind = elementKind(r);
    fem::Element* element = nullptr;
    if (kind == 2 && surfaceFilled < elements->no_surfaceElements()) {
      fem::SurfaceElement* e = &elements->surfaceElements[surfaceFilled];
      if (r.topology == 0) e->elementType = &fem::SurfaceElementType::LINE_N2E1;
      else if (r.topology == 5) e->elementType = &fem::SurfaceElementType::QUAD_N8E4;
      else if (!readSurfaceElement(r.topology, e)) continue;
      ++surfaceFilled;
      element = e;
    } else if (kind == 3 && volumeFilled < elements->no_volumeElements()) {
      fem::VolumeElement* e = &elements->volumeElements[volumeFilled];
      if (r.topology == 12) e->elementType = &fem::VolumeElementType::HEXA_N20E36;
      else if (!readVolumeElement(r.topology, e)) continue;
      ++volumeFilled;
      element = e;
    } else {
      continue;
    }
    element->id = r.id;
    element->materialNumber = r.propertyId;
    element->setMaterialProperty();

    fem::ElementType* type = element->elementType;
    int internal[27] = {0};
    if (type->FEMAP_nodes == nullptr) {
      internal[0] = r.slots[0];
      internal[1] = r.slots[1];
    } else {
      scatterToInternal(type->FEMAP_nodes, type->no_FEMAP_nodes, type->no_nodes, r.slots, internal);
    }
    if (r.topology == 7 || r.topology == 11) {
      int ormel[15] = {0};
      for (int k = 0; k < type->no_ORMEL_nodes; ++k) ormel[k] = internal[type->ORMEL_nodes[k] - 1];
      const bool pyramid = r.topology == 7 ? checkLinearPyramidOrPrism_ORMEL(ormel)
                                           : checkQuadraricPyramidOrPrism_ORMEL(ormel);
      if (pyramid) {
        element->elementType = r.topology == 7 ? &fem::VolumeElementType::PYRAMID_N5E8
                                               : &fem::VolumeElementType::PYRAMID_N13E8;
        type = element->elementType;
        scatterToInternal(type->ORMEL_nodes, type->no_ORMEL_nodes, type->no_nodes, ormel, internal);
      }
    }
    setNodesOfElement(nodes, nodeIndex, internal, element);
  }
}

}  // namespace io
