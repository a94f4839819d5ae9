// The dBASE channel routines: random access for the host to dBASE III
// files through channels 1..60, in the manner of the system's other file
// channels.  A file is opened or created on a channel; its header, its field
// descriptors (as 36-byte item records) and its records (by number, as raw
// record text) are read and written; item records convert to and from the
// records of a table's items file; the close rewrites the header and end
// marks when the channel changed them.
//
// State: the channel table (entry, access, item cursor, header-changed
// flag per channel) and the file-entry table (path, plain-file unit, open
// count, access, record length, field and record counts, extra header
// bytes per entry), with a high-water mark of the entries in use.  Channels
// that open one path share its entry, its unit and its counts; the item
// cursor is per channel.
//
// Fixed limits: 60 channels (a full table gives status -2) and 60 file
// entries (a full table is fatal: "Secondary file table full."), as the
// host's other channel families; paths of 255 characters.
//
// The files sit on the base library's plain files, addressed by byte
// position from 1: the header at 1, descriptor k at 33 + 32 (k - 1), the
// terminator at 32 F + 33, record n's flag at 32 F + 34 + x + (n - 1) L,
// where x is the extra header length of a file opened with one (0 for files
// made here).
#include "exchange/dbase_channels.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/dbf_format.hpp"
#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/codepage.h"
#include "qxbase/dates.h"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/lasting.hpp"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/strings.h"
#include "qxfeat/exchange.h"
#include "tabledb/records.hpp"

namespace qxf::dbase {

// The reference is bound on the first call, so the routines here all work on one set of tables.
Tables &tables() {
  static Tables &t = qxb::lasting<Tables>();
  return t;
}

}  // namespace qxf::dbase

namespace {

using namespace qxf::dbase;
namespace dbf = qxf::dbf;

constexpr int32_t kWrite = 1;  // mxferb_ directions
constexpr int32_t kRead = 2;
// The year is stored in one byte: 1990 is written as 90, and 2155 as 255, the largest value that
// fits.
constexpr int32_t kMinYear = 1900;  // the header's year byte holds year - 1900
constexpr int32_t kMaxYear = 2155;

// Does its work once: a later call returns at the flag and leaves open channels as they are. Both
// tables are used from index 1, which leaves entry number 0 free to mean "channel closed".
void initialise() {
  Tables &t = tables();
  if (t.initialised) return;
  t.initialised = true;
  for (int i = 1; i <= kChannels; ++i) t.channel[i] = Channel{};
  for (int i = 1; i <= kEntries; ++i) t.entry[i] = Entry{};
  t.high_water = 0;
}

// The channel when it is open, else nullptr.
Channel *open_channel(int32_t ch) {
  // The range test stands first, so that a number outside 1..60 never reaches the array.
  Tables &t = tables();
  if (ch < 1 || ch > kChannels || t.channel[ch].entry == 0) return nullptr;
  return &t.channel[ch];
}

// The channel must be open. A closed one holds entry 0, which stands for no file.
Entry &entry_of(const Channel &c) {
  return tables().entry[c.entry];
}

// Misuse: the message with the channel as parameter, fatal.
void misuse(const char *tag, const char *templ, int32_t value) {
  // The routine name and the parameter for %1% are handed over before fatalC uses the template.
  // Callers return right after this call and do not count on fatalC to end the program.
  mesrtn_(tag, std::strlen(tag));
  mesint_(&value);
  fatalC(templ, -1);
}

// The channel when it is open; else the misuse message of routine `tag`
// trying to `action` it ("close", "read" or "write"), and nullptr.
Channel *channel_for(int32_t ch, const char *tag, const char *action) {
  if (Channel *c = open_channel(ch)) return c;
  const std::string templ = std::string("Attempting to ") + action + " channel %1%, which isn't open.";
  misuse(tag, templ.c_str(), ch);
  return nullptr;
}

// Reads or writes count bytes at a byte position. Positions are worked out in 64 bits and narrowed
// only after the range test, so a large file gives -3 instead of a wrapped position: record
// 30,000,000 at 100 bytes a record lies near byte 3,000,000,000, above the limit of 2,147,483,647,
// and the file is not touched.
int32_t transfer(const Entry &e, int32_t direction, int64_t position, int64_t count, void *buffer) {
  if (position < 1 || position > INT32_MAX || count < 0 || count > INT32_MAX) return -3;
  const auto p = static_cast<int32_t>(position);
  const auto n = static_cast<int32_t>(count);
  int32_t status = 0;
  mxferb_(&e.unit, &direction, &p, &n, buffer, &status);
  return status;
}

int32_t write_byte(const Entry &e, int64_t position, unsigned char b) {
  return transfer(e, kWrite, position, 1, &b);
}

// Positions of the layout (from 1).
int64_t terminator_at(const Entry &e) {
  // With 4 fields this is 32 * 4 + 33 = 161, the byte after the last descriptor.
  return int64_t{32} * e.fields + 33;
}
// The position of record n's flag byte; the text starts one byte later. With 4 fields, no extra
// bytes and a record length of 27, record 1 is at 162 and record 2 at 189. Asked for one past the
// last record, it gives the place of the end mark.
int64_t record_at(const Entry &e, int64_t n) {
  return int64_t{32} * e.fields + 34 + e.extra + (n - 1) * e.record_length;
}
// Descriptor 1 is at 33 and descriptor 4 at 129. For k = fields + 1 the result equals
// terminator_at, so an appended descriptor takes the terminator's place.
int64_t descriptor_at(int32_t k) {
  return 33 + int64_t{32} * (k - 1);
}

// Brings paths to one length for comparison, so that trailing blanks make no difference;
// characters past kPathChars are cut.
std::string padded_path(const std::string &p) {
  std::string s = p.substr(0, std::min<std::size_t>(p.size(), kPathChars));
  s.resize(kPathChars, ' ');
  return s;
}

// The full path of a channel file (one path for every spelling).
std::string full_path(const char *name, size_t name_len) {
  char path[kPathChars];
  const int32_t code = -5;
  aname_(name, path, &code, name_len, sizeof path);
  return std::string(qxb::trim_field(path, sizeof path));
}

std::string companion_of(const Entry &e) {
  const std::string cpg = ".cpg";
  char out[kPathChars];
  eextnds_(e.path.data(), cpg.data(), out, e.path.size(), cpg.size(), sizeof out);
  return std::string(qxb::trim_field(out, sizeof out));
}

// Reads the header of the entry's file: the code page (language-driver
// byte, else the companion), the counts and the extra header bytes.  0; -1
// when it cannot be read or its month or day is out of range (the outputs
// are then -1).
int32_t read_header(Entry &e, int32_t &records, int32_t &record_length, int32_t &fields) {
  dbf::Header h{};
  // Set before the first read, so that each early return leaves -1 in all three. dbopen_ passes
  // the entry's own counts here, dbrhdr_ the caller's variables.
  records = record_length = fields = -1;
  if (transfer(e, kRead, 1, dbf::kHeaderBytes, h.data()) != 0) return -1;

  char name[QXB_PATH_BUFFER];
  // The field stays blank when the driver table is not loaded, and the blank name then leads to
  // the companion file below.
  qxb::blank_field(name, 9);
  if (dbsmatload_() != 0) {
    const int32_t id = h[dbf::kLanguageDriverAt];
    getntvcpg_(&id, name, 9);
  }
  std::string page(qxb::trim_field(name, 9));
  if (page.empty()) {
    const std::string cpg = companion_of(e);
    char found[32];
    qxb::blank_field(found, sizeof found);
    if (!cpg.empty()) readcpgfromfile_(cpg.data(), found, cpg.size(), sizeof found);
    page = std::string(qxb::trim_field(found, sizeof found));
  }
  if (!page.empty()) {
    const int32_t reading = 1;
    setsrccpg_(page.data(), &reading, page.size());
  }

  const int32_t hl = dbf::get_i16(&h[dbf::kHeaderLengthAt]);
  const int32_t f = dbf::field_count(hl);
  // A header of 161 bytes with 4 fields leaves 161 - 32 - 128 = 1, the terminator alone, and extra
  // is 0. A larger remainder means that more bytes follow the terminator; they are kept in the
  // entry so that record_at can step over them.
  e.extra = hl - 32 - 32 * f > 1 ? hl - dbf::header_length(f) : 0;
  const int32_t month = h[dbf::kMonthAt], day = h[dbf::kDayAt];
  // The date serves as the test of whether this is a header at all: a month of 0, for example,
  // refuses the file before any count is handed out.
  if (month < 1 || month > 12 || day < 1 || day > 31) return -1;
  records = dbf::get_i32(&h[dbf::kRecordCountAt]);
  record_length = dbf::get_i16(&h[dbf::kRecordLengthAt]);
  fields = f;
  return 0;
}

// Writes the header of the entry's file from R, L and F with today's date
// and the current code page's language-driver id (or its ".cpg" companion).
// 0; -2 when today's year does not fit the header; else the write's status.
int32_t write_header(const Entry &e, int32_t records, int32_t record_length, int32_t fields) {
  // Starts from zeros, so the header bytes that are not set below are written as 0.
  dbf::Header h{};
  h[0] = dbf::kVersion;
  char today[20];
  // The text of the day has the month in characters 1-2, the day in 4-5 and the year in 7-10,
  // hence the offsets 0, 3 and 6.
  chrday_(today, sizeof today);
  int32_t month = 0, day = 0, year = 0, st = 0;
  decint_(today, &month, &st, 2);
  decint_(today + 3, &day, &st, 2);
  decint_(today + 6, &year, &st, 4);
  // Tested before the write, so a year that does not fit leaves the header in the file as it was.
  if (year < kMinYear || year > kMaxYear) return -2;
  h[dbf::kYearAt] = static_cast<unsigned char>(year - kMinYear);
  h[dbf::kMonthAt] = static_cast<unsigned char>(month);
  h[dbf::kDayAt] = static_cast<unsigned char>(day);

  // Stays 0 when the driver table is not loaded, and goes back to 0 when the page cannot be set
  // for writing. In both cases the code page is named in the companion file instead of the header.
  int32_t id = 0;
  if (dbsmatload_() != 0) {
    char name[32];
    ldidget_(&id, name, sizeof name);
    const std::string_view page = qxb::trim_field(name, sizeof name);
    const int32_t writing = 0;
    if (!page.empty() && setsrccpg_(page.data(), &writing, page.size()) != 0) id = 0;
  }
  h[dbf::kLanguageDriverAt] = static_cast<unsigned char>(id & 0xFF);
  if (id == 0) {
    char name[32];
    getcpg_(name, sizeof name);
    const std::string_view page = qxb::trim_field(name, sizeof name);
    const std::string cpg = companion_of(e);
    if (!page.empty() && !cpg.empty())
      writecpgtofile_(cpg.data(), page.data(), cpg.size(), page.size());
  }
  dbf::put_i32(&h[dbf::kRecordCountAt], records);
  // The extra bytes are counted in again, so that the header length still points at the records of
  // a file that was opened with a longer header.
  dbf::put_i16(&h[dbf::kHeaderLengthAt], dbf::header_length(fields) + e.extra);
  dbf::put_i16(&h[dbf::kRecordLengthAt], record_length);
  return transfer(e, kWrite, 1, dbf::kHeaderBytes, h.data());
}

// A closed channel's number is given out again first: with 1, 2 and 3 open, closing 2 makes 2 the
// next one. 0 means that all are taken.
int32_t lowest_free_channel() {
  Tables &t = tables();
  for (int i = 1; i <= kChannels; ++i)
    if (t.channel[i].entry == 0) return i;
  return 0;
}

// Takes an entry number above the high-water mark into use.
void raise_high_water(int32_t e) {
  // The searches for an open path stop at the high-water mark; an entry in use above it would not
  // be found, and its file would get a second entry.
  Tables &t = tables();
  if (e > t.high_water) t.high_water = e;
}

// Puts the cursor before the first item. Position is the start, from 1, of the field after
// last_item, so a request for item 1 then takes the short sequential way in db4ritm_.
void open_cursor(Channel &c) {
  c.last_item = 0;
  c.position = 1;
}

int16_t word_at(const int16_t *words, int i) {
  return words[i];
}

}  // namespace

void dbinit_(void) {
  qxf::entry([] { initialise(); });
}

// Opens a file on the lowest free channel, mode 1 for reading and 2 for reading and writing.
// Status is -2 with no channel free, -1 when the path is empty or the file does not open, and -3
// when its header is refused. The channel number is set on success only.
void dbopen_(int32_t *channel, const char *name, const int32_t *mode, int32_t *status,
             size_t name_len) {
  qxf::entry([&] {
    initialise();
    Tables &t = tables();
    const int32_t m = *mode;
    if (m != 1 && m != 2) {
      misuse("DBOPEN", "Illegal access code %1%", m);
      return;
    }
    const int32_t ch = lowest_free_channel();
    if (ch == 0) {
      *status = -2;
      return;
    }
    const std::string path = full_path(name, name_len);
    if (path.empty()) {
      *status = -1;
      return;
    }
    const std::string key = padded_path(path);
    // One pass looks for the path among the open entries and remembers the first free entry on the
    // way, for use when the path is not found.
    int32_t found = 0, free_entry = 0;
    for (int32_t i = 1; i <= t.high_water; ++i) {
      Entry &e = t.entry[i];
      if (e.open_count > 0 && padded_path(e.path) == key) {
        found = i;
        break;
      }
      if (e.open_count == 0 && free_entry == 0) free_entry = i;
    }
    Channel &c = t.channel[ch];
    if (found != 0) {
      Entry &e = t.entry[found];
      // The file is so far open for reading only and this channel wants to write. The new unit is
      // opened before the old one is closed, so a failure leaves the channels already on this
      // entry working. Afterwards they share the new unit, but their own read_only flag still
      // stops them from writing.
      if (e.read_only && m == 2) {
        int32_t unit = 0, st = 0;
        const int32_t access = 2;
        mopen_(&unit, e.path.data(), &access, &st, e.path.size());
        if (st != 0) {
          *status = -1;
          return;
        }
        mclose_(&e.unit);
        e.unit = unit;
        e.read_only = false;
      }
      // The header is not read again: the new channel sees the entry's counts, with records
      // written but not yet in the header included.
      c = Channel{};
      c.entry = found;
      c.read_only = m == 1;
      ++e.open_count;
    } else {
      int32_t slot = free_entry;
      if (slot == 0) {
        // Reached only when no entry below the mark is free, so a mark of 60 means that all 60 are
        // in use.
        if (t.high_water >= kEntries) {
          mesrtn_("DBOPEN", 6);
          fatalC("Secondary file table full.", -1);
          return;
        }
        slot = t.high_water + 1;
      }
      Entry &e = t.entry[slot];
      int32_t unit = 0, st = 0;
      mopen_(&unit, path.data(), &m, &st, path.size());
      if (st != 0) {
        *status = -1;
        return;
      }
      // The open count stays 0 until the header has been accepted. A refused file therefore leaves
      // the entry free and the high-water mark where it was.
      e = Entry{};
      e.path = path;
      e.unit = unit;
      if (read_header(e, e.records, e.record_length, e.fields) != 0) {
        mclose_(&e.unit);
        e = Entry{};
        *status = -3;
        return;
      }
      raise_high_water(slot);
      e.open_count = 1;
      e.read_only = m == 1;
      c = Channel{};
      c.entry = slot;
      c.read_only = m == 1;
    }
    open_cursor(c);
    c.header_changed = false;
    *channel = ch;
    *status = 0;
  });
}

// Creates an empty file with no fields and no records. Fields are then added with db4witm_ and
// records with dbwdat_, in that order, because db4witm_ refuses once there are records. Status is
// -2 with no channel free, -1 when the path is already open, else that of the creation.
void dbcrea_(int32_t *channel, const char *name, int32_t *status, size_t name_len) {
  qxf::entry([&] {
    initialise();
    Tables &t = tables();
    const int32_t ch = lowest_free_channel();
    if (ch == 0) {
      *status = -2;
      return;
    }
    int32_t slot = 0;
    // Looks one place past the mark, so that a new entry is found when none below is free. With 60
    // in use i reaches 61, where the first test stops the array access and slot 61 reports the
    // full table.
    for (int32_t i = 1; i <= t.high_water + 1 && slot == 0; ++i)
      if (i > kEntries || t.entry[i].open_count == 0) slot = i;
    if (slot > kEntries) {
      mesrtn_("DBCREA", 6);
      fatalC("Secondary file table full.", -1);
      return;
    }
    const std::string path = full_path(name, name_len);
    const std::string key = padded_path(path);
    // A path that is open is refused, since a second entry for it would keep its own counts of the
    // same file.
    for (int32_t i = 1; i <= t.high_water; ++i) {
      if (t.entry[i].open_count > 0 && padded_path(t.entry[i].path) == key) {
        *status = -1;
        return;
      }
    }
    int32_t unit = 0, st = 0;
    mcreat_(&unit, path.data(), &st, path.size());
    if (st != 0) {
      *status = st;
      return;
    }
    raise_high_water(slot);
    Entry &e = t.entry[slot];
    e = Entry{};
    e.path = path;
    e.unit = unit;
    e.open_count = 1;
    e.read_only = false;
    // An empty record is its flag byte alone. Each field adds its width: fields of 5 and 10 make
    // 16.
    e.record_length = 1;
    Channel &c = t.channel[ch];
    c = Channel{};
    c.entry = slot;
    c.read_only = false;
    open_cursor(c);
    // Makes the close write the true counts over the zeros of the first header.
    c.header_changed = true;
    write_header(e, 0, 0, 0);
    *channel = ch;
    *status = 0;
  });
}

void dbclos_(const int32_t *channel) {
  qxf::entry([&] {
    initialise();
    Channel *c = channel_for(*channel, "DBCLOS", "close");
    if (c == nullptr) return;
    Tables &t = tables();
    Entry &e = entry_of(*c);
    // The flag is the channel's own, but the counts come from the entry, so they take in what
    // other channels on the same file have added.
    if (c->header_changed) {
      write_header(e, e.records, e.record_length, e.fields);
      // Without records the terminator has not been written yet, as dbwdat_ does that with the
      // first record. With 4 fields it goes to 161 and the end mark to 162.
      if (e.records <= 0) {
        write_byte(e, terminator_at(e), dbf::kTerminator);
        write_byte(e, record_at(e, 1), dbf::kEndMark);
      } else {
        // Right after the last record: with 4 fields and 3 records of 27 bytes, at 162 + 81 = 243.
        write_byte(e, record_at(e, int64_t{e.records} + 1), dbf::kEndMark);
      }
    }
    // The unit is shared, so only the last channel on the entry closes it.
    if (--e.open_count <= 0) {
      mclose_(&e.unit);
      const int32_t number = c->entry;
      e = Entry{};
      // The mark falls past every free entry at the top: with 1 and 3 in use, closing 3 brings it
      // from 3 down to 1.
      if (number == t.high_water)
        while (t.high_water > 0 && t.entry[t.high_water].open_count == 0) --t.high_water;
    }
    *c = Channel{};
  });
}

// Reads the header in the file, not the entry's counts, so records added since the header was last
// written do not show; dbrecs_ and dbinf_ count them. The entry's extra length is set anew on the
// way.
void dbrhdr_(const int32_t *channel, int32_t *records, int32_t *record_length, int32_t *fields,
             int32_t *status) {
  qxf::entry([&] {
    Channel *c = channel_for(*channel, "DBRHDR", "read");
    if (c == nullptr) return;
    *status = read_header(entry_of(*c), *records, *record_length, *fields);
  });
}

// Writes the caller's counts to the file and leaves the entry's alone. If the channel is marked as
// changed, its close writes the entry's counts over them.
void dbwhdr_(const int32_t *channel, const int32_t *records, const int32_t *record_length,
             const int32_t *fields, int32_t *status) {
  qxf::entry([&] {
    Channel *c = channel_for(*channel, "DBWHDR", "read");
    if (c == nullptr) return;
    if (c->read_only) {
      *status = -1;
      return;
    }
    *status = write_header(entry_of(*c), *records, *record_length, *fields);
  });
}

// Reads field k as 18 words: the 32-byte descriptor, then the field's start in the record text and
// its number. The start is the sum of the widths before it, which the cursor carries along: asking
// in order costs one read an item, while a jump reads all descriptors from the first.
void db4ritm_(const int32_t *channel, int16_t *item, const int32_t *number, int32_t *status) {
  qxf::entry([&] {
    Channel *c = channel_for(*channel, "DB4RITM", "read");
    if (c == nullptr) return;
    const Entry &e = entry_of(*c);
    const int32_t k = *number;
    if (k < 1 || k > e.fields) {
      *status = -1;
      return;
    }
    dbf::Descriptor d{};
    // A broken walk leaves the position at a partial sum, so the cursor goes back to the beginning
    // and the next request counts afresh.
    auto fail = [&] {
      open_cursor(*c);
      *status = -1;
    };
    int32_t start = 0;
    // The position is already past this item, so its own width is taken off again: after item 2 of
    // widths 5 and 5 it is 11, and the start is 6.
    if (k == c->last_item) {
      if (transfer(e, kRead, descriptor_at(k), d.size(), d.data()) != 0) return fail();
      start = c->position - d[dbf::kWidthAt];
    } else if (k == c->last_item + 1) {
      if (transfer(e, kRead, descriptor_at(k), d.size(), d.data()) != 0) return fail();
      start = c->position;
      c->position += d[dbf::kWidthAt];
      c->last_item = k;
    } else {
      // For item 3 of widths 5, 5 and 10 the position runs 1, 6, 11, 21, and the start is 21 - 10
      // = 11. The last descriptor read is that of item k, so d holds the right one after the loop.
      c->last_item = k;
      c->position = 1;
      for (int32_t i = 1; i <= k; ++i) {
        if (transfer(e, kRead, descriptor_at(i), d.size(), d.data()) != 0) return fail();
        c->position += d[dbf::kWidthAt];
      }
      start = c->position - d[dbf::kWidthAt];
    }
    // The descriptors end before the count says so; there is no such item.
    if (d[0] == dbf::kTerminator) return fail();
    // Turns a zero-ended name into a blank-padded one. Whatever stands after the first zero is
    // blanked too, so leftover bytes do not get into the name.
    bool ended = false;
    for (int i = 0; i < dbf::kMaxNameChars; ++i) {
      if (d[i] == 0) ended = true;
      if (ended) d[i] = ' ';
    }
    std::memcpy(item, d.data(), d.size());
    item[16] = static_cast<int16_t>(start);
    item[17] = static_cast<int16_t>(k);
    *status = 0;
  });
}

// Replaces descriptor k, or adds one when k is fields + 1; a gap is refused. It is also refused
// once records exist, because their place and length follow from the descriptors.
void db4witm_(const int32_t *channel, const int16_t *item, const int32_t *number, int32_t *status) {
  qxf::entry([&] {
    Channel *c = channel_for(*channel, "IWRITE", "write");
    if (c == nullptr) return;
    Entry &e = entry_of(*c);
    const int32_t k = *number;
    if (k < 1 || k > e.fields + 1 || c->read_only || e.records > 0) {
      *status = -1;
      return;
    }
    dbf::Descriptor d{};
    // Takes the first 16 words only. The start and the number in the last two are not part of the
    // file; db4ritm_ works them out again.
    std::memcpy(d.data(), item, d.size());
    char name[dbf::kMaxNameChars];
    std::memcpy(name, d.data(), sizeof name);
    chrcas_(name, sizeof name);
    const std::size_t len = qxb::trim_field(name, sizeof name).size();
    // The reverse of the blanking in db4ritm_: trailing blanks become zeros, and the byte after
    // the name is set to 0 so that a name of full length is ended as well.
    std::memset(name + len, 0, sizeof name - len);
    std::memcpy(d.data(), name, sizeof name);
    d[dbf::kMaxNameChars] = 0;

    // The width that a replaced field gives back: changing 5 to 8 takes a record length of 16 to
    // 19. For an added field it stays 0 and the whole width counts.
    int32_t old_width = 0;
    if (k <= e.fields) {
      dbf::Descriptor old{};
      if (const int32_t st = transfer(e, kRead, descriptor_at(k), old.size(), old.data());
          st != 0) {
        *status = st;
        return;
      }
      old_width = old[dbf::kWidthAt];
    }
    if (const int32_t st = transfer(e, kWrite, descriptor_at(k), d.size(), d.data()); st != 0) {
      *status = st;
      return;
    }
    // The counts change only after the write has worked, so a failed write leaves the entry as it
    // was. An added descriptor covers the terminator's place; the first record or the close writes
    // the terminator after it.
    if (k > e.fields) ++e.fields;
    e.record_length += d[dbf::kWidthAt] - old_width;
    c->header_changed = true;
    *status = 0;
  });
}

// Gives the record's text without its flag byte, so a record marked as deleted reads like any
// other. The number is checked against the entry's count, which includes records written since the
// file was opened.
void dbrdat_(const int32_t *channel, char *text, const int32_t *number, int32_t *status,
             size_t text_len) {
  qxf::entry([&] {
    Channel *c = channel_for(*channel, "DBRDAT", "read");
    if (c == nullptr) return;
    const Entry &e = entry_of(*c);
    const int32_t n = *number;
    if (n < 1 || n > e.records || e.record_length < 1) {
      *status = -1;
      return;
    }
    // With a record length of 27 and a text of 40 characters, 26 are read and the other 14 are
    // blanked; a shorter text receives just its own length.
    const int64_t count = std::min<int64_t>(e.record_length - 1, static_cast<int64_t>(text_len));
    *status = transfer(e, kRead, record_at(e, n) + 1, count, text);
    if (*status == 0 && static_cast<int64_t>(text_len) > count)
      std::memset(text + count, ' ', text_len - static_cast<size_t>(count));
  });
}

// Writes record n whole, the flag byte included. The file needs at least one field, and n may lie
// past the last record.
void dbwdat_(const int32_t *channel, const char *text, const int32_t *number, int32_t *status,
             size_t text_len) {
  qxf::entry([&] {
    *status = 0;
    Channel *c = channel_for(*channel, "IWRITE", "write");
    if (c == nullptr) return;
    Entry &e = entry_of(*c);
    const int32_t n = *number;
    if (n < 1 || c->read_only || e.fields <= 0 || e.record_length < 1) {
      *status = -1;
      return;
    }
    // The first record settles the descriptors, as db4witm_ refuses from then on, so the
    // terminator is written at this point.
    if (e.records <= 0 && write_byte(e, terminator_at(e), dbf::kTerminator) != 0) {
      *status = -1;
      return;
    }
    // The blank in the first byte is the flag of a record that is not deleted, so writing over a
    // deleted record brings it back. A short text is filled with blanks and a long one is cut,
    // which keeps the next record untouched.
    std::vector<char> rec(static_cast<std::size_t>(e.record_length), ' ');
    const std::size_t n_text = std::min<std::size_t>(rec.size() - 1, text_len);
    if (n_text > 0) std::memcpy(rec.data() + 1, text, n_text);
    if (const int32_t st = transfer(e, kWrite, record_at(e, n), rec.size(), rec.data()); st != 0) {
      *status = st;
      return;
    }
    // Rewriting an earlier record must not lower the count: record 2 of 5 leaves it at 5, while
    // record 6 makes it 6.
    e.records = std::max(e.records, n);
    c->header_changed = true;
  });
}

// Turns an item as db4ritm_ gives it into an item record of a table. The record is built in a
// local structure and copied out at the end, so a refused item leaves the output untouched.
void dbditm_(const int16_t *item, int16_t *itmrec, int32_t *status) {
  qxf::entry([&] {
    initialise();
    unsigned char d[dbf::kDescriptorBytes];
    std::memcpy(d, item, sizeof d);
    if (d[0] == dbf::kTerminator) {
      *status = -1;
      return;
    }
    qxf::tav::ItmRec r;
    std::memset(&r, 0, sizeof r);
    // The length is bounded because a name that fills its field need not have a zero inside it.
    const std::size_t len = strnlen(reinterpret_cast<const char *>(d), dbf::kMaxNameChars);
    qxb::put_field(r.name, sizeof r.name, std::string_view(reinterpret_cast<const char *>(d), len));
    chrcas_(r.name, sizeof r.name);
    r.width = d[dbf::kWidthAt];
    r.carried4 = -1;
    r.start = word_at(item, 16);
    r.carried1 = 4;
    r.minus24 = -1;
    // Values in the file are text, so the stored width and the printed width are the same.
    r.output_width = d[dbf::kWidthAt];
    r.decimals = d[dbf::kDecimalsAt];
    r.type = static_cast<int16_t>(dbf::text_item_type(static_cast<char>(d[dbf::kTypeAt])));
    r.carried2 = 1;
    r.carried3 = r.carried5 = r.carried6 = r.minus40 = -1;
    qxb::blank_field(r.alternate, sizeof r.alternate);
    r.minus74 = r.minus76 = -1;
    r.minus110 = r.minus112 = -1;
    r.ordinal = word_at(item, 17);
    std::memcpy(itmrec, &r, sizeof r);
    *status = 0;
  });
}

// The way back from a table's item to a descriptor. Status stays -1 when the name is empty or too
// long, the type has no dBASE letter, or a number does not fit its byte; the output is then not
// written.
void dbeitm_(int16_t *item, const int16_t *itmrec, int32_t *status) {
  qxf::entry([&] {
    initialise();
    qxf::tav::ItmRec r;
    std::memcpy(&r, itmrec, sizeof r);
    *status = -1;
    const std::string_view name = qxb::trim_field(r.name, sizeof r.name);
    const char letter = dbf::letter_for_item_type(r.type);
    if (name.empty() || name.size() > static_cast<std::size_t>(dbf::kMaxNameChars) ||
        letter == '\0')
      return;
    // Binary and float items are stored as numbers in a table but as digits in the file, so the
    // printed width counts: a float of 8 bytes with an output width of 10 becomes a field of 10.
    // Other types keep their stored width.
    const int32_t width = r.type == qxf::tav::kTypeBinary || r.type == qxf::tav::kTypeFloat
                              ? r.output_width
                              : r.width;
    // -1 stands for no decimals in the item record; the descriptor's byte needs a 0.
    const int32_t decimals = r.decimals == -1 ? 0 : r.decimals;
    if (width < 1 || width > 255 || decimals < 0 || decimals > 255) return;
    unsigned char d[dbf::kDescriptorBytes] = {};
    std::memcpy(d, name.data(), name.size());
    d[dbf::kTypeAt] = static_cast<unsigned char>(letter);
    d[dbf::kWidthAt] = static_cast<unsigned char>(width);
    d[dbf::kDecimalsAt] = static_cast<unsigned char>(decimals);
    std::memcpy(item, d, sizeof d);
    item[16] = r.start;
    item[17] = r.ordinal;
    *status = 0;
  });
}

// Answers from memory without reading the file. A wrong option is fatal, but a closed channel
// quietly gives 0. As option 1 gives 1 or 2 for an open channel, it can be used to ask whether a
// channel is open.
int32_t dbinf_(const int32_t *channel, const int32_t *option) {
  return qxf::entry(int32_t{0}, [&]() -> int32_t {
    initialise();
    const int32_t opt = *option;
    if (opt < 1 || opt > 6) {
      misuse("DBINF", "Illegal option %1%", opt);
      return 0;
    }
    const Channel *c = open_channel(*channel);
    if (c == nullptr) return 0;
    const Entry &e = entry_of(*c);
    switch (opt) {
      case 1:
        return c->read_only ? 1 : 2;
      case 2:
        return e.record_length;
      case 3:
        return e.fields;
      case 4:
        return e.records;
      case 5:
        return c->header_changed ? 1 : 0;
      default:
        // The entry number: two channels with the same one share a file.
        return c->entry;
    }
  });
}

// Unlike dbinf_, this treats a closed channel as misuse: it gives the message, returns -1 and
// leaves count unset.
int32_t dbrecs_(const int32_t *channel, int32_t *count) {
  return qxf::entry(int32_t{-1}, [&]() -> int32_t {
    const Channel *c = channel_for(*channel, "DBRECS", "read");
    if (c == nullptr) return -1;
    *count = entry_of(*c).records;
    return *count;
  });
}

// Flushes the unit only. The new counts are not put in the header here; the close does that. A
// closed channel is passed over without a message.
void dbflus_(const int32_t *channel) {
  qxf::entry([&] {
    if (const Channel *c = open_channel(*channel)) mflush_(&entry_of(*c).unit);
  });
}

void dbwait_(const int32_t *a, const int32_t *b) {
  qxf::entry([&] { mwait_(a, b); });
}

// Works on names alone; the channel table is not looked at.
void dbcopy_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  qxf::entry([&] { mcopy_(from, to, status, from_len, to_len); });
}

void dbdele_(const char *name, int32_t *status, size_t name_len) {
  qxf::entry([&] { mdelet_(name, status, name_len); });
}

void dbexis_(const char *name, int32_t *exists, size_t name_len) {
  // mexist_ gives 0 for a file that exists, so the test turns it into a true logical.
  qxf::entry([&] { *exists = qxb::logical(mexist_(name, name_len) == 0); });
}

void dbrena_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  qxf::entry([&] { mrenam_(from, to, status, from_len, to_len); });
}

// ---- value-argument twins ----------------------------------------------------
// Each passes its numbers by reference and its strings as fields of their
// own length, and returns the status (or the result).

using qxf::twin::Text;

void dbinitC(void) {
  qxf::twin::run(&dbinit_);
}

// By hand: the channel reaches the caller only on success.
int32_t dbcreaC(int32_t *channel, const char *name) {
  return qxf::entry(int32_t{-1}, [&]() -> int32_t {
    const Text n(name);
    // The status starts at -1 because dbcrea_ can return after a fatal message without setting it.
    int32_t ch = 0, st = -1;
    dbcrea_(&ch, n.data, &st, n.size);
    if (st == 0 && channel != nullptr) *channel = ch;
    return st;
  });
}

// By hand: the channel reaches the caller only on success.
int32_t dbopenC(int32_t *channel, const char *name, int32_t mode) {
  return qxf::entry(int32_t{-1}, [&]() -> int32_t {
    const Text n(name);
    // As in dbcreaC, -1 covers the returns of dbopen_ that set no status, such as an illegal mode.
    int32_t ch = 0, st = -1;
    dbopen_(&ch, n.data, &mode, &st, n.size);
    if (st == 0 && channel != nullptr) *channel = ch;
    return st;
  });
}

void dbclosC(int32_t channel) {
  qxf::twin::run(&dbclos_, channel);
}

// By hand: three results through pointers that may be null.
int32_t dbrhdrC(int32_t channel, int32_t *records, int32_t *record_length, int32_t *fields) {
  return qxf::entry(int32_t{-1}, [&]() -> int32_t {
    // On failure the caller gets these -1 values, unlike the twins above, which leave their output
    // alone.
    int32_t r = -1, l = -1, f = -1, st = -1;
    dbrhdr_(&channel, &r, &l, &f, &st);
    if (records) *records = r;
    if (record_length) *record_length = l;
    if (fields) *fields = f;
    return st;
  });
}

int32_t dbwhdrC(int32_t channel, int32_t records, int32_t record_length, int32_t fields) {
  return qxf::twin::result(-1, &dbwhdr_, channel, records, record_length, fields,
                           qxf::twin::Out{-1});
}

int32_t dbritmC(int32_t channel, int16_t *item, int32_t number) {
  return qxf::twin::result(-1, &db4ritm_, channel, item, number, qxf::twin::Out{-1});
}

int32_t dbwitmC(int32_t channel, const int16_t *item, int32_t number) {
  return qxf::twin::result(-1, &db4witm_, channel, item, number, qxf::twin::Out{-1});
}

// By hand: the record field's length comes from the channel.
int32_t dbrdatC(int32_t channel, char *record, int32_t number) {
  return qxf::entry(int32_t{-1}, [&]() -> int32_t {
    const Channel *c = open_channel(channel);
    // The caller's buffer must hold the full record length: for 27 that is 26 characters of text
    // and the closing zero. On a closed channel the length is 0, dbrdat_ gives the message, and
    // the status of -1 keeps the zero from being written.
    const size_t len = c != nullptr && entry_of(*c).record_length > 1
                           ? static_cast<size_t>(entry_of(*c).record_length - 1)
                           : 0;
    int32_t st = -1;
    dbrdat_(&channel, record, &number, &st, len);
    if (st == 0 && record != nullptr) record[len] = '\0';
    return st;
  });
}

// The text may be shorter than the record, since dbwdat_ fills the rest with blanks.
int32_t dbwdatC(int32_t channel, const char *text, int32_t number) {
  return qxf::twin::result(-1, &dbwdat_, channel, text, number, qxf::twin::Out{-1});
}

int32_t dbditmC(const int16_t *item, int16_t *itmrec) {
  return qxf::twin::result(-1, &dbditm_, item, itmrec, qxf::twin::Out{-1});
}

int32_t dbeitmC(int16_t *item, const int16_t *itmrec) {
  return qxf::twin::result(-1, &dbeitm_, item, itmrec, qxf::twin::Out{-1});
}

int32_t dbinfC(int32_t channel, int32_t option) {
  return qxf::twin::result(0, &dbinf_, channel, option);
}

void dbflusC(int32_t channel) {
  qxf::twin::run(&dbflus_, channel);
}

void dbwaitC(int32_t a, int32_t b) {
  qxf::twin::run(&dbwait_, a, b);
}

int32_t dbcopyC(const char *from, const char *to) {
  return qxf::twin::result(-1, &dbcopy_, from, to, qxf::twin::Out{-1});
}

int32_t dbdeleC(const char *name) {
  return qxf::twin::result(-1, &dbdele_, name, qxf::twin::Out{-1});
}

int32_t dbexisC(const char *name) {
  return qxf::twin::exists(-1, &dbexis_, name, qxf::twin::out);
}

int32_t dbrenaC(const char *from, const char *to) {
  return qxf::twin::result(-1, &dbrena_, from, to, qxf::twin::Out{-1});
}
