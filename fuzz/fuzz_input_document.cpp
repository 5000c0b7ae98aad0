// The input document: JSON (first byte even) or legacy cards (odd), read as
// phase 1 reads it.
#include "FuzzSupport.h"
#include "control/MainController.h"
#include "input/InputDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::InputScope scope;
  if (size == 0) return 0;
  const char* name = (data[0] & 1) == 0 ? "input.json" : "input.dat";
  fuzzsupport::writeInput(name, data + 1, size - 1);
  clearInputJson();
  controller::MainController run;
  run.inputFileName = name;
  fuzzsupport::refusalIsFine([&] { run.readInputData(); });
  return 0;
}
