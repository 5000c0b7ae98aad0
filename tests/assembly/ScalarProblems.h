#pragma once
// Scalar (thermal and electrostatic) problems for the assembly tests: boxes
// with surface elements on chosen planes, optionally second order and mapped
// onto an annular sector, the run's materials and sources, and the run from
// element matrices through the system files to the file-driven solve.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MeshBuilders.h"
#include "assembly/SystemMatrices.h"
#include "control/PreprocessSteps.h"
#include "core/config/Conditions.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/SecondOrderMeshConverter.h"
#include "linalg/MatrixFiles.h"
#include "linalg/SolveLinearMatrixEquation.h"
#include "thermal_analysis/ThermalSystemStepsOfRun.h"

namespace scalarproblems {

// Surface elements with this property on every outer face whose corners all
// lie on the plane coordinate[axis] = value.
struct FaceGroup {
  int axis;
  double value;
  int property;
};

inline double coordinate(const fem::Node* node, int axis) {
  return axis == 0 ? node->x : axis == 1 ? node->y : node->z;
}

inline std::unique_ptr<fem::Mesh> boxWithFaces(const meshbuilders::Box& box, const std::vector<FaceGroup>& groups,
                                               bool secondOrder = false) {
  std::unique_ptr<fem::Mesh> plain = meshbuilders::buildBox(box);
  std::vector<meshbuilders::NodeSpec> nodes;
  for (int i = 0; i < plain->nodeSet->no_nodes; ++i) {
    const fem::Node& n = plain->nodeSet->nodes[i];
    nodes.push_back({n.id, n.x, n.y, n.z});
  }
  std::vector<meshbuilders::ElementSpec> volumes, surfaces;
  for (const fem::VolumeElement& element : plain->elementSet->volumeElements) {
    volumes.push_back({element.elementType, element.getNodeIds(), element.materialNumber});
    for (int f = 0; f < element.no_faces(); ++f) {
      fem::Node* face[9] = {};
      fem::SurfaceElementType* type = element.setSurfaceNodes(face, f, fem::VolumeElement::OUTWARD, 0);
      for (const FaceGroup& group : groups) {
        bool on = true;
        for (int k = 0; k < type->no_nodes; ++k)
          on = on && std::fabs(coordinate(face[k], group.axis) - group.value) < 1e-12;
        if (!on) continue;
        std::vector<int> ids;
        for (int k = 0; k < type->no_nodes; ++k) ids.push_back(face[k]->id);
        surfaces.push_back({type, ids, group.property});
      }
    }
  }
  std::unique_ptr<fem::Mesh> mesh = meshbuilders::buildMesh(nodes, volumes, surfaces);
  if (secondOrder) fem::SecondOrderMeshConverter::convert(mesh.get());
  return mesh;
}

// Maps x of [0, r2 - r1] to the radius r1 + x and y of [0, 1] to the angle
// y * sweep, so a box becomes a sector of an annulus with z as its axis.
inline void bendIntoAnnulus(fem::Mesh& mesh, double r1, double sweep) {
  for (int i = 0; i < mesh.nodeSet->no_nodes; ++i) {
    fem::Node& node = mesh.nodeSet->nodes[i];
    const double r = r1 + node.x;
    const double theta = node.y * sweep;
    node.x = r * std::cos(theta);
    node.y = r * std::sin(theta);
  }
}

// Fresh record: the analysis, volume property 1 with coefficient k and the
// given surface properties (coefficient 0, they only name faces).
inline void resetRun(int analysisType, double k, const std::vector<int>& surfaceProperties) {
  config::resetConditions();
  conditions.ANALYSIS_TYPE = analysisType;
  conditions.STATIC = 1;
  conditions.volume_properties.emplace_back(1, k);
  for (int id : surfaceProperties) conditions.surface_properties.emplace_back(id, 0.0);
  fem::MaterialProperty::no_volumeProperties = static_cast<int>(conditions.volume_properties.size());
  fem::MaterialProperty::no_surfaceProperties = static_cast<int>(conditions.surface_properties.size());
}

struct SourceSpec {
  fem::PotentialSource::SOURCE_TYPE type;
  int property;
  double value;
  double second = 0.0;
  std::vector<int> nodeIds = {};
  std::vector<double> values = {};
};

inline void setSources(const std::vector<SourceSpec>& specs) {
  conditions.potential_source_set = std::make_unique<fem::PotentialSourceSet>(static_cast<int>(specs.size()));
  conditions.potential_source_count = static_cast<int>(specs.size());
  for (size_t i = 0; i < specs.size(); ++i) {
    auto source = std::make_unique<fem::PotentialSource>(static_cast<int>(i + 1), specs[i].type);
    source->seriesId = static_cast<int>(i + 1);
    source->propertyNumber = specs[i].property;
    source->value = specs[i].value;
    source->secondValue = specs[i].second;
    source->nodeIds = specs[i].nodeIds;
    source->values = specs[i].values;
    conditions.potential_source_set->sources[i] = std::move(source);
  }
}

// Phases 2 (mesh definition, element matrices, volume heat) and 3 in the
// working directory; returns the build object for its counters.
inline matrix::SystemMatrices buildSystem(fem::Mesh* mesh) {
  mesh->defineMesh();
  controller::preprocess_steps::calculateElementMatrices(mesh);
  controller::preprocess_steps::applyThermalVolumeHeatSources(mesh);
  matrix::SystemMatrices system;
  system.makingSystemMatrices(thermal_analysis::ThermalSystemStepsOfRun());
  return system;
}

// The file-driven solve of the files the build left; the solved vector.
inline std::vector<double> solveFiles() {
  LinearSolveSettings settings;
  settings.iccgConv = 1e-12;
  settings.maxIterations = 20000;
  SolveLinearMatrixEquation(0, settings);
  std::vector<double> solution;
  if (matrixfiles::readVectorBinary("solution", solution) != matrixfiles::ReadResult::OK) solution.clear();
  return solution;
}

// A node's value: its unknown's solved value, its given value, else 0.
inline double nodeValue(const fem::Node& node, const std::vector<double>& solution) {
  if (!node.potential) return 0.0;
  if (const fem::Variable* v = node.potential->findVariable(fem::Variable::SCALAR_UNKNOWN))
    return v->value * solution.at(v->number() - 1);
  if (const fem::Variable* v = node.potential->findVariable(fem::Variable::SCALAR_GIVEN)) return v->value;
  return 0.0;
}

// Largest |value - exact(node)| over the mesh's nodes.
inline double maxNodeError(const fem::Mesh& mesh, const std::vector<double>& solution,
                           const std::function<double(const fem::Node&)>& exact) {
  double worst = 0.0;
  for (int i = 0; i < mesh.nodeSet->no_nodes; ++i) {
    const fem::Node& node = mesh.nodeSet->nodes[i];
    worst = std::max(worst, std::fabs(nodeValue(node, solution) - exact(node)));
  }
  return worst;
}

}  // namespace scalarproblems
