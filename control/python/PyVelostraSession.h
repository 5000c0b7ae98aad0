#pragma once
// The Python class Session: one stored input document and run directory,
// patched in place between runs and solved as often as wanted. Every solve is
// a complete one-shot run; nothing of a run (mesh, matrices) is reused.
#include <string>

#include <json/json.h>
#include <pybind11/pybind11.h>

namespace controller::python_api {

class PyVelostraSession {
 public:
  // Stores the document and the directory (the directory unchecked until
  // solve). A document that is no object (a dict) is refused: the failed
  // record {"success": False, "error_code": 2, "message": reason}, the
  // session unchanged.
  pybind11::object initialize(const pybind11::object& inputJson, const std::string& runDirectory);
  // Merges patch into the stored document (mergeJson); a patch that is no
  // object is refused as initialize refuses a document.
  pybind11::object updateInput(const pybind11::object& patch);
  // Sets the document's "thermal_volume_heat_sources" member to sources.
  pybind11::object updateVolumeHeatSources(const pybind11::object& sources);
  // Runs the stored document; the result record of a one-shot run.
  pybind11::dict solve();
  // Empties the document and the directory, whatever the session holds; the
  // session is uninitialized.
  pybind11::dict finalize();

  // A non-object patch replaces target whole. An object patch is merged
  // member by member in its order: where both sides are objects recursively,
  // otherwise the patch value replaces the member in place or is appended
  // (arrays whole; null sets null). A non-empty object patch over an array
  // or plain value raises JsonCpp's logic error with target unchanged.
  static void mergeJson(Json::Value& target, const Json::Value& patch);

  Json::Value input;
  std::string run_directory;
  bool initialized = false;

 private:
  void requireInitialized() const;
};

}  // namespace controller::python_api
