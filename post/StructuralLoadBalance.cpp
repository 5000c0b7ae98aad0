// The balance of the applied loads of a structural run: nodal loads,
// surface tractions and pressures, and the centrifugal body force, summed as
// global force vectors with their total and the reaction estimate. The
// surface loads and the centrifugal load are the very forces the load
// vector received (the same face integration, the same element load
// records), so the report agrees with the solved system.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "assembly/StructuralElasticKernel.h"
#include "assembly/StructuralModel.h"
#include "assembly/StructuralSurfaceLoads.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/ReadableFile.h"
#include "core/io/StepFileTable.h"
#include "core/io/WrittenFile.h"
#include "core/mesh/Mesh.h"
#include "post/StructuralPostProcessor.h"

namespace post {

namespace {

void addTo(double* sum, const double* v) {
  for (int k = 0; k < 3; ++k) sum[k] += v[k];
}

// Every complete triple of every record of "element_rhs_structural"; a
// missing or cut-short file stops the sum where it ends.
void addCentrifugalRecords(double* sum) {
  std::FILE* file = io::openRead(io::kElementLoadsFile);
  if (file == nullptr) return;
  int32_t number = 0;
  while (std::fread(&number, sizeof number, 1, file) == 1 && number != -1) {
    int32_t count = 0;
    if (std::fread(&count, sizeof count, 1, file) != 1 || count < 1 || count > 81) break;
    double v[81];
    if (std::fread(v, sizeof(double), static_cast<std::size_t>(count), file) != static_cast<std::size_t>(count)) break;
    for (int k = 0; 3 * k + 2 < count; ++k) addTo(sum, v + 3 * k);
  }
  std::fclose(file);
}

void addPlaneCentrifugal(fem::Mesh* mesh, double* sum) {
  const config::CENTRIFUGAL_LOAD& load = conditions.structural_input.centrifugal_load;
  if (load.ENABLED == 0 || !matrix::isStructural2DModel(mesh->elementSet.get())) return;
  std::vector<double> f;
  for (const fem::SurfaceElement& element : mesh->elementSet->surfaceElements) {
    if (!matrix::computePlaneCentrifugalRhs(element, load.OMEGA.data(), load.AXIS_POINT.data(), f)) continue;
    for (std::size_t r = 0; r + 2 < f.size(); r += 3) addTo(sum, &f[r]);
  }
}

bool nodeExists(const fem::Mesh* mesh, int id) {
  const fem::NodeSet* nodes = mesh->nodeSet.get();
  if (nodes == nullptr || nodes->no_nodes <= 0 || !nodes->nodes) return false;
  const int at = nodes->findNode(0, nodes->no_nodes - 1, id);
  return at >= 0 && nodes->nodes[at].id == id;
}

}  // namespace

bool writeStructuralLoadBalanceCsv(const char* path, fem::Mesh* mesh) {
  if (path == nullptr || mesh == nullptr || !mesh->elementSet) return false;
  const config::STRUCTURAL_INPUT& input = conditions.structural_input;
  double nodal[3] = {0.0, 0.0, 0.0};
  double traction[3] = {0.0, 0.0, 0.0};
  double pressure[3] = {0.0, 0.0, 0.0};
  double centrifugal[3] = {0.0, 0.0, 0.0};

  // A load on a node the mesh does not hold never reached the model.
  for (const config::STRUCTURAL_NODAL_LOAD& load : input.STRUCTURAL_NODAL_LOADS) {
    if (!nodeExists(mesh, load.NODE_ID)) continue;
    const double f[3] = {load.FX, load.FY, load.FZ};
    addTo(nodal, f);
  }

  if (!input.STRUCTURAL_SURFACE_TRACTIONS.empty() || !input.STRUCTURAL_SURFACE_PRESSURES.empty()) {
    const matrix::StructuralSurfaceLoads loads(mesh);
    const auto none = [](const fem::Node*, int, double) {};
    for (const config::STRUCTURAL_SURFACE_TRACTION& load : input.STRUCTURAL_SURFACE_TRACTIONS)
      addTo(traction,
            loads.integrate(load.SMAT_ID, matrix::StructuralSurfaceLoads::constantTraction(load.TX, load.TY, load.TZ),
                            none)
                .total);
    for (const config::STRUCTURAL_SURFACE_PRESSURE& load : input.STRUCTURAL_SURFACE_PRESSURES)
      addTo(pressure, loads.integrate(load.SMAT_ID, matrix::StructuralSurfaceLoads::pressure(load.PRESSURE), none).total);
  }

  addCentrifugalRecords(centrifugal);
  addPlaneCentrifugal(mesh, centrifugal);

  double total[3] = {0.0, 0.0, 0.0};
  for (const double* v : {nodal, traction, pressure, centrifugal}) addTo(total, v);
  const double reaction[3] = {-total[0], -total[1], -total[2]};
  // What the conditions fixed in the solved system, not what they asked for.
  const int fixed = matrix::fixedDisplacementComponents(mesh);

  std::FILE* out = io::openWritten(path);
  if (out == nullptr) return false;
  std::fputs("quantity,fx,fy,fz\n", out);
  const struct {
    const char* name;
    const double* v;
  } rows[] = {{"nodal_load", nodal},         {"surface_traction", traction}, {"surface_pressure", pressure},
              {"centrifugal_body_force", centrifugal}, {"total_applied", total}, {"reaction_balance_estimate", reaction}};
  for (const auto& row : rows) std::fprintf(out, "%s,%.15e,%.15e,%.15e\n", row.name, row.v[0], row.v[1], row.v[2]);
  std::fprintf(out, "fixed_dof_count,%d,0,0\n", fixed);
  const bool failed = std::ferror(out) != 0;
  if (!io::closeWritten(out, path, failed ? EIO : 0)) return false;
  utility::Checker::printCheck(
      "Structural load balance written: %s, total=(% .6e,% .6e,% .6e), reaction_estimate=(% .6e,% .6e,% .6e), "
      "fixed_dofs=%d\n",
      path, total[0], total[1], total[2], reaction[0], reaction[1], reaction[2], fixed);
  return true;
}

}  // namespace post
