// Node-vector blocks of ORMEL result files.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "formats/ORMELPostReader.h"

// The block name is fixed and the fault text is dropped, so a reported fault ends the input just
// as quietly as a normal return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::InputScope scope;
  fuzzsupport::writeInput("result.post", data, size);
  fuzzsupport::refusalIsFine([] {
    std::vector<io::ORMELNodeVectorBlock> blocks;
    std::string fault;
    io::ORMELPostReader::readNodeVectorBlocks("result.post", "STRE", blocks, fault);
  });
  return 0;
}
