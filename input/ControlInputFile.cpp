/*
 * Reads the control input through an InputReader and, for JSON only, runs the block readers in a
 * fixed order.
 */
#include "input/ControlInputFile.h"

#include "core/io/File.h"
#include "input/InputReader.h"
#include "input/JsonBlockReaders.h"

namespace io {

bool readControlInputFile(const std::string& path) {
  File file(path.c_str(), File::TEXT_FILE);
  InputReader reader(&file);
  reader.readControlInput();
  // This is known only once readControlInput has run.
  if (!InputReader::isInputJson()) return false;
  _read_metaData();
  _readBlock1_Execution_Control();
  _readBlock2_Analysis_Type();
  _readBlock10_1_Input_Files();
  readJsonRuntimeParameters();
  return true;
}

}  // namespace io
