// The DBI cursors and the DBI environment of the relational interface.
//
// A cursor is one open table of a relate level: on the TAVO side a channel
// of the second access path, on an external database a handle word of the
// provider.  The environment holds the DBI process id, the six control
// verbs and five connection slots.
//
// Fixed limits: 30 cursors (the relate layer's levels name them by number),
// 6 control verbs, 5 connection slots.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qxf::dbi {

constexpr int kCursors = 30;     // DBI cursors 1..30
constexpr int kVerbs = 6;        // control verbs 1..6
constexpr int kConnections = 5;  // connection slots 1..5

struct Cursor {
  std::int32_t channel = -1;  // TRV channel or provider handle; -1 closed
  std::int32_t tavo = 0;      // -1 a TAVO cursor, 0 a provider cursor
  std::int32_t changed = 0;
  std::int32_t invalid = 0;  // buffer-invalid flag
  std::int32_t access = 0;
  std::int32_t warned = 0;  // read-only warning issued
  std::int32_t buffered = 0;
  double last_key = 0.0;
  // The last key's text: its first last_len bytes, then blanks or NULs.
  std::array<char, 320> last_text{};
  std::size_t last_len = 0;
  std::string_view last_key_text() const { return {last_text.data(), last_len}; }
};

struct Connection {
  std::array<char, 32> database{};
  std::array<char, 128> text{};
};

struct Environment {
  std::array<Cursor, kCursors> cursors;
  std::array<char, 12> process_id{};
  std::array<std::int32_t, kVerbs> verbs{};
  std::int32_t hash_status = 1;
  std::int32_t positioning = 0;
  std::array<Connection, kConnections> connections;
};

Environment &environment();
// Cursor k, nullptr outside 1..30.
Cursor *cursor(std::int32_t k);
// Closes cursor k (channel -1, read-only warning cleared); nothing for a
// cursor outside 1..30 or already closed.
void close_cursor(std::int32_t k);
// A fatal message under tag (the routine's name in upper case).
[[noreturn]] void fatal(std::string_view tag, std::string_view text);
// The cursor check of the cursor routines: a number outside 1..30 is the
// fatal "Bad Channel Number.", a closed cursor "Channel not Open.".
Cursor &checked(std::int32_t k, std::string_view tag);
// Refreshes the record count of a TAVO cursor from its table; a provider
// cursor is left alone (the relate layer calls it when it resets a
// channel's relate cursors; the host cannot).
void rdbrset(std::int32_t k);

}  // namespace qxf::dbi
