// Shared helpers of the dBASE tests: raw file bytes, a builder of
// hand-made dBASE files, and short forms of the reader and writer calls.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exchange/dbf_reader.hpp"
#include "exchange/dbf_writer.hpp"
#include "qxfeat/exchange.h"
#include "support/files.hpp"

namespace dbtest {

using qxtest::Bytes;
using qxtest::read_bytes;
using qxtest::write_bytes;
using qxtest::write_file;  // text

// Each byte is widened to uint32_t before it is shifted, so a top byte of 0x80 or more cannot
// overflow a signed int. The final cast brings the sign back: FE FF FF FF gives -2. The caller
// keeps at + 3 inside the vector, since indexing is unchecked.
inline int32_t le32(const Bytes &b, std::size_t at) {
  return static_cast<int32_t>(uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 |
                              uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24);
}
// The cast through int16_t extends the sign, so FF FF gives -1 and 00 80 gives -32768.
inline int32_t le16(const Bytes &b, std::size_t at) {
  return static_cast<int16_t>(uint16_t(b[at] | b[at + 1] << 8));
}

// Width and decimals each end up in one descriptor byte, so values above 255 would wrap. Leaving
// out decimals in a braced list gives 0.
struct FieldSpec {
  std::string name;
  char letter;
  int width;
  int decimals = 0;
};

// A dBASE file made by hand: header, descriptors, terminator, records with
// their flags, end mark.  `extra` bytes follow the terminator inside the
// header; records are given with their flag byte.
struct Builder {
  std::vector<FieldSpec> fields;
  std::vector<std::string> records;  // each starting with its flag byte
  int extra = 0;
  unsigned char language_driver = 0;
  // The year counts from 1900, so these defaults stand for 15 March 2026.
  unsigned char year = 126, month = 3, day = 15;
  int record_count = -1;   // -1: the number of records
  int record_length = -1;  // -1: from the fields
  bool end_mark = true;

  // The count starts at 1 for the flag byte in front of the fields: widths 2 and 3 give a record
  // length of 6.
  int computed_length() const {
    int l = 1;
    for (const auto &f : fields) l += f.width;
    return l;
  }

  // Records are appended exactly as given. Nothing pads them or checks them against the record
  // length, so a test supplies strings of the right size or gets a deliberately inconsistent file.
  Bytes bytes() const {
    Bytes b(32, 0);
    b[0] = 3;
    b[1] = year;
    b[2] = month;
    b[3] = day;
    const int n = record_count < 0 ? static_cast<int>(records.size()) : record_count;
    // The count goes in low byte first, which is how dBASE headers store their numbers.
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<unsigned char>(n >> (8 * i));
    // The header length covers the fixed 32 bytes, 32 per field, the terminator and the extra
    // bytes. Two fields and one extra byte give 32 + 64 + 1 + 1 = 98, which is where the records
    // begin.
    const int hl = 32 + 32 * static_cast<int>(fields.size()) + 1 + extra;
    b[8] = hl & 0xFF;
    b[9] = (hl >> 8) & 0xFF;
    const int rl = record_length < 0 ? computed_length() : record_length;
    b[10] = rl & 0xFF;
    b[11] = (rl >> 8) & 0xFF;
    b[29] = language_driver;
    for (const auto &f : fields) {
      // A zeroed descriptor pads short names with zero bytes. The copy stops at 11 bytes so that a
      // long name cannot run into the type letter at offset 11.
      unsigned char d[32] = {};
      std::memcpy(d, f.name.data(), std::min<std::size_t>(f.name.size(), 11));
      d[11] = static_cast<unsigned char>(f.letter);
      d[16] = static_cast<unsigned char>(f.width);
      d[17] = static_cast<unsigned char>(f.decimals);
      b.insert(b.end(), d, d + 32);
    }
    b.push_back(0x0D);
    for (int i = 0; i < extra; ++i) b.push_back(0);
    for (const auto &r : records) b.insert(b.end(), r.begin(), r.end());
    if (end_mark) b.push_back(0x1A);
    return b;
  }

  void write(const std::string &path) const { write_bytes(path, bytes()); }
};

// ---- reader ------------------------------------------------------------------

inline int32_t reader_open(const std::string &path) {
  // The status starts at 99, a value the tests do not expect, so a call that stores nothing shows
  // up. The path goes over without a terminator; its length follows by value at the end, as
  // Fortran character arguments do.
  int32_t st = 99;
  dbsrop_(path.data(), &st, path.size());
  return st;
}

struct HeaderInfo {
  int32_t status = 99, records = -9, header_length = -9, record_length = -9;
};
inline HeaderInfo reader_header() {
  HeaderInfo h;
  dbsrhd_(&h.records, &h.header_length, &h.record_length, &h.status);
  return h;
}

struct FieldInfo {
  int32_t status = 99;
  std::string name;
  int32_t desc[5] = {-9, -9, -9, -9, -9};
};
// The index k counts from 0. The descriptor starts as -9 in each word, which lets a test see that
// the call left it alone.
inline FieldInfo reader_field(int32_t k) {
  FieldInfo f;
  char name[32];
  dbsrim_(&k, name, f.desc, &f.status, sizeof name);
  f.name.assign(name, sizeof name);
  // For an all-blank name find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
  // string is erased.
  f.name.erase(f.name.find_last_not_of(' ') + 1);
  return f;
}

// The length includes the flag byte. The tests expect 1 for a live record, -1 for a deleted one,
// -2 at the end or with no open file, and -3 for a refused length.
inline int32_t reader_record(int32_t length) {
  int32_t st = 99;
  dbsrix_(&length, &st);
  return st;
}

struct Value {
  // A result that is still -777 means the call stored no number, as the tests expect for text
  // fields.
  double number = -777;
  std::string text;
};
// The descriptor comes from the caller, not from reader_field, so a test can ask for a type that
// differs from the field's letter.
inline Value reader_value(int32_t k, const int32_t *desc) {
  Value v;
  char text[335];
  dbsrid_(&k, desc, &v.number, text, sizeof text);
  v.text.assign(text, sizeof text);
  v.text.erase(v.text.find_last_not_of(' ') + 1);
  return v;
}

// ---- writer ------------------------------------------------------------------

inline int32_t writer_create(const std::string &path, int32_t records, int32_t length,
                             int32_t fields) {
  int32_t st = 99;
  dbsirc_(path.data(), &records, &length, &fields, &st, path.size());
  return st;
}

struct Defined {
  int32_t status = 99;
  std::string final_name;
};
inline Defined writer_field(const std::string &item, int32_t type, int32_t decimals, int32_t width,
                            const std::string &alias = "", const std::string &letter = " ",
                            int32_t field_width = -1, int32_t field_decimals = -1) {
  Defined d;
  char final_name[10];
  // The four lengths at the end follow the order of the character arguments: item, alias, letter,
  // final name.
  dbsirm_(item.data(), &type, &decimals, &width, alias.data(), letter.data(), &field_width,
          &field_decimals, final_name, &d.status, item.size(), alias.size(), letter.size(),
          sizeof final_name);
  d.final_name.assign(final_name, sizeof final_name);
  d.final_name.erase(d.final_name.find_last_not_of(' ') + 1);
  return d;
}

inline int32_t writer_put(int32_t k, int32_t type, int32_t decimals, double v,
                          const std::string &text = "") {
  // The first descriptor word counts from 1 while the k passed beside it counts from 0. Type and
  // decimals sit in the third and fourth words, the same places reader_field returns them.
  const int32_t desc[5] = {k + 1, 0, type, decimals, 0};
  int32_t st = 99;
  std::string field = text;
  // The text is padded with blanks to a fixed 320 characters; longer text would be cut there.
  field.resize(320, ' ');
  dbsire_(&k, desc, &v, field.data(), &st, field.size());
  return st;
}

inline int32_t writer_append() {
  int32_t st = 99;
  dbsirw_(&st);
  return st;
}

}  // namespace dbtest
