// The run's own names never clash, whatever steps its switches turn on; a
// name the document gives clashes when the run would write a file it takes
// from outside or two outputs would share it, however it is spelled; a file
// one step writes and a later one reads is handed over, no clash.
#include "control/RunFileRoles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "FreshConditions.h"
#include "TestSupport.h"
#include "core/config/Conditions.h"
#include "core/io/RunRefusal.h"

namespace {

using RunFileRoles = testsupport::FreshConditions;

const controller::RunFileNames kNames{"input.json", "ring.orm", ""};

// The reason the run is refused, empty when it is not.
std::string refusal(const controller::RunFileNames& names = kNames) {
  try {
    controller::refuseSharedRunFiles(conditions, names);
  } catch (const utility::RunRefusal& refused) {
    return refused.what();
  }
  return "";
}

config::MOTOR_NVH_INPUT& nvh() { return conditions.motor_nvh_input; }

TEST_F(RunFileRoles, NoCombinationOfStepsMakesTheRunsOwnNamesClash) {
  testsupport::ScratchDir dir;
  // Every set of phases with no link and with every link; every set of
  // links, with and without their optional files, with every phase.
  for (int analysis = 0; analysis <= 2; ++analysis)
    for (int phases = 0; phases < 16; ++phases)
      for (int links = 0; links < 256; ++links)
        for (int options = 0; options < 2; ++options) {
          const bool everyLink = links == 0 || links == 127;
          if ((analysis != 2 && (links != 0 || options != 0)) || (phases != 15 && !everyLink)) continue;
          config::resetConditions();
          conditions.ANALYSIS_TYPE = analysis;
          conditions.PRE_PROCESSING = phases & 1;
          conditions.MAKE_SYSTEM_MATRICES = (phases >> 1) & 1;
          conditions.SOLVE_EQUATION = (phases >> 2) & 1;
          conditions.POST_PROCESSING = (phases >> 3) & 1;
          conditions.structural_input.structural_modal.ENABLED = links & 1;
          nvh().motor_nvh_frequency_response.ENABLED = (links >> 1) & 1;
          nvh().motor_nvh_outer_velocity.ENABLED = (links >> 2) & 1;
          nvh().motor_nvh_circumferential_fft.ENABLED = (links >> 3) & 1;
          nvh().motor_nvh_acoustic_radiation.ENABLED = (links >> 4) & 1;
          nvh().motor_nvh_nodal_force.ENABLED = (links >> 5) & 1;
          nvh().motor_nvh_nodal_force.FORCE_FILE = "forces.orm";
          nvh().tooth_force_mapping.ENABLED = (links >> 6) & 1;
          nvh().tooth_force_mapping.FORCE_FILE = "teeth.csv";
          nvh().motor_nvh_nodal_force.FORCE_MAPPING_ONLY = (links >> 7) & 1;
          nvh().motor_nvh_nodal_force.TIME_FFT = options;
          nvh().motor_nvh_nodal_force.FORCE_CIRCUMFERENTIAL_ORDER = options;
          nvh().motor_nvh_frequency_response.WRITE_REDUCED_RESPONSE = options;
          nvh().motor_nvh_circumferential_fft.WRITE_EXPANDED_OUTER_VELOCITY = options;
          ASSERT_EQ(refusal(), "") << analysis << " " << phases << " " << links << " " << options;
        }
}

// The whole vibration chain of a plane structural run.
void wholeChain() {
  conditions.ANALYSIS_TYPE = 2;
  conditions.structural_input.structural_modal.ENABLED = 1;
  nvh().motor_nvh_nodal_force.ENABLED = 1;
  nvh().motor_nvh_nodal_force.FORCE_FILE = "forces.orm";
  nvh().motor_nvh_frequency_response.ENABLED = 1;
  nvh().motor_nvh_outer_velocity.ENABLED = 1;
  nvh().motor_nvh_circumferential_fft.ENABLED = 1;
  nvh().motor_nvh_acoustic_radiation.ENABLED = 1;
}

TEST_F(RunFileRoles, ANameIsTheFileItStandsFor) {
  testsupport::ScratchDir dir;
  testsupport::writeFile("ring.orm", "the mesh\n");
  ASSERT_EQ(mkdir("sub", 0700), 0);
  ASSERT_EQ(symlink("sub", "via"), 0);
  const std::string here = dir.dir();
  struct Case {
    const char* what;
    std::function<void()> set;
    std::string reason;  // empty: no clash
    std::string logDirectory = "";
  };
  const std::string writes = ", which this run writes: ";
  const std::string never = "a run never writes over or removes a file it reads; give one of them another name";
  const std::string shared = "one file cannot hold two of a run's outputs; give one of them another name";
  const Case cases[] = {
      {"the mesh by an absolute path",
       [&] { nvh().motor_nvh_circumferential_fft.EXPANDED_OUTER_VELOCITY_FILE = here + "/ring.orm"; },
       "ERROR: the file \"ring.orm\" is both the mesh file, which this run reads, and (named \"" + here +
           "/ring.orm\") EXPANDED_OUTER_VELOCITY_FILE of MOTOR_NVH_CIRCUMFERENTIAL_FFT" + writes + never},
      {"a file not yet there, through a linked directory",
       [&] {
         nvh().motor_nvh_circumferential_fft.EXPANDED_OUTER_VELOCITY_FILE = "via/../via/x.csv";
         nvh().motor_nvh_acoustic_radiation.ENABLED = 0;
         nvh().motor_nvh_circumferential_fft.OUTER_VELOCITY_FILE = "sub/x.csv";
       },
       // The orders read it before the run writes it: an earlier run's file.
       "ERROR: the file \"sub/x.csv\" is both OUTER_VELOCITY_FILE of MOTOR_NVH_CIRCUMFERENTIAL_FFT, which this "
       "run reads, and (named \"via/../via/x.csv\") EXPANDED_OUTER_VELOCITY_FILE of MOTOR_NVH_CIRCUMFERENTIAL_FFT" +
           writes + never},
      {"a step reading what it writes itself",
       [&] { nvh().motor_nvh_outer_velocity.RESPONSE_FILE = "motor_nvh_outer_velocity_summary.csv"; },
       "ERROR: the file \"motor_nvh_outer_velocity_summary.csv\" is both RESPONSE_FILE of MOTOR_NVH_OUTER_VELOCITY, "
       "which this run reads, and a result of MOTOR_NVH_OUTER_VELOCITY" + writes + never},
      {"an output over the log in another directory",
       [&] { nvh().motor_nvh_circumferential_fft.EXPANDED_OUTER_VELOCITY_FILE = "sub/check"; },
       "ERROR: the file \"" + here + "/sub/check\" is both the run's log and (named \"sub/check\") "
       "EXPANDED_OUTER_VELOCITY_FILE of MOTOR_NVH_CIRCUMFERENTIAL_FFT" + writes + shared,
       here + "/sub"},
      // The log is the run's own, but no step's table to hand on.
      {"a table read from the log",
       [&] {
         conditions.structural_input.structural_modal.ENABLED = 0;
         nvh().motor_nvh_frequency_response.ENABLED = 0;
         nvh().motor_nvh_outer_velocity.RESPONSE_FILE = "check";
       },
       "ERROR: the file \"check\" is both RESPONSE_FILE of MOTOR_NVH_OUTER_VELOCITY, which this run reads, and the "
       "run's log" + writes + never},
      {"an output over a fingerprint of the run",
       [&] { nvh().motor_nvh_circumferential_fft.EXPANDED_OUTER_VELOCITY_FILE = "modal_fingerprint"; },
       "ERROR: the file \"modal_fingerprint\" is both a result of STRUCTURAL_MODAL and EXPANDED_OUTER_VELOCITY_FILE "
       "of MOTOR_NVH_CIRCUMFERENTIAL_FFT" + writes + shared},
      // Written by the outer velocity, then read by the orders: handed over.
      {"a table handed from link to link",
       [&] { nvh().motor_nvh_circumferential_fft.OUTER_VELOCITY_FILE = "./motor_nvh_outer_velocity.csv"; }, ""},
      // An earlier run's table, read twice.
      {"one table read by two keys",
       [&] {
         conditions.structural_input.structural_modal.ENABLED = 0;
         nvh().motor_nvh_frequency_response.MODAL_MODE_FILE = "modal_frequencies.csv";
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    config::resetConditions();
    wholeChain();
    c.set();
    controller::RunFileNames names = kNames;
    names.logDirectory = c.logDirectory;
    EXPECT_EQ(refusal(names), c.reason);
  }
}

}  // namespace
