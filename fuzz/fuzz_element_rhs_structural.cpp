// "element_rhs_structural", the element load records of a structural run,
// as the load assembly and the load balance report read them, for a mesh
// of one 8-node hexahedron (the unit cube).
#include <memory>

#include "FuzzSupport.h"
#include "assembly/StructuralScratchRecords.h"
#include "core/elements/VolumeElementType.h"
#include "core/mesh/Mesh.h"
#include "post/StructuralPostProcessor.h"

namespace {

// Fills the mesh by hand, without a reader. The corners go round the face z = 0 and then round z =
// 1 in the same order, which gives the hexahedron its node order. The element points into the
// array the node set owns, so the pointers hold only as long as the mesh does.
std::unique_ptr<fem::Mesh> unitCube() {
  auto mesh = std::make_unique<fem::Mesh>();
  mesh->setNodeSet(std::make_unique<fem::NodeSet>(8));
  fem::NodeSet& nodes = *mesh->nodeSet;
  nodes.nodes = std::make_unique<fem::Node[]>(8);
  const double corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (int i = 0; i < 8; ++i) nodes.nodes[i].initialize(i + 1, corners[i][0], corners[i][1], corners[i][2]);
  mesh->setElementSet(std::make_unique<fem::ElementSet>(1, 0));
  fem::VolumeElement& hexahedron = mesh->elementSet->volumeElements[0];
  hexahedron.id = 1;
  hexahedron.elementType = &fem::VolumeElementType::HEXA_N8E12;
  hexahedron.materialNumber = 1;
  for (int i = 0; i < 8; ++i) hexahedron.nodes.push_back(&nodes.nodes[i]);
  mesh->no_nodes = 8;
  mesh->no_volumeElements = 1;
  mesh->no_surfaceElements = 0;
  return mesh;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::InputScope scope;
  fem::ElementType::initializeElementType();
  fuzzsupport::writeInput("element_rhs_structural", data, size);
  std::unique_ptr<fem::Mesh> mesh = unitCube();
  fuzzsupport::refusalIsFine([&] {
    double sum = 0.0;
    matrix::forEachCentrifugalRecord(mesh->elementSet.get(), [&](const fem::VolumeElement& element, const double* f) {
      // Every force component is read, 3 * 8 = 24 for the hexahedron, so that a record shorter
      // than the element needs is touched past its end.
      for (int k = 0; k < 3 * element.no_nodes(); ++k) sum += f[k];
    });
  });
  // A separate refusalIsFine lets the report run even when the record loop above was refused.
  fuzzsupport::refusalIsFine([&] { post::writeStructuralLoadBalanceCsv("structural_load_balance.csv", mesh.get()); });
  return 0;
}
