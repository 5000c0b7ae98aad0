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

// Each physical line is read as free field when it holds a comma, or when
// its fields are separated by blanks (or tabs) where no column layout puts
// them (two fields begin and end within one column field, as in
// "GRID 1 0 0.0 0.0 0.0"); otherwise in 8 columns (16 with a '*' in the name
// field).

// What a line of a bulk section is: nothing (blank, a comment, blank fields
// only), a continuation of the card before it (its name field blank or a
// marker beginning with '+' or '*'), fields running on from the line before
// without a marker (its first field begins as a number: a digit, '-' or
// '.'), or the start of a card.
enum class BdfLineRole { NOTHING, CONTINUATION, RUN_ON, CARD };
BdfLineRole bdfLineRole(const std::string& line);
// The same from the line's fields as tokenizeBdfLine gives them.
BdfLineRole bdfLineRole(const std::vector<std::string>& lineFields);

// Whether the line says its card goes on on a next line: a filled
// continuation field (the tenth field of a small-field line, the sixth of a
// large-field one), or a free-field line ending in a marker.
bool announcesBdfContinuation(const std::string& line);

// The fields of one card given its physical lines (the first line, then its
// continuation lines), laid out as the card readers address them by
// position: the name field, then every line's data fields in turn (8 per
// small-field or free-field line, 4 per large-field line), blank ones
// included, without the continuation markers that begin and end the lines
// (a free-field line may end with its marker before its eighth data field;
// those it leaves out are blank). The fields of a run-on line follow the
// last field of the line before directly. Blank fields at the end of the
// card are dropped. Text of a line beyond its continuation field (past
// column 80, or free fields past the tenth) is kept after that line's data
// fields; so is a free tenth field that is neither blank nor a marker.
std::vector<std::string> tokenizeBdfCard(const std::vector<std::string>& lines);
// The same, telling also whether the card's last line announces a next
// line (announcesBdfContinuation), from the one split of each line.
std::vector<std::string> tokenizeBdfCard(const std::vector<std::string>& lines, bool& lastAnnouncesMore);

// The trimmed `text` read whole as a decimal integer of the int range
// (io::Converter::wholeInt: 12abc and 1.5 are no integers). False, leaving
// `value`, otherwise.
bool parseInt(const std::string& text, int& value);

// The trimmed `text` read whole as a real (io::Converter::wholeReal), the
// NASTRAN forms included: 1.5-3 is 1.5E-3, 10.0D-1 is 1.0, 1.+3 is 1000.
// False, leaving `value`, for anything else (1.5x, 1.5.3, inf, 0x1).
bool parseDouble(const std::string& text, double& value);

}  // namespace io
