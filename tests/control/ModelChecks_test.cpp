/*
 * Runs the checks that judge a model before it is solved: material constants and source values,
 * sources that match nothing, element Jacobians and parts without a fixed value. The tests set up
 * the global run, build a small mesh and pass the check to refusalOf, which turns a thrown refusal
 * into text and collects what was written to stderr. Expected messages are mostly compared whole,
 * so their wording and the element and source numbers in them are part of what is kept. Since the
 * run's settings are global, table cases reset them before building their mesh.
 */
#include "control/ModelChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "FreshConditions.h"
#include "MeshBuilders.h"
#include "TestSupport.h"
#include "assembly/ScalarProblems.h"
#include "assembly/UnanchoredParts.h"
#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"
#include "core/io/Logs.h"
#include "core/mesh/InsideOutElements.h"
#include "core/io/RunRefusal.h"

namespace {

using fem::PotentialSource;
using scalarproblems::SourceSpec;

// Any ordered comparison with NaN is false, so a check that only asks whether a value is below its
// limit would let it through. The cases using it need the finiteness test.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The refusal text of call, or "" when it passes; the warnings it wrote go to
// *warnings.
template <class Call>
std::string refusalOf(Call call, std::string* warnings = nullptr) {
  std::string reason;
  // Capturing starts before the call, so warnings written ahead of a refusal are kept too. Google
  // Test allows one stderr capture at a time, so call must not start its own.
  testing::internal::CaptureStderr();
  try {
    call();
  } catch (const utility::RunRefusal& refusal) {
    // EXPECT is needed here, as ASSERT returns without a value and does not compile in a function
    // that returns a string.
    EXPECT_EQ(refusal.code(), 3);
    reason = refusal.what();
  }
  const std::string written = testing::internal::GetCapturedStderr();
  if (warnings != nullptr) *warnings = written;
  return reason;
}

class ModelChecks : public testsupport::FreshConditions {
 protected:
  // Members are built in the order declared and destroyed in reverse, so the scratch directory is
  // there before checker is made and until after it is gone.
  testsupport::ScratchDir scratch;
  utility::Checker checker;
};

TEST_F(ModelChecks, MaterialConstantsAndSourceValues) {
  // The analysis number picks the rule for k: 0 reports it as permittivity, 1 as conductivity, and
  // 2 does not look at it, so k = 0 passes there. The limits differ too: a material constant of 0
  // is refused, while a film coefficient of 0 is allowed.
  const struct {
    const char* name;
    int analysis;
    double k;
    std::vector<SourceSpec> sources;
    std::string refusal;
  } cases[] = {
      {"thermal", 1, 25.0, {}, ""},
      {"electrostatic", 0, 8.85e-12, {}, ""},
      {"no permittivity", 0, 0.0, {},
       "ERROR: material 1 has permittivity 0; it must be finite and greater than 0"},
      {"NaN conductivity", 1, kNaN, {},
       "ERROR: material 1 has conductivity nan; it must be finite and greater than 0"},
      {"structural ignores it", 2, 0.0, {}, ""},
      {"film NaN", 1, 1.0, {{PotentialSource::CONVECTION, 5, kNaN, 20.0}},
       "ERROR: film source 1 (SMAT 5) has film coefficient nan; it must be finite and not negative"},
      {"film zero", 1, 1.0, {{PotentialSource::CONVECTION, 5, 0.0, 20.0}}, ""},
      {"ambient infinite", 1, 1.0,
       {{PotentialSource::CONVECTION, 5, 1.0, std::numeric_limits<double>::infinity()}},
       "ERROR: film source 1 (SMAT 5) has a value that is not finite"},
      {"nodal value NaN", 1, 1.0, {{PotentialSource::NODAL_POTENTIAL, 0, 0.0, 0.0, {1}, {kNaN}}},
       "ERROR: nodal fixed-value source 1 has a value that is not finite"},
  };
  for (const auto& c : cases) {
    scalarproblems::resetRun(c.analysis, c.k, {5});
    scalarproblems::setSources(c.sources);
    auto mesh = meshbuilders::buildBox({});
    mesh->defineMesh();
    // Both checks run in one call and the first refusal ends it. Each refused case holds a single
    // bad value, so the order of the two checks does not affect the expected text.
    EXPECT_EQ(refusalOf([&] {
                controller::checkMaterialConstants(*mesh);
                controller::checkSourceValues();
              }),
              c.refusal)
        << c.name;
  }
}

TEST_F(ModelChecks, SourcesThatReachNothingAreWarnedAbout) {
  scalarproblems::resetRun(1, 1.0, {5});
  // Sources are numbered from 1 through the whole list, not per kind, so the last one is reported
  // as nodal source 6. Sources 3 and 5 stay silent because they name material 1 and node 1, which
  // the box has.
  scalarproblems::setSources({{PotentialSource::CONVECTION, 5, 1.0, 20.0},
                              {PotentialSource::HEAT_FLUX, 7, 1.0},
                              {PotentialSource::VOLUME_SOURCE, 1, 1.0},
                              {PotentialSource::VOLUME_SOURCE, 9, 1.0},
                              {PotentialSource::NODAL_POTENTIAL, 0, 0.0, 0.0, {1}, {2.0}},
                              {PotentialSource::NODAL_POTENTIAL, 0, 0.0, 0.0, {999}, {2.0}}});
  auto mesh = meshbuilders::buildBox({}, 1);
  // One face of surface property 5.
  mesh->defineMesh();
  std::string warnings;
  // A source that reaches nothing is no reason to refuse the run: the refusal stays empty, and the
  // warnings come in list order.
  EXPECT_EQ(refusalOf([&] { controller::warnUnmatchedSources(*mesh); }, &warnings), "");
  EXPECT_EQ(warnings,
            "WARNING: film source 1 (SMAT 5) applies to no face, element or node of the mesh\n"
            "WARNING: heat flux source 2 (SMAT 7) applies to no face, element or node of the mesh\n"
            "WARNING: volume source 4 (VMAT 9) applies to no face, element or node of the mesh\n"
            "WARNING: nodal fixed-value source 6 applies to no face, element or node of the mesh\n");
}

// The plane elements of a 2D structural model carry its stiffness from det J
// in x and y: a flat or folded one is refused like a volume element, a
// clockwise one is counted in a warning. In other runs surface elements are
// faces and are not checked.
TEST_F(ModelChecks, PlaneElementsOfAStructuralModelAreCheckedLikeVolumeElements) {
  fem::SurfaceElementType::initializeElementType();
  // The unit square gives det J = 1/4 at every point, and -1/4 when its corners run clockwise. The
  // square in the x-z plane has area 1, but y is 0 at all its corners, so det J in x and y is 0,
  // just as for the collinear corners.
  const struct {
    const char* name;
    int analysis;
    std::vector<meshbuilders::NodeSpec> corners;  // nodes 1 to 4 in element order
    // For the folded element the first row of Gauss points, at eta = -0.774597, gives 0.774597 / 4
    // = 0.193649. The scan ends at the zero of the next row, so the negative values beyond it
    // never enter the reported range.
    std::string refusal;
    std::string warnings;
  } cases[] = {
      {"counter-clockwise", 2, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 1, 1, 0}, {4, 0, 1, 0}}, "", ""},
      {"clockwise", 2, {{1, 0, 0, 0}, {2, 0, 1, 0}, {3, 1, 1, 0}, {4, 1, 0, 0}}, "",
       "WARNING: 1 plane elements are numbered clockwise (det J < 0 at every Gauss point); they are integrated "
       "with |det J|\n"},
      {"collinear", 2, {{1, 0, 0, 0}, {2, 1, 1, 0}, {3, 2, 2, 0}, {4, 3, 3, 0}},
       "ERROR: element 1 cannot be integrated: det J ranges from 0 to 0 over its Gauss points (zero, not finite or "
       "changing sign)",
       ""},
      {"in the x-z plane", 2, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 1}, {4, 0, 0, 1}},
       "ERROR: element 1 cannot be integrated: det J ranges from 0 to 0 over its Gauss points (zero, not finite or "
       "changing sign)",
       ""},
      {"folded", 2, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 1, 1, 0}},
       // det J = -eta / 4; the 3 x 3 rule stops at its zero on eta = 0.
       "ERROR: element 1 cannot be integrated: det J ranges from 0 to 0.193649 over its Gauss points (zero, "
       "not finite or changing sign)",
       ""},
      {"thermal face", 1, {{1, 0, 0, 0}, {2, 1, 1, 0}, {3, 2, 2, 0}, {4, 3, 3, 0}}, "", ""},
  };
  for (const auto& c : cases) {
    scalarproblems::resetRun(c.analysis, 1.0, {});
    // The thermal case has the same collinear corners as the refused one. It passes because
    // analysis 1 with the plane model off treats the quad as a face.
    conditions.structural_input.structural_2d.ENABLED = c.analysis == 2;
    auto mesh = meshbuilders::buildMesh(c.corners, {}, {{&fem::SurfaceElementType::QUAD_N4E4, {1, 2, 3, 4}}});
    std::string warnings;
    EXPECT_EQ(refusalOf([&] { controller::checkElementJacobians(*mesh); }, &warnings), c.refusal) << c.name;
    EXPECT_EQ(warnings, c.warnings) << c.name;
  }
}

// The verdicts the renumbering pass hands over judge the mesh as the check
// judges it alone: the same refusal naming the same element, the same
// warning, mirror images judged as renumbered.
TEST_F(ModelChecks, VerdictsOfTheRenumberingPassJudgeAsTheCheckAlone) {
  using V = fem::VolumeElementType;
  // Cube k occupies x in [2k, 2k + 1]; "mirrored" swaps its top and bottom,
  // "flat" puts its top on its bottom, "folded" pulls a corner through it.
  const auto cubes = [](const std::vector<std::string>& kinds) {
    std::vector<meshbuilders::NodeSpec> nodes;
    std::vector<meshbuilders::ElementSpec> elements;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      // Cubes are one unit wide and start two units apart, so neighbours share no nodes and each
      // can be spoiled on its own.
      const double x0 = 2.0 * static_cast<double>(k);
      // Each cube owns eight consecutive node numbers: k = 1 starts at 9 and ends at 16. Its
      // element is number k + 1, which is the number the refusals name.
      const int first = static_cast<int>(8 * k) + 1;
      const double corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                    {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
      for (int i = 0; i < 8; ++i) {
        double z = corners[i][2];
        if (kinds[k] == "flat") z = 0.0;
        double x = x0 + corners[i][0];
        // Corner 6 belongs at x0 + 1. Moving it to x0 - 3 takes it past the opposite face, so det
        // J changes sign inside the element and no renumbering can repair it.
        if (kinds[k] == "folded" && i == 6) x = x0 - 3.0;
        nodes.push_back({first + i, x, corners[i][1], z});
      }
      std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7};
      // The nodes stay where they are and only their order changes. Listing the top face first
      // makes det J negative everywhere, which renumbering can turn back.
      if (kinds[k] == "mirrored") order = {4, 5, 6, 7, 0, 1, 2, 3};
      // Turns corner indices into node numbers: for a mirrored cube with first = 9, the order 4 5
      // 6 7 0 1 2 3 becomes 13 14 15 16 9 10 11 12.
      for (int& i : order) i += first;
      elements.push_back({&V::HEXA_N8E12, order});
    }
    return meshbuilders::buildMesh(nodes, elements);
  };
  // The first bad element in mesh order is named, whatever its kind: flat element 3 comes before
  // folded element 4 in the second case, and folded element 2 before flat element 3 in the third.
  const struct {
    std::vector<std::string> kinds;
    std::string refusal;
  } cases[] = {
      {{"cube", "mirrored", "cube"}, ""},
      {{"cube", "mirrored", "flat", "folded"},
       "ERROR: element 3 cannot be integrated: det J ranges from 0 to 0 over its Gauss points (zero, not finite or "
       "changing sign)"},
      {{"mirrored", "folded", "flat"}, "ERROR: element 2 cannot be integrated: det J ranges from "},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& kind : c.kinds) joined += kind + " ";
    SCOPED_TRACE(joined);
    auto handed = cubes(c.kinds);
    fem::VolumeJacobianVerdicts verdicts;
    fem::renumberInsideOutElements(*handed, &verdicts);
    // The verdicts count all elements, good ones included. None is left as inverted, because
    // mirrored cubes are judged after they have been turned.
    EXPECT_EQ(verdicts.elements, static_cast<long>(c.kinds.size()));
    EXPECT_EQ(verdicts.inverted, 0);
    std::string handedWarnings;
    const std::string handedRefusal =
        refusalOf([&] { controller::checkElementJacobians(*handed, &verdicts); }, &handedWarnings);
    // Renumbering changes the mesh it is given, so the comparison needs a second one built from
    // the same kinds. It is renumbered without verdicts, which leaves the check to work out det J
    // itself.
    auto alone = cubes(c.kinds);
    fem::renumberInsideOutElements(*alone);
    std::string aloneWarnings;
    const std::string aloneRefusal = refusalOf([&] { controller::checkElementJacobians(*alone); }, &aloneWarnings);
    EXPECT_EQ(handedRefusal, aloneRefusal);
    EXPECT_EQ(handedWarnings, aloneWarnings);
    // The whole refusal, or its start where the range is not round.
    EXPECT_EQ(handedRefusal.substr(0, c.refusal.size()), c.refusal);
    // An empty expected text is a prefix of any refusal, so the comparison above cannot fail for
    // the passing case. This line makes sure that no refusal came.
    EXPECT_EQ(handedRefusal.empty(), c.refusal.empty());
  }
}

// A second-order plane element turns as its corners: counter-clockwise it
// passes, clockwise it is counted in the warning, not refused.
TEST_F(ModelChecks, SecondOrderPlaneElementsTurnAsTheirCorners) {
  fem::SurfaceElementType::initializeElementType();
  // Nodes 5 to 8 lie halfway along the sides 1-2, 4-3, 1-4 and 2-3. Both cases use these same
  // positions and differ only in the order of the element's nodes.
  const std::vector<meshbuilders::NodeSpec> square = {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 1, 1, 0}, {4, 0, 1, 0},
                                                      {5, 0.5, 0, 0}, {6, 0.5, 1, 0}, {7, 0, 0.5, 0},
                                                      {8, 1, 0.5, 0}};
  const struct {
    const char* name;
    // Reversing the corners also moves the mid-side nodes. With corners 1 4 3 2, the element's
    // first side runs from node 1 to node 4, whose middle is node 7; the other three sides give 8,
    // 5 and 6 in the same way.
    std::vector<int> order;  // corners, then the mid-side nodes of 1-2, 4-3, 1-4, 2-3
    std::string warnings;
  } cases[] = {
      {"counter-clockwise", {1, 2, 3, 4, 5, 6, 7, 8}, ""},
      {"clockwise", {1, 4, 3, 2, 7, 8, 5, 6},
       "WARNING: 1 plane elements are numbered clockwise (det J < 0 at every Gauss point); they are integrated "
       "with |det J|\n"},
  };
  for (const auto& c : cases) {
    scalarproblems::resetRun(2, 1.0, {});
    conditions.structural_input.structural_2d.ENABLED = 1;
    auto mesh = meshbuilders::buildMesh(square, {}, {{&fem::SurfaceElementType::QUAD_N8E4, c.order}});
    std::string warnings;
    EXPECT_EQ(refusalOf([&] { controller::checkElementJacobians(*mesh); }, &warnings), "") << c.name;
    EXPECT_EQ(warnings, c.warnings) << c.name;
  }
}

TEST_F(ModelChecks, UnanchoredPartsAreNamedBeforeTheSolve) {
  // Two separate cubes of materials 1 and 2.
  std::vector<meshbuilders::NodeSpec> nodes;
  // The remainder i % 4 walks round the square and i >= 4 lifts it to the top. Cube 1 with i = 5
  // gives node 14 at (4, 0, 1). The cubes span x from 0 to 1 and from 3 to 4 and share no node, so
  // they form two parts.
  for (int cube = 0; cube < 2; ++cube)
    for (int i = 0; i < 8; ++i)
      nodes.push_back({cube * 8 + i + 1, 3.0 * cube + (i % 4 == 1 || i % 4 == 2), double(i % 4 >= 2),
                       double(i >= 4)});
  const std::vector<meshbuilders::ElementSpec> cubes = {
      {&fem::VolumeElementType::HEXA_N8E12, {1, 2, 3, 4, 5, 6, 7, 8}, 1},
      {&fem::VolumeElementType::HEXA_N8E12, {9, 10, 11, 12, 13, 14, 15, 16}, 2}};
  // Node 1 lies in the first cube and node 9 in the second. One fixed temperature anchors a whole
  // part, and when both parts are free a single refusal lists them both.
  const struct {
    const char* name;
    std::vector<int> fixedNodes;
    std::string refusal;
  } cases[] = {
      {"both fixed", {1, 9}, ""},
      {"second free", {1},
       "ERROR: the model is not anchored: a part of 1 elements (material 2) has no fixed "
       "temperature and no film; the system would be singular"},
      {"both free", {},
       "ERROR: the model is not anchored: a part of 1 elements (material 1); a part of 1 "
       "elements (material 2) has no fixed temperature and no film; the system would be singular"},
  };
  for (const auto& c : cases) {
    scalarproblems::resetRun(1, 1.0, {});
    // The second cube's material is added by hand. The number of materials is held apart from the
    // list, so the two have to be changed together.
    conditions.volume_properties.emplace_back(2, 1.0);
    fem::MaterialProperty::no_volumeProperties = 2;
    std::vector<SourceSpec> sources;
    // With no fixed nodes no source is added at all, instead of one with an empty node list.
    // Otherwise each node gets its own value, here 1.0, so both lists have the same length.
    if (!c.fixedNodes.empty())
      sources.push_back({PotentialSource::NODAL_POTENTIAL, 0, 0.0, 0.0, c.fixedNodes,
                         std::vector<double>(c.fixedNodes.size(), 1.0)});
    scalarproblems::setSources(sources);
    auto mesh = meshbuilders::buildMesh(nodes, cubes);
    scalarproblems::buildSystem(mesh.get());
    EXPECT_EQ(refusalOf([&] { matrix::refuseUnanchoredParts(mesh.get()); }), c.refusal) << c.name;
  }
}

}  // namespace
