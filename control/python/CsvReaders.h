#pragma once
// Readers that hand CSV reports back to Python as dictionaries of strings:
// the header line names the keys, every further non-empty line is a record.
#include <string>

#include <pybind11/pybind11.h>

namespace controller::python_api {

// The records of the file as a list of dicts. A missing cell is the empty
// string, cells beyond the header are dropped, one trailing carriage return
// is removed from every line, and empty lines give no record. Raises
// RuntimeError "failed to open CSV: <path>" when the file cannot be opened.
pybind11::list getCsvRows(const std::string& csvPath);

// The first record, or an empty dict when the file has none.
pybind11::object getCsvFirstRow(const std::string& csvPath);

}  // namespace controller::python_api
