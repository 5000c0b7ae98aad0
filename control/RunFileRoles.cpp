#include "control/RunFileRoles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "control/PhaseOutputFiles.h"
#include "control/RunFingerprint.h"
#include "control/RunLock.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/Logs.h"
#include "core/io/ReadableFile.h"
#include "core/io/RunRefusal.h"
#include "core/io/StepFileTable.h"
#include "core/io/WrittenFile.h"

namespace controller {

namespace {

namespace fs = std::filesystem;

constexpr char kRunLog[] = "the run's log";
using io::kPreprocessingStep;
using io::kSystemBuildStep;
// The key of a file the document names for a force mapping to read: always
// the user's, never a table a step of the run hands on.
constexpr char kForceFileKey[] = "FORCE_FILE";
// The chain key of the force mappings' table; every other chain key names a
// table of a link of the chain.
constexpr char kReducedForceFileKey[] = "REDUCED_FORCE_FILE";
using io::kNodalForceStep;
using io::kToothForceStep;

// The file a name stands for. A file that is there is its device and inode,
// which every spelling and link of it shares; a file not yet there is its
// absolute path with the links of the directories above it resolved.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  mode_t mode = 0;  // of a file that is there
  std::string path;

  bool sameFileAs(const FileIdentity& other) const {
    if (exists != other.exists) return false;
    return exists ? device == other.device && inode == other.inode : path == other.path;
  }
};

FileIdentity identityOf(const fs::path& where) {
  FileIdentity identity;
  struct stat status {};
  if (::stat(where.c_str(), &status) == 0) {
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.mode = status.st_mode;
    return identity;
  }
  std::error_code ec;
  const fs::path resolved = fs::weakly_canonical(where, ec);
  identity.path = (ec ? where.lexically_normal() : resolved).string();
  return identity;
}

// Where a file of the run comes from or goes to.
enum class Origin {
  NAMED_INPUT,       // the document, the mesh, a file the document names for a step to read
  EARLIER_RUN,       // a step's own name of an earlier run's file it reads
  STEP_OUTPUT,       // written by a step of the run
  RUN_OUTPUT,        // the logs and the lock, which no step reads
};

// One name of the run and the part it plays there.
struct RunFile {
  std::string name;  // as the document, the step or the run spells it
  std::string part;  // "the mesh file", "a result of POST_PROCESSING"
  Origin origin;
  fs::path where;
  FileIdentity identity;
  std::string step;  // the step that writes or reads it
  bool required = false;  // a read the step cannot do without

  bool fromOutside() const { return origin == Origin::NAMED_INPUT || origin == Origin::EARLIER_RUN; }
};

using io::isFingerprintFile;

// Whether read is an earlier run's fingerprint that written, of its own
// name, extends.
bool extendedFingerprint(const RunFile& read, const RunFile& written) {
  return read.origin == Origin::EARLIER_RUN && written.origin == Origin::STEP_OUTPUT &&
         isFingerprintFile(read.name) && written.name == read.name;
}

class RunFiles {
 public:
  // Relative names are taken in directory.
  void add(const std::string& name, std::string part, Origin origin, const fs::path& directory,
           std::string step = "", bool required = false) {
    if (name.empty()) return;
    const fs::path where = directory / name;
    files.push_back({name, std::move(part), origin, where, identityOf(where), std::move(step), required});
  }

  // Whether a step added so far writes the file, which a later step then
  // reads as handed over within the run; none of the steps passedOver.
  bool writtenByAStep(const fs::path& where, const std::set<std::string>& passedOver = {}) const {
    const FileIdentity identity = identityOf(where);
    for (const RunFile& file : files) {
      if (file.origin != Origin::STEP_OUTPUT || !file.identity.sameFileAs(identity)) continue;
      if (passedOver.count(file.step) != 0) continue;
      return true;
    }
    return false;
  }

  // The first file of origin that is there but is neither a regular file
  // nor a directory (whose readers refuse it themselves).
  std::string notRegular(Origin origin) const {
    for (const RunFile& file : files) {
      if (file.origin != origin || !file.identity.exists) continue;
      if (S_ISREG(file.identity.mode) || S_ISDIR(file.identity.mode)) continue;
      return "ERROR: \"" + file.name + "\", " + file.part + ", cannot be read: " +
             io::unreadableFileCause(file.where.string()) + "; a run reads its files whole";
    }
    return "";
  }

  // A key of a switched-on step that names no file: the first is kept.
  void refuseEmptyName(const std::string& step, const std::string& key, bool written) {
    if (!emptyName.empty()) return;
    // A force mapping says it in its own words, which its runs have always said.
    emptyName = key == kForceFileKey ? step + ": skipped because FORCE_FILE is empty."
                                     : "ERROR: " + key + " of " + step + " is empty: the key names the file the " +
                                           "step " + (written ? "writes" : "reads") +
                                           "; give it a file name";
  }
  const std::string& emptyNameReason() const { return emptyName; }

  // A file the document names for a step to write that stands where another
  // step writes a table of its own under its own name: written over, that
  // table would no longer be the one its fingerprint vouches for, and a
  // later start that reads it would take the wrong table. The first is kept.
  void refuseAnotherStepsTable(const std::string& step, const std::string& key, const std::string& name,
                               const fs::path& here) {
    if (!othersTable.empty()) return;
    const FileIdentity named = identityOf(here / name);
    auto clash = [&](const char* file, const std::string& writer, const std::string& what) {
      if (!othersTable.empty() || !identityOf(here / file).sameFileAs(named)) return;
      othersTable = "ERROR: the file \"" + name + "\", " + key + " of " + step + ", is where " + writer +
                    " writes " + what + " (\"" + file + "\"): a run never writes over a table another step " +
                    "makes, which a later start reads; give " + key + " another name";
    };
    for (const io::StepFile* table : io::writtenFiles())
      if (table->what != nullptr && (table->nameKey == nullptr || key != table->nameKey))
        clash(table->file, table->step, table->what);
  }
  const std::string& anotherStepsTableReason() const { return othersTable; }

  // The first read taken from outside that the run cannot do without and
  // cannot open: refused before anything is removed, so a missing table
  // costs no earlier result.
  std::string unopened() const {
    for (const RunFile& file : files) {
      if (!file.required || !file.fromOutside()) continue;
      const std::string cause = io::unreadableFileCause(file.where.string());
      if (cause.empty()) continue;
      return "ERROR: \"" + file.name + "\", " + file.part + ", cannot be read: " + cause +
             "; a run opens every file it reads before it removes or writes anything";
    }
    return "";
  }

  // The first output of a step that stands as a directory: a run removes
  // only files it writes again, and a directory is none.
  std::string directoryAtOutput() const {
    for (const RunFile& file : files) {
      if (file.origin != Origin::STEP_OUTPUT) continue;
      struct stat status {};
      if (::lstat(file.where.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) continue;
      return "ERROR: \"" + file.name + "\", " + file.part + ", is a directory: a run removes only the files it " +
             "writes again, never a directory; move it away or give the output another name";
    }
    return "";
  }

  // The first log that is there but is no regular file or link (a FIFO, a
  // device, a directory): it cannot be created anew.
  std::string logNotCreatable() const {
    for (const RunFile& file : files) {
      if (file.part != kRunLog) continue;
      struct stat status {};
      if (::lstat(file.where.c_str(), &status) != 0) continue;
      if (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)) continue;
      return "ERROR: \"" + file.name + "\", " + file.part + ", cannot be created: " +
             io::unwritableFileCause(file.where.string()) + "; a log is created anew as a regular file";
    }
    return "";
  }

  // The files the run takes from outside, which the gate guards; less the
  // fingerprints, the records of an earlier run's hand-overs that this run
  // extends as it vouches for the files it makes.
  std::vector<std::string> readFromOutside() const {
    std::vector<std::string> paths;
    for (const RunFile& file : files) {
      if (!file.fromOutside() || !file.identity.exists) continue;
      if (file.origin == Origin::EARLIER_RUN && isFingerprintFile(file.name)) continue;
      paths.push_back(file.where.string());
    }
    return paths;
  }

  // The names of the logs that would open anew over a file the run takes
  // from outside.
  std::vector<std::string> logsOverFilesRead() const {
    std::vector<std::string> logs;
    for (const RunFile& log : files) {
      if (log.part != kRunLog) continue;
      for (const RunFile& read : files)
        if (read.fromOutside() && read.identity.sameFileAs(log.identity)) {
          logs.push_back(fs::path(log.name).filename().string());
          break;
        }
    }
    return logs;
  }

  // The first file that the run takes from outside and writes, or that two
  // of its outputs share, named with both its parts.
  std::string shared() const {
    for (size_t later = 0; later < files.size(); ++later) {
      for (size_t earlier = 0; earlier < later; ++earlier) {
        const RunFile* a = &files[earlier];
        const RunFile* b = &files[later];
        if (a->fromOutside() && b->fromOutside()) continue;  // read twice
        if (extendedFingerprint(*a, *b) || extendedFingerprint(*b, *a)) continue;
        if (!a->identity.sameFileAs(b->identity)) continue;
        if (!a->fromOutside() && !b->fromOutside() && a->part == b->part) continue;  // one output listed twice
        if (b->fromOutside()) std::swap(a, b);
        std::string text = "ERROR: the file \"" + a->name + "\" is both " + a->part;
        if (a->fromOutside()) text += ", which this run reads,";
        text += " and ";
        if (b->name != a->name) text += "(named \"" + b->name + "\") ";
        text += b->part + ", which this run writes: ";
        text += a->fromOutside() ? "a run never writes over or removes a file it reads"
                                 : "one file cannot hold two of a run's outputs";
        return text + "; give one of them another name";
      }
    }
    return "";
  }

 private:
  std::vector<RunFile> files;
  std::string emptyName;
  std::string othersTable;
};

fs::path workingDirectory() {
  std::error_code ec;
  fs::path here = fs::current_path(ec);
  return ec ? fs::path(".") : here;
}

// The run's logs and its directory lock, in logDirectory: named as the
// other names of the run when that is the working directory.
void addLogs(RunFiles& files, const fs::path& logDirectory, const fs::path& here) {
  const bool logsHere = identityOf(logDirectory).sameFileAs(identityOf(here));
  for (const char* log : {utility::kCheckLogFile, utility::kOutputLogFile, RUN_LOCK_FILE}) {
    const std::string name = logsHere ? std::string(log) : (logDirectory / log).string();
    const char* part = log == RUN_LOCK_FILE ? "the run directory's lock file" : kRunLog;
    files.add(name, part, Origin::RUN_OUTPUT, here);
  }
}

// The part of a name a step reads or writes: under its document key, or
// the step's own; a keyed entry is taken once.
std::string keyOf(std::vector<utility::KeyedFile>& keyed, const std::string& path) {
  for (auto entry = keyed.begin(); entry != keyed.end(); ++entry) {
    if (entry->path != path) continue;
    std::string key = entry->key;
    keyed.erase(entry);
    return key;
  }
  return "";
}

void addSteps(RunFiles& files, const config::Conditions& record, const fs::path& here) {
  for (const StepFiles& step : switchedOnSteps(record)) {
    std::vector<utility::KeyedFile> keyedReads = step.keyedReads;
    std::vector<utility::KeyedFile> keyedWrites = step.keyedWrites;
    for (const std::string& read : step.reads) {
      const std::string key = keyOf(keyedReads, read);
      // A file an earlier step of this run wrote is handed over within it:
      // a step's own name from any step; a chain key's file only from a step
      // that makes such a table: the reduced forces from a step of the solve
      // phase, the others from a link of the chain, never from a force
      // mapping. A force file is the user's: one of a name a step writes is
      // a clash, not a hand-over.
      if (read.empty()) {
        if (!key.empty()) files.refuseEmptyName(step.step, key, false);
        continue;
      }
      const bool required = std::find(step.required.begin(), step.required.end(), read) != step.required.end();
      const std::set<std::string> noTableOfKey =
          key.empty() ? std::set<std::string>{}
          : key == kReducedForceFileKey
              ? std::set<std::string>{kPreprocessingStep, kSystemBuildStep}
              : std::set<std::string>{kPreprocessingStep, kSystemBuildStep, kNodalForceStep, kToothForceStep};
      if (key != kForceFileKey && files.writtenByAStep(here / read, noTableOfKey)) continue;
      if (key.empty())
        files.add(read, "an earlier run's file that " + step.step + " reads", Origin::EARLIER_RUN, here, "",
                  required);
      else
        files.add(read, key + " of " + step.step, Origin::NAMED_INPUT, here, "", required);
      // A link started after the response extends the chain's fingerprint
      // it reads: the run writes it, though the step lists it as a read.
      if (read == kVibrationFingerprintFile)
        files.add(read, "the fingerprint " + step.step + " extends", Origin::STEP_OUTPUT, here, step.step);
    }
    for (const std::string& write : step.writes) {
      const std::string key = keyOf(keyedWrites, write);
      if (write.empty() && !key.empty()) files.refuseEmptyName(step.step, key, true);
      if (!write.empty() && !key.empty()) files.refuseAnotherStepsTable(step.step, key, write, here);
      files.add(write, key.empty() ? "a result of " + step.step : key + " of " + step.step, Origin::STEP_OUTPUT,
                here, step.step);
    }
  }
}

}  // namespace

std::vector<std::string> refuseSharedRunFiles(const config::Conditions& record, const RunFileNames& names) {
  const fs::path here = workingDirectory();
  RunFiles files;
  files.add(names.inputDocument, "the input document", Origin::NAMED_INPUT, here);
  files.add(names.mesh, "the mesh file", Origin::NAMED_INPUT, here);
  addLogs(files, names.logDirectory.empty() ? here : fs::path(names.logDirectory), here);
  addSteps(files, record, here);
  // A held log of a file's name the run reads is never opened: the refusal
  // then stands on stderr and in the other log.
  for (const std::string& log : files.logsOverFilesRead()) utility::dropHeldLog(log.c_str());
  for (const std::string& reason : {files.emptyNameReason(), files.notRegular(Origin::NAMED_INPUT),
                                    files.logNotCreatable(), files.shared(), files.directoryAtOutput(),
                                    files.anotherStepsTableReason()})
    if (!reason.empty()) utility::refuse(utility::Error::INPUT_ERROR, reason);
  return files.readFromOutside();
}

void refuseIrregularEarlierFiles(const config::Conditions& record) {
  RunFiles files;
  addSteps(files, record, workingDirectory());
  const std::string reason = files.notRegular(Origin::EARLIER_RUN);
  if (!reason.empty()) utility::refuse(utility::Error::INPUT_ERROR, reason);
}

void refuseUnopenedReads(const config::Conditions& record) {
  RunFiles files;
  addSteps(files, record, workingDirectory());
  const std::string reason = files.unopened();
  if (!reason.empty()) utility::refuse(utility::Error::INPUT_ERROR, reason);
}

namespace {

// Every word and every quoted string of a document's text: the names any
// file of the run can have been given there, whatever the document's kind
// and however far its reading came.
std::set<std::string> wordsOfDocument(const fs::path& document) {
  std::set<std::string> words;
  if (!io::unreadableFileCause(document.string()).empty()) return words;
  std::ifstream in(document, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string word;
  auto take = [&] {
    if (!word.empty() && word.size() < 4096) words.insert(word);
    word.clear();
  };
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"') {
      take();
      for (++at; at < text.size() && text[at] != '"'; ++at) word += text[at] == '\\' && at + 1 < text.size() ? text[++at] : text[at];
      take();
    } else if (std::isspace(static_cast<unsigned char>(c)) || std::strchr(",:;[]{}=\'", c) != nullptr) {
      take();
    } else {
      word += c;
    }
  }
  take();
  return words;
}

}  // namespace

void releaseHeldLogsOfEndedRun(const std::string& inputDocument, const std::string& mesh,
                               const std::string& logDirectory) {
  const fs::path logs = logDirectory.empty() ? workingDirectory() : fs::path(logDirectory);
  const fs::path document = logs / inputDocument;
  std::set<std::string> names = wordsOfDocument(document);
  if (!mesh.empty()) names.insert(mesh);
  for (const char* log : {utility::kCheckLogFile, utility::kOutputLogFile}) {
    const std::string path = utility::heldLogPath(log);
    if (path.empty()) continue;
    const FileIdentity identity = identityOf(path);
    if (!identity.exists) continue;
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
      utility::dropHeldLog(log);  // a FIFO, a device, a directory: no log is made there
      continue;
    }
    for (const std::string& name : names)
      if (identityOf(document.parent_path() / name).sameFileAs(identity)) {
        utility::dropHeldLog(log);
        break;
      }
  }
  utility::openHeldLogs();
}

namespace {

// Adds each string member of value that names a file in directory, under
// its key path, as a file the run reads.
void addNamedFiles(RunFiles& files, const Json::Value& value, const std::string& keyPath,
                   const fs::path& directory) {
  if (value.isString()) {
    const std::string name = value.asString();
    if (!name.empty() && name.size() < 4096 && identityOf(directory / name).exists)
      files.add(name, keyPath, Origin::NAMED_INPUT, directory);
  } else if (value.isObject()) {
    for (const std::string& member : value.getMemberNames())
      addNamedFiles(files, value[member], keyPath.empty() ? member : keyPath + "/" + member, directory);
  } else if (value.isArray()) {
    for (Json::ArrayIndex i = 0; i < value.size(); ++i)
      addNamedFiles(files, value[i], keyPath + "[" + std::to_string(i) + "]", directory);
  }
}

}  // namespace

std::string documentNamesFile(const Json::Value& document, const std::string& directory, const std::string& file,
                              const std::string& part) {
  RunFiles files;
  addNamedFiles(files, document, "", directory);
  files.add(file, part, Origin::RUN_OUTPUT, directory);
  return files.shared();
}

std::string inputDocumentIsALog(const std::string& inputDocument) {
  const fs::path here = workingDirectory();
  RunFiles files;
  files.add(inputDocument, "the input document", Origin::NAMED_INPUT, here);
  addLogs(files, here, here);
  return files.shared();
}

}  // namespace controller
