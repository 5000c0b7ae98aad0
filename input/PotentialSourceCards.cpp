// Potential sources of the run: from the JSON document when it gives any,
// otherwise from the source cards of the control input.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/Conditions.h"
#include "core/io/BlankFields.h"
#include "core/io/Converter.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "input/InputReader.h"

namespace io {

namespace {

using fem::PotentialSource;

// The numbers of a card line after its name, each an integer read whole:
// between `least` and the names' count of them, named by `names`.
class CardLine {
 public:
  // The fields are views, not copies, so the text must outlive their use. The numbers of a card
  // are therefore taken before the next line is read; refuse needs only the path, line and name.
  CardLine(const char* path, int line, const char* card, const std::string& text)
      : path(path), line(line), card(card), fields(blankFields(text)) {}

  // The result holds just the numbers given, so a caller must test its size before it uses an
  // optional one.
  std::vector<int> integers(std::size_t least, const std::vector<const char*>& names) const {
    // The card's name is not counted; the test for an empty line keeps the unsigned subtraction
    // from wrapping.
    const std::size_t count = fields.empty() ? 0 : fields.size() - 1;
    // For EPOTSUF, with a least of 4 and five names, 4 or 5 numbers pass, and 3 or 6 are refused.
    // The layout in the message puts the optional names in brackets, as in "[UNIT_TYPE]".
    if (count < least || count > names.size()) {
      std::string layout = card;
      for (std::size_t k = 0; k < names.size(); ++k)
        layout += k < least ? std::string(" ") + names[k] : std::string(" [") + names[k] + "]";
      refuse("the " + std::string(card) + " card holds " + std::to_string(count) + " numbers; it is \"" +
             layout + "\"");
    }
    std::vector<int> values(count);
    for (std::size_t k = 0; k < count; ++k)
      if (!Converter::wholeInt(fields[k + 1], values[k]))
        refuse(std::string(card) + " card: " + Converter::fieldFault(names[k], fields[k + 1], true));
    return values;
  }

  [[noreturn]] void refuse(const std::string& reason) const {
    utility::refuse(utility::Error::INPUT_ERROR,
                    std::string("ERROR: ") + path + ", line " + std::to_string(line) + ": " + reason);
  }

 private:
  const char* path;
  int line;
  const char* card;
  std::vector<std::string_view> fields;
};

// A card line's first field is a word of letters holding the card's name
// (TPOTNODE is a POTNODE card); the name elsewhere in a line (a title, a
// quoted JSON key) makes no card.
bool isCard(const std::string& line, const char* name) {
  // The name may stand anywhere within the first field, in capitals. A quote, digit or comma in
  // that field rules it out, so "EPOTSUF" in quotes is no card.
  const std::vector<std::string_view> fields = blankFields(line);
  if (fields.empty() || fields[0].find(name) == std::string_view::npos) return false;
  for (char c : fields[0])
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

}  // namespace

void InputReader::readPotentialSources() {
  // The cards are read only if the document yields no sources; the two are never mixed.
  if (isInputJson() && readPotentialSourcesFromJson()) return;

  std::vector<std::unique_ptr<PotentialSource>> sources;
  resetFile();
  const char* path = getPath();
  // A card that announces data lines the file does not hold is cut short.
  auto dataLine = [&](const CardLine& card, int index, int count) -> const std::string& {
    // The index counts from 0 and so equals the lines already read: with 3 announced and 2
    // present, the message says 2 of the 3.
    if (readLine() == nullptr)
      card.refuse("the file ends after " + std::to_string(index) + " of the " + std::to_string(count) +
                  " data lines the card announces: it is cut short");
    return getLineText();
  };
  while (readLine() != nullptr) {
    const std::string& text = getLineText();
    // Kept now, because reading data lines moves the reader's count on.
    const int lineNumber = getLinesRead();
    if (isCard(text, "EPOTSUF")) {
      const CardLine card(path, lineNumber, "EPOTSUF", text);
      const std::vector<int> v = card.integers(4, {"SERIES_ID", "SMAT_ID", "POT_OR_CHARGE", "TIME_ID", "UNIT_TYPE"});
      // The third number selects the source type, together with whether the analysis type is 1.
      auto source =
          std::make_unique<PotentialSource>(v[0], PotentialSource::surfaceSourceType(v[2], conditions.ANALYSIS_TYPE == 1));
      source->seriesId = v[0];
      source->propertyNumber = v[1];
      source->timeId = v[3];
      source->unitType = v.size() >= 5 ? v[4] : 0;
      source->place = "EPOTSUF card (line " + std::to_string(lineNumber) + ")";
      sources.push_back(std::move(source));
      ++cardCount;
    } else if (isCard(text, "POTNODE")) {
      const CardLine card(path, lineNumber, "POTNODE", text);
      const std::vector<int> v = card.integers(4, {"SERIES_ID", "SMAT_ID", "NODE_COUNT", "TIME_ID"});
      // A card that announces no nodes makes no source and is not counted; the scan goes on with
      // the next line.
      if (v[2] <= 0) continue;
      auto source = std::make_unique<PotentialSource>(v[0], PotentialSource::NODAL_POTENTIAL);
      source->seriesId = v[0];
      source->propertyNumber = v[1];
      source->timeId = v[3];
      source->unitType = 0;
      source->place = "POTNODE card (line " + std::to_string(lineNumber) + ")";
      source->firstDataLine = lineNumber + 1;
      for (int i = 0; i < v[2]; ++i) {
        const std::vector<std::string_view> data = blankFields(dataLine(card, i, v[2]));
        // Made only to refuse with the data line's own number instead of the card's, hence the
        // empty text.
        const CardLine at(path, getLinesRead(), "POTNODE", std::string());
        if (data.size() != 2)
          at.refuse("a POTNODE data line holds \"NODE_ID VALUE\", this one " + std::to_string(data.size()) +
                    " fields");
        int node = 0;
        double value = 0.0;
        if (!Converter::wholeInt(data[0], node)) at.refuse(Converter::fieldFault("NODE_ID", data[0], true));
        if (!Converter::wholeReal(data[1], value)) at.refuse(Converter::fieldFault("VALUE", data[1], false));
        // Both numbers have been parsed by now, so the two lists stay equally long, one value per
        // node.
        source->nodeIds.push_back(node);
        source->values.push_back(value);
      }
      sources.push_back(std::move(source));
      ++cardCount;
    } else if (isCard(text, "EPOTVOL")) {
      const CardLine card(path, lineNumber, "EPOTVOL", text);
      // The order differs from the other cards: the line count is second and the time function
      // third.
      const std::vector<int> v = card.integers(3, {"SERIES_ID", "LINE_COUNT", "TIME_ID", "UNIT_TYPE"});
      auto source = std::make_unique<PotentialSource>(v[0], PotentialSource::VOLUME_SOURCE);
      source->seriesId = v[0];
      source->propertyNumber = 0;
      source->timeId = v[2];
      // A missing unit and a unit of 0 both end as 1; another number is kept.
      const int unit = v.size() >= 4 ? v[3] : 1;
      source->unitType = unit == 0 ? 1 : unit;
      // The data lines are passed over.
      const int count = v[1] > 0 ? v[1] : 0;
      // The lines must still be read, so that the scan resumes behind them and a file cut short is
      // refused.
      for (int i = 0; i < count; ++i) dataLine(card, i, count);
      source->nodeIds.assign(count, 0);
      source->values.assign(count, 0.0);
      sources.push_back(std::move(source));
      ++cardCount;
    }
  }
  // Also called with an empty list, which replaces an earlier set and makes the count 0.
  storeSourceSet(std::move(sources));
}

}  // namespace io
