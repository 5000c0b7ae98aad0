#pragma once
// Lines and fields of a NASTRAN bulk-data deck, for the bulk-data thermal
// importer. Each physical line may be free field (comma separated), small
// fixed field (8 columns) or large fixed field (16 columns, marked by a '*'
// in the name field); the format is decided line by line.
#include <string>
#include <vector>

namespace io {

// `text` without leading and trailing white space (isspace, so a CR of a
// CR LF line end goes too).
std::string trim(const std::string& text);

// The trimmed fields of one physical line: the name field (or continuation
// marker) first, an empty string for a blank field. Everything from the
// first '$' on is a comment. Blank fields at the end are dropped; a line
// without content gives an empty list.
std::vector<std::string> tokenizeBdfLine(const std::string& line);

// The fields of one card given its physical lines (the first line, then its
// continuation lines), laid out as the card readers address them by
// position: the name field, then every line's data fields in turn (8 per
// small-field or free-field line, 4 per large-field line), blank ones
// included, without the continuation markers that begin and end the lines.
// Blank fields at the end of the card are dropped. Text of a line beyond its
// continuation field (past column 80, or free fields past the tenth) is kept
// after that line's data fields; so is a free tenth field that is neither
// blank nor a marker beginning with '+' or '*'.
std::vector<std::string> tokenizeBdfCard(const std::vector<std::string>& lines);

// The trimmed `text` read whole as a decimal integer of the int range
// (io::Converter::wholeInt: 12abc and 1.5 are no integers). False, leaving
// `value`, otherwise.
bool parseInt(const std::string& text, int& value);

// The trimmed `text` read whole as a real (io::Converter::wholeReal), the
// NASTRAN forms included: 1.5-3 is 1.5E-3, 10.0D-1 is 1.0, 1.+3 is 1000.
// False, leaving `value`, for anything else (1.5x, 1.5.3, inf, 0x1).
bool parseDouble(const std::string& text, double& value);

}  // namespace io
