// Searches of a table through its item indexes: the indexed record search
// (tavsix_, the first record whose key is not below a key) and the key
// selection (tavkey_, the records of table A whose key occurs in a selected
// record of table B, combined into A's selection).  They are record routines
// of the tabular engine built on the index layer, so they live here, above
// the engine, and reach it through its public routines.
//
// State: none.  Fixed limits: records of 4096 bytes (the longest record;
// tavkey_ decodes B's item from records of that length); key texts of 320
// characters.
#include <array>
#include <string>
#include <utility>

#include "frame/entry.hpp"
#include "index/mtchannels.hpp"
#include "index/mtnode.hpp"
#include "qxbase/bits.h"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/scratch.h"
#include "qxbase/strings.h"
#include "qxfeat/frame.h"
#include "qxfeat/index.h"
#include "qxfeat/tabledb.h"
#include "tabledb/channels.hpp"
#include "tabledb/records.hpp"

namespace {

constexpr std::int32_t kRecordBytes = 4096;  // the longest record
constexpr std::size_t kTextField = 320;      // a character value
constexpr std::size_t kNameField = 1024;     // a scratch name
constexpr std::int32_t kEq = 1;              // MTREE operator EQ
constexpr std::int32_t kZero = 0;            // bitnxt_ from the start
constexpr std::int32_t kOr = 1, kAnd = 2;    // tavkey_'s combine modes (others: AND NOT)
constexpr std::int32_t kRecordCount = 6;     // tavinf_ fact: records of the table

namespace msg = qxf::tav::msg;

// A temporary index under a scratch name the base library reserves
// exclusively; closed and deleted whatever happens.
struct TemporaryIndex {
  std::string path;
  std::int32_t mtree = 0;
  ~TemporaryIndex() {
    if (mtree != 0) mtcls_(&mtree);
    if (!path.empty()) {
      std::int32_t st = 0;
      mdelet_(path.data(), &st, path.size());
    }
  }
};

// Bit arrays made here, released unless handed over.
struct OwnedBits {
  std::int32_t handle = 0;
  ~OwnedBits() {
    if (handle != 0) bitcls_(&handle);
  }
  std::int32_t release() { return std::exchange(handle, 0); }
};

}  // namespace

// The entry read at the seek position decides found (its key equal to the
// key given, texts blank-padded), not the seek's status, which says nothing
// beyond its leaf.  A key above every key: found 0, record 0, the buffer
// untouched.
void tavsix_(const int32_t *channel, const double *key, const char *key_text,
             const int32_t *descriptor, const int32_t * /*count*/, int32_t *found,
             int32_t *record, void *buffer, size_t key_text_len) {
  qxf::entry([&] {
    std::int32_t mtree = 0;
    tavxfn_(channel, descriptor, &mtree);
    if (mtree == 0) {
      qxf::tav::msg::tag("TAVSIX");
      qxf::tav::msg::fatal("Searching on unindexed item (TAVSIX).");
    }
    const std::size_t key_len = qxf::tav::compared_key_length(descriptor, key_text, key_text_len);
    const std::int32_t any = 0;
    std::int32_t st = 0;
    mtseek_(&mtree, key, key_text, &any, &st, key_len);
    double number = 0.0;
    std::array<char, kTextField> text;  // a C key, blank-padded by mtnext_
    std::int32_t rec = 0;
    mtnext_(&mtree, &number, text.data(), &rec, &st, text.size());
    *found = 0;
    *record = rec > 0 ? rec : 0;
    if (rec <= 0) return;
    const std::size_t key_width = qxf::tav::compared_entry_width(descriptor, text.size());
    const bool equal = descriptor[2] == qxf::tav::kTypeChar
                           ? chrcol_(key_text, text.data(), key_len, key_width) == 0
                           : number == *key;
    *found = equal ? -1 : 0;
    tavget_(channel, &rec, buffer, &st);
  });
}

void tavsixC(int32_t channel, double key, const char *key_text, const int32_t *descriptor,
             int32_t count, int32_t *found, int32_t *record, void *buffer) {
  qxf::entry([&] {
    std::array<char, kTextField> text;
    text.fill(' ');
    std::size_t len = text.size();  // the blanks past a C key's characters compare as none
    if (descriptor != nullptr && descriptor[2] == qxf::tav::kTypeChar) {
      const std::string_view k = qxb::cstr(key_text).substr(0, text.size());
      qxb::put_field(text.data(), text.size(), k);
      len = k.size();
    }
    int32_t f = 0, r = 0;
    tavsix_(&channel, &key, text.data(), descriptor, &count, &f, &r, buffer, len);
    if (found != nullptr) *found = f & 1;
    if (record != nullptr) *record = r;
  });
}

// The index of A's item is its current index, or a temporary one built for
// the call.  For every record r selected in B (up to B's last record given)
// B's key is decoded and A's records holding it are marked in R (mtmap_ EQ);
// S is replaced by S or R (mode 1), S and R (2), S and not R (others).  On a
// failure the caller's set is unchanged and every set and file made here is
// released.
void tavkey_(const int32_t *a, const int32_t * /*unused*/, const int32_t *descriptor_a,
             const int32_t *b, const int32_t *last_b, const int32_t *descriptor_b,
             const int32_t *mode, int32_t *set, const int32_t *selection_b, int32_t *status) {
  qxf::entry([&] {
    *status = 0;
    const std::int32_t mapped = tavchn2_(a);
    TemporaryIndex temporary;
    std::int32_t mtree = 0;
    tavxfn_(&mapped, descriptor_a, &mtree);
    if (mtree == 0) {
      std::array<char, kNameField> name;
      scrnam_(name.data(), name.size());
      temporary.path = std::string(qxb::trim_field(name.data(), name.size()));
      if (temporary.path.empty()) {
        *status = -1;
        return;
      }
      std::int32_t st = 0;
      tvxitm_(temporary.path.data(), a, descriptor_a, &st, temporary.path.size());
      if (st != 0) {
        *status = st;
        return;
      }
      // An empty table leaves no file: no record of A can be marked.
      if (mexist_(temporary.path.data(), temporary.path.size()) == 0) {
        const std::int32_t read_only = 1;
        mtopen_(descriptor_a, temporary.path.data(), &read_only, &temporary.mtree, &st,
                temporary.path.size());
        if (st != 0) {
          temporary.mtree = 0;
          *status = -1;
          return;
        }
        mtree = temporary.mtree;
      }
    }
    OwnedBits r;
    bitcre_(&r.handle);
    const std::int32_t records_a = tavinf_(a, &kRecordCount);
    std::array<unsigned char, kRecordBytes> record;
    std::array<char, kTextField> text;
    for (std::int32_t n = bitnxt_(&kZero, selection_b); n != 0 && n <= *last_b;
         n = bitnxt_(&n, selection_b)) {
      std::int32_t st = 0;
      tavget_(b, &n, record.data(), &st);
      if (st != 0) continue;
      double number = 0.0;
      text.fill(' ');
      tavdec_(record.data(), &kRecordBytes, descriptor_b, &number, text.data(), &st, text.size());
      if (st != 0 || mtree == 0) continue;
      // Only A's records are marked: an entry beyond them is a damaged index.
      if (qxf::mt::map_records(mtree, qxf::mt::Value{number, text.data(), text.size()}, kEq,
                               r.handle, records_a) == qxf::mt::kOutsideTable) {
        msg::tag("TAVKEY");
        msg::nonfatal("Index is corrupted");
        *status = -2;
        return;
      }
    }
    OwnedBits combined;
    if (*mode == kOr) {
      bitor_(set, &r.handle, &combined.handle);
    } else {
      if (*mode != kAnd) bitnot_(&r.handle);
      bitand_(set, &r.handle, &combined.handle);
    }
    bitcls_(set);
    *set = combined.release();
  });
}
