// Which steps phase 4 runs for each combination of the analysis type and the
// vibration switches.
#include <gtest/gtest.h>

#include <vector>

#include "control/SolvePhase.h"
#include "core/config/Conditions.h"

namespace {

using controller::SolvePlan;
using controller::VibrationLink;
using L = VibrationLink;

// The cases fill this struct by position, so the field order is part of the tables: in {1, 0, 0,
// 0, 0, 0, 0, 0, 0, 3} the first number is the analysis type (a thermal run) and the last the
// matrix asymmetricity. A field inserted in the middle would shift the values of every list.
struct Switches {
  int analysisType;
  int tooth, nodal, forceOnly, modal, response, velocity, orders, radiation;
  int asymmetric;
};

struct Case {
  const char* name;
  Switches on;
  std::vector<VibrationLink> chain;
  bool linearSolve;
  int matrixType;
};

// The plan is made from the global conditions, which are reset before the switches are set and
// again before returning, so no case sees the switches of another. The plan is a local copy and
// outlives the second reset.
SolvePlan planFor(const Switches& s) {
  config::resetConditions();
  conditions.ANALYSIS_TYPE = s.analysisType;
  auto& nvh = conditions.motor_nvh_input;
  nvh.tooth_force_mapping.ENABLED = s.tooth;
  nvh.motor_nvh_nodal_force.ENABLED = s.nodal;
  nvh.motor_nvh_nodal_force.FORCE_MAPPING_ONLY = s.forceOnly;
  conditions.structural_input.structural_modal.ENABLED = s.modal;
  nvh.motor_nvh_frequency_response.ENABLED = s.response;
  nvh.motor_nvh_outer_velocity.ENABLED = s.velocity;
  nvh.motor_nvh_circumferential_fft.ENABLED = s.orders;
  nvh.motor_nvh_acoustic_radiation.ENABLED = s.radiation;
  conditions.json_runtime_parameters.MATRIX_ASYMMETRICITY = s.asymmetric;
  SolvePlan plan = controller::planSolvePhase(conditions);
  config::resetConditions();
  return plan;
}

TEST(SolvePhase, ChainRunsFromFirstSwitchedOnLinkToFirstSwitchedOffOne) {
  // Links run as one unbroken stretch: with modal and response on, velocity off and orders on, the
  // chain stops at velocity and the orders link is left out. The linear solve is expected just
  // where the chain is empty, and an asymmetricity of 3 gives matrix type 1.
  const Case cases[] = {
      {"structural static", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}, true, 0},
      {"asymmetric matrix", {1, 0, 0, 0, 0, 0, 0, 0, 0, 3}, {}, true, 1},
      {"modal and response, velocity off, orders on",
       {2, 0, 0, 0, 1, 1, 0, 1, 0, 0}, {L::MODAL_SOLVE, L::FREQUENCY_RESPONSE}, false, 0},
      {"orders and radiation only", {2, 0, 0, 0, 0, 0, 0, 1, 1, 0},
       {L::CIRCUMFERENTIAL_ORDERS, L::RADIATION}, false, 0},
      {"modal only", {2, 0, 0, 0, 1, 0, 0, 0, 0, 0}, {L::MODAL_SOLVE}, false, 0},
      {"whole chain", {2, 0, 0, 0, 1, 1, 1, 1, 1, 0},
       {L::MODAL_SOLVE, L::FREQUENCY_RESPONSE, L::OUTER_VELOCITY, L::CIRCUMFERENTIAL_ORDERS,
        L::RADIATION},
       false, 0},
      {"switch values other than 0 count as on", {2, 0, 0, 0, 0, 2, -1, 0, 0, 0},
       {L::FREQUENCY_RESPONSE, L::OUTER_VELOCITY}, false, 0},
      {"thermal run ignores vibration switches", {1, 1, 1, 1, 1, 1, 1, 1, 1, 0}, {}, true, 0},
      {"electrostatic run ignores vibration switches", {0, 0, 0, 0, 1, 1, 0, 0, 0, 0}, {}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SolvePlan plan = planFor(c.on);
    EXPECT_EQ(plan.chain, c.chain);
    EXPECT_EQ(plan.linearSolve, c.linearSolve);
    EXPECT_EQ(plan.matrixType, c.matrixType);
    // Holds for the thermal row too, although that row switches on both the nodal mapping and
    // FORCE_MAPPING_ONLY.
    EXPECT_FALSE(plan.endAfterNodalForceMapping);
  }
}

TEST(SolvePhase, ForceMappingsComeFirstAndForceMappingOnlyEndsThePhase) {
  SolvePlan plan = planFor({2, 1, 1, 0, 1, 0, 0, 0, 0, 0});
  EXPECT_TRUE(plan.toothForceMapping);
  EXPECT_TRUE(plan.nodalForceMapping);
  EXPECT_EQ(plan.chain, std::vector<VibrationLink>{L::MODAL_SOLVE});

  plan = planFor({2, 0, 1, 1, 1, 1, 0, 0, 0, 0});
  EXPECT_TRUE(plan.nodalForceMapping);
  EXPECT_TRUE(plan.endAfterNodalForceMapping);
  EXPECT_TRUE(plan.chain.empty());
  // An empty chain would otherwise go with a linear solve, as in the structural static case;
  // ending after the force mapping rules that out.
  EXPECT_FALSE(plan.linearSolve);
  // The switched-on links do not run: each is passed over, the gap after
  // the response's switched-off link included.
  EXPECT_EQ(plan.passedOver, (std::vector<VibrationLink>{L::MODAL_SOLVE, L::FREQUENCY_RESPONSE}));
  // Response, orders and radiation are on, velocity is off. All three are listed as passed over,
  // where a running chain would have stopped at velocity.
  plan = planFor({2, 0, 1, 1, 0, 1, 0, 1, 1, 0});
  EXPECT_TRUE(plan.chain.empty());
  EXPECT_EQ(plan.passedOver, (std::vector<VibrationLink>{L::FREQUENCY_RESPONSE, L::CIRCUMFERENTIAL_ORDERS,
                                                         L::RADIATION}));

  // FORCE_MAPPING_ONLY without the nodal mapping changes nothing.
  plan = planFor({2, 0, 0, 1, 0, 0, 0, 0, 0, 0});
  EXPECT_FALSE(plan.endAfterNodalForceMapping);
  EXPECT_TRUE(plan.linearSolve);
}

}  // namespace
