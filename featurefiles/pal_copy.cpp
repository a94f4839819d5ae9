// What is built on the PAL family's routines: whole PAL records of any
// length moved to and from memory lists of qxbase (palrdx_, palwtx_), the
// copies of a coverage's PAL and PFF files, and the copy between coverage
// and region PAL files, which turns a coverage's polygons into the regions
// of a region subclass.
//
// State: none of its own.  Every routine reads and writes through PALREC
// (featurefiles/palrec.hpp) block by block with the public PAL routines, so
// that a provider of the PAL slots sees every access; only the memory
// lists, which the caller owns (the region copy makes and releases its own),
// hold a whole record.  A memory list holds one triple (3 words) per item, item k being
// triple k of the record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "featurefiles/family_twins.hpp"
#include "featurefiles/model.hpp"
#include "featurefiles/pal.hpp"
#include "featurefiles/palrec.hpp"
#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/memory.h"
#include "qxbase/messages.h"
#include "qxfeat/featurefiles.h"

namespace qxf::ff::pal {
namespace {

constexpr int32_t kNextRecord = 1;  // mode of palrdx_ and palwtx_: read next / append
constexpr std::size_t kBoxBytes = sizeof PALREC.box;

bool blank(const char *text, std::size_t length) {
  return qxb::trim_field(text, length).empty();
}

// The slot of PALREC that holds triple k (from 1) once its block is read.
int32_t *slot_of(int32_t k) {
  return PALREC.triples[(k - 1) % kBlockTriples];
}

// Reads the rest of a long record in PALREC after its first block: the
// blocks at 10,001, 20,001, ... up to its count.  The status of the first
// block read that fails, else 0.
int32_t read_further_blocks(int32_t source) {
  const int32_t n = PALREC.count;
  for (int64_t b = kBlockTriples + 1; b <= n; b += kBlockTriples) {
    const int32_t first = static_cast<int32_t>(b);
    int32_t st = 0;
    palrdm_(&source, &first, &PALREC, &st);
    if (st != 0) return st;
  }
  return 0;
}

// Turns the triples of one coverage polygon (items 1..n of the list) into
// those of a region, in place: every third word is cleared, and a
// separator whose island's first triple carries the polygon's own position
// r in its third word is dropped with that triple.  A separator that is the
// last triple is dropped.  Returns the new count, or the failing memget_'s
// status through st.
int32_t regions_of(int32_t list, int32_t n, int32_t r, int32_t *st) {
  int32_t out = 0;
  for (int32_t k = 1; k <= n; ++k) {
    int32_t triple[kTripleWords];
    memget_(&list, &k, triple, st);
    if (*st != 0) return out;
    if (triple[0] != 0) {
      triple[2] = 0;
      ++out;
      memput_(&list, &out, triple);
      continue;
    }
    if (k == n) break;  // a separator with nothing after it
    ++k;
    memget_(&list, &k, triple, st);
    if (*st != 0) return out;
    if (triple[2] == r) continue;
    const int32_t separator[kTripleWords] = {0, 0, 0};
    ++out;
    memput_(&list, &out, separator);
    triple[2] = 0;
    ++out;
    memput_(&list, &out, triple);
  }
  return out;
}

// The region conversion: each further record of the coverage PAL source
// read whole into a memory list, converted, and appended to the target.
// 0 at the end of the source; a failing memory-list call's status; -3
// after a read that failed before the end (reported).
int32_t convert_to_regions(int32_t source, int32_t target, Name from) {
  constexpr int32_t kItemWords = kTripleWords;
  int32_t list = 0;
  int32_t st = 0;
  memcre_(&list, &kItemWords, &st);
  if (st != 0) return st;
  int32_t result = 0;
  for (int32_t r = 2;; ++r) {  // r: the record's position in the source
    int32_t number = 0;
    int32_t n = 0;
    double box[4];
    palrdx_(&source, &kNextRecord, &number, box, &n, &list, &st);
    if (st == kEndOfFile) break;
    if (st != 0) {
      report_incomplete_copy("PALCPY2", "PAL", from);
      result = kCopyReadFailed;
      break;
    }
    const int32_t count = regions_of(list, n, r, &st);
    if (st != 0) {
      result = st;
      break;
    }
    int32_t written = 0;
    palwtx_(&target, &kNextRecord, &written, box, &count, &list);
  }
  memdel_(&list);
  return result;
}

}  // namespace

int32_t copy_records(int32_t source, int32_t target, const char *tag, std::string_view what,
                     Name from) {
  for (;;) {
    int32_t number = 0;
    int32_t st = 0;
    palrd_(&source, &number, &PALREC, &st);
    if (st == kEndOfFile) return 0;
    if (st != 0) {
      report_incomplete_copy(tag, what, from);
      return kCopyReadFailed;
    }
    int32_t written = 0;
    palwt_(&target, &written, &PALREC);
    const int32_t n = PALREC.count;
    for (int64_t b = kBlockTriples + 1; b <= n; b += kBlockTriples) {
      const int32_t first = static_cast<int32_t>(b);
      palrdm_(&source, &first, &PALREC, &st);
      if (st != 0) {
        report_incomplete_copy(tag, what, from);
        return kCopyReadFailed;
      }
      palwtm_(&target, &first, &PALREC);
    }
  }
}

void copy_coverage_file(int32_t kfile, const char *tag, std::string_view what, Name from, Name to,
                        int32_t *status) {
  auto open = [&](int32_t *source) {
    int32_t st = 0;
    palopn_(source, from.text, &kReadOnly, &kfile, &st, from.length);
    return st;
  };
  auto create = [&](int32_t *target) {
    int32_t st = 0;
    palcre_(target, to.text, &kKeepNew, &kfile, &st, to.length);
    return st;
  };
  auto records = [&](int32_t source, int32_t target) {
    return copy_records(source, target, tag, what, from);
  };
  copy_through(open, create, &palcls_, records, status);
}

}  // namespace qxf::ff::pal

using namespace qxf::ff;
using namespace qxf::ff::pal;

extern "C" void palrdx_(const int32_t *handle, const int32_t *mode, int32_t *recno, double *box,
                        int32_t *count, const int32_t *list, int32_t *status) {
  qxf::entry([&] {
    if (*handle < 1 || *list < 1) return;
    int32_t st = 0;
    if (*mode == kNextRecord) {
      palrd_(handle, recno, &PALREC, &st);
    } else {
      palrdr_(handle, recno, &PALREC, &st);
    }
    if (st != 0) {
      *status = st;
      return;
    }
    const int32_t n = PALREC.count;
    *count = n;
    std::memcpy(box, PALREC.box, kBoxBytes);
    for (int32_t k = 1; k <= n; ++k) {
      if (k > kBlockTriples && (k - 1) % kBlockTriples == 0) {
        palrdm_(handle, &k, &PALREC, &st);
        if (st != 0) fatal_text("Error getting PAL information (PALRDX)");
      }
      memput_(list, &k, slot_of(k));
    }
    *status = 0;
  });
}

extern "C" void palwtx_(const int32_t *handle, const int32_t *mode, int32_t *recno,
                        const double *box, const int32_t *count, const int32_t *list) {
  qxf::entry([&] {
    if (*handle < 1 || *list < 1) return;
    const int32_t n = *count;
    PALREC.count = n;
    std::memcpy(PALREC.box, box, kBoxBytes);
    int32_t st = 0;
    auto fetch = [&](int32_t k) {
      memget_(list, &k, slot_of(k), &st);
      if (st != 0) fatal_text("Error getting PAL information (PALWTX)");
    };
    const int32_t first_block = std::min(n, kBlockTriples);
    for (int32_t k = 1; k <= first_block; ++k) fetch(k);
    if (*mode == kNextRecord) {
      palwt_(handle, recno, &PALREC);
    } else {
      palwtr_(handle, recno, &PALREC);
    }
    for (int32_t k = kBlockTriples + 1; k <= n; ++k) {
      fetch(k);
      const int32_t s = (k - 1) % kBlockTriples + 1;
      if (s == kBlockTriples || k == n) {
        const int32_t b = k - s + 1;
        palwtm_(handle, &b, &PALREC);
      }
    }
  });
}

extern "C" void palcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                        size_t to_len) {
  qxf::entry([&] {
    copy_coverage_file(kKfileOwn, "PALCPY", "PAL", {from, from_len}, {to, to_len}, status);
  });
}

extern "C" void palcpy2_(const char *from, const char *from_subclass, const char *to,
                         const char *to_subclass, int32_t *status, size_t from_len,
                         size_t from_subclass_len, size_t to_len, size_t to_subclass_len) {
  qxf::entry([&] {
    const bool from_coverage = blank(from_subclass, from_subclass_len);
    const bool to_coverage = blank(to_subclass, to_subclass_len);
    const bool converting = from_coverage && !to_coverage;
    int32_t source = 0;
    int32_t st = 0;
    if (from_coverage) {
      palopn_(&source, from, &kReadOnly, &kKfileOwn, &st, from_len);
    } else {
      palopn3_(&source, from, from_subclass, &kReadOnly, &st, from_len, from_subclass_len);
    }
    if (st != 0) {
      *status = kCopyNoSource;
      return;
    }
    if (converting) {
      int32_t number = 0;
      palrd_(&source, &number, &PALREC, &st);
      if (st == 0) st = read_further_blocks(source);
      if (st != 0) {
        *status = kCopyNoSource;
        palcls_(&source);
        return;
      }
    }
    int32_t target = 0;
    if (to_coverage) {
      palcre_(&target, to, &kKeepNew, &kKfileOwn, &st, to_len);
    } else {
      palcre3_(&target, to, to_subclass, &kKeepNew, &st, to_len, to_subclass_len);
    }
    if (st != 0) {
      *status = kCopyNoTarget;
      palcls_(&source);
      return;
    }
    const Name from_name{from, from_len};
    *status = converting ? convert_to_regions(source, target, from_name)
                         : copy_records(source, target, "PALCPY2", "PAL", from_name);
    palcls_(&source);
    palcls_(&target);
  });
}

extern "C" int32_t palcpyC(const char *from, const char *to) {
  return qxf::entry(int32_t{-1}, [&] { return twins::copy(&palcpy_, from, to); });
}
extern "C" int32_t palcpy2C(const char *from, const char *from_subclass, const char *to,
                            const char *to_subclass) {
  return qxf::entry(int32_t{-1}, [&] {
    return twins::copy_subclass(&palcpy2_, from, from_subclass, to, to_subclass);
  });
}
