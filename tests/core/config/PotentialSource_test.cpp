/*
 * Checks how a source finds its material by property number and which node flags it then sets,
 * using a small two-cube mesh. The fixture fills the global property lists, builds the mesh and
 * binds its elements; a test then sets a source's number, calls the binding and reads the flags
 * back from the nodes. The last test needs no mesh, since it only maps an input code and the kind
 * of run to a source type.
 */
#include "core/config/PotentialSource.h"

#include <gtest/gtest.h>

#include "MeshBuilders.h"
#include "core/config/Conditions.h"

using fem::Node;
using fem::PotentialSource;
using meshbuilders::buildMesh;

namespace {

using V = fem::VolumeElementType;
using S = fem::SurfaceElementType;

// Two unit cubes along x (material 2 and 4), two quadrilaterals on the top
// face (material 3) and properties: volume {2, 3, 4}, surface {3}.
class SourceBinding : public testing::Test {
 protected:
  void SetUp() override {
    config::resetConditions();
    for (int id : {2, 3, 4}) conditions.volume_properties.emplace_back(id, 1.0);
    // Number 3 is now in both lists; the surface sources below that use it are expected to take
    // this surface entry. The expected results hold addresses into these vectors, so nothing may
    // be appended once those are taken.
    conditions.surface_properties.emplace_back(3, 1.0);
    std::vector<meshbuilders::NodeSpec> nodes;
    int id = 1;
    // Ids run along x, then y, then z: id = 1 + i + 3j + 6k. Node 8 is therefore i = 1, j = 0, k =
    // 1, and the top face holds 7 to 12.
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) nodes.push_back({id++, double(i), double(j), double(k)});
    mesh = buildMesh(nodes,
                     {{&V::HEXA_N8E12, {1, 2, 5, 4, 7, 8, 11, 10}, 2},
                      {&V::HEXA_N8E12, {2, 3, 6, 5, 8, 9, 12, 11}, 4}},
                     {{&S::QUAD_N4E4, {7, 8, 11, 10}, 3}, {&S::QUAD_N4E4, {8, 9, 12, 11}, 3}});
    for (auto& e : mesh->elementSet->volumeElements) e.setMaterialProperty();
    for (auto& e : mesh->elementSet->surfaceElements) e.setMaterialProperty();
  }
  void TearDown() override { config::resetConditions(); }

  // Returns ids in storage order, and the vector comparison in the tests is sensitive to order, so
  // expected lists must follow it.
  std::vector<int> flagged(std::uint16_t mask) const {
    std::vector<int> ids;
    for (int i = 0; i < mesh->nodeSet->no_nodes; ++i)
      if (mesh->nodeSet->nodes[i].hasFlag(mask)) ids.push_back(mesh->nodeSet->nodes[i].id);
    return ids;
  }

  std::unique_ptr<fem::Mesh> mesh;
};

}  // namespace

TEST_F(SourceBinding, FlagsByTypeAndSide) {
  const std::vector<int> top = {7, 8, 9, 10, 11, 12};
  struct Case {
    PotentialSource::SOURCE_TYPE type;
    int property;
    std::vector<int> potentialGiven, onPlane, chargeGiven;
    const fem::MaterialProperty* matched;
  };
  // The source type and the kind of property matched decide the flags together. A given potential
  // on surface property 3 also marks the plane flag, while on number 4, found only among the
  // volumes, it marks just the second cube's nodes as given. Heat flux and convection find their
  // material but set none of these flags, and the unknown number 9 leaves the pointer null.
  const std::vector<Case> cases = {
      {PotentialSource::POTENTIAL_GIVEN_SURFACE, 3, top, top, {}, &conditions.surface_properties[0]},
      {PotentialSource::CHARGE_GIVEN_SURFACE, 3, {}, {}, top, &conditions.surface_properties[0]},
      {PotentialSource::VOLUME_SOURCE, 2, {}, {}, {1, 2, 4, 5, 7, 8, 10, 11}, &conditions.volume_properties[0]},
      {PotentialSource::POTENTIAL_GIVEN_SURFACE, 4, {2, 3, 5, 6, 8, 9, 11, 12}, {}, {}, &conditions.volume_properties[2]},
      {PotentialSource::HEAT_FLUX, 3, {}, {}, {}, &conditions.surface_properties[0]},
      {PotentialSource::CONVECTION, 2, {}, {}, {}, &conditions.volume_properties[0]},
      {PotentialSource::VOLUME_SOURCE, 9, {}, {}, {}, nullptr},
  };
  for (const Case& c : cases) {
    // All cases share one mesh, so flags left by the previous source would otherwise appear in
    // this result.
    for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) mesh->nodeSet->nodes[i].initializeNodeType();
    PotentialSource source(1, c.type);
    source.propertyNumber = c.property;
    source.setSourceProperty(mesh->elementSet.get());
    EXPECT_EQ(source.materialProperty, c.matched) << c.type;
    EXPECT_EQ(flagged(Node::potentialGiven), c.potentialGiven) << c.type;
    EXPECT_EQ(flagged(Node::onPotentialGivenPlane), c.onPlane) << c.type;
    EXPECT_EQ(flagged(Node::chargeGiven), c.chargeGiven) << c.type;
  }
}

TEST_F(SourceBinding, UnboundElementsAreNeverFlaggedAndEmptySetChangesNothing) {
  // Only this cube has material 2. With its binding removed, the source has no element to flag,
  // even though property 2 is still in the global list.
  mesh->elementSet->volumeElements[0].materialProperty = nullptr;
  mesh->elementSet->volumeElements[0].materialAssigned = false;
  PotentialSource source(1, PotentialSource::VOLUME_SOURCE);
  source.propertyNumber = 2;
  source.setSourceProperty(mesh->elementSet.get());
  EXPECT_TRUE(flagged(Node::chargeGiven).empty());

  fem::PotentialSourceSet empty(0);
  empty.setSourceProperties(mesh->elementSet.get());
  fem::PotentialSourceSet withHole(2);  // slots the reader did not fill
  withHole.sources[1] = std::make_unique<PotentialSource>(2, PotentialSource::CHARGE_GIVEN_SURFACE);
  withHole.sources[1]->propertyNumber = 3;
  withHole.setSourceProperties(mesh->elementSet.get());
  // No charge flag was set before the two sets ran, so these ids come from slot 1 alone: the empty
  // set added nothing and the null slot 0 was passed over.
  EXPECT_EQ(flagged(Node::chargeGiven), (std::vector<int>{7, 8, 9, 10, 11, 12}));
}

// POT_OR_CHARGE 1 holds the surface; any other value gives a flux, which a
// thermal run takes as the heat flux it is.
TEST(PotentialSourceKind, SurfaceSourceTypeByPotOrChargeAndRun) {
  struct Case {
    int potOrCharge;
    bool thermal;
    PotentialSource::SOURCE_TYPE type;
  };
  // The values 2 and -1 show that the test is for equality with 1, not for sign or for being
  // nonzero.
  const Case cases[] = {
      {1, true, PotentialSource::POTENTIAL_GIVEN_SURFACE},  {1, false, PotentialSource::POTENTIAL_GIVEN_SURFACE},
      {0, true, PotentialSource::HEAT_FLUX},                {2, true, PotentialSource::HEAT_FLUX},
      {-1, true, PotentialSource::HEAT_FLUX},               {0, false, PotentialSource::CHARGE_GIVEN_SURFACE},
      {2, false, PotentialSource::CHARGE_GIVEN_SURFACE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PotentialSource::surfaceSourceType(c.potOrCharge, c.thermal), c.type)
        << c.potOrCharge << (c.thermal ? " thermal" : " other");
}
