// GRP subclass files: their existence, their copy when a coverage is copied
// and their rewrite in place when a coverage gets a new name, with every
// reference to the coverage that was copied or moved re-pointed to its new
// name.
//
// A GRP file is a variable-record file of stored type code 94 whose records
// are 160 words of text: five blank-padded fields of 128 characters (the
// path of a coverage stored with "/", a field carried unchanged, three item
// names).  The host writes and reads them; the library only re-points field
// 1 and the identifier items of fields 3 to 5 (doc/subclass_files.md).
//
// Limits: a record is exactly 160 words, so a file whose fixed record
// length is anything else is not opened: it could not be read into a
// record buffer of that size.  A re-pointed path that does not fit field 1
// is not stored cut: the record stays as it was, with a warning.
//
// No state; "*" goes through the model's coverage enumeration.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "featurefiles/grp.hpp"
#include "featurefiles/model.hpp"
#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/vfile.h"
#include "qxfeat/featurefiles.h"

namespace qxf::ff::grp {
namespace {

constexpr int32_t kGrpCode = 94;           // file code and stored type code
constexpr int32_t kRecordWords = 160;      // words of one record
constexpr std::size_t kFieldWidth = 128;   // characters of one field
constexpr std::size_t kFields = 5;         // fields of one record
constexpr std::size_t kWorkField = 1024;   // work field of the path routines: never cuts a path
constexpr int32_t kOpenRead = 1;           // vopen_ access of the copy's source
constexpr int32_t kOpenWrite = 2;          // vopen_ access of the rewrite
constexpr int32_t kReplace = 1;            // vcreat_ keep: replace a file of the name
constexpr int32_t kNoRecordLeft = -1;      // vread_: the end of the file
constexpr int32_t kRefused = -1;           // a subclass that cannot name a file
constexpr std::size_t kFirstItemField = 2;  // fields 3 to 5 (from 0) hold item names

static_assert(kFields * kFieldWidth == 4 * std::size_t(kRecordWords));

using GrpRecord = std::array<char, kFields * kFieldWidth>;

std::string_view field_of(const GrpRecord &r, std::size_t i) {
  return qxb::trim_field(r.data() + i * kFieldWidth, kFieldWidth);
}

// The result of a qxbase path routine of one text argument, without
// trailing blanks.
template <class Routine>
std::string path_part(Routine routine, std::string_view text) {
  std::array<char, kWorkField> out;
  routine(text.data(), out.data(), text.size(), out.size());
  return std::string(qxb::trim_field(out.data(), out.size()));
}

std::string joined(std::string_view dir, std::string_view file) {
  std::array<char, kWorkField> out;
  ejoin_(dir.data(), file.data(), out.data(), dir.size(), file.size(), out.size());
  return std::string(qxb::trim_field(out.data(), out.size()));
}

// The names a re-pointing compares with and writes, from the source cover
// S and the target cover T.
struct Repoint {
  std::string source_dir, source_name, target_dir, target_name;
  std::string source_id, source_dash, target_id, target_dash;  // name + "#", name + "-ID"

  Repoint(Name source, Name target)
      : source_dir(path_part(&edir_, qxb::trim_field(source.text, source.length))),
        source_name(path_part(&efile_, qxb::trim_field(source.text, source.length))),
        target_dir(path_part(&edir_, qxb::trim_field(target.text, target.length))),
        target_name(path_part(&efile_, qxb::trim_field(target.text, target.length))),
        source_id(source_name + "#"),
        source_dash(source_name + "-ID"),
        target_id(target_name + "#"),
        target_dash(target_name + "-ID") {}

  // Re-points one record in place; field 1 always comes out in the stored
  // separators.  A field that would not fit leaves the rest of the record
  // as it was, with a warning.
  void apply(GrpRecord &record) const {
    const std::string path = path_part(&unix2win_, field_of(record, 0));
    const std::string dir = path_part(&edir_, path);
    std::array<std::string, kFields> items;
    for (std::size_t i = kFirstItemField; i < kFields; ++i) items[i] = field_of(record, i);
    std::string moved = path;
    auto changed = items;
    // A blank field 1 names no coverage: it is not a bare name to be given
    // the source's workspace.
    if (!path.empty() && (dir.empty() || dir == source_dir)) {
      const std::string file = path_part(&efile_, path);
      if (file == source_name) {
        moved = joined(target_dir, target_name);
        for (std::size_t i = kFirstItemField; i < kFields; ++i)
          if (changed[i] == source_id) changed[i] = target_id;
        for (std::size_t i = kFirstItemField; i < kFields; ++i)
          if (changed[i] == source_dash) changed[i] = target_dash;
      } else if (dir.empty()) {
        moved = joined(source_dir, file);
      }
    }
    std::string stored = path_part(&win2unix_, moved);
    const bool fits = stored.size() <= kFieldWidth &&
                      std::all_of(changed.begin(), changed.end(),
                                  [](const std::string &f) { return f.size() <= kFieldWidth; });
    if (!fits) {
      warn_long(field_of(record, 0));
      stored = path_part(&win2unix_, path);
      changed = items;
    }
    qxb::put_field(record.data(), kFieldWidth, stored);
    for (std::size_t i = kFirstItemField; i < kFields; ++i)
      qxb::put_field(record.data() + i * kFieldWidth, kFieldWidth, changed[i]);
  }

 private:
  static void warn_long(std::string_view path) {
    const int32_t flag = 0;
    meschr_(path.data(), &flag, path.size());
    const std::string_view text = "Cannot re-point %1%: the path is longer than 128 characters";
    warn_(text.data(), &kMessageNumber, text.size());
  }
};

// Opens a GRP file of a cover and subclass: kRefused for a subclass that
// cannot name a file or a file whose fixed record length is not a record's;
// else vopen_'s status.
int32_t open_grp(int32_t *channel, Name cover, Name subclass, int32_t access) {
  if (!usable_subclass(subclass)) return kRefused;
  const Path path = subclass_path(cover, subclass, kGrpCode);
  int32_t type = 0;
  int32_t second = 0;
  int32_t status = 0;
  vopen_(channel, path.data(), &type, &access, &kVfileConstant, &second, &status, path.size());
  if (status != 0) return status;
  int32_t fixed = 0;
  vfixed_(channel, &fixed);
  if (fixed == kRecordWords) return 0;
  vclose_(channel);
  return kRefused;
}

int32_t create_grp(int32_t *channel, Name cover, Name subclass) {
  if (!usable_subclass(subclass)) return kRefused;
  const Path path = subclass_path(cover, subclass, kGrpCode);
  int32_t status = 0;
  vcreat_(channel, path.data(), &kGrpCode, &kVfileConstant, &kReplace, &kVfileConstant,
          &kRecordWords, &status, path.size());
  return status;
}

// grpcpy2_: one file through the model's copy frame.
int32_t copy_one(Name from, Name from_sub, Name to, Name to_sub) {
  const Repoint repoint(from, to);
  int32_t result = 0;
  copy_through([&](int32_t *source) { return open_grp(source, from, from_sub, kOpenRead); },
               [&](int32_t *target) { return create_grp(target, to, to_sub); },
               [](int32_t *channel) { vclose_(channel); },
               [&](int32_t source, int32_t target) {
                 GrpRecord record;
                 for (;;) {
                   int32_t number = 0;
                   int32_t length = 0;
                   int32_t st = 0;
                   vread_(&source, &number, record.data(), &length, &st);
                   if (st == kNoRecordLeft) return int32_t{0};
                   if (st != 0) {
                     report_incomplete_copy("GRPCPY2", "GRP", from);
                     return kCopyReadFailed;
                   }
                   if (length != kRecordWords) continue;  // an empty entry: no record
                   repoint.apply(record);
                   vwrite_(&target, &number, record.data(), &kRecordWords);
                 }
               },
               &result);
  return result;
}

// grprnm2_: every record of the file of the subclass in the coverage at
// `location` read, re-pointed from the old cover to the new one and written
// back.  The rename of a coverage finds the file under the new cover; the
// coverage copy re-points the files of the coverage it builds under a work
// name before the coverage takes its own.
int32_t rewrite_one(Name old_cover, Name new_cover, Name location, Name new_sub) {
  int32_t channel = 0;
  if (open_grp(&channel, location, new_sub, kOpenWrite) != 0) return kRefused;
  const Repoint repoint(old_cover, new_cover);
  int32_t count = 0;
  vnrec_(&channel, &count);
  GrpRecord record;
  for (int32_t r = 1; r <= count; ++r) {
    int32_t length = 0;
    int32_t st = 0;
    vreadr_(&channel, &r, record.data(), &length, &st);
    if (st != 0 || length != kRecordWords) continue;  // no record of that number
    repoint.apply(record);
    vwritr_(&channel, &r, record.data(), &kRecordWords);
  }
  vclose_(&channel);
  return 0;
}

}  // namespace

int32_t repoint_at(std::string_view location, std::string_view old_cover,
                   std::string_view new_cover) {
  const Name at{location.data(), location.size()}, old_c{old_cover.data(), old_cover.size()},
      new_c{new_cover.data(), new_cover.size()};
  return for_each_subclass(at, kGroupClass, "Cannot open %1% for copying",
                           [&](Name sub) { return rewrite_one(old_c, new_c, at, sub); });
}

}  // namespace qxf::ff::grp

using namespace qxf::ff;
using namespace qxf::ff::grp;

// ---- the routines (contracts: qxfeat/featurefiles.h) ------------------------------

extern "C" void grpexi_(const char *cover, const char *subclass, int32_t *exists, size_t cover_len,
                        size_t subclass_len) {
  qxf::entry([&] {
    const Name c = name(cover, cover_len);
    const Name s = name(subclass, subclass_len);
    *exists = 0;
    if (every_subclass(s)) {
      *exists = qxb::logical(has_subclass(c, kGroupClass));
      return;
    }
    if (!usable_subclass(s)) return;
    const Path path = subclass_path(c, s, kGrpCode);
    vexist_(path.data(), exists, path.size());
  });
}

extern "C" void grpcpy2_(const char *from_cover, const char *from_subclass, const char *to_cover,
                         const char *to_subclass, int32_t *status, size_t from_cover_len,
                         size_t from_subclass_len, size_t to_cover_len, size_t to_subclass_len) {
  qxf::entry([&] {
    *status = copy_one(name(from_cover, from_cover_len), name(from_subclass, from_subclass_len),
                       name(to_cover, to_cover_len), name(to_subclass, to_subclass_len));
  });
}

extern "C" void grpcpy_(const char *from_cover, const char *from_subclass, const char *to_cover,
                        const char *to_subclass, int32_t *status, size_t from_cover_len,
                        size_t from_subclass_len, size_t to_cover_len, size_t to_subclass_len) {
  qxf::entry([&] {
    *status = copy_subclasses(kGroupClass, name(from_cover, from_cover_len),
                              name(from_subclass, from_subclass_len), name(to_cover, to_cover_len),
                              name(to_subclass, to_subclass_len), &copy_one);
  });
}

// grprnm2_: the old subclass names no file, but it is a subclass name all
// the same and is refused like the new one.
extern "C" void grprnm2_(const char *old_cover, const char *old_subclass, const char *new_cover,
                         const char *new_subclass, int32_t *status, size_t old_cover_len,
                         size_t old_subclass_len, size_t new_cover_len, size_t new_subclass_len) {
  qxf::entry([&] {
    if (!usable_subclass(name(old_subclass, old_subclass_len))) {
      *status = kRefused;
      return;
    }
    const Name new_c = name(new_cover, new_cover_len);
    *status = rewrite_one(name(old_cover, old_cover_len), new_c, new_c,
                          name(new_subclass, new_subclass_len));
  });
}

extern "C" void grprnm_(const char *old_cover, const char *old_subclass, const char *new_cover,
                        const char *new_subclass, int32_t *status, size_t old_cover_len,
                        size_t old_subclass_len, size_t new_cover_len, size_t new_subclass_len) {
  qxf::entry([&] {
    const Name old_c = name(old_cover, old_cover_len);
    const Name old_s = name(old_subclass, old_subclass_len);
    const Name new_c = name(new_cover, new_cover_len);
    if (!every_subclass(old_s)) {
      grprnm2_(old_cover, old_subclass, new_cover, new_subclass, status, old_cover_len,
               old_subclass_len, new_cover_len, new_subclass_len);
      return;
    }
    *status = for_each_subclass(new_c, kGroupClass, "Cannot open %1% for copying",
                                [&](Name sub) { return rewrite_one(old_c, new_c, new_c, sub); });
  });
}
