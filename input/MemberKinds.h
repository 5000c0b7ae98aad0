#pragma once
// The JSON kind every member of the input document takes (a number, a text,
// a switch, an object, an array). A reader that finds a member of another
// kind would take it as absent and keep the default: a mesh file named by an
// array reads the default mesh, a mass matrix given as a number keeps the
// consistent one. So each member the readers know is checked here, before
// any block is read, and one of another kind ends the run naming its path
// and the kind it must have.
#include <json/json.h>

namespace io {

// Refuses (input error) the first member whose JSON kind its key does not
// take, in document order: "ERROR: <path>: it is <kind>; it must be
// <kinds>". A number given as text must parse whole and be finite (an
// integer, besides, whole and in the int range), as where it is read.
void refuseMistypedMembers(const Json::Value& document);

}  // namespace io
