#pragma once
// How deep an input document may nest, whichever route brings it (a file or
// a Python object): the root is level 1, and a value (object, array or
// scalar) below level kMaxDocumentNesting ends the run. JsonCpp's reader
// counts so, and the conversion from Python counts alike.

namespace io {

constexpr int kMaxDocumentNesting = 1000;

}  // namespace io
