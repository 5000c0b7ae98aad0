#pragma once
// File-type members of the input: a name ("ORMEL", " Nastran-BDF ") or an
// enum number, checked against the formats a block supports.
#include <json/json.h>

#include <string>

#include "core/io/FileType.h"

// False only when key is not a member of object (nothing changes). Otherwise
// true, with type set when the member names a file type that filter accepts,
// or detail set to the reason when it does not (type then unchanged). A name
// of digits only too large for an int throws std::out_of_range.
bool _try_parse_file_type(const Json::Value& object, const char* key, io::file_type& type,
                          bool (*filter)(io::file_type), std::string& detail);

// Formats a mesh can be read from: 0 to 15, 22, 23, 24 and 26.
bool _is_allowed_input_mesh(io::file_type type);
// Formats results can be written in: 0 to 19 except 7 and 8.
bool _is_allowed_post_data(io::file_type type);
// The refusal of a POST_DATA_FILE that names no post format, wherever the
// key stands: detail is what _try_parse_file_type found wrong.
std::string postDataFileRefusal(const std::string& detail);
