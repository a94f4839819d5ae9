// The annotation routines that act on whole subclass files: existence,
// copy, rename and delete, where the subclass "*" means every annotation
// subclass of the coverage.
//
// "*" is answered through the model's coverage enumeration (SubclassScan of
// featurefiles/model.hpp, feature class type 6), which lists the annotation
// subclasses of a coverage one entry at a time; a coverage that cannot be
// listed is reported as one that cannot be opened for scanning.
//
// No state of its own; a copy goes through the family's public routines
// (annopn_, anncre_, annrec_, annrdr_, annwt_, anncls_) so that a provider
// of their slots sees it.
#include <cstdint>
#include <string_view>

#include "featurefiles/ann.hpp"
#include "featurefiles/model.hpp"
#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/vfile.h"
#include "qxfeat/featurefiles.h"

namespace qxf::ff::ann {
namespace {

constexpr int32_t kNoEntry = -2;  // qxbase: a record number without an entry

// Copies one subclass file record by record through the public routines.
int32_t copy_one(Name from, Name from_sub, Name to, Name to_sub) {
  auto open = [&](int32_t *source) {
    int32_t st = 0;
    annopn_(source, from.text, from_sub.text, &kReadOnly, &kKfileOwn, &st, from.length,
            from_sub.length);
    return st;
  };
  auto create = [&](int32_t *target) {
    int32_t st = 0;
    anncre_(target, to.text, to_sub.text, &kKeepNew, &kKfileOwn, &st, to.length, to_sub.length);
    return st;
  };
  auto records = [&](int32_t source, int32_t target) {
    int32_t count = 0;
    annrec_(&source, &count);
    Record record{};
    int32_t st = 0;
    for (int32_t i = 1; i <= count; ++i) {
      annrdr_(&source, &i, &record, &st);
      if (st == kNoEntry) continue;  // a deleted record: nothing to copy
      if (st != 0) return kCopyReadFailed;
      int32_t written = 0;
      annwt_(&target, &written, &record);
    }
    return int32_t{0};
  };
  int32_t result = 0;
  copy_through(open, create, &anncls_, records, &result);
  return result;
}

}  // namespace
}  // namespace qxf::ff::ann

using namespace qxf::ff;
using namespace qxf::ff::ann;

extern "C" void annexi2_(const char *cover, const char *subclass, int32_t *exists, size_t cover_len,
                         size_t subclass_len) {
  qxf::entry([&] {
    const Name c = name(cover, cover_len);
    const Name s = name(subclass, subclass_len);
    if (!every_subclass(s)) {
      const Path path = subclass_path(c, s, kAnnCode);
      vexist_(path.data(), exists, path.size());
      return;
    }
    *exists = qxb::logical(has_subclass(c, kAnnotationClass));
  });
}

extern "C" void anncpy_(const char *from_cover, const char *from_subclass, const char *to_cover,
                        const char *to_subclass, int32_t *status, size_t from_cover_len,
                        size_t from_subclass_len, size_t to_cover_len, size_t to_subclass_len) {
  qxf::entry([&] {
    *status = copy_subclasses(kAnnotationClass, name(from_cover, from_cover_len),
                              name(from_subclass, from_subclass_len), name(to_cover, to_cover_len),
                              name(to_subclass, to_subclass_len), &copy_one);
  });
}

extern "C" void annren_(const char *cover, const char *subclass, const int32_t *kopt,
                        int32_t *status, size_t cover_len, size_t subclass_len) {
  qxf::entry([&] {
    const Name c = name(cover, cover_len);
    const Name s = name(subclass, subclass_len);
    const bool to_own = *kopt == kKoptAlternateToOwn;
    const Path from = subclass_path(c, s, to_own ? kAnnAlternate : kAnnCode);
    const Path to = subclass_path(c, s, to_own ? kAnnCode : kAnnAlternate);
    vrenam_(from.data(), to.data(), status, from.size(), to.size());
  });
}

extern "C" void anndel_(const char *cover, const char *subclass, const int32_t *kfile,
                        int32_t *status, size_t cover_len, size_t subclass_len) {
  qxf::entry([&] {
    const Name c = name(cover, cover_len);
    const Name s = name(subclass, subclass_len);
    const int32_t code = delete_code(*kfile);
    auto remove = [&](Name sub) {
      const Path path = subclass_path(c, sub, code);
      int32_t st = 0;
      vdelet_(path.data(), &st, path.size());
      return st;
    };
    if (!every_subclass(s)) {
      *status = remove(s);
      return;
    }
    *status = for_each_subclass(c, kAnnotationClass, "Cannot open %1% for scanning", remove);
  });
}
