// Reselection: which records of an open table satisfy a logical expression,
// combined with the caller's selection by mode (1 select, 2 reselect, 3 add,
// 4 unselect).  Three ways:
//   - the index way: no scratch on the channel, the code one comparison of
//     an item with a constant (tavxex_), the item with a current index: the
//     records are marked from the index (mtmap_) without reading any;
//   - the scan way: every candidate record read and evaluated (tavsel_):
//     mode 1 every record, modes 2 and 4 the selected ones, mode 3 the
//     unselected ones; where the reads cannot differ from tavget_'s, the
//     records come in runs of many at a time and the code is prepared once
//     (RecordRuns below);
//   - the relate way ("^relate [WHERE] clause"): the database behind the
//     relate names the qualifying keys (rdbnat_), which the scratch selection
//     (setbeg_, setrel_) turns into records through the relate item's index.
// Also here: the simple comparison tavxex_ and the scratch selection.
//
// The relate way asks the relational interface's native selection (rdbnat_)
// and switches the related-record cache (enable_rqs_, disable_rqs_); the
// scan first prepares the channel's relates through the relate optimisation
// of slot 81 (tavopt_).
//
// State: the scratch selection (scratchsel.hpp); reselection keeps none.
// Every failure releases what it made (the code, the new bit arrays) and
// leaves the caller's set as it was.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "expr/evaluate.hpp"
#include "frame/calltable.hpp"
#include "tabledb/trnstate.hpp"
#include "tabledb/hooks.hpp"
#include "tabledb/pseudo.hpp"
#include "tabledb/tqp.hpp"
#include "qxbase/byteorder.h"
#include "qxbase/ifile.h"
#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "index/mtnode.hpp"
#include "index/scratchsel.hpp"
#include "qxbase/bits.h"
#include "qxbase/field.hpp"
#include "qxbase/strings.h"
#include "qxfeat/dbi.h"
#include "qxfeat/expr.h"
#include "qxfeat/frame.h"
#include "qxfeat/index.h"
#include "qxfeat/relate.h"
#include "qxfeat/tabledb.h"
#include "tabledb/channels.hpp"
#include "tabledb/records.hpp"

namespace {

namespace msg = qxf::tav::msg;
using qxf::trn::Pair;

constexpr std::int32_t kSelect = 1, kReselect = 2, kAdd = 3, kUnselect = 4;
constexpr std::int32_t kRecordCount = 6;   // tavinf_ fact: records of the table
constexpr std::int32_t kScratchUnit = 17;  // tavinf_ fact: the channel's scratch, 0 none
constexpr std::int32_t kLogical = 2;       // expression type
constexpr std::size_t kTextField = 320;    // a character value
constexpr std::size_t kRelateName = 8;     // relate names
constexpr std::int32_t kOptimiseMode = 3;  // the mode reselection hands the relate optimisation
constexpr std::int32_t kFirstOfEqual = 1;
constexpr std::int32_t kZero = 0;  // bitnxt_ from the first record
constexpr std::int32_t kNe = 2;    // MTREE operator NE

// Relate definition fields as relget_ gives them.
constexpr std::size_t kTableField = 128, kDatabaseField = 32, kItemField = 16,
                      kColumnField = 32, kTypeField = 8, kAccessField = 4;

std::int32_t mirrored(std::int32_t op) {
  switch (op) {
    case 3: return 4;  // GE <-> LE
    case 4: return 3;
    case 5: return 6;  // GT <-> LT
    case 6: return 5;
    default: return op;
  }
}

bool constant(const Pair &p) {
  if (p.kind == qxf::trn::kNumber) return p.value >= 1 && p.value <= qxf::trn::kNumbers;
  if (p.kind == qxf::trn::kString) return p.value >= 1 && p.value <= qxf::trn::kStrings;
  return false;
}
bool item(const Pair &p) {
  return p.kind == qxf::trn::kItem && p.value >= 1 && p.value <= qxf::trn::kItemEntries;
}

// A bit array made here, released unless handed over.
struct Bits {
  std::int32_t handle = 0;
  Bits() { bitcre_(&handle); }
  ~Bits() {
    if (handle != 0) bitcls_(&handle);
  }
  std::int32_t release() { return std::exchange(handle, 0); }
};

// A translated code, given back to the translator's tables at the end.
struct TranslatedCode {
  qxf::trn::Code code{};
  bool held = false;
  ~TranslatedCode() {
    if (held) tavcle_(reinterpret_cast<const int32_t *>(code.data()));
  }
  int32_t *words() { return reinterpret_cast<int32_t *>(code.data()); }
};

// Limits the array n to records 1..count, so that the index way never
// selects a record the scan would not visit.  An array inverted by NE has
// every bit beyond its words set, so its bits within range are copied into
// a new array; any other array only loses the bits of stale entries above
// the count.
void limit(Bits &n, std::int32_t op, std::int32_t count) {
  const std::int32_t one = 1, zero = 0;
  if (op != kNe) {
    for (std::int32_t r = bitnxt_(&count, &n.handle); r != 0; r = bitnxt_(&r, &n.handle))
      bitset_(&r, &zero, &n.handle);
    return;
  }
  Bits limited;
  for (std::int32_t r = bitnxt_(&kZero, &n.handle); r != 0 && r <= count;
       r = bitnxt_(&r, &n.handle))
    bitset_(&r, &one, &limited.handle);
  std::swap(n.handle, limited.handle);
}

// Step 11: the new array n combined with the caller's set by mode; n is
// consumed, and the set replaced.
void combine(std::int32_t mode, Bits &n, std::int32_t *set) {
  if (mode == kSelect) {
    bitcls_(set);
    *set = n.release();
    return;
  }
  std::int32_t result = 0;
  if (mode == kAdd) {
    bitor_(set, &n.handle, &result);
  } else {
    if (mode == kUnselect) bitnot_(&n.handle);
    bitand_(set, &n.handle, &result);
  }
  bitcls_(set);
  *set = result;
}

// Records of a table channel read in runs for the scan: many records in
// one transfer of the base layer (qxb_iread_run) into a buffer of kRunBytes,
// each converted to native order once, instead of one record read with
// its calls and copies per candidate.  A run starts at the record asked
// for; while the records asked for follow one another closely runs grow
// to the whole buffer, and after a jump they start small again, so a
// sparse selection does not read far past its records.
//
// Taken only where reading this way gives what tavget_ gives: no provider
// can serve the record reads (the call table is not switched on), the
// channel has no TQP scratch (whose entries override the data file) and no
// relates (which every read positions), and its record length is the one
// the evaluation is given.  A record a run cannot give (past the end, a
// failed read) is left to tavsel_, which reads and answers it as before.
class RecordRuns {
 public:
  static constexpr std::size_t kRunBytes = 128u << 10;  // buffer of one run
  static constexpr std::size_t kFirstRunBytes = 8u << 10;  // a run after a jump

  // Null when the channel must be read through tavget_.
  static std::unique_ptr<RecordRuns> open(std::int32_t ch, std::int32_t length) {
    if (qxf::frame::feat_override_flag != 0) return nullptr;
    const qxf::tav::Channel *c = qxf::tav::open_channel(ch);
    if (c == nullptr || c->pending() || c->record_len < 1 || c->record_len != length ||
        qxf::tav::tqp::scratch_unit(ch, *c) != 0 || qxf::tav::hooks.has_relates(ch))
      return nullptr;
    return std::unique_ptr<RecordRuns>(new RecordRuns(ch, c->data_unit, c->record_len));
  }

  // Record n, read and converted, or null; n never decreases between calls.
  const unsigned char *record(std::int32_t n) {
    if (n >= first_ && n < first_ + loaded_) return at(n);
    const bool onward = n < first_ + loaded_ + want_;
    want_ = onward ? std::min(want_ * 2, most_) : least_;
    std::int32_t st = 0;
    loaded_ = qxb_iread_run(unit_, n, want_, length_, buffer_.data(), &st);
    first_ = n;
    if (convert_)
      for (std::int32_t k = 0; k < loaded_; ++k) swptbltn_(at(n + k), &kTableKind, &channel_);
    return loaded_ > 0 ? at(n) : nullptr;
  }

 private:
  static constexpr std::int32_t kTableKind = 3;  // byte-order conversions of a table channel

  RecordRuns(std::int32_t ch, std::int32_t unit, std::int32_t length)
      : channel_(ch), unit_(unit), length_(length),
        most_(std::max<std::int32_t>(1, static_cast<std::int32_t>(kRunBytes / std::size_t(length)))),
        least_(std::max<std::int32_t>(1, static_cast<std::int32_t>(kFirstRunBytes / std::size_t(length)))),
        want_(least_), buffer_(std::size_t(most_) * std::size_t(length)) {
    // The conversion depends on the channel alone: a record of distinct
    // bytes that it leaves as it was tells that it converts nothing.
    std::vector<unsigned char> probe(static_cast<std::size_t>(length_));
    for (std::size_t i = 0; i < probe.size(); ++i) probe[i] = static_cast<unsigned char>(i);
    std::vector<unsigned char> converted = probe;
    swptbltn_(converted.data(), &kTableKind, &channel_);
    convert_ = converted != probe;
  }
  unsigned char *at(std::int32_t n) {
    return buffer_.data() + std::size_t(n - first_) * std::size_t(length_);
  }

  std::int32_t channel_, unit_, length_;
  std::int32_t most_, least_, want_;
  std::vector<unsigned char> buffer_;
  std::int32_t first_ = 1, loaded_ = 0;
  bool convert_ = false;
};

// Whether record r holds: tavsel_'s answer, from a run when one gives the
// record.
class Candidates {
 public:
  Candidates(std::int32_t ch, const int32_t *code)
      : ch_(ch), code_(code), length_(qxf::trn::channel_record_length(ch)),
        runs_(RecordRuns::open(ch, length_)) {
    if (runs_) prepared_ = std::make_unique<qxf::trn::PreparedCode>(
                   reinterpret_cast<const Pair *>(code));
  }
  std::int32_t holds(std::int32_t r) {
    const unsigned char *record = runs_ ? runs_->record(r) : nullptr;
    std::int32_t result = 0;
    if (record == nullptr) {
      tavsel_(&ch_, &r, code_, &result);
      return result;
    }
    qxf::pseudo::set(qxf::pseudo::kRecno, static_cast<double>(r), {});
    double value = 0.0;
    const std::int32_t st = prepared_->evaluate(record, length_, value);
    return qxf::trn::selection_result(st, value);
  }

 private:
  std::int32_t ch_;
  const int32_t *code_;
  std::int32_t length_;
  std::unique_ptr<RecordRuns> runs_;
  std::unique_ptr<qxf::trn::PreparedCode> prepared_;
};

// The scan way over the caller's set in place.
void scan(std::int32_t ch, std::int32_t mode, std::int32_t count, const int32_t *code,
          std::int32_t *set, bool related) {
  if (mode == kAdd) bitnot_(set);
  const std::int32_t all = 0;
  tavopt_(&ch, mode == kSelect ? &all : set, &kOptimiseMode);
  if (related) enable_rqs_();
  Candidates candidates(ch, code);
  const std::int32_t one = 1, zero = kZero;
  if (mode == kSelect) {
    // The set becomes the records that hold, as on the index and relate
    // ways, which replace it: a set handed in with bits is emptied first.
    bitclr_(set);
    for (std::int32_t r = 1; r <= count; ++r)
      if (candidates.holds(r) == 1) bitset_(&r, &one, set);
  } else {
    for (std::int32_t r = bitnxt_(&zero, set); r != 0 && r <= count; r = bitnxt_(&r, set)) {
      const std::int32_t result = candidates.holds(r);
      // Reselect drops what fails; add (in the inverted set) and unselect
      // drop what holds.
      if ((mode == kReselect && result == 0) || (mode != kReselect && result == 1))
        bitset_(&r, &zero, set);
    }
  }
  if (mode == kAdd) bitnot_(set);
}

// The relate way.  Status 0, -3, -4 or -5; on failure the set is unchanged.
std::int32_t relate_selection(std::int32_t ch, std::string_view text, std::int32_t mode,
                              std::int32_t *set) {
  const std::string_view rest = text.substr(1);
  const std::size_t blank = rest.find(' ');
  const std::string name(rest.substr(0, std::min({blank, rest.size(), kRelateName})));
  const std::string upper = qxb::upper_copy(text);
  const std::size_t where = upper.find("WHERE");
  std::string_view clause;
  if (where != std::string::npos) {
    clause = where + 6 < text.size() ? text.substr(where + 6) : std::string_view();
  } else {
    const std::size_t first_blank = text.find(' ');
    clause = first_blank == std::string_view::npos ? std::string_view() : text.substr(first_blank);
  }
  std::string table(kTableField, ' '), database(kDatabaseField, ' '), relitem(kItemField, ' '),
      column(kColumnField, ' '), type(kTypeField, ' '), access(kAccessField, ' ');
  std::int32_t st = 0;
  relget_(name.data(), table.data(), database.data(), relitem.data(), column.data(), type.data(),
          access.data(), &st, name.size(), table.size(), database.size(), relitem.size(),
          column.size(), type.size(), access.size());
  if (st != 0) {
    msg::tag("TAVRES");
    msg::text(name);
    msg::nonfatal("Relate \"%1%\" not found.");
    return -3;
  }
  Bits n;
  std::int32_t key_type = 0;
  setbeg_(&ch, relitem.data(), &n.handle, &key_type, &st, relitem.size());
  if (st == -1) {
    msg::tag("TAVRES");
    msg::text(qxb::trim_field(relitem.data(), relitem.size()));
    msg::text(name);
    msg::nonfatal("Item %1% from Relate %2% is either not ");
    msg::tag("TAVRES");
    msg::nonfatal("found or is not indexed.");
    return -4;
  }
  if (st == 0) {
    const std::int32_t key_class = qxf::idx::scratch_selection().key_class;
    std::int32_t nat = 0;
    rdbnat_(database.data(), table.data(), column.data(), &key_class, type.data(), clause.data(),
            &nat, database.size(), table.size(), column.size(), type.size(), clause.size());
    if (nat != 0) return -5;
  }
  if (qxf::idx::scratch_selection().damaged) {
    msg::tag("TAVRES");
    msg::nonfatal("Index is corrupted");
    return -6;
  }
  combine(mode, n, set);
  return 0;
}

}  // namespace

// ---- the simple comparison ------------------------------------------------------

void tavxex_(const int32_t *code, int32_t *descriptor, double *number, char *text, int32_t *op,
             int32_t *status, size_t text_len) {
  qxf::entry([&] {
    *status = -1;
    const auto *pairs = reinterpret_cast<const Pair *>(code);
    if (pairs[3].kind != qxf::trn::kEnd || pairs[2].kind != qxf::trn::kRelational ||
        pairs[2].value < 1 || pairs[2].value > 6)
      return;
    const bool item_first = item(pairs[0]) && constant(pairs[1]);
    const bool constant_first = constant(pairs[0]) && item(pairs[1]);
    if (!item_first && !constant_first) return;
    const Pair &it = item_first ? pairs[0] : pairs[1];
    const Pair &k = item_first ? pairs[1] : pairs[0];
    const qxf::trn::ItemRef &ref = qxf::trn::item(it.value);
    descriptor[0] = ref.start;
    descriptor[1] = ref.width;
    descriptor[2] = ref.type;
    descriptor[3] = ref.decimals;
    if (k.kind == qxf::trn::kNumber) {
      *number = qxf::trn::number(k.value).value;
    } else {
      qxb::put_field(text, text_len, qxf::trn::string(k.value).view());
    }
    *op = item_first ? pairs[2].value : mirrored(pairs[2].value);
    *status = 0;
  });
}

// ---- the scratch selection -----------------------------------------------------

// setbeg_: an item without a current index leaves the MTREE channel -1, so
// that setrel_ selects nothing on an empty table.
void setbeg_(const int32_t *channel, const char *name, const int32_t *set, int32_t *key_type,
             int32_t *status, size_t name_len) {
  qxf::entry([&] {
    using namespace qxf::idx;
    ScratchSelection &s = scratch_selection();
    std::array<std::int32_t, 4> d{};
    std::int32_t kind = 0;
    tavexi_(channel, name, d.data(), &kind, name_len);
    if (kind < 100) {
      if (tavinf_(channel, &kRecordCount) != 0) {
        s.keys.clear();
        s.key_count = 0;
        s.key_list = kKeysOff;
        *status = -1;
        return;
      }
      s.mtree = -1;
    } else {
      const std::int32_t mapped = tavchn2_(channel);
      tavxfn_(&mapped, d.data(), &s.mtree);
      if (s.mtree == 0) s.mtree = -1;
    }
    s.selection_set = *set;
    s.records = tavinf_(channel, &kRecordCount);
    s.damaged = false;
    s.key_class = d[2] == qxf::tav::kTypeChar ? 2 : 1;
    *key_type = d[2] == qxf::tav::kTypeBinary ? qxf::tav::kTypeInt
                : d[2] == qxf::tav::kTypeFloat ? qxf::tav::kTypeNum
                                               : d[2];
    *status = 0;
    if (s.key_list == kKeysToMake) {
      s.keys.clear();
      s.key_count = 0;
      s.key_list = kKeysKept;
    } else if (s.key_list == kKeysKept && s.mtree != -1) {
      s.key_count = static_cast<std::int32_t>(s.keys.size());
      for (const RememberedKey &k : std::vector<RememberedKey>(s.keys))
        setrel_(&k.number, k.text.data(), k.text.size());
      *status = 1;
    }
  });
}

// setrel_: the index is walked from the first equal key whatever the seek's
// leaf-local status says.
void setrel_(const double *number, const char *text, size_t text_len) {
  qxf::entry([&] {
    using namespace qxf::idx;
    ScratchSelection &s = scratch_selection();
    if (s.key_list == kKeysKept && s.key_count <= 0) {
      --s.key_count;
      s.keys.push_back({*number, std::string(text, text_len)});
    }
    if (s.mtree == -1) return;
    std::int32_t st = 0;
    mtseek_(&s.mtree, number, text, &kFirstOfEqual, &st, text_len);
    const std::int32_t one = 1;
    for (;;) {
      double key = 0.0;
      std::array<char, kTextField> found;
      found.fill(' ');
      std::int32_t rec = 0;
      mtnext_(&s.mtree, &key, found.data(), &rec, &st, found.size());
      if (rec <= 0) return;
      if (rec > s.records) {
        s.damaged = true;  // no bit is set for a record the table does not hold
        return;
      }
      const bool equal = s.key_class == 2
                             ? chrcol_(found.data(), text, found.size(), text_len) == 0
                             : key == *number;
      if (!equal) return;
      bitset_(&rec, &one, &s.selection_set);
      if (st != 0) return;
    }
  });
}

// ---- reselection ------------------------------------------------------------------

void tavres2_(const int32_t *channel, const char *text, const int32_t *mode,
              const int32_t *count, int32_t *set, int32_t *selected, int32_t *status,
              size_t text_len) {
  qxf::entry([&] {
    *status = -1;
    if (*mode < kSelect || *mode > kUnselect) return;
    const std::string_view t = qxb::trim_field(text, text_len);
    std::int32_t st = 0;
    if (t.size() >= 2 && t[0] == '^' && t[1] != ' ') {
      st = relate_selection(*channel, t, *mode, set);
      disable_rqs_();
      if (st != 0) {
        *status = st;
        return;
      }
    } else {
      TranslatedCode code;
      std::int32_t type = 0;
      const std::int32_t mapped = tavchn2_(channel);
      tavtrn_(&mapped, text, code.words(), &type, &st, text_len);
      if (st != 0) return;
      code.held = true;
      if (type != kLogical) {
        *status = -2;
        return;
      }
      std::array<std::int32_t, 4> d{};
      double number = 0.0;
      std::array<char, kTextField> value;
      value.fill(' ');
      std::int32_t op = 0, simple = -1, mtree = 0;
      if (tavinf_(channel, &kScratchUnit) == 0) {
        tavxex_(code.words(), d.data(), &number, value.data(), &op, &simple, value.size());
        if (simple == 0) tavxfn_(&mapped, d.data(), &mtree);
      }
      if (mtree != 0) {
        // Only the table's records are mapped: an entry beyond them is a
        // damaged index, not a bit to make room for.
        Bits n;
        const std::int32_t map_status =
            qxf::mt::map_records(mtree, qxf::mt::Value{number, value.data(), value.size()}, op,
                                 n.handle, tavinf_(channel, &kRecordCount));
        if (map_status != 0) {
          msg::tag("TAVRES");
          msg::nonfatal("Index is corrupted");
          *status = -6;
          return;
        }
        limit(n, op, *count);
        combine(*mode, n, set);
      } else {
        scan(*channel, *mode, *count, code.words(), set, t.find("//") != std::string_view::npos);
      }
      disable_rqs_();
    }
    *selected = bitcnt_(set, count);
    *status = 0;
  });
}

int32_t tavresC(int32_t channel, const char *text, int32_t mode, int32_t count, int32_t *set,
                int32_t *selected) {
  int32_t status = -1;
  qxf::twin::call(&tavres_, channel, text, mode, count, set, selected, &status);
  return status;
}
