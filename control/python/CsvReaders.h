#pragma once
// Readers that hand CSV reports back to Python as dictionaries of strings:
// the header line names the keys, every further non-empty line is a record.
#include <string>

#include <pybind11/pybind11.h>

namespace controller::python_api {

// The records of the file as a list of dicts. A missing cell is the empty
// string, cells beyond the header are dropped, one trailing carriage return
// is removed from every line, and empty lines give no record. Raises
// RuntimeError "failed to open CSV: <path>" when the file cannot be opened,
// its cause an OSError with the system's reason, and at once (without opening it) when it is a FIFO or a device.
pybind11::list getCsvRows(const std::string& csvPath);

// The records of a file that holds several tables one after another, each
// after an empty line and its own header line ("thermal_bdf_import_summary.csv"):
// each record keyed by the header of its own table. Raises as getCsvRows.
pybind11::list getCsvTableRows(const std::string& csvPath);

// The first record, or an empty dict when the file has none.
pybind11::object getCsvFirstRow(const std::string& csvPath);

}  // namespace controller::python_api
