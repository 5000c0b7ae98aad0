// A link in the middle of the vibration chain reads only the tables the
// links before it write in this run: for every set of switched-on links and
// every table a link reads, a name no earlier link of the run writes is
// refused before anything is removed, and only there.
#include "control/HandOverChecks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FreshConditions.h"
#include "TestSupport.h"
#include "core/config/Conditions.h"
#include "core/io/RunRefusal.h"

namespace {

using HandOverChecks = testsupport::FreshConditions;

config::MOTOR_NVH_INPUT& nvh() { return conditions.motor_nvh_input; }

const char* const kLinks[] = {"STRUCTURAL_MODAL", "MOTOR_NVH_FREQUENCY_RESPONSE", "MOTOR_NVH_OUTER_VELOCITY",
                              "MOTOR_NVH_CIRCUMFERENTIAL_FFT", "MOTOR_NVH_ACOUSTIC_RADIATION"};

// The reason the plan is refused, empty when it is not. No mesh is there,
// so nothing after the chain's own checks is asked.
std::string refusal() {
  try {
    controller::refuseUnrunnablePlan(conditions, "input.json", "ring.orm");
  } catch (const utility::RunRefusal& refused) {
    return refused.what();
  }
  return "";
}

// Switches links on by the bits of mask (bit i: kLinks[i]) in a plane
// structural run that preprocesses and solves.
void switchLinks(int mask) {
  config::resetConditions();
  conditions.ANALYSIS_TYPE = 2;
  conditions.PRE_PROCESSING = 1;
  conditions.SOLVE_EQUATION = 1;
  conditions.structural_input.structural_modal.ENABLED = mask & 1;
  nvh().motor_nvh_frequency_response.ENABLED = (mask >> 1) & 1;
  nvh().motor_nvh_outer_velocity.ENABLED = (mask >> 2) & 1;
  nvh().motor_nvh_circumferential_fft.ENABLED = (mask >> 3) & 1;
  nvh().motor_nvh_acoustic_radiation.ENABLED = (mask >> 4) & 1;
}

// Whether link runs in the middle of the chain of mask: switched on, after
// the first switched-on link, with every link between them on.
bool inTheMiddle(int mask, int link) {
  if (!((mask >> link) & 1)) return false;
  int first = 0;
  while (first < 5 && !((mask >> first) & 1)) ++first;
  for (int between = first; between < link; ++between)
    if (!((mask >> between) & 1)) return false;
  return first < link;
}

// A table a link reads: the link's index, its key, its default name (the
// table of the link that writes it) and the setting.
struct Read {
  int link;
  const char* key;
  const char* table;
  std::function<void(const std::string&)> name;
};

const std::vector<Read>& reads() {
  static const std::vector<Read> all = {
      {1, "MODAL_FREQUENCY_FILE", "modal_frequencies.csv",
       [](const std::string& n) { nvh().motor_nvh_frequency_response.MODAL_FREQUENCY_FILE = n; }},
      {1, "MODAL_MODE_FILE", "modal_modes.csv",
       [](const std::string& n) { nvh().motor_nvh_frequency_response.MODAL_MODE_FILE = n; }},
      {2, "RESPONSE_FILE", "motor_nvh_response_reduced_vectors.csv",
       [](const std::string& n) { nvh().motor_nvh_outer_velocity.RESPONSE_FILE = n; }},
      {3, "OUTER_VELOCITY_FILE", "motor_nvh_outer_velocity.csv",
       [](const std::string& n) { nvh().motor_nvh_circumferential_fft.OUTER_VELOCITY_FILE = n; }},
      {4, "ORDER_SPECTRUM_FILE", "motor_nvh_circumferential_orders.csv",
       [](const std::string& n) { nvh().motor_nvh_acoustic_radiation.ORDER_SPECTRUM_FILE = n; }},
      {4, "OUTER_VELOCITY_FILE", "motor_nvh_outer_velocity.csv",
       [](const std::string& n) { nvh().motor_nvh_acoustic_radiation.OUTER_VELOCITY_FILE = n; }},
  };
  return all;
}

// The link that writes a table of its default name.
int writer(const std::string& table) {
  if (table == "modal_frequencies.csv" || table == "modal_modes.csv") return 0;
  if (table == "motor_nvh_response_reduced_vectors.csv") return 1;
  if (table == "motor_nvh_outer_velocity.csv") return 2;
  return 3;
}

TEST_F(HandOverChecks, ALinkInTheMiddleOfTheChainReadsNoTableOfAnotherName) {
  testsupport::ScratchDir dir;
  for (int mask = 0; mask < 32; ++mask) {
    switchLinks(mask);
    EXPECT_EQ(refusal(), "") << mask;
    int first = 0;
    while (first < 5 && !((mask >> first) & 1)) ++first;
    for (const Read& renamed : reads()) {
      switchLinks(mask);
      renamed.name("other.csv");
      // The first read, in chain order, of a link in the middle that is
      // neither written by a link before it in the chain nor read by the
      // chain's first link.
      std::string expected;
      for (const Read& read : reads()) {
        if (!inTheMiddle(mask, read.link)) continue;
        const bool isRenamed = &read == &renamed;
        bool handed = !isRenamed && writer(read.table) >= first;
        for (const Read& firstRead : reads())
          handed = handed || (firstRead.link == first && &firstRead != &renamed &&
                              std::string(firstRead.table) == (isRenamed ? "other.csv" : read.table));
        if (handed) continue;
        const std::string link = kLinks[read.link];
        expected = link + ": " + read.key + " \"" + (isRenamed ? "other.csv" : read.table) +
                   "\" is no table of this run: in the middle of the chain a link reads the tables the links before "
                   "it write in this run, and none of them writes it; name the table of the link before it, or "
                   "start the chain at " + link + " to read an earlier run's";
        break;
      }
      EXPECT_EQ(refusal(), expected) << mask << " " << kLinks[renamed.link] << " " << renamed.key;
    }
  }
}

TEST_F(HandOverChecks, ALinkInTheMiddleOfTheChainReadsNoOutputSwitchedOffBeforeIt) {
  testsupport::ScratchDir dir;
  const std::string middle = " is no table of this run: ";
  for (int mask = 0; mask < 32; ++mask) {
    switchLinks(mask);
    nvh().motor_nvh_frequency_response.WRITE_REDUCED_RESPONSE = 0;
    EXPECT_EQ(refusal(), inTheMiddle(mask, 2) ? "MOTOR_NVH_OUTER_VELOCITY: RESPONSE_FILE "
                                                "\"motor_nvh_response_reduced_vectors.csv\"" + middle +
                                                    "MOTOR_NVH_FREQUENCY_RESPONSE writes it only with "
                                                    "WRITE_REDUCED_RESPONSE 1, and in the middle of the chain a "
                                                    "link reads the tables the links before it write in this run; "
                                                    "turn on WRITE_REDUCED_RESPONSE"
                                              : "")
        << mask;
    switchLinks(mask);
    nvh().motor_nvh_circumferential_fft.WRITE_EXPANDED_OUTER_VELOCITY = 0;
    nvh().motor_nvh_acoustic_radiation.OUTER_VELOCITY_FILE = "./motor_nvh_outer_velocity_expanded.csv";
    // In the middle of the chain the orders run before the radiation: their
    // switched-off output is named.
    const bool afterOrders = inTheMiddle(mask, 4);
    const std::string radiation =
        "MOTOR_NVH_ACOUSTIC_RADIATION: OUTER_VELOCITY_FILE \"./motor_nvh_outer_velocity_expanded.csv\"" + middle;
    EXPECT_EQ(refusal(), afterOrders ? radiation + "MOTOR_NVH_CIRCUMFERENTIAL_FFT writes it only with "
                                                   "WRITE_EXPANDED_OUTER_VELOCITY 1, and in the middle of the chain a "
                                                   "link reads the tables the links before it write in this run; "
                                                   "turn on WRITE_EXPANDED_OUTER_VELOCITY"
                                     : "")
        << mask;
  }
}

}  // namespace
