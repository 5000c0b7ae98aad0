// Potential sources of the run: from the JSON document when it gives any,
// otherwise from the source cards of the control input.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/config/Conditions.h"
#include "input/InputReader.h"

namespace io {

namespace {

using fem::PotentialSource;

// Only the first 511 characters of a line take part in the scan.
std::string scanText(const char* line) {
  std::string text(line);
  if (text.size() > 511) text.resize(511);
  return text;
}

}  // namespace

void InputReader::readPotentialSources() {
  if (isInputJson() && readPotentialSourcesFromJson()) return;

  std::vector<std::unique_ptr<PotentialSource>> sources;
  resetFile();
  const char* line = nullptr;
  while ((line = readLine()) != nullptr) {
    const std::string text = scanText(line);
    char word[32] = {0};
    int a = 0, b = 0, c = 0, d = 0, e = 0;
    if (std::strstr(text.c_str(), "EPOTSUF") != nullptr) {
      const int fields = std::sscanf(text.c_str(), "%31s %d %d %d %d %d", word, &a, &b, &c, &d, &e);
      if (fields < 5) continue;
      auto source = std::make_unique<PotentialSource>(
          a, c == 1 ? PotentialSource::POTENTIAL_GIVEN_SURFACE : PotentialSource::CHARGE_GIVEN_SURFACE);
      source->seriesId = a;
      source->propertyNumber = b;
      source->timeId = d;
      source->unitType = fields >= 6 ? e : 0;
      source->place = "EPOTSUF card (line " + std::to_string(getLinesRead()) + ")";
      sources.push_back(std::move(source));
      ++cardCount;
    } else if (std::strstr(text.c_str(), "POTNODE") != nullptr) {
      const int fields = std::sscanf(text.c_str(), "%31s %d %d %d %d", word, &a, &b, &c, &d);
      if (fields < 5 || c <= 0) continue;
      auto source = std::make_unique<PotentialSource>(a, PotentialSource::NODAL_POTENTIAL);
      source->seriesId = a;
      source->propertyNumber = b;
      source->timeId = d;
      source->unitType = 0;
      source->place = "POTNODE card (line " + std::to_string(getLinesRead()) + ")";
      source->firstDataLine = getLinesRead() + 1;
      // Data lines past the end of the file are missing: keep those read.
      for (int i = 0; i < c; ++i) {
        const char* data = readLine();
        if (data == nullptr) break;
        int node = 0;
        double value = 0.0;
        if (std::sscanf(scanText(data).c_str(), "%d %lf", &node, &value) != 2) {
          node = 0;
          value = 0.0;
        }
        source->nodeIds.push_back(node);
        source->values.push_back(value);
      }
      sources.push_back(std::move(source));
      ++cardCount;
    } else if (std::strstr(text.c_str(), "EPOTVOL") != nullptr) {
      const int fields = std::sscanf(text.c_str(), "%31s %d %d %d %d", word, &a, &b, &c, &d);
      if (fields < 4) continue;
      auto source = std::make_unique<PotentialSource>(a, PotentialSource::VOLUME_SOURCE);
      source->seriesId = a;
      source->propertyNumber = 0;
      source->timeId = c;
      const int unit = fields >= 5 ? d : 1;
      source->unitType = unit == 0 ? 1 : unit;
      // The data lines are skipped; the count is that of the lines present.
      int skipped = 0;
      while (skipped < b && readLine() != nullptr) ++skipped;
      source->nodeIds.assign(skipped, 0);
      source->values.assign(skipped, 0.0);
      sources.push_back(std::move(source));
      ++cardCount;
    }
  }
  storeSourceSet(std::move(sources));
}

}  // namespace io
