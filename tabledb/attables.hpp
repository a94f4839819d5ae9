// The attribute tables of a coverage as the engine's other routines use
// them: the table types, the names of a coverage's table, its class file
// and its identifier items (tabledb/attables.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qxf::tav::attr {

struct AttributeType;

// The type's description; the fatal "Invalid type %1% (<tag>)" under the
// tag for a type other than 1-8, 11 and 12.
const AttributeType &checked_type(std::int32_t type, std::string_view tag);
// Whether the type is one of 1-8, 11 and 12.
bool valid_type(std::int32_t type);

// The coverage's precision (ctype_): 1, 2, or 0 when it is no coverage.
std::int32_t precision(std::string_view cover);

// Tavo directory, owner, coverage name and attribute-table name of a
// coverage's table (tavarc_, tavcov_; an invalid type is tavcov_'s fatal).
struct Names {
  std::string dir;
  std::string owner;
  std::string cover_name;
  std::string table;
};
Names names_of(std::string_view cover, std::int32_t type, std::string_view subclass);

// The file code of the type's class file, +1000 for the TIC and BND files
// of a double-precision coverage; 0 for a type without one.
std::int32_t class_file_code(std::int32_t type, std::int32_t precision);
// The class file's path (fname_); empty when it cannot be named.
std::string class_file_path(std::string_view cover, std::string_view subclass,
                            std::int32_t code);

// Adds the type's standard items to the new empty table on the channel
// (tavadi2_); 0, -1 no coverage, or the failing addition's status.  Fatal
// "Invalid type %1% (TAVAAI)".
std::int32_t add_standard_items(std::int32_t ch, std::string_view cover, std::int32_t type,
                                std::string_view subclass);
// Carries the template channel's items over to the new table (direct: the
// engine's own item routines, else the call-table wrappers).
void carry_template(std::int32_t ch, std::int32_t templ, std::int32_t type, bool direct);

// The number and ID identifier items named after the coverage (or, for
// types 6, 7, 8 and 11, after the subclass).
std::array<std::string, 2> identifier_names(std::string_view cover, std::int32_t type,
                                            std::string_view subclass);
bool has_identifiers(std::int32_t type);
// Item number of the number item; 0 when the type has none.
std::int32_t identifier_position(std::int32_t type);

// irenam_ over the target; false when it fails or a path is empty.
bool rename_file(const std::string &from, const std::string &to);
// Whether two paths name one file (kmpfnm_).
bool same_file(const std::string &a, const std::string &b);

}  // namespace qxf::tav::attr
