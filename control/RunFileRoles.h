#pragma once
// The part each file plays in a run. The run takes some files from outside
// itself: the input document, the mesh, the force files, and an earlier
// run's files that a step reads before this run writes them. It writes
// others: its logs and each switched-on step's results, which it removes
// first as earlier results. A file taken from outside is never written or
// removed by the run, and one file never holds two of its outputs. Names
// are taken as files: two spellings of one file (a relative and an absolute
// path, "./a" and "a", a link) are one file.
#include <string>

namespace config {
class Conditions;
}  // namespace config

namespace controller {

// Where a run's names lie: the input document and the mesh relative to the
// working directory (the document's), the logs in logDirectory, where the
// run's controller holds them.
struct RunFileNames {
  std::string inputDocument;
  std::string mesh;
  std::string logDirectory;
};

// After the input is read and before anything is removed: ends the run
// (code 2) when a file the run takes from outside itself is one it writes,
// or two of its outputs are one file, naming the file and both its parts;
// or when the input document, the mesh or a file the document names for a
// step to read is there but no regular file (a device, a FIFO), whose
// reading would never end or would block the run. A held log of the name
// of a file the run reads is dropped first, so that it never empties it.
void refuseSharedRunFiles(const config::Conditions& record, const RunFileNames& names);

// Before an earlier run's files are read: ends the run (code 2) when a file
// of an earlier run that a step reads is there but no regular file.
void refuseIrregularEarlierFiles(const config::Conditions& record);

// Before the logs are opened in the working directory: why the input
// document (a path relative to it) cannot be read there, because it is one
// of the logs the run opens anew; empty when it is none.
std::string inputDocumentIsALog(const std::string& inputDocument);

}  // namespace controller
