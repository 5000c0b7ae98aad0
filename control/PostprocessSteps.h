#pragma once
// Pieces of phase 5 that are decided apart from the files they lead to.
#include <string>
#include <vector>

namespace fem {
class Mesh;
}

namespace controller {

// The largest equation number of any unknown (scalar or displacement) on
// the mesh's nodes: the length of this run's solved vector, not counting
// the network unknowns of a coupled thermal run.
int numberedUnknownCount(const fem::Mesh* mesh);

// Empty when the solution fits this run's numbering; otherwise the check-log
// line that refuses it. With a thermal network the network unknowns follow
// the finite-element ones, so the vector may be longer.
std::string solutionMismatchLine(std::size_t solutionLength, int unknownCount, bool networkUnknownsFollow);

// "Post data written: <name>\n" after a successful write, else
// "Post data write failed: <name>\n" and the run ends.
void logPostDataWritten(bool written, const char* name);

}  // namespace controller
