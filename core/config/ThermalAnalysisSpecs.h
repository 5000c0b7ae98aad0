/*
 * Holds one default-filled record per requested surface group, gap pairing, coupling or interface
 * resistance, and THERMAL_NETWORK_INPUT keeps a vector of each kind. Settings nest by value, so
 * copying a request also copies its diagnostic or rotating-gap part. Surfaces and pairings are
 * referred to by text, and choices such as mode or assembly are text too, so the compiler catches
 * no misspelling.
 */
#pragma once
// Requests of the thermal runs beyond plain conduction: automatic surface
// groups, gap pairings, gap and surface couplings, interface resistances.
// Plain records; the consumers check the values.
#include <string>
#include <vector>

namespace config {

struct AutoSurfaceGroupSpec {
  std::string name;
  std::string type;
  int region = 0;
  int region1 = 0;
  int region2 = 0;
  int property_id = 0;
  // Starts at -1 rather than 0, as the bulk section ids of ThermalSurfaceFace do, while region and
  // property ids start at 0 in both.
  int bulk_section = -1;
  std::string bulk_section_name;
  // Each flag belongs to the bound of the same name below. The bounds start at 0.0, which is also
  // a usable limit, so only the flag can tell a given z_min of 0 from none.
  bool has_radius_min = false;
  bool has_radius_max = false;
  bool has_z_min = false;
  bool has_z_max = false;
  bool has_abs_normal_radial_min = false;
  bool has_abs_normal_radial_max = false;
  bool has_abs_normal_z_min = false;
  bool has_abs_normal_z_max = false;
  bool has_normal_radial_min = false;
  bool has_normal_radial_max = false;
  double radius_min = 0.0;
  double radius_max = 0.0;
  double z_min = 0.0;
  double z_max = 0.0;
  double abs_normal_radial_min = 0.0;
  double abs_normal_radial_max = 0.0;
  double abs_normal_z_min = 0.0;
  double abs_normal_z_max = 0.0;
  double normal_radial_min = 0.0;
  double normal_radial_max = 0.0;
  std::string face_class;
  std::string base;
  std::vector<std::string> exclude_surfaces;
};

struct ThermalDiagnosticSettings {
  bool enabled = false;
  std::string mode;
  double h = 0.0;
  double k = 0.0;
  double gap_thickness = 0.0;
};

struct GapPairingDiagnosticSpec {
  std::string name;
  std::string source_surface;
  std::string target_surface;
  std::string coordinate_system = "cylindrical_z";
  double max_gap_distance = 0.0;
  double max_theta_distance = 0.0;
  double max_z_distance = 0.0;
  bool require_opposite_normals = false;
  // The distance limits above carry no such flag. This bound needs one because 0.0 is a meaningful
  // dot product, that of normals at right angles.
  bool has_normal_dot_max = false;
  double normal_dot_max = 0.0;
  ThermalDiagnosticSettings thermal_diagnostic;
};

struct RotatingGapCorrelation {
  std::string type = "re_power_law";
  double nu_min = 1.0;
  double c0 = 1.0;
  double c1 = 0.0;
  double re_exponent = 0.0;
  double pr_exponent = 0.0;
};

struct RotatingGapSettings {
  double gap_thickness = 0.0;
  double rotor_radius = 0.0;
  double axial_length = 0.0;
  double speed_rpm = 0.0;
  double air_thermal_conductivity = 0.0;
  double air_density = 0.0;
  double air_dynamic_viscosity = 0.0;
  double air_prandtl = 0.0;
  RotatingGapCorrelation correlation;
};

struct GapThermalCouplingSpec {
  std::string name;
  std::string pairing;
  // Starts on, whereas the diagnostic of a gap pairing starts off.
  bool enabled = true;
  // "surface" for entries of the surface coupling list (set by the reader).
  std::string coupling_category = "gap";
  std::string mode = "h";
  double h = 0.0;
  double k = 0.0;
  double gap_thickness = 0.0;
  double nu = 0.0;
  double air_thermal_conductivity = 0.0;
  double area_resistance = 0.0;
  double layer_thermal_conductivity = 0.0;
  double layer_thickness = 0.0;
  std::string assembly = "node_pair_lumped";
  double node_match_tolerance = 1e-9;
  RotatingGapSettings rotating_gap;
};

struct InterfaceThermalResistanceSpec {
  std::string name;
  bool enabled = true;
  std::vector<int> side_a_property_ids;
  std::vector<int> side_b_property_ids;
  // Text matching the prefix of one of the two property lists above; the default corresponds to
  // side_b_property_ids.
  std::string split_side = "side_b";
  std::string mode = "area_resistance";
  double h = 0.0;
  double area_resistance = 0.0;
  double layer_thermal_conductivity = 0.0;
  double layer_thickness = 0.0;
  std::string assembly = "shared_node_pair_lumped";
};

}  // namespace config
