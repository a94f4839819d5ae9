// The item commands that rewrite a whole table: ADDITEM (addit2_, addit_),
// DROPITEM (dropit_), JOINITEM (joinit_) and PULLITEMS (pullit_), with
// their value-argument twins.  Each opens the input read-only, defines the
// output (or a work table when a table of the output name exists), builds
// the new layout, merges every record, carries the item indexes and the XML
// companion across, and replaces the output.
//
// Nothing is lost when a step fails: every step's status is tested, and a
// failure closes every channel, erases the work tables (or the output the
// command created), deletes the saved index copies and the saved XML
// companion, and returns a negative status; the input and every table that
// existed before are then as they were.  A fatal error inside a step
// cleans up the same way before it ends the call.
//
// State: none of its own (the saved-index list is keepindex.cpp's).  Fixed
// limits: records of 4096 bytes, name lists of the twins at most 100
// names, output tables of at most 1024 regular items.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/fatal.hpp"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/messages.h"
#include "qxfeat/tablecmds.h"
#include "qxfeat/tabledb.h"
#include "tablecmds/itemrecs.hpp"
#include "tablecmds/rewrite.hpp"
#include "tabledb/channels.hpp"

using namespace qxf::cmds;

namespace {

constexpr int32_t kReadOnly = 1;
constexpr int32_t kWriteTest = 3;           // opened for writing to prove it may be replaced
constexpr int32_t kReclenFact = 2;          // tavinf_: record length
constexpr int32_t kJoinCountNone = 0;       // no join record is ever searched
constexpr std::size_t kTwinNames = 100;     // names a twin accepts
constexpr std::size_t kTwinNameLen = 16;    // each blank-padded to an item name
constexpr std::string_view kRecno = "$RECNO";
constexpr std::string_view kInsufficient = "Insufficient Access";
constexpr int32_t kMergeFailed = -5;        // a failed merge or replacement

bool same_table(const TableRef &a, const TableRef &b) {
  return a.name == b.name && a.dir == b.dir && qxb::same_text_nocase(a.owner, b.owner);
}

int32_t open_table(const TableRef &t, int32_t mode, int32_t &channel, int32_t *count = nullptr) {
  const Fields f(t);
  int32_t n = 0, reclen = 0, st = 0;
  tavopn_(f.name.data(), f.dir.data(), f.owner.data(), &mode, &channel, &n, &reclen, &st,
          f.name.size(), f.dir.size(), f.owner.size());
  if (count != nullptr) *count = n;
  return st;
}

std::string work_name(const TableRef &out) {
  const Fields f(out);
  std::array<char, 32> n;
  tavtmp_(f.dir.data(), f.owner.data(), n.data(), f.dir.size(), f.owner.size(), n.size());
  return std::string(qxb::trim_field(n.data(), n.size()));
}

void nonfatal_text(std::string_view tag, std::string_view text) { nonfatal(tag, text); }

void nonfatal_numbers(std::string_view tag, std::string_view text, int32_t a, int32_t b) {
  mesrtn_(tag.data(), tag.size());
  mesint_(&a);
  mesint_(&b);
  const int32_t number = -1;
  nonftl_(text.data(), &number, text.size());
}

bool has_companion(int32_t channel) {
  std::array<char, 255> p;
  tavxml_nam_(&channel, p.data(), p.size());
  const std::string_view path = qxb::trim_field(p.data(), p.size());
  return !path.empty() && mexist_(path.data(), path.size()) == 0;
}

// One rewrite in progress: the channels it holds and the tables it made,
// so that any failure can undo everything.
class Rewrite {
 public:
  Rewrite(std::string_view tag, TableRef in, TableRef out)
      : tag_(tag), in_(std::move(in)), out_(std::move(out)) {}

  int32_t in = 0, join = 0, out = 0, second = 0;
  bool replaced = false;
  std::string work, second_work, saved_xml;

  const TableRef &input() const { return in_; }
  const TableRef &output() const { return out_; }
  TableRef work_table(std::string_view name) const { return {std::string(name), out_.dir, out_.owner}; }

  // Opens the input read-only.
  int32_t open_input() { return open_table(in_, kReadOnly, in); }

  // Defines the output or the work table (template 0: empty layout).
  int32_t open_output(int32_t templ) {
    work = work_name(out_);
    const Fields f(out_);
    std::array<char, 32> w;
    qxb::put_field(w.data(), w.size(), work);
    int32_t flag = 0, st = 0;
    opnadd_(f.name.data(), f.dir.data(), f.owner.data(), w.data(), &templ, &out, &flag, &st,
            f.name.size(), f.dir.size(), f.owner.size(), w.size());
    replaced = qxb::is_true(flag);
    if (st != 0) out = 0;
    return st;
  }

  // Proves that the input may be replaced: opened for writing and closed.
  bool write_test() {
    int32_t ch = 0;
    if (open_table(in_, kWriteTest, ch) == 0) {
      tavcls_(&ch);
      return true;
    }
    unable_to_create(tag_, in_.name, kInsufficient);
    return false;
  }

  // Opens the input; "Error opening %1%" and -1 when it does not open.
  int32_t open_input_named() {
    if (open_input() == 0) return 0;
    nonfatal(tag_, "Error opening %1%", in_.name);
    return abandon(-1);
  }

  // Defines the output or work table; when the output existed and `test`
  // holds, proves the input replaceable.  0, out_status (not defined) or -5.
  int32_t open_output_checked(int32_t templ, int32_t out_status, bool test = true) {
    if (open_output(templ) != 0) return abandon(out_status);
    output_created();
    if (replaced && test && !write_test()) return abandon(-5);
    return 0;
  }

  // The new layout's size: more than kMaxPieces regular items is refused
  // with the command's template status.
  int32_t check_width(int32_t template_status) {
    if (regular_items(out) <= kMaxPieces) return 0;
    nonfatal(tag_, "Failed to add item.");
    return abandon(template_status);
  }

  // Merges, carries the XML companion when asked, and finishes.
  int32_t merge_and_finish(int32_t type, int32_t join_channel, std::string_view relate,
                           int32_t join_count, bool companion, int32_t index_source) {
    if (merge_records(type, in, join_channel, out, relate, join_count) != 0)
      return abandon(kMergeFailed);
    if (companion && !carry_companion()) {
      unable_to_create(tag_, out_.name, "Can't open TAVO Directory");
      return abandon(kMergeFailed);
    }
    return finish(index_source);
  }

  // The empty second work table with the output's layout (ADDITEM's join).
  bool open_second() {
    second_work = work_name(out_);
    if (second_work.empty()) return false;
    const TableRef t = work_table(second_work);
    erase_table(t);
    const Fields f(t);
    int32_t st = 0;
    tavdef_(f.name.data(), f.dir.data(), f.owner.data(), &out, &second, &st, f.name.size(),
            f.dir.size(), f.owner.size());
    if (st != 0) {
      second = 0;
      unable_to_create(tag_, out_.name, st == -1 ? kInsufficient : "Can't open TAVO Directory");
      return false;
    }
    return true;
  }

  // The XML companion: copied to a new output, saved when the output is
  // replaced.  False when the input has one and it could not be carried.
  bool carry_companion() {
    if (!has_companion(in)) return true;
    int32_t st = 0;
    if (!replaced) {
      tavxml_cpy_(&in, &out, &st);
      return st == 0;
    }
    const Fields f(out_);
    std::array<char, 255> saved;
    tavxml_sav_(&in, f.dir.data(), saved.data(), &st, f.dir.size(), saved.size());
    saved_xml = qxb::trim_field(saved.data(), saved.size());
    return st == 0;
  }

  // The end of the command after the merge: indexes saved, channels closed,
  // the output replaced, indexes and companion restored.  0 or -5.
  int32_t finish(int32_t second_channel) {
    int32_t saved = 0;
    saveindexes_f_(&in, &second_channel, &out, &saved);
    close_quietly(second);
    if (!second_work.empty()) erase_table(work_table(second_work));
    second_work.clear();
    close_quietly(in);
    close_quietly(join);
    const int32_t channel = out;
    out = 0;
    const int32_t st = replace_output(channel, out_, replaced, work);
    work.clear();
    if (st != 0) {
      FreeSavedIndexes();
      drop_saved_xml();
      created_ = false;
      return st;
    }
    if (saved == 0) {
      const Fields f(out_);
      int32_t rs = 0;
      restoreindexes_f_(f.name.data(), f.dir.data(), f.owner.data(), &rs, f.name.size(),
                        f.dir.size(), f.owner.size());
    } else {
      FreeSavedIndexes();
    }
    if (replaced && !saved_xml.empty()) {
      const Fields f(out_);
      std::array<char, 255> s;
      qxb::put_field(s.data(), s.size(), saved_xml);
      tavxml_rst_(f.name.data(), f.dir.data(), f.owner.data(), s.data(), f.name.size(),
                  f.dir.size(), f.owner.size(), s.size());
      saved_xml.clear();
    }
    return 0;
  }

  // Undoes everything: channels closed, the work tables (or the output
  // this command created) erased, saved copies deleted.  Returns status.
  int32_t abandon(int32_t status) {
    close_quietly(second);
    close_quietly(join);
    close_quietly(in);
    const bool had_output = out != 0 || replaced;
    close_quietly(out);
    if (!second_work.empty()) erase_table(work_table(second_work));
    if (replaced) {
      if (!work.empty()) erase_table(work_table(work));
    } else if (had_output && created_) {
      erase_table(out_);
    }
    FreeSavedIndexes();
    drop_saved_xml();
    second_work.clear();
    work.clear();
    return status;
  }

  // Marks that the output table itself was defined by this command.
  void output_created() { created_ = !replaced; }

 private:
  static void close_quietly(int32_t &channel) {
    if (channel > 0 && qxf::tav::open_channel(channel) != nullptr) tavcls_(&channel);
    channel = 0;
  }
  void drop_saved_xml() {
    if (saved_xml.empty()) return;
    int32_t st = 0;
    mdelet_(saved_xml.data(), &st, saved_xml.size());
    saved_xml.clear();
  }

  std::string_view tag_;
  TableRef in_, out_;
  bool created_ = false;
};

// Runs a command body; a fatal error inside undoes the rewrite and goes on.
template <class F>
int32_t guarded(Rewrite &job, F &&body) {
  try {
    return body();
  } catch (const qxb::Fatal &) {
    job.abandon(-1);
    throw;
  }
}


// ---- ADDITEM ---------------------------------------------------------------

struct NewItem {
  std::string name, alternate, letter, start;
  int32_t width = 0, output_width = 0, decimals = 0;
};

int32_t add_item(const TableRef &in, const TableRef &out, const NewItem &item) {
  constexpr std::string_view kTag = "ADDIT2";
  Rewrite job(kTag, in, out);
  return guarded(job, [&]() -> int32_t {
    if (job.open_input() != 0) {
      nonfatal_text(kTag, "** Error in opening input file **");
      return job.abandon(-1);
    }
    const std::string start = qxb::upper_copy(item.start);
    if (!start.empty() && start != kRecno) {
      std::array<int32_t, 4> desc{};
      const int32_t kind = tavexiC(job.in, start.c_str(), desc.data());
      if (kind != 1 && kind != 101) {
        nonfatal(kTag, "Start item %1% not found.", item.start);
        return job.abandon(-3);
      }
    }
    const int32_t reclen = tavinf_(&job.in, &kReclenFact);
    if (reclen > kRecordBytes) {
      nonfatal_numbers(kTag,
                       "** <in_tavo_file> Record length %1% exceed max record length of %2% "
                       "bytes **",
                       reclen, kRecordBytes);
      return job.abandon(-4);
    }
    if (reclen + item.width > kRecordBytes) {
      nonfatal_numbers(kTag,
                       "** <out_tavo_file> Record length %1% exceed max record length of %2% "
                       "bytes **",
                       reclen + item.width, kRecordBytes);
      return job.abandon(-4);
    }
    if (const int32_t o = job.open_output_checked(job.in, -5); o != 0) return o;

    std::array<char, 1> letter{' '};
    qxb::put_field(letter.data(), letter.size(), item.letter);
    const int32_t type = item.letter.size() == 1 ? itcode_(letter.data(), letter.size()) : 0;
    int32_t st = -2;
    if (type != 0) {
      std::array<char, kItemName> n, a, f;
      qxb::put_field(n.data(), n.size(), item.name);
      qxb::put_field(a.data(), a.size(), item.alternate);
      qxb::put_field(f.data(), f.size(), start);
      const int32_t mode = 0, zero = 0;
      tavadi_(&job.out, &mode, n.data(), a.data(), f.data(), &type, &item.width,
              &item.output_width, &item.decimals, &kNewAttributes[0], &kNewAttributes[1],
              &kNewAttributes[2], &kNewAttributes[3], &kNewAttributes[4], &kNewAttributes[5],
              &zero, &st, n.size(), a.size(), f.size());
    }
    if (st == -1) {
      nonfatal_text(kTag, "Item already exists.");
      if (same_table(in, out)) {
        job.abandon(0);
        return 0;
      }
    } else if (st != 0) {
      nonfatal_text(kTag, "** Error in creating new items template **");
      return job.abandon(-2);
    }
    if (const int32_t w = job.check_width(-2); w != 0) return w;
    if (!job.open_second()) return job.abandon(-5);
    return job.merge_and_finish(kMergeRecord, job.second, item.name, kJoinCountNone, true, 0);
  });
}

// The names of a by-reference list: count fields of names_len characters.
std::vector<std::string> names_of(const char *names, int32_t count, size_t names_len) {
  std::vector<std::string> r;
  for (int32_t i = 0; i < count; ++i)
    r.emplace_back(qxb::trim_field(names + static_cast<size_t>(i) * names_len, names_len));
  return r;
}

}  // namespace

void addit2_(const char *in_table, const char *in_dir, const char *in_owner,
             const char *out_table, const char *out_dir, const char *out_owner, const char *item,
             const int32_t *width, const int32_t *output_width, const char *type,
             const int32_t *decimals, const char *alternate, const char *start, int32_t *status,
             size_t in_table_len, size_t in_dir_len, size_t in_owner_len, size_t out_table_len,
             size_t out_dir_len, size_t out_owner_len, size_t item_len, size_t type_len,
             size_t alternate_len, size_t start_len) {
  qxf::entry([&] {
    NewItem it;
    it.name = qxb::trim_field(item, std::min(item_len, kItemName));
    it.alternate = qxb::trim_field(alternate, std::min(alternate_len, kItemName));
    it.letter = qxb::trim_field(type, type_len);
    it.start = qxb::trim_field(start, std::min(start_len, kItemName));
    it.width = *width;
    it.output_width = *output_width;
    it.decimals = *decimals;
    *status = add_item(ref_of(in_table, in_dir, in_owner, in_table_len, in_dir_len, in_owner_len),
                       ref_of(out_table, out_dir, out_owner, out_table_len, out_dir_len,
                              out_owner_len),
                       it);
  });
}

void addit_(const char *in_table, const char *in_dir, const char *in_owner, const char *out_table,
            const char *out_dir, const char *out_owner, const char *item, const int32_t *width,
            const int32_t *output_width, const char *type, const int32_t *decimals,
            const char *start, int32_t *status, size_t in_table_len, size_t in_dir_len,
            size_t in_owner_len, size_t out_table_len, size_t out_dir_len, size_t out_owner_len,
            size_t item_len, size_t type_len, size_t start_len) {
  qxf::entry([&] {
    const char blank = ' ';
    addit2_(in_table, in_dir, in_owner, out_table, out_dir, out_owner, item, width, output_width,
            type, decimals, &blank, start, status, in_table_len, in_dir_len, in_owner_len,
            out_table_len, out_dir_len, out_owner_len, item_len, type_len, 1, start_len);
  });
}

void dropit_(const char *in_table, const char *in_dir, const char *in_owner,
             const char *out_table, const char *out_dir, const char *out_owner, const char *names,
             const int32_t *count, int32_t *status, size_t in_table_len, size_t in_dir_len,
             size_t in_owner_len, size_t out_table_len, size_t out_dir_len, size_t out_owner_len,
             size_t names_len) {
  qxf::entry([&] {
    constexpr std::string_view kTag = "DROPIT";
    const TableRef in = ref_of(in_table, in_dir, in_owner, in_table_len, in_dir_len, in_owner_len);
    const TableRef out =
        ref_of(out_table, out_dir, out_owner, out_table_len, out_dir_len, out_owner_len);
    Rewrite job(kTag, in, out);
    *status = guarded(job, [&]() -> int32_t {
      if (const int32_t st = job.open_input_named(); st != 0) return st;
      if (const int32_t st = job.open_output_checked(0, -4); st != 0) return st;
      int32_t st = 0;
      dcpyit_(&job.in, &job.out, names, count, &st, names_len);
      if (st != 0) return job.abandon(-2);
      if (const int32_t w = job.check_width(-2); w != 0) return w;
      return job.merge_and_finish(kMergeRecord, 0, {}, kJoinCountNone, true, 0);
    });
  });
}

void joinit_(const int32_t *merge_type, const char *in_table, const char *in_dir,
             const char *in_owner, const char *join_table, const char *join_dir,
             const char *join_owner, const char *out_table, const char *out_dir,
             const char *out_owner, const char *relate_item, const char *start_item,
             int32_t *status, size_t in_table_len, size_t in_dir_len, size_t in_owner_len,
             size_t join_table_len, size_t join_dir_len, size_t join_owner_len,
             size_t out_table_len, size_t out_dir_len, size_t out_owner_len, size_t relate_len,
             size_t start_len) {
  qxf::entry([&] {
    constexpr std::string_view kTag = "JOINIT";
    const TableRef in = ref_of(in_table, in_dir, in_owner, in_table_len, in_dir_len, in_owner_len);
    const TableRef jn =
        ref_of(join_table, join_dir, join_owner, join_table_len, join_dir_len, join_owner_len);
    const TableRef out =
        ref_of(out_table, out_dir, out_owner, out_table_len, out_dir_len, out_owner_len);
    Rewrite job(kTag, in, out);
    *status = guarded(job, [&]() -> int32_t {
      if (const int32_t st = job.open_input_named(); st != 0) return st;
      int32_t join_count = 0;
      if (open_table(jn, kReadOnly, job.join, &join_count) != 0) {
        job.join = 0;
        nonfatal(kTag, "Error opening %1%", jn.name);
        return job.abandon(-2);
      }
      if (const int32_t st = job.open_output_checked(job.in, -4, *merge_type != kMergeRecord);
          st != 0)
        return st;
      int32_t st = 0;
      btmplt_(&job.in, &job.join, &job.out, relate_item, start_item, merge_type, &st, relate_len,
              start_len);
      if (st != 0 && st != -5) return job.abandon(-3);
      if (const int32_t w = job.check_width(-3); w != 0) return w;
      const std::string relate(qxb::trim_field(relate_item, std::min(relate_len, kItemName)));
      return job.merge_and_finish(*merge_type, job.join, relate, join_count, false, job.join);
    });
  });
}

void pullit_(const char *in_table, const char *in_dir, const char *in_owner,
             const char *out_table, const char *out_dir, const char *out_owner,
             const int32_t *count, const char *names, int32_t *status, size_t in_table_len,
             size_t in_dir_len, size_t in_owner_len, size_t out_table_len, size_t out_dir_len,
             size_t out_owner_len, size_t names_len) {
  qxf::entry([&] {
    constexpr std::string_view kTag = "PULLIT";
    const TableRef in = ref_of(in_table, in_dir, in_owner, in_table_len, in_dir_len, in_owner_len);
    const TableRef out =
        ref_of(out_table, out_dir, out_owner, out_table_len, out_dir_len, out_owner_len);
    Rewrite job(kTag, in, out);
    *status = guarded(job, [&]() -> int32_t {
      if (const int32_t st = job.open_input_named(); st != 0) return st;
      if (const int32_t st = job.open_output_checked(0, -3); st != 0) return st;
      const int32_t n = std::max(*count, 0);
      std::vector<int32_t> pieces(static_cast<size_t>(3 * n) + 3);
      int32_t st = 0;
      ifout_(&job.in, &job.out, names, &n, pieces.data(), &st, names_len);
      if (st != 0) return job.abandon(st);
      if (const int32_t w = job.check_width(-2); w != 0) return w;
      const std::vector<std::string> list = names_of(names, std::min(n, 1), names_len);
      return job.merge_and_finish(kMergeRecord, 0, list.empty() ? "" : list[0], kJoinCountNone,
                                  true, 0);
    });
  });
}

// ---- value-argument twins ---------------------------------------------------------

namespace {

// A list of at most kTwinNames C strings as blank-padded 16-character
// fields; false (after the message) when the count is above the limit.
bool twin_names(const char *const *names, int32_t count, std::string_view limit_message,
                std::vector<char> &fields) {
  if (count > static_cast<int32_t>(kTwinNames)) {
    nonftlC(std::string(limit_message).c_str(), -1);
    return false;
  }
  const size_t n = static_cast<size_t>(std::max(count, 0));
  fields.assign(std::max<size_t>(n, 1) * kTwinNameLen, ' ');
  for (size_t i = 0; i < n; ++i)
    qxb::put_field(fields.data() + i * kTwinNameLen, kTwinNameLen,
                   qxb::cstr(names != nullptr ? names[i] : nullptr));
  return true;
}

}  // namespace

int32_t additC(const char *in_table, const char *in_dir, const char *in_owner,
               const char *out_table, const char *out_dir, const char *out_owner, const char *item,
               int32_t width, int32_t output_width, char type, int32_t decimals,
               const char *start) {
  return qxf::twin::result(-1, &addit_, in_table, in_dir, in_owner, out_table, out_dir, out_owner,
                           item, width, output_width, type, decimals, start, qxf::twin::out);
}

int32_t addit2C(const char *in_table, const char *in_dir, const char *in_owner,
                const char *out_table, const char *out_dir, const char *out_owner,
                const char *item, int32_t width, int32_t output_width, char type,
                int32_t decimals, const char *alternate, const char *start) {
  return qxf::twin::result(-1, &addit2_, in_table, in_dir, in_owner, out_table, out_dir, out_owner,
                           item, width, output_width, type, decimals, alternate, start,
                           qxf::twin::out);
}

// By hand: the list of names is checked and packed into fields first.
int32_t dropitC(const char *in_table, const char *in_dir, const char *in_owner,
                const char *out_table, const char *out_dir, const char *out_owner,
                const char *const *names, int32_t count) {
  return qxf::entry(int32_t{-1}, [&] {
    std::vector<char> fields;
    if (!twin_names(names, count, "dropitC: The number of drop items must be less than 100",
                    fields))
      return int32_t{-1};
    using qxf::twin::Text;
    const Text it(in_table), id(in_dir), io(in_owner), ot(out_table), od(out_dir), oo(out_owner);
    int32_t status = 0;
    dropit_(it.data, id.data, io.data, ot.data, od.data, oo.data, fields.data(), &count, &status,
            it.size, id.size, io.size, ot.size, od.size, oo.size, kTwinNameLen);
    return status;
  });
}

int32_t joinitC(int32_t merge_type, const char *in_table, const char *in_dir,
                const char *in_owner, const char *join_table, const char *join_dir,
                const char *join_owner, const char *out_table, const char *out_dir,
                const char *out_owner, const char *relate_item, const char *start_item) {
  return qxf::twin::result(-1, &joinit_, merge_type, in_table, in_dir, in_owner, join_table,
                           join_dir, join_owner, out_table, out_dir, out_owner, relate_item,
                           start_item, qxf::twin::out);
}

// By hand: the list of names is checked and packed into fields first.
int32_t pullitC(const char *in_table, const char *in_dir, const char *in_owner,
                const char *out_table, const char *out_dir, const char *out_owner, int32_t count,
                const char *const *names) {
  return qxf::entry(int32_t{-1}, [&] {
    std::vector<char> fields;
    if (!twin_names(names, count, "pullitC: The number of items must be less than 100", fields))
      return int32_t{-1};
    using qxf::twin::Text;
    const Text it(in_table), id(in_dir), io(in_owner), ot(out_table), od(out_dir), oo(out_owner);
    int32_t status = 0;
    pullit_(it.data, id.data, io.data, ot.data, od.data, oo.data, &count, fields.data(), &status,
            it.size, id.size, io.size, ot.size, od.size, oo.size, kTwinNameLen);
    return status;
  });
}
