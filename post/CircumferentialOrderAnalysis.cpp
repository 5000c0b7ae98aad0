/*
 * Turns the outer velocity table into circumferential orders, one frequency at a time, by a
 * discrete Fourier transform around the circle. The run checks its settings, opens input and
 * outputs, gathers consecutive rows of equal frequency and hands each group to processFrequency.
 * There the group is copied around the circle if asked, points at one angle are merged, and the
 * field is interpolated at Q evenly spaced angles before the sums are taken. Analysis carries the
 * settings and tables that the frequencies share and must be filled before the first group.
 */
#include "post/CircumferentialOrderAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/config/Conditions.h"
#include "core/io/CsvCell.h"
#include "core/io/Logs.h"
#include "core/io/ReadableFile.h"
#include "core/io/StepFileTable.h"
#include "core/io/Warning.h"
#include "input/DeclaredDomains.h"
#include "post/CyclicSignFamilies.h"
#include "linalg/CircleAngle.h"
#include "post/ChainTables.h"
#include "post/MotorNvhCsv.h"
#include "post/MotorNvhStepFiles.h"
#include "post/RunStepFiles.h"
#include "post/SectorCopies.h"
#include "post/StandingWave.h"

namespace motor_nvh {

using math::kTwoPi;
using math::wrapAngle;

const char* const kCircumferentialOrderFiles[2] = {io::kCircumferentialOrdersTable.file,
                                                    io::kCircumferentialOrderSummaryTable.file};

namespace {

const char kTag[] = "MOTOR_NVH_CIRCUMFERENTIAL_FFT";
// In radians, used both between neighbours and across the seam at 2 pi.
const double kSameAngle = 1e-10;

using Complex = std::complex<double>;

struct OuterVelocityRecord {
  int node_id = 0;
  double theta = 0.0;
  double x = 0.0, y = 0.0, nx = 0.0, ny = 0.0;
  Complex un, vn;
  // The periodic and the anti-periodic family's parts of un and vn, when
  // the outer velocity carries the split.
  Complex unFamily[2], vnFamily[2];
  // 0 for a point as read, k for a point of sector copy k, -1 for an average of several points.
  int copy_index = 0;
};

// Filled by position in runCircumferentialOrderAnalysis, so adding or moving a member here means
// changing that initialiser too. s refers to the run's conditions and does not copy them.
struct Analysis {
  const config::MOTOR_NVH_CIRCUMFERENTIAL_FFT& s;
  SectorCopies copies;
  bool split = false;  // the outer velocity carries the response split by sign family
  double cx = 0.0, cy = 0.0;  // the centre the outer velocity took its angles about
  int Q = 4;
  int K = 0;
  std::string quantity;
  std::vector<Complex> turns;  // e^{-i 2 pi j / Q}
  StandingWaveTie tie;
};

// Points within kSameAngle of each other become one with averaged values;
// the first and last point also when they meet across 2 pi.
std::vector<OuterVelocityRecord> mergeDuplicateAngles(std::vector<OuterVelocityRecord> records) {
  std::stable_sort(records.begin(), records.end(),
                   [](const OuterVelocityRecord& a, const OuterVelocityRecord& b) { return a.theta < b.theta; });
  std::vector<OuterVelocityRecord> merged;
  for (size_t i = 0; i < records.size();) {
    // Distances are taken from the first point of the group, so a chain of close points cannot
    // drift: angles 0, 0.8e-10 and 1.6e-10 merge the first two and leave the third alone.
    size_t j = i + 1;
    while (j < records.size() && records[j].theta - records[i].theta <= kSameAngle) ++j;
    // The merged point keeps the angle and node of its first member. The family parts are not
    // averaged, as nothing after the expansion reads them.
    OuterVelocityRecord r = records[i];
    if (j - i >= 2) {
      const double n = static_cast<double>(j - i);
      r.x = r.y = r.nx = r.ny = 0.0;
      r.un = r.vn = 0.0;
      for (size_t k = i; k < j; ++k) {
        r.x += records[k].x / n;
        r.y += records[k].y / n;
        r.nx += records[k].nx / n;
        r.ny += records[k].ny / n;
        r.un += records[k].un / n;
        r.vn += records[k].vn / n;
      }
      r.copy_index = -1;
    }
    merged.push_back(r);
    i = j;
  }
  // A sector edge that lands on the full circle may wrap to 0 or, by rounding, stay just below 2
  // pi. The two ends then are one point, which keeps the smaller angle; left apart, they would be
  // two values at the same place.
  if (merged.size() >= 2 && std::fabs(merged.front().theta + kTwoPi - merged.back().theta) <= kSameAngle) {
    OuterVelocityRecord& first = merged.front();
    const OuterVelocityRecord& last = merged.back();
    first.x = 0.5 * (first.x + last.x);
    first.y = 0.5 * (first.y + last.y);
    first.nx = 0.5 * (first.nx + last.nx);
    first.ny = 0.5 * (first.ny + last.ny);
    first.un = 0.5 * (first.un + last.un);
    first.vn = 0.5 * (first.vn + last.vn);
    first.copy_index = -1;
    merged.pop_back();
  }
  return merged;
}

// The sector copies about the centre the angles were taken about, so a
// model away from the origin expands onto itself. A response split by sign
// family is copied family by family: the periodic part unchanged, the
// anti-periodic part negated in every other copy; an unsplit one takes
// EXPANSION_SIGN for all of it.
std::vector<OuterVelocityRecord> expand(const Analysis& a, const std::vector<OuterVelocityRecord>& records) {
  std::vector<OuterVelocityRecord> out;
  out.reserve(records.size() * a.copies.count);
  for (int k = 0; k < a.copies.count; ++k) {
    const double angle = k * a.copies.angle;
    const double c = std::cos(angle), sn = std::sin(angle);
    // With alternating copies the signs run +1, -1, +1, -1; otherwise each copy keeps +1.
    const double sign = a.copies.alternate && k % 2 == 1 ? -1.0 : 1.0;
    const double antiPeriodicSign = k % 2 == 1 ? -1.0 : 1.0;
    for (const OuterVelocityRecord& r : records) {
      OuterVelocityRecord e = r;
      // In a 90 degree sector, copy 3 moves a point at 80 degrees to 350 and one at 90 to 360,
      // which wraps to 0 and meets copy 0's first edge.
      e.theta = wrapAngle(r.theta + angle);
      // The position turns about the centre; the normal is a direction and turns without it.
      const double dx = r.x - a.cx, dy = r.y - a.cy;
      e.x = a.cx + dx * c - dy * sn;
      e.y = a.cy + dx * sn + dy * c;
      e.nx = r.nx * c - r.ny * sn;
      e.ny = r.nx * sn + r.ny * c;
      if (a.split) {
        // Family parts 3 and 1 give 4 in the even copies and 2 in the odd ones.
        e.un = r.unFamily[0] + antiPeriodicSign * r.unFamily[1];
        e.vn = r.vnFamily[0] + antiPeriodicSign * r.vnFamily[1];
      } else {
        e.un = sign * r.un;
        e.vn = sign * r.vn;
      }
      e.copy_index = k;
      out.push_back(e);
    }
  }
  return out;
}

// Linear interpolation of vn or un at the angle phi. The records must be non-empty and ascending
// in angle, as mergeDuplicateAngles leaves them, because the binary search depends on that order.
Complex sampleAt(const Analysis& a, const std::vector<OuterVelocityRecord>& r, double phi) {
  const bool velocity = a.s.USE_VELOCITY != 0;
  auto w = [&](size_t i) { return velocity ? r[i].vn : r[i].un; };
  const size_t n = r.size();
  if (n == 1) return w(0);
  const auto it = std::lower_bound(r.begin(), r.end(), phi,
                                   [](const OuterVelocityRecord& rec, double value) { return rec.theta < value; });
  const size_t j = static_cast<size_t>(it - r.begin());
  if (j < n && r[j].theta == phi) return w(j);
  // Points at 0.2 and 0.6 with values 1 and 3 give tau = 0.25 at 0.3, hence 1.5.
  if (j >= 1 && j < n) {
    const double span = r[j].theta - r[j - 1].theta;
    const double tau = span > 0.0 ? (phi - r[j - 1].theta) / span : 0.0;
    return (1.0 - tau) * w(j - 1) + tau * w(j);
  }
  const double first = r.front().theta, last = r.back().theta;
  // phi lies before the first point or after the last, so the gap across 2 pi is bridged. With the
  // first point at 0.1 and the last at 6.0, phi = 0 becomes 6.283, and tau is 0.283 / 0.383, about
  // 0.74.
  if (a.s.FULL_CIRCLE != 0) {
    const double firstAround = first + kTwoPi;
    const double p = phi < last ? phi + kTwoPi : phi;
    const double tau = firstAround > last ? (p - last) / (firstAround - last) : 0.0;
    return (1.0 - tau) * w(n - 1) + tau * w(0);
  }
  // An arc not declared a full circle is continued with the value of its nearer end.
  return std::fabs(phi - first) < std::fabs(phi - last) ? w(0) : w(n - 1);
}

void processFrequency(const Analysis& a, double frequency, std::vector<OuterVelocityRecord> records, FILE* orders,
                      FILE* summary, FILE* expanded) {
  // Expansion comes before merging, since neighbouring copies share their edge points and so
  // create the duplicates.
  if (a.s.EXPAND_TO_FULL_CIRCLE != 0) records = expand(a, records);
  records = mergeDuplicateAngles(std::move(records));
  if (expanded != nullptr)
    for (size_t i = 0; i < records.size(); ++i) {
      const OuterVelocityRecord& r = records[i];
      std::fprintf(expanded, "%.15e,%zu,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e\n",
                   frequency, i + 1, r.copy_index, r.theta, r.x, r.y, r.nx, r.ny, r.un.real(), r.un.imag(),
                   r.vn.real(), r.vn.imag(), std::abs(r.vn), std::abs(r.un));
    }
  std::vector<Complex> samples(a.Q);
  for (int j = 0; j < a.Q; ++j) samples[j] = sampleAt(a, records, wrapAngle(j * kTwoPi * (1.0 / a.Q)));

  // Orders 0..K first, then -1..-K: a complex field holds both directions
  // of travel, and the existing rows keep their place. With Q even, -Q/2 is
  // the bin Q/2 and is written once.
  std::vector<int> written;
  for (int m = 0; m <= a.K; ++m) written.push_back(m);
  // Q = 8 with K = 4 writes 0 to 4 and -1 to -3, eight orders for eight samples; K = 3 writes 0 to
  // 3 and -1 to -3.
  const int lowest = a.Q % 2 == 0 && a.K == a.Q / 2 ? a.K - 1 : a.K;
  for (int m = 1; m <= lowest; ++m) written.push_back(-m);
  std::vector<double> magnitude(a.K + 1, 0.0);
  int dominant = 0;
  double dominantAbs = 0.0, energy = 0.0;
  const std::string quantity = io::csvCell(a.quantity);
  const double tie = a.tie.at(frequency);
  for (const int m : written) {
    Complex X;
    // Brings m into 0..Q-1, as % keeps the sign of a negative order: with Q = 8, m = -1 gives 7,
    // and sample 3 then uses turn 21 % 8 = 5. The 64-bit type keeps step * j from overflowing for
    // large Q.
    const long long step = ((static_cast<long long>(m) % a.Q) + a.Q) % a.Q;
    for (int j = 0; j < a.Q; ++j) X += samples[j] * a.turns[static_cast<size_t>((step * j) % a.Q)];
    // Makes the result independent of Q: a constant field of 2 gives 2 at order 0, and cos(2
    // theta) gives 0.5 at each of 2 and -2.
    X /= static_cast<double>(a.Q);
    const double abs = std::abs(X);
    std::fprintf(orders, "%.15e,%d,%.15e,%.15e,%.15e,%.15e,%s\n", frequency, m, X.real(), X.imag(), abs,
                 std::atan2(X.imag(), X.real()), quantity.c_str());
    // The summary's fixed order columns show the non-negative orders, while the energy adds both
    // directions.
    if (m >= 0) magnitude[m] = abs;
    energy += abs * abs;
    // For the two halves of a standing wave, round-off would decide which is larger, so the
    // positive order is kept: cos(2 theta) reports 2, not -2. Otherwise an order must be strictly
    // larger to take over, and a zero field reports order 0.
    if (halvesOfAStandingWave(m, abs, dominant, dominantAbs, tie) ? m > 0 : abs > dominantAbs) {
      dominant = m;
      dominantAbs = abs;
    }
  }
  // An order above K was not computed and shows as 0 in the summary.
  auto orderAbs = [&](int m) { return a.K >= m ? magnitude[m] : 0.0; };
  std::fprintf(summary, "%.15e,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%d,%d,%s\n", frequency, dominant, dominantAbs,
               magnitude[0], orderAbs(2), orderAbs(6), orderAbs(12), energy, a.Q, static_cast<int>(records.size()),
               quantity.c_str());
}

// EXPANSION_SIGN speaks only for a response whose modes carry no sign.
void warnOfTheExpansionSign(const Analysis& a) {
  // Without expansion, or with a single copy, no sign is applied and there is nothing to warn
  // about.
  if (a.s.EXPAND_TO_FULL_CIRCLE == 0 || a.copies.count < 2) return;
  char text[640];
  if (a.split && a.s.expansion_sign_given != 0) {
    std::snprintf(text, sizeof text,
                  "%s: EXPANSION_SIGN %d is set aside: %s carries the response split by the cyclic signs of its "
                  "modes, and each family is copied around the circle with its own sign (periodic unchanged, "
                  "anti-periodic negated from copy to copy)",
                  kTag, a.s.EXPANSION_SIGN, a.s.OUTER_VELOCITY_FILE.c_str());
    utility::warn(text);
  } else if (!a.split) {
    std::snprintf(text, sizeof text,
                  "%s: %s carries no split of the response by the cyclic signs of its modes: every copy around "
                  "the circle takes EXPANSION_SIGN %d, which gives wrong orders where periodic and anti-periodic "
                  "modes both respond",
                  kTag, a.s.OUTER_VELOCITY_FILE.c_str(), a.s.EXPANSION_SIGN);
    utility::warn(text);
  }
}

bool sameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code ec;
  // Catches two spellings or links of one file. With the error code it does not throw for a path
  // that does not exist; it then returns false.
  return std::filesystem::equivalent(a, b, ec);
}

bool runCircumferentialOrderAnalysis() {
  const config::MOTOR_NVH_CIRCUMFERENTIAL_FFT& s = conditions.motor_nvh_input.motor_nvh_circumferential_fft;
  const bool writeExpanded = s.WRITE_EXPANDED_OUTER_VELOCITY != 0;
  if (writeExpanded && sameFile(s.EXPANDED_OUTER_VELOCITY_FILE, s.OUTER_VELOCITY_FILE)) {
    // Writing it would destroy the input before it is read.
    utility::report("%s: EXPANDED_OUTER_VELOCITY_FILE %s is the input file.\n", kTag,
                    s.EXPANDED_OUTER_VELOCITY_FILE.c_str());
    return false;
  }

  // The centre comes from the outer velocity step's settings, not from this block. Q and K are
  // placeholders until the checks below have passed.
  Analysis a{s, {}, false, conditions.motor_nvh_input.motor_nvh_outer_velocity.CENTER[0],
             conditions.motor_nvh_input.motor_nvh_outer_velocity.CENTER[1], 4, 0, "", {}, {}};
  const std::string reason = sectorCopies(s.SOURCE_ANGLE_DEG, s.TARGET_ANGLE_DEG, s.EXPANSION_SIGN,
                                          s.EXPAND_TO_FULL_CIRCLE != 0, "SOURCE_ANGLE_DEG", "TARGET_ANGLE_DEG", a.copies,
                                          sectorToleranceDeg());
  if (!reason.empty()) {
    utility::report("%s: skipped because %s.\n", kTag, reason.c_str());
    return false;
  }
  // Checked before the sample count sizes any array.
  if (s.NUM_ANGLE_SAMPLES > kMaxCircleCount) {
    utility::report("%s: skipped because NUM_ANGLE_SAMPLES = %d is more than %.0f.\n", kTag, s.NUM_ANGLE_SAMPLES,
                    kMaxCircleCount);
    return false;
  }
  if (!std::isfinite(a.cx) || !std::isfinite(a.cy)) {
    utility::report("%s: the outer velocity CENTER (%g, %g) is not a finite point.\n", kTag, a.cx, a.cy);
    return false;
  }
  const char* block = "13_Boundary_Conditions/MOTOR_NVH_CIRCUMFERENTIAL_FFT";
  a.Q = io::raisedToDeclaredFloor(io::settings::declaredKey(block, "NUM_ANGLE_SAMPLES"), s.NUM_ANGLE_SAMPLES);
  // Orders above Q / 2 would repeat others: with Q = 8, order 5 falls in the same bin as -3.
  a.K = std::min(a.Q / 2, io::raisedToDeclaredFloor(io::settings::declaredKey(block, "MAX_ORDER"), s.MAX_ORDER));
  a.quantity = s.USE_VELOCITY != 0 ? "vn" : "un";
  a.turns.resize(a.Q);
  for (int j = 0; j < a.Q; ++j) a.turns[j] = std::polar(1.0, -kTwoPi * j / a.Q);

  io::requireRegularIfPresent(s.OUTER_VELOCITY_FILE);
  if (!std::ifstream(s.OUTER_VELOCITY_FILE)) {
    utility::report("%s: failed to read %s\n", kTag, s.OUTER_VELOCITY_FILE.c_str());
    return false;
  }
  a.tie = StandingWaveTie::ofResponseModes();
  a.split = headerCarriesSplit(s.OUTER_VELOCITY_FILE, kOuterVelocitySplitColumns);
  CsvOutput orders(kCircumferentialOrderFiles[0]);
  CsvOutput summary(kCircumferentialOrderFiles[1]);
  for (const CsvOutput* out : {&orders, &summary}) {
    if (out->isOpen()) continue;
    utility::report("%s: cannot create %s\n", kTag, out->name());
    return false;
  }
  std::unique_ptr<CsvOutput> expanded;
  if (writeExpanded) {
    expanded = std::make_unique<CsvOutput>(s.EXPANDED_OUTER_VELOCITY_FILE.c_str());
    // Asked for by WRITE_EXPANDED_OUTER_VELOCITY: the step cannot do without it.
    if (!expanded->isOpen()) {
      utility::report("%s: cannot create %s\n", kTag, s.EXPANDED_OUTER_VELOCITY_FILE.c_str());
      return false;
    }
  }
  std::fprintf(orders.get(), "%s\n", kCircumferentialOrdersTable.header);
  std::fprintf(summary.get(), "%s\n", kCircumferentialOrderSummaryTable.header);
  if (expanded) std::fprintf(expanded->get(), "%s\n", kExpandedOuterVelocityTable.header);
  FILE* expandedFile = expanded ? expanded->get() : nullptr;

  std::vector<OuterVelocityRecord> records;
  bool haveGroup = false;
  double groupFrequency = 0.0;
  int frequencies = 0;
  const size_t splitCells = a.split ? kSplitColumnCount : 0;
  // vn_abs, |vn| of the cells before it, is not read, but a row holds it.
  std::vector<std::string> columns = splitCsvLine(kOuterVelocityTable.header);
  if (a.split) {
    const std::vector<std::string> more = splitCsvLine(kOuterVelocitySplitColumns);
    columns.insert(columns.end(), more.begin(), more.end());
  }
  readTable(kOrderOuterVelocityKey, s.OUTER_VELOCITY_FILE, columns, [&](const CsvRow& cells) {
    const double f = cells.real(0);
    const int id = cells.integer(1);
    double v[9 + kSplitColumnCount];
    // Nine values from cell 2 on; cell 11 is vn_abs, so the split is read from cell 12.
    for (int c = 0; c < 9; ++c) v[c] = cells.real(2 + c);
    for (size_t c = 0; c < splitCells; ++c) v[9 + c] = cells.real(12 + c);
    // A change of frequency closes the group, so just one frequency is held in memory. Rows of one
    // frequency must be adjacent: a frequency that comes back later starts a new group with rows
    // of its own.
    if (haveGroup && f != groupFrequency) {
      processFrequency(a, groupFrequency, std::move(records), orders.get(), summary.get(), expandedFile);
      // A moved-from vector has unspecified content; clearing it makes it usable again.
      records.clear();
      ++frequencies;
    }
    haveGroup = true;
    groupFrequency = f;
    OuterVelocityRecord r;
    r.node_id = id;
    r.theta = wrapAngle(v[0]);
    r.x = v[1];
    r.y = v[2];
    r.nx = v[3];
    r.ny = v[4];
    r.un = Complex(v[5], v[6]);
    r.vn = Complex(v[7], v[8]);
    for (size_t g = 0; g < 2 && a.split; ++g) {
      // Each family takes four cells, un then vn, real before imaginary: the periodic one v[9] to
      // v[12], the anti-periodic one v[13] to v[16].
      r.unFamily[g] = Complex(v[9 + 4 * g], v[10 + 4 * g]);
      r.vnFamily[g] = Complex(v[11 + 4 * g], v[12 + 4 * g]);
    }
    records.push_back(r);
  });
  // No later row closes the last group, so it is processed here.
  if (haveGroup) {
    processFrequency(a, groupFrequency, std::move(records), orders.get(), summary.get(), expandedFile);
    ++frequencies;
  }
  // The outputs are closed before success is decided, as buffered writes can fail as late as the
  // close.
  const bool written = expanded ? closeOutputs(kTag, {&orders, &summary, expanded.get()})
                                : closeOutputs(kTag, {&orders, &summary});
  if (!written) return false;
  if (frequencies < 1) {
    utility::report("%s: %s holds no outer node line.\n", kTag, s.OUTER_VELOCITY_FILE.c_str());
    return false;
  }
  warnOfTheExpansionSign(a);
  utility::Outputter::printOutput("%s: frequencies = %d\n", kTag, frequencies);
  utility::Checker::printCheck(
      "%s: files = motor_nvh_circumferential_orders.csv, motor_nvh_circumferential_order_summary.csv\n", kTag);
  if (writeExpanded)
    utility::Checker::printCheck("%s: expanded outer velocity file = %s\n", kTag,
                                 s.EXPANDED_OUTER_VELOCITY_FILE.c_str());
  return true;
}

}  // namespace

bool runConfiguredCircumferentialOrderAnalysis() {
  // A disabled step counts as success and returns before StepRun is created, so its files are not
  // touched here.
  if (conditions.motor_nvh_input.motor_nvh_circumferential_fft.ENABLED == 0) return true;
  // No earlier run's result may pass for this one's, and a failed run
  // leaves none of its own.
  StepRun step(post::stepFilesOf(conditions, io::kOrdersStep, false));
  return step.finish(runCircumferentialOrderAnalysis());
}

}  // namespace motor_nvh
