#pragma once
// The run configuration record: everything a run is configured with, plus
// the per-run objects later phases store in it. One process-wide instance,
// `conditions`, which every phase reads and writes by name. Members filled
// from one JSON key carry that key's spelling; the others are lower case.
#include <memory>
#include <string>
#include <vector>

#include "core/config/MaterialProperty.h"
#include "core/config/MotorNvhInput.h"
#include "core/config/Plane.h"
#include "core/config/PotentialSource.h"
#include "core/config/StructuralInput.h"
#include "core/config/ThermalNetworkInput.h"
#include "core/config/VolumeHeatAndBdfInput.h"
#include "core/io/FileType.h"

namespace fem {
class Mesh;
}

namespace config {

class Conditions {
 public:
  using STRUCTURAL_INPUT = config::STRUCTURAL_INPUT;
  using CONTACT_INPUT = config::CONTACT_INPUT;
  using MOTOR_NVH_INPUT = config::MOTOR_NVH_INPUT;
  using THERMAL_NETWORK_INPUT = config::THERMAL_NETWORK_INPUT;
  using THERMAL_VOLUME_HEAT_SOURCES_INPUT = config::THERMAL_VOLUME_HEAT_SOURCES_INPUT;
  using BDF_IMPORT_INPUT = config::BDF_IMPORT_INPUT;
  // The entry and group types of the nested records, by their record-scoped names.
  using STRUCTURAL_BOUNDARY_CONDITION = config::STRUCTURAL_BOUNDARY_CONDITION;
  using STRUCTURAL_CYCLIC_SECTOR_BC = config::STRUCTURAL_CYCLIC_SECTOR_BC;
  using STRUCTURAL_RADIAL_SUPPORT_BC = config::STRUCTURAL_RADIAL_SUPPORT_BC;
  using STRUCTURAL_CYLINDRICAL_CONSTRAINT = config::STRUCTURAL_CYLINDRICAL_CONSTRAINT;
  using STRUCTURAL_NODAL_LOAD = config::STRUCTURAL_NODAL_LOAD;
  using STRUCTURAL_SURFACE_TRACTION = config::STRUCTURAL_SURFACE_TRACTION;
  using STRUCTURAL_SURFACE_PRESSURE = config::STRUCTURAL_SURFACE_PRESSURE;
  using CENTRIFUGAL_LOAD = config::CENTRIFUGAL_LOAD;
  using STRUCTURAL_2D = config::STRUCTURAL_2D;
  using STRUCTURAL_MODAL = config::STRUCTURAL_MODAL;
  using CONTACT_PAIR = config::CONTACT_PAIR;
  using TOOTH_FORCE_TOOTH = config::TOOTH_FORCE_TOOTH;
  using TOOTH_FORCE_MAPPING = config::TOOTH_FORCE_MAPPING;
  using MOTOR_NVH_NODAL_FORCE = config::MOTOR_NVH_NODAL_FORCE;
  using MOTOR_NVH_FREQUENCY_RESPONSE = config::MOTOR_NVH_FREQUENCY_RESPONSE;
  using MOTOR_NVH_OUTER_VELOCITY = config::MOTOR_NVH_OUTER_VELOCITY;
  using MOTOR_NVH_CIRCUMFERENTIAL_FFT = config::MOTOR_NVH_CIRCUMFERENTIAL_FFT;
  using MOTOR_NVH_ACOUSTIC_RADIATION = config::MOTOR_NVH_ACOUSTIC_RADIATION;
  using THERMAL_VOLUME_HEAT_SOURCE = config::THERMAL_VOLUME_HEAT_SOURCE;
  using THERMAL_VOLUME_HEAT_SOURCE_PHASE = config::THERMAL_VOLUME_HEAT_SOURCE_PHASE;
  using THERMAL_VOLUME_HEAT_SOURCE_RESULT = config::THERMAL_VOLUME_HEAT_SOURCE_RESULT;

  // The runtime parameters exactly as the numbered blocks gave them.
  struct JSON_RUNTIME_PARAMETERS {
    int RENUMBERING = 1;
    int SCALING = 1;
    int LINE_SEARCH = 0;
    int MATRIX_ASYMMETRICITY = 0;
    int NODE_ORDER = 1;
    int QUAD_TRI = 0;
    int PARALLEL_NO = 1;
    int PARALLEL_OPTION = 0;
    double ICCG_CONV = 1e-6;
    double ACCEL_FACTOR = 1.0;
    double DIV_FACTOR = 10.0;
    int DIV_ITERATIONS = 10;
    int SOLVER = 0;
    double THETA = 0.0;
    int MAX_ITERATIONS = 1000;
    double NON_LINEAR_CONV = 0.001;
    double RELAXATION = 1.0;
    int NO_ITERATIONS = 20;
    int INIT_OPTION = 0;
    double ICCG_CONV_RATIO = 0.0;
    double CHECK_B = 0.0;
    int NON_LINEAR_METHOD = 0;
    int POINTS_IN_1D = 3;
    int POINT_IN_TRIANGLE = 7;
    int ELEMENT_ORDER = 1;
    int INITIAL_STEP = -1;
    int DATA_TYPE = 0;
    double INITIAL_PHASE = 0.0;
    int MULTI = 0;
    int OUTPUT_STEP_NO = 0;
    std::vector<int> NO_STEPS;
    std::vector<double> DELTA_TIME;
    double INITIAL_TIME = 0.0;
    int TIME_DIFF = 0;
    int RESTART_FILE_OPTION = 0;
    int ALL_STEP_OUTPUT = 0;
    std::vector<std::vector<int>> OUTPUT_STEP_SET;
    io::file_type POST_DATA_FILE = io::ORMEL;
    int ELEM_OUT = 1;
    int NODE_OUT = 1;
    int AVERAGE = 0;
    int WIDE = 0;
    int MESH = 0;
    int ELECTRIC = 0;
    int CURRENT = 0;
    int GEOMETRY = 0;
    double DELTA_Z_THETA = 0.0;
    int FAR_BOUNDARY_CONDITION = 0;
    double PHI_BOUNDARY_CONDITION = 0.0;
    double DISTANCE_JUDGE = 1e-4;
  };

  // Planes whose touching surface nodes get boundary marks.
  struct BOUNDARY_PLANES {
    fem::PlaneSet heat_flux_zero_planes;
    fem::PlaneSet potential_given_planes;
    fem::PlaneSet spare_planes;
  };

  Conditions();
  Conditions(const Conditions&) = delete;
  Conditions& operator=(const Conditions&) = delete;

  int PRE_PROCESSING = 1;
  int MAKE_SYSTEM_MATRICES = 1;
  int SOLVE_EQUATION = 1;
  int POST_PROCESSING = 1;
  int STATIC = 0;
  int AC = 0;
  int WAVE = 0;
  int DOF_PER_NODE = 1;
  int ANALYSIS_TYPE = 0;  // 0 electrostatic, 1 thermal, 2 structural
  STRUCTURAL_INPUT structural_input;
  CONTACT_INPUT contact_input;
  MOTOR_NVH_INPUT motor_nvh_input;
  THERMAL_NETWORK_INPUT thermal_network_input;
  THERMAL_VOLUME_HEAT_SOURCES_INPUT thermal_volume_heat_sources_input;
  BDF_IMPORT_INPUT bdf_import_input;
  double DISTANCE_JUDGE = 1e-4;
  double distance_judge_squared = 1e-8;  // always written with DISTANCE_JUDGE
  int potential_source_count = 0;
  std::unique_ptr<fem::PotentialSourceSet> potential_source_set;
  BOUNDARY_PLANES boundary_planes;
  int FAR_BOUNDARY_CONDITION = 0;
  io::file_type INPUT_MESH_FILE = io::ORMEL;
  int UNIT = 0;
  std::string MESH_FILE;
  io::file_type POST_DATA_FILE = io::ORMEL;
  fem::Mesh* mesh = nullptr;  // owned by the run controller
  // Elements point into these arrays: replace them only before the mesh is
  // bound, and keep MaterialProperty::no_volumeProperties /
  // no_surfaceProperties equal to their sizes.
  std::vector<fem::MaterialProperty> volume_properties;
  std::vector<fem::MaterialProperty> surface_properties;
  double geometry_thickness = 0.0;
  int RENUMBERING = 1;
  double ICCG_CONV = 1e-6;
  int MAX_ITERATIONS = 1000;
  int ELEMENT_ORDER = 1;
  JSON_RUNTIME_PARAMETERS json_runtime_parameters;
};

// Destroys the record and constructs it again in place, so a new run starts
// from every default; the previous run's mesh is not freed.
void resetConditions();

}  // namespace config

extern config::Conditions conditions;
