#pragma once
// Structural and contact settings of the run configuration record. Field
// names are the JSON keys that fill them; lower-case fields are written by
// the preprocessing.
#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace config {

struct STRUCTURAL_BOUNDARY_CONDITION {
  int NODE_ID = 0;
  int FIX_UX = 0;
  int FIX_UY = 0;
  int FIX_UZ = 0;
  double UX = 0.0;
  double UY = 0.0;
  double UZ = 0.0;
};

struct STRUCTURAL_CYCLIC_SECTOR_BC {
  int ENABLED = 0;
  int AUTO_DETECT = 1;
  int FIX_RADIAL = 0;
  int FIX_TANGENTIAL = 1;
  int FIX_UZ = 0;
  double RADIAL_VALUE = 0.0;
  double TANGENTIAL_VALUE = 0.0;
  double UZ = 0.0;
  std::array<double, 3> AXIS_POINT{{0.0, 0.0, 0.0}};
  double MIN_RADIUS = 1e-12;
  double ANGLE_TOLERANCE_DEG = 0.1;
  double PENALTY_STIFFNESS = 1e15;
  double detected_theta_min_deg = 0.0;
  double detected_theta_max_deg = 0.0;
  double detected_sector_deg = 0.0;
};

struct STRUCTURAL_RADIAL_SUPPORT_BC {
  int ENABLED = 0;
  int AUTO_DETECT = 1;
  int SIDE = 0;
  int EXCLUDE_CYCLIC_SECTOR_NODES = 1;
  int FIX_RADIAL = 1;
  int FIX_TANGENTIAL = 0;
  int FIX_UZ = 0;
  double RADIAL_VALUE = 0.0;
  double TANGENTIAL_VALUE = 0.0;
  double UZ = 0.0;
  std::array<double, 3> AXIS_POINT{{0.0, 0.0, 0.0}};
  double MIN_RADIUS = 1e-12;
  double TARGET_RADIUS = -1.0;
  double RADIUS_TOLERANCE_ABS = 1e-8;
  double RADIUS_TOLERANCE_REL = 1e-4;
  double PENALTY_STIFFNESS = 1e15;
  double resolved_target_radius = 0.0;
};

// A penalty constraint of one node in cylindrical directions.
struct STRUCTURAL_CYLINDRICAL_CONSTRAINT {
  int node_id = 0;
  int side = 0;
  int fix_radial = 0;
  int fix_tangential = 0;
  int fix_uz = 0;
  double radial_value = 0.0;
  double tangential_value = 0.0;
  double uz_value = 0.0;
  double theta = 0.0;
  double radius = 0.0;
  std::array<double, 3> er{{0.0, 0.0, 0.0}};
  std::array<double, 3> et{{0.0, 0.0, 0.0}};
  double penalty_stiffness = 0.0;
};

struct STRUCTURAL_NODAL_LOAD {
  int NODE_ID = 0;
  double FX = 0.0;
  double FY = 0.0;
  double FZ = 0.0;
};

struct STRUCTURAL_SURFACE_TRACTION {
  int SMAT_ID = 0;
  double TX = 0.0;
  double TY = 0.0;
  double TZ = 0.0;
};

struct STRUCTURAL_SURFACE_PRESSURE {
  int SMAT_ID = 0;
  double PRESSURE = 0.0;
};

struct CENTRIFUGAL_LOAD {
  int ENABLED = 0;
  std::array<double, 3> OMEGA{{0.0, 0.0, 0.0}};
  std::array<double, 3> AXIS_POINT{{0.0, 0.0, 0.0}};
};

struct STRUCTURAL_2D {
  int ENABLED = 0;
  int PLANE_STRESS = 1;
  double THICKNESS = 1.0;
};

struct STRUCTURAL_MODAL {
  int ENABLED = 0;
  int NUM_MODES = 10;
  int MASS_MATRIX = 0;
  int MASS_NORMALIZE = 1;
  int REMOVE_RIGID_BODY_MODES = 1;
  int SOLVER = 0;
  int MAX_ITERATIONS = 1000;
  double MIN_FREQUENCY = 0.0;
  double MAX_FREQUENCY = 0.0;
  double RIGID_BODY_FREQUENCY_THRESHOLD = 1e-6;
  double TOLERANCE = 1e-10;
  double SPECTRAL_SHIFT = -1.0;
};

struct STRUCTURAL_INPUT {
  std::vector<STRUCTURAL_BOUNDARY_CONDITION> STRUCTURAL_DISPLACEMENT_BC;
  STRUCTURAL_CYCLIC_SECTOR_BC structural_cyclic_sector_bc;
  std::vector<STRUCTURAL_CYLINDRICAL_CONSTRAINT> cyclic_sector_constraints;
  STRUCTURAL_RADIAL_SUPPORT_BC structural_radial_support_bc;
  std::vector<STRUCTURAL_CYLINDRICAL_CONSTRAINT> radial_support_constraints;
  std::vector<STRUCTURAL_NODAL_LOAD> STRUCTURAL_NODAL_LOADS;
  std::vector<STRUCTURAL_SURFACE_TRACTION> STRUCTURAL_SURFACE_TRACTIONS;
  std::vector<STRUCTURAL_SURFACE_PRESSURE> STRUCTURAL_SURFACE_PRESSURES;
  CENTRIFUGAL_LOAD centrifugal_load;
  STRUCTURAL_2D structural_2d;
  STRUCTURAL_MODAL structural_modal;
};

struct CONTACT_PAIR {
  std::string NAME;
  int SLAVE_SMAT_ID = 0;
  int MASTER_SMAT_ID = 0;
  double SEARCH_DISTANCE = 0.0;
  double CONTACT_TOLERANCE = 0.0;
  int USE_DEFORMED_CONFIGURATION = 1;
};

struct CONTACT_INPUT {
  int ENABLED = 0;
  double DEFAULT_SEARCH_DISTANCE = 0.0;
  double DEFAULT_CONTACT_TOLERANCE = 0.0;
  int USE_DEFORMED_CONFIGURATION = 1;
  double PENALTY_STIFFNESS = 0.0;
  double PENALTY_STIFFNESS_PER_AREA = 0.0;
  double PENETRATION_TOLERANCE = 0.0;
  int MAX_CONTACT_ITERATIONS = 1;
  int NUM_LOAD_STEPS = 1;
  double RELAXATION_FACTOR = 1.0;
  int USE_RIGID_MASTER_PENALTY = 0;
  int USE_NODE_TO_SURFACE_PENALTY = 0;
  std::vector<CONTACT_PAIR> CONTACT_PAIRS;
  // Set by the reader when the document gives MAX_CONTACT_ITERATIONS: only
  // then does it bound the contact passes.
  int max_contact_iterations_given = 0;
  // The slave nodes, as (pair index, node id), whose springs the hand-over
  // system holds: set by the system build, moved by every contact pass of
  // the solve; without springs_assembled the system was built in another run.
  bool springs_assembled = false;
  std::set<std::pair<int, int>> assembled_springs;
};

}  // namespace config
