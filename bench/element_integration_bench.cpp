// Processor time per element of the three passes that integrate over every
// volume element's Gauss rule: the conduction matrix (with the load-share
// integrals, as a run with a volume load takes it), the determinant check
// before it and the mean temperature gradient after the solve. Elements are
// 8- and 20-node hexahedra, each its reference element with every node moved
// at random by up to a tenth of its size, far from the origin.
//   usage: element_integration_bench [--elements 20000] [--repeat 5]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

#include "MeshBuilders.h"
#include "assembly/VolumeElementMatrix.h"
#include "core/config/Conditions.h"
#include "core/elements/GaussIntegrator.h"
#include "core/elements/VolumeElementType.h"
#include "core/mesh/ElementSet.h"
#include "core/mesh/JacobianCheck.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/VolumeElement.h"
#include "thermal_network/ElementScalarGradient.h"

namespace {

std::unique_ptr<fem::Mesh> distortedElements(fem::VolumeElementType* type, int count) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> move(-0.1, 0.1);
  std::vector<meshbuilders::NodeSpec> nodes;
  std::vector<meshbuilders::ElementSpec> elements;
  for (int e = 0; e < count; ++e) {
    std::vector<int> ids;
    for (int i = 0; i < type->no_nodes; ++i) {
      const double* xi = type->nodeLocalCoordinates + 3 * i;
      const int id = static_cast<int>(nodes.size()) + 1;
      nodes.push_back({id, 1e-2 * (xi[0] + move(random)) + 40.0, 1e-2 * (xi[1] + move(random)) - 3.0,
                       1e-2 * (xi[2] + move(random)) + 0.5});
      ids.push_back(id);
    }
    elements.push_back({type, ids, 1});
  }
  auto mesh = meshbuilders::buildMesh(nodes, elements);
  for (fem::VolumeElement& element : mesh->elementSet->volumeElements) element.setMaterialProperty();
  return mesh;
}

// The fastest of `repeat` passes, in nanoseconds of processor time per element.
double bestPerElement(int repeat, int elements, const std::function<void()>& pass) {
  double best = 0.0;
  for (int r = 0; r < repeat; ++r) {
    const std::clock_t start = std::clock();
    pass();
    const double ns = 1e9 * double(std::clock() - start) / CLOCKS_PER_SEC / elements;
    if (r == 0 || ns < best) best = ns;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 20000;
  int repeat = 5;
  for (int a = 1; a + 1 < argc; a += 2) {
    if (std::strcmp(argv[a], "--elements") == 0) count = std::atoi(argv[a + 1]);
    else if (std::strcmp(argv[a], "--repeat") == 0) repeat = std::atoi(argv[a + 1]);
  }
  if (count < 1 || repeat < 1) {
    std::fprintf(stderr, "usage: element_integration_bench [--elements N] [--repeat N]\n");
    return 2;
  }
  fem::ElementType::initializeElementType();
  config::resetConditions();
  conditions.STATIC = 1;
  conditions.ANALYSIS_TYPE = 1;
  conditions.volume_properties.emplace_back(1, 4.0);
  std::printf("%-8s %8s %14s %14s %14s\n", "type", "points", "matrix ns", "det J ns", "gradient ns");
  double sink = 0.0;
  for (fem::VolumeElementType* type : {&fem::VolumeElementType::HEXA_N8E12, &fem::VolumeElementType::HEXA_N20E12}) {
    auto mesh = distortedElements(type, count);
    std::vector<fem::VolumeElement>& elements = mesh->elementSet->volumeElements;
    const math::GaussIntegrator3D& rule = *type->gaussIntegrator;
    const int n = type->no_nodes;
    std::vector<double> shapes(static_cast<std::size_t>(rule.no_points) * n);
    for (int p = 0; p < rule.no_points; ++p)
      type->shapeFunctions(rule.xi[p], rule.eta[p], rule.zeta[p], &shapes[static_cast<std::size_t>(p) * n]);
    matrix::VolumeElementMatrix kernel;
    double values[matrix::MAX_ELEMENT_MATRIX_VALUES];
    double integrals[fem::ShapeFunctions::MAX_NODES];
    const double matrixNs = bestPerElement(repeat, count, [&] {
      for (fem::VolumeElement& element : elements) {
        int entries = 0;
        kernel.calculateVolumeElementMatrix(&element, values, &entries, shapes.data(), integrals);
        sink += values[1] + integrals[0];
      }
    });
    const double checkNs = bestPerElement(repeat, count, [&] {
      fem::JacobianChecker check;  // as a pass over a mesh holds it
      for (const fem::VolumeElement& element : elements) sink += check(element).minimum;
    });
    double temperatures[fem::ShapeFunctions::MAX_NODES];
    for (int i = 0; i < n; ++i) temperatures[i] = 20.0 + i;
    const double gradientNs = bestPerElement(repeat, count, [&] {
      thermal_network::MeanScalarGradients meanScalarGradient;  // as the field pass holds it
      for (const fem::VolumeElement& element : elements) {
        double gradient[3];
        meanScalarGradient(element, temperatures, gradient);
        sink += gradient[0];
      }
    });
    std::printf("%-8s %8d %14.1f %14.1f %14.1f\n", n == 8 ? "hex8" : "hex20", rule.no_points, matrixNs, checkNs,
                gradientNs);
  }
  // Printed so that no pass can be left out as unused.
  std::printf("checksum %.6g\n", sink);
  return 0;
}
