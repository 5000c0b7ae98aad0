// The Python extension module Velostra.
#include <pybind11/pybind11.h>

namespace py = pybind11;

PYBIND11_MODULE(Velostra, m) { m.doc() = "Velostra finite-element and thermal-network engine"; }
