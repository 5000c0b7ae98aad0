// Faces of the volume mesh, their keys and classes, the automatic surface
// groups and the ports resolved on them.
#include <gtest/gtest.h>

#include <cmath>

#include "../assembly/ScalarProblems.h"
#include "MeshBuilders.h"
#include "TestSupport.h"
#include "core/mesh/SecondOrderMeshConverter.h"
#include "thermal_network/FEMHSurfaceDataBuilder.h"
#include "thermal_network/ThermalMeshFaces.h"

using config::AutoSurfaceGroupSpec;
using config::ThermalSurfaceFace;
using config::ThermalSurfaceGroup;
using meshbuilders::Box;

namespace {

class ThermalMeshFaces : public testing::Test {
 protected:
  void TearDown() override { config::resetConditions(); }
  // The system build writes its hand-over files into the working directory.
  testsupport::ScratchDir scratch;
};

std::unique_ptr<fem::Mesh> cube(int n) {
  Box box;
  box.nx = box.ny = box.nz = n;
  return meshbuilders::buildBox(box);
}

// Cells with x below the middle in region 1, the others in region 2.
void splitRegions(fem::Mesh& mesh, double middle) {
  for (fem::VolumeElement& e : mesh.elementSet->volumeElements) {
    double x = 0.0;
    for (const fem::Node* node : e.nodes) x += node->x;
    e.materialNumber = x / static_cast<double>(e.nodes.size()) < middle ? 1 : 2;
  }
}

config::AutoSurfaceGroupSpec spec(const std::string& name, const std::string& type) {
  config::AutoSurfaceGroupSpec s;
  s.name = name;
  s.type = type;
  return s;
}

// A network of one FEMH port (by default "P", h 3) on the surface, to
// circuit node "a".
config::NetworkModel portModel(const std::string& surface, const std::string& name = "P", double h = 3.0) {
  config::NetworkModel model;
  config::NetworkElement port;
  port.type = config::FEMH;
  port.name = name;
  port.node1 = model.nodes.getOrCreateNodeId("a");
  port.value = h;
  port.surface = surface;
  model.elements = {port};
  return model;
}

TEST_F(ThermalMeshFaces, CubeOfEightHexahedraHas24ExternalAnd12InternalFaces) {
  auto mesh = cube(2);
  std::string error = "x";
  const std::vector<config::ThermalSurfaceFace> faces = thermal_network::extractThermalMeshFaces(mesh.get(), error);
  EXPECT_EQ(error, "");
  int external = 0, internal = 0;
  double area = 0.0;
  for (const config::ThermalSurfaceFace& f : faces) {
    if (f.isExternal) {
      ++external;
      area += f.area;
      EXPECT_EQ(f.neighbourElementId, -1);
      EXPECT_EQ(f.neighbourRegionId, 0);
      EXPECT_EQ(f.neighbourBulkSectionId, -1);
      // Outward: the normal points away from the cube's centre.
      const double out = (f.centroidX - 0.5) * f.normalX + (f.centroidY - 0.5) * f.normalY +
                         (f.centroidZ - 0.5) * f.normalZ;
      EXPECT_GT(out, 0.0);
    } else {
      ++internal;
      EXPECT_FALSE(f.isInterface);
    }
    EXPECT_EQ(f.ownerBulkSectionId, -1);
    EXPECT_EQ(f.ownerPropertyId, f.ownerRegionId);
  }
  EXPECT_EQ(external, 24);
  EXPECT_EQ(internal, 12);
  EXPECT_NEAR(area, 6.0, 1e-12);
  for (std::size_t i = 1; i < faces.size(); ++i) EXPECT_NE(faces[i - 1].key, faces[i].key);
}

TEST_F(ThermalMeshFaces, InterfaceGroupHoldsExactlyTheSharedFaces) {
  auto mesh = cube(2);
  splitRegions(*mesh, 0.5);
  std::map<std::string, config::ThermalSurfaceGroup> groups;
  std::string error;
  config::AutoSurfaceGroupSpec reversed = spec("gap", "region_interface");
  reversed.region1 = 2;
  reversed.region2 = 1;
  config::AutoSurfaceGroupSpec inner = spec("inner1", "region_interface");
  inner.region1 = inner.region2 = 1;
  config::AutoSurfaceGroupSpec outer = spec("outer2", "region_external");
  outer.region = 2;
  ASSERT_TRUE(thermal_network::buildAutoSurfaceGroups(mesh.get(), {reversed, inner, outer}, groups, error)) << error;
  ASSERT_EQ(groups["gap"].faces.size(), 4u);
  for (const config::ThermalSurfaceFace& f : groups["gap"].faces) {
    EXPECT_NEAR(f.centroidX, 0.5, 1e-12);
    EXPECT_TRUE(f.isInterface);
  }
  EXPECT_EQ(groups["inner1"].faces.size(), 4u);  // between the four cells of region 1
  EXPECT_EQ(groups["outer2"].faces.size(), 12u);
}

TEST_F(ThermalMeshFaces, SecondOrderKeysHoldTheCorners) {
  auto mesh = cube(1);
  fem::SecondOrderMeshConverter::convert(mesh.get());
  std::string error;
  const std::vector<config::ThermalSurfaceFace> faces = thermal_network::extractThermalMeshFaces(mesh.get(), error);
  ASSERT_EQ(faces.size(), 6u);
  for (const config::ThermalSurfaceFace& f : faces) {
    EXPECT_EQ(f.key.ids.size(), 4u) << thermal_network::makeFaceKeyString(f.key.ids);
    EXPECT_EQ(f.nodeIds.size(), 8u);
  }
}

TEST_F(ThermalMeshFaces, ClassesAtTheirLimits) {
  struct Case {
    double nr, nz;
    const char* expected;
  } cases[] = {{0.7, 0.3, "radial_like"}, {0.5, 0.7, "axial_like"}, {0.8, 0.5, "other"}, {-1.0, 0.0, "radial_like"}};
  for (const Case& c : cases) {
    config::ThermalSurfaceFace f;
    f.centroidX = 2.0;  // theta = 0: n_r is normalX
    f.normalX = c.nr;
    f.normalZ = c.nz;
    EXPECT_EQ(thermal_network::classifyThermalSurfaceFace(f), c.expected) << c.nr << " " << c.nz;
  }
}

TEST_F(ThermalMeshFaces, GroupsByGeometryDifferenceAndExclusion) {
  auto mesh = cube(2);
  std::map<std::string, config::ThermalSurfaceGroup> groups;
  std::string error;
  config::AutoSurfaceGroupSpec top = spec("top", "external");
  top.has_z_min = true;
  top.z_min = 1.0;  // equal to the faces' z: kept
  config::AutoSurfaceGroupSpec rest = spec("rest", "surface_difference");
  rest.base = "all";
  rest.exclude_surfaces = {"top"};
  ASSERT_TRUE(thermal_network::buildAutoSurfaceGroups(mesh.get(), {spec("all", "external"), top, rest}, groups,
                                                      error))
      << error;
  EXPECT_EQ(groups["top"].faces.size(), 4u);
  EXPECT_EQ(groups["rest"].faces.size(), 20u);
  EXPECT_EQ(groups["rest"].type, "surface_difference");
}

TEST_F(ThermalMeshFaces, GroupRequestErrors) {
  auto mesh = cube(1);
  config::AutoSurfaceGroupSpec later = spec("d", "surface_difference");
  later.base = "b";
  config::AutoSurfaceGroupSpec excluding = spec("e", "external");
  excluding.exclude_surfaces = {"nope"};
  config::AutoSurfaceGroupSpec none = spec("r", "region_external");
  none.region = 9;
  const struct Case {
    std::vector<config::AutoSurfaceGroupSpec> specs;
    std::string message;
  } cases[] = {
      {{spec("", "external")}, "auto_surface_groups contains an entry without a name."},
      {{spec("a", "external"), spec("a", "external")},
       "auto_surface_groups contains duplicate surface group name 'a'."},
      {{later, spec("b", "external")},
       "auto surface group 'd' references unknown base surface 'b'. Define the base group before the difference "
       "group."},
      {{spec("x", "boundary")}, "unsupported auto surface group type 'boundary' for group 'x'."},
      {{spec("x", "region_external")}, "auto surface group 'x' of type region_external requires region or material_id."},
      {{spec("x", "region_interface")}, "auto surface group 'x' of type region_interface requires region1 and region2."},
      {{spec("x", "bulk_external")}, "auto surface group 'x' references unknown bulk_section ''."},
      {{excluding},
       "auto surface group references unknown surface 'nope'. Define referenced groups before using them."},
      {{none}, "auto surface group 'r' produced no faces. Check region/material ids and mesh connectivity."},
  };
  for (const Case& c : cases) {
    std::map<std::string, config::ThermalSurfaceGroup> groups;
    std::string error;
    EXPECT_FALSE(thermal_network::buildAutoSurfaceGroups(mesh.get(), c.specs, groups, error));
    EXPECT_EQ(error, c.message);
  }
  std::map<std::string, config::ThermalSurfaceGroup> groups;
  std::string error;
  EXPECT_TRUE(thermal_network::buildAutoSurfaceGroups(nullptr, {}, groups, error));
  EXPECT_FALSE(thermal_network::buildAutoSurfaceGroups(nullptr, {spec("a", "external")}, groups, error));
  EXPECT_EQ(error, "thermal surface extraction requires a valid FEM mesh.");
}

// Ports on a numbered box: the weights integrate the face, an automatic
// group and a boundary group that share a face are refused, and so is a
// group named twice or not at all.
TEST_F(ThermalMeshFaces, PortsOnTheMesh) {
  using namespace scalarproblems;
  resetRun(1, 1.0, {11, 12});
  setSources({{fem::PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, 5.0}});
  Box box;
  box.nx = box.ny = box.nz = 2;
  auto mesh = boxWithFaces(box, {{0, 0.0, 11}, {0, 1.0, 12}});
  matrix::SystemMatrices system = buildSystem(mesh.get());
  std::map<std::string, config::ThermalSurfaceGroup> groups;
  std::string error;
  config::AutoSurfaceGroupSpec far = spec("far", "external");
  far.has_normal_radial_min = true;  // theta of the x = 1 faces is small: n_r close to 1
  far.normal_radial_min = 0.5;
  far.has_radius_min = true;
  far.radius_min = 1.0;
  ASSERT_TRUE(thermal_network::buildAutoSurfaceGroups(mesh.get(), {far}, groups, error)) << error;

  config::NetworkModel model;
  const int node = model.nodes.getOrCreateNodeId("a");
  const auto port = [&](const std::string& name, const std::string& surface, double h) {
    config::NetworkElement e;
    e.type = config::FEMH;
    e.name = name;
    e.node1 = node;
    e.value = h;
    e.surface = surface;
    return e;
  };
  std::vector<thermal_network::FEMHSurfaceData> ports;
  model.elements = {port("P", "12", 3.0), port("F", "11", 3.0)};
  ASSERT_TRUE(thermal_network::buildFEMHSurfaceDataFromMesh(mesh.get(), model, {}, groups, system.no_unknowns,
                                                            ports, error))
      << error;
  ASSERT_EQ(ports.size(), 2u);
  double sum = 0.0;
  for (double w : ports[0].w) sum += w;
  EXPECT_NEAR(sum, 1.0, 1e-12);
  EXPECT_NEAR(ports[0].area, 1.0, 1e-12);
  EXPECT_EQ(ports[0].faceCount, 4);
  EXPECT_EQ(ports[0].femNodeCount, 9);
  EXPECT_EQ(ports[0].equationIds.size(), 9u);
  // Fixed face only: no unknowns, the integral of the fixed temperature.
  EXPECT_TRUE(ports[1].equationIds.empty());
  EXPECT_NEAR(ports[1].fixedCouplingSum, 5.0, 1e-12);
  EXPECT_EQ(ports[1].fixedDofCount, 9);

  const struct Case {
    std::vector<config::NetworkElement> elements;
    std::string message;
  } cases[] = {
      {{port("P", "12", 3.0), port("Q", "far", 3.0)},
       "FEMH port 'Q' overlaps a face already assigned to FEMH port 'P'. Split surface groups so each boundary "
       "face is assigned to only one FEMH."},
      {{port("P", "12", 3.0), port("Q", "12", 3.0)},
       "surface group '12' is assigned to multiple FEMH ports ('P' and 'Q'). Use one FEMH per boundary group."},
      {{port("P", "12a", 3.0)},
       "FEMH port 'P' references unknown surface group '12a'. Use a numeric surface id, "
       "thermal_network.surface_groups, or auto_surface_groups."},
      {{port("P", "12", 0.0)}, "FEMH port 'P' must have h > 0."},
      {{port("P", "13", 1.0)}, "FEMH port 'P' surface group '13' has no boundary faces."},
  };
  for (const Case& c : cases) {
    model.elements = c.elements;
    EXPECT_FALSE(thermal_network::buildFEMHSurfaceDataFromMesh(mesh.get(), model, {}, groups, system.no_unknowns,
                                                               ports, error));
    EXPECT_EQ(error, c.message);
  }
}

// A port whose group lies on the plane between the two halves of the box:
// its faces belong to two volume elements each, and no film acts there.
TEST_F(ThermalMeshFaces, PortOnFacesInsideTheBodyIsRefused) {
  using namespace scalarproblems;
  testsupport::ScratchDir scratch;  // the system build writes its files
  resetRun(1, 1.0, {11, 14});
  setSources({{fem::PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, 5.0}});
  Box box;
  box.nx = box.ny = box.nz = 2;
  auto mesh = boxWithFaces(box, {{0, 0.0, 11}, {0, 0.5, 14}});
  matrix::SystemMatrices system = buildSystem(mesh.get());
  const config::NetworkModel model = portModel("14", "inner", 2.0);
  std::vector<thermal_network::FEMHSurfaceData> ports;
  std::string error;
  EXPECT_FALSE(thermal_network::buildFEMHSurfaceDataFromMesh(mesh.get(), model, {}, {}, system.no_unknowns, ports,
                                                             error));
  // Both elements at each of the 4 inner faces carry a surface element: 8.
  const std::string head = "FEMH port 'inner' surface group '14': 8 of its 8 faces (the first: face ";
  const std::string tail =
      ") are shared by two volume elements, inside the body; a port takes faces of the body's surface only.";
  EXPECT_EQ(error.substr(0, head.size()), head) << error;
  ASSERT_GT(error.size(), tail.size());
  EXPECT_EQ(error.substr(error.size() - tail.size()), tail) << error;
  // The same group's faces on the box's surface are taken.
  EXPECT_TRUE(thermal_network::buildFEMHSurfaceDataFromMesh(mesh.get(), portModel("11", "inner", 2.0), {}, {},
                                                            system.no_unknowns, ports,
                                                            error))
      << error;
}

// A port on an 8-node face: lumping would give the corners -A/12, so the
// face brings its consistent matrix (for the unit square 1/180 times 6 on a
// corner's diagonal, 32 on a mid-side node's). Its edge on the fixed face
// y = 0 couples through the right-hand side, and those fixed nodes keep their
// rows for the heat they give the port.
TEST_F(ThermalMeshFaces, PortOnAQuadraticFaceCarriesItsFaceMatrix) {
  using namespace scalarproblems;
  const double fixedTemperature = 5.0;
  resetRun(1, 1.0, {11, 12});
  setSources({{fem::PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, fixedTemperature}});
  auto mesh = boxWithFaces(Box(), {{1, 0.0, 11}, {0, 1.0, 12}}, true);
  matrix::SystemMatrices system = buildSystem(mesh.get());
  const config::NetworkModel model = portModel("12");
  std::vector<thermal_network::FEMHSurfaceData> ports;
  std::string error;
  ASSERT_TRUE(thermal_network::buildFEMHSurfaceDataFromMesh(mesh.get(), model, {}, {}, system.no_unknowns, ports,
                                                            error))
      << error;
  ASSERT_EQ(ports.size(), 1u);
  const thermal_network::FEMHSurfaceData& p = ports[0];
  EXPECT_TRUE(p.consistent);
  ASSERT_EQ(p.equationIds.size(), 5u);  // two corners and three mid-side nodes are free
  ASSERT_EQ(p.fixedNodes.size(), 3u);
  ASSERT_EQ(p.fixedColumnWeight.size(), 5u);
  ASSERT_EQ(p.faces.size(), 1u);
  const std::size_t n = 5;
  // The matrix as its entries, ordered by row and column, each once.
  std::vector<double> m(n * n, 0.0);
  for (std::size_t i = 0; i < p.M.size(); ++i) {
    const auto& entry = p.M[i];
    ASSERT_TRUE(entry.row >= 0 && entry.row < 5 && entry.column >= 0 && entry.column < 5);
    if (i > 0) {
      ASSERT_LT(p.M[i - 1].row * 5 + p.M[i - 1].column, entry.row * 5 + entry.column);
    }
    m[entry.row * n + entry.column] = entry.value;
  }
  int corners = 0;
  double weights = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    const bool corner = p.w[k] < 0.0;
    corners += corner;
    weights += p.w[k];
    EXPECT_NEAR(p.w[k], corner ? -1.0 / 12.0 : 1.0 / 3.0, 1e-14);
    EXPECT_NEAR(m[k * n + k], corner ? 6.0 / 180.0 : 32.0 / 180.0, 1e-14);
    double row = 0.0;
    for (std::size_t l = 0; l < n; ++l) {
      EXPECT_EQ(m[k * n + l], m[l * n + k]);
      row += m[k * n + l];
    }
    // Each row of the face matrix sums to the node's weight: constant T
    // passes h A (T - T_c).
    EXPECT_NEAR(row + p.fixedColumnWeight[k], p.w[k], 1e-14);
    EXPECT_NEAR(p.fixedCoupling[k], fixedTemperature * p.fixedColumnWeight[k], 1e-14);
  }
  EXPECT_EQ(corners, 2);
  for (const auto& node : p.fixedNodes) {
    double row = node.fixedColumnProduct / fixedTemperature;
    for (const auto& [equation, value] : node.freeColumns) row += value;
    EXPECT_NEAR(row, node.weight, 1e-14);
    weights += node.weight;
  }
  EXPECT_NEAR(weights, 1.0, 1e-14);
  EXPECT_NEAR(p.fixedCouplingSum, fixedTemperature * (2.0 * -1.0 / 12.0 + 1.0 / 3.0), 1e-14);
}

// A port face whose matrix rows miss their weights (a coordinate that is not
// a number) would move heat the port's results do not show: refused.
TEST_F(ThermalMeshFaces, PortRefusesAFaceWhoseRowsMissTheirWeights) {
  using namespace scalarproblems;
  resetRun(1, 1.0, {11, 12});
  setSources({{fem::PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, 5.0}});
  auto mesh = boxWithFaces(Box(), {{1, 0.0, 11}, {0, 1.0, 12}}, true);
  matrix::SystemMatrices system = buildSystem(mesh.get());
  ASSERT_EQ(mesh->elementSet->volumeElements.size(), 1u);
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i)
    if (mesh->nodeSet->nodes[i].x == 1.0 && mesh->nodeSet->nodes[i].y == 1.0) mesh->nodeSet->nodes[i].z = std::nan("");
  const config::NetworkModel model = portModel("12");
  std::vector<thermal_network::FEMHSurfaceData> ports;
  std::string error;
  EXPECT_FALSE(thermal_network::buildFEMHSurfaceDataFromMesh(mesh.get(), model, {}, {}, system.no_unknowns, ports,
                                                             error));
  EXPECT_EQ(error, "FEMH port 'P' has a face of element " +
                       std::to_string(mesh->elementSet->volumeElements[0].id) +
                       " whose face matrix rows do not sum to their weights.");
}

// Face keys order as their texts order byte-wise, the order the reports
// list faces in: checked against the texts themselves, both ways round.
TEST(FaceKeyOrder, IsTheOrderOfTheKeyTexts) {
  const std::vector<std::pair<std::vector<int>, std::vector<int>>> cases = {
      {{1, 2}, {1, 10}},   {{1}, {1, 2}},      {{12}, {1, 2}},        {{2}, {10}},
      {{3, 7, 12}, {3, 7, 12}}, {{100, 2}, {10, 3}}, {{9}, {10, 11}},  {{1, 2, 3}, {1, 2, 30}},
      {{5, 6}, {56}},      {{-5, 1}, {1}},     {{2147483647}, {214}}, {{}, {1}}};
  for (const auto& [a, b] : cases) {
    const std::string ta = thermal_network::makeFaceKeyString(a), tb = thermal_network::makeFaceKeyString(b);
    const config::FaceKey ka{a}, kb{b};
    EXPECT_EQ(ka < kb, ta < tb) << ta << " vs " << tb;
    EXPECT_EQ(kb < ka, tb < ta) << tb << " vs " << ta;
    EXPECT_EQ(ka == kb, ta == tb) << ta << " vs " << tb;
  }
}

}  // namespace
