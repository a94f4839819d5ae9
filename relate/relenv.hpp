// The relate environment: the process-wide table of the named relates
// (name, related table, database, key item, key column, type, access, the
// two storage-manager ids and the WHERE clause), in the order in which they
// were defined.
//
// Fixed limit: 500 relates (the table is static storage sized at build
// time; a full table refuses a new relate).
#pragma once

#include <array>
#include <cstdint>

namespace qxf::rel {

constexpr int kRelates = 500;  // relates of one process

struct Relate {
  std::array<char, 8> name;
  std::array<char, 128> table;
  std::array<char, 32> database;
  std::array<char, 16> item;
  std::array<char, 32> column;
  std::array<char, 16> type;
  std::array<char, 4> access;
  std::int32_t zxdbase;
  std::int32_t zxlckid;
  std::array<char, 320> where;
};

struct Environment {
  std::int32_t count = 0;
  std::array<Relate, kRelates> relates;
};

Environment &environment();
// The stored form of a relate name: upper-cased, cut to 8 characters.
std::array<char, 8> stored_name(const char *name, std::size_t name_len);
// The relate of that name (compared in the stored form), nullptr when none
// is defined; its index from 0 through index when found.
const Relate *find(const char *name, std::size_t name_len, std::int32_t *index = nullptr);

}  // namespace qxf::rel
