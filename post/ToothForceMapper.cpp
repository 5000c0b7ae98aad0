/*
 * Reads a table of complex radial and tangential tooth forces, turns each record into x and y
 * components and spreads them over the nodes of the tooth's boundary. The results go to three CSV
 * files: one row per loaded node, one per reduced degree of freedom and one summary row per mapped
 * record. runConfiguredToothForceMapping() is the entry and wraps the work in a StepRun. The whole
 * table is parsed before any geometry is matched or output opened, so a bad line stops the run
 * early. Settings come from the global conditions record.
 */
#include "post/ChainTables.h"
#include "core/io/StepFileTable.h"
#include "post/ToothForceMapper.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/config/Conditions.h"
#include "core/elements/ElementType.h"
#include "core/elements/Potential.h"
#include "core/io/ControlCharacters.h"
#include "core/io/Converter.h"
#include "core/io/CsvCell.h"
#include "core/io/Logs.h"
#include "core/io/TextLines.h"
#include "core/io/ReadableFile.h"
#include "core/io/Warning.h"
#include "core/mesh/BoundaryFaceDetail.h"
#include "core/mesh/Mesh.h"
#include "post/MotorNvhCsv.h"
#include "post/MotorNvhStepFiles.h"
#include "post/RunStepFiles.h"
#include "post/NodalForceMapper.h"
#include "post/ReducedDof.h"

namespace motor_nvh {

namespace {

// One harmonic of one tooth, with the real and imaginary parts kept together. tooth_id is compared
// with TOOTH_ID of the settings, not with the material number.
struct ToothForceRecord {
  double frequency_hz = 0.0;
  int tooth_id = 0;
  std::complex<double> radial;
  std::complex<double> tangential;
};

// What the mesh holds for one tooth. segments lists only two-node elements of positive length, and
// boundary_length is their sum; nodes lists each node once, whatever the element type, and serves
// when there are no segments. theta_rad is the direction from the centre to the mean node
// position, or 0 without nodes.
struct BoundaryMatch {
  std::vector<std::pair<fem::Node*, fem::Node*>> segments;
  std::vector<fem::Node*> nodes;
  double boundary_length = 0.0;
  double theta_rad = 0.0;
  int smat_id = 0;
};

std::string trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string::npos) return "";
  // begin was found, so a last non-blank character exists too and the length is at least 1.
  return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

// The fields of a record line, as the table's documentation names them.
const char* const kRecordFields[6] = {"frequency", "tooth", "fr_re", "fr_im", "ft_re", "ft_im"};

// A line of the table: a record, or nothing to read (blank, a "#" comment,
// or the header: the first line to hold fields, none of them a number).
// Every field of a record is read whole; `fault` says why a line is none.
enum class LineKind { RECORD, NOTHING, REFUSED };

LineKind parseRecordLine(const std::string& raw, bool headerAllowed, ToothForceRecord& record, std::string& fault) {
  // Tested on the raw line, because the index found here is handed on with that same text and
  // trimming would shift it.
  const std::size_t control = io::firstControlCharacter(raw);
  if (control != std::string::npos) {
    fault = io::controlCharacterReason(raw, control, "a force table");
    return LineKind::REFUSED;
  }
  const std::string line = trimmed(raw);
  if (line.empty() || line[0] == '#') return LineKind::NOTHING;
  std::vector<std::string> fields = splitCsvLine(line);
  for (std::string& field : fields) field = trimmed(field);
  // One numeric field is enough to rule out a header. A first line "50,1,x,0,0,0" therefore goes
  // on to the record checks and is refused, while a line of names only is passed over.
  if (headerAllowed) {
    bool number = false;
    for (const std::string& field : fields) {
      double value = 0.0;
      number = number || io::Converter::wholeReal(field, value);
    }
    if (!number) return LineKind::NOTHING;
  }
  if (fields.size() != 6) {
    fault = "it holds " + std::to_string(fields.size()) +
            " fields; a record is frequency,tooth,fr_re,fr_im,ft_re,ft_im and nothing after them";
    return LineKind::REFUSED;
  }
  double v[6] = {};
  for (int i = 0; i < 6; ++i) {
    // The tooth number is read as an integer straight into the record, so v[1] stays unused. A
    // line refused at a later field leaves the record partly filled, and the caller must not use
    // it.
    const bool read = i == 1 ? io::Converter::wholeInt(fields[i], record.tooth_id)
                             : io::Converter::wholeReal(fields[i], v[i]);
    if (read) continue;
    fault = io::Converter::fieldFault(std::string("field ") + kRecordFields[i], fields[i], i == 1);
    return LineKind::REFUSED;
  }
  // The line "50,3,1,2,0,-1" becomes 50 Hz, tooth 3, radial 1+2i and tangential -i.
  record.frequency_hz = v[0];
  record.radial = {v[2], v[3]};
  record.tangential = {v[4], v[5]};
  return LineKind::RECORD;
}

// Collects the surface elements whose material number is smatId. Node pointers refer into the
// mesh, so the mesh must outlive the result.
BoundaryMatch matchBoundary(fem::Mesh& mesh, int smatId, double cx, double cy) {
  BoundaryMatch match;
  match.smat_id = smatId;
  if (mesh.elementSet != nullptr) {
    for (fem::SurfaceElement& element : mesh.elementSet->surfaceElements) {
      if (fem::boundary_face_detail::elementMaterialId(element) != smatId) continue;
      if (element.elementType == nullptr || element.nodes.empty() || element.elementType->no_nodes <= 0) continue;
      // The smaller of the type's node count and the element's own list keeps the indexing within
      // both.
      const int count = std::min(element.elementType->no_nodes, element.no_nodes());
      for (int i = 0; i < count; ++i) {
        fem::Node* node = element.nodes[i];
        if (node == nullptr) continue;
        bool known = false;
        // Neighbouring elements share nodes; counting one twice would pull the mean position
        // towards it and give it a double share in the equal split.
        for (const fem::Node* seen : match.nodes) known = known || seen->id == node->id;
        if (!known) match.nodes.push_back(node);
      }
      // Other elements and zero-length ones have already given their nodes above, but add no
      // segment and no length.
      if (count != 2 || element.nodes[0] == nullptr || element.nodes[1] == nullptr) continue;
      const fem::Node& a = *element.nodes[0];
      const fem::Node& b = *element.nodes[1];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      if (!(length > 0.0)) continue;
      match.segments.emplace_back(element.nodes[0], element.nodes[1]);
      match.boundary_length += length;
    }
  }
  if (!match.nodes.empty()) {
    double sx = 0.0, sy = 0.0;
    for (const fem::Node* node : match.nodes) {
      sx += node->x;
      sy += node->y;
    }
    const double n = static_cast<double>(match.nodes.size());
    // Averaging positions instead of angles avoids the jump at plus or minus pi. Nodes at (1, 1)
    // and (-1, 1) around the origin average to (0, 1), an angle of pi/2.
    match.theta_rad = std::atan2(sy / n - cy, sx / n - cx);
  }
  return match;
}

}  // namespace

void addLoad(std::map<int, NodeLoad>& loads, fem::Node* node, const ComplexForce2& force, double weight) {
  if (node == nullptr) return;
  // The first share creates a zero entry and later ones add to it, so a node between two segments
  // collects a part from each.
  NodeLoad& load = loads[node->id];
  load.node = node;
  load.fx += force.fx;
  load.fy += force.fy;
  load.weight += weight;
}

namespace {

// Returns false when an input is missing, a table line is refused, an output fails or no record is
// mapped.
bool runToothForceMapping(fem::Mesh* mesh) {
  const config::TOOTH_FORCE_MAPPING& settings = conditions.motor_nvh_input.tooth_force_mapping;
  if (mesh == nullptr) {
    utility::report("TOOTH_FORCE_MAPPING: skipped because mesh is null.\n");
    return false;
  }
  if (settings.FORCE_FILE.empty()) {
    utility::report("TOOTH_FORCE_MAPPING: skipped because FORCE_FILE is empty.\n");
    return false;
  }
  std::vector<ToothForceRecord> records;
  // A file that cannot be opened says so, not that it held nothing.
  const std::string unreadable = unreadableForceFileReason("TOOTH_FORCE_MAPPING", settings.FORCE_FILE);
  if (!unreadable.empty()) {
    utility::report("%s\n", unreadable.c_str());
    return false;
  }
  {
    io::requireRegularIfPresent(settings.FORCE_FILE);
    io::TextLines table(settings.FORCE_FILE);
    if (!table.isOpen()) {
      utility::report("TOOTH_FORCE_MAPPING: failed to read %s\n", settings.FORCE_FILE.c_str());
      return false;
    }
    std::string line;
    bool headerAllowed = true;
    // Blank and comment lines are counted as well, so the number in a message matches the line in
    // the file.
    for (int number = 1; table.next(line); ++number) {
      ToothForceRecord record;
      std::string fault;
      const LineKind kind = parseRecordLine(line, headerAllowed, record, fault);
      // One refused line gives up the whole table, so no result is built from only part of the
      // forces.
      if (kind == LineKind::REFUSED) {
        utility::report("TOOTH_FORCE_MAPPING: %s, line %d: %s\n", settings.FORCE_FILE.c_str(), number, fault.c_str());
        return false;
      }
      if (kind == LineKind::RECORD) records.push_back(record);
      // Only the first line that holds fields may be a header.
      const std::string kept = trimmed(line);
      if (!kept.empty() && kept[0] != '#') headerAllowed = false;
    }
    // The loop ends alike at the end of the file and on a read error; without this test a table
    // cut short would be mapped as if complete.
    if (table.failed()) {
      utility::report("TOOTH_FORCE_MAPPING: failed to read %s\n", settings.FORCE_FILE.c_str());
      return false;
    }
  }
  if (records.empty()) {
    utility::report("TOOTH_FORCE_MAPPING: no force records in %s\n", settings.FORCE_FILE.c_str());
    return false;
  }

  const double cx = settings.CENTER[0], cy = settings.CENTER[1];
  // Matching scans all surface elements, so it is done once per configured tooth and shared by
  // that tooth's records at every frequency.
  std::map<int, BoundaryMatch> boundaries;
  for (const config::TOOTH_FORCE_TOOTH& tooth : settings.TEETH)
    boundaries[tooth.TOOTH_ID] = matchBoundary(*mesh, tooth.SMAT_ID, cx, cy);

  CsvOutput nodes(kToothForceNodesFile);
  CsvOutput summary(kToothForceSummaryFile);
  CsvOutput reduced(kToothForceReducedFile);
  for (const CsvOutput* out : {&nodes, &summary, &reduced}) {
    if (out->isOpen()) continue;
    utility::report("TOOTH_FORCE_MAPPING: failed to open output CSV files.\n");
    utility::report("TOOTH_FORCE_MAPPING: cannot create %s\n", out->name());
    return false;
  }
  std::fprintf(nodes.get(), "%s\n", kToothForceNodesTable.header);
  std::fprintf(summary.get(), "%s\n", kToothForceSummaryTable.header);
  std::fprintf(reduced.get(), "%s\n", kToothForceReducedTable.header);
  const std::string distribution =
      io::csvCell(settings.DISTRIBUTION != 0 ? "nearest_node_fallback" : "uniform_on_boundary");

  int mapped = 0;
  int badAngles = 0;
  for (const ToothForceRecord& record : records) {
    const config::TOOTH_FORCE_TOOTH* tooth = nullptr;
    for (const auto& entry : settings.TEETH)
      if (entry.TOOTH_ID == record.tooth_id) {
        tooth = &entry;
        break;
      }
    // A record for a tooth that is not configured is passed over; this fails the run only if no
    // record at all is mapped.
    if (tooth == nullptr) continue;
    const BoundaryMatch& match = boundaries[record.tooth_id];
    // A configured angle takes precedence over the one derived from the mesh.
    const double theta = tooth->has_angle ? tooth->ANGLE_RAD : match.theta_rad;
    // An angle that is not a number gives no direction to the force.
    if (!std::isfinite(theta)) {
      ++badAngles;
      continue;
    }
    const double c = std::cos(theta), s = std::sin(theta);
    // The radial direction is (c, s) and the tangential one (-s, c), a quarter turn
    // counter-clockwise. At theta = pi/2, radial 10 and tangential 2 give fx = -2 and fy = 10.
    const ComplexForce2 force{record.radial * c - record.tangential * s, record.radial * s + record.tangential * c};

    std::map<int, NodeLoad> loads;
    if (!match.segments.empty() && match.boundary_length > 0.0) {
      for (const auto& segment : match.segments) {
        const double length = std::hypot(segment.second->x - segment.first->x, segment.second->y - segment.first->y);
        // Each segment takes the force in proportion to its length and hands half to either end,
        // so the weights add up to 1. Adjoining segments of lengths 1 and 3 give 0.125 and 0.375
        // to the outer nodes and 0.5 to the shared one.
        const double w = length * 0.5 / match.boundary_length;
        const ComplexForce2 share{w * force.fx, w * force.fy};
        addLoad(loads, segment.first, share, w);
        addLoad(loads, segment.second, share, w);
      }
    } else if (!match.nodes.empty()) {
      // Without usable segments there is no length to weigh by, so each node gets an equal part;
      // four nodes take 0.25 each.
      const double w = 1.0 / static_cast<double>(match.nodes.size());
      for (fem::Node* node : match.nodes) addLoad(loads, node, ComplexForce2{w * force.fx, w * force.fy}, w);
    }

    std::map<int, std::complex<double>> values;
    std::complex<double> sumX, sumY;
    for (const auto& entry : loads) {
      const NodeLoad& load = entry.second;
      std::fprintf(nodes.get(), "%.15e,%d,%d,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e\n", record.frequency_hz,
                   record.tooth_id, tooth->SMAT_ID, entry.first, theta, load.fx.real(), load.fx.imag(),
                   load.fy.real(), load.fy.imag(), load.weight);
      const fem::Node& node = *load.node;
      // A zero id means the component has no reduced degree of freedom, so its load is left out of
      // the vector. Loads that meet on the same id are added.
      if (const int dof = reducedDofId(node, fem::Variable::DISPLACEMENT_X_UNKNOWN)) values[dof] += load.fx;
      if (const int dof = reducedDofId(node, fem::Variable::DISPLACEMENT_Y_UNKNOWN)) values[dof] += load.fy;
      // The sums include components left out of the reduced vector, so the summary can set the
      // distributed total beside the force applied.
      sumX += load.fx;
      sumY += load.fy;
    }
    // The map yields the rows in ascending order of the reduced id within each record.
    for (const auto& entry : values)
      std::fprintf(reduced.get(), "%.15e,%d,%.15e,%.15e\n", record.frequency_hz, entry.first, entry.second.real(),
                   entry.second.imag());
    std::fprintf(summary.get(), "%.15e,%d,%d,%s,%d,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e\n",
                 record.frequency_hz, record.tooth_id, tooth->SMAT_ID, distribution.c_str(),
                 static_cast<int>(match.segments.size()), static_cast<int>(match.nodes.size()),
                 match.boundary_length, theta, force.fx.real(), force.fx.imag(), force.fy.real(), force.fy.imag(),
                 sumX.real(), sumX.imag(), sumY.real(), sumY.imag());
    ++mapped;
  }

  // Closing comes before any message of success, so a failure to finish the files makes the run
  // fail.
  if (!closeOutputs("TOOTH_FORCE_MAPPING", {&nodes, &summary, &reduced})) return false;
  if (badAngles > 0)
    utility::Checker::printCheck("TOOTH_FORCE_MAPPING: skipped %d records whose tooth angle is not finite\n",
                                 badAngles);
  if (mapped < 1) {
    utility::report("TOOTH_FORCE_MAPPING: no force record of %s names a tooth of TEETH.\n",
                    settings.FORCE_FILE.c_str());
    return false;
  }
  utility::Outputter::printOutput("TOOTH_FORCE_MAPPING: mapped harmonic records = %d\n", mapped);
  utility::Checker::printCheck(
      "TOOTH_FORCE_MAPPING: files = tooth_force_mapping_summary.csv, tooth_force_mapping_nodes.csv, "
      "tooth_force_reduced_vectors.csv\n");
  return true;
}

}  // namespace

bool runConfiguredToothForceMapping(fem::Mesh* mesh) {
  // Switched off counts as success, and returning before the StepRun is built leaves the step's
  // files untouched here.
  if (conditions.motor_nvh_input.tooth_force_mapping.ENABLED == 0) return true;
  // No earlier run's result may pass for this one's, and a failed run
  // leaves none of its own.
  StepRun step(post::stepFilesOf(conditions, io::kToothForceStep, false));
  return step.finish(runToothForceMapping(mesh));
}

}  // namespace motor_nvh
