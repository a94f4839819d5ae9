// Lookup tables: a TAVO table opened read-only and used as a map from the
// value of one item (item1, the key) to the value of another (item2).
// opntbl_ takes a free lookup slot, seatbl_ finds the record of a key and
// gives item2, gettbl_ gives both items of a record by number, inftbl_
// answers questions about a slot and clstbl_ frees it.  The generate/break
// files keep their code tables in a slot; the other callers are the host's.
//
// State: the lookup slot table, process-wide, every slot free at load: per
// slot the table channel (0 while free), the two items' descriptors, and
// the record count, record length and whether item1 was indexed, all three
// fixed at open time.  The key search goes through the item's index when
// item1 had a current index file at open, else through the engine's
// circular linear search.
//
// Fixed limits: ten slots (handles 1..10), the number the callers were
// built for; records of at most 4096 bytes, the engine's largest.
#include <array>
#include <cstdint>
#include <string_view>

#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxfeat/index.h"
#include "qxfeat/tablecmds.h"
#include "qxfeat/tabledb.h"
#include "tablecmds/itemrecs.hpp"

namespace {

using qxf::cmds::nonfatal;

constexpr int32_t kSlots = 10;         // lookup slots 1..10
constexpr int32_t kReadOnly = 1;       // tavopn_ mode of a lookup table
constexpr int32_t kIndexedItem = 101;  // tavexi_ kind: an item with a current index
constexpr int32_t kRecordBytes = qxf::cmds::kRecordBytes;
constexpr std::size_t kPathField = 255, kOwnerField = 8, kTableField = 32;

// inftbl_'s questions.
enum Kode : int32_t {
  kRecordCount = 1,
  kRecordLength = 2,
  kItem1Type = 3,
  kItem2Type = 4,
  kItem1Indexed = 5,
};

// start, width, type code, decimals (from tavexi_), and a fifth word kept
// zero: the related-item routines read five.
using Descriptor = std::array<int32_t, 5>;

struct Slot {
  int32_t channel = 0;  // table channel; 0 while the slot is free
  Descriptor item1{};
  Descriptor item2{};
  int32_t count = 0;   // record count at open time
  int32_t reclen = 0;  // record length of the table
  bool indexed = false;
};

std::array<Slot, kSlots> &slots() {
  static std::array<Slot, kSlots> table;
  return table;
}

// The open slot of a handle, or null for a handle outside 1..10 or a free
// slot.
Slot *open_slot(int32_t handle) {
  if (handle < 1 || handle > kSlots) return nullptr;
  Slot &s = slots()[static_cast<std::size_t>(handle - 1)];
  return s.channel != 0 ? &s : nullptr;
}

// Reports a failure under the routine's tag and sets its status.
void refuse(int32_t *status, int32_t value, std::string_view tag, std::string_view text,
            std::string_view param = {}) {
  nonfatal(tag, text, param);
  *status = value;
}

void free_slot(Slot &s) {
  if (s.channel != 0) tavcls_(&s.channel);
  s = Slot{};
}

// The item's descriptor and lookup kind on the channel; kind 0 when the
// table has no such item.
int32_t find_item(int32_t channel, const char *name, size_t name_len, Descriptor &d) {
  int32_t kind = 0;
  tavexi_(&channel, name, d.data(), &kind, name_len);
  return kind;
}

}  // namespace

// opntbl_: the first free slot is the caller's from step 2 on; every
// failure after it closes what was opened and frees the slot again.
void opntbl_(int32_t *slot, const char *table_path, const char *item1, const char *item2,
             int32_t *status, size_t table_path_len, size_t item1_len, size_t item2_len) {
  qxf::entry([&] {
    constexpr std::string_view kTag = "OPNTBL";
    int32_t handle = 0;
    for (int32_t n = 1; n <= kSlots && handle == 0; ++n)
      if (slots()[static_cast<std::size_t>(n - 1)].channel == 0) handle = n;
    if (handle == 0) return refuse(status, -1, kTag, "No more channels available (OPNTBL).");
    *slot = handle;
    Slot &s = slots()[static_cast<std::size_t>(handle - 1)];
    s = Slot{};

    std::array<char, kPathField> dir;
    std::array<char, kOwnerField> owner;
    std::array<char, kTableField> name;
    tavpth_(table_path, dir.data(), owner.data(), name.data(), table_path_len, dir.size(),
            owner.size(), name.size());
    int32_t channel = 0, st = 0;
    tavopn_(name.data(), dir.data(), owner.data(), &kReadOnly, &channel, &s.count, &s.reclen, &st,
            name.size(), dir.size(), owner.size());
    if (st != 0) {
      s = Slot{};
      return refuse(status, -2, kTag, "Unable to open table %1% (OPNTBL).",
                    qxb::trim_field(table_path, table_path_len));
    }
    s.channel = channel;

    const int32_t kind1 = find_item(s.channel, item1, item1_len, s.item1);
    if (kind1 == 0) {
      free_slot(s);
      return refuse(status, -3, kTag, "Item1 %1% does not exist in table (OPNTBL).",
                    qxb::trim_field(item1, item1_len));
    }
    s.indexed = kind1 == kIndexedItem;
    if (find_item(s.channel, item2, item2_len, s.item2) == 0) {
      free_slot(s);
      return refuse(status, -4, kTag, "Item2 %1% does not exist in table (OPNTBL).",
                    qxb::trim_field(item2, item2_len));
    }
    *status = 0;
  });
}

// seatbl_: the search leaves the record it found in a local buffer; item2
// is decoded from it with the slot's record length.  The outputs are
// written only when a record is found.
void seatbl_(const int32_t *slot, const double *key, const char *key_text, double *number,
             char *text, int32_t *record, int32_t *status, size_t key_text_len, size_t text_len) {
  qxf::entry([&] {
    constexpr std::string_view kTag = "SEATBL";
    Slot *s = open_slot(*slot);
    if (s == nullptr) return refuse(status, -1, kTag, "Invalid lookup slot (SEATBL).");
    std::array<char, kRecordBytes> buffer{};
    int32_t found = 0, at = 0;
    if (s->indexed)
      tavsix_(&s->channel, key, key_text, s->item1.data(), &s->count, &found, &at, buffer.data(),
              key_text_len);
    else
      tavlin_(&s->channel, key, key_text, s->item1.data(), &s->count, &found, &at, buffer.data(),
              key_text_len);
    if (found == 0) return refuse(status, -1, kTag, "No match found in search (SEATBL).");
    *record = at;
    int32_t st = 0;
    tavdec_(buffer.data(), &s->reclen, s->item2.data(), number, text, &st, text_len);
    if (st != 0) return refuse(status, -2, kTag, "Error decoding item2 in table (SEATBL).");
    *status = 0;
  });
}

void gettbl_(const int32_t *slot, const int32_t *record, double *number1, char *text1,
             double *number2, char *text2, int32_t *status, size_t text1_len, size_t text2_len) {
  qxf::entry([&] {
    constexpr std::string_view kTag = "GETTBL";
    Slot *s = open_slot(*slot);
    if (s == nullptr) return refuse(status, -1, kTag, "Invalid lookup slot (GETTBL).");
    std::array<char, kRecordBytes> buffer{};
    int32_t st = 0;
    tavget_(&s->channel, record, buffer.data(), &st);
    if (st != 0) return refuse(status, -1, kTag, "Unable to read table (GETTBL).");
    tavdec_(buffer.data(), &s->reclen, s->item1.data(), number1, text1, &st, text1_len);
    if (st != 0) return refuse(status, -2, kTag, "Error decoding item1 (GETTBL).");
    tavdec_(buffer.data(), &s->reclen, s->item2.data(), number2, text2, &st, text2_len);
    if (st != 0) return refuse(status, -3, kTag, "Error decoding item2 (GETTBL).");
    *status = 0;
  });
}

void clstbl_(const int32_t *slot) {
  qxf::entry([&] {
    if (Slot *s = open_slot(*slot)) free_slot(*s);
  });
}

int32_t inftbl_(const int32_t *slot, const int32_t *kode) {
  return qxf::entry(int32_t{-1}, [&]() -> int32_t {
    constexpr std::string_view kTag = "INFTBL";
    const Slot *s = open_slot(*slot);
    if (s == nullptr) {
      nonfatal(kTag, "Invalid lookup slot (INFTBL).");
      return -1;
    }
    switch (*kode) {
      case kRecordCount:
        return s->count;
      case kRecordLength:
        return s->reclen;
      case kItem1Type:
        return s->item1[2];
      case kItem2Type:
        return s->item2[2];
      case kItem1Indexed:
        return s->indexed ? 1 : 0;
      default:
        nonfatal(kTag, "Invalid information request (INFTBL).");
        return -1;
    }
  });
}
