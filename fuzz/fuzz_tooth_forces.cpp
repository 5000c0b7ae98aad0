// The tooth-force table of the tooth force mapping, spread over the two
// teeth of a plane ring.
#include "FuzzSupport.h"
#include "core/config/Conditions.h"
#include "fuzz_plane_ring.h"
#include "post/ToothForceMapper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::InputScope scope;
  fem::ElementType::initializeElementType();
  fuzzsupport::writeInput("teeth.csv", data, size);
  config::TOOTH_FORCE_MAPPING& settings = conditions.motor_nvh_input.tooth_force_mapping;
  settings.ENABLED = 1;
  settings.FORCE_FILE = "teeth.csv";
  settings.TEETH = {{1, 5, 0, 0.0}, {2, 6, 0, 0.0}};
  fuzzsupport::refusalIsFine([] {
    std::unique_ptr<fem::Mesh> mesh = fuzzsupport::planeRing();
    motor_nvh::runConfiguredToothForceMapping(mesh.get());
  });
  return 0;
}
