#include "core/mesh/OpenFaces.h"

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/elements/ElementType.h"
#include "core/elements/SurfaceElementType.h"
#include "core/mesh/FacetSet.h"
#include "core/mesh/Node.h"
#include "core/mesh/VolumeElement.h"

namespace {

using Open = std::vector<std::pair<const fem::VolumeElement*, int>>;

Open sorted(Open open) {
  std::sort(open.begin(), open.end());
  return open;
}

Open openOf(const fem::FacetSet& facets) {
  Open open;
  for (const fem::Facet& f : facets.toArrayFacets()) open.emplace_back(f.volumeElement, f.id);
  return open;
}

// Random face streams over a few nodes, so that faces meet in both
// orientations, several times, with repeated corners and with a node from
// outside the array: the lists by smallest corner plus buckets for the faces it
// refuses leave exactly the faces open that the node buckets alone leave,
// whether the corners come as nodes or as their positions.
TEST(OpenFaces, LeavesTheSameFacesOpenAsTheNodeBuckets) {
  fem::ElementType::initializeElementType();
  std::mt19937 random(11);
  fem::Node nodes[6];
  fem::Node outside;
  for (int i = 0; i < 6; ++i) nodes[i].initialize(i + 1, i, 0, 0);
  std::vector<fem::VolumeElement> elements(400);
  for (int stream = 0; stream < 200; ++stream) {
    fem::FacetSet reference(nodes, 6);
    fem::FacetSet rest(nodes, 6);
    fem::OpenFaces open(nodes, 6);
    int acceptedCount = 0;
    for (int e = 0; e < 400; ++e) {
      fem::SurfaceElementType* type =
          random() % 2 ? &fem::SurfaceElementType::TRIANGLE_N3E3 : &fem::SurfaceElementType::QUAD_N4E4;
      const int corners = fem::FacetSet::cornerCount(type);
      fem::Node* face[9] = {};
      for (int i = 0; i < corners; ++i) face[i] = &nodes[random() % (stream % 3 == 0 ? 6 : 4)];
      if (random() % 50 == 0) face[random() % corners] = &outside;
      const int local = static_cast<int>(random() % 6);
      if (fem::Facet* f = reference.checkCoincideSurface(face, type)) reference.deleteFacet(f);
      else reference.newFacet(&elements[e], local);
      // Asked first and then told, or offered at once: the same faces stay.
      bool kept = false;
      if (stream % 2 == 0) {
        kept = open.accepts(face, corners);
        if (kept) open.cancelOrOpen(face, corners, &elements[e], local);
      } else if (stream % 4 == 1) {
        kept = open.offer(face, corners, &elements[e], local);
      } else {
        // By positions in the node array, -1 for a node outside it.
        int places[4];
        for (int i = 0; i < corners; ++i) places[i] = face[i] == &outside ? -1 : static_cast<int>(face[i] - nodes);
        kept = open.offerPlaced(places, corners, &elements[e], local);
      }
      if (kept) {
        ++acceptedCount;
      } else if (fem::Facet* f = rest.checkCoincideSurface(face, type)) {
        rest.deleteFacet(f);
      } else {
        rest.newFacet(&elements[e], local);
      }
    }
    Open combined = openOf(rest);
    open.forEachOpen([&combined](const fem::VolumeElement* element, int face) {
      combined.emplace_back(element, face);
    });
    ASSERT_GT(acceptedCount, 0);
    ASSERT_EQ(sorted(combined), sorted(openOf(reference))) << "stream " << stream;
    EXPECT_EQ(open.empty(), combined.size() == openOf(rest).size());
  }
}

TEST(OpenFaces, RefusesRepeatedMissingAndForeignCorners) {
  fem::Node nodes[4];
  fem::Node outside;
  fem::OpenFaces open(nodes, 4);
  fem::Node* good[4] = {&nodes[0], &nodes[1], &nodes[2], &nodes[3]};
  fem::Node* repeated[4] = {&nodes[0], &nodes[1], &nodes[0], &nodes[3]};
  fem::Node* missing[4] = {&nodes[0], nullptr, &nodes[2], &nodes[3]};
  fem::Node* foreign[4] = {&nodes[0], &outside, &nodes[2], &nodes[3]};
  EXPECT_TRUE(open.accepts(good, 4));
  EXPECT_TRUE(open.accepts(good, 1));
  EXPECT_FALSE(open.accepts(good, 0));
  EXPECT_FALSE(open.accepts(good, 5));
  EXPECT_FALSE(open.accepts(repeated, 4));
  EXPECT_FALSE(open.accepts(missing, 4));
  EXPECT_FALSE(open.accepts(foreign, 4));
  fem::VolumeElement refused;
  for (fem::Node* const* face : {repeated, missing, foreign}) EXPECT_FALSE(open.offer(face, 4, &refused, 0));
  const int placedRepeated[4] = {0, 1, 0, 3}, placedOutside[4] = {0, 1, 4, 3}, placedMissing[4] = {0, -1, 2, 3};
  for (const int* places : {placedRepeated, placedOutside, placedMissing})
    EXPECT_FALSE(open.offerPlaced(places, 4, &refused, 0));
  const int placedGood[5] = {0, 1, 2, 3, 0};
  EXPECT_FALSE(open.offerPlaced(placedGood, 0, &refused, 0));
  EXPECT_FALSE(open.offerPlaced(placedGood, 5, &refused, 0));
  EXPECT_TRUE(open.empty());
  // Many faces open at once, then all cancelled.
  std::vector<fem::Node> many(3000);
  fem::OpenFaces growing(many.data(), 3000);
  fem::VolumeElement element;
  for (int i = 0; i + 2 < 3000; ++i) {
    fem::Node* face[3] = {&many[i], &many[i + 1], &many[i + 2]};
    growing.cancelOrOpen(face, 3, &element, 0);
  }
  int count = 0;
  growing.forEachOpen([&count](const fem::VolumeElement*, int) { ++count; });
  EXPECT_EQ(count, 2998);
  for (int i = 0; i + 2 < 3000; ++i) {
    fem::Node* face[3] = {&many[i + 2], &many[i + 1], &many[i]};
    growing.cancelOrOpen(face, 3, &element, 0);
  }
  EXPECT_TRUE(growing.empty());
}

}  // namespace
