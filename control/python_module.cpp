// The Python extension module Velostra.
#include <string>

#include <pybind11/pybind11.h>

#include "control/CsvText.h"
#include "control/python/CsvReaders.h"

namespace py = pybind11;
using controller::joinPath;
using controller::python_api::getCsvFirstRow;
using controller::python_api::getCsvRows;

PYBIND11_MODULE(Velostra, m) {
  m.doc() = "Python API for Velostra";

  m.def("get_csv_rows", &getCsvRows, py::arg("csv_path"), "Return CSV rows as list[dict].");
  m.def(
      "get_global_heat_balance",
      [](const std::string& run_directory) {
        return getCsvFirstRow(joinPath(run_directory, "thermal_global_heat_balance.csv"));
      },
      py::arg("run_directory"));
  m.def(
      "get_bdf_import_summary",
      [](const std::string& run_directory) {
        return getCsvRows(joinPath(run_directory, "thermal_bdf_import_summary.csv"));
      },
      py::arg("run_directory"));
  m.def(
      "get_component_heat_balance",
      [](const std::string& run_directory) {
        return getCsvRows(joinPath(run_directory, "thermal_component_heat_balance.csv"));
      },
      py::arg("run_directory"));
  m.def(
      "get_cooling_path_summary",
      [](const std::string& run_directory) {
        return getCsvRows(joinPath(run_directory, "thermal_cooling_path_summary.csv"));
      },
      py::arg("run_directory"));
  m.def(
      "get_gap_coupling_summary",
      [](const std::string& run_directory) {
        return getCsvRows(joinPath(run_directory, "thermal_gap_coupling_summary.csv"));
      },
      py::arg("run_directory"));
}
