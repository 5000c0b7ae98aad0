/*
 * Checks a solution's length against the unknowns numbered on the mesh and logs how each post data
 * file ended. The mesh's count feeds the length check, where an empty string means a fit.
 */
#include "control/PostprocessSteps.h"

#include <cstdio>

#include "core/io/Logs.h"
#include "core/io/RunFailure.h"
#include "core/mesh/Mesh.h"

namespace controller {

int numberedUnknownCount(const fem::Mesh* mesh) {
  if (mesh == nullptr || !mesh->nodeSet || !mesh->nodeSet->nodes) return 0;
  // The highest number stands for the count, so a number shared by several nodes adds nothing.
  int largest = 0;
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
    const fem::Node& node = mesh->nodeSet->nodes[i];
    if (!node.potential) continue;
    for (const fem::Variable& v : node.potential->variables) {
      const bool unknown =
          v.type == fem::Variable::SCALAR_UNKNOWN || v.type == fem::Variable::DISPLACEMENT_X_UNKNOWN ||
          v.type == fem::Variable::DISPLACEMENT_Y_UNKNOWN || v.type == fem::Variable::DISPLACEMENT_Z_UNKNOWN;
      if (unknown && v.number() > largest) largest = v.number();
    }
  }
  return largest;
}

std::string solutionMismatchLine(std::size_t solutionLength, int unknownCount, bool networkUnknownsFollow) {
  const std::size_t expected = unknownCount > 0 ? static_cast<std::size_t>(unknownCount) : 0;
  // With 100 mesh unknowns, 120 values fit only when network unknowns follow; 99 never fit.
  const bool fits =
      networkUnknownsFollow ? solutionLength >= expected && expected > 0 : solutionLength == expected;
  if (fits) return std::string();
  char line[160];
  std::snprintf(line, sizeof line,
                "postprocess skipped: the solution holds %zu values but this run numbers %d unknowns.\n",
                solutionLength, unknownCount);
  // The caller cuts the final newline before failing the run.
  return line;
}

void logPostDataWritten(bool written, const char* name) {
  if (written) {
    utility::Checker::printCheck("Post data written: %s\n", name);
    return;
  }
  // Logged first, in case requireWritten does not return.
  utility::Checker::printCheck("Post data write failed: %s\n", name);
  utility::requireWritten(false, name);
}

}  // namespace controller
