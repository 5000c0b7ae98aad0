// The nearest target of each source face comes from a grid of the targets
// (GapTargetIndex), which chooses as a scan of every target would: two
// surfaces of ten thousand faces pair in a fraction of the scan's time.
#include "thermal_analysis/GapFacePairing.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "core/io/CsvCell.h"
#include "core/io/WrittenFile.h"
#include "input/DeclaredDomains.h"
#include "input/SettingsDeclaration.h"
#include "thermal_analysis/GapTargetIndex.h"
#include "thermal_analysis/ReportLine.h"
#include "thermal_network/ThermalFaceSets.h"

namespace thermal_analysis {

namespace {

// Collects minimum, maximum and sum in one pass. The extremes start at the opposite ends of the
// double range so that the first ordinary value replaces both; values 2 and 4 finish as min 2, max
// 4, avg 3.
struct Running {
  double min = DBL_MAX, max = -DBL_MAX, sum = 0.0;
  void add(double v) {
    if (v < min) min = v;
    if (v > max) max = v;
    sum += v;
  }
  GapPairStatistic finish(int count) const {
    // Without values the result is all zeros, which keeps the DBL_MAX starting values out of the
    // report.
    if (count < 1) return {};
    return {min, max, sum * (1.0 / count)};
  }
};

// Pairs the faces of one pairing into rows and its summary.
void pairSurfaces(const config::GapPairingDiagnosticSpec& p, const std::vector<config::ThermalSurfaceFace>& sources,
                  const std::vector<config::ThermalSurfaceFace>& targets, std::vector<GapFacePairRow>& rows,
                  GapPairSummary& summary) {
  // Placed in the order of targets, so an index chosen from the placed faces also addresses the
  // original list below.
  std::vector<PlacedFace> placedTargets;
  placedTargets.reserve(targets.size());
  for (const config::ThermalSurfaceFace& t : targets) placedTargets.push_back(placeFace(t));
  const GapTargetIndex index(placedTargets);
  // Counts the accepted pairs that land on each target face, keyed by target index.
  std::map<int, int> targetUses;
  Running gap, dz, dtheta, dot;
  rows.reserve(rows.size() + sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const GapPairChoice choice = index.choose(placeFace(sources[i]), p);
    // A negative index means no such target. A source face without an accepted target falls back
    // to its best one, so that the report still shows a rejected pair for it.
    const bool accepted = choice.bestAccepted >= 0;
    const int chosen = accepted ? choice.bestAccepted : choice.best;
    // A source face with no candidate at all gets no row and is not counted as rejected, but it
    // still ends up in the unpaired count.
    if (chosen < 0) continue;
    GapFacePairRow row;
    // rows is shared by all pairings, so the ids run on across them: after a first pairing with
    // 100 rows the next one starts at 101. The face indices are zero-based and belong to their own
    // surface.
    fillGapPairRow(p, sources[i], targets[chosen], static_cast<int>(rows.size()) + 1, static_cast<int>(i), chosen,
                   accepted, row);
    if (accepted) {
      ++summary.paired_source_face_count;
      ++summary.accepted_pair_count;
      ++targetUses[chosen];
      summary.effective_pair_area_sum += row.effective_pair_area;
      summary.accepted_effective_pair_area_sum += row.effective_pair_area;
      // Gap, height and angle enter as magnitudes, so offsets of opposite sign don't cancel in the
      // average; normal_dot keeps its sign.
      gap.add(std::fabs(row.delta_r));
      dz.add(std::fabs(row.delta_z));
      dtheta.add(std::fabs(row.delta_theta));
      dot.add(row.normal_dot);
    } else {
      ++summary.rejected_pair_count;
      // Rejected area is summed apart and enters neither of the accepted sums nor the statistics.
      summary.rejected_effective_pair_area_sum += row.effective_pair_area;
    }
    rows.push_back(std::move(row));
  }
  summary.unique_target_face_count = static_cast<int>(targetUses.size());
  // Each use of a target beyond its first is a duplicate. With three targets used 3, 1 and 1
  // times, the 5 accepted pairs give 3 unique targets and 2 duplicates.
  for (const auto& [target, uses] : targetUses) summary.duplicate_target_pair_count += uses - 1;
  // targetUses holds accepted pairs only, so the plain and accepted_ counts are equal.
  summary.accepted_unique_target_face_count = summary.unique_target_face_count;
  summary.accepted_duplicate_target_pair_count = summary.duplicate_target_pair_count;
  // Covers rejected faces as well as those without a candidate: of 10 source faces with 7 accepted
  // and 2 rejected, 3 are unpaired.
  summary.unpaired_source_face_count = summary.source_face_count - summary.paired_source_face_count;
  // Each accumulator received exactly one value per accepted pair, so this count is the divisor
  // for all four averages.
  const int n = summary.accepted_pair_count;
  summary.gap_distance = gap.finish(n);
  summary.delta_z = dz.finish(n);
  summary.abs_delta_theta = dtheta.finish(n);
  summary.normal_dot = dot.finish(n);
}

// Writes min, max and avg of the four statistics, each with a leading comma, so it continues a
// line already begun. The order of the pointers has to match the header's column order.
void putStatistics(std::FILE* file, const GapPairSummary& s) {
  for (const GapPairStatistic* st : {&s.gap_distance, &s.delta_z, &s.abs_delta_theta, &s.normal_dot})
    std::fprintf(file, ",%.15e,%.15e,%.15e", st->min, st->max, st->avg);
}

}  // namespace

// Places and measures the two faces again from their own data, so the row needs nothing from the
// search but the indices and the verdict. The caller decides accepted; no limit is checked here.
void fillGapPairRow(const config::GapPairingDiagnosticSpec& pairing, const config::ThermalSurfaceFace& source,
                    const config::ThermalSurfaceFace& target, int pairId, int sourceIndex, int targetIndex,
                    bool accepted, GapFacePairRow& row) {
  const PlacedFace s = placeFace(source), t = placeFace(target);
  const PairGeometry g = measurePair(s, t);
  row.pairing_name = pairing.name;
  row.pair_id = pairId;
  row.source_surface = pairing.source_surface;
  row.target_surface = pairing.target_surface;
  row.source_face_index = sourceIndex;
  row.target_face_index = targetIndex;
  row.source_centroid_x = s.x;
  row.source_centroid_y = s.y;
  row.source_centroid_z = s.z;
  row.target_centroid_x = t.x;
  row.target_centroid_y = t.y;
  row.target_centroid_z = t.z;
  row.source_r = s.r;
  row.target_r = t.r;
  row.source_theta = s.theta;
  row.target_theta = t.theta;
  row.delta_r = g.deltaR;
  row.delta_theta = g.deltaTheta;
  row.arc_distance = g.arc;
  row.delta_z = g.deltaZ;
  const double dx = s.x - t.x, dy = s.y - t.y;
  // Straight-line distance between the centroids, unlike the radial delta_r: offsets of 3, 4 and 0
  // give 5.
  row.centroid_distance = std::sqrt(dx * dx + dy * dy + g.deltaZ * g.deltaZ);
  row.source_area = source.area;
  row.target_area = target.area;
  // Each source face is coupled once with its own area, so the pairs of a
  // pairing cover the source surface whatever the target's faces are.
  row.effective_pair_area = source.area;
  row.source_normal_x = s.nx;
  row.source_normal_y = s.ny;
  row.source_normal_z = s.nz;
  row.target_normal_x = t.nx;
  row.target_normal_y = t.ny;
  row.target_normal_z = t.nz;
  row.normal_dot = g.normalDot;
  row.score = g.score;
  row.accepted = accepted ? 1 : 0;
}

// Pairs the surfaces of each pairing in input order, replacing what rows and summaries held. It
// stops at the first pairing that fails and leaves the results of earlier ones in place, so
// callers must check the return value before using them.
bool computeGapPairingDiagnostics(fem::Mesh* mesh, const std::vector<config::GapPairingDiagnosticSpec>& pairings,
                                  const std::map<std::string, int>& namedSurfaces,
                                  const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                  std::vector<GapFacePairRow>& rows, std::vector<GapPairSummary>& summaries,
                                  std::string& error) {
  rows.clear();
  summaries.clear();
  error.clear();
  // Tested before the mesh, so an input without pairings succeeds even with a null mesh.
  if (pairings.empty()) return true;
  if (mesh == nullptr) {
    error = "gap pairing diagnostics requires a valid FEM mesh.";
    return false;
  }
  for (const config::GapPairingDiagnosticSpec& p : pairings) {
    if (!io::declaredWordAsGiven(
            io::settings::declaredKey("thermal_network/gap_pairing_diagnostics", "coordinate_system"),
            p.coordinate_system)) {
      error = "gap pairing diagnostic '" + p.name + "' uses unsupported coordinate_system '" + p.coordinate_system +
              "'.";
      return false;
    }
    const thermal_network::SharedFaces sources =
        thermal_network::surfaceReferenceFaces(mesh, p.source_surface, namedSurfaces, autoGroups);
    // Null means the name is unknown and ends the run of pairings; a surface that exists but has
    // no source faces goes on and yields a summary without rows.
    if (sources == nullptr) {
      error = "gap pairing diagnostic '" + p.name + "' references unknown source_surface '" + p.source_surface + "'.";
      return false;
    }
    const thermal_network::SharedFaces targets =
        thermal_network::surfaceReferenceFaces(mesh, p.target_surface, namedSurfaces, autoGroups);
    if (targets == nullptr) {
      error = "gap pairing diagnostic '" + p.name + "' references unknown target_surface '" + p.target_surface + "'.";
      return false;
    }
    GapPairSummary summary;
    summary.pairing_name = p.name;
    summary.source_surface = p.source_surface;
    summary.target_surface = p.target_surface;
    // The face count must be set before pairSurfaces, which subtracts the paired faces from it.
    summary.source_face_count = static_cast<int>(sources->size());
    summary.target_face_count = static_cast<int>(targets->size());
    // Total areas take in every face of the surface, paired or not, so they can be compared with
    // the pair area sums.
    for (const config::ThermalSurfaceFace& f : *sources) summary.source_total_area += f.area;
    for (const config::ThermalSurfaceFace& f : *targets) summary.target_total_area += f.area;
    pairSurfaces(p, *sources, *targets, rows, summary);
    summaries.push_back(std::move(summary));
  }
  return true;
}

// Writes one line per pair, accepted or rejected. The header names and the values passed to
// putReportLine are matched by position only, so a new column has to go into the same place in
// both.
bool writeGapFacePairsCsv(const char* path, const std::vector<GapFacePairRow>& rows) {
  if (path == nullptr) return false;
  std::FILE* file = io::openWritten(path);
  if (file == nullptr) return false;
  std::fputs(
      "pairing_name,pair_id,source_surface,target_surface,source_face_index,target_face_index,source_centroid_x,"
      "source_centroid_y,source_centroid_z,target_centroid_x,target_centroid_y,target_centroid_z,source_r,target_r,"
      "source_theta,target_theta,delta_r,delta_theta,arc_distance,delta_z,centroid_distance,source_area,target_area,"
      "effective_pair_area,source_normal_x,source_normal_y,source_normal_z,target_normal_x,target_normal_y,"
      "target_normal_z,normal_dot,score,accepted\n",
      file);
  int error = 0;
  {
    // The writer lives in its own block so that it is gone before closeWritten takes the file.
    io::BlockWriter out(file);
    for (const GapFacePairRow& r : rows)
      putReportLine(out, io::csvCell(r.pairing_name), r.pair_id, io::csvCell(r.source_surface),
                    io::csvCell(r.target_surface), r.source_face_index, r.target_face_index, r.source_centroid_x,
                    r.source_centroid_y, r.source_centroid_z, r.target_centroid_x, r.target_centroid_y,
                    r.target_centroid_z, r.source_r, r.target_r, r.source_theta, r.target_theta, r.delta_r,
                    r.delta_theta, r.arc_distance, r.delta_z, r.centroid_distance, r.source_area, r.target_area,
                    r.effective_pair_area, r.source_normal_x, r.source_normal_y, r.source_normal_z,
                    r.target_normal_x, r.target_normal_y, r.target_normal_z, r.normal_dot, r.score, r.accepted);
    // Flushing explicitly brings a late write failure to light here, and its code goes on to
    // closeWritten, which settles the result.
    error = out.flush() ? 0 : out.error();
  }
  return io::closeWritten(file, path, error);
}

// Writes one line per pairing: names, counts and areas first, then the statistics block twice to
// fill the plain and the accepted_ columns.
bool writeGapPairSummaryCsv(const char* path, const std::vector<GapPairSummary>& summaries) {
  if (path == nullptr) return false;
  std::FILE* file = io::openWritten(path);
  if (file == nullptr) return false;
  std::fputs(
      "pairing_name,source_surface,target_surface,source_face_count,target_face_count,paired_source_face_count,"
      "unique_target_face_count,unpaired_source_face_count,duplicate_target_pair_count,accepted_pair_count,"
      "rejected_pair_count,accepted_unique_target_face_count,accepted_duplicate_target_pair_count,"
      "source_total_area,target_total_area,effective_pair_area_sum,accepted_effective_pair_area_sum,"
      "rejected_effective_pair_area_sum,min_gap_distance,max_gap_distance,avg_gap_distance,min_delta_z,"
      "max_delta_z,avg_delta_z,min_abs_delta_theta,max_abs_delta_theta,avg_abs_delta_theta,min_normal_dot,"
      "max_normal_dot,avg_normal_dot,accepted_min_gap_distance,accepted_max_gap_distance,"
      "accepted_avg_gap_distance,accepted_min_delta_z,accepted_max_delta_z,accepted_avg_delta_z,"
      "accepted_min_abs_delta_theta,accepted_max_abs_delta_theta,accepted_avg_abs_delta_theta,"
      "accepted_min_normal_dot,accepted_max_normal_dot,accepted_avg_normal_dot\n",
      file);
  for (const GapPairSummary& s : summaries) {
    // The temporary strings from csvCell live until the call ends, so their c_str pointers stay
    // valid for it. The format ends without a comma because putStatistics begins with one.
    std::fprintf(file, "%s,%s,%s,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%.15e,%.15e,%.15e,%.15e,%.15e",
                 io::csvCell(s.pairing_name).c_str(), io::csvCell(s.source_surface).c_str(),
                 io::csvCell(s.target_surface).c_str(), s.source_face_count, s.target_face_count,
                 s.paired_source_face_count, s.unique_target_face_count, s.unpaired_source_face_count,
                 s.duplicate_target_pair_count, s.accepted_pair_count, s.rejected_pair_count,
                 s.accepted_unique_target_face_count, s.accepted_duplicate_target_pair_count, s.source_total_area,
                 s.target_total_area, s.effective_pair_area_sum, s.accepted_effective_pair_area_sum,
                 s.rejected_effective_pair_area_sum);
    putStatistics(file, s);  // over the accepted pairs
    putStatistics(file, s);  // the same, as the accepted_ columns
    std::fputc('\n', file);
  }
  // This file is written straight through stdio, so there is no separate writer error to pass on.
  return io::closeWritten(file, path);
}

}  // namespace thermal_analysis
