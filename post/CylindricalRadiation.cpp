#include "post/CylindricalRadiation.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/StepFileTable.h"
#include "core/io/Warning.h"
#include "input/DeclaredDomains.h"
#include "assembly/StructuralModel.h"
#include "core/io/WrittenFile.h"
#include "core/io/RunFailure.h"
#include "post/ChainTables.h"
#include "post/MotorNvhCsv.h"
#include "post/MotorNvhStepFiles.h"
#include "post/RunStepFiles.h"
#include "post/StandingWave.h"

namespace motor_nvh {

const char* const kRadiationFiles[4] = {io::kRadiationSummaryTable.file, io::kRadiationContributionsTable.file,
                                        io::kRadiationPeaksTable.file, io::kRadiationWarningFile};

namespace {

const char kTag[] = "MOTOR_NVH_ACOUSTIC_RADIATION";
const char kBlock[] = "13_Boundary_Conditions/MOTOR_NVH_ACOUSTIC_RADIATION";
const double kTwoPiExact = 6.283185307179586;

double decibels(double power, double reference) { return 10.0 * std::log10(std::max(power, 1e-300) / reference); }

// The quantity an order of the order table holds, by its `quantity` cell.
enum class OrderQuantity { VELOCITY, DISPLACEMENT, UNKNOWN };

OrderQuantity orderQuantityOf(const std::string& cell) {
  if (cell == "vn") return OrderQuantity::VELOCITY;
  if (cell == "un") return OrderQuantity::DISPLACEMENT;
  return OrderQuantity::UNKNOWN;
}

// v = i omega u: the phasor of a value Re(u e^(i omega t)) turned by a
// quarter period and scaled by omega.
void displacementToVelocity(OrderSpectrum& row) {
  const double omega = kTwoPiExact * row.frequency_hz;
  const double re = row.value_real;
  row.value_real = -omega * row.value_imag;
  row.value_imag = omega * re;
  row.value_abs = std::fabs(omega) * row.value_abs;
}

}  // namespace

double radiationEfficiency(int order, double kR) {
  const double k = std::max(kR, 0.0);
  const double n = std::fabs(static_cast<double>(order));
  if (n == 0.0) return std::min(k * k, 1.0);
  const double x = std::min(std::max(k / (n + k + 1e-30), 0.0), 1.0);
  if (x <= 0.0) return 0.0;
  const double e = 2.0 * n * std::log(x);
  return e < -745.0 ? 0.0 : std::min(std::exp(e), 1.0);
}

double aWeightingDb(double f) {
  if (!(f > 0.0)) return 0.0;
  const double F = f * f;
  const double ra = 148840000.0 * F * F /
                    std::max((F + 148840000.0) * (F + 424.36) * std::sqrt((F + 11599.29) * (F + 544496.41)), 1e-300);
  return 20.0 * std::log10(std::max(ra, 1e-300)) + 2.0;
}

bool computeRadiation(const SpectrumTable& table, double R, double L, double rho, double c, double wRef,
                      int useAWeighting, int rms, std::vector<FrequencySummary>& summaries,
                      std::vector<OrderContribution>& contributions, const StandingWaveTie& tie) {
  if (!(R > 0.0) || !(L > 0.0) || !(rho > 0.0) || !(c > 0.0)) return false;
  const double phasor = rms != 0 ? 1.0 : 0.5;
  const double C = rho * c * (kTwoPiExact * R * L) * phasor;
  const double reference = std::max(wRef, 1e-300);
  const size_t firstRow = summaries.size();
  double maxTotal = 0.0;
  for (const auto& entry : table) {
    const double f = entry.first;
    const double kR = kTwoPiExact * R * f / c;
    double total = 0.0, dominantIndex = 0.0, dominantAmplitude = 0.0;
    const double tieWidth = tie.at(f);
    int dominantOrder = 0;
    for (const OrderSpectrum& component : entry.second) {
      const double sigma = radiationEfficiency(component.order, kR);
      const double v = component.value_abs;
      const double W = v * v * C * sigma;
      contributions.push_back({f, component.order, kR, sigma, v, W, decibels(W, reference)});
      total += W;
      const bool halves = halvesOfAStandingWave(component.order, v, dominantOrder, dominantAmplitude, tieWidth);
      if (halves ? component.order > 0 : W > dominantIndex) {
        dominantIndex = W;
        dominantAmplitude = v;
        dominantOrder = component.order;
      }
    }
    FrequencySummary row;
    row.frequency_hz = f;
    row.total_index = total;
    row.total_index_db = decibels(total, reference);
    row.a_weighting_db = useAWeighting != 0 ? aWeightingDb(f) : 0.0;
    row.a_weighted_db = row.total_index_db + row.a_weighting_db;
    row.dominant_order = dominantOrder;
    row.dominant_order_index = dominantIndex;
    row.dominant_order_db = decibels(dominantIndex, reference);
    summaries.push_back(row);
    maxTotal = std::max(maxTotal, total);
  }
  if (summaries.size() == firstRow) return false;
  if (maxTotal > 0.0)
    for (size_t i = firstRow; i < summaries.size(); ++i)
      summaries[i].relative_to_max_db =
          10.0 * std::log10(std::max(summaries[i].total_index, 1e-300) / std::max(maxTotal, 1e-300));
  return true;
}

namespace {

// What the outer velocity file says of the boundary: the largest distance
// from the outer velocity's CENTER over its rows (the radius is measured
// about the axis the velocities were taken about, wherever the model lies;
// 0 when the file cannot be read), and the places of its first frequency:
// how many distinct ones, and the first. Of an expanded outer velocity
// the places are those of the modelled sector (copy 0): its turned copies
// are no length of boundary the model has. A place met by another copy's
// is merged (copy -1), so a sector with one stands for more than one place.
struct OuterBoundaryRows {
  bool read = false;
  double radius = 0.0;
  int places = 0;
  std::pair<double, double> first{0.0, 0.0};
};

OuterBoundaryRows outerBoundaryRows(const std::string& path) {
  const auto& center = conditions.motor_nvh_input.motor_nvh_outer_velocity.CENTER;
  const bool expanded = headerNames(path, "copy_index");
  std::vector<std::string> columns{"frequency_hz", "x", "y"};
  if (expanded) columns.push_back("copy_index");
  OuterBoundaryRows rows;
  std::vector<std::pair<double, double>> places;
  bool merged = false, seen = false;
  double firstFrequency = 0.0;
  rows.read = readTable(kRadiusOuterVelocityKey, path, columns, [&](const CsvRow& cells) {
    rows.radius = std::max(rows.radius, std::hypot(cells.real(1) - center[0], cells.real(2) - center[1]));
    if (!seen) firstFrequency = cells.real(0), seen = true;
    if (cells.real(0) != firstFrequency) return;
    const int copy = expanded ? cells.integer(3) : 0;
    if (copy == 0) places.emplace_back(cells.real(1), cells.real(2));
    merged = merged || copy < 0;
  });
  std::sort(places.begin(), places.end());
  rows.places = static_cast<int>(std::unique(places.begin(), places.end()) - places.begin());
  if (merged) rows.places = std::max(rows.places, 2);
  if (!places.empty()) rows.first = places.front();
  return rows;
}

void writeSummaryRow(FILE* file, const FrequencySummary& r) {
  std::fprintf(file, "%.15e,%.15e,%.15e,%.15e,%d,%.15e,%.15e,%.15e,%.15e\n", r.frequency_hz, r.total_index,
               r.total_index_db, r.relative_to_max_db, r.dominant_order, r.dominant_order_index, r.dominant_order_db,
               r.a_weighting_db, r.a_weighted_db);
}

bool runCylindricalRadiation() {
  const config::MOTOR_NVH_ACOUSTIC_RADIATION& s = conditions.motor_nvh_input.motor_nvh_acoustic_radiation;

  // A wave of order -n is order n travelling the other way: the limit is on
  // |order|. Sound is radiated by velocity: each row says which quantity it
  // holds, and an order of normal displacement u is the velocity i omega u
  // at its own frequency.
  SpectrumTable table;
  bool displacement = false;
  const bool bounded = !io::belowDeclaredFloor(io::settings::declaredKey(kBlock, "MAX_ORDER"), s.MAX_ORDER);
  const bool opened = readTable(kOrderSpectrumKey, s.ORDER_SPECTRUM_FILE,
                                {"frequency_hz", "order", "value_real", "value_imag", "value_abs", "quantity"},
                                [&](const CsvRow& cells) {
    OrderSpectrum row;
    row.frequency_hz = cells.real(0);
    row.order = cells.integer(1);
    row.value_real = cells.real(2);
    row.value_imag = cells.real(3);
    // An empty amplitude (or 0) is that of the complex value.
    row.value_abs = cells.empty(4) ? 0.0 : cells.real(4);
    const OrderQuantity quantity = orderQuantityOf(cells.text(5));
    if (quantity == OrderQuantity::UNKNOWN)
      cells.refuseCell(5, "is neither \"vn\" (normal velocity) nor \"un\" (normal displacement, QUANTITY "
                          "\"UN\" of MOTOR_NVH_CIRCUMFERENTIAL_FFT): the radiation cannot tell which quantity the "
                          "order holds");
    if (bounded && std::abs(static_cast<long long>(row.order)) > s.MAX_ORDER) return;
    if (!(row.value_abs > 0.0)) row.value_abs = std::hypot(row.value_real, row.value_imag);
    if (quantity == OrderQuantity::DISPLACEMENT) {
      displacementToVelocity(row);
      displacement = true;
    }
    table[row.frequency_hz].push_back(row);
  });
  if (!opened || table.empty()) {
    utility::report("%s: failed to read %s\n", kTag, s.ORDER_SPECTRUM_FILE.c_str());
    return false;
  }
  // Sound power is radiated from a length of boundary: a boundary of one
  // place (about a CENTER off the machine's axis) has none, and its one
  // velocity would pass for the whole circle's. Checked on the outer
  // velocity this run wrote, or reads for its radius.
  const config::MOTOR_NVH_OUTER_VELOCITY& outerVelocity = conditions.motor_nvh_input.motor_nvh_outer_velocity;
  OuterBoundaryRows boundary;
  if (!(s.RADIUS > 0.0) || outerVelocity.ENABLED != 0) boundary = outerBoundaryRows(s.OUTER_VELOCITY_FILE);
  if (boundary.read && boundary.places == 1) {
    utility::report("%s: the outer boundary in %s is one place, (%.9g, %.9g), about CENTER (%.15g, %.15g) of "
                    "MOTOR_NVH_OUTER_VELOCITY: a boundary of no length radiates no sound power its velocity could "
                    "give; give CENTER the point of the machine's axis\n",
                    kTag, s.OUTER_VELOCITY_FILE.c_str(), boundary.first.first, boundary.first.second, outerVelocity.CENTER[0],
                    outerVelocity.CENTER[1]);
    return false;
  }
  if (displacement)
    utility::Checker::printCheck("%s: %s holds orders of the normal displacement (quantity un): each is taken as the "
                                 "velocity i 2 pi f u at its frequency f\n",
                                 kTag, s.ORDER_SPECTRUM_FILE.c_str());
  const double R = s.RADIUS > 0.0 ? s.RADIUS : boundary.radius;
  const double L = s.AXIAL_LENGTH > 0.0 ? s.AXIAL_LENGTH : matrix::structural2DThickness();
  std::vector<FrequencySummary> summaries;
  std::vector<OrderContribution> contributions;
  if (!std::isfinite(R) || !std::isfinite(L) ||
      !computeRadiation(table, R, L, s.AIR_DENSITY, s.SOUND_SPEED, s.REFERENCE_POWER, s.USE_A_WEIGHTING,
                        s.PHASOR_CONVENTION, summaries, contributions, StandingWaveTie::ofResponseModes())) {
    utility::report("%s: skipped because acoustic parameters are invalid. radius=% .8e axial_length=% .8e\n", kTag,
                    R, L);
    return false;
  }

  CsvOutput summary(kRadiationFiles[0]);
  CsvOutput orders(kRadiationFiles[1]);
  CsvOutput peaks(kRadiationFiles[2]);
  for (const CsvOutput* out : {&summary, &orders, &peaks}) {
    if (out->isOpen()) continue;
    utility::report("%s: failed to write CSV outputs.\n", kTag);
    utility::report("%s: cannot create %s\n", kTag, out->name());
    return false;
  }
  std::fprintf(summary.get(), "%s\n", kRadiationSummaryTable.header);
  for (const FrequencySummary& row : summaries) writeSummaryRow(summary.get(), row);
  std::fprintf(orders.get(), "%s\n", kRadiationContributionsTable.header);
  for (const OrderContribution& c : contributions)
    std::fprintf(orders.get(), "%.15e,%d,%.15e,%.15e,%.15e,%.15e,%.15e\n", c.frequency_hz, c.order, c.kR, c.sigma,
                 c.velocity_order_abs, c.power_index, c.power_index_db);

  std::vector<FrequencySummary> band;
  for (const FrequencySummary& row : summaries)
    if (row.frequency_hz >= s.MIN_PEAK_FREQUENCY && row.frequency_hz <= s.MAX_PEAK_FREQUENCY) band.push_back(row);
  std::stable_sort(band.begin(), band.end(),
                   [](const FrequencySummary& a, const FrequencySummary& b) { return a.total_index > b.total_index; });
  const size_t numPeaks = std::min(
      static_cast<size_t>(io::raisedToDeclaredFloor(io::settings::declaredKey(kBlock, "NUM_PEAKS"), s.NUM_PEAKS)),
      band.size());
  std::fprintf(peaks.get(), "%s\n", kRadiationPeaksTable.header);
  for (size_t i = 0; i < numPeaks; ++i) {
    const FrequencySummary& r = band[i];
    std::fprintf(peaks.get(), "%d,%.15e,%.15e,%.15e,%.15e,%d,%.15e,%.15e,%.15e\n", static_cast<int>(i + 1),
                 r.frequency_hz, r.total_index, r.total_index_db, r.relative_to_max_db, r.dominant_order,
                 r.dominant_order_index, r.dominant_order_db, r.a_weighted_db);
  }
  if (!closeOutputs(kTag, {&summary, &orders, &peaks})) return false;

  if (FILE* warning = io::openWritten(kRadiationFiles[3])) {
    std::fputs(
        "This is a simplified acoustic radiation index based on 2D outer-surface normal velocity and cylindrical "
        "radiation approximation.\n"
        "It does not include housing, brackets, bearing supports, winding impregnation, measured damping, 3D end "
        "effects, or installation conditions.\n"
        "Use this result mainly for relative comparison, resonance screening, and identification of risky "
        "frequency/order components.\n",
        warning);
    utility::requireWritten(io::closeWritten(warning, kRadiationFiles[3]), kRadiationFiles[3]);
  }
  utility::Outputter::printOutput("%s: frequencies = %d\n", kTag, static_cast<int>(summaries.size()));
  utility::Checker::printCheck(
      "%s: files = motor_nvh_acoustic_radiation_summary.csv, motor_nvh_acoustic_order_contributions.csv, "
      "motor_nvh_acoustic_radiation_peaks.csv\n",
      kTag);
  utility::Checker::printCheck("%s: radius=% .8e axial_length=% .8e model=cylindrical_relative\n", kTag, R, L);
  return true;
}

}  // namespace

bool runConfiguredCylindricalRadiation() {
  if (conditions.motor_nvh_input.motor_nvh_acoustic_radiation.ENABLED == 0) return true;
  // No earlier run's result may pass for this one's, and a failed run
  // leaves none of its own.
  StepRun step(post::stepFilesOf(conditions, io::kRadiationStep, false));
  return step.finish(runCylindricalRadiation());
}

bool runCylindricalRadiationUnitTests() {
  const double R = 0.1, L = 0.06, rho = 1.2041, c = 343.0;
  auto run = [&](double amplitude, std::vector<FrequencySummary>& rows) {
    SpectrumTable table;
    table[1000.0].push_back({1000.0, 2, 0.0, 0.0, amplitude});
    std::vector<OrderContribution> contributions;
    return computeRadiation(table, R, L, rho, c, 1e-12, 0, 1, rows, contributions) && !rows.empty();
  };
  std::vector<FrequencySummary> a, b;
  if (!run(1e-4, a) || !run(2e-4, b)) return false;
  const double totalA = a[0].total_index, totalB = b[0].total_index;
  // The worked example itself, from the closed form of the model: order 2
  // at kR = 2 pi R f / c radiates |v|^2 rho c 2 pi R L (kR / (2 + kR))^4.
  const double kR = 2.0 * 3.14159265358979323846 * R * 1000.0 / c;
  const double sigma = std::pow(kR / (2.0 + kR), 4);
  const double expected = 1e-8 * rho * c * 2.0 * 3.14159265358979323846 * R * L * sigma;
  const bool absolute = std::fabs(kR - 1.831832) < 1e-6 && std::fabs(sigma - 0.0522296) < 1e-7 &&
                        std::fabs(totalA - expected) < 1e-12 * expected &&
                        std::fabs(totalA - 8.13214e-9) < 1e-5 * 8.13214e-9 &&
                        std::fabs(a[0].total_index_db - 39.1020) < 1e-4;
  return absolute && std::fabs(totalB / totalA - 4.0) < 1e-10 &&
         std::fabs(b[0].total_index_db - 6.020599913279624 - a[0].total_index_db) < 1e-9;
}

}  // namespace motor_nvh
