// Test-only extension module: exposes the Python/JSON conversion, which the
// Velostra module keeps internal, so the Python tests can drive it directly.
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <json/json.h>
#include <pybind11/pybind11.h>

#include "control/python/PyJsonConversion.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "linalg/ModalMeshes.h"
#include "linalg/StructuralModalSolver.h"

namespace py = pybind11;
using controller::python_api::jsonToPyObject;
using controller::python_api::pyObjectToJson;

namespace {

// Compact JSON text, so a test can see the JSON kinds (true versus 1, 1.0
// versus 1), every bit of a double and the member order.
std::string toJsonText(const py::handle& object) {
  const Json::Value value = pyObjectToJson(object);
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  builder["precisionType"] = "significant";
  builder["precision"] = 17;
  return Json::writeString(builder, value);
}

py::object fromJsonText(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
    throw std::invalid_argument(errors);
  }
  return jsonToPyObject(value);
}

// The modal solve of "system_matrices" and "mass_matrix" in the current
// directory on a mesh whose node i carries the unknowns 3i+1 .. 3i+3 (on a
// line, at given points, or on an annular sector), with the logs opened
// there. Returns whether modes were extracted.
bool modalSolve(std::unique_ptr<fem::Mesh> mesh, const py::dict& settings) {
  config::resetConditions();
  auto& modal = conditions.structural_input.structural_modal;
  auto& cyclic = conditions.structural_input.structural_cyclic_sector_bc;
  for (const auto& item : settings) {
    const std::string key = py::str(item.first);
    if (key == "NUM_MODES") modal.NUM_MODES = item.second.cast<int>();
    else if (key == "SOLVER") modal.SOLVER = item.second.cast<int>();
    else if (key == "REMOVE_RIGID_BODY_MODES") modal.REMOVE_RIGID_BODY_MODES = item.second.cast<int>();
    else if (key == "TOLERANCE") modal.TOLERANCE = item.second.cast<double>();
    else if (key == "SPECTRAL_SHIFT") modal.SPECTRAL_SHIFT = item.second.cast<double>();
    else if (key == "CYCLIC_ENABLED") cyclic.ENABLED = item.second.cast<int>();
    // The annular sectors start at 0 degrees: the detection would find them
    // from 0 to their angle.
    else if (key == "SECTOR_DEG") cyclic.detected_sector_deg = cyclic.detected_theta_max_deg = item.second.cast<double>();
    else throw std::invalid_argument("unknown modal setting " + key);
  }
  conditions.mesh = mesh.get();
  bool solved = false;
  {
    utility::Checker checker;
    utility::Outputter outputter;
    solved = solver::StructuralModalSolver::solveFromFiles("system_matrices", "mass_matrix");
  }
  config::resetConditions();
  return solved;
}

}  // namespace

PYBIND11_MODULE(_velostra_testing, m) {
  m.def("round_trip", [](const py::handle& object) { return jsonToPyObject(pyObjectToJson(object)); });
  m.def("to_json_text", &toJsonText);
  m.def("from_json_text", &fromJsonText);  // takes str or bytes
  m.def("modal_solve_nodes", [](int nodes, const py::dict& settings) {
    return modalSolve(modaltest::nodesOnly(nodes), settings);
  });
  m.def("modal_solve_points", [](const py::list& points, const py::dict& settings) {
    std::vector<Eigen::Vector3d> places;
    for (const auto& p : points) {
      const py::sequence xyz = py::reinterpret_borrow<py::sequence>(p);
      places.emplace_back(xyz[0].cast<double>(), xyz[1].cast<double>(), xyz[2].cast<double>());
    }
    return modalSolve(modaltest::nodesAt(places), settings);
  });
  m.def("modal_solve_sector", [](int nr, int nt, int nz, double degrees, const py::dict& settings) {
    return modalSolve(modaltest::annularSector(nr, nt, nz, degrees), settings);
  });
}
