// The Python extension module Velostra: one-shot runs, the version record,
// the self tests, the CSV report readers, three convenience submodules and
// the Session class. Registering them starts no run.
#include <string>

#include <pybind11/pybind11.h>

#include "control/CsvText.h"
#include "control/python/CsvReaders.h"
#include "control/python/PyVelostraSession.h"
#include "control/python/RunBindings.h"
#include "core/io/StepFileTable.h"

namespace py = pybind11;
using controller::joinPath;
using controller::python_api::getCsvFirstRow;
using controller::python_api::getCsvRows;
using controller::python_api::getCsvTableRows;
using controller::python_api::PyVelostraSession;
using controller::python_api::runFilePy;
using controller::python_api::runPyObject;

namespace {

// Gives a single dict rather than a list: the values are strings as read from the table, and a
// table with nothing below its header gives an empty dict.
py::object globalHeatBalance(const std::string& run_directory) {
  return getCsvFirstRow(joinPath(run_directory, io::kGlobalHeatBalanceTable));
}

// Binds the same function under whatever name is given. run_directory has no default here, so a
// call without it raises TypeError; a null doc leaves just the signature pybind11 generates.
void defRun(py::module_& m, const char* name, const char* doc = nullptr) {
  m.def(name, &runPyObject, py::arg("input_json"), py::arg("run_directory"), doc);
}

// Unlike the dict form, run_directory may be left out: the None default reaches the engine as an
// empty string.
void defRunFile(py::module_& m, const char* doc = nullptr) {
  m.def("run_file", &runFilePy, py::arg("input_json_path"), py::arg("run_directory") = py::none(),
        doc);
}

}  // namespace

// The name given here becomes part of the init function PyInit_Velostra, which Python looks up by
// the name being imported. Renaming the module therefore means renaming the built library with it.
PYBIND11_MODULE(Velostra, m) {
  m.doc() = "Python API for Velostra";

  defRun(m, "run", "Run Velostra from a Python dict input.");
  defRunFile(m, "Run Velostra from an existing JSON file.");
  m.def("version", &controller::python_api::versionPy,
        "Return Velostra and engine version information.");
  m.def("run_self_test", &controller::python_api::runSelfTestPy, py::arg("name") = "all",
        "Run selected built-in self-tests.");

  m.def("get_csv_rows", &getCsvRows, py::arg("csv_path"), "Return CSV rows as list[dict].");
  m.def("get_global_heat_balance", &globalHeatBalance, py::arg("run_directory"));
  // Read with getCsvRows instead, the header lines of the later tables would come back as records
  // keyed by the first header.
  m.def(
      "get_bdf_import_summary",
      [](const std::string& run_directory) {
        // Four tables, one after another: each row keyed by its own table's header.
        return getCsvTableRows(joinPath(run_directory, io::kBdfImportSummaryTable));
      },
      py::arg("run_directory"));
  // Returns a list with one dict per record, and an empty list when the table has only its header.
  // A run directory without this table raises RuntimeError.
  m.def(
      "get_component_heat_balance",
      [](const std::string& run_directory) {
        return getCsvRows(joinPath(run_directory, io::kComponentHeatBalanceTable));
      },
      py::arg("run_directory"));
  m.def(
      "get_cooling_path_summary",
      [](const std::string& run_directory) {
        return getCsvRows(joinPath(run_directory, io::kCoolingPathSummaryTable));
      },
      py::arg("run_directory"));
  m.def(
      "get_gap_coupling_summary",
      [](const std::string& run_directory) {
        return getCsvRows(joinPath(run_directory, io::kGapCouplingSummaryTable));
      },
      py::arg("run_directory"));

  // The submodules only name the same runs after the analysis families; the
  // input document decides what runs.
  py::module_ thermal = m.def_submodule("thermal", "Thermal-analysis convenience namespace.");
  // Both names reach runPyObject, so run_bdf also takes an input dict, not the path of a file.
  defRun(thermal, "run");
  defRun(thermal, "run_bdf");
  defRunFile(thermal);
  thermal.def("get_global_heat_balance", &globalHeatBalance, py::arg("run_directory"));

  py::module_ structural =
      m.def_submodule("structural", "Structural-analysis convenience namespace.");
  // This submodule has run_static where the other two have run.
  defRun(structural, "run_static");
  defRunFile(structural);

  py::module_ modal = m.def_submodule("modal", "Modal/NVH convenience namespace.");
  defRun(modal, "run");
  defRunFile(modal);

  // A new Session starts uninitialized: update_input, update_volume_heat_sources and solve raise
  // RuntimeError until initialize has succeeded, and again after finalize. finalize itself may be
  // called at any time, and initialize may follow it to reuse the object.
  py::class_<PyVelostraSession>(m, "Session")
      .def(py::init<>())
      .def("initialize", &PyVelostraSession::initialize, py::arg("input_json"),
           py::arg("run_directory"))
      .def("update_input", &PyVelostraSession::updateInput, py::arg("patch"))
      .def("update_volume_heat_sources", &PyVelostraSession::updateVolumeHeatSources,
           py::arg("sources"))
      .def("solve", &PyVelostraSession::solve)
      .def("finalize", &PyVelostraSession::finalize);
}
