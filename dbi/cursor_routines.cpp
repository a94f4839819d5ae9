// The DBI cursor routines: open, position, read, change, write, add and
// delete the related rows behind a cursor, look its items up and test a
// relate.  Each routine checks its cursor (dbicursors.hpp) and dispatches by
// the cursor's database kind: the TAVO-side cursors (dbi/trv.hpp) for
// "TAVO", the provider hooks of call-table slots 5-64 otherwise.
//
// Related item descriptors: word 0 is -(cursor x 1,000,000 + k), k the TRV
// channel x 10,000 + the item's start byte on the TAVO side, the column
// counted from 1 on a provider cursor (the hooks see it counted from 0).
//
// State: the DBI cursor table of dbicursors.hpp; nothing of its own.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "dbi/dbicursors.hpp"
#include "dbi/trv.hpp"
#include "frame/entry.hpp"
#include "frame/internal_slots.hpp"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxfeat/dbi.h"
#include "qxfeat/frame.h"
#include "qxfeat/index.h"
#include "tabledb/values.hpp"

namespace {

using namespace qxf::dbi;
namespace trv = qxf::dbi::trv;

constexpr std::int32_t kCursorFactor = 1000000;  // descriptor word 0 = -(cursor x 1,000,000 + k)
// get() turns this code into -1 and rdbnat_ turns it into success, because there it only marks the
// end of the selection.
constexpr std::int32_t kNoRows = 100;            // a provider's "no (more) rows"
constexpr std::int32_t kJoinFirst = 2;           // idbjoin_: first row of a key
constexpr std::int32_t kJoinNext = 4;            // idbjoin_: next row
constexpr std::size_t kDatabaseWidth = 32;       // a database name, upper-cased
constexpr std::size_t kAccessWidth = 4;          // "AUTO", "RO", "RW"

std::string_view text(const char *p, std::size_t len) { return std::string_view(p, len); }

trv::Key key_of(const double *number, const char *key_text, std::size_t len) {
  return trv::Key{*number, key_text, len};
}

// Integer division truncates toward zero and so drops the item part: a word 0 of -3020005 gives
// -3, negated to cursor 3. This holds only while k stays below 1,000,000.
std::int32_t cursor_of(const std::int32_t *descriptor) { return -(descriptor[0] / kCursorFactor); }

// The cursor must be the one packed in word 0. For -3020005 and cursor 3 the result is 3020005 -
// 3000000 = 20005, which is TRV channel 2, start byte 5.
std::int32_t item_of(const std::int32_t *descriptor, std::int32_t cursor) {
  return -descriptor[0] - cursor * kCursorFactor;
}

// The descriptor a TAVO-side routine sees: word 0 = -k.  Only the four
// words the value routines read are taken: callers of the value routines
// may hold four-word descriptors.
std::array<std::int32_t, 4> tavo_descriptor(const std::int32_t *d, std::int32_t cursor) {
  // The sign of word 0 is kept and only the cursor part is removed: -3020005 of cursor 3 becomes
  // -20005.
  return {-item_of(d, cursor), d[1], d[2], d[3]};
}

// The descriptor a provider hook sees: word 0 the column counted from 0.
std::array<std::int32_t, 5> provider_descriptor(const std::int32_t *d, std::int32_t cursor) {
  // Word 0 turns positive and zero-based: -3000007 of cursor 3 is column 7, passed as 6. Five
  // words are read, so the descriptor needs at least five, one more than the value routines ask
  // for.
  return {item_of(d, cursor) - 1, d[1], d[2], d[3], d[4]};
}

bool is_tavo(std::string_view database) {
  return qxb::upper_copy(qxb::trim_field(database.data(), database.size())) == "TAVO";
}

// The last-key step of a get or next: a new key clears a pending change
// unless related rows are being positioned for a write.
// Only the bytes of the last text that the new one leaves are blanked.
void note_key(Cursor &c, double number, const char *key_text, std::size_t len) {
  std::string_view t = qxb::trim_field(key_text, len);
  // Number and text must both match for the key to count as unchanged; a repeat of the same key
  // leaves a pending change alone.
  if (c.last_key == number && c.last_key_text() == t) return;
  // A change is pending for the row of the old key, so under a new key rdbput_ must find nothing
  // to write. A nonzero positioning flag, set through rdblmf_, keeps the mark.
  if (environment().positioning == 0) c.changed = 0;
  c.last_key = number;
  // A text longer than the field keeps what fits, without its trailing blanks.
  t = qxb::trim_field(t.data(), std::min(t.size(), c.last_text.size()));
  // memmove allows for a key text that already lies inside last_text, and the test keeps an empty
  // view, whose pointer may be null, away from it.
  if (!t.empty()) std::memmove(c.last_text.data(), t.data(), t.size());
  // If ABCDE was stored and AB follows, the three bytes from offset 2 are blanked. This must come
  // before last_len is overwritten, as it needs the old length.
  if (c.last_len > t.size()) std::memset(c.last_text.data() + t.size(), ' ', c.last_len - t.size());
  c.last_len = t.size();
}

void get(Cursor &c, const double *key, const char *key_text, std::int32_t *status,
         std::size_t len) {
  // A TAVO cursor takes the key in one structure and hands back a record number that is not used
  // here; a provider cursor keeps its own position behind c.channel.
  if (c.tavo != 0) {
    std::int32_t record = 0;
    *status = trv::get(c.channel, key_of(key, key_text, len), &record);
  } else {
    *status = -1;
    idbget_(key, &c.channel, status, key_text, len);
    // Callers of a get see the same -1 for a key without rows as for a hook that left the preset
    // status alone.
    if (*status == kNoRows) *status = -1;
  }
  // The mark follows the status of the positioning: rdbput_, rdbdec_ and rdbenc_ refuse to work on
  // the row while it is set.
  c.invalid = *status == 0 ? 0 : -1;
  // The key is noted whether or not a row was found, so rdbgrv_ reports the last key asked for,
  // not the last one matched.
  note_key(c, *key, key_text, len);
}

void next(Cursor &c, const double *key, const char *key_text, std::int32_t *status,
          std::size_t len) {
  if (c.tavo != 0) {
    std::int32_t record = 0;
    *status = trv::next(c.channel, key_of(key, key_text, len), &record);
    note_key(c, *key, key_text, len);
  } else {
    *status = -1;
    // The provider hook takes no key and moves on from the row its channel stands on, so a get
    // must come first. The key arguments serve the TAVO side alone.
    idbnxt_(&c.channel, status);
  }
  c.invalid = *status == 0 ? 0 : -1;
}

// A provider cursor whose join is answered by plain gets.
bool plain_join(const Cursor &c, std::int32_t join) { return join == 0 && c.buffered != 1; }

}  // namespace

extern "C" {

void rdbopn_(int32_t *cursor, const char *database, const char *table, const char *key_column,
             const int32_t *key_type, const char *relate_type, const int32_t *access,
             const char *where, int32_t *status, size_t database_len, size_t table_len,
             size_t key_column_len, size_t relate_type_len, size_t where_len) {
  qxf::entry([&] {
    std::int32_t k = 0;
    // A channel of -1 marks a free slot. Cursors count from 1, so k can stay 0 for "none found",
    // and the loop stops at the first free one.
    for (std::int32_t i = 1; i <= kCursors && k == 0; ++i)
      if (qxf::dbi::cursor(i)->channel == -1) k = i;
    if (k == 0) {
      *status = -7;
      return;
    }
    Cursor &c = *qxf::dbi::cursor(k);
    std::array<char, kDatabaseWidth> db;
    qxb::put_field(db.data(), db.size(),
                   qxb::upper_copy(qxb::trim_field(database, database_len)));
    // A local copy: the provider hook gets its address, and c.access later records what the open
    // left in it, while the caller's value stays as it was.
    std::int32_t acc = *access;
    std::int32_t channel = -1;
    if (is_tavo(text(db.data(), db.size()))) {
      *status = trv::open(&channel, qxb::trim_field(table, table_len),
                          qxb::trim_field(key_column, key_column_len), *key_type,
                          text(relate_type, relate_type_len), acc);
      c.tavo = -1;
    } else {
      *status = -1;
      idbopn_(&channel, db.data(), table, key_column, key_type, &acc, where, status, db.size(),
              table_len, key_column_len, where_len);
      c.tavo = 0;
    }
    // A failed open leaves the slot free for the next rdbopn_, and the caller's cursor number is
    // not written.
    if (*status != 0) {
      c.channel = -1;
      return;
    }
    // Storing the channel is what claims the slot. The marks below are cleared because an earlier
    // cursor in the same slot may have left them set.
    c.channel = channel;
    c.access = acc;
    c.warned = 0;
    c.buffered = 0;
    c.changed = 0;
    c.invalid = 0;
    *cursor = k;
  });
}

void rdbcls_(const int32_t *cursor) {
  qxf::entry([&] {
    Cursor &c = checked(*cursor, "RDBCLS");
    if (c.tavo != 0) trv::close(c.channel);
    else idbcls_(&c.channel);
    // This frees the slot for rdbopn_. It has to follow the close, which still needs the channel
    // number.
    c.channel = -1;
    c.warned = 0;
  });
}

void rdbget_(const int32_t *cursor, const double *key, const char *key_text, int32_t *status,
             size_t key_text_len) {
  qxf::entry([&] { get(checked(*cursor, "RDBGET"), key, key_text, status, key_text_len); });
}

void rdbnxt_(const int32_t *cursor, const double *key, const char *key_text, int32_t *status,
             size_t key_text_len) {
  qxf::entry([&] { next(checked(*cursor, "RDBNXT"), key, key_text, status, key_text_len); });
}

void rdbjoin_(const int32_t *cursor, const double *key, const char *key_text,
              const int32_t *join, const int32_t *descriptor, int32_t *status,
              size_t key_text_len) {
  qxf::entry([&] {
    Cursor &c = checked(*cursor, "RDBJOIN");
    if (c.tavo != 0) {
      // A TAVO cursor answers a join with an ordinary get; neither join nor the descriptor is
      // looked at.
      std::int32_t record = 0;
      *status = trv::get(c.channel, key_of(key, key_text, key_text_len), &record);
      c.invalid = *status == 0 ? 0 : -1;
    } else if (plain_join(c, *join)) {
      *status = -1;
      idbget_(key, &c.channel, status, key_text, key_text_len);
      c.invalid = *status == 0 ? 0 : -1;
    } else {
      // Reached when join is nonzero or rdbbuf_ has buffered the cursor. The descriptor must
      // belong to this same cursor: one of cursor 2, column 7, used with cursor 3 would give
      // column -999994.
      const auto d = provider_descriptor(descriptor, *cursor);
      *status = -1;
      idbjoin_(&c.channel, key, key_text, d.data(), &kJoinFirst, status, key_text_len);
    }
  });
}

void rdbjnxt_(const int32_t *cursor, const double *key, const char *key_text,
              const int32_t *join, const int32_t *descriptor, int32_t *status,
              size_t key_text_len) {
  qxf::entry([&] {
    Cursor &c = checked(*cursor, "RDBJNXT");
    // This is the choice rdbjoin_ makes, so a walk begun by a get goes on with next and one begun
    // with kJoinFirst goes on with kJoinNext. Pass the same join value to both routines.
    if (c.tavo != 0 || plain_join(c, *join)) {
      next(c, key, key_text, status, key_text_len);
    } else {
      const auto d = provider_descriptor(descriptor, *cursor);
      *status = -1;
      idbjoin_(&c.channel, key, key_text, d.data(), &kJoinNext, status, key_text_len);
    }
  });
}

void rdbput_(const int32_t *cursor, const double *key, const char *key_text, int32_t *status,
             size_t key_text_len) {
  qxf::entry([&] {
    Cursor &c = checked(*cursor, "RDBPUT");
    if (c.warned != 0) *status = -3;
    // This test comes before the one for an invalid row, so a put with nothing pending succeeds
    // even when the cursor has no row.
    if (c.changed == 0) {
      *status = 0;
      return;
    }
    if (c.invalid != 0) {
      *status = -1;
      return;
    }
    if (c.tavo != 0) {
      *status = trv::put(c.channel, key_of(key, key_text, key_text_len));
    } else {
      *status = -1;
      // The hook gets no key: it writes the row the channel stands on, with the values idbenc_ has
      // handed over.
      idbput_(&c.channel, status);
    }
    // Cleared whatever the write returned; further puts write nothing until rdbenc_ marks a new
    // change.
    c.changed = 0;
  });
}

void rdbadd_(const int32_t *cursor, const double *key, const char *key_text, int32_t *status,
             size_t key_text_len) {
  qxf::entry([&] {
    Cursor &c = checked(*cursor, "RDBADD");
    if (c.tavo != 0) {
      *status = trv::add(c.channel, key_of(key, key_text, key_text_len));
    } else {
      *status = -1;
      idbins_(&c.channel, key, key_text, status, key_text_len);
    }
    // A row added with success can be decoded and encoded at once, even if the get before it found
    // nothing. A failed add leaves the mark as it was.
    if (*status == 0) c.invalid = 0;
  });
}

void rdbdel_(const int32_t *cursor, const double *key, const char *key_text, int32_t *status,
             size_t key_text_len) {
  qxf::entry([&] {
    Cursor &c = checked(*cursor, "RDBDEL");
    if (c.tavo == 0) {
      *status = -1;
      idbdel_(&c.channel, status);
      return;
    }
    *status = trv::del(c.channel, key_of(key, key_text, key_text_len));
    if (*status != 0) return;
    // The cursor moves on to the next row of the key; running out of rows
    // leaves the delete a success with the row marked invalid.
    std::int32_t moved = 0;
    // The status of the move goes to a local, so the caller still sees the 0 of the delete; next()
    // itself records the outcome in c.invalid.
    next(c, key, key_text, &moved, key_text_len);
  });
}

void rdbdec_(const int32_t *descriptor, double *number, char *text_out, int32_t *status,
             size_t text_len) {
  qxf::entry([&] {
    // No cursor argument is needed, since word 0 of the descriptor carries the number.
    const std::int32_t k = cursor_of(descriptor);
    Cursor &c = checked(k, "RDBDEC");
    // Both outputs are filled even without a row, so a caller that ignores the -3 reads zero and
    // blanks, not the values of an earlier row.
    if (c.invalid != 0) {
      *number = 0.0;
      qxb::blank_field(text_out, text_len);
      *status = -3;
      return;
    }
    if (c.tavo != 0) {
      const auto d = tavo_descriptor(descriptor, k);
      *status = trv::decode(d.data(), number, text_out, text_len);
    } else {
      // Only word 0 matters to a provider here: -3000007 gives column 7, passed as 6.
      const std::int32_t column = item_of(descriptor, k) - 1;
      *status = -1;
      idbdec_(number, &c.channel, &column, status, text_out, text_len);
    }
  });
}

void rdbenc_(const int32_t *descriptor, const double *number, const char *text_in,
             int32_t *status, size_t text_len) {
  qxf::entry([&] {
    const std::int32_t k = cursor_of(descriptor);
    Cursor &c = checked(k, "RDBENC");
    if (c.access == 1) {
      // One warning per open cursor: a loop over many rows meets this branch each time but prints
      // once. The mark lasts until rdbcls_ or a new open clears it, and rdbwe_ reports it.
      if (c.warned == 0) {
        c.warned = -1;
        mesrtn_("RDBENC", 6);
        const std::string_view t = "Cannot perform update. Related file is opened Read Only.";
        const std::int32_t n = -1;
        warn_(t.data(), &n, t.size());
      }
      return;
    }
    if (c.invalid != 0) {
      *status = -3;
      return;
    }
    if (c.tavo != 0) {
      const auto d = tavo_descriptor(descriptor, k);
      *status = trv::encode(d.data(), *number, text_in, text_len);
    } else {
      const std::int32_t column = item_of(descriptor, k) - 1;
      idbenc_(number, &c.channel, &column, status, text_in, text_len);
    }
    // This mark is what makes a later rdbput_ write. While rows are being positioned for a write
    // it is not set, and note_key likewise leaves it alone.
    if (environment().positioning == 0) c.changed = -1;
  });
}

void rdbexi_(const int32_t *cursor, const char *name, int32_t *descriptor, int32_t *status,
             size_t name_len) {
  qxf::entry([&] {
    Cursor &c = checked(*cursor, "RDBEXI");
    if (c.tavo != 0) {
      *status = trv::lookup(c.channel, qxb::trim_field(name, name_len), descriptor);
    } else {
      *status = -1;
      idbexi_(&c.channel, name, descriptor, status, name_len);
      // A column of 999,999 or more does not fit beside the cursor number.
      if (*status == 0 && (descriptor[0] < 0 || descriptor[0] >= kCursorFactor - 1)) *status = -1;
      // The column is counted from 1 and negated to match the TAVO form, so that one subtraction
      // below serves both kinds: hook column 6 becomes -7.
      if (*status == 0) descriptor[0] = -(descriptor[0] + 1);
    }
    // This packs the cursor number in, the reverse of cursor_of and item_of: -7 on cursor 3
    // becomes -3000007. On failure the descriptor gets no cursor part and must not be used.
    if (*status == 0) descriptor[0] -= *cursor * kCursorFactor;
  });
}

void rdbmtd_(const int32_t *cursor, const double *key, const char *key_text, const int32_t *mode,
             char *out, int32_t *status, size_t key_text_len, size_t out_len) {
  qxf::entry([&] {
    Cursor &c = checked(*cursor, "RDBMTD");
    // In mode 1 a missing row is an answer, not an error: the result is false with status 0. Other
    // modes still go to the database.
    if (c.invalid != 0 && *mode == 1) {
      qxb::put_field(out, out_len, ".FALSE.");
      *status = 0;
      return;
    }
    if (c.tavo != 0) {
      *status = trv::match(c.channel, key_of(key, key_text, key_text_len), *mode, out, out_len);
    } else {
      *status = -1;
      idbmtd_(&c.channel, key, key_text, mode, out, status, key_text_len, out_len);
    }
  });
}

void rdbbuf_(const int32_t *cursor, const double *high, const double *low, const char *high_text,
             const char *low_text, const int32_t *hash, const int32_t *kind,
             const int32_t *descriptor, int32_t *status, size_t high_text_len,
             size_t low_text_len) {
  qxf::entry([&] {
    Cursor &c = checked(*cursor, "RDBBUF");
    const auto d = provider_descriptor(descriptor, *cursor);
    *status = -1;
    idbbuf_(&c.channel, high, low, high_text, low_text, hash, kind, d.data(), status,
            high_text_len, low_text_len);
    // From here on plain_join is false for this cursor, so even joins with join 0 go through
    // idbjoin_, and rdbopt_ is refused.
    if (*status >= 0) c.buffered = 1;
  });
}

void rdbopt_(const int32_t *cursor, const int32_t *size, const int32_t *selected,
             const int32_t *mode, int32_t *status) {
  qxf::entry([&] {
    Cursor &c = checked(*cursor, "RDBOPT");
    // Options are taken only by a provider cursor that is not yet buffered, so rdbopt_ has to be
    // called before rdbbuf_.
    if (c.buffered == 1 || c.tavo != 0) {
      *status = -1;
      return;
    }
    *status = -1;
    idbopt_(&c.channel, size, selected, mode, status);
  });
}

void rdbgoi_(const int32_t *cursor, int32_t *hash_status, int32_t *buffered) {
  qxf::entry([&] {
    // Cursor 0 asks for the hash status alone, and *buffered then keeps the caller's value.
    if (*cursor != 0) *buffered = checked(*cursor, "RDBGOI").buffered;
    *hash_status = environment().hash_status;
  });
}

void rdbgrv_(const int32_t *cursor, double *key, char *key_text, size_t key_text_len) {
  // Returns what note_key stored last. The direct gets and idbjoin_ calls of rdbjoin_ do not store
  // a key, so they do not show here.
  qxf::entry([&] {
    const Cursor &c = checked(*cursor, "RDBGRV");
    *key = c.last_key;
    qxb::put_field(key_text, key_text_len, c.last_key_text());
  });
}

void rdbbbf_(const int32_t *cursor) {
  // Drops the current row without touching the database: rdbdec_ then gives zero and blanks until
  // a successful get, next or add makes a row valid again.
  qxf::entry([&] { checked(*cursor, "RDBBBF").invalid = -1; });
}

void rdbwe_(const int32_t *cursor, int32_t *flag) {
  qxf::entry([&] {
    // The slot is looked up without checked(), so only a number with no slot is fatal here;
    // whether the cursor is open is not tested.
    const Cursor *c = qxf::dbi::cursor(*cursor);
    if (c == nullptr) fatal("RDBWE", "Bad Channel Number.");
    *flag = c->warned != 0 ? -1 : 0;
  });
}

void rdblmf_(const int32_t *flag) {
  // The flag is shared by all cursors. It must be set back to 0 after positioning, or later
  // encodes leave no change mark and rdbput_ returns 0 without writing.
  qxf::entry([&] { environment().positioning = *flag; });
}

void rdbtst_(const char *database, const char *table, const char *key_item,
             const char *relate_type, const char *access, const char *where, int32_t *status,
             size_t database_len, size_t table_len, size_t key_item_len, size_t relate_type_len,
             size_t access_len, size_t where_len) {
  qxf::entry([&] {
    std::array<char, kAccessWidth> acc;
    qxb::put_field(acc.data(), acc.size(), qxb::upper_copy(qxb::trim_field(access, access_len)));
    const std::string_view a = qxb::trim_field(acc.data(), acc.size());
    // Compared after upper-casing and trimming, so "rw" passes; a blank or unknown word gives -6
    // before any database is reached.
    if (a != "AUTO" && a != "RO" && a != "RW") {
      *status = -6;
      return;
    }
    if (!is_tavo(text(database, database_len))) {
      *status = -1;
      idbtst_(database, table, key_item, acc.data(), where, status, database_len, table_len,
              key_item_len, acc.size(), where_len);
      return;
    }
    *status = trv::test(qxb::trim_field(table, table_len), qxb::trim_field(key_item, key_item_len),
                        text(relate_type, relate_type_len));
    // trv::test is not given the where clause, so a relate that is otherwise good but has a
    // nonblank one ends with 1. A failure status is kept as it is.
    if (*status == 0 && !qxb::trim_field(where, where_len).empty()) *status = 1;
  });
}

}  // extern "C"

namespace qxf::dbi {

void rdbrset(std::int32_t cursor) {
  Cursor &c = checked(cursor, "RDBRSET");
  // A provider cursor has no count to reset here, but its number is still checked.
  if (c.tavo != 0) trv::reset_count(c.channel);
}

}  // namespace qxf::dbi

namespace {

// The engine decodes and encodes related items through these routines.
const bool kRegistered = [] {
  // Runs while this file's statics are initialized, and the order against statics of other files
  // is not fixed by the language, so the registration must not depend on those. The constant
  // exists only to trigger the call.
  qxf::values::set_related_routines(&rdbdec_, &rdbenc_);
  return true;
}();

}  // namespace

extern "C" {

// rdbnat_: see qxfeat/dbi.h.  Each status is preset to -1 before its hook,
// so that a database without a provider ends the selection at once.
void rdbnat_(const char *database, const char *table, const char *column,
             const int32_t *key_class, const char *type, const char *text, int32_t *status,
             size_t database_len, size_t table_len, size_t column_len, size_t type_len,
             size_t text_len) {
  qxf::entry([&] {
    (void)type;
    (void)type_len;
    std::int32_t handle = 0;
    *status = -1;
    idbnop_(&handle, database, table, column, key_class, text, status, database_len, table_len,
            column_len, text_len);
    // A failed open hands its status to the caller, and no selection is made.
    if (*status != 0) return;
    std::array<char, 320> key;
    for (;;) {
      // Number and text are both reset for each row, so a hook that fills only one of them leaves
      // zero or blanks in the other, not the key of the row before.
      double number = 0.0;
      key.fill(' ');
      *status = -1;
      idbnfe_(&number, &handle, status, key.data(), key.size());
      if (*status == -1) return;
      // Running out of rows is the normal end: the handle is closed and the 100 becomes 0.
      if (*status == kNoRows) {
        idbncl_(&handle);
        *status = 0;
        return;
      }
      setrel_(&number, key.data(), key.size());
    }
  });
}

}  // extern "C"
