// Items of a TAVO table: adding an item (regular or redefined) with the
// re-placing of the items after it, looking an item up by name (items,
// redefined items, related items relate//item, pseudo-items) or an
// expression (equation items), renaming items, dropping redefined items,
// the ordinal of an item, the splitting of related item names, and the
// deletion of a table's item index files.
//
// Item kinds of a lookup: 0 not found, 1 item, 2 redefined item, 3 related
// item, 4 pseudo-item, 5 equation item; 100 is added to 1 and 2 when the
// item has a current index file.
//
// State: none of its own; equation items live in the translator's equation
// table (20 slots owned by the channel that translated them).  Fixed
// limits: records of at most 4096 bytes; item names of 16 characters,
// lookup names of 128.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "tabledb/pseudo.hpp"
#include "tabledb/trnstate.hpp"
#include "frame/entry.hpp"
#include "qxbase/byteorder.h"
#include "qxbase/dates.h"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/ifile.h"
#include "qxbase/scratch.h"
#include "qxbase/strings.h"
#include "qxfeat/expr.h"
#include "qxfeat/tabledb.h"
#include "tabledb/channels.hpp"
#include "tabledb/channels_storage.hpp"
#include "tabledb/hooks.hpp"

using namespace qxf::tav;

namespace {

constexpr int kLookupLen = 128;             // item names are looked up in 128 characters
constexpr int kRelatedItemLen = 32;         // the item part of relate//item
constexpr int kItemWords = kItmRecLen / 4;  // an item record as 36 words
constexpr std::int32_t kKindItem = 1;
constexpr std::int32_t kKindRedefined = 2;
constexpr std::int32_t kKindRelated = 3;
constexpr std::int32_t kKindPseudo = 4;
constexpr std::int32_t kKindEquation = 5;
constexpr std::int32_t kKindIndexed = 100;

// The cut to keep characters comes before the trim, so the result has at most keep characters and
// a longer name is shortened, not refused.
std::string upper_field(const char *p, size_t len, size_t keep) {
  return qxb::upper_copy(qxb::trim_field(p, std::min(len, keep)));
}

// Word order of a descriptor. tavord_ finds an item again by the first four words; the output
// width in the fifth takes no part in that match.
void put_desc(int32_t *desc, std::int32_t start, std::int32_t width, std::int32_t type,
              std::int32_t decimals, std::int32_t output_width) {
  desc[0] = start;
  desc[1] = width;
  desc[2] = type;
  desc[3] = decimals;
  desc[4] = output_width;
}

// Splits a related name at a "//" that must lie at positions 2..126 (from
// 1); false (both parts blank) when one does not.
bool split_related(const std::string &name, bool at_last, std::string &relate, std::string &item) {
  // Both parts are cleared first because the callers ignore the return value and test for a blank
  // part instead. That one test also catches names such as "A//", where the split succeeds but
  // leaves the item empty.
  relate.clear();
  item.clear();
  std::size_t chosen = std::string::npos;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = name.find("//", from);
    if (at == std::string::npos) break;
    // at counts from 0 and the limits from 1: "//X" has at = 0, position 1, and fails, while
    // "A//X" has at = 1, position 2, and passes.
    if (at + 1 < 2 || at + 1 > 126) return false;
    chosen = at;
    // With at_last false the first "//" decides: "A//B//C" gives "A" and "B//C". With at_last true
    // the search goes on behind each "//" and the last one decides, giving "A//B" and "C".
    if (!at_last) break;
    from = at + 2;
  }
  if (chosen == std::string::npos) return false;
  relate = std::string(qxb::trim_both(name.substr(0, chosen)));
  item = std::string(qxb::trim_both(name.substr(chosen + 2)));
  if (item.size() > kRelatedItemLen) item.resize(kRelatedItemLen);
  return true;
}

void not_well_formed(const std::string &name) {
  msg::text(name);
  msg::nonfatal("%1% is not a well formed related item.");
}

// The byte ranges of every item record of the channel (for the marking of
// changed items).
std::vector<ItemBytes> item_bytes(const Channel &c) {
  std::vector<ItemBytes> items;
  ItmRec rec;
  // Record numbers start at 1, and the first failing read marks the end. The numbers must
  // therefore run without gaps, here and in the other loops over items.
  for (std::int32_t k = 1; read_item(c, k, rec); ++k) items.push_back({k, rec.start, rec.width});
  return items;
}

// The lookup itself; see tavdci2_.
void lookup(std::int32_t ch, const char *name, size_t name_len, int32_t *desc, int32_t *kind) {
  const std::string uname = upper_field(name, name_len, kLookupLen);
  *kind = 0;
  // Pseudo-items are tried before the channel is looked at, so their names resolve even when the
  // channel is not open. A "$" name that is no pseudo-item falls through to the ordinary lookup.
  if (!uname.empty() && uname[0] == '$') {
    if (const int slot = qxf::pseudo::find(uname)) {
      const qxf::trn::PseudoItem &p = qxf::trn::pseudo_item(slot);
      put_desc(desc, qxf::trn::kPseudoBase + slot, p.width, p.type, p.decimals, p.output_width);
      *kind = kKindPseudo;
      return;
    }
  }
  Channel *cp = open_channel(ch);
  if (cp == nullptr || uname.empty()) {
    // A start of -1 with kind 0 tells a closed channel or a blank name from a name that was
    // searched for and not found, where the first word is a count of 0 or more.
    desc[0] = -1;
    return;
  }
  const Channel &c = *cp;
  // Lookups are marked for the index only on a channel opened for writing that is not pending, and
  // only when the hook asks for it.
  const bool marks = hooks.index_marks_lookups(ch) && !c.pending() && c.mode == kModeWrite;

  if (uname.find("//") != std::string::npos) {
    std::string relate;
    std::string item;
    split_related(uname, true, relate, item);
    // The kind is still 0 here and the descriptor is left as the caller passed it, so callers
    // should clear it beforehand.
    if (relate.empty() || item.empty()) {
      not_well_formed(uname);
      return;
    }
    std::int32_t cursor = 0;
    std::int32_t st = 0;
    // The related table is opened with the access of this channel, a pending channel counting as
    // one open for writing. If that fails, access 1 is tried once before the lookup gives up with
    // kind 0.
    std::int32_t access = c.pending() ? kModeWrite : c.mode;
    hooks.open_relate(ch, relate, access, &cursor, &st);
    if (st != 0 && access != 1) {
      access = 1;
      hooks.open_relate(ch, relate, access, &cursor, &st);
    }
    if (st != 0) return;
    std::array<char, kRelatedItemLen> field;
    qxb::put_field(field.data(), field.size(), item);
    hooks.cursor_item(cursor, {field.data(), field.size()}, desc, &st);
    if (st != 0) return;
    *kind = kKindRelated;
    if (marks) hooks.index_mark_related(ch);
    return;
  }

  // The regular name is compared with the first 16 characters of the lookup name, the alternate
  // name with all of it. A 20-character name can thus match an item by its first 16 characters but
  // not an alternate name of 16.
  const std::string_view name16 =
      std::string_view(uname).substr(0, std::min<std::size_t>(uname.size(), kItemNameLen));
  ItmRec rec;
  std::int32_t k = 1;
  bool found = false;
  for (; read_item(c, k, rec); ++k) {
    if (rec.item_name() == name16 || rec.alternate_name() == uname) {
      found = true;
      break;
    }
  }
  if (!found) {
    // k stopped one past the last record, so this is the number of records, redefined ones
    // included. With 5 regular and 2 redefined items k ends at 8 and the word is 7; tavadi2_ adds
    // 1 to get the next free record number.
    desc[0] = k - 1;
    return;
  }
  // Regular items fill records 1 to item_count and redefined items follow them, so the record
  // number alone decides the kind.
  put_desc(desc, rec.start, rec.width, rec.type, rec.decimals, rec.output_width);
  *kind = k <= c.item_count ? kKindItem : kKindRedefined;

  if (!c.pending()) {
    std::int32_t count = 0;
    tavrec_(&ch, &count);
    if (count >= 1) {
      std::int32_t ordinal = k;
      // A redefined item takes the ordinal of the first record with the same start, width, type
      // and decimals. If a regular item has that same layout, its index file also counts for the
      // redefined item.
      if (*kind == kKindRedefined) tavord_(&ch, desc, &ordinal);
      if (hooks.index_file_current(ch, ordinal)) *kind += kKindIndexed;
    }
  }
  if (marks) {
    // The byte ranges need another pass over all the item records, so they are gathered only when
    // the lookup is to be marked.
    const std::vector<ItemBytes> items = item_bytes(c);
    hooks.index_mark_lookup(ch, rec.start, rec.width, items);
  }
}

// The descriptor of a translated expression in an equation slot.
void equation_descriptor(int slot, int32_t *desc) {
  // eq.type and the code pairs must be stored before this is called. The start is kEquationBase
  // plus the slot, which is how the equation is found again from a descriptor.
  const qxf::trn::Equation &eq = qxf::trn::equation(slot);
  const std::int32_t start = qxf::trn::kEquationBase + slot;
  switch (eq.type) {
    case qxf::trn::kNumeric: {
      const std::int32_t which = 1;
      // The decimals reported by valmes_ are capped at 14; the value itself is an 8-byte float
      // with an output width of 16.
      const std::int32_t decimals = std::min<std::int32_t>(valmes_(&which), 14);
      put_desc(desc, start, 8, kTypeFloat, decimals, 16);
      return;
    }
    case qxf::trn::kLogicalType:
      put_desc(desc, start, 1, kTypeChar, -1, 1);
      return;
    default: {
      // Character results take their width from the first code pair alone. The string test must
      // come first, since strings and items both use positive values: 3 with kind kString is
      // string 3, 3 with another kind is item entry 3, and -3 is pseudo-item 3. Anything else
      // leaves both widths 0.
      const qxf::trn::Pair first = eq.code[0];
      std::int32_t width = 0;
      std::int32_t output = 0;
      if (first.kind == qxf::trn::kString && first.value >= 1 &&
          first.value <= qxf::trn::kStrings) {
        width = output = qxf::trn::string(first.value).length;
      } else if (first.value > 0 && first.value <= qxf::trn::kItemEntries) {
        width = output = qxf::trn::item(first.value).width;
      } else if (-first.value >= 1 && -first.value <= qxf::trn::kPseudoItems) {
        const qxf::trn::PseudoItem &p = qxf::trn::pseudo_item(-first.value);
        width = p.width;
        output = p.output_width;
      }
      put_desc(desc, start, width, kTypeChar, -1, output);
      return;
    }
  }
}

// Whether a directory entry name is one of the item index files of the
// table with that internal name: 8.3 style internal + letter + "." + three
// digits; long style internal + four digits, optionally followed by one
// kind letter, or by ".CTI".
bool is_index_file_of(std::string_view entry, std::string_view internal) {
  const std::string e = qxb::upper_copy(entry);
  const std::string in = qxb::upper_copy(internal);
  // The entry must be longer than the internal name, so a file with just that name does not count.
  // Both sides are in upper case by now, which makes the comparison ignore case.
  if (e.size() <= in.size() || e.compare(0, in.size(), in) != 0) return false;
  const std::string rest = e.substr(in.size());
  auto digits = [](std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
  };
  // For the internal name "ABC", "ABCK.001" leaves "K.001": five characters, a letter, the period
  // and three digits.
  if (rest.size() == 5 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == '.' &&
      digits(std::string_view(rest).substr(2)))
    return true;
  // For "ABC", the entries "ABC0012", "ABC0012H" and "ABC0012.CTI" are accepted, while "ABC0012Z"
  // and "ABC00123" fail on the tail.
  if (rest.size() >= 4 && digits(std::string_view(rest).substr(0, 4))) {
    const std::string tail = rest.substr(4);
    return tail.empty() || tail == "H" || tail == "C" || tail == "I" || tail == "X" ||
           tail == ".CTI";
  }
  return false;
}

// Scratch of 36-word item records, given back when the holder goes.
class ItemScratch {
 public:
  ItemScratch() { scrget_(&handle_); }
  ~ItemScratch() {
    if (handle_ > 0) scrgiv_(&handle_);
  }
  // One holder owns the handle; a copy would give the same scratch back twice.
  ItemScratch(const ItemScratch &) = delete;
  ItemScratch &operator=(const ItemScratch &) = delete;
  std::int32_t handle() const { return handle_; }

 private:
  // Stays -1 until scratch is obtained, and the destructor gives back positive handles only.
  std::int32_t handle_ = -1;
};

}  // namespace

// Kind 0 means nothing was found. The first descriptor word is then -1 or the record count, except
// after a failed related lookup, which does not set it here.
void tavdci2_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
              size_t name_len) {
  qxf::entry([&] { lookup(*channel, name, name_len, descriptor, kind); });
}

// Tries the text as a name first and translates it as an expression only when that finds nothing.
// An equation found this way occupies a slot, marked by the channel number as its owner.
void tavex22_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
              size_t name_len) {
  qxf::entry([&] {
    descriptor[0] = 0;
    *kind = 0;
    const std::string_view text = qxb::trim_field(name, name_len);
    // Text with a blank inside cannot be a name and goes straight to the translator.
    if (text.find(' ') == std::string_view::npos) {
      tavdci_(channel, name, descriptor, kind, name_len);
      if (*kind != 0) return;
    }
    int slot = 0;
    for (int s = 1; s <= qxf::trn::kEquations; ++s) {
      // Owner 0 marks a free slot. The owner is set only after a successful translation, so a
      // failed one leaves the slot free for the next caller.
      if (qxf::trn::equation(s).owner == 0) {
        slot = s;
        break;
      }
    }
    if (slot == 0) {
      msg::nonfatal("** Too Many Equations **");
      return;
    }
    qxf::trn::Equation &eq = qxf::trn::equation(slot);
    const std::int32_t silent = -1;
    tavgag_(&silent);
    std::int32_t type = 0;
    std::int32_t st = -1;
    hooks.translate(channel, std::string_view(name, name_len), &eq.code[0].kind, &type, &st);
    const std::int32_t on = 0;
    // The messages are switched back on before the status is tested, so that a failed translation
    // does not leave them gagged.
    tavgag_(&on);
    if (st != 0) return;
    eq.type = type;
    equation_descriptor(slot, descriptor);
    eq.owner = *channel;
    *kind = kKindEquation;
  });
}

// For callers whose descriptor has room for four words, such as tavrni_: the lookup writes into a
// local array of five and the output width is dropped. The four words are copied even when nothing
// was found.
void tavexi_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
             size_t name_len) {
  qxf::entry([&] {
    int32_t full[5] = {0, 0, 0, 0, 0};
    tavex2_(channel, name, full, kind, name_len);
    std::memcpy(descriptor, full, 4 * sizeof(int32_t));
  });
}

// Mode 1 adds a redefined item at the start the caller gives; any other mode adds a regular item,
// whose start is worked out here. Status is 0 when added, -1 when the channel is not open, is
// read-only or already knows the name, and -3 when the record would become too long.
void tavadi2_(const int32_t *channel, const int32_t *mode, const char *name, const char *alternate,
              const char *follow, const int32_t *type, const int32_t *width,
              const int32_t *output_width, const int32_t *decimals, const int16_t *carried1,
              const int16_t *carried2, const int16_t *carried3, const int16_t *carried4,
              const int16_t *carried5, const int16_t *carried6, const int32_t *start,
              int32_t *status, size_t name_len, size_t alternate_len, size_t follow_len) {
  qxf::entry([&] {
    const std::int32_t ch = *channel;
    Channel *cp = open_channel(ch);
    if (cp == nullptr || (!cp->pending() && cp->mode == kModeRead)) {
      *status = -1;
      return;
    }
    Channel &c = *cp;
    const std::string uname = upper_field(name, name_len, kItemNameLen);
    const std::string ualt = upper_field(alternate, alternate_len, kItemNameLen);
    const std::string ufollow = upper_field(follow, follow_len, kItemNameLen);
    std::array<char, kItemNameLen> namefield;
    qxb::put_field(namefield.data(), namefield.size(), uname);
    int32_t desc[5] = {0, 0, 0, 0, 0};
    std::int32_t kind = 0;
    // This lookup does two jobs: it refuses a name already in use, as a regular or an alternate
    // name, and otherwise returns the record count from which k is set.
    tavdci_(&ch, namefield.data(), desc, &kind, namefield.size());
    if (kind != 0) {
      *status = -1;
      return;
    }
    std::int32_t k = desc[0] + 1;
    std::int32_t new_start = *start;
    const bool regular = *mode != 1;
    if (regular) {
      Unit dir;
      DirRec rec;
      if (open_directory(c.directory_file(), 2, dir) != 0 ||
          read_dir(dir, c.dir_record, rec) != 0) {
        msg::tag("TAVADI");
        msg::fatal("MISSING DIRECTORY");
      }
      std::int32_t used = 0;
      new_start = 1;
      ItmRec last;
      // The end of the last regular item gives the bytes in use: start 11 and width 4 make used 14
      // and new_start 15. A table without items keeps used 0 and new_start 1. The padding of the
      // record length is not counted, so a new item can fill it.
      if (k > 1 && rec.item_count >= 1 && read_item(c, rec.item_count, last)) {
        used = last.start + last.width - 1;
        new_start = used + 1;
      }
      // Following $RECNO means going in front of every item: record 1, byte 1.
      if (ufollow == "$RECNO") {
        k = 1;
        new_start = 1;
      } else if (!ufollow.empty()) {
        ItmRec it;
        bool found = false;
        // Only regular items can be followed. If the one found is record 2, at byte 5 with width
        // 4, the new item becomes record 3 at byte 9.
        for (std::int32_t j = 1; j <= c.item_count && read_item(c, j, it); ++j) {
          if (it.item_name() == ufollow) {
            new_start = it.start + it.width;
            k = j + 1;
            found = true;
            break;
          }
        }
        // Any number past the regular items will do here, as the later cut to item_count makes the
        // new item the last regular one. With 5 items k is 7, the count grows to 6 and k becomes
        // 6; new_start still points behind the last item.
        if (!found) k = c.item_count + 2;
      }
      std::int32_t length = used + *width;
      // Record lengths are kept even: 14 bytes in use plus a width of 3 give 17, stored as 18. The
      // limit is tested before the channel, directory or items are changed, so status -3 leaves
      // the table as it was.
      if (length % 2 != 0) ++length;
      if (length > kMaxRecordLen) {
        *status = -3;
        return;
      }
      // The count must grow before the records are moved, because the cut of k and the choice
      // between regular and redefined in place both rely on the new count.
      c.item_count += 1;
      c.record_len = length;
      rec.item_count = static_cast<std::int16_t>(c.item_count);
      rec.record_len = static_cast<std::int16_t>(length);
      write_dir(dir, c.dir_record, rec);
    }

    ItmRec r = blank_itmrec();
    qxb::put_field(r.name, sizeof r.name, uname);
    qxb::put_field(r.alternate, sizeof r.alternate, ualt);
    r.width = static_cast<std::int16_t>(*width);
    r.start = static_cast<std::int16_t>(new_start);
    r.output_width = static_cast<std::int16_t>(*output_width);
    // Binary items are stored with decimals -1, whatever the caller passed.
    r.decimals = static_cast<std::int16_t>(*type == kTypeBinary ? -1 : *decimals);
    r.type = static_cast<std::int16_t>(*type);
    set_carried(r, Carried{*carried1, *carried2, *carried3, *carried4, *carried5, *carried6});

    if (!regular) {
      // A redefined item goes behind all existing records and only covers bytes already there, so
      // no other item, count or record length changes.
      r.ordinal = -1;
      write_item(c, k, r);
    } else {
      // An item added without a follow name has k behind the redefined items; this brings it to
      // the end of the regular ones, and the redefined items then move up by one record.
      k = std::min(k, c.item_count);
      const std::int32_t from = new_start;
      std::int32_t p = new_start;
      // Uses the current k. Regular items are laid end to end from the insertion point; a
      // redefined item moves by the new width only if it starts there or later. Inserting 4 bytes
      // at 9 puts the new item at 9, moves regular items at 9 (width 2) and 11 to 13 and 15, moves
      // a redefined item from 9 to 13, and leaves one at 5 alone.
      auto place = [&](ItmRec &rec_at) {
        if (k <= c.item_count) {
          rec_at.start = static_cast<std::int16_t>(p);
          p += rec_at.width;
          rec_at.ordinal = static_cast<std::int16_t>(k);
        } else {
          if (rec_at.start >= from) rec_at.start = static_cast<std::int16_t>(rec_at.start + *width);
          rec_at.ordinal = -1;
        }
      };
      ItmRec b;
      // Each record is read into b before r overwrites it, then carried to the next number. When
      // the read fails, r holds the former last record, or the new item if nothing followed, and
      // the code after the loop writes it.
      while (read_item(c, k, b)) {
        place(r);
        write_item(c, k, r);
        r = b;
        ++k;
      }
      place(r);
      write_item(c, k, r);
    }
    *status = 0;
    bldswp_(&ch);
  });
}

void tavrni_(const int32_t *channel, const char *old_name, const char *new_name, int32_t *status,
             size_t old_len, size_t new_len) {
  qxf::entry([&] {
    const std::int32_t ch = *channel;
    const Channel *cp = qxf::tav::channel(ch);
    if (cp == nullptr || cp->is_free() || (!cp->pending() && cp->mode == kModeRead)) {
      msg::tag("TAVRNI");
      msg::number(ch);
      // msg::fatal must not return: the next line uses cp, which is null in this case.
      if (cp == nullptr) msg::fatal("Illegal channel number: %1%");
      if (cp->is_free()) msg::fatal("Channel %1% is not open.");
      msg::fatal("Channel %1% is open Read-Only.");
    }
    int32_t desc[4] = {0, 0, 0, 0};
    std::int32_t kind = 0;
    tavexi_(&ch, old_name, desc, &kind, old_len);
    // The index flag is taken off so that 101 and 102 are handled as 1 and 2; without this,
    // indexed items would be refused as kinds above 2.
    if (kind > kKindIndexed) kind -= kKindIndexed;
    if (kind == 0) {
      *status = -1;
      return;
    }
    if (kind >= kKindRelated) {
      *status = -2;
      return;
    }
    int32_t other[4] = {0, 0, 0, 0};
    std::int32_t other_kind = 0;
    tavexi_(&ch, new_name, other, &other_kind, new_len);
    // The new name must not resolve to anything at all, so a name that works as a pseudo-item, a
    // related item or an expression is refused too.
    if (other_kind != 0) {
      *status = -3;
      return;
    }
    std::int32_t ordinal = 0;
    tavord_(&ch, desc, &ordinal);
    ItmRec rec;
    if (ordinal < 1 || !read_item(*cp, ordinal, rec)) {
      *status = -1;
      return;
    }
    std::array<char, kItemNameLen> from;
    std::array<char, kItemNameLen> to;
    qxb::put_field(from.data(), from.size(), upper_field(old_name, old_len, kItemNameLen));
    qxb::put_field(to.data(), to.size(), upper_field(new_name, new_len, kItemNameLen));
    const std::int32_t left = -1;
    chrjst_(from.data(), &left, from.size());
    chrjst_(to.data(), &left, to.size());
    // Only one of the two names is replaced: the regular name if the old name equals it, otherwise
    // the alternate name.
    if (qxb::trim_field(from.data(), from.size()) == rec.item_name())
      std::memcpy(rec.name, to.data(), sizeof rec.name);
    else
      std::memcpy(rec.alternate, to.data(), sizeof rec.alternate);
    write_item(*cp, ordinal, rec);
    *status = 0;
  });
}

// Drops items by rebuilding the items file: the records to keep go to scratch, the file is deleted
// and created again, and they are written back. The status is 0 even if no redefined item had the
// name.
void tavdri_(const int32_t *channel, const char *name, int32_t *status, size_t name_len) {
  qxf::entry([&] {
    const std::int32_t ch = *channel;
    Channel *cp = open_channel(ch);
    if (cp == nullptr) {
      *status = -1;
      return;
    }
    Channel &c = *cp;
    const std::string uname = upper_field(name, name_len, kItemNameLen);
    ItemScratch scratch;
    const std::int32_t handle = scratch.handle();
    std::int32_t kept = 0;
    ItmRec rec;
    for (std::int32_t k = 1; read_item(c, k, rec); ++k) {
      // Only records behind the regular ones can be dropped, so a regular item of that name stays.
      // Both names are tested, and every redefined item that matches goes.
      if (k > c.item_count && (rec.item_name() == uname || rec.alternate_name() == uname)) continue;
      std::array<std::int32_t, kItemWords> words;
      std::memcpy(words.data(), &rec, sizeof rec);
      bwrite_(&handle, words.data(), &kItemWords);
      ++kept;
    }
    std::array<char, kPathLen> pathfield;
    std::int32_t st = 0;
    const std::int32_t items_kind = 2;
    tavgf0_(&ch, &items_kind, pathfield.data(), &st, pathfield.size());
    const std::string path(qxb::trim_field(pathfield.data(), pathfield.size()));
    if (c.items_unit > 0) iclose_(&c.items_unit);
    // The unit number is cleared once closed, so that the channel does not keep a dead unit if
    // creating the new file fails.
    c.items_unit = 0;
    if (st == 0 && !path.empty()) {
      std::int32_t dst = 0;
      idelet_(path.data(), &dst, path.size());
      icreat_(&c.items_unit, path.data(), &kItmRecLen, &st, path.size());
    }
    if (st != 0 || path.empty()) {
      c.items_unit = 0;
      msg::tag("TAVDRI");
      msg::fatal("ERROR OPENING/CREATING ITEMS FILE");
    }
    std::int32_t state = 0;
    const std::int32_t fixed = 2;
    const std::int32_t table_kind = 3;
    getswpchn_(&fixed, &c.items_unit, &state);
    setswpchn_(&table_kind, &ch, &state);
    brewnd_(&handle);
    for (std::int32_t k = 1; k <= kept; ++k) {
      std::array<std::int32_t, kItemWords> words;
      bread_(&handle, words.data(), &kItemWords, &st);
      if (st != 0) break;
      std::memcpy(&rec, words.data(), sizeof rec);
      // The kept records are numbered anew from 1, which closes the gaps: dropping record 7 of 9
      // turns 8 and 9 into 7 and 8. Lookups stop at the first missing record and would miss those
      // behind a gap.
      write_item(c, k, rec);
    }
    *status = 0;
  });
}

// The first record with the same layout wins, so a redefined item laid out exactly like a regular
// one yields the regular one's number. The ordinal is 0 if the channel is not open or nothing
// matches.
void tavord_(const int32_t *channel, const int32_t *descriptor, int32_t *ordinal) {
  qxf::entry([&] {
    *ordinal = 0;
    const Channel *c = open_channel(*channel);
    if (c == nullptr) return;
    ItmRec rec;
    for (std::int32_t k = 1; read_item(*c, k, rec); ++k) {
      if (rec.start == descriptor[0] && rec.width == descriptor[1] && rec.type == descriptor[2] &&
          rec.decimals == descriptor[3]) {
        *ordinal = k;
        return;
      }
    }
  });
}

void tavinm_(const char *name, char *relate, char *item, int32_t *related, int32_t *status,
             size_t name_len, size_t relate_len, size_t item_len) {
  qxf::entry([&] {
    const std::string_view text = qxb::trim_field(name, name_len);
    // These are the results for a name that is not related: a blank relate and the whole text as
    // item. The loop replaces them at each "//" that splits, so the last such one decides.
    qxb::blank_field(relate, relate_len);
    qxb::put_field(item, item_len, text);
    *related = 0;
    if (text.empty()) {
      *status = -1;
      return;
    }
    std::size_t from = 0;
    while (true) {
      const std::size_t at = text.find("//", from);
      if (at == std::string_view::npos) break;
      // A "//" at the very start, or directly behind another, does not split: "//B" stays a plain
      // item, and "A////B" gives "A" and "//B".
      if (at != from) {
        qxb::put_field(relate, relate_len, text.substr(0, at));
        qxb::put_field(item, item_len, text.substr(at + 2));
        *related = -1;
      }
      from = at + 2;
    }
    *status = 0;
  });
}

// Finds the channel that owns the relate of a related name. The channel argument is written only
// when an owner is found; in every other case it keeps its value and the status is -1.
void tavech_(const char *name, int32_t *channel, int32_t *status, size_t name_len) {
  qxf::entry([&] {
    *status = -1;
    const std::string uname = upper_field(name, name_len, kLookupLen);
    if (uname.find("//") == std::string::npos) return;
    std::string relate;
    std::string item;
    // Here the first "//" decides, so for "A//B//C" the owner of "A" is sought.
    split_related(uname, false, relate, item);
    if (relate.empty() || item.empty()) {
      not_well_formed(uname);
      return;
    }
    if (const std::int32_t owner = hooks.relate_owner(relate); owner != 0) {
      *channel = owner;
      *status = 0;
    }
  });
}

// The name patterns of the style come first, so that an index file of any
// form those patterns cover goes (an item number in another radix, say);
// then the library's own names of every kind in either style that are left
// (the long style's names with a kind letter, which the patterns miss).
void tavxk0_(const char *internal, const char *dir, size_t internal_len, size_t dir_len) {
  qxf::entry([&] {
    const std::string in(qxb::trim_field(internal, internal_len));
    // The name becomes part of the deletion patterns, so a malformed one ends the call before any
    // file is touched.
    if (!well_formed_internal(in)) return;
    const std::string tavo(qxb::trim_field(dir, dir_len));
    std::int32_t style = 0;
    tavo83_(in.data(), tavo.data(), &style, 3, tavo.size());
    const std::string base = join(tavo, in);
    const std::vector<std::string> patterns =
        qxb::is_true(style) ? std::vector<std::string>{base + "?.???"}
                            : std::vector<std::string>{base + "????", base + "????.cti"};
    for (const std::string &pattern : patterns) mwldrm_(pattern.data(), pattern.size());
    std::int32_t handle = 0;
    std::int32_t st = 0;
    dopen_(tavo.data(), &handle, &st, tavo.size());
    if (st != 0) return;
    // Names are collected first and deleted after the directory is closed, so that the listing
    // does not change while it is being read.
    std::vector<std::string> doomed;
    while (true) {
      std::array<char, kPathLen> entry;
      std::int32_t kind = 0;
      dentry_(&handle, entry.data(), &kind, &st, entry.size());
      if (st != 0) break;
      const std::string_view e = qxb::trim_field(entry.data(), entry.size());
      if (kind != 2 && is_index_file_of(e, in)) doomed.emplace_back(e);
    }
    dclose_(&handle);
    for (const std::string &e : doomed) {
      const std::string path = join(tavo, e);
      // The deletion status is not looked at; a file that cannot be deleted does not keep the
      // others from going.
      std::int32_t dst = 0;
      mdelet_(path.data(), &dst, path.size());
    }
  });
}
