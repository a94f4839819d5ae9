// The TAVO-side cursors (TRV channels): a DBI cursor on "TAVO" holds one of
// these, which keeps the related table open on the second access path with
// the relate's search method, the key item, a record buffer and the
// positions that let a key's related records be read one after another,
// changed, added and deleted.
//
// State: the 30 TRV channels below, process-wide.  Fixed limits: 30 channels
// (one per DBI cursor at most), a record buffer of 4096 bytes (the longest
// TAVO record), key texts of 320 characters (the widest C item).
//
// None of this is exported: the DBI cursor routines (dbi/dbicursors.cpp)
// call it with the TRV channel their cursor holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qxf::dbi::trv {

constexpr int kChannels = 30;          // TRV channels 1..30
constexpr int kRecordBytes = 4096;     // the record buffer of a channel
constexpr int kKeyText = 320;          // a key text field
constexpr int kChannelFactor = 10000;  // descriptor word 0 = -(channel x 10,000 + start)

// Search methods; the first four are the relate types in this order.
enum Method : std::int32_t { kLinear = 1, kOrdered = 2, kTable = 3, kLink = 4, kIndexed = 5 };

// A key value as the relate layer passes it: a number and a blank-padded
// text (used for character key items).
struct Key {
  double number = 0.0;
  const char *text = nullptr;
  std::size_t text_len = 0;
};

struct Channel {
  std::int32_t table = -1;  // channel of the related table on the tvx path; -1 free
  std::int32_t method = kLinear;
  std::array<std::int32_t, 4> key{};  // start, width, type, decimals; LINK: none
  std::int32_t count = 0;
  std::int32_t access = 1;
  std::int32_t found = -1;  // -1 never positioned, 0 no related record, 1 on one
  std::int32_t current = 0;  // negated after a delete
  std::int32_t first = 0;
  std::int32_t resume = 0;
  double last_key = 0.0;
  std::array<char, kKeyText> last_text{};
  std::array<char, kRecordBytes> buffer{};
};

// Channel ch, nullptr outside 1..30.
Channel *channel(std::int32_t ch);

void init();
// Open statuses: 0, -2 the table is missing, -3 it does not open, -4 no key
// item, -5 key type classes differ, -6 unknown relate type, -7 no free
// channel; access other than 1 or 2 is fatal "Illegal Access Type.".
std::int32_t open(std::int32_t *ch, std::string_view table_path, std::string_view key_item,
                  std::int32_t key_type, std::string_view relate_type, std::int32_t access);
void close(std::int32_t ch);
std::int32_t get(std::int32_t ch, const Key &key, std::int32_t *record);
std::int32_t next(std::int32_t ch, const Key &key, std::int32_t *record);
std::int32_t put(std::int32_t ch, const Key &key);
std::int32_t add(std::int32_t ch, const Key &key);
std::int32_t del(std::int32_t ch, const Key &key);
// Descriptor word 0 = -(TRV channel x 10,000 + start); words 1..3 width,
// type, decimals.
std::int32_t decode(const std::int32_t *descriptor, double *number, char *text,
                    std::size_t text_len);
std::int32_t encode(const std::int32_t *descriptor, double number, const char *text,
                    std::size_t text_len);
std::int32_t lookup(std::int32_t ch, std::string_view name, std::int32_t *descriptor);
std::int32_t match(std::int32_t ch, const Key &key, std::int32_t mode, char *out,
                   std::size_t out_len);
void reset_count(std::int32_t ch);
void commit_all(bool commit);
std::int32_t test(std::string_view table_path, std::string_view key_item,
                  std::string_view relate_type);
// The item names of a table (at most maximum fields of names_len / maximum
// characters) and the page listing of its items.
void item_names(std::string_view table_path, std::int32_t maximum, char *names,
                std::int32_t *count, std::size_t names_len);
void list_items(std::string_view table_path);

}  // namespace qxf::dbi::trv
