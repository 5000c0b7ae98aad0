/*
 * Builds a mesh of three-node triangles or four-node tetrahedra from two text streams. The order
 * of calls matters, because each step goes on reading the main stream where the last one stopped:
 * counter takes the header, inputGeometry the connectivity and readNodes the coordinates.
 * readElements then takes types and materials from the range stream. The header's counts, flag and
 * scale are kept in members that the later steps rely on, and node pointers are attached last,
 * once nodes and elements both exist.
 */
#include "formats/YarroMeshReader.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/config/Conditions.h"
#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"

namespace io {

// Either file may be null here: without a main file counter returns false, and without a range
// file readElements refuses the mesh.
YarroDataReader::YarroDataReader(File* main, File* range) : mainFile(main), rangeFile(range) {
  if (mainFile != nullptr) mainFile->readOpen();
  if (rangeFile != nullptr) rangeFile->readOpen();
}

YarroMeshReader::YarroMeshReader(File* main, File* range) : YarroDataReader(main, range) {}

// The reason travels with the refusal (see NASTRANMeshReader::refuse).
void YarroMeshReader::refuse(const char* reason) const {
  utility::refuse(utility::Error::MESH_ERROR, std::string("**** Yarro mesh ") +
                                                  (mainFile != nullptr ? mainFile->getPath() : "") +
                                                  " is not read: " + reason + " ****");
}

// A missing stream or an empty file returns false, which inputGeometry turns into a null mesh; a
// header that is present but unusable is refused instead. The members are set only after every
// check has passed.
bool YarroMeshReader::counter() {
  FILE* in = mainFile != nullptr ? mainFile->getStream() : nullptr;
  if (in == nullptr || std::feof(in)) return false;
  int nodes = 0, elements = 0, flag = 0, unused = 0, unused2 = 0, unused3 = 0;
  double s = 0.0;
  const int got =
      std::fscanf(in, "%d %d %d %d %lf %d %d", &nodes, &elements, &flag, &unused, &s, &unused2, &unused3);
  if (got == EOF) return false;
  if (got != 7) refuse("the header line does not hold its seven numbers");
  if (nodes <= 0 || elements <= 0) refuse("the header gives no nodes or no elements");
  // readNodes divides every coordinate by this scale.
  if (s == 0.0 || !std::isfinite(s)) refuse("the coordinate scale is 0");
  // Every node and element number takes at least a digit and a separator:
  // counts the file cannot hold are refused before anything is allocated.
  struct stat status;
  if (fstat(fileno(in), &status) != 0 || !S_ISREG(status.st_mode)) refuse("it is not a regular file");
  // Counts the numbers that must follow the header: two coordinates per node and three nodes per
  // element in 2D, three and four in 3D. A 3D header of 4 nodes and 1 element needs 4 * 3 + 1 * 4
  // = 16 numbers, so at least 32 bytes. The products are formed in long long because they can
  // exceed int.
  const long long numbers = static_cast<long long>(nodes) * (flag != 0 ? 2 : 3) +
                            static_cast<long long>(elements) * (flag != 0 ? 3 : 4);
  if (2 * numbers > static_cast<long long>(status.st_size)) {
    char text[200];
    std::snprintf(text, sizeof text, "the header announces %d nodes and %d elements but its %lld bytes cannot hold them",
                  nodes, elements, static_cast<long long>(status.st_size));
    refuse(text);
  }
  no_nodes = nodes;
  twoD = flag;
  scale = s;
  // All elements go to one of the two sets, so one count is zero and their sum is the element
  // count.
  no_surfaceElements = twoD != 0 ? elements : 0;
  no_volumeElements = twoD != 0 ? 0 : elements;
  conditions.UNIT = 1;
  return true;
}

std::unique_ptr<fem::Mesh> YarroMeshReader::loadMesh() { return inputGeometry(); }

std::unique_ptr<fem::Mesh> YarroMeshReader::inputGeometry() {
  if (!counter()) return nullptr;
  // Nothing is sized by the header's counts: the records are gathered as they
  // are read, and the mesh is made only once the file has shown them all, so
  // a header claiming more than the file holds (a sparse file passes any size
  // check) ends the load before it reserves anything.
  const int elementCount = no_volumeElements + no_surfaceElements;
  const int perElement = twoD != 0 ? 3 : 4;
  FILE* in = mainFile->getStream();
  connectivity.clear();
  for (int e = 0; e < elementCount; ++e) {
    Connectivity record;
    // Elements carry no number in the file; their position, from 1, becomes the id. In 2D the
    // fourth node entry keeps its 0.
    record.number = e + 1;
    for (int k = 0; k < perElement; ++k)
      if (std::fscanf(in, "%d", &record.nodes[k]) != 1)
        refuse("the connectivity holds fewer node numbers than the header announces");
    connectivity.push_back(record);
  }
  auto mesh = std::make_unique<fem::Mesh>();
  mesh->setNodeSet(std::make_unique<fem::NodeSet>(0));
  readNodes(mesh->nodeSet.get());
  // The check comes after scaling: fscanf accepts nan and inf as numbers, and dividing by a very
  // small scale can overflow.
  requireFiniteCoordinates(*mesh->nodeSet);
  mesh->setElementSet(std::make_unique<fem::ElementSet>(no_volumeElements, no_surfaceElements));
  readElements(mesh->nodeSet.get(), mesh->elementSet.get());

  auto attach = [&](fem::Element& element, int index) {
    int ids[4];
    for (int k = 0; k < 4; ++k) ids[k] = connectivity[index].nodes[k];
    setNodesOfElement(mesh->nodeSet.get(), ids, &element);
  };
  // Both loops index connectivity from 0, which works because only one of them has anything to do.
  for (int e = 0; e < no_volumeElements; ++e) attach(mesh->elementSet->volumeElements[e], e);
  for (int e = 0; e < no_surfaceElements; ++e) attach(mesh->elementSet->surfaceElements[e], e);

  mesh->no_nodes = no_nodes;
  mesh->no_volumeElements = no_volumeElements;
  mesh->no_surfaceElements = no_surfaceElements;
  return mesh;
}

// The coordinates are collected in a growing list, and the node array is allocated only when all
// of them have been read. In 2D z stays 0. With a scale of 1000 a coordinate of 250 becomes 0.25.
void YarroMeshReader::readNodes(fem::NodeSet* nodes) {
  FILE* in = mainFile->getStream();
  const int dims = twoD != 0 ? 2 : 3;
  std::vector<std::array<double, 3>> read;
  for (int k = 0; k < no_nodes; ++k) {
    std::array<double, 3> xyz{{0.0, 0.0, 0.0}};
    for (int d = 0; d < dims; ++d)
      if (std::fscanf(in, "%lf", &xyz[d]) != 1)
        refuse("the coordinates hold fewer numbers than the header announces");
    read.push_back(xyz);
  }
  nodes->nodes = std::make_unique<fem::Node[]>(no_nodes);
  nodes->no_nodes = no_nodes;
  for (int k = 0; k < no_nodes; ++k)
    nodes->nodes[k].initialize(k + 1, read[k][0] / scale, read[k][1] / scale, read[k][2] / scale);
}

void YarroMeshReader::readElements(fem::NodeSet*, fem::ElementSet* elements) {
  FILE* in = rangeFile != nullptr ? rangeFile->getStream() : nullptr;
  if (in == nullptr) refuse("the range file cannot be read");
  const int count = no_volumeElements + no_surfaceElements;
  fem::ElementType* type = twoD != 0
                               ? static_cast<fem::ElementType*>(&fem::SurfaceElementType::TRIANGLE_N3E3)
                               : static_cast<fem::ElementType*>(&fem::VolumeElementType::TETRA_N4E6);
  int first = 0, last = 0, material = 0;
  int got;
  // A clean end of file gives EOF. A last line cut short, such as "1 5", gives 2 and is refused
  // after the loop.
  while ((got = std::fscanf(in, "%d %d %d", &first, &last, &material)) == 3) {
    // A reversed range is skipped before the bounds check, so its numbers may lie outside the
    // mesh.
    if (last < first) continue;
    if (first < 1 || last > count) {
      char text[160];
      std::snprintf(text, sizeof text, "the range %d to %d lies outside elements 1 to %d", first,
                    last, count);
      refuse(text);
    }
    // Both ends are included, and a later line overrides an earlier one: after "1 10 1" and "5 5
    // 2" element 5 has material 2.
    for (int n = first; n <= last; ++n) {
      fem::Element& e = twoD != 0 ? static_cast<fem::Element&>(elements->surfaceElements[n - 1])
                                  : static_cast<fem::Element&>(elements->volumeElements[n - 1]);
      e.id = connectivity[n - 1].number;
      e.materialNumber = material;
      e.setMaterialProperty();
      e.elementType = type;
    }
  }
  if (got != EOF) refuse("a range line does not hold three integers");
  for (int n = 1; n <= count; ++n) {
    const fem::Element& e = twoD != 0 ? static_cast<const fem::Element&>(elements->surfaceElements[n - 1])
                                      : static_cast<const fem::Element&>(elements->volumeElements[n - 1]);
    // The type is set only by the range loop, so a null type marks a gap: ranges 1 to 4 and 6 to
    // 10 of ten elements leave element 5 to be refused.
    if (e.elementType == nullptr) {
      char text[120];
      std::snprintf(text, sizeof text, "element %d is covered by no range line", n);
      refuse(text);
    }
  }
}

}  // namespace io
