// Structural numbering, element stiffness, assembly and loads, checked
// against what elasticity requires: a linear displacement field imposed on
// the boundary is reproduced exactly by every element type, element
// matrices have exactly the rigid-body null space, mirrored elements give
// the same stiffness, and every dropped load is reported.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "FreshConditions.h"
#include "TestSupport.h"
#include "assembly/ElementMatrixRecords.h"
#include "assembly/PatchMeshes.h"
#include "assembly/ScalarProblems.h"
#include "assembly/StructuralElasticKernel.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/io/Logs.h"
#include "post/StructuralPostProcessor.h"

using namespace scalarproblems;
using namespace patchmeshes;

namespace {

// u = A x + b
const double kA[3][3] = {{1e-3, 2e-4, -3e-4}, {-1e-4, 5e-4, 2e-4}, {3e-4, -2e-4, -4e-4}};
// The offset moves the body without straining it, so it must show up in the displacements but in
// no stress; the expected stresses further down use kA alone.
const double kB[3] = {1e-4, -2e-4, 3e-4};

// Writes three components, so u must have room for three. At (1, 0, 0) the field is the first
// column of kA plus kB: (1.1e-3, -3e-4, 6e-4).
void linearField(double x, double y, double z, double* u) {
  for (int r = 0; r < 3; ++r) u[r] = kA[r][0] * x + kA[r][1] * y + kA[r][2] * z + kB[r];
}

// Sets the one material that volume and plane tests share, in the global conditions. The tests
// call it before they add supports, loads or plane settings.
void resetStructural(double E, double nu, double rho) {
  resetRun(2, 0.0, {});
  fem::MaterialProperty& m = conditions.volume_properties[0];
  m.youngsModulus = E;
  m.poissonRatio = nu;
  m.density = rho;
  setSources({});
}

// Appends a support that prescribes the linear field at the node's own coordinates. For plane
// models the z flag stays 0, so the value put in UZ is not imposed even though the field has a z
// component at z = 0.
void fixNode(const fem::Node& n, bool plane) {
  config::STRUCTURAL_BOUNDARY_CONDITION c;
  double u[3];
  linearField(n.x, n.y, n.z, u);
  c.NODE_ID = n.id;
  c.FIX_UX = c.FIX_UY = 1;
  c.FIX_UZ = plane ? 0 : 1;
  c.UX = u[0];
  c.UY = u[1];
  c.UZ = u[2];
  conditions.structural_input.STRUCTURAL_DISPLACEMENT_BC.push_back(c);
}

// The supports that fixNode adds live in the global conditions, not in the fixture, so they are
// cleared after each case; otherwise they would carry over to the next mesh.
class StructuralPatch : public testing::TestWithParam<PatchCase> {
 protected:
  void TearDown() override { config::resetConditions(); }
  testsupport::ScratchDir scratch;
};

// A linear field has constant strain and therefore constant stress, which is in equilibrium
// without any load. With zero density and only the boundary prescribed, the free nodes must land
// on the field, whatever the shape of the elements.
TEST_P(StructuralPatch, LinearDisplacementIsReproducedExactly) {
  const PatchCase& c = GetParam();
  resetStructural(2.0e11, 0.3, 0.0);
  std::unique_ptr<fem::Mesh> mesh = c.make();
  int interior = 0;
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
    const fem::Node& n = mesh->nodeSet->nodes[i];
    // A boxed mesh is held on its whole surface; in any other mesh every node but kCentreId is
    // held.
    if (c.boxed ? onBoxSurface(n, 1.0) : n.id != kCentreId)
      fixNode(n, false);
    else
      ++interior;
  }
  // With every node prescribed, the comparison below would pass without solving anything.
  ASSERT_GT(interior, 0);
  const matrix::SystemMatrices system = buildSystem(mesh.get());
  // Held nodes are fixed in all three directions and so add no equations: a single free node gives
  // 3 unknowns.
  ASSERT_EQ(system.no_unknowns, 3 * interior);
  const std::vector<double> solution = solveFiles();
  ASSERT_EQ(solution.size(), static_cast<size_t>(3 * interior));
  post::StructuralPostProcessor processor;
  ASSERT_TRUE(processor.compute(mesh.get(), solution));
  for (const auto& d : processor.nodeDisplacements()) {
    const int at = mesh->nodeSet->findNode(0, mesh->nodeSet->no_nodes - 1, d.nodeId);
    const fem::Node& n = mesh->nodeSet->nodes[at];
    double u[3];
    linearField(n.x, n.y, n.z, u);
    // The displacements are of the order 1e-4 to 1e-3, so this absolute bound asks for about nine
    // correct digits.
    EXPECT_NEAR(d.ux, u[0], 1e-12) << c.name << " node " << n.id;
    EXPECT_NEAR(d.uy, u[1], 1e-12) << c.name << " node " << n.id;
    EXPECT_NEAR(d.uz, u[2], 1e-12) << c.name << " node " << n.id;
  }
}

INSTANTIATE_TEST_SUITE_P(AllVolumeTypes, StructuralPatch, testing::ValuesIn(everyVolumeType()),
                         [](const testing::TestParamInfo<PatchCase>& info) { return std::string(info.param.name); });

// Plane elements: [0, 2] x [0, 1] in 2 x 2 cells (two triangles per cell),
// the interior nodes moved off the straight lattice.
struct PlaneCase {
  const char* name;
  fem::SurfaceElementType* type;
  // Splits each cell into two triangles along its diagonal from (0, 0); otherwise the cell is one
  // quadrilateral.
  bool triangles;
  int order;  // nodes per cell edge - 1
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const PlaneCase& c, std::ostream* os) { *os << c.name; }

// The element types are initialized first, because the choice between 8 and 9 nodes below reads
// no_nodes from c.type. The caller owns the returned mesh.
std::unique_ptr<fem::Mesh> planePatch(const PlaneCase& c) {
  fem::SurfaceElementType::initializeElementType();
  const int m = c.order;  // lattice steps per cell
  // Order 1 gives a 3 x 3 lattice of 9 nodes, order 2 a 5 x 5 lattice of 25.
  const int nx = 2 * m, ny = 2 * m;
  std::vector<meshbuilders::NodeSpec> nodes;
  // Numbers start at 1 and run along x first, the same order in which the nodes are pushed: in the
  // 3 x 3 lattice the middle node (1, 1) is 1 + 1 + 3 = 5.
  const auto id = [&](int i, int j) { return 1 + i + (nx + 1) * j; };
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      double x = 2.0 * i / nx, y = 1.0 * j / ny;
      // Boundary nodes stay on the rectangle, since the test recognizes them by coordinates. With
      // order 2 this also bends edges: the node at (0.5, 0.5) moves to (0.57, 0.46), while the
      // middle of its edge from (0, 0.5) to (1.07, 0.46) is (0.535, 0.48).
      if (i > 0 && i < nx && j > 0 && j < ny) x += 0.07, y -= 0.04;
      nodes.push_back({id(i, j), x, y, 0.0});
    }
  std::vector<meshbuilders::ElementSpec> surfaces;
  for (int cell = 0; cell < 4; ++cell) {
    // Cells run left to right, then bottom to top: cell 3 starts at lattice point (m, m).
    const int i0 = (cell % 2) * m, j0 = (cell / 2) * m;
    // Node (a, b) of the cell in lattice steps.
    const auto at = [&](int a, int b) { return id(i0 + a, j0 + b); };
    if (!c.triangles) {
      if (m == 1) surfaces.push_back({c.type, {at(0, 0), at(1, 0), at(1, 1), at(0, 1)}});
      else if (c.type->no_nodes == 8)
        // Mid-side nodes of the edges 1-2, 4-3, 1-4, 2-3.
        surfaces.push_back({c.type, {at(0, 0), at(2, 0), at(2, 2), at(0, 2), at(1, 0), at(1, 2), at(0, 1), at(2, 1)}});
      else
        surfaces.push_back(
            {c.type, {at(0, 0), at(2, 0), at(2, 2), at(0, 2), at(1, 0), at(1, 2), at(0, 1), at(2, 1), at(1, 1)}});
    } else if (m == 1) {
      // Both triangles list their corners counter-clockwise, so neither is mirrored.
      surfaces.push_back({c.type, {at(0, 0), at(1, 0), at(1, 1)}});
      surfaces.push_back({c.type, {at(0, 0), at(1, 1), at(0, 1)}});
    } else {
      // Corners first, then the midpoints of edges 1-2, 2-3 and 3-1. Both triangles use at(1, 1),
      // the midpoint of their common diagonal, which keeps them connected there.
      surfaces.push_back({c.type, {at(0, 0), at(2, 0), at(2, 2), at(1, 0), at(2, 1), at(1, 1)}});
      surfaces.push_back({c.type, {at(0, 0), at(2, 2), at(0, 2), at(1, 1), at(1, 2), at(0, 1)}});
    }
  }
  // The second argument is the empty list of volume elements. For 8-node quadrilaterals the four
  // cell centres remain in the mesh as nodes without an element.
  return meshbuilders::buildMesh(nodes, {}, surfaces);
}

class PlanePatch : public testing::TestWithParam<PlaneCase> {
 protected:
  void TearDown() override { config::resetConditions(); }
  testsupport::ScratchDir scratch;
};

// Each type is solved once as plane stress and once as plane strain. The displacements must agree
// in both, because they follow from the boundary alone; only the stresses differ.
TEST_P(PlanePatch, LinearDisplacementGivesExactDisplacementsAndConstantStresses) {
  const PlaneCase& c = GetParam();
  for (int planeStress : {1, 0}) {
    resetStructural(2.0e11, 0.3, 0.0);
    // Enabled, the plane stress switch, and the thickness. The thickness enters neither the
    // expected displacements nor the expected stresses.
    conditions.structural_input.structural_2d = {1, planeStress, 0.02};
    std::unique_ptr<fem::Mesh> mesh = planePatch(c);
    int interior = 0;
    // Compares node addresses, so it relies on the elements pointing at the very nodes held in
    // nodeSet.
    std::set<const fem::Node*> used;
    for (const fem::SurfaceElement& e : mesh->elementSet->surfaceElements) used.insert(e.nodes.begin(), e.nodes.end());
    for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
      const fem::Node& n = mesh->nodeSet->nodes[i];
      if (used.count(&n) == 0) continue;  // a cell centre that 8-node quadrilaterals leave out
      const bool boundary = n.x < 1e-12 || n.x > 2.0 - 1e-12 || n.y < 1e-12 || n.y > 1.0 - 1e-12;
      if (boundary)
        fixNode(n, true);
      else
        ++interior;
    }
    ASSERT_GT(interior, 0) << c.name;
    const matrix::SystemMatrices system = buildSystem(mesh.get());
    // Only x and y are unknown, and nodes without an element must get no equation. For 8-node
    // quadrilaterals 9 lattice nodes lie inside, 4 of them are unused centres, and the other 5
    // give 10 unknowns.
    ASSERT_EQ(system.no_unknowns, 2 * interior);
    const std::vector<double> solution = solveFiles();
    post::StructuralPostProcessor processor;
    ASSERT_TRUE(processor.compute(mesh.get(), solution));
    for (const auto& d : processor.nodeDisplacements()) {
      const int at = mesh->nodeSet->findNode(0, mesh->nodeSet->no_nodes - 1, d.nodeId);
      const fem::Node& n = mesh->nodeSet->nodes[at];
      if (used.count(&n) == 0) continue;
      double u[3];
      linearField(n.x, n.y, n.z, u);
      EXPECT_NEAR(d.ux, u[0], 1e-12) << c.name;
      EXPECT_NEAR(d.uy, u[1], 1e-12) << c.name;
      // Exactly zero, although linearField has a z component here: a plane model does not carry
      // it.
      EXPECT_EQ(d.uz, 0.0);
    }
    // The constant stress of the imposed strain, in every element.
    const double E = 2.0e11, nu = 0.3;
    // gxy is the engineering shear strain, the sum of both cross derivatives: 2e-4 - 1e-4 = 1e-4.
    // With exx = 1e-3 and eyy = 5e-4, plane stress gives sxx of about 2.53e8 and plane strain
    // about 3.27e8.
    const double exx = kA[0][0], eyy = kA[1][1], gxy = kA[0][1] + kA[1][0];
    double sxx, syy, szz;
    if (planeStress) {
      sxx = E / (1 - nu * nu) * (exx + nu * eyy);
      syy = E / (1 - nu * nu) * (eyy + nu * exx);
      szz = 0.0;
    } else {
      const double k = E / ((1 - 2 * nu) * (1 + nu));
      sxx = k * ((1 - nu) * exx + nu * eyy);
      syy = k * ((1 - nu) * eyy + nu * exx);
      szz = k * nu * (exx + eyy);
    }
    ASSERT_EQ(processor.elementStresses().size(), mesh->elementSet->surfaceElements.size());
    for (const auto& s : processor.elementStresses()) {
      EXPECT_NEAR(s.sxx, sxx, 1e-6 * std::fabs(sxx)) << c.name;
      EXPECT_NEAR(s.syy, syy, 1e-6 * std::fabs(sxx)) << c.name;
      // Scaled by sxx because szz is zero in plane stress, where a tolerance relative to itself
      // would be zero too.
      EXPECT_NEAR(s.szz, szz, 1e-6 * std::fabs(sxx)) << c.name;
      EXPECT_NEAR(s.txy, E * gxy / (2 + 2 * nu), 1e-6 * std::fabs(sxx)) << c.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllPlaneTypes, PlanePatch,
    testing::Values(PlaneCase{"TRIANGLE_N3E3", &fem::SurfaceElementType::TRIANGLE_N3E3, true, 1},
                    PlaneCase{"QUAD_N4E4", &fem::SurfaceElementType::QUAD_N4E4, false, 1},
                    PlaneCase{"TRIANGLE_N6E3", &fem::SurfaceElementType::TRIANGLE_N6E3, true, 2},
                    PlaneCase{"QUAD_N8E4", &fem::SurfaceElementType::QUAD_N8E4, false, 2},
                    PlaneCase{"QUAD_N9E12", &fem::SurfaceElementType::QUAD_N9E12, false, 2}),
    [](const testing::TestParamInfo<PlaneCase>& info) { return std::string(info.param.name); });

// The full symmetric matrix of a packed lower triangle.
Eigen::MatrixXd unpack(const double* packed, int m) {
  // Row r of the packed triangle starts after the r (r + 1) / 2 entries of the rows above it:
  // entry (2, 1) is at 3 + 1 = 4.
  Eigen::MatrixXd K(m, m);
  for (int r = 0; r < m; ++r)
    for (int c = 0; c <= r; ++c) K(r, c) = K(c, r) = packed[r * (r + 1) / 2 + c];
  return K;
}

class StructuralKernel : public testsupport::FreshConditions {};

// Three translations and three rotations strain nothing. Fewer zero eigenvalues would mean that a
// rigid motion costs energy, more that some deformation costs none, as happens with too few Gauss
// points.
TEST_F(StructuralKernel, EveryElementHasExactlyTheSixRigidBodyModes) {
  for (const PatchCase& c : everyVolumeType()) {
    resetStructural(1.0, 0.25, 0.0);
    std::unique_ptr<fem::Mesh> mesh = c.make();
    // The kernel is called directly here, without buildSystem, so the test prepares the mesh
    // itself.
    mesh->defineMesh();
    matrix::StructuralElasticKernel kernel;
    std::vector<double> Ke(matrix::MAX_STIFFNESS_VALUES);
    fem::VolumeElement& element = mesh->elementSet->volumeElements[0];
    int count = 0;
    kernel.computeKe(&element, Ke.data(), &count);
    const int n = element.elementType->no_nodes;
    // The packed lower triangle with its diagonal: 8 nodes give 24 * 25 / 2 = 300 values.
    EXPECT_EQ(count, 3 * n * (3 * n + 1) / 2) << c.name;
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(unpack(Ke.data(), 3 * n));
    const Eigen::VectorXd w = eig.eigenvalues();
    int zeros = 0;
    for (int i = 0; i < w.size(); ++i) {
      // Rounding can push a zero eigenvalue slightly below zero, so both bounds are relative to
      // the largest one.
      EXPECT_GT(w(i), -1e-10 * w.maxCoeff()) << c.name;
      if (std::fabs(w(i)) < 1e-10 * w.maxCoeff()) ++zeros;
    }
    EXPECT_EQ(zeros, 6) << c.name;
  }
}

// The second element lists the top face of the same cube first, which turns its Jacobian
// determinant negative. The kernel must still integrate a positive volume and count the element.
TEST_F(StructuralKernel, MirroredNodeOrderGivesTheSameStiffnessAndIsCounted) {
  resetStructural(1.0, 0.3, 2.0);
  auto mesh = meshbuilders::buildMesh(
      {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 1, 1, 0}, {4, 0, 1, 0}, {5, 0, 0, 1}, {6, 1, 0, 1}, {7, 1, 1, 1}, {8, 0, 1, 1}},
      {{&fem::VolumeElementType::HEXA_N8E12, {1, 2, 3, 4, 5, 6, 7, 8}},
       {&fem::VolumeElementType::HEXA_N8E12, {5, 6, 7, 8, 1, 2, 3, 4}}});
  mesh->defineMesh();
  matrix::StructuralElasticKernel kernel;
  std::vector<double> a(matrix::MAX_STIFFNESS_VALUES), b(matrix::MAX_STIFFNESS_VALUES);
  int count = 0;
  kernel.computeKe(&mesh->elementSet->volumeElements[0], a.data(), &count);
  EXPECT_EQ(kernel.invertedElements, 0);
  kernel.computeKe(&mesh->elementSet->volumeElements[1], b.data(), &count);
  EXPECT_EQ(kernel.invertedElements, 1);
  // Node i of the mirrored element is node (i + 4) % 8 of the original.
  const auto original = [](int r) { return 3 * ((r / 3 + 4) % 8) + r % 3; };
  // Row 13 of B, the y component of node 4, is compared with row 1 of A, the y component of node
  // 0.
  const Eigen::MatrixXd A = unpack(a.data(), 24), B = unpack(b.data(), 24);
  for (int r = 0; r < 24; ++r)
    for (int c = 0; c < 24; ++c) EXPECT_NEAR(B(r, c), A(original(r), original(c)), 1e-14);
  // The centrifugal load of the mirrored element points outwards too.
  const double omega[3] = {0, 0, 10}, axis[3] = {-1, 0, 0};
  double f[24];
  kernel.computeCentrifugalRhs(&mesh->elementSet->volumeElements[1], f, omega, axis);
  double fx = 0.0;
  for (int i = 0; i < 8; ++i) fx += f[3 * i];
  // The cube has volume 1 and its centroid at x = 0.5, which is 1.5 from the axis through x = -1,
  // so the sum is 300. Using the signed determinant would give -300.
  EXPECT_NEAR(fx, 2.0 * 100.0 * 1.5, 1e-12);  // rho w^2 V x_centroid
}

// The upper four nodes coincide with the lower four, so the volume is zero and, unlike for a
// mirrored element, no change of sign can repair it.
TEST_F(StructuralKernel, AFlatElementIsRefusedWithItsName) {
  // Declared before the log, so it is destroyed after it.
  testsupport::ScratchDir scratch;
  utility::Checker log;
  resetStructural(1.0, 0.3, 0.0);
  auto mesh = meshbuilders::buildMesh(
      {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 1, 1, 0}, {4, 0, 1, 0}, {5, 0, 0, 0}, {6, 1, 0, 0}, {7, 1, 1, 0}, {8, 0, 1, 0}},
      {{&fem::VolumeElementType::HEXA_N8E12, {1, 2, 3, 4, 5, 6, 7, 8}, 1, 77}});
  mesh->defineMesh();
  matrix::StructuralElasticKernel kernel;
  std::vector<double> Ke(matrix::MAX_STIFFNESS_VALUES);
  int count = 0;
  const std::string message =
      "**** Element No. 77 has a zero or non-finite Jacobian determinant (det J = 0) at Gauss point 1; the mesh is "
      "refused ****";
  // Caught by hand rather than with EXPECT_THROW, so that both the error code and the full text
  // can be checked.
  try {
    kernel.computeKe(&mesh->elementSet->volumeElements[0], Ke.data(), &count);
    ADD_FAILURE() << "computed";
  } catch (const utility::RunRefusal& refusal) {
    EXPECT_EQ(refusal.code(), utility::Error::MESH_ERROR);
    EXPECT_EQ(refusal.what(), message);
  }
  // Read while the log object is still alive, so the message must already be in the file when the
  // refusal is thrown.
  EXPECT_THAT(testsupport::readFile("check"), testing::HasSubstr(message + "\n"));
}

class StructuralLoads : public testing::Test {
 protected:
  void TearDown() override { config::resetConditions(); }
  testsupport::ScratchDir scratch;
};

// Checks the numbering alone. Nothing is solved, so a single held component is enough even though
// the box could still move rigidly.
TEST_F(StructuralLoads, YFixedOnlyNumbersXAndZAroundIt) {
  resetStructural(1.0, 0.3, 0.0);
  meshbuilders::Box box;
  box.nx = box.ny = box.nz = 2;
  auto mesh = boxWithFaces(box, {});
  config::STRUCTURAL_BOUNDARY_CONDITION c;
  c.NODE_ID = mesh->elementSet->volumeElements[0].nodes[0]->id;
  c.FIX_UY = 1;
  c.UY = 0.001;
  conditions.structural_input.STRUCTURAL_DISPLACEMENT_BC.push_back(c);
  mesh->defineMesh();
  matrix::SystemMatrices system;
  system.defineUnknownStructural(mesh->elementSet.get());
  const fem::Potential& p = *mesh->elementSet->volumeElements[0].nodes[0]->potential;
  ASSERT_EQ(p.no_variables(), 3);
  EXPECT_EQ(p.variables[0].type, fem::Variable::DISPLACEMENT_X_UNKNOWN);
  EXPECT_EQ(p.variables[0].number(), 1);
  EXPECT_EQ(p.variables[1].type, fem::Variable::DISPLACEMENT_Y_GIVEN);
  EXPECT_EQ(p.variables[1].value, 0.001);
  EXPECT_EQ(p.variables[2].type, fem::Variable::DISPLACEMENT_Z_UNKNOWN);
  // The given y component takes no number, so z follows x directly with 2 and the equations stay
  // without gaps.
  EXPECT_EQ(p.variables[2].number(), 2);
  EXPECT_EQ(system.no_givenPotentials, 1);
}

// Loads that cannot reach the model are dropped as the system requires, but
// each with its own check-log line; the scratch load file of an earlier run
// does not survive a run without centrifugal load.
TEST_F(StructuralLoads, DroppedLoadsAreReportedAndStaleCentrifugalRecordsRemoved) {
  utility::Checker log;
  resetStructural(1.0, 0.3, 0.0);
  conditions.structural_input.structural_2d = {1, 1, 1.0};
  testsupport::writeFile("element_rhs_structural", "stale");
  auto mesh = planePatch({"QUAD_N4E4", &fem::SurfaceElementType::QUAD_N4E4, false, 1});
  // This is node 1 at (0, 0), the number quoted in the messages below.
  const int corner = mesh->nodeSet->nodes[0].id;
  config::STRUCTURAL_BOUNDARY_CONDITION fixed;
  fixed.NODE_ID = corner;
  fixed.FIX_UX = 1;
  conditions.structural_input.STRUCTURAL_DISPLACEMENT_BC.push_back(fixed);
  // Two other nodes held in the plane keep the model from moving rigidly,
  // which a static solve refuses.
  for (int i : {1, 2}) {
    config::STRUCTURAL_BOUNDARY_CONDITION held;
    held.NODE_ID = mesh->nodeSet->nodes[i].id;
    held.FIX_UX = held.FIX_UY = 1;
    conditions.structural_input.STRUCTURAL_DISPLACEMENT_BC.push_back(held);
  }
  // The corner is held in x only: its FX meets a given displacement, its FY acts on a free one,
  // and its FZ has no unknown in a plane model.
  conditions.structural_input.STRUCTURAL_NODAL_LOADS = {{9999, 1.0, 0.0, 0.0}, {corner, 2.0, 3.0, 4.0}};
  conditions.structural_input.STRUCTURAL_SURFACE_PRESSURES = {{1, 5.0}};
  buildSystem(mesh.get());
  EXPECT_FALSE(testsupport::fileExists("element_rhs_structural"));
  const std::string check = testsupport::readFile("check");
  EXPECT_THAT(check, testing::HasSubstr("STRUCTURAL_NODAL_LOAD node 9999: dropped, the node is not in the mesh\n"));
  EXPECT_THAT(check, testing::HasSubstr("STRUCTURAL_NODAL_LOAD node 1: FX =  2.000000e+00 dropped, the "
                                        "displacement component is given\n"));
  EXPECT_THAT(check, testing::HasSubstr("STRUCTURAL_NODAL_LOAD node 1: FZ =  4.000000e+00 dropped, the "
                                        "displacement component is given\n"));
  EXPECT_THAT(check, testing::HasSubstr("STRUCTURAL_SURFACE_PRESSURE SMAT=1: matched boundary faces=0, pressure= "
                                        "5.000000e+00, total=( 0.000000e+00, 0.000000e+00, 0.000000e+00)\n"
                                        "STRUCTURAL_SURFACE_PRESSURE SMAT=1: 4 boundary faces dropped, they have no "
                                        "parent volume element to carry the load\n"));
  // The y load of the corner is applied, so it must not be reported as dropped.
  EXPECT_THAT(check, testing::Not(testing::HasSubstr("FY =")));
}

}  // namespace
