// The mass of plane elements and its assembly for modal runs: every element
// type keeps t rho A in its x-x entries for both kinds, lumped matrices are
// diagonal and positive (quadratic elements through the scaled consistent
// diagonal), consistent matrices are positive definite, and a model with
// nothing to give mass ends the run with its reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <string>

#include "FreshConditions.h"
#include "MeshBuilders.h"
#include "TestSupport.h"
#include "assembly/MatrixProfile.h"
#include "assembly/PlaneElementMass.h"
#include "assembly/ScalarProblems.h"
#include "core/io/Logs.h"
#include "core/io/RunFailure.h"
#include "linalg/SparseSymmetricMatrix.h"

namespace {

using matrix::PlaneMassKind;
using matrix::PlaneMassOutcome;

constexpr double kRho = 7850.0;
constexpr double kThickness = 0.02;

// A distorted quadrilateral cell (or its lower triangle) with straight edges:
// corners, then mid-edge points, then the centre as the type orders them.
struct ElementCase {
  const char* name;
  fem::SurfaceElementType* type;
  PlaneMassOutcome lumped;  // how the lumped matrix comes about
};

const double kCorner[4][2] = {{0.0, 0.0}, {2.0, 0.2}, {1.8, 1.5}, {0.1, 1.1}};

fem::SurfaceElementType* types(int i) {
  fem::SurfaceElementType* all[] = {&fem::SurfaceElementType::TRIANGLE_N3E3, &fem::SurfaceElementType::QUAD_N4E4,
                                    &fem::SurfaceElementType::TRIANGLE_N6E3, &fem::SurfaceElementType::QUAD_N8E4,
                                    &fem::SurfaceElementType::QUAD_N9E12};
  return all[i];
}

std::vector<ElementCase> cases() {
  return {{"TRIANGLE_N3E3", types(0), PlaneMassOutcome::ROW_SUM},
          {"QUAD_N4E4", types(1), PlaneMassOutcome::ROW_SUM},
          {"TRIANGLE_N6E3", types(2), PlaneMassOutcome::HRZ},
          {"QUAD_N8E4", types(3), PlaneMassOutcome::HRZ},
          {"QUAD_N9E12", types(4), PlaneMassOutcome::ROW_SUM}};
}

double shoelace(const std::vector<std::array<double, 2>>& p) {
  double a = 0.0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& u = p[i];
    const auto& v = p[(i + 1) % p.size()];
    a += u[0] * v[1] - v[0] * u[1];
  }
  return 0.5 * std::fabs(a);
}

// One element of the case's type on the distorted cell; its area.
std::unique_ptr<fem::Mesh> oneElement(const ElementCase& c, double& area) {
  fem::SurfaceElementType::initializeElementType();
  const bool triangle = c.type->no_nodes == 3 || c.type->no_nodes == 6;
  const int corners = triangle ? 3 : 4;
  std::vector<std::array<double, 2>> points;
  for (int i = 0; i < corners; ++i) points.push_back({kCorner[i][0], kCorner[i][1]});
  area = shoelace(points);
  std::vector<meshbuilders::NodeSpec> nodes;
  for (int i = 0; i < corners; ++i) nodes.push_back({i + 1, points[i][0], points[i][1], 0.0});
  std::vector<int> ids = {1, 2, 3};
  if (!triangle) ids.push_back(4);
  const auto mid = [&](int a, int b) {
    const int id = static_cast<int>(nodes.size()) + 1;
    nodes.push_back({id, 0.5 * (points[a][0] + points[b][0]), 0.5 * (points[a][1] + points[b][1]), 0.0});
    return id;
  };
  if (c.type->no_nodes == 6) ids.insert(ids.end(), {mid(0, 1), mid(1, 2), mid(2, 0)});
  // 8- and 9-node quadrilaterals: mid-side nodes of the edges 1-2, 4-3, 1-4, 2-3.
  if (c.type->no_nodes >= 8) ids.insert(ids.end(), {mid(0, 1), mid(3, 2), mid(0, 3), mid(1, 2)});
  if (c.type->no_nodes == 9) {
    double x = 0.0, y = 0.0;
    for (int i = 0; i < 4; ++i) x += 0.25 * points[i][0], y += 0.25 * points[i][1];
    nodes.push_back({static_cast<int>(nodes.size()) + 1, x, y, 0.0});
    ids.push_back(static_cast<int>(nodes.size()));
  }
  return meshbuilders::buildMesh(nodes, {}, {{c.type, ids}});
}

class PlaneMass : public testsupport::FreshConditions {
 protected:
  void SetUp() override {
    testsupport::FreshConditions::SetUp();
    scalarproblems::resetRun(2, 0.0, {});
    conditions.volume_properties[0].youngsModulus = 2.1e11;
    conditions.volume_properties[0].poissonRatio = 0.3;
    conditions.volume_properties[0].density = kRho;
    conditions.structural_input.structural_2d = {1, 1, kThickness};
  }
};

TEST_F(PlaneMass, EveryTypeKeepsTheElementMassInBothKinds) {
  for (const ElementCase& c : cases()) {
    double area = 0.0;
    auto mesh = oneElement(c, area);
    mesh->defineMesh();
    fem::SurfaceElement& element = mesh->elementSet->surfaceElements[0];
    ASSERT_NE(element.materialProperty, nullptr) << c.name;
    const int n = c.type->no_nodes, m = 3 * n;
    for (PlaneMassKind kind : {PlaneMassKind::CONSISTENT, PlaneMassKind::LUMPED}) {
      std::vector<double> M;
      const PlaneMassOutcome outcome = matrix::computePlaneElementMass(element, kind, kThickness, M);
      const bool lumped = kind == PlaneMassKind::LUMPED;
      EXPECT_EQ(outcome, lumped ? c.lumped : PlaneMassOutcome::ROW_SUM) << c.name;
      Eigen::MatrixXd full = Eigen::Map<Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(
          M.data(), m, m);
      double xx = 0.0, yy = 0.0;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) xx += full(3 * i, 3 * j), yy += full(3 * i + 1, 3 * j + 1);
      EXPECT_NEAR(xx, kThickness * kRho * area, 1e-12 * kThickness * kRho * area) << c.name << " lumped=" << lumped;
      EXPECT_NEAR(yy, xx, 1e-12 * xx) << c.name;
      for (int i = 0; i < n; ++i)  // z carries no mass
        EXPECT_EQ(full.row(3 * i + 2).norm() + full.col(3 * i + 2).norm(), 0.0) << c.name;
      // The x-y block is symmetric positive definite; lumped, it is diagonal.
      Eigen::MatrixXd xy(2 * n, 2 * n);
      for (int r = 0; r < 2 * n; ++r)
        for (int s = 0; s < 2 * n; ++s) xy(r, s) = full(3 * (r / 2) + r % 2, 3 * (s / 2) + s % 2);
      EXPECT_LT((xy - xy.transpose()).norm(), 1e-15 * xy.norm()) << c.name;
      Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(xy);
      EXPECT_GT(eig.eigenvalues().minCoeff(), 1e-6 * eig.eigenvalues().maxCoeff()) << c.name << " lumped=" << lumped;
      if (lumped) {
        EXPECT_EQ((xy - Eigen::MatrixXd(xy.diagonal().asDiagonal())).norm(), 0.0) << c.name;
      }
    }
  }
}

TEST_F(PlaneMass, AnElementWithoutDensityHasNoMass) {
  conditions.volume_properties[0].density = 0.0;
  double area = 0.0;
  auto mesh = oneElement(cases()[1], area);
  mesh->defineMesh();
  std::vector<double> M;
  EXPECT_EQ(matrix::computePlaneElementMass(mesh->elementSet->surfaceElements[0], PlaneMassKind::LUMPED, 1.0, M),
            PlaneMassOutcome::NO_MASS);
}

// Two quadratic elements of which one has no density: the assembled lumped
// mass is diagonal, its x entries sum to t rho A of the dense element, the
// scaled-diagonal lumping is logged once, and the file holds the matrix.
TEST_F(PlaneMass, AssemblyKeepsTheLumpedMatrixDiagonalAndLogsTheFallbackOnce) {
  testsupport::ScratchDir scratch;
  utility::Checker log;
  // A modal run refuses a material without density: both carry mass.
  conditions.volume_properties.emplace_back(2, 0.0);
  conditions.volume_properties[1].density = kRho;
  conditions.volume_properties[1].youngsModulus = 2.1e11;
  conditions.volume_properties[1].poissonRatio = 0.3;
  fem::MaterialProperty::no_volumeProperties = 2;
  conditions.structural_input.structural_modal.ENABLED = 1;
  conditions.structural_input.structural_modal.MASS_MATRIX = 1;
  fem::SurfaceElementType::initializeElementType();
  // [0, 2] x [0, 1] in two 8-node quadrilaterals, the right one without density.
  std::vector<meshbuilders::NodeSpec> nodes;
  for (int j = 0; j <= 2; ++j)
    for (int i = 0; i <= 4; ++i) nodes.push_back({1 + i + 5 * j, 0.5 * i, 0.5 * j, 0.0});
  const auto id = [](int i, int j) { return 1 + i + 5 * j; };
  std::vector<meshbuilders::ElementSpec> quads;
  for (int cell = 0; cell < 2; ++cell) {
    const int i0 = 2 * cell;
    quads.push_back({&fem::SurfaceElementType::QUAD_N8E4,
                     {id(i0, 0), id(i0 + 2, 0), id(i0 + 2, 2), id(i0, 2), id(i0 + 1, 0), id(i0 + 1, 2), id(i0, 1),
                      id(i0 + 2, 1)},
                     cell + 1});
  }
  auto mesh = meshbuilders::buildMesh(nodes, {}, quads);
  scalarproblems::buildSystem(mesh.get());
  SparseSymmetricMatrix M;
  ASSERT_TRUE(M.readMatrixBinaryData("mass_matrix"));
  double xx = 0.0;
  int offDiagonal = 0;
  for (int r = 0; r < M.dim; ++r)
    for (int p = M.rowStart[r]; p < M.rowStart[r + 1]; ++p) {
      if (M.col[p] != r && M.lower[p] != 0.0) ++offDiagonal;
      if (M.col[p] == r && r % 2 == 0) xx += M.lower[p];  // x and y alternate per node
    }
  EXPECT_EQ(offDiagonal, 0);
  EXPECT_NEAR(xx, kThickness * kRho * 2.0, 1e-12);
  const std::string check = testsupport::readFile("check");
  EXPECT_THAT(check, testing::HasSubstr(
                         "STRUCTURAL_MODAL_MASS: row-sum lumping gives masses that are not positive for 2 elements; "
                         "they take the diagonal of their consistent mass scaled to the element mass (HRZ)\n"
                         "STRUCTURAL_MODAL_MASS: assembled surface elements=2, thickness= 2.000000e-02, "
                         "mass_matrix=lumped\n"));
}

TEST_F(PlaneMass, ModelsWithoutPlaneMassEndTheRunWithTheReason) {
  struct Case {
    const char* name;
    bool volume;
    std::string reason;
  };
  const Case table[] = {
      {"volume model", true,
       "STRUCTURAL_MODAL: the mass matrix is assembled for plane (2D) models of surface elements only; this model "
       "is not one, so its vibration modes cannot be computed"},
      // Refused where the materials are checked, before any mass is assembled.
      {"no density", false,
       "Structural material 1 has no density rho: the modal run (STRUCTURAL_MODAL) needs the mass of its elements; "
       "give rho in its ElasticProperty"},
  };
  for (const Case& c : table) {
    testsupport::ScratchDir scratch;
    utility::Checker log;
    SetUp();
    conditions.structural_input.structural_modal.ENABLED = 1;
    std::unique_ptr<fem::Mesh> mesh;
    if (c.volume) {
      conditions.structural_input.structural_2d.ENABLED = 0;
      meshbuilders::Box box;
      mesh = meshbuilders::buildBox(box);
    } else {
      conditions.volume_properties[0].density = 0.0;
      double area = 0.0;
      mesh = oneElement(cases()[1], area);
    }
    try {
      scalarproblems::buildSystem(mesh.get());
      ADD_FAILURE() << c.name << ": the run went on";
    } catch (const std::runtime_error& failure) {  // a failure or a refusal
      EXPECT_EQ(std::string(failure.what()), c.reason) << c.name;
    }
    EXPECT_FALSE(testsupport::fileExists("mass_matrix")) << c.name;
    if (c.volume) {
      EXPECT_THAT(testsupport::readFile("check"),
                  testing::HasSubstr("STRUCTURAL_MODAL_MASS: skipped; Step 1 mass assembly currently supports "
                                     "structural 2D surface elements only.\n"));
    }
  }
}

}  // namespace
