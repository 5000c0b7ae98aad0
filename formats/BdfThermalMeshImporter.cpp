#include "formats/BdfThermalMeshImporter.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <map>
#include <set>

#include "core/elements/VolumeElementType.h"
#include "core/io/ControlCharacters.h"
#include "core/io/Converter.h"
#include "core/io/TextLines.h"
#include "core/io/ReadableFile.h"
#include "formats/BdfCardLayout.h"
#include "formats/BdfCardLines.h"
#include "formats/BdfCardParsers.h"
#include "formats/BdfTokenizer.h"
#include "formats/MeshReader.h"

namespace io {

namespace {

// The last field of each card read besides the element cards (fields from
// 1): a field past it is refused, not dropped.
struct CardEnd {
  const char* card;
  std::size_t fields;
  const char* last;
};
const CardEnd kCardEnds[] = {
    {"GRID", 8, "SEID"}, {"PSOLID", 7, "FCTN"}, {"MAT1", 12, "MCSID"}, {"MAT4", 11, "QLAT"}, {"MAT5", 10, "HGEN"}};

// A THRU range of a QVOL card names at most this many element ids.
constexpr long long kLargestQvolRange = 10000000;

// Two QVOL values for one element closer than this are the same value.
constexpr double kQvolTolerance = 1e-12;

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A field meant as a number (it starts as one: digits, a sign or a point
// before a digit, or the words inf and nan), as opposed to text such as a
// continuation marker: such a field is a number read whole or refused,
// never passed over.
bool beginsWithNumber(const std::string& field) {
  std::string text = upper(trim(field));
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.erase(0, 1);
  if (!text.empty() && text[0] == '.') text.erase(0, 1);
  if (text.empty()) return false;
  if (text[0] >= '0' && text[0] <= '9') return true;
  return text.compare(0, 3, "INF") == 0 || text.compare(0, 3, "NAN") == 0;
}

// The field quoted and why it does not read whole ("is blank" when empty).
std::string fieldFault(const std::string& field, bool integer) {
  const std::string text = trim(field);
  if (text.empty()) return "is blank";
  return "\"" + text + "\" " + Converter::wholeFault(text, integer);
}

struct BdfGrid {
  int id = 0;
  int bulk_section_id = 0;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

struct BdfElement {
  std::string card_name;
  int id = 0;
  int property_id = 0;
  int bulk_section_id = 0;
  int line = 0;  // where its card begins
  std::vector<int> node_ids;
};

bool isPyramidCard(const std::string& cardName) {
  const BdfCard* card = bdfElementLayout(cardName);
  return card != nullptr && (card->kind == BdfCardKind::CPYRAM || card->kind == BdfCardKind::CPYRAM13);
}

// The import makes first-order elements: each card is read by its corners.
int nodeCountOf(const std::string& cardName) { return bdfElementLayout(cardName)->corners; }

fem::VolumeElementType* elementTypeOf(const std::string& cardName) {
  switch (bdfElementLayout(cardName)->kind) {
    case BdfCardKind::CTETRA: return &fem::VolumeElementType::TETRA_N4E6;
    case BdfCardKind::CPENTA: return &fem::VolumeElementType::PRISM_N6E9;
    case BdfCardKind::CPYRAM:
    case BdfCardKind::CPYRAM13: return &fem::VolumeElementType::PYRAMID_N5E8;
    default: return &fem::VolumeElementType::HEXA_N8E12;
  }
}

template <class Counters>
int& cardCounter(Counters& counters, const std::string& cardName) {
  switch (bdfElementLayout(cardName)->kind) {
    case BdfCardKind::CTETRA: return counters.num_ctetra;
    case BdfCardKind::CPENTA: return counters.num_cpenta;
    case BdfCardKind::CPYRAM:
    case BdfCardKind::CPYRAM13: return counters.num_cpyram;
    default: return counters.num_chexa;
  }
}

// Cards of one name as written: how many and where the first stands.
struct NameSeen {
  int count = 0;
  int firstLine = 0;
  std::string card;          // the card they are read as
  std::size_t warning = 0;   // their warning's place among the warnings
};

// The state of one import; the result is filled as the deck is read.
class BdfImport {
 public:
  BdfImport(const std::string& path, const BdfImportOptions& options, BdfImportResult& result)
      : path_(path), options_(options), result_(result) {}

  // Reads the lines and builds the mesh; false once error_message is set.
  // lastLineOpen: the file's last line has no line feed.
  bool run(const std::vector<std::string>& lines, bool lastLineOpen);

 private:
  // A card id given a second time by a card of the same name: the readers
  // would take one of the two without a word (the first MAT4, the last
  // PSOLID), so the deck is refused naming both lines. lines: the line of
  // each id of this card name so far.
  bool firstCard(const std::string& name, int id, std::map<int, int>& lines) {
    const auto earlier = lines.emplace(id, cardLine_);
    if (earlier.second) return true;
    return fail(name + " " + std::to_string(id) + " is given again; line " + std::to_string(earlier.first->second) +
                " has it already, and each " + name + " id has one card.");
  }
  bool fail(const std::string& message) {
    result_.error_message = message;
    return false;
  }
  // A refusal of the card that begins on `line`.
  bool failAt(int line, const std::string& message) {
    result_.error_line = line;
    return fail(message);
  }
  void mark(const std::string& name, bool supported, bool analysis, bool diagnostics,
            bool warning) {
    BdfThermalMeshImporter::markCardSummary(result_.card_summaries, name, supported, analysis,
                                            diagnostics, warning);
  }

  void beginSection();
  // Why GRID cards of the deck were not read, when some stand before any
  // BEGIN BULK line; empty otherwise.
  std::string outsideBulkNote() const;
  bool handleCard(const std::vector<std::string>& fields);
  bool readGrid(const std::vector<std::string>& fields);
  bool readElement(const std::string& name, const std::vector<std::string>& fields);
  bool readQvol(const std::vector<std::string>& fields);
  bool readPsolid(const std::vector<std::string>& fields);
  bool readMaterial(const std::string& name, const std::vector<std::string>& fields);
  bool checkReferences();
  void buildMesh();
  void summarize();

  const std::string path_;
  const BdfImportOptions& options_;
  BdfImportResult& result_;
  int section_ = -1;
  bool inBulk_ = false;
  std::map<int, BdfGrid> grids_;
  std::vector<BdfElement> elements_;
  std::set<int> seenElementIds_;
  std::map<int, double> qvol_;
  std::map<int, int> qvolLine_;  // element id -> line of the QVOL card that gave its value
  int cardLine_ = 0;             // where the card being read begins
  std::map<int, int> psolidLines_;                           // property id -> line of its PSOLID
  std::map<std::string, std::map<int, int>> materialLines_;  // card name -> material id -> line
  std::map<int, BdfBulkSectionImportSummary> sections_;
  // Names as written of the cards skipped, and of those read as a card
  // whose name theirs goes on past (CTETRA10 read as CTETRA).
  std::map<std::string, NameSeen> skipped_;
  std::map<std::string, NameSeen> lengthened_;
  // Counts a card of this name in `seen` and warns of it: one warning per
  // name, with the count and the first line.
  void noteName(std::map<std::string, NameSeen>& seen, const BdfCardName& name);
  // Elements per card name whose grids past the corners were passed over.
  struct ExtraGrids {
    int count = 0;
    int firstLine = 0;
  };
  std::map<std::string, ExtraGrids> extraGridElements_;
  // GRID lines before the first BEGIN BULK line (or in a deck without one).
  int gridsOutsideBulk_ = 0;
};

bool BdfImport::run(const std::vector<std::string>& lines, bool lastLineOpen) {
  // A line is all its bytes: a control character (a NUL above all) makes it
  // something other than what it shows.
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::size_t at = firstControlCharacter(lines[n]);
    if (at != std::string::npos)
      return fail("the deck " + path_ + ", line " + std::to_string(n + 1) + ": " +
                  controlCharacterReason(lines[n], at));
  }
  bool ended = false;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string text = trim(lines[n]);
    if (text.empty() || text[0] == '$') continue;
    if (isBdfBulkBegin(text)) {
      mark("BEGIN BULK", true, true, false, false);
      beginSection();
      continue;
    }
    if (isBdfDeckEnd(text)) {
      mark("ENDDATA", true, true, false, false);
      ended = true;
      break;
    }
    if (!inBulk_) {
      // Not read, but counted: a deck whose cards all stand here is told so.
      const std::vector<std::string> fields = tokenizeBdfLine(text);
      if (!fields.empty() && readBdfCardName(fields.front()).kind() == BdfCardKind::GRID) ++gridsOutsideBulk_;
      continue;
    }
    const BdfLineRole role = bdfLineRole(lines[n]);
    if (role == BdfLineRole::NOTHING) continue;
    cardLine_ = static_cast<int>(n) + 1;
    // Its data would belong to no card, or to a card it was not written for.
    if (role == BdfLineRole::CONTINUATION || role == BdfLineRole::RUN_ON) {
      const std::string marker = tokenizeBdfLine(lines[n]).front();
      return failAt(cardLine_, "a continuation line (card-name field " +
                                   (marker.empty() ? std::string("blank") : "\"" + marker + "\"") +
                                   ") with no card before it in its bulk section to continue.");
    }
    // The card's lines: this one and every following line that continues it.
    std::vector<std::string> cardLines;
    n = groupBdfCard(lines, n, cardLines);
    std::size_t next = n + 1;
    while (next < lines.size() && bdfLineRole(lines[next]) == BdfLineRole::NOTHING) ++next;
    // A card on the file's last line that has no line feed, or whose last
    // line says it goes on with nothing after it, was cut off by the file's
    // end: its fields would be read short, or shifted.
    if ((n + 1 == lines.size() && lastLineOpen) || (next == lines.size() && announcesBdfContinuation(cardLines.back()))) {
      const std::string name = BdfThermalMeshImporter::cardName(tokenizeBdfLine(cardLines.front()));
      return fail("the deck " + path_ + ", line " + std::to_string(n + 1) + ": the file ends inside the " + name +
                  " card (begun on line " + std::to_string(cardLine_) +
                  "), in the middle of its fields; the deck is cut short");
    }
    if (!handleCard(tokenizeBdfCard(cardLines))) {
      if (result_.error_line == 0) result_.error_line = cardLine_;
      return false;
    }
  }
  // The deck's end stands in for ENDDATA: cards may have been lost there.
  if (!ended && inBulk_)
    result_.warnings.push_back("the deck " + path_ + " ends at line " + std::to_string(lines.size()) +
                               " without its ENDDATA line; it may be cut short, and only the cards up to its end "
                               "are read");
  if (grids_.empty()) return fail("BDF import found no GRID cards." + outsideBulkNote());
  if (elements_.empty()) return fail("BDF import found no supported solid elements.");
  if (!checkReferences()) return false;
  buildMesh();
  summarize();
  return true;
}

std::string BdfImport::outsideBulkNote() const {
  if (gridsOutsideBulk_ == 0) return "";
  const std::string cards = std::to_string(gridsOutsideBulk_) + " GRID cards";
  if (section_ < 0)
    return " The deck has no BEGIN BULK line: its " + cards +
           " are not read, since cards are read only after a BEGIN BULK line.";
  return " Its " + cards + " stand before the first BEGIN BULK line and are not read; cards are read only after it.";
}

void BdfImport::beginSection() {
  ++section_;
  BdfBulkSectionImportSummary& record = sections_[section_];
  record.bulk_section_id = section_;
  record.bulk_section_name = BdfThermalMeshImporter::bulkSectionName(section_, options_);
  result_.bulk_section_names[section_] = record.bulk_section_name;
  inBulk_ = true;
}

void BdfImport::noteName(std::map<std::string, NameSeen>& seen, const BdfCardName& name) {
  NameSeen& entry = seen[name.written];
  if (entry.count++ == 0) {
    entry.firstLine = cardLine_;
    entry.card = name.name();
    entry.warning = result_.warnings.size();
    result_.warnings.emplace_back();
  }
  // The warning tells the count so far, the whole count once the deck is read.
  const std::string cards = entry.count == 1 ? "1 card, on line " + std::to_string(entry.firstLine)
                                             : std::to_string(entry.count) + " cards, the first on line " +
                                                   std::to_string(entry.firstLine);
  std::string& warning = result_.warnings[entry.warning];
  if (&seen == &skipped_) {
    warning = "unsupported BDF card skipped: " + name.written + " (" + cards + ")";
    return;
  }
  const bool material = entry.card == "MAT1" || entry.card == "MAT4" || entry.card == "MAT5";
  warning = "the deck " + path_ + ": " + name.written + " is read as " + entry.card +
            ", the card its name begins with" +
            (material ? " (the digits after " + entry.card + " lead the material id)" : std::string()) + " (" +
            cards + ")";
}

bool BdfImport::handleCard(const std::vector<std::string>& fields) {
  const BdfCardName read = readBdfCardName(fields.front());
  const std::string& name = read.name();
  if (read.card == nullptr || !read.card->importRoute) {
    mark(name, false, false, false, true);
    noteName(skipped_, read);
    return true;
  }
  if (read.lengthened()) noteName(lengthened_, read);
  // A field past the card's last one is no part of it: taken, it would be
  // dropped without a word, or stand for a field the card does not have.
  for (const CardEnd& end : kCardEnds) {
    if (name != end.card || fields.size() <= end.fields + 1) continue;
    for (std::size_t at = end.fields + 1; at < fields.size(); ++at) {
      if (trim(fields[at]).empty()) continue;
      mark(name, true, name == "GRID", name != "GRID", false);
      return fail("failed to parse " + name + " card: " + name + " " + trim(fields[1]) + ", field " +
                  std::to_string(at + 1) + " \"" + trim(fields[at]) + "\" stands past the card's last field, " +
                  end.last + ".");
    }
  }
  switch (read.kind()) {
    case BdfCardKind::GRID:
      mark(name, true, true, false, false);
      return readGrid(fields);
    case BdfCardKind::QVOL:
      mark(name, true, true, false, false);
      return readQvol(fields);
    case BdfCardKind::PSOLID:
      mark(name, true, false, true, false);
      return readPsolid(fields);
    case BdfCardKind::MAT1:
    case BdfCardKind::MAT4:
    case BdfCardKind::MAT5:
      mark(name, true, false, true, false);
      return readMaterial(name, fields);
    default:
      mark(name, true, true, false, false);
      return readElement(name, fields);
  }
}

bool BdfImport::readGrid(const std::vector<std::string>& fields) {
  BdfGrid grid;
  int system = 0;
  // The tokenizer drops trailing blank fields: a field the card does not
  // reach is blank, and never read from past the card's end.
  const std::string id = readMeshId(fields.size() > 1 ? fields[1] : std::string(), "GRID id", grid.id);
  if (!id.empty()) return fail("failed to parse GRID card: " + id + ".");
  // Each field is read whole or the card is refused naming it: its leading
  // part is not its value.
  std::string which;
  const auto refused = [&](const char* name, const std::string& text, bool integer) {
    return fail("failed to parse GRID card:" + which + " field " + name + " " + fieldFault(text, integer) + ".");
  };
  which = " GRID " + std::to_string(grid.id) + ",";
  // A card cut short is refused naming the first field it lacks: read as
  // blank, that coordinate would be taken for 0.
  static const char* const kGridFields[] = {"ID", "CP", "X1", "X2", "X3"};
  if (fields.size() < 6)
    return fail("failed to parse GRID card:" + which + " field " + kGridFields[fields.size() - 1] +
                " is missing: the card has " + std::to_string(fields.size() - 1) +
                " fields after its name, and GRID gives ID, CP, X1, X2 and X3.");
  if (!fields[2].empty() && !parseInt(fields[2], system)) return refused("CP", fields[2], true);
  if (!parseDouble(fields[3], grid.x)) return refused("X1", fields[3], false);
  if (!parseDouble(fields[4], grid.y)) return refused("X2", fields[4], false);
  if (!parseDouble(fields[5], grid.z)) return refused("X3", fields[5], false);
  if (system != 0) {
    return fail("GRID " + std::to_string(grid.id) +
                " uses a nonzero coordinate system. CORD transforms are not supported.");
  }
  // The displacement system (CD) is no more read than the position's.
  int displacementSystem = 0;
  if (fields.size() > 6 && !fields[6].empty() &&
      (!parseInt(fields[6], displacementSystem) || displacementSystem != 0)) {
    return fail("GRID " + std::to_string(grid.id) + " gives the displacement coordinate system CD " +
                trim(fields[6]) + "; coordinate systems are not read, so CD must be 0 or blank.");
  }
  if (grids_.count(grid.id) != 0) return fail("duplicate GRID id: " + std::to_string(grid.id));
  grid.bulk_section_id = section_;
  grids_[grid.id] = grid;
  ++sections_[section_].num_grids;
  return true;
}

bool BdfImport::readElement(const std::string& name, const std::vector<std::string>& fields) {
  if (fields.size() < 4) return fail(name + " card has too few fields.");
  BdfElement element;
  element.card_name = name;
  const BdfElementLayout& layout = *bdfElementLayout(name);
  const std::string ids = readBdfElementIds(fields, layout, element.id, element.property_id);
  if (!ids.empty()) return fail("failed to parse " + name + " card: " + ids + ".");
  if (!seenElementIds_.insert(element.id).second) {
    return fail("duplicate element id: " + std::to_string(element.id));
  }
  if (options_.exclude_property_ids.count(element.property_id) != 0) return true;
  if (!options_.property_to_material.empty() &&
      options_.property_to_material.count(element.property_id) == 0) {
    return fail("BDF property id " + std::to_string(element.property_id) +
                " is not defined in bdf_import.property_to_material.");
  }
  // The grids by the card's layout, each at its place: a blank corner or
  // text in a grid field is refused, not passed over (the later grids would
  // move up into its place); blank mid-side grids are the format's own.
  std::vector<int> grids;
  bool secondOrder = false;
  const std::string fault = readBdfElementGrids(fields, layout, element.id, grids, secondOrder);
  if (!fault.empty()) return fail("failed to parse " + name + " card: " + fault + ".");
  const std::size_t count = static_cast<std::size_t>(nodeCountOf(name));
  element.node_ids.assign(grids.begin(), grids.begin() + static_cast<std::ptrdiff_t>(count));
  if (secondOrder) {
    ExtraGrids& extra = extraGridElements_[name];
    if (extra.count++ == 0) extra.firstLine = cardLine_;
  }
  element.bulk_section_id = section_;
  element.line = cardLine_;
  result_.imported_property_ids.insert(element.property_id);
  BdfBulkSectionImportSummary& record = sections_[section_];
  ++record.num_elements;
  ++cardCounter(record, name);
  ++cardCounter(result_.import_summary, name);
  elements_.push_back(std::move(element));
  return true;
}

bool BdfImport::readQvol(const std::vector<std::string>& fields) {
  if (!options_.qvol_enabled) return true;
  const std::size_t size = fields.size();
  if (size < 3) return fail("QVOL card has too few fields.");
  // The layout is chosen by which fields read as numbers: one that reads
  // only in part would choose it wrongly.
  for (std::size_t i = 1; i < size; ++i) {
    double number = 0.0;
    if (beginsWithNumber(fields[i]) && !parseDouble(fields[i], number))
      return fail("failed to parse QVOL card: its field " + std::to_string(i + 1) + " " +
                  fieldFault(fields[i], false) + ".");
  }
  double value = 0.0;
  std::size_t first = 0;  // position of the first element id
  std::size_t last = size;
  int id = 0;
  double number = 0.0;
  if (size >= 6 && fields[1].empty() && parseDouble(fields[3], number)) {
    value = number;
    first = 4;
  } else if (size == 3 && parseInt(fields[1], id) && parseDouble(fields[2], number)) {
    value = number;
    first = 1;
    last = 2;
  } else if (size == 3) {
    if (!parseDouble(fields[1], value)) return fail("failed to parse QVOL density.");
    first = 2;
  } else if (parseDouble(fields[2], number)) {
    value = number;
    first = 3;
    // QVOL,SID,Q,CNTRLND,EID1,... names a control node in field 3, the
    // other layout QVOL,SID,Q,EID1,... an element: it stays an element, and
    // the card is named so that a control node meant there is seen.
    if (!trim(fields[3]).empty())
      result_.warnings.push_back("the deck " + path_ + ", line " + std::to_string(cardLine_) + ": QVOL " +
                                 trim(fields[1]) + ": its field 4 \"" + trim(fields[3]) +
                                 "\" is read as an element id (QVOL,SID,Q,EID1,...), not as the control node of "
                                 "QVOL,SID,Q,CNTRLND,EID1,...; leave it blank to give the elements from field 5 on");
  } else if (parseDouble(fields[1], number)) {
    value = number;
    first = 2;
  } else {
    return fail("failed to parse QVOL density.");
  }
  // The element ids, each as written or as a range "A THRU B" (every id
  // from A to B) with an optional "BY N" (every N-th); blank fields and the
  // id 0 name none.
  std::vector<int> ids;
  const auto fieldAt = [&](std::size_t i) { return upper(trim(fields[i])); };
  const auto nextFilled = [&](std::size_t i) {
    while (i < last && fieldAt(i).empty()) ++i;
    return i;
  };
  const auto readId = [&](std::size_t i, int& element) {
    const std::string text = trim(fields[i]);
    long long wide = 0;
    if (Converter::isIntegerText(text) && Converter::wholeInt(text, wide) && wide == 0) {
      element = 0;
      return true;
    }
    const std::string why = readMeshId(text, "element id", element);
    if (why.empty()) return true;
    return fail("failed to parse QVOL card: its field " + std::to_string(i + 1) + ": " + why + ".");
  };
  for (std::size_t i = nextFilled(first); i < last; i = nextFilled(i + 1)) {
    const std::string text = fieldAt(i);
    if (text == "THRU") {
      const std::size_t to = nextFilled(i + 1);
      if (ids.empty() || ids.back() == 0 || to >= last)
        return fail("failed to parse QVOL card: its field " + std::to_string(i + 1) +
                    ", THRU, has no element id " + (ids.empty() || ids.back() == 0 ? "before" : "after") + " it.");
      int end = 0;
      if (!readId(to, end)) return false;
      long long step = 1;
      std::size_t used = to;
      const std::size_t after = nextFilled(to + 1);
      if (after < last && fieldAt(after) == "BY") {
        const std::size_t by = nextFilled(after + 1);
        int n = 0;
        if (by >= last || readMeshId(fieldAt(by), "step", n).size() != 0)
          return fail("failed to parse QVOL card: its field " + std::to_string(after + 1) +
                      ", BY, is not followed by a step of 1 or more.");
        step = n;
        used = by;
      }
      const long long from = ids.back();
      if (end < from)
        return fail("failed to parse QVOL card: its range " + std::to_string(from) + " THRU " + std::to_string(end) +
                    " ends before it begins.");
      if ((end - from) / step > kLargestQvolRange)
        return fail("failed to parse QVOL card: its range " + std::to_string(from) + " THRU " + std::to_string(end) +
                    " names more than " + std::to_string(kLargestQvolRange) + " element ids.");
      for (long long k = from + step; k <= end; k += step) ids.push_back(static_cast<int>(k));
      i = used;
      continue;
    }
    int element = 0;
    if (!readId(i, element)) return false;
    ids.push_back(element);
  }
  for (int element : ids) {
    if (element == 0) continue;
    const auto known = qvol_.find(element);
    if (known == qvol_.end()) {
      qvol_[element] = value;
      qvolLine_[element] = cardLine_;
    } else if (std::fabs(known->second - value) > kQvolTolerance) {
      return fail("conflicting QVOL values for element " + std::to_string(element));
    } else {
      result_.warnings.push_back("duplicate identical QVOL ignored for element " +
                                 std::to_string(element));
    }
  }
  return true;
}

bool BdfImport::readPsolid(const std::vector<std::string>& fields) {
  BdfPropertyCard card;
  std::string fault;
  if (!parsePsolidCard(fields, card, fault))
    return fail("failed to parse PSOLID card" + (fault.empty() ? std::string() : ": " + fault) + ".");
  if (!firstCard("PSOLID", card.property_id, psolidLines_)) return false;
  result_.property_cards[card.property_id] = card;
  return true;
}

bool BdfImport::readMaterial(const std::string& name, const std::vector<std::string>& fields) {
  BdfMaterialCard card;
  std::string fault;
  const bool accepted = name == "MAT1"   ? parseMat1Card(fields, card, fault)
                        : name == "MAT4" ? parseMat4Card(fields, card, fault)
                                         : parseMat5Card(fields, card, fault);
  if (!accepted) return fail("failed to parse " + name + " card" + (fault.empty() ? std::string() : ": " + fault) + ".");
  if (!firstCard(name, card.material_id, materialLines_[name])) return false;
  card.line = cardLine_;
  result_.material_cards[card.material_id].push_back(card);
  return true;
}

bool BdfImport::checkReferences() {
  for (const BdfElement& element : elements_) {
    for (int id : element.node_ids) {
      if (grids_.count(id) == 0) {
        return failAt(element.line, "element " + std::to_string(element.id) + " references undefined GRID " +
                                        std::to_string(id));
      }
    }
  }
  for (const auto& entry : qvol_) {
    if (seenElementIds_.count(entry.first) == 0) {
      return failAt(qvolLine_.at(entry.first), "QVOL references undefined element id " + std::to_string(entry.first));
    }
  }
  return true;
}

void BdfImport::buildMesh() {
  std::set<int> used;
  for (const BdfElement& element : elements_) used.insert(element.node_ids.begin(), element.node_ids.end());
  for (auto& entry : sections_) entry.second.num_grids = 0;

  auto mesh = std::make_unique<fem::Mesh>();
  const int nodeCount = static_cast<int>(used.size());
  const int elementCount = static_cast<int>(elements_.size());
  mesh->setNodeSet(std::make_unique<fem::NodeSet>(nodeCount));
  mesh->setElementSet(std::make_unique<fem::ElementSet>(elementCount, 0));

  fem::NodeSet& nodeSet = *mesh->nodeSet;
  nodeSet.nodes = std::make_unique<fem::Node[]>(static_cast<std::size_t>(nodeCount));
  int next = 0;
  for (const auto& entry : grids_) {
    const BdfGrid& grid = entry.second;
    if (used.count(grid.id) == 0) continue;
    nodeSet.nodes[next++].initialize(grid.id, grid.x, grid.y, grid.z);
    ++sections_[grid.bulk_section_id].num_grids;
  }
  nodeSet.sortNodes();
  std::map<int, fem::Node*> nodeById;
  for (int i = 0; i < nodeCount; ++i) nodeById[nodeSet.nodes[i].id] = &nodeSet.nodes[i];

  for (int e = 0; e < elementCount; ++e) {
    const BdfElement& source = elements_[static_cast<std::size_t>(e)];
    const auto material = options_.property_to_material.find(source.property_id);
    const int materialId =
        material != options_.property_to_material.end() ? material->second : source.property_id;
    const auto region = options_.property_to_region.find(source.property_id);
    const int regionId =
        region != options_.property_to_region.end() ? region->second : source.property_id;

    fem::VolumeElement& element = mesh->elementSet->volumeElements[static_cast<std::size_t>(e)];
    element.id = source.id;
    element.elementType = elementTypeOf(source.card_name);
    element.materialNumber = materialId;
    // For the tetrahedron, prism and hexahedron the catalogue's node order
    // is the order of the grids on the card; a pyramid card gives its base
    // G1..G4 first and its apex G5 last, the catalogue the apex first.
    static const std::size_t pyramidOrder[5] = {4, 0, 1, 2, 3};
    element.nodes.reserve(source.node_ids.size());
    for (std::size_t k = 0; k < source.node_ids.size(); ++k)
      element.nodes.push_back(
          nodeById.at(source.node_ids[isPyramidCard(source.card_name) ? pyramidOrder[k] : k]));
    element.setMaterialProperty();

    result_.element_property_ids[source.id] = source.property_id;
    result_.element_material_ids[source.id] = materialId;
    result_.element_region_ids[source.id] = regionId;
    result_.element_bulk_section_ids[source.id] = source.bulk_section_id;
    BdfElementMetadata& metadata = result_.element_metadata[source.id];
    metadata.bulk_section_id = source.bulk_section_id;
    metadata.bulk_section_name =
        BdfThermalMeshImporter::bulkSectionName(source.bulk_section_id, options_);
    metadata.element_id = source.id;
    metadata.property_id = source.property_id;
    metadata.region_id = regionId;
    metadata.material_id = materialId;
    const auto heat = qvol_.find(source.id);
    metadata.qvol = heat != qvol_.end() ? heat->second : 0.0;
    if (heat != qvol_.end()) {
      result_.element_qvol[source.id] = heat->second;
      ++sections_[source.bulk_section_id].num_qvol_elements;
    }
  }

  mesh->no_nodes = nodeCount;
  mesh->no_volumeElements = elementCount;
  mesh->no_surfaceElements = 0;
  result_.mesh = std::move(mesh);
}

void BdfImport::summarize() {
  BdfImportSummary& summary = result_.import_summary;
  summary.num_grids = result_.mesh->no_nodes;
  summary.num_bulk_sections = static_cast<int>(sections_.size());
  summary.num_elements_total = static_cast<int>(elements_.size());
  summary.num_qvol_elements = static_cast<int>(result_.element_qvol.size());
  summary.num_elements_without_qvol = summary.num_elements_total - summary.num_qvol_elements;
  summary.num_properties = static_cast<int>(result_.imported_property_ids.size());
  summary.material_source = options_.material_source;
  summary.num_psolid = static_cast<int>(result_.property_cards.size());
  for (const auto& entry : result_.material_cards) {
    for (const BdfMaterialCard& card : entry.second) {
      ++summary.num_material_cards;
      if (card.card_type == "MAT1") ++summary.num_mat1;
      if (card.card_type == "MAT4") ++summary.num_mat4;
      if (card.card_type == "MAT5") ++summary.num_mat5;
    }
  }
  for (int property : result_.imported_property_ids) {
    if (result_.property_cards.count(property) != 0) {
      ++summary.num_properties_with_psolid;
    } else {
      ++summary.num_properties_without_psolid;
    }
  }
  for (const auto& entry : result_.property_cards) {
    if (result_.material_cards.count(entry.second.material_id) == 0) ++summary.num_material_missing;
  }
  // A second-order element is read as its first-order corner element.
  for (const auto& entry : extraGridElements_) {
    result_.warnings.push_back(std::to_string(entry.second.count) + " " + entry.first +
                               " elements list grids beyond their " + std::to_string(nodeCountOf(entry.first)) +
                               " corners; only the corner grids are used");
  }
  summary.num_warnings = static_cast<int>(result_.warnings.size());
  for (auto& entry : sections_) {
    BdfBulkSectionImportSummary& record = entry.second;
    record.num_elements_without_qvol = record.num_elements - record.num_qvol_elements;
    result_.bulk_section_summaries[entry.first] = record;
  }
}

}  // namespace

BdfImportResult BdfThermalMeshImporter::importFile(const std::string& path,
                                                   const BdfImportOptions& options) const {
  BdfImportResult result;
  io::requireRegularIfPresent(path);
  io::TextLines in(path);
  if (!in.isOpen()) {
    result.error_message = "failed to open BDF file: " + path;
    return result;
  }
  std::vector<std::string> lines;
  bool lastLineOpen = false;
  for (std::string line; in.next(line);) {
    lines.push_back(line);
    lastLineOpen = !in.lineEnded();  // the file ended before a line end
  }
  // A read that breaks off (a directory, an I/O error) must not pass for a
  // shorter deck.
  if (in.failed()) {
    result.error_message = "failed to open BDF file: " + path;
    return result;
  }
  BdfImport import(path, options, result);
  result.ok = import.run(lines, lastLineOpen);
  return result;
}

std::string BdfThermalMeshImporter::cardName(const std::vector<std::string>& fields) {
  if (fields.empty()) return std::string();
  return readBdfCardName(fields.front()).name();
}

std::string BdfThermalMeshImporter::bulkSectionName(int index, const BdfImportOptions& options) {
  const auto named = options.bulk_sections.find(index);
  if (named != options.bulk_sections.end() && !named->second.empty()) return named->second;
  return "bulk_" + std::to_string(index);
}

void BdfThermalMeshImporter::markCardSummary(std::map<std::string, BdfCardSummary>& summaries,
                                             const std::string& name, bool supported,
                                             bool used_for_analysis, bool used_for_diagnostics,
                                             bool warning) {
  BdfCardSummary& entry = summaries[name];
  entry.card_name = name;
  ++entry.count;
  entry.supported = entry.supported || supported;
  entry.used_for_analysis = entry.used_for_analysis || used_for_analysis;
  entry.used_for_diagnostics = entry.used_for_diagnostics || used_for_diagnostics;
  if (warning) ++entry.warning_count;
}

}  // namespace io
