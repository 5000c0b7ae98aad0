#pragma once
// The one owner of a run's files: it alone opens a file for writing, puts it
// in place (commits), gives a write up (abandons) and removes a file. The
// run hands it its plan, the files it reads and the files it writes: a file
// the run reads is never written or removed, by any name that reaches it.
//
// A file is written under a temporary name of its own beside it (created
// exclusively, so no other file is ever written through) and put in place
// by a rename only once every byte was handed to the system without error;
// an append copies the file into its temporary first, so a cut append
// leaves the rows before it as they were. A write that fails removes its
// temporary and the file's earlier copy, so no cut file is left, and the
// failure is kept for the run. A rewritten file keeps the permission bits
// of its earlier copy, also of one the run removed before it wrote.
//
// Every temporary is recorded, in the lock file of its directory that the
// run holds, before its first byte is written; a run killed while it wrote
// leaves its temporaries recorded there, and the next run that takes the
// lock removes those (sweepLeftTemporaries) and nothing else: a file of the
// temporary form that no run of the engine recorded is a user's.
//
// A step of the run begins through the owner too (beginStep): the earlier
// copies of the files it writes go, never a file the run reads, and a step
// that fails abandons what it put in place (abandonStep).
//
// A run that fails after it began writing its results asks the owner to
// abandon them (abandonRun): every file its failing phase put in place goes,
// save a report its failure names (keepForFailure), which stays marked in
// the check log as the failed run's; the hand-overs of the phases it
// completed stay, as a later start reads them.
#include <cstdio>
#include <string>
#include <vector>

namespace io {

class RunFiles {
 public:
  // The run in progress (one at a time): from here to the destructor its
  // failed writes and the files it puts in place are kept.
  RunFiles();
  ~RunFiles();
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;

  // The run's plan: reads are guarded from every write and removal from now
  // on; writes are the files the run writes, whose earlier copies it may
  // remove. Files put in place from now on are the run's results.
  void plan(const std::vector<std::string>& reads, const std::vector<std::string>& writes);
  // Whether path is one of the plan's writes (by name as given).
  [[nodiscard]] bool planned(const std::string& path) const;
  // A phase begins: the files put in place before it are those of completed
  // phases, which stay as their hand-overs (fingerprinted) when a later
  // phase fails.
  void beginPhase();

  // Whether a run's owner is in place: a step driven alone, outside a run,
  // makes one of its own from its files.
  [[nodiscard]] static bool inPlace();

  // A step of the run begins: the earlier copies of the files it writes
  // (writes) go, save a file the run reads, which the step refuses to write
  // itself; what the step puts in place from now on is abandoned when it
  // fails (abandonStep). Empty, or why the first earlier copy that stays
  // could not go; every other one goes all the same.
  [[nodiscard]] static std::string beginStep(const std::vector<std::string>& writes);
  // The step that began last failed: every file it put in place goes.
  // Returns why each one that stays could not go ("Cannot remove <path>:
  // <reason>"), empty when all went.
  [[nodiscard]] static std::vector<std::string> abandonStep();

  // Removes every file the failing phase put in place (since its start and
  // the plan), save those kept for the failure; returns why each one that
  // stays could not go ("Cannot remove <path>: <reason>"), empty when all
  // went.
  [[nodiscard]] std::vector<std::string> abandonRun();

  // ---- the operations every writer of the engine goes through

  // fopen for writing ("w", "wb"; "a" appends) through the rules above;
  // nullptr on failure, whose reason is kept (takeWriteFailure).
  [[nodiscard]] static std::FILE* open(const char* path, const char* mode);
  // Closes and puts in place a stream of open(); false when anything did not
  // reach the file, which then is not there, the reason kept.
  [[nodiscard]] static bool commit(std::FILE* stream, const char* path, int earlierError);
  // Closes a stream of open() without keeping what was written.
  static void abandon(std::FILE* stream);
  // Removes path unless the run reads it: empty when it is gone (or never
  // was), otherwise "Cannot remove the earlier file <path>: <reason>". A
  // directory stays, empty or not: the run writes none. A removed file's
  // permission bits are kept for the file the run writes there next.
  [[nodiscard]] static std::string remove(const std::string& path);
  // A log: created anew in place (its earlier copy removed as remove() does,
  // its permission bits kept) and written as the run goes. nullptr on
  // failure, the reason in error.
  [[nodiscard]] static std::FILE* createLog(const std::string& path, int& error);
  // A report the run's failure names: it stays when the run is abandoned.
  static void keepForFailure(const std::string& path);

  // ---- the record of temporaries, kept in a directory's lock file

  // While the run holds the lock of directory through lockDescriptor, every
  // temporary made there is recorded in the lock file.
  static void recordTemporariesIn(const std::string& directory, int lockDescriptor);
  static void stopRecording(int lockDescriptor);
  // With the lock held: removes the recorded temporaries of directory (empty:
  // the working directory) that no writer holds any more and that are still
  // the files recorded, forgets them, and returns their paths.
  [[nodiscard]] static std::vector<std::string> sweepLeftTemporaries(const std::string& directory,
                                                                     int lockDescriptor);
};

}  // namespace io
