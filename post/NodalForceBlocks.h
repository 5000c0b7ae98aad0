#pragma once
// The per-time-step data the nodal force mapping collects and hands to the
// force time spectrum and the circumferential force orders.
#include <complex>
#include <map>
#include <vector>

namespace motor_nvh {

struct NodeForceSample {
  double x = 0.0;
  double y = 0.0;
  double fx = 0.0;
  double fy = 0.0;
  double fz = 0.0;
};

struct NodeForceTimeBlock {
  int step_no = 0;
  int sub_step_no = 0;
  int block_step_no = 0;
  double time = 0.0;
  std::map<int, NodeForceSample> samples;  // by node id
};

struct ReducedTimeBlock {
  int step_no = 0;
  int sub_step_no = 0;
  int block_step_no = 0;
  double time = 0.0;
  std::map<int, std::complex<double>> values;  // by reduced DOF id
};

}  // namespace motor_nvh
