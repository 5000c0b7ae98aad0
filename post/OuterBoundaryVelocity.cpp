#include "post/OuterBoundaryVelocity.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/ReadableFile.h"
#include "core/io/StepFileTable.h"
#include "core/io/Warning.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/ModelSize.h"
#include "post/CyclicSignFamilies.h"
#include "linalg/CircleAngle.h"
#include "linalg/CyclicModeExpansion.h"
#include "post/ChainTables.h"
#include "post/MotorNvhCsv.h"
#include "post/MotorNvhStepFiles.h"
#include "post/RunStepFiles.h"
#include "post/ReducedDof.h"

namespace motor_nvh {

using math::kTwoPi;
using math::wrapAngle;

const char* const kOuterVelocityFiles[2] = {io::kOuterVelocityTable.file, io::kOuterVelocitySummaryTable.file};

namespace {

const char kTag[] = "MOTOR_NVH_OUTER_VELOCITY";

using Complex = std::complex<double>;

struct OuterNode {
  int node_id = 0;
  double x = 0.0, y = 0.0;
  double r = 0.0;
  double theta = 0.0;
  double nx = 0.0, ny = 0.0;
  double weight = 0.0;
  int ux = 0, uy = 0;  // equation numbers of the unknown x and y
};

struct ResponseValue {
  Complex displacement;
  Complex velocity;
};

// An unknown's response, with its periodic and anti-periodic families'
// parts when the response file carries the split.
struct ResponseValues {
  ResponseValue total;
  ResponseValue family[2];
};

// The nodes on the outer radius about CENTER that carry unknown x and y
// displacements, in ascending angle, each with the arc length it stands for
// (on an open arc and on a cyclic sector, the length on the arc itself).
// Nodes whose coordinates are not finite can have no radius and are left
// out (counted in notFinite).
std::vector<OuterNode> extractOuterNodes(fem::Mesh& mesh, const config::MOTOR_NVH_OUTER_VELOCITY& s, bool sector,
                                         int& notFinite) {
  std::vector<OuterNode> outer;
  notFinite = 0;
  if (mesh.nodeSet == nullptr || mesh.nodeSet->nodes == nullptr) return outer;
  const double cx = s.CENTER[0], cy = s.CENTER[1];
  const int count = mesh.nodeSet->no_nodes;
  double rMax = 0.0;
  fem::ModelBox box;
  for (int i = 0; i < count; ++i) {
    const fem::Node& node = mesh.nodeSet->nodes[i];
    const double r = std::hypot(node.x - cx, node.y - cy);
    if (!std::isfinite(r)) {
      ++notFinite;
      continue;
    }
    rMax = std::max(rMax, r);
    box.add(node);
  }
  // Radii of nodes on one circle differ in their last bits: the band is at
  // least as wide as the rounding of the model's places.
  const double threshold =
      rMax - (std::max(s.RADIUS_TOLERANCE_REL * rMax, s.RADIUS_TOLERANCE_ABS) + box.rounding());
  for (int i = 0; i < count; ++i) {
    const fem::Node& node = mesh.nodeSet->nodes[i];
    const double dx = node.x - cx, dy = node.y - cy;
    const double r = std::hypot(dx, dy);
    if (!std::isfinite(r) || r < threshold || dx * dx + dy * dy == 0.0 || r == 0.0) continue;
    const int ux = reducedDofId(node, fem::Variable::DISPLACEMENT_X_UNKNOWN);
    const int uy = reducedDofId(node, fem::Variable::DISPLACEMENT_Y_UNKNOWN);
    if (ux < 1 || uy < 1) continue;
    OuterNode o;
    o.node_id = node.id;
    o.x = node.x;
    o.y = node.y;
    o.r = r;
    o.theta = wrapAngle(std::atan2(dy, dx));
    o.nx = dx / r;
    o.ny = dy / r;
    o.ux = ux;
    o.uy = uy;
    outer.push_back(o);
  }
  std::stable_sort(outer.begin(), outer.end(), [](const OuterNode& a, const OuterNode& b) { return a.theta < b.theta; });
  const size_t n = outer.size();
  if (n < 2) return outer;
  auto gap = [&](size_t from, size_t to) {
    const double g = outer[to].theta - outer[from].theta;
    return g < 0.0 ? g + kTwoPi : g;
  };
  // An open arc (FULL_CIRCLE 0, or a cyclic sector, whose copies fill the
  // rest of the circle) ends at its widest gap, wherever its angles wrap
  // past 2 pi; among gaps equal but for rounding, at the wrap. A closed
  // circle has no end.
  size_t open = n;  // the node after which the arc opens; n when closed
  if (sector || s.FULL_CIRCLE == 0) {
    open = n - 1;
    const double wrap = gap(n - 1, 0);
    for (size_t i = 0; i + 1 < n; ++i)
      if (gap(i, i + 1) > wrap * (1.0 + 1e-9) && gap(i, i + 1) > gap(open, (open + 1) % n)) open = i;
  }
  for (size_t i = 0; i < n; ++i) {
    const size_t before = (i + n - 1) % n, after = (i + 1) % n;
    const double back = before == open ? 0.0 : gap(before, i);
    const double ahead = i == open ? 0.0 : gap(i, after);
    outer[i].weight = outer[i].r * 0.5 * (back + ahead);
  }
  return outer;
}

// What the summary describes: the outer boundary as modelled, or the
// whole machine of which the model is one cyclic sector, `copies` of it
// around the circle, the periodic family of its response the same in every
// copy and the anti-periodic one negated in every other. As the machine
// (FULL_CIRCLE 1) the summary's integral and length are the circle's; as
// the sector's arc (FULL_CIRCLE 0) they are one copy's share of them.
struct SummaryView {
  int copies = 1;  // 1: the model is the whole machine
  bool fullCircle = true;
};

void processFrequency(double f, const std::map<int, ResponseValues>& responses, const std::vector<OuterNode>& outer,
                      bool split, const SummaryView& view, FILE* nodeFile, FILE* summaryFile) {
  // Copies 0, 2, 4, ... carry the sector's own response, copies 1, 3, ...
  // the periodic part less the anti-periodic one.
  const int evenCopies = (view.copies + 1) / 2, oddCopies = view.copies / 2;
  double maxUn = 0.0, maxVn = 0.0, weight = 0.0, evenIntegral = 0.0, oddIntegral = 0.0;
  for (const OuterNode& o : outer) {
    ResponseValues ux, uy;
    if (const auto it = responses.find(o.ux); it != responses.end()) ux = it->second;
    if (const auto it = responses.find(o.uy); it != responses.end()) uy = it->second;
    const Complex un = ux.total.displacement * o.nx + uy.total.displacement * o.ny;
    const Complex vn = ux.total.velocity * o.nx + uy.total.velocity * o.ny;
    std::fprintf(nodeFile, "%.15e,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e", f, o.node_id,
                 o.theta, o.x, o.y, o.nx, o.ny, un.real(), un.imag(), vn.real(), vn.imag(), std::abs(vn));
    for (int g = 0; split && g < 2; ++g) {
      const Complex gun = ux.family[g].displacement * o.nx + uy.family[g].displacement * o.ny;
      const Complex gvn = ux.family[g].velocity * o.nx + uy.family[g].velocity * o.ny;
      std::fprintf(nodeFile, ",%.15e,%.15e,%.15e,%.15e", gun.real(), gun.imag(), gvn.real(), gvn.imag());
    }
    std::fputc('\n', nodeFile);
    maxUn = std::max(maxUn, std::abs(un));
    maxVn = std::max(maxVn, std::abs(vn));
    weight += o.weight;
    evenIntegral += o.weight * std::norm(vn);
    if (oddCopies == 0) continue;
    Complex oddUn = un, oddVn = vn;
    if (split) {
      oddUn -= 2.0 * (ux.family[1].displacement * o.nx + uy.family[1].displacement * o.ny);
      oddVn -= 2.0 * (ux.family[1].velocity * o.nx + uy.family[1].velocity * o.ny);
    }
    maxUn = std::max(maxUn, std::abs(oddUn));
    maxVn = std::max(maxVn, std::abs(oddVn));
    oddIntegral += o.weight * std::norm(oddVn);
  }
  const double machineIntegral = evenCopies * evenIntegral + oddCopies * oddIntegral;
  const double machineWeight = view.copies * weight;
  const double rms = machineWeight > 0.0 ? std::sqrt(machineIntegral / machineWeight) : 0.0;
  const double share = view.fullCircle ? 1.0 : 1.0 / view.copies;
  const double integral = machineIntegral * share, totalWeight = machineWeight * share;
  std::fprintf(summaryFile, "%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%d\n", f, maxUn, maxVn, rms, integral, totalWeight,
               static_cast<int>(outer.size()));
}

// The outer boundary is the outer circle about CENTER: about a point off
// the machine's axis the farthest node may stand alone, a boundary of no
// length whose weight, integral and rms are 0 while its velocities are
// written. Said once, naming CENTER and the axis of a detected sector
// where that is another point.
void warnWhenBoundaryHasNoLength(const std::vector<OuterNode>& outer, const config::MOTOR_NVH_OUTER_VELOCITY& s,
                                 bool sector) {
  double length = 0.0;
  for (const OuterNode& o : outer) length += o.weight;
  if (outer.empty() || length > 0.0) return;
  char text[768];
  const int count = static_cast<int>(outer.size());
  int used = std::snprintf(
      text, sizeof text,
      "%s: the outer boundary about CENTER (%.15g, %.15g) is %s%d at radius %.15g: it has no length, so its "
      "total_weight, integral_vn2_ds and rms_vn_abs are 0; give CENTER the point of the machine's axis",
      kTag, s.CENTER[0], s.CENTER[1], count == 1 ? "one node, node " : "nodes at one angle, the first node ",
      outer.front().node_id, outer.front().r);
  const auto& axis = conditions.structural_input.structural_cyclic_sector_bc.AXIS_POINT;
  if (sector && (axis[0] != s.CENTER[0] || axis[1] != s.CENTER[1]) && used > 0 &&
      static_cast<size_t>(used) < sizeof text)
    std::snprintf(text + used, sizeof text - static_cast<size_t>(used),
                  " (the cyclic sector was detected about AXIS_POINT (%.15g, %.15g))", axis[0], axis[1]);
  utility::warn(text);
}

bool runOuterBoundaryVelocity(fem::Mesh* mesh) {
  const config::MOTOR_NVH_OUTER_VELOCITY& s = conditions.motor_nvh_input.motor_nvh_outer_velocity;
  if (mesh == nullptr) {
    utility::report("%s: skipped because mesh is null.\n", kTag);
    return false;
  }
  if (!std::isfinite(s.CENTER[0]) || !std::isfinite(s.CENTER[1])) {
    utility::report("%s: CENTER (%g, %g) is not a finite point.\n", kTag, s.CENTER[0], s.CENTER[1]);
    return false;
  }
  // A cyclic sector's outer nodes lie on its arc alone; the summary speaks
  // for the machine its copies make (or for the share of it on the arc).
  SummaryView view;
  view.fullCircle = s.FULL_CIRCLE != 0;
  const bool sector = cyclicSectorDetected();
  if (sector) {
    const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = conditions.structural_input.structural_cyclic_sector_bc;
    view.copies = solver::cyclicSectorCount(cyclic.ENABLED, cyclic.detected_sector_deg);
  }
  int notFiniteNodes = 0;
  const std::vector<OuterNode> outer = extractOuterNodes(*mesh, s, sector, notFiniteNodes);
  if (notFiniteNodes > 0)
    utility::Checker::printCheck("%s: skipped %d nodes whose coordinates are not finite\n", kTag, notFiniteNodes);
  if (outer.empty()) {
    utility::report("%s: no outer nodes were selected.\n", kTag);
    return false;
  }
  warnWhenBoundaryHasNoLength(outer, s, sector);
  io::requireRegularIfPresent(s.RESPONSE_FILE);
  std::ifstream probe(s.RESPONSE_FILE);
  if (!probe) {
    utility::report("%s: failed to read %s\n", kTag, s.RESPONSE_FILE.c_str());
    return false;
  }
  probe.close();
  // A cyclic sector's response split by sign family is handed on so.
  const bool split = headerCarriesSplit(s.RESPONSE_FILE, kResponseSplitColumns);
  CsvOutput nodeFile(kOuterVelocityFiles[0]);
  CsvOutput summaryFile(kOuterVelocityFiles[1]);
  for (const CsvOutput* out : {&nodeFile, &summaryFile}) {
    if (out->isOpen()) continue;
    utility::report("%s: cannot create %s\n", kTag, out->name());
    return false;
  }
  std::fprintf(nodeFile.get(), "%s%s%s\n", kOuterVelocityTable.header, split ? "," : "",
               split ? kOuterVelocitySplitColumns : "");
  std::fprintf(summaryFile.get(), "%s\n", kOuterVelocitySummaryTable.header);

  // Lines of one frequency are consecutive; a change of frequency closes the
  // group.
  std::map<int, ResponseValues> responses;
  bool haveGroup = false;
  double groupFrequency = 0.0;
  int frequencies = 0;
  const auto valueAt = [](const CsvRow& cells, size_t first) {
    return ResponseValue{{cells.real(first), cells.real(first + 1)}, {cells.real(first + 2), cells.real(first + 3)}};
  };
  std::vector<std::string> columns = splitCsvLine(kResponseVectorsTable.header);
  if (split) {
    const std::vector<std::string> more = splitCsvLine(kResponseSplitColumns);
    columns.insert(columns.end(), more.begin(), more.end());
  }
  readTable(kResponseKey, s.RESPONSE_FILE, columns, [&](const CsvRow& cells) {
    const double f = cells.real(0);
    const int dof = cells.integer(1);
    ResponseValues value;
    value.total = valueAt(cells, 2);
    for (int g = 0; split && g < 2; ++g) value.family[g] = valueAt(cells, 6 + 4 * static_cast<size_t>(g));
    if (haveGroup && f != groupFrequency) {
      processFrequency(groupFrequency, responses, outer, split, view, nodeFile.get(), summaryFile.get());
      responses.clear();
      ++frequencies;
    }
    haveGroup = true;
    groupFrequency = f;
    responses[dof] = value;
  });
  if (haveGroup) {
    processFrequency(groupFrequency, responses, outer, split, view, nodeFile.get(), summaryFile.get());
    ++frequencies;
  }
  if (!closeOutputs(kTag, {&nodeFile, &summaryFile})) return false;
  if (frequencies < 1) {
    utility::report("%s: %s holds no response line.\n", kTag, s.RESPONSE_FILE.c_str());
    return false;
  }
  utility::Outputter::printOutput("%s: frequencies = %d, outer nodes = %d\n", kTag, frequencies,
                                  static_cast<int>(outer.size()));
  utility::Checker::printCheck("%s: files = motor_nvh_outer_velocity.csv, motor_nvh_outer_velocity_summary.csv\n",
                               kTag);
  return true;
}

}  // namespace

bool runConfiguredOuterBoundaryVelocity(fem::Mesh* mesh) {
  if (conditions.motor_nvh_input.motor_nvh_outer_velocity.ENABLED == 0) return true;
  // No earlier run's result may pass for this one's, and a failed run
  // leaves none of its own.
  StepRun step(post::stepFilesOf(conditions, io::kOuterVelocityStep, false));
  return step.finish(runOuterBoundaryVelocity(mesh));
}

}  // namespace motor_nvh
