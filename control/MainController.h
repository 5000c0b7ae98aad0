#pragma once
// One analysis run: the five phases in a fixed order, the mesh they share
// and the two run logs, which stay open for the controller's lifetime in the
// directory where it was constructed.
#include <memory>

#include <string>
#include <vector>

#include "control/RunFingerprint.h"
#include "core/io/Logs.h"
#include "core/mesh/Mesh.h"

namespace controller {

// The mesh file a run reads when its input names none.
inline constexpr char kDefaultMeshFile[] = "pre_geom.neu";

class MainController {
 public:
  MainController();
  ~MainController();
  MainController(const MainController&) = delete;
  MainController& operator=(const MainController&) = delete;

  // Phase 1: enters the input document's directory and reads the input.
  void readInputData();
  // Phase 2: loads and prepares the mesh (control/Preprocess.cpp).
  void preprocess();
  // Phase 3: builds the system matrices.
  void makeSystemMatrices();
  // Phase 4: solves (control/SolvePhase.cpp).
  void solveEquations();
  // Phase 5: post-processes.
  void postprocess();

  // The mesh of the later phases: the defined one from the configuration
  // record, else the one this controller holds.
  fem::Mesh* runMesh() const;

  // The input document's file name in its directory (after phase 1).
  const std::string& inputDocumentName() const;
  // Numbers the unknowns of the run's mesh unless the system build of this
  // run has: a step that reads an earlier solution or mode set needs the
  // numbering, not the system.
  void numberUnknownsOnce();
  // This run's mesh, model and numbering (control/RunFingerprint.h).
  ModelFingerprint runFingerprint() const;
  // Writes the fingerprint of the system this run wrote: its model,
  // numbering and mass matrix kind and the digests of its hand-over files;
  // with the linear solve's settings too where the solves chose its
  // contact springs.
  void vouchForSystem(bool springsChosenBySolves = false) const;
  // A system this run did not build is solved as the whole run solves it:
  // its unknowns are numbered on this run's mesh, which must number them
  // as the build did, so the solve's checks and the modal solve's free
  // rigid motions see the model's unknowns. `what` and `reads` name the
  // step and the files it reads, `asked` the settings that shaped them.
  void numberAsTheSystemOnDisk(const char* what, const std::vector<std::string>& reads,
                               const std::vector<std::string>& asked);
  // Records in the system's fingerprint that the solve's checks of it
  // against its mesh passed.
  void recordSystemChecked() const;

  const char* inputFileName;  // set by the entry point before phase 1
  const char* meshFileName;   // settled by phase 1
  // Where the logs are open: the working directory at construction.
  std::string logDirectory;
  std::unique_ptr<fem::Mesh> mesh;
  bool unknownsNumbered = false;
  // vibration_fingerprint as the run found it, read before the file plan
  // removes it: the reduced forces an earlier run's force mapping handed
  // over are checked and vouched for against it.
  ModelFingerprint earlierChainTables;
  bool earlierChainTablesFound = false;

 private:
  // Declared in this order so the check log opens first and closes last.
  utility::Checker checker;
  utility::Outputter outputter;
  // The mesh file and the document digested once for the whole run.
  ModelDigestsOfRun modelDigests;
  // The numbering's digest once the unknowns are numbered; empty until a
  // fingerprint asks for it.
  mutable std::string numberingDigest;
};

}  // namespace controller
