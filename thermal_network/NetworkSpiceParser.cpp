/*
 * Turns netlist text into a network model. A file is read whole and handed to the text route,
 * which strips comments, splits each line at white space and gives the tokens to a line parser
 * that lives for one pass. That parser remembers the element names and fixed temperatures met so
 * far, so duplicates and conflicts are found across lines. A rejection travels up as text that
 * starts with a colon, so that the line number can be put in front of it; an empty text means go
 * on.
 */
#include "thermal_network/NetworkSpiceParser.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "core/io/Converter.h"
#include "core/io/TextLines.h"
#include "core/io/ReadableFile.h"

namespace thermal_network {

namespace {

// A number is a whole token read as one (io::Converter): "1e3" yes; "10K",
// "0x10", "inf" and "nan" no.
bool parseDoubleToken(const std::string& token, double& value) { return io::Converter::wholeReal(token, value); }

// A value written as infinity, a NaN or past the doubles: a number, but no
// finite one (told apart from a token that is no number at all).
bool notFiniteNumber(const std::string& token) {
  // The word is compared in lower case and without one leading sign, so "-INF" and "+NaN" are
  // recognised too. A value past the doubles is known only by the converter's message text: if
  // that wording changes there, it must change here.
  std::string word;
  for (char c : token) word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.erase(0, 1);
  return word == "inf" || word == "infinity" || word == "nan" ||
         io::Converter::wholeFault(token, false) == "is too large for a number";
}

// The earlier of the two comment marks cuts the line: "C c1 a b 5 // x # y" ends before the
// slashes. A mark that is not found gives npos, the largest size, so it never wins the comparison,
// and with neither mark substr keeps the whole line.
std::string stripCommentAndBlanks(const std::string& line) {
  std::size_t cut = line.find('#');
  const std::size_t slashes = line.find("//");
  if (slashes < cut) cut = slashes;
  std::string kept = line.substr(0, cut);
  const char* blanks = " \t\r\n";
  const std::size_t first = kept.find_first_not_of(blanks);
  // A line of blanks must leave here: with first at npos, the substr below would throw.
  if (first == std::string::npos) return std::string();
  const std::size_t last = kept.find_last_not_of(blanks);
  return kept.substr(first, last - first + 1);
}

std::vector<std::string> splitTokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::istringstream in(text);
  std::string token;
  while (in >> token) tokens.push_back(token);
  return tokens;
}

std::string upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for the negative values a
  // plain char can hold.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Leaves type untouched when the keyword is not in the table; the caller then tries the keywords
// that have a layout of their own.
bool twoTerminalType(const std::string& keyword, config::NetworkElementType& type) {
  static const std::map<std::string, config::NetworkElementType> kinds = {
      {"RTH", config::RTH}, {"GTH", config::GTH}, {"R", config::R},    {"L", config::L},
      {"C", config::C},     {"CPS", config::CPS}, {"VPS", config::VPS}};
  auto found = kinds.find(keyword);
  if (found == kinds.end()) return false;
  type = found->second;
  return true;
}

// Such a value would only fail far from its line with an unrelated message.
std::string notFinite(const std::string& name, const std::string& token) {
  return ": element '" + name + "' value '" + token + "' is not a finite number.";
}

// The state of one pass over a text.
class LineParser {
 public:
  explicit LineParser(config::NetworkModel& m) : model(m) {}

  // An empty reason means the line was accepted (or held nothing).
  std::string parse(const std::vector<std::string>& tokens, int lineNumber) {
    // Needs at least one token, which parseText ensures. Only the keyword is folded to upper case,
    // so "rth" works while element and node names keep their case.
    const std::string keyword = upper(tokens[0]);
    config::NetworkElement element;
    config::NetworkElementType type;
    if (twoTerminalType(keyword, type)) {
      // The token count is checked before any token past the first is read, here and in the other
      // branches.
      if (tokens.size() != 5) return ": two-terminal element expects 'TYPE name node1 node2 value'.";
      if (!parseDoubleToken(tokens[4], element.value))
        return notFiniteNumber(tokens[4]) ? notFinite(tokens[1], tokens[4]) : ": invalid element value.";
      // A resistance of zero is refused while a conductance of zero is allowed. The other
      // two-terminal types take any finite value here.
      if (type == config::RTH && element.value <= 0.0) return ": RTH value must be positive.";
      if (type == config::GTH && element.value < 0.0) return ": GTH value must be non-negative.";
      element.type = type;
      element.name = tokens[1];
      // Nodes are created only after the value has passed, so a line refused for its count or
      // value adds no node. The order of these two calls also sets the ids: node1 is numbered
      // before node2 when both are new.
      element.node1 = model.nodes.getOrCreateNodeId(tokens[2]);
      element.node2 = model.nodes.getOrCreateNodeId(tokens[3]);
    } else if (keyword == "HEAT") {
      if (tokens.size() != 4) return ": HEAT expects 'HEAT name node heat'.";
      if (!parseDoubleToken(tokens[3], element.value))
        return notFiniteNumber(tokens[3]) ? notFinite(tokens[1], tokens[3]) : ": invalid HEAT value.";
      element.type = config::HEAT;
      element.name = tokens[1];
      element.node1 = model.nodes.getOrCreateNodeId(tokens[2]);
    } else if (keyword == "TEMP") {
      if (tokens.size() != 3 && tokens.size() != 4)
        return ": TEMP expects 'TEMP node temperature' or 'TEMP name node temperature'.";
      const bool named = tokens.size() == 4;
      const std::string& node = named ? tokens[2] : tokens[1];
      element.type = config::TEMP;
      element.name = named ? tokens[1] : "TEMP_" + node + "_" + std::to_string(lineNumber);
      if (!parseDoubleToken(tokens.back(), element.value))
        return notFiniteNumber(tokens.back()) ? notFinite(element.name, tokens.back()) : ": invalid TEMP value.";
      element.node1 = model.nodes.getOrCreateNodeId(node);
      // Fixing a node again is accepted when the value agrees with the last one within 1e-12, an
      // absolute tolerance; 25 and then 26 for one node is a conflict.
      auto fixed = fixedTemperatures.find(element.node1);
      if (fixed != fixedTemperatures.end() && std::fabs(fixed->second - element.value) > 1e-12)
        return ": conflicting fixed temperature for node '" + node + "'.";
      fixedTemperatures[element.node1] = element.value;
    } else if (keyword == "FEMH") {
      if (tokens.size() != 5) return ": FEMH expects 'FEMH name surface_group circuit_node h'.";
      const bool number = parseDoubleToken(tokens[4], element.value);
      // A value that is not finite gets its own message first; a token that is no number shares
      // the message for zero and negative values.
      if (!number && notFiniteNumber(tokens[4])) return notFinite(tokens[1], tokens[4]);
      if (!number || !(element.value > 0.0)) return ": FEMH h must be positive.";
      element.type = config::FEMH;
      element.name = tokens[1];
      element.surface = tokens[2];
      element.node1 = model.nodes.getOrCreateNodeId(tokens[3]);
    } else {
      return ": unknown network element type '" + tokens[0] + "'.";
    }
    if (!element.name.empty()) {
      // One set of names serves all element types, so an R and a HEAT cannot share a name. The
      // element enters the model only after this test, but nodes the line has created by then
      // stay.
      if (!names.insert(element.name).second)
        return ": duplicate element name '" + element.name + "'.";
      model.addElement(element);
    }
    return std::string();
  }

 private:
  config::NetworkModel& model;
  std::set<std::string> names;
  // Last fixed temperature by node id, so TEMP lines under different names still meet when they
  // fix the same node.
  std::map<int, double> fixedTemperatures;
};

}  // namespace

// Writes error only on failure, so a caller must go by the return value and not by whether the
// text is empty.
bool NetworkSpiceParser::parseText(const std::string& text, config::NetworkModel& model, std::string& error) const {
  model.clear();
  LineParser parser(model);
  io::TextLines in = io::TextLines::ofText(text);
  std::string line;
  int lineNumber = 0;
  while (in.next(line)) {
    // Counted before empty lines are skipped, so the number in a message matches the line in the
    // text.
    ++lineNumber;
    // A line of no token holds nothing, whatever white space it is made of
    // (a vertical tab or form feed is white space to the token split too).
    const std::vector<std::string> tokens = splitTokens(stripCommentAndBlanks(line));
    if (tokens.empty()) continue;
    const std::string reason = parser.parse(tokens, lineNumber);
    if (!reason.empty()) {
      error = "line " + std::to_string(lineNumber) + reason;
      return false;
    }
  }
  return true;
}

bool NetworkSpiceParser::parseFile(const std::string& path, config::NetworkModel& model, std::string& error) const {
  io::requireRegularIfPresent(path);
  // Binary mode keeps the line ends as they are in the file; a carriage return left at the end of
  // a line is stripped as a blank.
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    error = "failed to open thermal network file.";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // Tested before parseText, whose first act is to clear the model. An empty file does not set
  // this state: it goes on as empty text and gives an empty model and true.
  if (in.bad()) {
    error = "failed to open thermal network file.";
    return false;
  }
  return parseText(text.str(), model, error);
}

}  // namespace thermal_network
