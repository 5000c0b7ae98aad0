/*
 * Finds how the nodal forces vary around the circumference at each time harmonic. The blocks are
 * put in time order and regrouped into one force series per node; every harmonic of these is
 * turned into radial and tangential parts, gathered on a uniform circle of angles and transformed
 * once more over the angle. The harmonic grid supplies the time transform, and
 * writeForceOrderComponent prints the order rows and the summary row of each component. Settings
 * and input are checked before an output is opened, so a refusal there creates no new file.
 */
#include "post/ChainTables.h"
#include "post/ForceCircumferentialOrders.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/Warning.h"
#include "input/DeclaredDomains.h"
#include "linalg/CircleAngle.h"
#include "post/ForceTimeSpectrum.h"
#include "post/MotorNvhCsv.h"
#include "post/MotorNvhStepFiles.h"
#include "post/SectorCopies.h"
#include "core/io/CsvCell.h"

namespace motor_nvh {

using math::kTwoPi;
using math::wrapAngle;

namespace {

const char* const kOrdersFile = kForceOrdersFile;
const char* const kSummaryFile = kForceOrderSummaryFile;
const char* const kGridFile = kForceOrderGridFile;
const char kTag[] = "MOTOR_NVH_FORCE_CIRCUMFERENTIAL_ORDER";
const double kMaxCount = kMaxCircleCount;

// False (with the message logged) when the settings ask for a sector that
// cannot be repeated.
bool sectorCopies(const config::MOTOR_NVH_NODAL_FORCE& settings, SectorCopies& copies) {
  const std::string reason =
      motor_nvh::sectorCopies(settings.FORCE_ORDER_SOURCE_ANGLE_DEG, settings.FORCE_ORDER_TARGET_ANGLE_DEG,
                              settings.FORCE_ORDER_EXPANSION_SIGN, settings.FORCE_ORDER_EXPAND_TO_FULL_CIRCLE != 0,
                              "FORCE_ORDER_SOURCE_ANGLE_DEG", "FORCE_ORDER_TARGET_ANGLE_DEG", copies,
                              sectorToleranceDeg());
  if (reason.empty()) return true;
  utility::report("%s: skipped because %s.\n", kTag, reason.c_str());
  return false;
}

// One node's position and its force series, with one entry per time block in sorted order. The
// samples are stored as complex numbers because the harmonic grid takes them so.
struct NodeSeries {
  double x = 0.0, y = 0.0;
  std::vector<std::complex<double>> fx, fy;
};

}  // namespace

void writeForceOrderComponent(FILE* orders, FILE* summary, double frequency, const char* component,
                              const std::vector<std::complex<double>>& values,
                              const std::vector<double>* magnitudes, int maxOrder, int numAngleSamples,
                              int numSourceNodes) {
  const std::string cell = io::csvCell(component);
  // Keeps the magnitude of every order, from which the summary row is built after the detail rows.
  std::vector<double> v;
  for (int m = 0; m <= maxOrder; ++m) {
    if (magnitudes != nullptr) {
      const double a = (*magnitudes)[m];
      std::fprintf(orders, "%.15e,%s,%d,%.15e,%.15e,%.15e,%.15e\n", frequency, cell.c_str(), m, a, 0.0, a, 0.0);
      v.push_back(a);
    } else {
      const std::complex<double> z = values[m];
      std::fprintf(orders, "%.15e,%s,%d,%.15e,%.15e,%.15e,%.15e\n", frequency, cell.c_str(), m, z.real(), z.imag(),
                   std::abs(z), std::atan2(z.imag(), z.real()));
      v.push_back(std::abs(z));
    }
  }
  int dominant = 0;
  double best = 0.0, energy = 0.0;
  for (int m = 0; m <= maxOrder; ++m) {
    // The strict comparison gives a tie to the lowest order, and an all-zero spectrum reports
    // order 0 with 0. Magnitudes 1, 3, 3 give dominant order 1 and an energy of 19.
    if (v[m] > best) {
      best = v[m];
      dominant = m;
    }
    energy += v[m] * v[m];
  }
  // The summary has fixed columns for orders 0, 2, 6 and 12, so an order beyond maxOrder prints as
  // 0: with maxOrder 8 the last of them is 0.
  const auto order = [&](int m) { return m <= maxOrder ? v[m] : 0.0; };
  std::fprintf(summary, "%.15e,%s,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%d,%d\n", frequency, cell.c_str(),
               dominant, best, order(0), order(2), order(6), order(12), energy, numAngleSamples, numSourceNodes);
}

bool writeForceCircumferentialOrders(const std::vector<NodeForceTimeBlock>& input) {
  const config::MOTOR_NVH_NODAL_FORCE& settings = conditions.motor_nvh_input.motor_nvh_nodal_force;
  std::vector<NodeForceTimeBlock> blocks;
  int badTimes = 0;
  // Blocks without a finite time must go before the sort, since a time that is not a number would
  // break the ordering std::stable_sort requires.
  for (const auto& block : input) {
    if (std::isfinite(block.time))
      blocks.push_back(block);
    else
      ++badTimes;
  }
  if (badTimes > 0)
    utility::Checker::printCheck("%s: skipped %d blocks whose time is not finite\n", kTag, badTimes);
  std::stable_sort(blocks.begin(), blocks.end(),
                   [](const NodeForceTimeBlock& a, const NodeForceTimeBlock& b) { return a.time < b.time; });
  const int N = static_cast<int>(blocks.size());
  const double baseFrequency = settings.FFT_FUNDAMENTAL_FREQUENCY;
  // Written as a negated comparison so that a base frequency that is not a number is refused too.
  if (N < 2 || !(baseFrequency > 0.0) || settings.FFT_SAMPLES_PER_PERIOD < 1) {
    utility::report("%s: skipped because explicit FFT_FUNDAMENTAL_FREQUENCY and FFT_SAMPLES_PER_PERIOD are required.\n",
                    kTag);
    return false;
  }

  std::map<int, NodeSeries> nodes;
  for (int n = 0; n < N; ++n) {
    for (const auto& entry : blocks[n].samples) {
      // A node absent from some block keeps zero force at that instant, because its whole series
      // is zeroed when it is first met. Its position is taken from the latest block that holds it.
      NodeSeries& node = nodes[entry.first];
      if (node.fx.empty()) {
        node.fx.assign(N, 0.0);
        node.fy.assign(N, 0.0);
      }
      node.x = entry.second.x;
      node.y = entry.second.y;
      node.fx[n] = entry.second.fx;
      node.fy[n] = entry.second.fy;
    }
  }
  if (nodes.empty()) {
    utility::report("%s: no block holds a force sample of a mesh node.\n", kTag);
    return false;
  }

  const char* block = "13_Boundary_Conditions/MOTOR_NVH_NODAL_FORCE";
  const int Q = io::raisedToDeclaredFloor(io::settings::declaredKey(block, "FORCE_ORDER_NUM_ANGLE_SAMPLES"),
                                          settings.FORCE_ORDER_NUM_ANGLE_SAMPLES);
  if (Q > kMaxCount) {
    utility::report("%s: skipped because FORCE_ORDER_NUM_ANGLE_SAMPLES = %d is above %.0f.\n", kTag, Q, kMaxCount);
    return false;
  }
  // Q angles cannot tell an order above Q / 2 from a lower one, so the orders stop there: 360
  // angles allow at most order 180.
  const int M = std::min(
      Q / 2, io::raisedToDeclaredFloor(io::settings::declaredKey(block, "FORCE_ORDER_MAX_ORDER"),
                                       settings.FORCE_ORDER_MAX_ORDER));
  SectorCopies copies;
  if (!sectorCopies(settings, copies)) return false;

  // The grid knows only the number of blocks, so they count as N equally spaced samples; their
  // times served for the order alone.
  const HarmonicGrid grid(N, settings);
  // The time spectrum, when it runs, has said so for both.
  if (settings.TIME_FFT == 0) grid.warnHarmonicsBeyondTheSamples(settings);
  // Node angles, reduced once; a node whose angle is not a number has no
  // place on the grid and is left out.
  const double cx = settings.FORCE_ORDER_CENTER[0], cy = settings.FORCE_ORDER_CENTER[1];
  std::map<int, double> angles;
  int badAngles = 0;
  for (auto& entry : nodes) {
    const double theta = std::atan2(entry.second.y - cy, entry.second.x - cx);
    if (!std::isfinite(theta)) {
      ++badAngles;
      continue;
    }
    // Only nodes entered here take part in the frequency loop, which walks the angles and not the
    // node map.
    angles[entry.first] = wrapAngle(theta);
    // The transform expects prepared series, and doing this once here spares repeating it for
    // every harmonic.
    entry.second.fx = grid.prepared(std::move(entry.second.fx));
    entry.second.fy = grid.prepared(std::move(entry.second.fy));
  }
  if (badAngles > 0)
    utility::Checker::printCheck("%s: skipped %d nodes whose angle is not finite\n", kTag, badAngles);

  CsvOutput orders(kOrdersFile);
  CsvOutput summary(kSummaryFile);
  for (const CsvOutput* out : {&orders, &summary}) {
    if (out->isOpen()) continue;
    utility::report("%s: cannot create %s\n", kTag, out->name());
    return false;
  }
  const bool wantGrid = settings.FORCE_ORDER_WRITE_GRID != 0;
  // Stays null when no grid is wanted; the tests below use it as the switch.
  std::unique_ptr<CsvOutput> gridFile;
  if (wantGrid) {
    gridFile = std::make_unique<CsvOutput>(kGridFile);
    // Asked for by FORCE_ORDER_WRITE_GRID: the step cannot do without it.
    if (!gridFile->isOpen()) {
      utility::report("%s: cannot create %s\n", kTag, kGridFile);
      return false;
    }
  }
  std::fprintf(orders.get(), "%s\n", kForceOrdersTable.header);
  std::fprintf(summary.get(), "%s\n", kForceOrderSummaryTable.header);
  if (gridFile) std::fprintf(gridFile->get(), "%s\n", kForceOrderGridTable.header);

  // Turns exp(-2 pi i j / Q), looked up with m i reduced modulo Q: for Q = 8, order 3 at angle 5
  // uses entry 15 % 8 = 7.
  std::vector<std::complex<double>> orderTurns(Q);
  for (int j = 0; j < Q; ++j) orderTurns[j] = std::polar(1.0, -kTwoPi * j / Q);
  for (int k = grid.first(); k <= grid.last(); ++k) {
    const double f = grid.frequency(k, baseFrequency);
    std::vector<std::complex<double>> FR(Q, 0.0), FT(Q, 0.0);
    int sources = 0;
    for (const auto& entry : angles) {
      const NodeSeries& node = nodes[entry.first];
      const std::complex<double> Fx = grid.transform(node.fx, k);
      const std::complex<double> Fy = grid.transform(node.fy, k);
      // A node with no force at this harmonic is not counted either, so the source count in the
      // files can differ between frequencies.
      if (std::abs(Fx) == 0.0 && std::abs(Fy) == 0.0) continue;
      const double theta = entry.second;
      const double c = std::cos(theta), s = std::sin(theta);
      // Projection on the radial direction (c, s) and the tangential direction (-s, c): at 90
      // degrees the radial part is Fy and the tangential part is -Fx.
      const std::complex<double> Fr = c * Fx + s * Fy;
      const std::complex<double> Ft = c * Fy - s * Fx;
      // The parts refer to the node's own radius, so a repeated sector needs only a shifted angle
      // and, when the copies alternate, a minus sign on the odd ones.
      for (int copy = 0; copy < copies.count; ++copy) {
        const double phi = wrapAngle(copy * copies.angle + theta);
        // Rounds to the nearest grid angle, and the modulus brings the end of the circle back to
        // its start: with Q = 4, an angle of 6.0 gives 3.82, rounds to 4 and lands on 0.
        const int index = static_cast<int>(static_cast<long long>(std::floor(phi * Q / kTwoPi + 0.5)) % Q);
        const double sign = copies.alternate && copy % 2 == 1 ? -1.0 : 1.0;
        // Forces falling on the same grid angle add up, so the grid holds total force per angle,
        // not an average.
        FR[index] += sign * Fr;
        FT[index] += sign * Ft;
      }
      // Counted once per node, however many copies were laid down.
      ++sources;
    }
    if (gridFile)
      for (int i = 0; i < Q; ++i)
        std::fprintf(gridFile->get(), "%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e\n", f, i * kTwoPi / Q,
                     FR[i].real(), FR[i].imag(), FT[i].real(), FT[i].imag(),
                     std::sqrt(std::norm(FR[i]) + std::norm(FT[i])));
    std::vector<std::complex<double>> R(M + 1, 0.0), T(M + 1, 0.0);
    std::vector<double> A(M + 1, 0.0);
    for (int m = 0; m <= M; ++m) {
      for (int i = 0; i < Q; ++i) {
        const std::complex<double> turn = orderTurns[(static_cast<long long>(m) * i) % Q];
        R[m] += FR[i] * turn;
        T[m] += FT[i] * turn;
      }
      // Dividing by Q makes order 0 the mean over the grid: a force of 2 at every angle gives 2.
      R[m] /= static_cast<double>(Q);
      T[m] /= static_cast<double>(Q);
      // Combines both directions without a phase: magnitudes 3 and 4 give 5. Hence the FXY rows
      // below go through the magnitudes argument.
      A[m] = std::sqrt(std::norm(R[m]) + std::norm(T[m]));
    }
    writeForceOrderComponent(orders.get(), summary.get(), f, "FR", R, nullptr, M, Q, sources);
    writeForceOrderComponent(orders.get(), summary.get(), f, "FT", T, nullptr, M, Q, sources);
    writeForceOrderComponent(orders.get(), summary.get(), f, "FXY", R, &A, M, Q, sources);
  }
  const bool written = gridFile ? closeOutputs(kTag, {&orders, &summary, gridFile.get()})
                                : closeOutputs(kTag, {&orders, &summary});
  // The success line is printed only after the outputs have closed without error.
  if (!written) return false;
  utility::Checker::printCheck(
      "%s: files = motor_nvh_force_circumferential_orders.csv, motor_nvh_force_circumferential_order_summary.csv%s; "
      "frequencies=%d, samples=%d\n",
      kTag, wantGrid ? ", motor_nvh_force_circumferential_grid.csv" : "", grid.count(), Q);
  return true;
}

}  // namespace motor_nvh
