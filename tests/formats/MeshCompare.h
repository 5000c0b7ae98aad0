#pragma once
// Comparison of a mesh read back from a file with the mesh that was written.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/elements/ElementType.h"
#include "core/mesh/Mesh.h"

namespace formatstest {

inline const fem::Element* onlyElement(const fem::Mesh& mesh) {
  if (mesh.elementSet->no_volumeElements() == 1) return &mesh.elementSet->volumeElements[0];
  if (mesh.elementSet->no_surfaceElements() == 1) return &mesh.elementSet->surfaceElements[0];
  return nullptr;
}

// Same node ids and coordinates (to the file's relative precision), and an
// element of the expected type, id and property whose first nodes are the
// written element's first nodes in internal order.
inline void expectSameSingleElementMesh(const fem::Mesh& written, const fem::Mesh& read,
                                        const fem::ElementType* expectedType, double relTol,
                                        const std::string& label) {
  ASSERT_EQ(read.nodeSet->no_nodes, written.nodeSet->no_nodes) << label;
  std::vector<const fem::Node*> sortedWritten;
  for (int i = 0; i < written.nodeSet->no_nodes; ++i) sortedWritten.push_back(&written.nodeSet->nodes[i]);
  std::sort(sortedWritten.begin(), sortedWritten.end(),
            [](const fem::Node* a, const fem::Node* b) { return a->id < b->id; });
  for (int i = 0; i < read.nodeSet->no_nodes; ++i) {
    const fem::Node& r = read.nodeSet->nodes[i];
    const fem::Node& w = *sortedWritten[i];
    EXPECT_EQ(r.id, w.id) << label;
    EXPECT_NEAR(r.x, w.x, relTol * (std::fabs(w.x) + 1e-30)) << label;
    EXPECT_NEAR(r.y, w.y, relTol * (std::fabs(w.y) + 1e-30)) << label;
    EXPECT_NEAR(r.z, w.z, relTol * (std::fabs(w.z) + 1e-30)) << label;
  }
  const fem::Element* we = onlyElement(written);
  const fem::Element* re = onlyElement(read);
  ASSERT_NE(re, nullptr) << label;
  EXPECT_EQ(re->elementType, expectedType) << label << " read as " << re->elementType->name;
  EXPECT_EQ(re->id, we->id) << label;
  EXPECT_EQ(re->materialNumber, we->materialNumber) << label;
  ASSERT_EQ(re->no_nodes(), expectedType->no_nodes) << label;
  for (int k = 0; k < re->no_nodes(); ++k) EXPECT_EQ(re->nodes[k]->id, we->nodes[k]->id) << label << " node " << k + 1;
}

}  // namespace formatstest
