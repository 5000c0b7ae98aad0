// The files the switched-on steps of a run write are removed before its
// first phase after the input; switched-off steps keep theirs, and a file a
// step reads before the run writes it stays, as do the input and the mesh
// whatever their names.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "FreshConditions.h"
#include "TestSupport.h"
#include "control/PhaseOutputFiles.h"
#include "core/config/Conditions.h"
#include "core/io/RunFailure.h"
#include "core/io/StepFileTable.h"

namespace {

using PhaseOutputFiles = testsupport::FreshConditions;

// Each name in the list belongs to one step, so what survives shows which switches were honoured.
// PRE_PROCESSING is 0, so element_h_matrices and mesh.vtk stay, and SOLVE_EQUATION is 2, which
// does not count as on, so solution stays too. The build and the postprocess are 1 and lose
// theirs.
TEST_F(PhaseOutputFiles, OnlyTheSwitchedOnPhasesLoseTheirFiles) {
  testsupport::ScratchDir dir;
  config::Conditions& record = conditions;
  record.PRE_PROCESSING = 0;
  record.MAKE_SYSTEM_MATRICES = 1;
  record.SOLVE_EQUATION = 2;  // only 1 switches a phase on
  record.POST_PROCESSING = 1;
  const char* const files[] = {"element_h_matrices", "system_matrices", "solution", "thermal_result.vtk",
                               "thermal_global_heat_balance.csv", "mesh.vtk"};
  for (const char* name : files) testsupport::writeFile(name, "old");
  // The empty list says the run has no input or mesh path to protect, so the switches alone decide
  // here.
  controller::removeEarlierResults(record, {});
  for (const char* name : {"element_h_matrices", "solution", "mesh.vtk"})
    EXPECT_TRUE(testsupport::fileExists(name)) << name;
  for (const char* name : {"system_matrices", "thermal_result.vtk", "thermal_global_heat_balance.csv"})
    EXPECT_FALSE(testsupport::fileExists(name)) << name;
}

// No switch is set here, so the test leans on preprocessing being on in fresh conditions. That
// boundary_faces.csv disappears proves the step's files were up for removal, and mesh.vtk, which
// the same step writes, then stays only because it was passed as an input.
TEST_F(PhaseOutputFiles, TheInputAndTheMeshAreKept) {
  testsupport::ScratchDir dir;
  config::Conditions& record = conditions;
  testsupport::writeFile("mesh.vtk", "a mesh given as input");
  testsupport::writeFile("boundary_faces.csv", "old");
  // The input is spelt "./mesh.vtk" while the step's file is called "mesh.vtk", so the two must be
  // matched as paths and not as plain strings. The nullptr entry stands for a path that is not set
  // and has to be passed over.
  controller::removeEarlierResults(record, {"./mesh.vtk", nullptr});
  EXPECT_TRUE(testsupport::fileExists("mesh.vtk"));
  EXPECT_FALSE(testsupport::fileExists("boundary_faces.csv"));
}

TEST_F(PhaseOutputFiles, AFileThatCannotBeRemovedEndsTheRun) {
  testsupport::ScratchDir dir;
  config::Conditions& record = conditions;
  // A directory takes the place of the solve's solution.mm. It holds x because C's remove deletes
  // an empty directory on POSIX systems, and then nothing would fail. The ASSERT stops the test if
  // the setup itself did not work.
  ASSERT_EQ(system("mkdir -p solution.mm/x"), 0);
  EXPECT_THROW(controller::removeEarlierResults(record, {}), utility::RunFailure);
}

// The removal can only cover files the step table names, so a step with an empty list would leave
// its old results in place without any error.
TEST_F(PhaseOutputFiles, EveryStepNamesItsFiles) {
  for (const char* step : {io::kPreprocessingStep, io::kSystemBuildStep, io::kLinearSolveStep, io::kModalSolveStep,
                           io::kPostprocessingStep})
    EXPECT_FALSE(io::filesWrittenBy(step).empty()) << step;
  const std::vector<const io::StepFile*> solve = io::filesWrittenBy(io::kLinearSolveStep);
  // This has to be an ASSERT: the next two lines index the list and would read past its end if it
  // were shorter.
  ASSERT_GE(solve.size(), 2u);
  EXPECT_STREQ(solve[0]->file, "solution");
  EXPECT_STREQ(solve[1]->file, "solution.mm");
  // A modal run that fails before its solve must not leave an earlier run's
  // modes looking current: the mode table and shapes are its files.
  std::set<std::string> modal;
  // The names are gathered as std::string so that count() compares their text; a set of the
  // table's char pointers would compare addresses.
  for (const io::StepFile* file : io::filesWrittenBy(io::kModalSolveStep)) modal.insert(file->file);
  for (const char* file : {"modal_frequencies.csv", "modal_modes.csv", "modal_modes.vtk", "modal_modes.neu",
                           "modal_modes_cyclic_full.vtk", "modal_cyclic_full_expansion.csv"})
    EXPECT_EQ(modal.count(file), 1u) << file;
}

// Which earlier files a run keeps, by what its steps read and write.
TEST_F(PhaseOutputFiles, ARunKeepsWhatItsStepsReadAndDoNotWrite) {
  // A case's removed set is drawn from these names only, so a new name added here must also be
  // added to each case whose run removes it.
  const char* const files[] = {"modal_frequencies.csv", "modal_modes.csv", "modal_modes.vtk", "system_matrices",
                               "solution", "structural_displacement.vtk", "displacement.orm", "thermal_result.vtk",
                               "mass_matrix"};
  struct Case {
    const char* what;
    // The rows below fill these by position: 2, 0, 1, 0, 0, 1 is a structural run with modal off,
    // response on, both force switches off and postprocessing on.
    int analysisType, modal, response, nodalForces, mappingOnly, post;
    const char* forceFile;
    std::set<std::string> removed;
  };
  // Each case lists system_matrices and mass_matrix because the build switch is left at its
  // default. The thermal case turns modal and response on as well, yet keeps the modal files and
  // loses solution, which shows that those switches count only when the analysis type is 2.
  const Case cases[] = {
      {"a chain started at the frequency response reads the earlier modes", 2, 0, 1, 0, 0, 0, "",
       {"system_matrices", "mass_matrix"}},
      {"and its postprocess reads the earlier solution", 2, 0, 1, 0, 0, 1, "",
       {"system_matrices", "mass_matrix", "structural_displacement.vtk", "displacement.orm", "thermal_result.vtk"}},
      {"a modal run writes its modes and no field results", 2, 1, 0, 0, 0, 1, "",
       {"modal_frequencies.csv", "modal_modes.csv", "modal_modes.vtk", "system_matrices", "mass_matrix"}},
      {"a static run writes its solution and field results", 2, 0, 0, 0, 0, 1, "",
       {"system_matrices", "mass_matrix", "solution", "structural_displacement.vtk", "displacement.orm",
        "thermal_result.vtk"}},
      {"a force file named like a result is read before it is written", 2, 0, 0, 1, 0, 1, "./displacement.orm",
       {"system_matrices", "mass_matrix", "solution", "structural_displacement.vtk", "thermal_result.vtk"}},
      {"a run that only maps forces solves nothing", 2, 1, 1, 1, 1, 0, "forces.orm",
       {"system_matrices", "mass_matrix"}},
      {"a thermal run", 1, 1, 1, 0, 0, 1, "",
       {"system_matrices", "mass_matrix", "solution", "structural_displacement.vtk", "displacement.orm",
        "thermal_result.vtk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The directory and the conditions are made anew for each case, so neither files nor switches
    // from one case can decide the next.
    testsupport::ScratchDir dir;
    config::resetConditions();
    config::Conditions& record = conditions;
    record.ANALYSIS_TYPE = c.analysisType;
    record.POST_PROCESSING = c.post;
    record.structural_input.structural_modal.ENABLED = c.modal;
    auto& nvh = record.motor_nvh_input;
    nvh.motor_nvh_frequency_response.ENABLED = c.response;
    nvh.motor_nvh_nodal_force.ENABLED = c.nodalForces;
    nvh.motor_nvh_nodal_force.FORCE_MAPPING_ONLY = c.mappingOnly;
    nvh.motor_nvh_nodal_force.FORCE_FILE = c.forceFile;
    for (const char* name : files) testsupport::writeFile(name, "old");
    controller::removeEarlierResults(record, {});
    // Comparing the two truth values checks both directions at once: a listed file that survives
    // fails, and so does an unlisted file that has gone.
    for (const char* name : files) EXPECT_EQ(testsupport::fileExists(name), c.removed.count(name) == 0) << name;
  }
}

// The files a run removes, written out here rather than taken from the plan
// the code under test makes: each switched-on step's results, in run order,
// less what a step reads before a step writes it.
TEST_F(PhaseOutputFiles, EachRunRemovesTheResultsItsStepsWrite) {
  struct Case {
    const char* what;
    // Rows are filled by position, and the order differs from the Case of the test above:
    // nodalForces comes before response here. Swapping two of these ints still compiles and
    // silently tests another run.
    int analysisType, pre, make, solve, post;
    int modal, nodalForces, response, writeResponse, outerVelocity, orders, radiation;
    // A vector and not a set, so the order of the names and any repeated name are part of what is
    // compared.
    std::vector<std::string> removed;
  };
  // The last two rows differ in writeResponse among others: with 0,
  // motor_nvh_response_reduced_vectors.csv drops out of the list while the other response files
  // stay in it. The whole chain has postprocessing on, but with modal on as well no field result
  // such as structural_displacement.vtk is listed.
  const Case cases[] = {
      {"a thermal solve alone", 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,
       {"solution", "solution.mm", "checkCoeff.dat", "solution_fingerprint"}},
      {"a system build alone", 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0,
       {"system_matrices", "load_vector", "matrix.mm", "RHS.mm", "mass_matrix", "thermal_matrix_diagnostics.csv",
        "thermal_coupled_dense_row_sums.csv", "thermal_gap_coupling_assembly.csv",
        "thermal_gap_coupling_summary.csv", "thermal_interface_resistance_node_pairs.csv",
        "thermal_interface_resistance_node_splits.csv", "thermal_interface_resistance_summary.csv",
        "contact_penalty_assembly.csv", "system_fingerprint"}},
      {"a preprocessing alone", 2, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
       {"element_h_matrices", "element_rhs_structural", "boundary_faces.csv", "boundary_faces.vtk", "mesh.vtk", "post_geom.neu",
        "post_geom.orm", "thermal_volume_heat_sources.csv", "structural_cyclic_sector_constraints.csv",
        "structural_radial_support_constraints.csv"}},
      {"the whole vibration chain", 2, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1,
       {"motor_nvh_nodal_force_summary.csv", "motor_nvh_nodal_force_nodes.csv",
        "motor_nvh_nodal_force_reduced_vectors.csv", "modal_frequencies.csv", "modal_modes.csv",
        "modal_modes.vtk", "modal_modes.neu", "modal_modes_cyclic_full.vtk", "modal_cyclic_full_expansion.csv",
        "modal_fingerprint", "motor_nvh_frequency_response_summary.csv", "motor_nvh_modal_participation.csv",
        "motor_nvh_response_reduced_vectors.csv", "vibration_fingerprint", "motor_nvh_outer_velocity.csv",
        "motor_nvh_outer_velocity_summary.csv", "motor_nvh_circumferential_orders.csv",
        "motor_nvh_circumferential_order_summary.csv", "motor_nvh_outer_velocity_expanded.csv",
        "motor_nvh_acoustic_radiation_summary.csv", "motor_nvh_acoustic_order_contributions.csv",
        "motor_nvh_acoustic_radiation_peaks.csv", "motor_nvh_acoustic_radiation_warning.txt"}},
      {"a chain from the response that writes no response vectors keeps the earlier ones", 2, 0, 0, 1, 0, 0, 0, 1,
       0, 1, 0, 0,
       {"motor_nvh_frequency_response_summary.csv", "motor_nvh_modal_participation.csv", "vibration_fingerprint",
        "motor_nvh_outer_velocity.csv", "motor_nvh_outer_velocity_summary.csv"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    config::resetConditions();
    config::Conditions& record = conditions;
    record.ANALYSIS_TYPE = c.analysisType;
    record.PRE_PROCESSING = c.pre;
    record.MAKE_SYSTEM_MATRICES = c.make;
    record.SOLVE_EQUATION = c.solve;
    record.POST_PROCESSING = c.post;
    record.structural_input.structural_modal.ENABLED = c.modal;
    auto& nvh = record.motor_nvh_input;
    nvh.motor_nvh_nodal_force.ENABLED = c.nodalForces;
    nvh.motor_nvh_nodal_force.FORCE_FILE = "forces.orm";
    nvh.motor_nvh_frequency_response.ENABLED = c.response;
    nvh.motor_nvh_frequency_response.WRITE_REDUCED_RESPONSE = c.writeResponse;
    nvh.motor_nvh_outer_velocity.ENABLED = c.outerVelocity;
    nvh.motor_nvh_circumferential_fft.ENABLED = c.orders;
    nvh.motor_nvh_acoustic_radiation.ENABLED = c.radiation;
    // No file is created in this test, yet full lists are expected: earlierResults answers from
    // the conditions and not from what is on disk. removeEarlierResults, used in the tests above,
    // is the call that deletes.
    EXPECT_EQ(controller::earlierResults(record, {"forces.orm"}), c.removed);
  }
}

// Over every combination of switches: a removed file is one a switched-on
// step writes, and no switched-on step reads it before a step writes it.
TEST_F(PhaseOutputFiles, NoRunRemovesAFileOneOfItsStepsReads) {
  config::Conditions& record = conditions;
  auto& nvh = record.motor_nvh_input;
  // Pointers into the live conditions let a bit pattern set the switches: bit i drives entry i, so
  // bits = 5 turns on PRE_PROCESSING and SOLVE_EQUATION alone. The failure messages print bits,
  // which can be decoded with this order.
  int* const switches[] = {&record.PRE_PROCESSING,
                           &record.MAKE_SYSTEM_MATRICES,
                           &record.SOLVE_EQUATION,
                           &record.POST_PROCESSING,
                           &record.structural_input.structural_modal.ENABLED,
                           &nvh.tooth_force_mapping.ENABLED,
                           &nvh.motor_nvh_nodal_force.ENABLED,
                           &nvh.motor_nvh_nodal_force.FORCE_MAPPING_ONLY,
                           &nvh.motor_nvh_frequency_response.ENABLED,
                           &nvh.motor_nvh_outer_velocity.ENABLED,
                           &nvh.motor_nvh_circumferential_fft.ENABLED,
                           &nvh.motor_nvh_acoustic_radiation.ENABLED};
  const int n = sizeof switches / sizeof switches[0];
  // Both force files carry the names of results, so the sweep also covers runs in which a step
  // reads a file that a later step would write.
  nvh.tooth_force_mapping.FORCE_FILE = "solution.mm";  // an input named like a result
  nvh.motor_nvh_nodal_force.FORCE_FILE = "displacement.orm";
  int runsChecked = 0;
  for (int type = 0; type <= 2; ++type) {
    record.ANALYSIS_TYPE = type;
    for (int bits = 0; bits < (1 << n); ++bits) {
      // Every switch is written in each round, so no reset is needed between rounds; a reset would
      // also wipe the two force file names set above.
      for (int i = 0; i < n; ++i) *switches[i] = (bits >> i) & 1;
      const std::vector<std::string> removed = controller::earlierResults(record, {});
      std::set<std::string> written, inputs;
      // The steps must come in run order, since what counts as an input depends on what was
      // written before. Reads are looked at before the step's own writes are added, so a file that
      // a step both reads and writes counts as an input.
      for (const controller::StepFiles& step : controller::switchedOnSteps(record)) {
        for (const std::string& file : step.reads)
          if (!written.count(file)) inputs.insert(file);
        written.insert(step.writes.begin(), step.writes.end());
      }
      for (const std::string& file : removed) {
        // ASSERT ends the test at the first wrong file; with thousands of runs an EXPECT could
        // repeat the same fault for each of them.
        ASSERT_TRUE(written.count(file)) << file << " type " << type << " switches " << bits;
        ASSERT_FALSE(inputs.count(file)) << file << " type " << type << " switches " << bits;
      }
      // The same from the switches alone, for the files runs hand on.
      const bool structural = type == 2, solve = record.SOLVE_EQUATION == 1;
      const bool modal = record.structural_input.structural_modal.ENABLED != 0;
      // FORCE_MAPPING_ONLY has an effect only while the nodal force step itself is on, so both are
      // needed.
      const bool mappingOnly = nvh.motor_nvh_nodal_force.ENABLED != 0 && nvh.motor_nvh_nodal_force.FORCE_MAPPING_ONLY != 0;
      const bool anyLink = modal || nvh.motor_nvh_frequency_response.ENABLED != 0 ||
                           nvh.motor_nvh_outer_velocity.ENABLED != 0 ||
                           nvh.motor_nvh_circumferential_fft.ENABLED != 0 ||
                           nvh.motor_nvh_acoustic_radiation.ENABLED != 0;
      auto isRemoved = [&](const char* name) { return std::find(removed.begin(), removed.end(), name) != removed.end(); };
      EXPECT_EQ(isRemoved("modal_frequencies.csv"), solve && structural && modal && !mappingOnly) << bits;
      EXPECT_EQ(isRemoved("modal_modes.csv"), isRemoved("modal_frequencies.csv")) << bits;
      // A structural run with any chain link on, or one that only maps forces, keeps the earlier
      // solution. With type 2 and only SOLVE_EQUATION on it is removed; turning the frequency
      // response on as well keeps it.
      EXPECT_EQ(isRemoved("solution"), solve && !(structural && (anyLink || mappingOnly))) << bits;
      // Only one direction is checked: while the nodal force step reads displacement.orm as its
      // force file, the file must not be removed. Other runs may go either way here.
      EXPECT_FALSE(isRemoved("displacement.orm") && structural && solve && nvh.motor_nvh_nodal_force.ENABLED != 0)
          << bits;
      EXPECT_FALSE(isRemoved("solution.mm") && structural && solve && nvh.tooth_force_mapping.ENABLED != 0) << bits;
      // The solve switch plays no part: postprocessing alone decides, except that a structural
      // modal run writes no field results and so keeps the earlier ones.
      EXPECT_EQ(isRemoved("structural_displacement.vtk"), record.POST_PROCESSING == 1 && !(structural && modal))
          << bits;
      ++runsChecked;
    }
  }
  // Guards against loops that cover less than intended: 12 switches give 4096 patterns, and with
  // three analysis types that makes 12288 runs.
  EXPECT_EQ(runsChecked, 3 << n);
}

}  // namespace
