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
#include <vector>

#include <json/json.h>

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
// (code 2) when a file key of a switched-on step names no file (a force
// mapping's FORCE_FILE in the mapping's words: "MOTOR_NVH_NODAL_FORCE:
// skipped because FORCE_FILE is empty."), or an output of a step stands as
// a directory (a run removes only files it writes again), or when a file
// the run takes from outside itself is one it writes,
// or two of its outputs are one file, naming the file and both its parts;
// or when the input document, the mesh or a file the document names for a
// step to read is there but no regular file (a device, a FIFO), whose
// reading would never end or would block the run; or when a log of the run
// is there as no regular file. A held log of the name of a file the run
// reads is dropped first, so that it never empties it. Returns the paths of
// the files the run takes from outside, for the gate to guard.
std::vector<std::string> refuseSharedRunFiles(const config::Conditions& record, const RunFileNames& names);

// Before an earlier run's files are read: ends the run (code 2) when a file
// of an earlier run that a step reads is there but no regular file.
void refuseIrregularEarlierFiles(const config::Conditions& record);

// Before anything is removed: ends the run (code 2) when a read a step
// cannot do without (a table a key names, a force file whose bytes are a
// recorded setting of the tables a later start reads) that no step of the
// run hands over cannot be opened, naming the path and the system's reason.
void refuseUnopenedReads(const config::Conditions& record);

// When a run ends before it knew its files (its document refused while it
// was read, or the plan refused): each log still held is created in
// logDirectory unless a file of its name there is one that the document
// names (any word or string of its text, taken relative to the document's
// directory) or is the mesh, which the run would have read.
void releaseHeldLogsOfEndedRun(const std::string& inputDocument, const std::string& mesh,
                               const std::string& logDirectory);

// Before a file the run itself makes before it reads its document (the
// Python API's copy of the document, named file, in directory): why it
// cannot be written there, because a string member of document names that
// file (the mesh, a force file), which the run reads; empty when none does.
// part names the file's role in the message.
std::string documentNamesFile(const Json::Value& document, const std::string& directory, const std::string& file,
                              const std::string& part);

// Before the logs are opened in the working directory: why the input
// document (a path relative to it) cannot be read there, because it is one
// of the logs the run opens anew; empty when it is none.
std::string inputDocumentIsALog(const std::string& inputDocument);

}  // namespace controller
