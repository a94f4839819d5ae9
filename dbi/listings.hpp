// What the SHOW command (dbi/show.cpp) and the database listings
// (dbi/listings.cpp) share: the database kind of a name.
#pragma once

#include <cstddef>

namespace qxf::dbi {

inline constexpr std::size_t kDatabaseName = 32;  // characters of a database name compared

// The three kinds of database a listing serves.
enum class Kind { kTavo, kDbase, kProvider };

// The kind of a database name: its first 32 characters upper-cased, "TAVO"
// or "DBASE", anything else a provider's database.
Kind kind_of(const char *database, std::size_t database_len);

}  // namespace qxf::dbi
