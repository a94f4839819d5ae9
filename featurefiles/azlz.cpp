// The AZ and LZ word-record families: one shape for both, each exported
// routine of either family a thin entry onto it (see azlz.hpp for what the
// families are and the state they keep).
//
// Fixed values: file codes AZ 65 and LZ 66 (their alternate copies 10065
// and 10066), which are also the stored type codes of the files created;
// IOTYPE, KEEP, KFILE and KOPT accept only 1 and 2.  The copy sizes its
// record from each stored record, so a record of any length copies whole.
#include "featurefiles/azlz.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxbase/vfile.h"
#include "qxfeat/featurefiles.h"

namespace qxf::azlz {

// Only KFILE 1 and 2 reach the model's file codes; the records are of
// variable length.  The tags are not set as routine tags: the messages name
// their routines inside the text.
const ff::Family kAz{.name = "AZ",
                     .base_code = 65,
                     .has_variant5 = false,
                     .has_variant6 = false,
                     .create_paths_from_3 = false,
                     .fixed_words_single = 0,
                     .fixed_words_double = 0,
                     .open_tag = "AZOPN",
                     .create_tag = "AZCRE"};
const ff::Family kLz{.name = "LZ",
                     .base_code = 66,
                     .has_variant5 = false,
                     .has_variant6 = false,
                     .create_paths_from_3 = false,
                     .fixed_words_single = 0,
                     .fixed_words_double = 0,
                     .open_tag = "LZOPN",
                     .create_tag = "LZCRE"};

namespace {

using ff::kKeepNew;
using ff::kMessageNumber;
using ff::kReadOnly;

// "(AZOPN)": the routine named inside a message's text.
std::string routine(const ff::Family &family, std::string_view operation) {
  return "(" + std::string(family.name) + std::string(operation) + ")";
}

// IOTYPE, KEEP, KFILE and KOPT take 1 or 2; anything else stops the call
// with "Bad <what> parameter <value> (<routine>)".
void require_one_or_two(const ff::Family &family, std::string_view what, std::string_view operation,
                        const int32_t *value) {
  if (*value == 1 || *value == 2) return;
  const std::string text =
      "Bad " + std::string(what) + " parameter %1% " + routine(family, operation);
  mesint_(value);
  ff::fatal_text(text);
}

// The caller's words in the file's byte order for the length of a write,
// and back in native order afterwards, also when the write is fatal.
class InFileOrder {
 public:
  InFileOrder(int32_t *words, int32_t count, int32_t channel)
      : words_(words), count_(count), channel_(channel) {
    ff::int_to_file(words_, count_, channel_);
  }
  ~InFileOrder() { ff::int_to_native(words_, count_, channel_); }
  InFileOrder(const InFileOrder &) = delete;
  InFileOrder &operator=(const InFileOrder &) = delete;

 private:
  int32_t *words_;
  int32_t count_;
  int32_t channel_;
};

}  // namespace

void open(const ff::Family &family, int32_t *channel, ff::Name cover, const int32_t *iotype,
          const int32_t *kfile, int32_t *status) {
  require_one_or_two(family, "IOTYPE", "OPN", iotype);
  require_one_or_two(family, "KFILE", "OPN", kfile);
  const auto path = ff::file_path(cover, ff::open_code(family, *kfile));
  int32_t stored_type = 0;  // not looked at
  int32_t second = 0;       // not used
  vopen_(channel, path.data(), &stored_type, iotype, &ff::kVfileConstant, &second, status,
         path.size());
}

void create(const ff::Family &family, int32_t *channel, ff::Name cover, const int32_t *keep,
            const int32_t *kfile, int32_t *status) {
  require_one_or_two(family, "KEEP", "CRE", keep);
  require_one_or_two(family, "KFILE", "CRE", kfile);
  const int32_t code = ff::open_code(family, *kfile);  // also the stored type code
  const auto path = ff::file_path(cover, code);
  const int32_t variable_length = 0;
  vcreat_(channel, path.data(), &code, &ff::kVfileConstant, keep, &ff::kVfileConstant,
          &variable_length, status, path.size());
}

void read_next(const int32_t *channel, int32_t *record, int32_t *words, int32_t *count,
               int32_t *status) {
  vread_(channel, record, words, count, status);
  if (*status == 0) ff::int_to_native(words, *count, *channel);
}

void read_number(const int32_t *channel, const int32_t *record, int32_t *words, int32_t *count,
                 int32_t *status) {
  vreadr_(channel, record, words, count, status);
  if (*status == 0) ff::int_to_native(words, *count, *channel);
}

void append(const int32_t *channel, int32_t *record, int32_t *words, const int32_t *count) {
  const InFileOrder converted(words, *count, *channel);
  vwrite_(channel, record, words, count);
}

void rewrite(const int32_t *channel, const int32_t *record, int32_t *words, const int32_t *count) {
  const InFileOrder converted(words, *count, *channel);
  vwritr_(channel, record, words, count);
}

void delete_file(const ff::Family &family, ff::Name cover, const int32_t *kfile, int32_t *status) {
  require_one_or_two(family, "KFILE", "DEL", kfile);
  ff::delete_file(family, cover, kfile, status);
}

void rename_file(const ff::Family &family, ff::Name cover, const int32_t *kopt, int32_t *status) {
  require_one_or_two(family, "KOPT", "REN", kopt);
  ff::rename_file(family, cover, kopt, status);
}

namespace {

// Every record of the open source channel appended to the open target (the
// loop of copy_file): 0 at the end of the source, kCopyReadFailed after a
// record that could not be read (reported); the warning when none was copied.
int32_t copy_records(const ff::Family &family, ff::Name from, int32_t source, int32_t target) {
  std::vector<int32_t> record;
  int32_t copied = 0;
  int32_t result = 0;
  for (;;) {
    int32_t number = 0;
    int32_t length = 0;
    int32_t st = ff::start_next(source, &number, &length);
    if (st == ff::kEndOfFile) break;
    if (st == 0 && length > 0) {
      record.resize(std::max<std::size_t>(record.size(), static_cast<std::size_t>(length)));
      st = ff::read_words(source, 1, length, record.data());
    }
    if (st != 0) {
      // A record that cannot be read would make the copy short: the copy
      // says so and fails instead of reporting success.
      const int32_t flag = 0;
      const std::string_view name = qxb::trim_field(from.text, from.length);
      meschr_(name.data(), &flag, name.size());
      const std::string text = "Unable to read the " + std::string(family.name) +
                               " file of %1%; the copy is incomplete " + routine(family, "CPY") +
                               ".";
      nonftl_(text.data(), &kMessageNumber, text.size());
      result = ff::kCopyReadFailed;
      break;
    }
    ff::int_to_native(record.data(), length, source);
    ++copied;
    int32_t written = 0;
    append(&target, &written, record.data(), &length);
  }
  if (copied == 0) {
    const std::string text = "*WARNING* %1% records copied " + routine(family, "CPY") + ".";
    mesint_(&copied);
    nonftl_(text.data(), &kMessageNumber, text.size());
  }
  return result;
}

}  // namespace

void copy_file(const ff::Family &family, ff::Name from, ff::Name to, int32_t *status) {
  auto open_source = [&](int32_t *source) {
    int32_t st = 0;
    open(family, source, from, &kReadOnly, &ff::kKfileOwn, &st);
    return st;
  };
  auto create_target = [&](int32_t *target) {
    int32_t st = 0;
    create(family, target, to, &kKeepNew, &ff::kKfileOwn, &st);
    return st;
  };
  auto records = [&](int32_t source, int32_t target) {
    return copy_records(family, from, source, target);
  };
  ff::copy_through(open_source, create_target, &vclose_, records, status);
}

}  // namespace qxf::azlz

// ---- the exported routines of both families ----------------------------------
//
// One definition of the shape, written out for AZ (file code 65) and LZ
// (file code 66).
#define QXF_WORD_RECORD_FAMILY(xx, family)                                                        \
  void xx##opn_(int32_t *channel, const char *cover, const int32_t *iotype, const int32_t *kfile, \
                int32_t *status, size_t cover_len) {                                              \
    qxf::entry([&] {                                                                              \
      qxf::azlz::open(family, channel, {cover, cover_len}, iotype, kfile, status);                \
    });                                                                                           \
  }                                                                                               \
  void xx##cre_(int32_t *channel, const char *cover, const int32_t *keep, const int32_t *kfile,   \
                int32_t *status, size_t cover_len) {                                              \
    qxf::entry([&] {                                                                              \
      qxf::azlz::create(family, channel, {cover, cover_len}, keep, kfile, status);                \
    });                                                                                           \
  }                                                                                               \
  void xx##cls_(const int32_t *channel) {                                                         \
    qxf::entry([&] { vclose_(channel); });                                                        \
  }                                                                                               \
  void xx##rd_(const int32_t *channel, int32_t *record, int32_t *words, int32_t *count,           \
               int32_t *status) {                                                                 \
    qxf::entry([&] { qxf::azlz::read_next(channel, record, words, count, status); });             \
  }                                                                                               \
  void xx##rdr_(const int32_t *channel, const int32_t *record, int32_t *words, int32_t *count,    \
                int32_t *status) {                                                                \
    qxf::entry([&] { qxf::azlz::read_number(channel, record, words, count, status); });           \
  }                                                                                               \
  void xx##wt_(const int32_t *channel, int32_t *record, int32_t *words, const int32_t *count) {   \
    qxf::entry([&] { qxf::azlz::append(channel, record, words, count); });                        \
  }                                                                                               \
  void xx##wtr_(const int32_t *channel, const int32_t *record, int32_t *words,                    \
                const int32_t *count) {                                                           \
    qxf::entry([&] { qxf::azlz::rewrite(channel, record, words, count); });                       \
  }                                                                                               \
  void xx##dlr_(const int32_t *channel, const int32_t *record, int32_t *status) {                 \
    qxf::entry([&] { vdelr_(channel, record, status); });                                         \
  }                                                                                               \
  void xx##rec_(const int32_t *channel, int32_t *count) {                                         \
    qxf::entry([&] { vnrec_(channel, count); });                                                  \
  }                                                                                               \
  void xx##siz_(const int32_t *channel, int32_t *size) {                                          \
    qxf::entry([&] { vsize_(channel, size); });                                                   \
  }                                                                                               \
  void xx##nxt_(const int32_t *channel, int32_t *record) {                                        \
    qxf::entry([&] { vnext_(channel, record); });                                                 \
  }                                                                                               \
  void xx##rew_(const int32_t *channel) {                                                         \
    qxf::entry([&] { vrewnd_(channel); });                                                        \
  }                                                                                               \
  void xx##fsh_(const int32_t *channel) {                                                         \
    qxf::entry([&] { vflush_(channel); });                                                        \
  }                                                                                               \
  void xx##exi_(const char *cover, int32_t *exists, size_t cover_len) {                           \
    qxf::entry([&] { qxf::ff::file_exists(family, {cover, cover_len}, exists); });                \
  }                                                                                               \
  void xx##del_(const char *cover, const int32_t *kfile, int32_t *status, size_t cover_len) {     \
    qxf::entry([&] { qxf::azlz::delete_file(family, {cover, cover_len}, kfile, status); });       \
  }                                                                                               \
  void xx##ren_(const char *cover, const int32_t *kopt, int32_t *status, size_t cover_len) {      \
    qxf::entry([&] { qxf::azlz::rename_file(family, {cover, cover_len}, kopt, status); });        \
  }                                                                                               \
  void xx##cpy_(const char *from, const char *to, int32_t *status, size_t from_len,               \
                size_t to_len) {                                                                  \
    qxf::entry([&] { qxf::azlz::copy_file(family, {from, from_len}, {to, to_len}, status); });    \
  }

QXF_WORD_RECORD_FAMILY(az, qxf::azlz::kAz)
QXF_WORD_RECORD_FAMILY(lz, qxf::azlz::kLz)

#undef QXF_WORD_RECORD_FAMILY
