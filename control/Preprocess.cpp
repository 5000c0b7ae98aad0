// Phase 2: load the mesh and prepare everything that depends only on the
// mesh and the input. Each step is one function, named by its comment and
// called in order by MainController::preprocess below; a fatal condition
// refuses the run with the mesh error code and its reason.
#include <cstdio>
#include <vector>

#include "control/BdfImportStep.h"
#include "control/BoundaryFaceReport.h"
#include "control/CyclicSectorRefusals.h"
#include "control/MainController.h"
#include "control/MeshShapeChecks.h"
#include "control/MeshSourceRefusals.h"
#include "control/ModelChecks.h"
#include "control/PostMeshExport.h"
#include "control/PreprocessSteps.h"
#include "core/mesh/BoundaryFace.h"
#include "core/mesh/InsideOutElements.h"
#include "core/config/Conditions.h"
#include "core/elements/ElementType.h"
#include "core/io/Error.h"
#include "core/io/File.h"
#include "core/io/Logs.h"
#include "core/io/RunFailure.h"
#include "core/io/RunRefusal.h"
#include "core/io/StepFileTable.h"
#include "core/io/Warning.h"
#include "core/io/WrittenFile.h"
#include "core/mesh/SecondOrderMeshConverter.h"
#include "core/elements/SurfaceElementType.h"
#include "formats/FEMAPMeshReader.h"
#include "formats/FEMAPMeshWriter.h"
#include "formats/NASTRANMeshReader.h"
#include "formats/ORMELMeshReader.h"
#include "formats/VtkUnstructuredGridWriter.h"

namespace controller {

namespace {

bool is2DStructural() {
  return conditions.ANALYSIS_TYPE == 2 && conditions.structural_input.structural_2d.ENABLED != 0;
}

bool bulkDataImport() {
  return conditions.INPUT_MESH_FILE == io::NASTRAN && conditions.bdf_import_input.enabled != 0;
}

// Create the mesh reader: the reader of the mesh type; none for a bulk-data
// import, whose importer reads the file itself. Any other type ends the run,
// and so does a mesh file that cannot be opened, each with its reason.
std::unique_ptr<io::MeshReader> createReader(io::File* meshFile, const char* path) {
  const io::file_type type = conditions.INPUT_MESH_FILE;
  if (type != io::ORMEL && type != io::FEMAP && type != io::NASTRAN) refuseMeshFormat(type);
  requireReadableMeshFile(path, !conditions.MESH_FILE.empty() && conditions.MESH_FILE == path);
  std::unique_ptr<io::MeshReader> reader;
  switch (type) {
    case io::ORMEL:
      reader = std::make_unique<io::ORMELMeshReader>(meshFile);
      break;
    case io::FEMAP:
      reader = std::make_unique<io::FEMAPMeshReader>(meshFile);
      break;
    case io::NASTRAN:
      if (!bulkDataImport()) reader = std::make_unique<io::NASTRANMeshReader>(meshFile);
      break;
    default:
      break;  // refused above
  }
  utility::Checker::printCheck("preprocess: reader created\n");
  return reader;
}

// Build the element-type catalogue (surface types for a 2D structural
// model), once per process.
void initializeElementTypes() {
  if (is2DStructural()) {
    utility::Checker::printCheck("preprocess: initialize 2D surface element types\n");
    fem::SurfaceElementType::initializeElementType();
  } else {
    utility::Checker::printCheck("preprocess: initialize standard element types\n");
    fem::ElementType::initializeElementType();
  }
  utility::Checker::printCheck("preprocess: element type initialization completed\n");
}

// Load the mesh, or import it from bulk data, and refuse an empty one; the
// reader is released right after loading.
void loadMesh(MainController& controller, std::unique_ptr<io::MeshReader> reader) {
  utility::Checker::printCheck("preprocess: loadMesh start\n");
  if (bulkDataImport()) {
    importBdfThermalMesh(controller.meshFileName, controller.mesh);
  } else {
    controller.mesh = reader->loadMesh();
    if (!controller.mesh) refuseEmptyMesh(*reader, conditions.INPUT_MESH_FILE, controller.meshFileName);
    reader.reset();
  }
  utility::Checker::printCheck("preprocess: loadMesh completed\n");
  utility::Checker::printCheck("preprocess: mesh is valid\n");
}

// Convert to second order when the input asks for it (ELEMENT_ORDER 2).
void convertToSecondOrder(fem::Mesh* mesh) {
  if (conditions.ELEMENT_ORDER != 2) return;
  utility::Checker::printCheck("preprocess: second-order mesh conversion start\n");
  fem::SecondOrderMeshConverter::convert(mesh);
  utility::Checker::printCheck("preprocess: second-order mesh conversion completed\n");
}

// An element numbered inside out names the same body as its mirror
// numbering: renumbered before its faces are matched against its
// neighbours', so every face, volume and report is the body's.
void renumberInsideOutElements(fem::Mesh* mesh, fem::VolumeJacobianVerdicts& verdicts) {
  const int renumbered = fem::renumberInsideOutElements(*mesh, &verdicts);
  if (renumbered > 0)
    utility::Checker::printCheck(
        "preprocess: %d volume elements numbered inside out (det J < 0 at every Gauss point) are renumbered as "
        "their mirror images\n",
        renumbered);
}

// Define the mesh: bind materials, classify nodes and faces, set the
// potential sources.
void defineMesh(fem::Mesh* mesh) {
  utility::Checker::printCheck("preprocess: defineMesh start\n");
  mesh->defineMesh();
  utility::Checker::printCheck("defineMesh completed.\n");
}

// Check the imported volumes: after a bulk-data import every volume element
// needs a positive volume. The volumes come from the element matrices, so
// there is nothing to check when those were not computed.
void checkImportedVolumes(fem::Mesh* mesh, bool volumesComputed) {
  if (!volumesComputed || conditions.bdf_import_input.enabled == 0 || !mesh->elementSet) return;
  for (const fem::VolumeElement& element : mesh->elementSet->volumeElements) {
    if (element.volume > 0.0) continue;
    char text[160];
    std::snprintf(text, sizeof text, "BDF thermal import failed: element %d has non-positive volume %.15e",
                  element.id, element.volume);
    utility::refuse(utility::Error::MESH_ERROR, text);
  }
}

// Write the boundary-face reports and the mesh as VTK: a report its writer
// declines (a node it cannot place, a cell type VTK cannot hold) does not end
// the run; one that cannot be written does, like every other file of the run.
void writeBoundaryFaces(fem::Mesh* mesh, const std::vector<fem::BoundaryFace>& faces) {
  io::takeWriteFailure();  // a reason kept from before is not this step's
  std::FILE* csv = io::openWritten(io::kBoundaryFacesTable);
  const int csvError = csv != nullptr ? writeBoundaryFaceLines(csv, faces) : 0;
  utility::requireWritten(io::closeWritten(csv, io::kBoundaryFacesTable, csvError), io::kBoundaryFacesTable);
  // The mesh file's point lines are the boundary face file's: made once,
  // written to both as they are made.
  io::MeshVtkFile meshVtk(io::kMeshVtkFile, mesh, "Velostra mesh");
  const bool facesWritten = fem::writeBoundaryFacesVtk(io::kBoundaryFacesVtkFile, mesh, faces, &meshVtk);
  utility::requireNoWriteFailure(facesWritten, io::kBoundaryFacesVtkFile);
  if (facesWritten)
    utility::Checker::printCheck("Boundary face files written: %d faces\n",
                                 static_cast<int>(faces.size()));
  else
    utility::Checker::printCheck("Boundary face file output skipped or failed.\n");
  const bool meshWritten = meshVtk.write();
  utility::requireNoWriteFailure(meshWritten, io::kMeshVtkFile);
  if (meshWritten)
    utility::Checker::printCheck("VTK mesh file written: mesh.vtk\n");
  else
    utility::Checker::printCheck("VTK mesh file output skipped or failed.\n");
  utility::Checker::printCheck("writeBoundaryFaces completed.\n");
}

// Export the post-processing mesh ("post_geom.neu" or "post_geom.orm").
// Returns whether "post_geom.neu" counts as written.
bool exportPostMesh(PostMeshExport& postMesh, fem::Mesh* mesh) {
  if (!postMesh.hasWriter()) return false;
  if (is2DStructural() && postMesh.type() == io::FEMAP) {
    // Nothing is created and an earlier post_geom.neu stays as it was. The
    // file is promised by POST_DATA_FILE, so unless the modal run writes it
    // as its supplemental mesh, its absence is a warning.
    if (conditions.structural_input.structural_modal.ENABLED != 0)
      utility::Checker::printCheck("post_geom.neu mesh export skipped for structural 2D FEMAP output.\n");
    else
      utility::warn("post_geom.neu mesh export skipped for structural 2D FEMAP output. "
                    "POST_DATA_FILE FEMAP with STRUCTURAL_2D writes no post_geom.neu.");
    postMesh.skip();
    return false;
  }
  utility::requireWritten(postMesh.write(mesh),
                          postMesh.type() == io::FEMAP ? io::kPostMeshFemapFile : io::kPostMeshOrmelFile);
  return postMesh.type() == io::FEMAP;
}

// Write the supplemental modal mesh: modal runs need a FEMAP mesh for their
// mode shapes, written here when the post-processing mesh export wrote no
// FEMAP mesh.
void writeSupplementalModalMesh(fem::Mesh* mesh, bool femapWritten) {
  if (conditions.ANALYSIS_TYPE != 2 || conditions.structural_input.structural_modal.ENABLED == 0 ||
      femapWritten)
    return;
  bool written = false;
  if (mesh != nullptr) {
    io::File file(io::kPostMeshFemapFile, io::File::TEXT_FILE);
    io::FEMAPMeshWriter writer(&file);
    written = writer.writeMesh(mesh);
    written = writer.close() && written;
    utility::requireNoWriteFailure(written, io::kPostMeshFemapFile);
  }
  if (written)
    utility::Checker::printCheck(
        "STRUCTURAL_MODAL: supplemental FEMAP mesh file written: post_geom.neu\n");
  else
    utility::Checker::printCheck("STRUCTURAL_MODAL: supplemental FEMAP mesh file output failed.\n");
}

}  // namespace

void MainController::preprocess() {
  utility::Checker::printCheck("preprocess: enter\n");
  if (meshFileName == nullptr || *meshFileName == '\0')
    utility::refuse(utility::Error::MESH_ERROR, "ERROR: no mesh file is named (MESH_FILE of 10_1_Input_Files is empty)");
  utility::Checker::printCheck("preprocess: mesh file = %s\n", meshFileName);
  io::File meshFile(meshFileName, io::File::TEXT_FILE);
  std::unique_ptr<io::MeshReader> reader = createReader(&meshFile, meshFileName);
  initializeElementTypes();
  loadMesh(*this, std::move(reader));
  fem::Mesh* const loaded = mesh.get();
  convertToSecondOrder(loaded);
  // The elements' verdicts as renumbered: the checks below judge the same
  // elements, which nothing in between moves or renumbers.
  fem::VolumeJacobianVerdicts verdicts;
  renumberInsideOutElements(loaded, verdicts);
  PostMeshExport postMesh(conditions.POST_DATA_FILE);
  defineMesh(loaded);
  warnUnusedNodes(*loaded, meshFileName);
  warnHangingMidsideNodes(*loaded);
  warnCoincidentUnsharedNodes(*loaded);
  warnDuplicateElements(*loaded);
  checkMaterialConstants(*loaded);
  checkSourceValues();
  // An element's own shape first: its faces are judged by its node order.
  checkElementJacobians(*loaded, &verdicts);
  refuseSurfaceLoadsOffTheBody(*loaded);
  warnUnmatchedSources(*loaded);
  const bool volumesComputed = preprocess_steps::calculateElementMatrices(loaded);
  checkImportedVolumes(loaded, volumesComputed);
  preprocess_steps::applyThermalVolumeHeatSources(loaded);
  loaded->printMeshInfo();
  utility::Checker::printCheck("printMeshInfo completed.\n");
  const auto held = fem::boundaryFacesOf(loaded);
  const std::vector<fem::BoundaryFace>& faces = *held;
  utility::Checker::printCheck("extractBoundaryFaces completed.\n");
  preprocess_steps::detectStructuralConstraints(loaded, faces);
  checkDetectedSector(conditions, *loaded);
  writeBoundaryFaces(loaded, faces);
  preprocess_steps::buildAutoSurfaceGroups(loaded);
  const bool femapWritten = exportPostMesh(postMesh, loaded);
  writeSupplementalModalMesh(loaded, femapWritten);
  meshFile.close();
}

}  // namespace controller
