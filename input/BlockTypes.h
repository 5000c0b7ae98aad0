#pragma once
// The JSON type each block of the input document must have. A reader that
// finds a block of another type would skip it and the run would go on
// without it, so such a document is refused before any block is read.
#include <json/json.h>

namespace io {

// Refuses (input error) the first block, member of "13_Boundary_Conditions"
// or "16_Material_Properties", step list of "8_Calculation_Step" or
// "9_Output_Step", or list entry whose JSON type differs from the one its
// reader takes, naming it and both types.
void refuseMistypedBlocks(const Json::Value& document);

}  // namespace io
