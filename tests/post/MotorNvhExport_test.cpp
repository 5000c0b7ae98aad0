// Runs the nodal force link for the Python checks against numpy and scipy:
// with VELOSTRA_NVH_EXPORT_DIR set, the link runs in that directory on
// "forces.orm" and a ring of nodes (and the tooth link on "teeth.csv" when
// that file is there); without it the test does nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "MotorNvhTestSupport.h"
#include "core/config/Conditions.h"
#include "core/elements/SurfaceElementType.h"
#include "core/io/Logs.h"
#include "post/CircumferentialOrderAnalysis.h"
#include "post/CylindricalRadiation.h"
#include "post/ModalFrequencyResponse.h"
#include "post/NodalForceMapper.h"
#include "post/OuterBoundaryVelocity.h"
#include "post/ToothForceMapper.h"

namespace {

// "settings.txt": lines "KEY value". NODES is the ring's node count (node i
// at angle 2 pi (i-1) / NODES on the unit circle, x and y unknowns 2i-1 and
// 2i); the other keys are settings of the link.
TEST(MotorNvhExport, NodalForceChain) {
  const char* dir = std::getenv("VELOSTRA_NVH_EXPORT_DIR");
  if (dir == nullptr) return;
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir), 0);
  config::resetConditions();
  auto& s = conditions.motor_nvh_input.motor_nvh_nodal_force;
  s.ENABLED = 1;
  s.FORCE_FILE = "forces.orm";
  std::map<std::string, int*> ints = {{"TIME_FFT", &s.TIME_FFT},
                                      {"FFT_REMOVE_DC", &s.FFT_REMOVE_DC},
                                      {"FFT_WINDOW", &s.FFT_WINDOW},
                                      {"FFT_ONE_SIDED", &s.FFT_ONE_SIDED},
                                      {"FFT_MAX_HARMONIC", &s.FFT_MAX_HARMONIC},
                                      {"FFT_SAMPLES_PER_PERIOD", &s.FFT_SAMPLES_PER_PERIOD},
                                      {"FORCE_CIRCUMFERENTIAL_ORDER", &s.FORCE_CIRCUMFERENTIAL_ORDER},
                                      {"FORCE_ORDER_NUM_ANGLE_SAMPLES", &s.FORCE_ORDER_NUM_ANGLE_SAMPLES},
                                      {"FORCE_ORDER_MAX_ORDER", &s.FORCE_ORDER_MAX_ORDER},
                                      {"FORCE_ORDER_EXPAND_TO_FULL_CIRCLE", &s.FORCE_ORDER_EXPAND_TO_FULL_CIRCLE},
                                      {"FORCE_ORDER_EXPANSION_SIGN", &s.FORCE_ORDER_EXPANSION_SIGN}};
  std::map<std::string, double*> reals = {{"FFT_FUNDAMENTAL_FREQUENCY", &s.FFT_FUNDAMENTAL_FREQUENCY},
                                          {"FORCE_ORDER_SOURCE_ANGLE_DEG", &s.FORCE_ORDER_SOURCE_ANGLE_DEG},
                                          {"FORCE_ORDER_TARGET_ANGLE_DEG", &s.FORCE_ORDER_TARGET_ANGLE_DEG}};
  int count = 0;
  bool fails = false;  // FAILS 1: the link is expected to refuse the run
  double sector = 360.0;
  std::ifstream in("settings.txt");
  std::string key;
  double value = 0.0;
  while (in >> key >> value) {
    if (key == "NODES") count = static_cast<int>(value);
    if (key == "SECTOR_DEG") sector = value;
    if (key == "FAILS") fails = value != 0.0;
    if (ints.count(key)) *ints[key] = static_cast<int>(value);
    if (reals.count(key)) *reals[key] = value;
  }
  std::vector<meshbuilders::NodeSpec> specs;
  for (int i = 0; i < count; ++i) {
    const double theta = sector * M_PI / 180.0 * i / count;
    specs.push_back({i + 1, std::cos(theta), std::sin(theta), 0.0});
  }
  // The ring's segments are the boundary of tooth 1 (surface material 5).
  std::vector<meshbuilders::ElementSpec> segments;
  fem::SurfaceElementType::initializeElementType();
  for (int i = 1; i < count; ++i) segments.push_back({&fem::SurfaceElementType::LINE_N2E1, {i, i + 1}, 5});
  auto mesh = meshbuilders::buildMesh(specs, {}, segments);
  for (int i = 1; i <= count; ++i) nvhtest::numberNode(nvhtest::node(*mesh, i), 2 * i - 1, 2 * i);
  {
    utility::Checker checkLog;
    utility::Outputter outputLog;
    EXPECT_EQ(motor_nvh::runConfiguredNodalForceMapping(mesh.get()), !fails);
    if (testsupport::fileExists("teeth.csv")) {
      auto& teeth = conditions.motor_nvh_input.tooth_force_mapping;
      teeth.ENABLED = 1;
      teeth.FORCE_FILE = "teeth.csv";
      teeth.TEETH = {{1, 5, 0, 0.0}};
      EXPECT_TRUE(motor_nvh::runConfiguredToothForceMapping(mesh.get()));
    }
  }
  config::resetConditions();
  ASSERT_EQ(chdir(previous), 0);
}

// With VELOSTRA_NVH_RESPONSE_DIR set, the response links run in that
// directory on the modal and force files there. "settings.txt" holds "KEY
// value" lines: CHAIN 1 gives three nodes with one x unknown each (1, 2, 3)
// and runs the frequency response alone; otherwise NODES nodes on a circle
// of RADIUS about (CX, CY) with x and y unknowns 2i-1 and 2i, and all four
// links run. The other keys are settings of the links.
TEST(MotorNvhExport, ResponseChain) {
  const char* dir = std::getenv("VELOSTRA_NVH_RESPONSE_DIR");
  if (dir == nullptr) return;
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir), 0);
  config::resetConditions();
  auto& nvh = conditions.motor_nvh_input;
  auto& response = nvh.motor_nvh_frequency_response;
  auto& orders = nvh.motor_nvh_circumferential_fft;
  auto& sound = nvh.motor_nvh_acoustic_radiation;
  std::map<std::string, int*> ints = {{"DAMPING_TYPE", &response.DAMPING_TYPE},
                                      {"TOP_MODES", &response.TOP_MODES},
                                      {"NUM_ANGLE_SAMPLES", &orders.NUM_ANGLE_SAMPLES},
                                      {"MAX_ORDER", &orders.MAX_ORDER},
                                      {"PHASOR_CONVENTION", &sound.PHASOR_CONVENTION}};
  std::map<std::string, double*> reals = {{"DAMPING_RATIO", &response.DAMPING_RATIO},
                                          {"RAYLEIGH_ALPHA", &response.RAYLEIGH_ALPHA},
                                          {"RAYLEIGH_BETA", &response.RAYLEIGH_BETA},
                                          {"AXIAL_LENGTH", &sound.AXIAL_LENGTH},
                                          {"CX", &nvh.motor_nvh_outer_velocity.CENTER[0]},
                                          {"CY", &nvh.motor_nvh_outer_velocity.CENTER[1]}};
  int count = 0, chain = 0;
  double radius = 1.0;
  std::ifstream in("settings.txt");
  std::string key;
  double value = 0.0;
  while (in >> key >> value) {
    if (key == "NODES") count = static_cast<int>(value);
    if (key == "CHAIN") chain = static_cast<int>(value);
    if (key == "RADIUS") radius = value;
    if (ints.count(key)) *ints[key] = static_cast<int>(value);
    if (reals.count(key)) *reals[key] = value;
  }
  std::vector<meshbuilders::NodeSpec> specs;
  const double cx = nvh.motor_nvh_outer_velocity.CENTER[0], cy = nvh.motor_nvh_outer_velocity.CENTER[1];
  if (chain != 0) count = 3;
  for (int i = 0; i < count; ++i) {
    const double theta = 2.0 * M_PI * i / count;
    specs.push_back({i + 1, cx + radius * std::cos(theta), cy + radius * std::sin(theta), 0.0});
  }
  auto mesh = meshbuilders::buildMesh(specs, {});
  for (int i = 1; i <= count; ++i)
    nvhtest::numberNode(nvhtest::node(*mesh, i), chain != 0 ? i : 2 * i - 1, chain != 0 ? 0 : 2 * i);
  {
    utility::Checker checkLog;
    utility::Outputter outputLog;
    response.ENABLED = 1;
    EXPECT_TRUE(motor_nvh::runConfiguredModalFrequencyResponse(mesh.get()));
    if (chain == 0) {
      nvh.motor_nvh_outer_velocity.ENABLED = 1;
      orders.ENABLED = 1;
      sound.ENABLED = 1;
      EXPECT_TRUE(motor_nvh::runConfiguredOuterBoundaryVelocity(mesh.get()));
      EXPECT_TRUE(motor_nvh::runConfiguredCircumferentialOrderAnalysis());
      EXPECT_TRUE(motor_nvh::runConfiguredCylindricalRadiation());
    }
  }
  config::resetConditions();
  ASSERT_EQ(chdir(previous), 0);
}

}  // namespace
