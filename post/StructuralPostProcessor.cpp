/*
 * Turns a solution vector into node displacements and, where wanted, element centre stresses, then
 * reports them and writes them to result files. compute() has to run first: it fills nodes_ and
 * stresses_, and the summary and the three writers read only those stored results. Displacements
 * come from resolveNodeDisplacement(), which also feeds the strains in centreStress(), so both
 * tables rest on the same nodal values. Ids travel with every value because stresses_ may hold
 * fewer entries than the mesh has surface elements.
 */
#include "post/StructuralPostProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assembly/StructuralElasticKernel.h"
#include "assembly/StructuralModel.h"
#include "core/config/Conditions.h"
#include "core/config/MaterialProperty.h"
#include "core/elements/SurfaceElementType.h"
#include "core/io/File.h"
#include "core/io/Logs.h"
#include "core/mesh/Mesh.h"
#include "formats/FEMAPPostWriter.h"
#include "formats/ORMELPostWriter.h"
#include "formats/VtkUnstructuredGridWriter.h"

namespace post {

namespace {

// The plane switch asks for stresses outright. Without it, only a mesh of surface elements alone
// counts as plane, so the boundary faces of a volume mesh get none.
bool stressesWanted(const fem::ElementSet* elements) {
  if (elements == nullptr) return false;
  if (conditions.structural_input.structural_2d.ENABLED != 0) return true;
  return elements->volumeElements.empty() && !elements->surfaceElements.empty();
}

// The plane stress state at the element centre; false when the element
// gives none (see the tests below).
bool centreStress(const fem::SurfaceElement& element, const std::vector<double>& solution,
                  StructuralPostProcessor::ElementStress& out) {
  const fem::SurfaceElementType* type = element.surfaceType();
  if (type == nullptr || type->gaussIntegrator == nullptr) return false;
  const int n = type->no_nodes;
  // The accepted counts are bounded by the arrays N and dN below, which hold nine entries; a
  // larger element would overrun them.
  if (n != 3 && n != 4 && n != 6 && n != 8 && n != 9) return false;
  const fem::MaterialProperty* material = element.materialProperty;
  // Written as a negated comparison so that a modulus that is not a number is refused along with
  // zero and negative ones.
  if (material == nullptr || !(material->youngsModulus > 0.0)) return false;
  if (element.no_nodes() < n) return false;
  for (int l = 0; l < n; ++l)
    if (element.nodes[l] == nullptr) return false;

  const bool triangle = n == 3 || n == 6;
  // The centre in local coordinates is (1/3, 1/3) for triangles and (0, 0) for quadrilaterals.
  const double centre = triangle ? 1.0 / 3.0 : 0.0;
  double N[9];
  double dN[9][2];
  matrix::planeShapeFunctions(n, centre, centre, N, dN);
  // Jacobian of the mapping: the first row holds the derivatives of x and y by the first local
  // coordinate, the second row those by the second.
  double J11 = 0.0, J12 = 0.0, J21 = 0.0, J22 = 0.0;
  for (int l = 0; l < n; ++l) {
    J11 += element.nodes[l]->x * dN[l][0];
    J12 += element.nodes[l]->y * dN[l][0];
    J21 += element.nodes[l]->x * dN[l][1];
    J22 += element.nodes[l]->y * dN[l][1];
  }
  const double det = J11 * J22 - J21 * J12;
  // A collapsed element has no inverse mapping. The magnitude is tested, so clockwise node order
  // passes; the signed det below then still gives correct gradients.
  if (std::fabs(det) <= 1e-20) return false;
  double exx = 0.0, eyy = 0.0, gxy = 0.0;
  for (int l = 0; l < n; ++l) {
    const double dx = (J22 * dN[l][0] - J12 * dN[l][1]) / det;
    const double dy = (J11 * dN[l][1] - J21 * dN[l][0]) / det;
    double ux = 0.0, uy = 0.0, uz = 0.0;
    StructuralPostProcessor::resolveNodeDisplacement(element.nodes[l], solution, ux, uy, uz);
    exx += ux * dx;
    eyy += uy * dy;
    // This is the engineering shear strain, the sum of both cross derivatives. That is why txy
    // below multiplies it by E / (2 (1 + nu)) with no further factor of two.
    gxy += ux * dy + uy * dx;
  }
  const double E = material->youngsModulus;
  const double nu = material->poissonRatio;
  out.elementId = element.id;
  if (conditions.structural_input.structural_2d.PLANE_STRESS != 0) {
    const double c = E / (1.0 - nu * nu);
    out.sxx = c * (exx + nu * eyy);
    out.syy = c * (eyy + nu * exx);
    out.szz = 0.0;
  } else {
    // Plane strain: the strain across the plane is zero, so szz equals nu * (sxx + syy) and enters
    // the von Mises value. With E = 1, nu = 0.25, exx = 0.001 and eyy = 0, k is 1.6, giving sxx =
    // 0.0012 and syy = szz = 0.0004.
    const double k = E / ((1.0 - 2.0 * nu) * (1.0 + nu));
    out.sxx = k * ((1.0 - nu) * exx + nu * eyy);
    out.syy = k * ((1.0 - nu) * eyy + nu * exx);
    out.szz = k * nu * (exx + eyy);
  }
  out.txy = E * gxy / (2.0 * nu + 2.0);
  const double a = out.sxx - out.syy, b = out.syy - out.szz, c = out.szz - out.sxx;
  // For pure tension sxx = 100 the differences are 100, 0 and -100, so the root is taken of 0.5 *
  // 20000 and returns 100.
  out.vonMises = std::sqrt(std::max(0.0, 0.5 * (a * a + b * b + c * c) + 3.0 * out.txy * out.txy));
  return true;
}


// Node ids with the columns ux, uy, uz, magnitude.
void displacementColumns(const std::vector<StructuralPostProcessor::NodeDisplacement>& nodes, std::vector<int>& ids,
                         std::vector<std::vector<double>>& columns) {
  ids.clear();
  columns.assign(4, std::vector<double>());
  for (const StructuralPostProcessor::NodeDisplacement& d : nodes) {
    ids.push_back(d.nodeId);
    columns[0].push_back(d.ux);
    columns[1].push_back(d.uy);
    columns[2].push_back(d.uz);
    columns[3].push_back(d.magnitude);
  }
}

}  // namespace

void StructuralPostProcessor::resolveNodeDisplacement(const fem::Node* node, const std::vector<double>& solution,
                                                      double& ux, double& uy, double& uz) {
  double* u[3] = {&ux, &uy, &uz};
  for (int k = 0; k < 3; ++k) {
    *u[k] = 0.0;
    if (node == nullptr || !node->potential) continue;
    // Adding k to the X enumerator relies on the X, Y and Z kinds having consecutive values, for
    // the unknown and the given displacements alike.
    const fem::Variable* unknown = node->potential->findVariable(
        static_cast<fem::Variable::VARIABLE_TYPE>(fem::Variable::DISPLACEMENT_X_UNKNOWN + k));
    if (unknown != nullptr) {
      const int e = unknown->number();
      // Equation numbers start at 1, so equation 3 reads solution[2]; with a scale of 2 and an
      // entry of 0.1 the component is 0.2.
      if (e >= 1 && static_cast<std::size_t>(e) <= solution.size())
        *u[k] = unknown->value * solution[static_cast<std::size_t>(e - 1)];
      // An unknown settles the component even when its equation is out of range; a given value on
      // the same node is then not consulted.
      continue;
    }
    const fem::Variable* given = node->potential->findVariable(
        static_cast<fem::Variable::VARIABLE_TYPE>(fem::Variable::DISPLACEMENT_X_GIVEN + k));
    if (given != nullptr) *u[k] = given->value;
  }
}

bool StructuralPostProcessor::compute(fem::Mesh* mesh, const std::vector<double>& solution) {
  // Returning here leaves the results of an earlier call in place; both lists are cleared only
  // past this test.
  if (mesh == nullptr || !mesh->nodeSet) return false;
  nodes_.clear();
  for (int i = 0; mesh->nodeSet->nodes && i < mesh->nodeSet->no_nodes; ++i) {
    const fem::Node& node = mesh->nodeSet->nodes[i];
    NodeDisplacement d;
    d.nodeId = node.id;
    resolveNodeDisplacement(&node, solution, d.ux, d.uy, d.uz);
    d.magnitude = std::sqrt(d.ux * d.ux + d.uy * d.uy + d.uz * d.uz);
    nodes_.push_back(d);
  }
  stresses_.clear();
  // stressesWanted() is false for a null element set, which is what allows the dereference in the
  // loop.
  if (stressesWanted(mesh->elementSet.get())) {
    for (const fem::SurfaceElement& element : mesh->elementSet->surfaceElements) {
      ElementStress s;
      if (centreStress(element, solution, s)) stresses_.push_back(s);
    }
  }
  utility::Checker::printCheck("StructuralPostProcessor: resolved %d node displacements, %d element stresses\n",
                               static_cast<int>(nodes_.size()), static_cast<int>(stresses_.size()));
  // Success depends on the nodes alone; a run without stresses is still a success.
  return !nodes_.empty();
}

// The strict comparison starting from zero keeps the first of equal maxima, and reports id 0 when
// every value is zero.
void StructuralPostProcessor::printSummaryToOutput() const {
  double largest = 0.0;
  int at = 0;
  for (const NodeDisplacement& d : nodes_)
    if (d.magnitude > largest) {
      largest = d.magnitude;
      at = d.nodeId;
    }
  utility::Outputter::printOutput("  Structural: max |displacement| = %.6e  at node %d\n", largest, at);
  if (stresses_.empty()) return;
  largest = 0.0;
  at = 0;
  for (const ElementStress& s : stresses_)
    if (s.vonMises > largest) {
      largest = s.vonMises;
      at = s.elementId;
    }
  utility::Outputter::printOutput("  Structural: max von Mises     = %.6e  at element %d\n", largest, at);
}

bool StructuralPostProcessor::writeVtkDisplacementFile(const char* path, fem::Mesh* mesh) const {
  if (path == nullptr || mesh == nullptr) return false;
  io::VtkScalarData magnitude{"displacement_magnitude", {}, 0.0};
  io::VtkVectorData displacement{"displacement", {}, {{0.0, 0.0, 0.0}}};
  for (const NodeDisplacement& d : nodes_) {
    // Values are keyed by id, not by position, so the lists need not follow the mesh's order and
    // skipped elements simply have no entry.
    magnitude.values[d.nodeId] = d.magnitude;
    displacement.values[d.nodeId] = {{d.ux, d.uy, d.uz}};
  }
  io::VtkScalarData vonMises{"von_mises", {}, 0.0};
  for (const ElementStress& s : stresses_) vonMises.values[s.elementId] = s.vonMises;
  return io::vtk_detail::writeUnstructuredGrid(path, mesh, "Velostra structural displacement result", {magnitude},
                                               {displacement}, {vonMises}, {});
}

bool StructuralPostProcessor::writeOrmelDisplacementFile(const char* path, int step, double time) const {
  if (path == nullptr) return false;
  io::File file(path, io::File::TEXT_FILE);
  bool ok = false;
  {
    io::ORMELPostWriter writer(&file);
    if (!file.isOpen()) return false;
    std::vector<int> ids;
    std::vector<std::vector<double>> columns;
    displacementColumns(nodes_, ids, columns);
    ok = writer.writeStepHeader(step, 1, time) && writer.writeNodeValuesBlock("STRE", step, ids, columns);
    // The close stands first in the condition so that it also runs after a failed write, and a
    // failed close turns the result false.
    ok = file.closeWritten() && ok;
  }
  return ok;
}

bool StructuralPostProcessor::writeFemapDisplacementFile(const char* path, int step, double time) const {
  if (path == nullptr) return false;
  io::File file(path, io::File::TEXT_FILE);
  bool ok = false;
  {
    io::FEMAPPostWriter writer(&file);
    if (!file.isOpen()) return false;
    std::vector<int> nodeIds;
    std::vector<std::vector<double>> columns;
    displacementColumns(nodes_, nodeIds, columns);
    std::vector<int> elementIds;
    std::vector<double> vonMises;
    for (const ElementStress& s : stresses_) {
      elementIds.push_back(s.elementId);
      vonMises.push_back(s.vonMises);
    }
    static const char* const kTitles[4] = {"DISP-node-1", "DISP-node-2", "DISP-node-3", "DISP-node-4"};
    ok = writer.writeStepHeader450(step, time);
    // The titles follow the column order of displacementColumns(), so vectors 271 to 273 carry ux,
    // uy and uz, and 274 the magnitude. The first failed write ends the loop.
    for (int k = 0; ok && k < 4; ++k) ok = writer.writeNodeScalar451(step, 271 + k, kTitles[k], nodeIds, columns[k]);
    if (ok && !stresses_.empty()) ok = writer.writeElementScalar451(step, 701, "VON_MISES", elementIds, vonMises);
    // The terminator is written even when an earlier block failed; its own outcome does not enter
    // ok.
    writer.writeFileTerminator();
    ok = file.closeWritten() && ok;
  }
  return ok;
}

}  // namespace post
