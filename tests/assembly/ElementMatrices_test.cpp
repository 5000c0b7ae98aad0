// Element conduction matrices and the scratch file they are kept in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "MeshBuilders.h"
#include "TestSupport.h"
#include "assembly/ElementMatrixRecords.h"
#include "assembly/PreprocessElementMatrices.h"
#include "assembly/VolumeElementMatrix.h"
#include "assembly/VolumeLoadWeights.h"
#include "core/config/Conditions.h"
#include "core/elements/GaussIntegrator.h"
#include "core/elements/ShapeFunctions.h"
#include "core/elements/ShapeGradientLanes.h"
#include "core/elements/VolumeElementType.h"
#include "core/mesh/VolumeLoadShareTable.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"

using V = fem::VolumeElementType;

namespace {

struct TypeCase {
  fem::VolumeElementType* type;
  double referenceVolume;
};

// Every volume type, with the volume of its reference element.
std::vector<TypeCase> allTypes() {
  fem::ElementType::initializeElementType();
  return {{&V::HEXA_N8E12, 8.0},      {&V::HEXA_N20E12, 8.0},  {&V::HEXA_N20E36, 8.0},
          {&V::HEXA_N27E54, 8.0},     {&V::PRISM_N6E9, 1.0},   {&V::PRISM_N15E9, 1.0},
          {&V::TETRA_N4E6, 1.0 / 6},  {&V::TETRA_N10E6, 1.0 / 6}, {&V::PYRAMID_N5E8, 4.0 / 3},
          {&V::PYRAMID_N13E8, 4.0 / 3}};
}

// x = A xi + c, with det A = 0.75.
const double A[3][3] = {{0.5, 0.1, 0.0}, {0.0, 1.0, 0.2}, {0.1, 0.0, 1.5}};
double detA() {
  return A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) - A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
         A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
}

// One element of the type: its reference element under the affine map.
std::unique_ptr<fem::Mesh> affineElement(fem::VolumeElementType* type, int material = 1) {
  std::vector<meshbuilders::NodeSpec> nodes;
  std::vector<int> ids;
  for (int i = 0; i < type->no_nodes; ++i) {
    const double* xi = type->nodeLocalCoordinates + 3 * i;
    double x[3];
    for (int r = 0; r < 3; ++r) x[r] = A[r][0] * xi[0] + A[r][1] * xi[1] + A[r][2] * xi[2] + 0.3 * r;
    nodes.push_back({i + 1, x[0], x[1], x[2]});
    ids.push_back(i + 1);
  }
  auto mesh = meshbuilders::buildMesh(nodes, {{type, ids, material}});
  for (auto& e : mesh->elementSet->volumeElements) e.setMaterialProperty();
  return mesh;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One element of every type, each its reference element with every node
// moved at random by up to a tenth of the reference size, far from the
// origin as a mesh's elements lie. Node ids run on from element to element.
std::unique_ptr<fem::Mesh> distortedElements(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> move(-0.1, 0.1);
  std::vector<meshbuilders::NodeSpec> nodes;
  std::vector<meshbuilders::ElementSpec> elements;
  for (const TypeCase& c : allTypes()) {
    std::vector<int> ids;
    for (int i = 0; i < c.type->no_nodes; ++i) {
      const double* xi = c.type->nodeLocalCoordinates + 3 * i;
      const int id = static_cast<int>(nodes.size()) + 1;
      nodes.push_back({id, 1e-2 * (xi[0] + move(random)) + 40.0, 1e-2 * (xi[1] + move(random)) - 3.0,
                       1e-2 * (xi[2] + move(random)) + 0.5});
      ids.push_back(id);
    }
    elements.push_back({c.type, ids, 1});
  }
  auto mesh = meshbuilders::buildMesh(nodes, elements);
  for (auto& e : mesh->elementSet->volumeElements) e.setMaterialProperty();
  return mesh;
}

class ElementMatrices : public testing::Test {
 protected:
  void SetUp() override {
    config::resetConditions();
    conditions.STATIC = 1;
    conditions.volume_properties.emplace_back(1, k);
  }
  void TearDown() override { config::resetConditions(); }
  const double k = 4.0;
  testsupport::ScratchDir scratch;
};

// Rows sum to 0 in thermal runs; and a linear field's energy u^T K u equals
// k |g|^2 V, which checks gradients and volume together.
TEST_F(ElementMatrices, ThermalRowsSumToZeroAndLinearFieldsCarryTheirEnergy) {
  conditions.ANALYSIS_TYPE = 1;
  const double g[3] = {0.7, -1.1, 0.4};
  for (const TypeCase& c : allTypes()) {
    auto mesh = affineElement(c.type);
    fem::VolumeElement& element = mesh->elementSet->volumeElements[0];
    double values[matrix::MAX_ELEMENT_MATRIX_VALUES];
    int count = 0;
    matrix::VolumeElementMatrix().calculateVolumeElementMatrix(&element, values, &count);
    const int n = c.type->no_nodes;
    ASSERT_EQ(count, n * (n + 1) / 2) << c.type->name;
    const double volume = std::fabs(detA()) * c.referenceVolume;
    EXPECT_NEAR(element.volume, volume, 1e-12 * volume) << c.type->name;
    double scale = 0.0, energy = 0.0;
    std::vector<double> u(n);
    for (int i = 0; i < n; ++i) {
      const fem::Node* p = element.nodes[i];
      u[i] = g[0] * p->x + g[1] * p->y + g[2] * p->z;
    }
    for (int i = 0; i < n; ++i) {
      double row = 0.0;
      for (int j = 0; j < n; ++j) {
        const double kij = values[matrix::packedIndex(i, j)];
        row += kij;
        scale = std::max(scale, std::fabs(kij));
        energy += u[i] * kij * u[j];
      }
      EXPECT_NEAR(row, 0.0, 1e-12 * scale) << c.type->name << " row " << i;
    }
    const double expected = k * (g[0] * g[0] + g[1] * g[1] + g[2] * g[2]) * volume;
    EXPECT_NEAR(energy, expected, 1e-9 * expected) << c.type->name;
  }
}

// Closed forms: the unit cube's trilinear matrix (1/3 on the diagonal, 0
// along edges, -1/12 across faces and the body) and the reference
// tetrahedron's k V G G^T.
TEST_F(ElementMatrices, UnitCubeAndReferenceTetrahedronMatchTheirClosedForms) {
  conditions.ANALYSIS_TYPE = 0;
  auto cube = meshbuilders::buildBox(meshbuilders::Box());
  for (auto& e : cube->elementSet->volumeElements) e.setMaterialProperty();
  double values[matrix::MAX_ELEMENT_MATRIX_VALUES];
  int count = 0;
  fem::VolumeElement& hexa = cube->elementSet->volumeElements[0];
  matrix::VolumeElementMatrix().calculateVolumeElementMatrix(&hexa, values, &count);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j <= i; ++j) {
      const fem::Node* a = hexa.nodes[i];
      const fem::Node* b = hexa.nodes[j];
      const int differing = (a->x != b->x) + (a->y != b->y) + (a->z != b->z);
      const double expected = differing == 0 ? 1.0 / 3 : differing == 1 ? 0.0 : -1.0 / 12;
      EXPECT_NEAR(values[matrix::packedIndex(i, j)], k * expected, 1e-14) << i << "," << j;
    }

  auto tetra = meshbuilders::buildMesh({{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 0, 0, 1}},
                                       {{&V::TETRA_N4E6, {1, 2, 3, 4}}});
  for (auto& e : tetra->elementSet->volumeElements) e.setMaterialProperty();
  matrix::VolumeElementMatrix().calculateVolumeElementMatrix(&tetra->elementSet->volumeElements[0], values, &count);
  const double G[4][3] = {{-1, -1, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j <= i; ++j) {
      const double dot = G[i][0] * G[j][0] + G[i][1] * G[j][1] + G[i][2] * G[j][2];
      EXPECT_NEAR(values[matrix::packedIndex(i, j)], k * dot / 6.0, 1e-14) << i << "," << j;
    }
  EXPECT_NEAR(tetra->elementSet->volumeElements[0].volume, 1.0 / 6, 1e-15);
}

// Records carry array positions, not ids, and the file ends with -1.
TEST_F(ElementMatrices, ScratchFileHoldsOneRecordPerElementByPosition) {
  conditions.ANALYSIS_TYPE = 1;
  auto mesh = meshbuilders::buildMesh(
      {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 0, 0, 1}, {5, 1, 1, 1}},
      {{&V::TETRA_N4E6, {1, 2, 3, 4}, 1, 1001}, {&V::TETRA_N4E6, {2, 3, 4, 5}, 1, 1002}});
  for (auto& e : mesh->elementSet->volumeElements) e.setMaterialProperty();
  {
    matrix::PreprocessElementMatrices writer;
    writer.calculateElementMatrices(mesh.get());
  }
  const std::string bytes = testsupport::readFile("element_h_matrices");
  ASSERT_EQ(bytes.size(), 2 * (8 + 10 * 8) + 4u);
  int32_t header[2];
  std::memcpy(header, bytes.data(), 8);
  EXPECT_EQ(header[0], 1);
  EXPECT_EQ(header[1], 10);
  std::memcpy(header, bytes.data() + 88, 8);
  EXPECT_EQ(header[0], 2);
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\xff'));

  matrix::ElementMatrixRecords records(matrix::ELEMENT_H_MATRICES_FILE, matrix::MAX_ELEMENT_MATRIX_VALUES);
  int read = 0;
  while (records.next()) ++read;
  EXPECT_EQ(read, 2);
  EXPECT_EQ(records.elementNumber, -1);
}

TEST_F(ElementMatrices, MeshWithoutVolumeElementsWritesOnlyTheTerminator) {
  auto mesh = meshbuilders::buildMesh({{1, 0, 0, 0}}, {});
  {
    matrix::PreprocessElementMatrices writer;
    writer.calculateElementMatrices(mesh.get());
  }
  EXPECT_EQ(testsupport::readFile("element_h_matrices"), std::string(4, '\xff'));
}

TEST_F(ElementMatrices, MissingMaterialAndZeroVolumeStopTheRun) {
  auto unbound = affineElement(&V::HEXA_N8E12, 7);
  double values[matrix::MAX_ELEMENT_MATRIX_VALUES];
  int count = 0;
  // The reason travels with the refusal to standard error, the check log and
  // the module's record.
  const auto refusal = [&](fem::VolumeElement& element) {
    try {
      matrix::VolumeElementMatrix().calculateVolumeElementMatrix(&element, values, &count);
    } catch (const utility::RunRefusal& refused) {
      EXPECT_EQ(refused.code(), utility::Error::MESH_ERROR);
      return std::string(refused.what());
    }
    return std::string("(computed)");
  };
  EXPECT_EQ(refusal(unbound->elementSet->volumeElements[0]),
            "**** MaterialProperty is not set for element No. 1 (material number 7, which no MAT_ID of the input's "
            "material properties defines). ****");

  auto flat = meshbuilders::buildMesh({{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 1, 1, 0}},
                                      {{&V::TETRA_N4E6, {1, 2, 3, 4}, 1, 5}});
  for (auto& e : flat->elementSet->volumeElements) e.setMaterialProperty();
  EXPECT_EQ(refusal(flat->elementSet->volumeElements[0]),
            "**** Volume of the element No. 5 is nagative. volume=0.000000e+00, no_nodes=4, no_gauss=4 ****");
}

// The entries of every type's matrix on distorted elements have the bits of
// the sums written out point by point: per point det J and the gradients of
// the scalar evaluation, entry (i, j) += (g_j . (g_i k)) |det J w|, then the
// rows made to sum to zero.
TEST_F(ElementMatrices, EntriesHaveTheBitsOfThePointByPointSums) {
  conditions.ANALYSIS_TYPE = 1;
  auto mesh = distortedElements(11);
  for (fem::VolumeElement& element : mesh->elementSet->volumeElements) {
    const fem::ElementType* type = element.elementType;
    SCOPED_TRACE(type->name);
    const int n = type->no_nodes;
    const math::GaussIntegrator3D& rule = *element.volumeType()->gaussIntegrator;
    std::vector<double> expected(static_cast<std::size_t>(n * (n + 1) / 2), 0.0);
    double X[fem::ShapeFunctions::MAX_NODES][3];
    fem::ShapeFunctions::gatherCoordinates(n, element.nodes.data(), X);
    fem::ShapeFunctions shapes;
    for (int p = 0; p < rule.no_points; ++p) {
      double g[fem::ShapeFunctions::MAX_NODES][3];
      const double det = shapes.Jacobian_and_gradients(type, X, rule.xi[p], rule.eta[p], rule.zeta[p], g);
      const double dV = std::fabs(det * rule.weight[p]);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
          expected[static_cast<std::size_t>(i * (i + 1) / 2 + j)] +=
              (g[j][0] * (g[i][0] * k) + g[j][1] * (g[i][1] * k) + g[j][2] * (g[i][2] * k)) * dV;
    }
    for (int i = 0; i < n; ++i) {
      double sum = 0.0;
      for (int j = 0; j < n; ++j) sum += expected[static_cast<std::size_t>(matrix::packedIndex(i, j))];
      expected[static_cast<std::size_t>(i * (i + 1) / 2 + i)] -= sum;
    }
    double values[matrix::MAX_ELEMENT_MATRIX_VALUES];
    int count = 0;
    matrix::VolumeElementMatrix().calculateVolumeElementMatrix(&element, values, &count);
    ASSERT_EQ(count, n * (n + 1) / 2);
    for (int e = 0; e < count; ++e) ASSERT_TRUE(sameBits(values[e], expected[static_cast<std::size_t>(e)])) << e;
  }
}

// The kernels are built for 512-bit, 256-bit and 128-bit registers and a run
// takes the widest its processor has: every width gives every entry, the
// volume and the shape integrals the same bits (on a processor without the
// wider registers the cap leaves the narrower paths alone to compare).
TEST_F(ElementMatrices, EveryRegisterWidthGivesTheSameBits) {
  struct Uncap {
    ~Uncap() { fem::ShapeGradientLanes::capRegisters(0); }
  } uncap;
  std::mt19937 random(3);
  std::uniform_real_distribution<double> share(0.0, 1.0);
  for (int analysis : {1, 0}) {
    conditions.ANALYSIS_TYPE = analysis;
    for (unsigned seed : {11u, 12u, 13u}) {
      auto mesh = distortedElements(seed);
      for (fem::VolumeElement& element : mesh->elementSet->volumeElements) {
        SCOPED_TRACE(element.elementType->name);
        const int n = element.elementType->no_nodes;
        const int points = element.volumeType()->gaussIntegrator->no_points;
        std::vector<double> shapes(static_cast<std::size_t>((points + 3) / 4 * 4 * n));
        for (double& v : shapes) v = share(random);
        double first[matrix::MAX_ELEMENT_MATRIX_VALUES], firstIntegrals[fem::ShapeFunctions::MAX_NODES];
        double firstVolume = 0.0;
        for (int widest : {fem::ShapeGradientLanes::PAIRS, fem::ShapeGradientLanes::WIDE,
                           fem::ShapeGradientLanes::WIDEST}) {
          SCOPED_TRACE(widest);
          fem::ShapeGradientLanes::capRegisters(widest);
          double values[matrix::MAX_ELEMENT_MATRIX_VALUES], integrals[fem::ShapeFunctions::MAX_NODES];
          int count = 0;
          element.volume = 0.0;
          matrix::VolumeElementMatrix().calculateVolumeElementMatrix(&element, values, &count, shapes.data(),
                                                                     integrals);
          ASSERT_EQ(count, n * (n + 1) / 2);
          if (widest == fem::ShapeGradientLanes::PAIRS) {
            std::memcpy(first, values, sizeof values);
            std::memcpy(firstIntegrals, integrals, sizeof integrals);
            firstVolume = element.volume;
            continue;
          }
          EXPECT_TRUE(sameBits(element.volume, firstVolume));
          for (int e = 0; e < count; ++e) ASSERT_TRUE(sameBits(values[e], first[e])) << e;
          for (int i = 0; i < n; ++i) ASSERT_TRUE(sameBits(integrals[i], firstIntegrals[i])) << i;
        }
      }
    }
  }
}

// With a volume load in the run, the pass that integrates the matrices
// leaves the load shares with the mesh, each with the bits of the shares
// integrated element by element on their own; without one it leaves none.
TEST_F(ElementMatrices, TheIntegrationPassKeepsTheVolumeLoadShares) {
  conditions.ANALYSIS_TYPE = 1;
  auto plain = distortedElements(5);
  {
    matrix::PreprocessElementMatrices writer;
    writer.calculateElementMatrices(plain.get());
  }
  EXPECT_FALSE(plain->holdsDerivedData<fem::VolumeLoadShareTable>());

  conditions.bdf_import_input.element_qvol[1] = 2.0e6;
  auto mesh = distortedElements(5);
  {
    matrix::PreprocessElementMatrices writer;
    writer.calculateElementMatrices(mesh.get());
  }
  ASSERT_TRUE(mesh->holdsDerivedData<fem::VolumeLoadShareTable>());
  for (const fem::VolumeElement& element : mesh->elementSet->volumeElements) {
    SCOPED_TRACE(element.elementType->name);
    const std::vector<double> alone = matrix::volumeLoadWeights(element);
    double kept[fem::ShapeFunctions::MAX_NODES];
    ASSERT_EQ(matrix::volumeLoadWeights(mesh.get(), element, kept), static_cast<int>(alone.size()));
    double sum = 0.0;
    for (std::size_t i = 0; i < alone.size(); ++i) {
      EXPECT_TRUE(sameBits(kept[i], alone[i])) << i;
      sum += kept[i];
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
  }
}

}  // namespace
