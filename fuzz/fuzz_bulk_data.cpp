// NASTRAN bulk-data thermal decks through the importer.
#include "FuzzSupport.h"
#include "formats/BdfThermalMeshImporter.h"

// defineMesh runs only if the import yields a mesh, and within refusalIsFine, so an exception from
// it counts as a refusal like one from importFile.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::InputScope scope;
  fuzzsupport::writeInput("deck.bdf", data, size);
  fuzzsupport::refusalIsFine([] {
    io::BdfImportOptions options;
    io::BdfThermalMeshImporter importer;
    io::BdfImportResult result = importer.importFile("deck.bdf", options);
    if (result.mesh) result.mesh->defineMesh();
  });
  return 0;
}
