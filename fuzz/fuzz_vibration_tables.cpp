// The CSV tables the links of the motor vibration chain hand to each other:
// the first byte picks the table, the rest is the file, and the link that
// reads it runs with valid files for its other inputs.
#include <string>

#include "FuzzSupport.h"
#include "core/config/Conditions.h"
#include "fuzz_plane_ring.h"
#include "post/CircumferentialOrderAnalysis.h"
#include "post/CylindricalRadiation.h"
#include "post/ModalFrequencyResponse.h"
#include "post/OuterBoundaryVelocity.h"

namespace {

void writeText(const char* path, const std::string& text) {
  fuzzsupport::writeInput(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// One mode at 100 Hz with consistent columns: omega is 2 * pi * 100 = 628.3185 and lambda its
// square, 394784.176.
const char kModes[] = "mode_id,lambda,omega_rad_s,frequency_hz,generalized_mass,residual,normalization_type,solver\n1,394784.176,628.3185,100,1\n";
// The node ids are those of planeRing: the mode moves node 1 along x and node 2 along y.
const char kShapes[] = "mode_id,node_id,ux,uy,uz\n1,1,1,0,0\n1,2,0,1,0\n";
const char kForces[] = "step_no,sub_step_no,block_step_no,time,dof_id,value_real,value_imag\n1,1,50,0,1,3,0\n";
// Dofs 1 to 3 are x and y of node 1 and x of node 2. The velocity is i * omega times the
// displacement: 2 * pi * 50 * 1e-6 is about 3e-4, all in the imaginary part.
const char kResponse[] =
    "frequency_hz,dof_id,displacement_real,displacement_imag,velocity_real,velocity_imag\n50,1,1e-6,0,0,3e-4\n50,2,0,0,0,0\n50,3,1e-6,0,0,3e-4\n";
// Positions match planeRing: node 2 lies at pi / 4, so x and y are 0.1 * 0.707107 = 0.0707107, and
// the normals point outward along the radius.
const char kOuterVelocity[] =
    "frequency_hz,node_id,theta_rad,x,y,nx,ny,un_real,un_imag,vn_real,vn_imag,vn_abs\n"
    "50,1,0,0.1,0,1,0,1e-6,0,0,3e-4,3e-4\n50,2,0.785398,0.0707107,0.0707107,0.707107,0.707107,0,0,0,0,0\n";
const char kOrders[] = "frequency_hz,order,value_real,value_imag,value_abs,phase_rad,quantity\n50,0,3e-4,0,3e-4\n50,2,1e-4,0,1e-4\n";

}  // namespace

// The valid tables are written first and the input then replaces one of them, so this order must
// stay. A first byte of 9 gives pick 2, the force table. Seven picks cover six files, since the
// outer velocity table is read by two links: the order analysis (pick 4) and the radiation (pick
// 6).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::InputScope scope;
  if (size == 0) return 0;
  fem::ElementType::initializeElementType();
  config::MOTOR_NVH_INPUT& nvh = conditions.motor_nvh_input;
  const int pick = data[0] % 7;
  writeText("modal_frequencies.csv", kModes);
  writeText("modal_modes.csv", kShapes);
  writeText("motor_nvh_nodal_force_reduced_vectors.csv", kForces);
  writeText("motor_nvh_response_reduced_vectors.csv", kResponse);
  writeText("motor_nvh_outer_velocity.csv", kOuterVelocity);
  writeText("motor_nvh_circumferential_orders.csv", kOrders);
  const char* const names[7] = {"modal_frequencies.csv",
                                "modal_modes.csv",
                                "motor_nvh_nodal_force_reduced_vectors.csv",
                                "motor_nvh_response_reduced_vectors.csv",
                                "motor_nvh_outer_velocity.csv",
                                "motor_nvh_circumferential_orders.csv",
                                "motor_nvh_outer_velocity.csv"};
  fuzzsupport::writeInput(names[pick], data + 1, size - 1);
  fuzzsupport::refusalIsFine([&] {
    std::unique_ptr<fem::Mesh> mesh = fuzzsupport::planeRing();
    switch (pick) {
      // These three tables are inputs of the same link, so whichever one is replaced, the
      // frequency response runs.
      case 0:
      case 1:
      case 2:
        nvh.motor_nvh_frequency_response.ENABLED = 1;
        motor_nvh::runConfiguredModalFrequencyResponse(mesh.get());
        break;
      case 3:
        nvh.motor_nvh_outer_velocity.ENABLED = 1;
        motor_nvh::runConfiguredOuterBoundaryVelocity(mesh.get());
        break;
      case 4:
        nvh.motor_nvh_circumferential_fft.ENABLED = 1;
        motor_nvh::runConfiguredCircumferentialOrderAnalysis();
        break;
      default:
        // The radius is given, or (the outer velocity file) measured.
        nvh.motor_nvh_acoustic_radiation.ENABLED = 1;
        // Pick 5 replaces the orders table and gives the ring's own radius, 0.1; pick 6 leaves 0
        // so that the replaced velocity table has to supply it.
        nvh.motor_nvh_acoustic_radiation.RADIUS = pick == 5 ? 0.1 : 0.0;
        nvh.motor_nvh_acoustic_radiation.AXIAL_LENGTH = 0.05;
        motor_nvh::runConfiguredCylindricalRadiation();
        break;
    }
  });
  return 0;
}
