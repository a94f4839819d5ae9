// Item templates and item checks: the output layouts that the item commands
// build before their records are merged (PULLITEMS' named items, DROPITEM's
// remaining items, JOINITEM's input plus join items), the copy of a run of
// items from one table to another, the check of one item definition made
// from foreign data, and two look-ups (type letter, item by name).
//
// None of these reads or writes records; each works on open channels and
// adds items with tavadi_.  A template routine that fails leaves the items
// it already added; the calling command erases the output.
//
// State: none.  Fixed limits: records of 4096 bytes (the join byte map has
// one entry per byte), item names of 16 characters, character items of 320
// bytes, I and N items of 16.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/field.hpp"
#include "qxfeat/frame.h"
#include "qxfeat/tablecmds.h"
#include "tablecmds/itemrecs.hpp"
#include "tabledb/channels.hpp"

using namespace qxf::cmds;

namespace {

constexpr std::int32_t kMaxCharWidth = 320;   // widest C item
constexpr std::int32_t kMaxNumberWidth = 16;  // widest I and N item
constexpr std::int32_t kDateWidth = 8;        // D items are yyyymmdd
constexpr std::int32_t kDateOutputMin = 5;    // D output widths 5..11
constexpr std::int32_t kDateOutputMax = 11;
constexpr std::string_view kTypeLetters = qxf::tav::kTypeLetters;  // "DCINBF" = codes 1..6
constexpr std::string_view kIllegalFirst = "-*/+();";              // no item name begins with these
constexpr std::int32_t kTooLong = -3;       // tavadi_: the record would pass 4096 bytes
constexpr std::int32_t kMergeByRecord = 3;  // merge type 3 needs no relate item in the join table
constexpr std::string_view kFailedToAdd = "Failed to add item.";

// ---- chkitm_ --------------------------------------------------------------------

struct Check {
  std::int32_t status;
  // Points at a string literal in each branch of check_item, so it stays valid after that function
  // returns; it is empty when status is 0.
  std::string_view text;
};

// The first failed check of an item definition; status 0 when none fails.
Check check_item(std::string_view name, std::int32_t width, std::int32_t output_width,
                 std::string_view letter, std::int32_t decimals) {
  // The order of the tests decides the status when several things are wrong: a width of 0 gives -1
  // even if the name or the type is bad as well.
  if (width < 1) return {-1, "Bad Item Width, less than 1"};
  if (output_width < 1) return {-2, "Bad Output Width, less than 1"};
  // A blank name passes. An equals sign is refused anywhere in the name, but digits and the
  // kIllegalFirst characters only in first place: "A-B" passes, while "-AB", "1AB" and "A=B" give
  // -3.
  if (!name.empty() &&
      (name.find('=') != std::string_view::npos || (name[0] >= '0' && name[0] <= '9') ||
       kIllegalFirst.find(name[0]) != std::string_view::npos))
    return {-3, "%1% is not a legal item name."};
  // The index into kTypeLetters selects the case below, so reordering the letters would silently
  // change which rules apply. A blank type or one of several characters becomes npos and ends in
  // the default branch.
  const std::size_t code =
      letter.size() == 1 ? kTypeLetters.find(letter[0]) : std::string_view::npos;
  switch (code) {
    case 0:  // D
      if (width != kDateWidth) return {-5, "Items of type D must have a width of 8."};
      if (output_width < kDateOutputMin || output_width > kDateOutputMax)
        return {-6, "Items of type D must have an Output Width of between 5 and 11"};
      return {0, {}};
    case 1:  // C
      if (width > kMaxCharWidth) return {-7, "Widths over 320 for item type C are not supported."};
      return {0, {}};
    case 2:  // I
      if (width > kMaxNumberWidth) return {-8, "Widths over 16 for item type I are not allowed."};
      return {0, {}};
    case 3:  // N
      if (width > kMaxNumberWidth) return {-9, "Widths over 16 for item type N are not allowed."};
      // Both decimal checks return -10 and differ only in their text. With width 8 and output
      // width 6, 5 decimals pass, 6 fail on the output width and 8 fail on the item width.
      if (decimals >= width)
        return {-10, "Number of decimal places must be less than the Item Width."};
      if (decimals >= output_width)
        return {-10, "Number of decimal places must be less than the Output Width."};
      return {0, {}};
    case 4:  // B
      if (width != 2 && width != 4)
        return {-11, "Item widths other than 2 or 4 are not supported for type B."};
      return {0, {}};
    case 5:  // F
      if (width != 4 && width != 8)
        return {-12, "Item widths other than 4 or 8 are not supported for type F."};
      return {0, {}};
    default:
      return {-4, "Item Type %1% is not supported."};
  }
}

// ---- finding items ----------------------------------------------------------------

struct FoundItem {
  // Holds the record's values only when position is not 0; otherwise it stays zeroed.
  ItmRec rec{};
  std::int32_t position = 0;  // items-file record, 0 not found
  bool damaged = false;       // the record found fails the check
};

// The first record of the channel's items file whose name or else alternate
// name equals `name` (exact, trailing blanks ignored).
FoundItem find_item(std::int32_t channel, std::string_view name) {
  FoundItem found;
  const std::int32_t unit_kode = 3;
  const std::int32_t unit = tavinf_(&channel, &unit_kode);
  ItmRec rec{};
  // The loop is not bounded by the regular item count, so it runs on into the redefined items. A
  // nonzero read status of whatever cause ends it with position 0, which callers take as not
  // found.
  for (std::int32_t n = 1;; ++n) {
    std::int32_t status = 0;
    irditm_(&unit, &rec, &qxf::tav::kItmRecLen, &n, &status);
    if (status != 0) return found;
    // File order decides, not the kind of name: a record whose alternate name matches wins over a
    // later record whose own name matches.
    if (name_of(rec) == name || alternate_of(rec) == name) {
      found.rec = rec;
      found.position = n;
      // A damaged match is returned with a flag instead of being skipped, which lets ifout_ answer
      // -2 for it and -1 for a name that is absent.
      found.damaged = !sound(rec);
      return found;
    }
  }
}

// Whether tavexi_ finds a regular or redefined item of that name.
bool has_item(std::int32_t channel, std::string_view name, std::array<std::int32_t, 4> &desc) {
  std::array<char, kItemName> field;
  qxb::put_field(field.data(), field.size(), name);
  std::int32_t kind = 0;
  tavexi_(&channel, field.data(), desc.data(), &kind, field.size());
  // Only the last two digits of the kind are compared, so 2 and 102 both count as found, while 3
  // does not.
  const std::int32_t base = kind % 100;
  return kind > 0 && (base == 1 || base == 2);
}

// The given names, each cut to 16 characters.
std::vector<std::string> names_of(const char *names, std::int32_t count, std::size_t len,
                                  bool upper) {
  std::vector<std::string> r;
  for (std::int32_t i = 0; i < count; ++i) {
    // The names lie len bytes apart even when only the first 16 bytes of each are used. The step
    // must therefore stay len and the length read must be the smaller of the two, or a short field
    // would run into the next name.
    std::string_view n =
        qxb::trim_field(names + static_cast<std::size_t>(i) * len, std::min(len, kItemName));
    r.push_back(upper ? qxb::upper_copy(n) : std::string(n));
  }
  return r;
}

// ---- dcpyit_ -----------------------------------------------------------------------

struct DroppedPiece {
  std::int32_t first;
  std::int32_t last;
  std::int32_t dropped;  // width dropped so far, this piece included
};

// Both ranges include their end bytes. The first two tests catch an end of the item inside the
// piece; the third catches an item that encloses it: for piece 5..8 and item 1..12 neither end
// lies inside, but 5 lies within 1..12.
bool overlaps(const DroppedPiece &p, std::int32_t first, std::int32_t last) {
  return (first >= p.first && first <= p.last) || (last >= p.first && last <= p.last) ||
         (p.first >= first && p.first <= last);
}

// One requested name and whether an item has consumed it. The marks last through both passes of
// drop_items, so a name spent on a regular item no longer drops a redefined one, and a name listed
// twice needs two matching items or is reported as missing.
struct DropName {
  std::string name;
  bool used = false;
};

// Marks and answers the first unused drop name that names the item.
bool take_drop_name(std::vector<DropName> &drops, const ItmRec &rec) {
  const std::string_view name = name_of(rec);
  const std::string_view alternate = alternate_of(rec);
  for (DropName &d : drops) {
    if (d.used) continue;
    // A blank alternate is no name: it never matches.
    if (d.name == name || (!alternate.empty() && d.name == alternate)) {
      d.used = true;
      return true;
    }
  }
  return false;
}

constexpr std::string_view kDcpyit = "DCPYIT";

// Works in two passes over the input's items file: the regular items first, noting the byte ranges
// that go away, then the redefined items, which can be placed only once all those ranges are
// known. The result is 0, -1 for a failed read or add or for a name that matched nothing, and -3
// when no regular item is left.
std::int32_t drop_items(std::int32_t in, std::int32_t out, std::vector<DropName> &drops) {
  const Facts facts = file_facts_or_fatal(in, kDcpyit);
  std::vector<DroppedPiece> pieces;
  std::int32_t dropped = 0;
  std::int32_t kept = 0;
  ItmRec rec{};
  for (std::int32_t n = 1; n <= facts.item_count; ++n) {
    if (read_item(facts.items_unit, n, rec) != Read::kOk) {
      nonfatal(kDcpyit, kFailedToAdd);
      return -1;
    }
    if (take_drop_name(drops, rec)) {
      dropped += rec.width;
      // The range is in input bytes, and the running total is raised first so that it includes
      // this item. Dropping items at 5..8 and 13..14 stores {5, 8, 4} and {13, 14, 6}.
      pieces.push_back({rec.start, rec.start + rec.width - 1, dropped});
      continue;
    }
    if (add_copy(out, 0, rec, {}, 0) != 0) {
      nonfatal(kDcpyit, kFailedToAdd);
      return -1;
    }
    ++kept;
  }
  // This returns before the redefined items are handled and before unmatched names are reported,
  // so -3 comes without those warnings.
  if (kept == 0) {
    nonfatal(kDcpyit, "Attempted dropping all items in file.");
    return -3;
  }
  for (std::int32_t n = facts.item_count + 1;; ++n) {
    const Read r = read_item(facts.items_unit, n, rec);
    if (r == Read::kEnd) break;
    if (r == Read::kDamaged) {
      nonfatal(kDcpyit, kFailedToAdd);
      return -1;
    }
    // This test precedes the overlap test so that a redefined item dropped by name marks its name
    // as used; otherwise the name would be reported as not existing.
    if (take_drop_name(drops, rec)) continue;
    const std::int32_t first = rec.start;
    const std::int32_t last = rec.start + rec.width - 1;
    if (std::any_of(pieces.begin(), pieces.end(),
                    [&](const DroppedPiece &p) { return overlaps(p, first, last); })) {
      inform(kDcpyit, "Dropping redefined item %1% which overlaps a dropped item.", name_of(rec));
      continue;
    }
    // The last piece that starts at or before the item supplies the shift, which relies on the
    // pieces being in ascending start order. With pieces {5, 8, 4} and {13, 14, 6}, an item at 9
    // moves to 5 and one at 15 moves to 9.
    std::int32_t shift = 0;
    for (const DroppedPiece &p : pieces)
      if (p.first <= first) shift = p.dropped;
    if (add_copy(out, 1, rec, {}, first - shift) != 0) {
      nonfatal(kDcpyit, kFailedToAdd);
      return -1;
    }
  }
  std::int32_t status = 0;
  // Unknown names do not stop the work: the layout has been added in full by now, each such name
  // gets its own warning, and the status becomes -1.
  for (const DropName &d : drops) {
    if (d.used) continue;
    warn(kDcpyit, "Item %1% does not exist", d.name);
    status = -1;
  }
  return status;
}

// ---- btmplt_ -------------------------------------------------------------------------

constexpr std::string_view kBtmplt = "BTMPLT";

// Reports the failure and hands the status back, so that a failing step of join_template is a
// single return statement.
std::int32_t failed_join(std::int32_t status, std::string_view text, std::string_view param = {}) {
  nonfatal(kBtmplt, text, param);
  return status;
}

// Adds to the output the join table's items that the input does not have, and meanwhile records
// where each join byte ends up, because redefined join items can be placed only through that map.
// The checks on the start and relate items come before the first add, so statuses -1 to -4 leave
// the output untouched.
std::int32_t join_template(std::int32_t in, std::int32_t join, std::int32_t out,
                           std::string_view relate, std::string_view start_item,
                           std::int32_t merge_type) {
  const Facts join_facts = file_facts_or_fatal(join, kBtmplt);
  const Facts in_facts = file_facts_or_fatal(in, kBtmplt);
  std::array<std::int32_t, 4> desc{};
  // E: the last byte of the item the new items follow.
  std::int32_t end_byte = 0;
  // A blank start item means the new items go after the input's last regular item; an input
  // without items leaves end_byte at 0. An item at byte 5 of width 4 gives 8, so the first new
  // byte is 9.
  if (!start_item.empty()) {
    if (!has_item(in, start_item, desc))
      return failed_join(-1, "Start item %1% not present in input file", start_item);
    end_byte = desc[0] + desc[1] - 1;
  } else if (in_facts.item_count > 0) {
    ItmRec last{};
    if (read_item(in_facts.items_unit, in_facts.item_count, last) != Read::kOk)
      return failed_join(-7, kFailedToAdd);
    end_byte = last.start + last.width - 1;
  }
  std::array<std::int32_t, 4> in_relate{}, join_relate{};
  if (!has_item(in, relate, in_relate))
    return failed_join(-2, "Relate item %1% not present in input file", relate);
  // In a merge by record number the join table need not hold the relate item, so join_relate stays
  // zeroed and the types are not compared.
  if (merge_type != kMergeByRecord) {
    if (!has_item(join, relate, join_relate))
      return failed_join(-3, "Relate item %1% not present in join file", relate);
    // Only character against non-character counts as a mismatch; two different non-character types
    // pass this test.
    const bool in_char = in_relate[2] == qxf::tav::kTypeChar;
    const bool join_char = join_relate[2] == qxf::tav::kTypeChar;
    if (in_char != join_char) return failed_join(-4, "** Type mismatch on relate items **");
  }

  // Join byte map: the output position of join byte b is b + map[b].
  std::vector<std::int16_t> map(static_cast<std::size_t>(kRecordBytes) + 1, 0);
  auto map_bytes = [&](std::int32_t from, std::int32_t to, std::int32_t offset) {
    for (std::int32_t b = from; b <= to; ++b)
      map[static_cast<std::size_t>(b)] = static_cast<std::int16_t>(offset);
  };
  std::int32_t offset = end_byte;  // D
  // The first join byte without an offset yet. Mapping starts here instead of at the item's own
  // start, so bytes lying between two items take the offset of the item after them.
  std::int32_t unmapped = 1;       // u
  std::string follow(start_item);
  std::int32_t added = 0;
  ItmRec rec{};
  for (std::int32_t n = 1; n <= join_facts.item_count; ++n) {
    if (read_item(join_facts.items_unit, n, rec) != Read::kOk) return failed_join(-7, kFailedToAdd);
    const std::int32_t last = rec.start + rec.width - 1;
    // This test must come before the duplicate test: the relate item is known to exist in the
    // input, so it would otherwise be announced as a duplicate.
    if (name_of(rec) == relate || (!alternate_of(rec).empty() && alternate_of(rec) == relate)) {
      // The relate item is not added again, so what follows closes up by its width. With end byte
      // 10, relate at join bytes 1..4 and X at 5..9, the offset falls from 10 to 6 and X starts at
      // 5 + 6 = 11, right after byte 10.
      offset -= rec.width;
      map_bytes(unmapped, last, offset);
    } else if (has_item(in, name_of(rec), desc)) {
      inform(kBtmplt, "** Item \"%1%\" duplicated, Join File version dropped **/&", name_of(rec));
      // Later items close up as for the relate item, but the duplicate's own bytes are pointed at
      // the input's copy: join start 9 and input start 3 give the offset -6. A redefined item over
      // those bytes then lands on the input's item.
      offset -= rec.width;
      map_bytes(unmapped, last, desc[0] - rec.start);
    } else {
      const std::int32_t st = add_copy(out, 0, rec, follow, 0);
      // The status is -7 either way; the code from the add only selects the more precise message.
      if (st == kTooLong) return failed_join(-7, "Exceeded 4096 byte maximum record length.");
      if (st != 0) return failed_join(-7, kFailedToAdd);
      // The next item is to follow the one just added. If this stayed at the start item, each new
      // item would be asked to go directly behind it, and the positions recorded in the map would
      // no longer fit.
      follow = std::string(name_of(rec));
      ++added;
      map_bytes(unmapped, last, offset);
    }
    unmapped = rec.start + rec.width;
  }
  // Only regular items count here, so a join table that has nothing new except redefined items
  // fails with -5.
  if (added == 0) return failed_join(-5, "** No non-duplicate items in join file **");
  // Redefined items come after the regular ones in the items file and need the finished map. In
  // the example above, one that starts at join byte 6 inside X goes to 6 + 6 = 12. One whose name
  // the input already has is passed over without a message.
  for (std::int32_t n = join_facts.item_count + 1;; ++n) {
    const Read r = read_item(join_facts.items_unit, n, rec);
    if (r == Read::kEnd) break;
    if (r == Read::kDamaged) return failed_join(-7, kFailedToAdd);
    if (has_item(in, name_of(rec), desc)) continue;
    add_copy(out, 1, rec, {}, rec.start + map[static_cast<std::size_t>(rec.start)]);
  }
  return 0;
}

// ---- cpitms_ ---------------------------------------------------------------------------

constexpr std::string_view kCpitms = "CPITMS";
constexpr std::string_view kItmall = "ITMALL";

// The to table's name, for the refusal message.
std::string table_name(std::int32_t channel) {
  const qxf::tav::Channel *c = qxf::tav::open_channel(channel);
  qxf::tav::DirRec rec;
  if (c == nullptr || !qxf::tav::read_dir_record(*c, rec)) return {};
  // Copied into a string because the directory record is local to this function.
  return std::string(rec.table_name());
}

// Copies the regular items from number first onward, in file order. The items file supplies the
// names, while the definition of each is looked up again by name through tavex2_. The result is 0,
// -1 when that look-up finds nothing, and -2 for a refused target, a damaged record or a failed
// add.
std::int32_t copy_items(std::int32_t from, std::int32_t to, std::int32_t first,
                        std::int32_t &count) {
  // The mapped channel serves only to reach the items file; the look-ups by name below still use
  // the channel as given.
  const std::int32_t mapped = tavchn_(&from);
  const Facts facts = file_facts_or_fatal(mapped, kItmall);
  // Set before any check, so it is the size of the requested run and not a tally of items added:
  // 10 items and first 4 give 7, even if a later step fails.
  count = facts.item_count - first + 1;
  // This comes before the check of the target, so with nothing to copy even a target that holds
  // records gives 0.
  if (facts.item_count <= 2 || first > facts.item_count) return 0;
  const std::int32_t records_kode = 6;
  // Items may be added only while the target has no records, since records already stored would
  // not have room for them.
  if (tavinf_(&to, &records_kode) > 0) {
    nonfatal(kCpitms, "Unable to add item to TAVO file %1%", table_name(to));
    return -2;
  }
  ItmRec rec{};
  for (std::int32_t n = first; n <= facts.item_count; ++n) {
    const Read r = read_item(facts.items_unit, n, rec);
    // The file ended before its own item count was reached, which is treated as fatal, unlike a
    // single damaged record, which gives -2.
    if (r == Read::kEnd) {
      mesrtn_(kItmall.data(), kItmall.size());
      qxf::tav::msg::fatal("Bad items file");
    }
    if (r == Read::kDamaged) {
      nonfatal(kCpitms, kFailedToAdd);
      return -2;
    }
    std::array<char, kItemName> name;
    qxb::put_field(name.data(), name.size(), name_of(rec));
    std::array<std::int32_t, 5> desc{};
    std::int32_t kind = 0;
    tavex2_(&from, name.data(), desc.data(), &kind, name.size());
    if (kind < 1) {
      nonfatal(kCpitms, "%1% not found.", name_of(rec));
      return -1;
    }
    // The descriptor holds width, type, decimals and output width in elements 1 to 4, whereas
    // add_new takes type, width, output width and decimals, hence the mixed indexes. The alternate
    // name is passed empty, so it is not carried over.
    if (add_new(to, name_of(rec), {}, desc[2], desc[1], desc[4], desc[3]) != 0) {
      nonfatal(kCpitms, "%1% is duplicated", name_of(rec));
      return -2;
    }
  }
  return 0;
}

}  // namespace

// chkitm_: the checks of check_item, each failure non-fatal under "CHKITM".
void chkitm_(const char *name, const int32_t *width, const int32_t *output_width, const char *type,
             const int32_t *decimals, int32_t *status, size_t name_len, size_t type_len) {
  qxf::entry([&] {
    const std::string_view n = qxb::trim_field(name, name_len);
    const std::string_view letter = qxb::trim_field(type, type_len);
    const Check c = check_item(n, *width, *output_width, letter, *decimals);
    *status = c.status;
    if (c.status == 0) return;
    // The name is the parameter for -3 and the type letter for the rest; of those other texts only
    // the one for -4 has a place for it.
    nonfatal("CHKITM", c.text, c.status == -3 ? n : letter);
  });
}

// itcode_: the position of the letter in "DCINBF"; 0 for anything else.
int32_t itcode_(const char *type, size_t type_len) {
  return qxf::entry(int32_t{0}, [&]() -> int32_t {
    const std::string_view letter = qxb::trim_field(type, type_len);
    // The comparison is exact, so a lower-case letter gives 0. "C" stands at index 1 and gives 2.
    if (letter.size() != 1) return 0;
    const std::size_t at = kTypeLetters.find(letter[0]);
    return at == std::string_view::npos ? 0 : static_cast<int32_t>(at) + 1;
  });
}

// retitm_: a linear search of the items file (redefined items included).
void retitm_(const int32_t *channel, const char *name, int32_t *descriptor, char *out_name,
             char *out_alternate, char *out_type, int32_t *ordinal, int32_t *position,
             size_t name_len, size_t out_name_len, size_t out_alternate_len, size_t out_type_len) {
  qxf::entry([&] {
    *position = 0;
    // When the channel is not open or the name is not found, only the position is set, to 0; the
    // descriptor, the names and the ordinal keep what the caller had in them, so the position must
    // be tested first.
    if (qxf::tav::open_channel(*channel) == nullptr) return;
    const FoundItem f = find_item(*channel, qxb::trim_field(name, name_len));
    if (f.position == 0) return;
    descriptor[0] = f.rec.start;
    descriptor[1] = f.rec.width;
    descriptor[2] = f.rec.type;
    descriptor[3] = f.rec.decimals;
    descriptor[4] = f.rec.output_width;
    qxb::put_field(out_name, out_name_len, name_of(f.rec));
    qxb::put_field(out_alternate, out_alternate_len, alternate_of(f.rec));
    const char letter = list_letter(f.rec.type);
    qxb::put_field(out_type, out_type_len, std::string_view(&letter, 1));
    *ordinal = f.rec.ordinal;
    *position = f.position;
  });
}

// ifout_: each named item in turn, the output position advancing by its
// width.
void ifout_(const int32_t *in_channel, const int32_t *out_channel, const char *names,
            const int32_t *count, int32_t *pieces, int32_t *status, size_t names_len) {
  qxf::entry([&] {
    constexpr std::string_view kTag = "IFOUT";
    *status = 0;
    if (qxf::tav::open_channel(*in_channel) == nullptr) {
      mesrtn_(kTag.data(), kTag.size());
      qxf::tav::msg::fatal("Bad Channel Number");
    }
    // Output positions are counted here from byte 1 without gaps, so they fit the output only if
    // it has no items when the call begins.
    std::int32_t out_position = 1;
    // The names keep their case here, unlike in dcpyit_, and must equal the stored ones exactly.
    const std::vector<std::string> wanted = names_of(names, *count, names_len, false);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      const FoundItem f = find_item(*in_channel, wanted[i]);
      if (f.position == 0) {
        nonfatal(kTag, "%1% not found.", wanted[i]);
        *status = -1;
        return;
      }
      if (f.damaged) {
        nonfatal(kTag, kFailedToAdd);
        *status = -2;
        return;
      }
      // The new item is named as the caller asked: one found through its alternate name gets that
      // alternate as its main name in the output.
      if (add_new(*out_channel, wanted[i], alternate_of(f.rec), f.rec.type, f.rec.width,
                  f.rec.output_width, f.rec.decimals) != 0) {
        nonfatal(kTag, "%1% is duplicated", wanted[i]);
        *status = -2;
        return;
      }
      // Three numbers per item: first and last input byte, then first output byte. Asking for an
      // item at 11..14 and then one at 1..2 gives 11, 14, 1 and 1, 2, 5. After a failure the
      // entries of the earlier items remain filled.
      pieces[3 * i] = f.rec.start;
      pieces[3 * i + 1] = f.rec.start + f.rec.width - 1;
      pieces[3 * i + 2] = out_position;
      out_position += f.rec.width;
    }
  });
}

// Upper-cases the names before drop_items compares them, and gives each its own unused mark.
void dcpyit_(const int32_t *in_channel, const int32_t *out_channel, const char *names,
             const int32_t *count, int32_t *status, size_t names_len) {
  qxf::entry([&] {
    *status = 0;
    std::vector<DropName> drops;
    for (std::string &n : names_of(names, *count, names_len, true)) drops.push_back({n, false});
    *status = drop_items(*in_channel, *out_channel, drops);
  });
}

void btmplt_(const int32_t *in_channel, const int32_t *join_channel, const int32_t *out_channel,
             const char *relate_item, const char *start_item, const int32_t *merge_type,
             int32_t *status, size_t relate_len, size_t start_len) {
  qxf::entry([&] {
    *status = 0;
    // Cut to 16 characters before trimming, the longest name an item can have, so that a longer
    // argument field does not spoil the comparisons.
    const std::string relate =
        qxb::upper_copy(qxb::trim_field(relate_item, std::min(relate_len, kItemName)));
    const std::string start(qxb::trim_field(start_item, std::min(start_len, kItemName)));
    *status = join_template(*in_channel, *join_channel, *out_channel, relate, start, *merge_type);
  });
}

void cpitms_(const int32_t *from_channel, const int32_t *to_channel, const int32_t *first,
             int32_t *count, int32_t *status) {
  qxf::entry([&] {
    *status = 0;
    *status = copy_items(*from_channel, *to_channel, *first, *count);
  });
}

// Passes a local count to cpitms_, because the caller's pointer may be null while the by-reference
// routine writes through its argument unconditionally.
int32_t cpitmsC(int32_t from_channel, int32_t to_channel, int32_t first, int32_t *count) {
  return qxf::entry(int32_t{-1}, [&] {
    int32_t status = 0;
    int32_t n = 0;
    cpitms_(&from_channel, &to_channel, &first, &n, &status);
    if (count != nullptr) *count = n;
    return status;
  });
}
