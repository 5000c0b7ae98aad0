#pragma once
// How the lines of a bulk-data deck group into cards, the same for both
// NASTRAN routes (the mesh reader and the thermal import): where a bulk
// section begins and the deck ends, and which lines make up one card.
#include <cstddef>
#include <string>
#include <vector>

namespace io {

// A line that opens a bulk section: its text, blanks around it aside,
// begins with BEGIN BULK in any case ("begin bulk", "  BEGIN BULK").
bool isBdfBulkBegin(const std::string& line);
// A line that ends the deck: it begins so with ENDDATA.
bool isBdfDeckEnd(const std::string& line);

// The lines of the card that begins on lines[first]: that line and every
// later one that continues it (a continuation line, or one whose fields run
// on from the line before), passing over lines that carry nothing (blank,
// comments), up to the next line that begins a card (ENDDATA and BEGIN
// BULK too) or the end. Returns the index of the card's last line.
std::size_t groupBdfCard(const std::vector<std::string>& lines, std::size_t first,
                         std::vector<std::string>& cardLines);

}  // namespace io
