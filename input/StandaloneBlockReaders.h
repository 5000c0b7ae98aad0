#pragma once
// Stand-alone readers of single numbered blocks with range checks. The
// runtime-parameter reader reads the same blocks without checks; these are
// kept for callers that want a checked block on its own. Each acts only on a
// held JSON document, copies every accepted key into validJson under its
// block, and rejects a value out of range with
// errorJsonReader("in input json file.", key).
#include "core/io/FileType.h"

// Values a reader checks but does not store in conditions.
struct StandaloneBlockValues {
  double ICCG_CONV = 1e-6;
  double ACCEL_FACTOR = 1.02;
  double DIV_FACTOR = 10.0;
  int DIV_ITERATIONS = 10;
  int SOLVER = 0;
  int MAX_ITERATIONS = 0;
  int POINTS_IN_1D = 3;
  int POINT_IN_TRIANGLE = 7;
  int ELEMENT_ORDER = 1;
  io::file_type POST_DATA_FILE = io::NONE;
  int ELEM_OUT = 1;
  int NODE_OUT = 1;
  int AVERAGE = 0;
  int WIDE = 0;
  int SUF_OPTION = 0;
  int POST_COORDINATE = 0;
  int GEOMETRY = 0;
  double DELTA_Z_THETA = 0.0;  // radians when GEOMETRY is 1
  int SAMPLE1 = 0;
  int SAMPLE2 = 0;
};

// The scratch values of the last reading of each block.
const StandaloneBlockValues& standaloneBlockValues();

// "5_Convergence_Conditions"; stores ICCG_CONV and MAX_ITERATIONS.
bool _readBlock5_Convergence_Conditions();
// "6_Gaussian_Integral_Point"; stores ELEMENT_ORDER.
bool _readBlock6_Gaussian_Integral_Point();
// "10_2_Output_Files"; stores POST_DATA_FILE.
bool _readBlock10_2_Output_Files();
// "12_Geometry" (required); stores geometry_thickness for GEOMETRY 0.
bool _readBlock12_Geometry();
// "00_Sample": a template with two switches; stores nothing.
bool _readBlock00_Sample();
