// The cross-reference files of a region subclass (RXP, RXL and LXP), the
// test whether a region subclass exists, the copy of a subclass's
// cross-reference files and the topology level of a region subclass.
//
// The three files are fixed-record files of qxbase holding plain int32
// records: RXP and RXL two words a record, LXP one.  The library carries
// them without interpreting them; the host writes them.  What tells one
// file from another is a row of kFiles (its class, file code and record
// width); every routine is the same shape over that row.  There is no
// handle table: the caller keeps the qxbase channel an open or create
// hands back.
//
// Byte order: the words are in the file's byte order on disk.  A read
// converts after iread_ in a work copy and only then hands the record over
// (an unread record leaves the caller's untouched); a write converts a work
// copy, so the caller's record is the same afterwards, whatever happens.
//
// The subclass name becomes a path component (fname_), so every routine
// first asks usable_subclass (featurefiles/model.hpp) and fails as it
// ordinarily does for a name that could leave the coverage directory; the
// creates apply the base library's stricter rule for subclass names.
//
// No state.
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "featurefiles/family_twins.hpp"
#include "featurefiles/model.hpp"
#include "frame/entry.hpp"
#include "qxbase/byteorder.h"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/vfile.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/tabledb.h"

namespace qxf::ff::xref {
namespace {

// One kind of cross-reference file.
struct XrefFile {
  int32_t code;   // the file code fname_ names it by
  int32_t words;  // int32 words of one record
  int32_t bytes() const { return 4 * words; }
};

inline constexpr std::size_t kMaxWords = 2;  // the widest record (RXP, RXL)
inline constexpr XrefFile kRxp{89, 2};
inline constexpr XrefFile kRxl{96, 2};
inline constexpr XrefFile kLxp{97, 1};

using Words = std::array<int32_t, kMaxWords>;

constexpr int32_t kRefused = -1;          // a subclass that cannot name a file
constexpr int32_t kFixedChannelKind = 2;  // byte-order kind of a fixed-record channel
constexpr int32_t kSubclassKind = 5;      // qnamok_: the rule for subclass names
constexpr int32_t kIexistPresent = 0;     // iexist_: a regular file is there
constexpr std::size_t kCompared = 13;     // characters of a subclass name compared by rxpprl_
constexpr int32_t kRecordCount = 6;       // tavinf_: the table's record count
constexpr int32_t kOpenRead = 1;          // tavoat_ mode and access of a read-only open

Path path_of(const XrefFile &file, Name cover, Name subclass) {
  return subclass_path(cover, subclass, file.code);
}

void open(const XrefFile &file, int32_t *channel, Name cover, Name subclass,
          const int32_t *access, int32_t *status) {
  if (!usable_subclass(subclass)) {
    *status = kRefused;
    return;
  }
  const Path path = path_of(file, cover, subclass);
  const int32_t length = file.bytes();
  iopen_(channel, path.data(), &length, access, status, path.size());
}

void create(const XrefFile &file, int32_t *channel, Name cover, Name subclass, int32_t *status) {
  if (!qxb::is_true(qnamok_(subclass.text, &kSubclassKind, subclass.length))) {
    const int32_t flag = 0;
    meschr_(subclass.text, &flag, subclass.length);
    const std::string_view text = "Invalid subclass name %1%";
    nonftl_(text.data(), &kMessageNumber, text.size());
    *status = kRefused;
    return;
  }
  const Path path = path_of(file, cover, subclass);
  const int32_t length = file.bytes();
  icreat_(channel, path.data(), &length, status, path.size());
}

void read(const XrefFile &file, const int32_t *channel, int32_t *record, const int32_t *recno,
          int32_t *status) {
  Words work{};
  const int32_t length = file.bytes();
  iread_(channel, work.data(), &length, recno, status);
  if (*status != 0) return;
  swi4tn_(work.data(), &file.words, &kFixedChannelKind, channel);
  std::memcpy(record, work.data(), std::size_t(length));
}

void write(const XrefFile &file, const int32_t *channel, const int32_t *record,
           const int32_t *recno, int32_t *status) {
  Words work{};
  const int32_t length = file.bytes();
  std::memcpy(work.data(), record, std::size_t(length));
  swi4fn_(work.data(), &file.words, &kFixedChannelKind, channel);
  iwrite_(channel, work.data(), &length, recno, status);
}

void close(int32_t *channel) {
  iclose_(channel);
  *channel = 0;
}

// The records of an open source into an open target, in the same record
// order, until the source has no more: 0, or kCopyNoTarget for a record
// that is not written.
int32_t copy_records(const XrefFile &file, int32_t source, int32_t target) {
  int32_t status = 0;
  for (int32_t n = 1;; ++n) {
    Words record{};
    read(file, &source, record.data(), &n, &status);
    if (status != 0) return 0;
    write(file, &target, record.data(), &n, &status);
    if (status != 0) return kCopyNoTarget;
  }
}

// One file of the copy: kCopyNoSource when the source has no such file,
// kCopyNoTarget when the target is not created or not written, else 0.
int32_t copy_file(const XrefFile &file, Name from, Name from_sub, Name to, Name to_sub) {
  int32_t result = 0;
  copy_through(
      [&](int32_t *source) {
        int32_t st = 0;
        open(file, source, from, from_sub, &kOpenRead, &st);
        return st;
      },
      [&](int32_t *target) {
        int32_t st = 0;
        create(file, target, to, to_sub, &st);
        return st;
      },
      [](int32_t *channel) { close(channel); },
      [&](int32_t source, int32_t target) { return copy_records(file, source, target); }, &result);
  return result;
}

// Whether the RXP file exists: iexist_ (rxpexi_) or vexist_ (regexi2_)
// answer alike for it; "*" asks the coverage enumeration.
template <class Present>
void region_exists(Name cover, Name subclass, int32_t *exists, Present present) {
  *exists = 0;
  if (every_subclass(subclass)) {
    *exists = qxb::logical(has_subclass(cover, kRegionClass));
    return;
  }
  if (!usable_subclass(subclass)) return;
  const Path path = path_of(kRxp, cover, subclass);
  *exists = qxb::logical(present(path));
}

// Whether the coverage enumeration lists the region subclass (13
// characters compared, trailing blanks ignored).  A coverage that cannot
// be listed: "Cannot open %1% for scanning", and false.
bool listed_region(Name cover, Name subclass) {
  SubclassScan scan(cover, kRegionClass);
  if (!scan.open()) {
    report_cannot_open(cover, "Cannot open %1% for scanning");
    return false;
  }
  // The listing gives names upper-cased; the subclass asked for may be in
  // any case.
  auto first13 = [](const char *text, std::size_t length) {
    return qxb::upper_copy(qxb::trim_field(text, std::min(length, kCompared)));
  };
  const std::string wanted = first13(subclass.text, subclass.length);
  char entry[kSubclassField];
  while (scan.next(entry))
    if (first13(entry, kSubclassField) == wanted) return true;
  return false;
}

// The topology level by its steps; every failure leaves level 1.
int32_t topology_level(Name cover, Name subclass) {
  constexpr int32_t kLevel1 = 1;
  constexpr int32_t kLevel2 = 2;
  int32_t channel = 0;
  int32_t st = 0;
  open(kRxp, &channel, cover, subclass, &kOpenRead, &st);
  if (st != 0) return kLevel1;
  int32_t rxp_records = 0;
  rxprec_(&channel, &rxp_records);
  close(&channel);

  int32_t handle = 0;
  palopn3_(&handle, cover.text, subclass.text, &kOpenRead, &st, cover.length, subclass.length);
  if (st != 0) return kLevel1;
  int32_t regions = 0;
  palrec_(&handle, &regions);
  palcls_(&handle);
  if (rxp_records == 0 && regions > 0) return kLevel1;

  if (!listed_region(cover, subclass)) return kLevel1;

  int32_t table = 0;
  tavoat_(&table, cover.text, &kRegionClass, subclass.text, &kOpenRead, &st, cover.length,
          subclass.length);
  if (st != 0) return kLevel1;
  const int32_t rows = tavinf_(&table, &kRecordCount);
  tavcls_(&table);
  if (rxp_records == 0 && rows > 0) return kLevel1;
  return kLevel2;
}

}  // namespace
}  // namespace qxf::ff::xref

using namespace qxf::ff;
using namespace qxf::ff::xref;

// ---- opens, creates, reads, writes, closes (contracts: qxfeat/featurefiles.h)

extern "C" void rxpopn_(int32_t *channel, const char *cover, const char *subclass,
                        const int32_t *access, int32_t *status, size_t cover_len,
                        size_t subclass_len) {
  qxf::entry([&] {
    open(kRxp, channel, name(cover, cover_len), name(subclass, subclass_len), access, status);
  });
}
extern "C" void rxlopn_(int32_t *channel, const char *cover, const char *subclass,
                        const int32_t *access, int32_t *status, size_t cover_len,
                        size_t subclass_len) {
  qxf::entry([&] {
    open(kRxl, channel, name(cover, cover_len), name(subclass, subclass_len), access, status);
  });
}
extern "C" void lxpopn_(int32_t *channel, const char *cover, const char *subclass,
                        const int32_t *access, int32_t *status, size_t cover_len,
                        size_t subclass_len) {
  qxf::entry([&] {
    open(kLxp, channel, name(cover, cover_len), name(subclass, subclass_len), access, status);
  });
}

extern "C" void rxpcre_(int32_t *channel, const char *cover, const char *subclass, int32_t *status,
                        size_t cover_len, size_t subclass_len) {
  qxf::entry(
      [&] { create(kRxp, channel, name(cover, cover_len), name(subclass, subclass_len), status); });
}
extern "C" void rxlcre_(int32_t *channel, const char *cover, const char *subclass, int32_t *status,
                        size_t cover_len, size_t subclass_len) {
  qxf::entry(
      [&] { create(kRxl, channel, name(cover, cover_len), name(subclass, subclass_len), status); });
}
extern "C" void lxpcre_(int32_t *channel, const char *cover, const char *subclass, int32_t *status,
                        size_t cover_len, size_t subclass_len) {
  qxf::entry(
      [&] { create(kLxp, channel, name(cover, cover_len), name(subclass, subclass_len), status); });
}

extern "C" void rxprd_(const int32_t *channel, int32_t *record, const int32_t *recno,
                       int32_t *status) {
  qxf::entry([&] { read(kRxp, channel, record, recno, status); });
}
extern "C" void rxlrd_(const int32_t *channel, int32_t *record, const int32_t *recno,
                       int32_t *status) {
  qxf::entry([&] { read(kRxl, channel, record, recno, status); });
}
extern "C" void lxprd_(const int32_t *channel, int32_t *record, const int32_t *recno,
                       int32_t *status) {
  qxf::entry([&] { read(kLxp, channel, record, recno, status); });
}

extern "C" void rxpwt_(const int32_t *channel, const int32_t *record, const int32_t *recno,
                       int32_t *status) {
  qxf::entry([&] { write(kRxp, channel, record, recno, status); });
}
extern "C" void rxlwt_(const int32_t *channel, const int32_t *record, const int32_t *recno,
                       int32_t *status) {
  qxf::entry([&] { write(kRxl, channel, record, recno, status); });
}
extern "C" void lxpwt_(const int32_t *channel, const int32_t *record, const int32_t *recno,
                       int32_t *status) {
  qxf::entry([&] { write(kLxp, channel, record, recno, status); });
}

extern "C" void rxpcls_(int32_t *channel) {
  qxf::entry([&] { close(channel); });
}
extern "C" void rxlcls_(int32_t *channel) {
  qxf::entry([&] { close(channel); });
}
extern "C" void lxpcls_(int32_t *channel) {
  qxf::entry([&] { close(channel); });
}

// rxprec_: irecs_ with the RXP record length.
extern "C" void rxprec_(const int32_t *channel, int32_t *count) {
  qxf::entry([&] {
    const int32_t length = kRxp.bytes();
    irecs_(channel, &length, count);
  });
}

extern "C" void rxpdel_(const char *cover, const char *subclass, int32_t *status, size_t cover_len,
                        size_t subclass_len) {
  qxf::entry([&] {
    const Name s = name(subclass, subclass_len);
    if (!usable_subclass(s)) {
      *status = kRefused;
      return;
    }
    const Path path = path_of(kRxp, name(cover, cover_len), s);
    idelet_(path.data(), status, path.size());
  });
}

// ---- existence, copy and topology level ------------------------------------------

extern "C" void rxpexi_(const char *cover, const char *subclass, int32_t *exists, size_t cover_len,
                        size_t subclass_len) {
  qxf::entry([&] {
    region_exists(name(cover, cover_len), name(subclass, subclass_len), exists,
                  [](const Path &p) { return iexist_(p.data(), p.size()) == kIexistPresent; });
  });
}

extern "C" void regexi2_(const char *cover, const char *subclass, int32_t *exists, size_t cover_len,
                         size_t subclass_len) {
  qxf::entry([&] {
    region_exists(name(cover, cover_len), name(subclass, subclass_len), exists, [](const Path &p) {
      int32_t found = 0;
      vexist_(p.data(), &found, p.size());
      return qxb::is_true(found);
    });
  });
}

// rxpcpy_: the RXP file (which must be there), then the RXL and LXP files
// where the source has them, each file through the model's copy frame.
extern "C" void rxpcpy_(const char *from_cover, const char *from_subclass, const char *to_cover,
                        const char *to_subclass, int32_t *status, size_t from_cover_len,
                        size_t from_subclass_len, size_t to_cover_len, size_t to_subclass_len) {
  qxf::entry([&] {
    const Name from = name(from_cover, from_cover_len);
    const Name from_sub = name(from_subclass, from_subclass_len);
    const Name to = name(to_cover, to_cover_len);
    const Name to_sub = name(to_subclass, to_subclass_len);
    int32_t st = copy_file(kRxp, from, from_sub, to, to_sub);
    for (const XrefFile *file : {&kRxl, &kLxp}) {
      if (st != 0) break;
      st = copy_file(*file, from, from_sub, to, to_sub);
      if (st == kCopyNoSource) st = 0;  // the source has no such file
    }
    *status = st;
  });
}

extern "C" void rxpprl_(const char *cover, const char *subclass, int32_t *level, size_t cover_len,
                        size_t subclass_len) {
  qxf::entry([&] {
    *level = 1;  // what a fatal stop inside leaves
    *level = topology_level(name(cover, cover_len), name(subclass, subclass_len));
  });
}

// ---- value-argument twins (contracts: qxfeat/featurefiles.h) ---------------------

namespace {

using OpenRoutine = void (*)(int32_t *, const char *, const char *, const int32_t *, int32_t *,
                             size_t, size_t);
using CreateRoutine = void (*)(int32_t *, const char *, const char *, int32_t *, size_t, size_t);
using ReadRoutine = void (*)(const int32_t *, int32_t *, const int32_t *, int32_t *);
using WriteRoutine = void (*)(const int32_t *, const int32_t *, const int32_t *, int32_t *);

int32_t open_twin(OpenRoutine routine, const char *cover, const char *subclass, int32_t access) {
  const qxf::twin::Text c(cover);
  const qxf::twin::Text s(subclass);
  int32_t channel = 0;
  int32_t status = 0;
  routine(&channel, c.data, s.data, &access, &status, c.size, s.size);
  return qxf::twin::handle_or_status(channel, status);
}

int32_t create_twin(CreateRoutine routine, const char *cover, const char *subclass) {
  const qxf::twin::Text c(cover);
  const qxf::twin::Text s(subclass);
  int32_t channel = 0;
  int32_t status = 0;
  routine(&channel, c.data, s.data, &status, c.size, s.size);
  return qxf::twin::handle_or_status(channel, status);
}

int32_t read_twin(ReadRoutine routine, int32_t channel, int32_t *record, int32_t recno) {
  int32_t status = 0;
  routine(&channel, record, &recno, &status);
  return status;
}

int32_t write_twin(WriteRoutine routine, int32_t channel, const int32_t *record, int32_t recno) {
  int32_t status = 0;
  routine(&channel, record, &recno, &status);
  return status;
}

int32_t close_twin(void (*routine)(int32_t *), int32_t channel) {
  routine(&channel);
  return 0;
}

}  // namespace

namespace tw = qxf::ff::twins;

extern "C" int32_t rxpopnC(const char *cover, const char *subclass, int32_t access) {
  return qxf::entry(int32_t{-1}, [&] { return open_twin(&rxpopn_, cover, subclass, access); });
}
extern "C" int32_t rxlopnC(const char *cover, const char *subclass, int32_t access) {
  return qxf::entry(int32_t{-1}, [&] { return open_twin(&rxlopn_, cover, subclass, access); });
}
extern "C" int32_t rxpcreC(const char *cover, const char *subclass) {
  return qxf::entry(int32_t{-1}, [&] { return create_twin(&rxpcre_, cover, subclass); });
}
extern "C" int32_t rxlcreC(const char *cover, const char *subclass) {
  return qxf::entry(int32_t{-1}, [&] { return create_twin(&rxlcre_, cover, subclass); });
}
extern "C" int32_t rxprdC(int32_t channel, int32_t *record, int32_t recno) {
  return qxf::entry(int32_t{-1}, [&] { return read_twin(&rxprd_, channel, record, recno); });
}
extern "C" int32_t rxlrdC(int32_t channel, int32_t *record, int32_t recno) {
  return qxf::entry(int32_t{-1}, [&] { return read_twin(&rxlrd_, channel, record, recno); });
}
extern "C" int32_t rxpwtC(int32_t channel, const int32_t *record, int32_t recno) {
  return qxf::entry(int32_t{-1}, [&] { return write_twin(&rxpwt_, channel, record, recno); });
}
extern "C" int32_t rxlwtC(int32_t channel, const int32_t *record, int32_t recno) {
  return qxf::entry(int32_t{-1}, [&] { return write_twin(&rxlwt_, channel, record, recno); });
}
extern "C" int32_t rxpclsC(int32_t channel) {
  return qxf::entry(int32_t{0}, [&] { return close_twin(&rxpcls_, channel); });
}
extern "C" int32_t rxlclsC(int32_t channel) {
  return qxf::entry(int32_t{0}, [&] { return close_twin(&rxlcls_, channel); });
}
extern "C" int32_t rxprecC(int32_t channel) {
  return qxf::entry(int32_t{0}, [&] { return tw::value(&rxprec_, channel); });
}
extern "C" int32_t rxpdelC(const char *cover, const char *subclass) {
  return qxf::entry(int32_t{-1}, [&] {
    const qxf::twin::Text c(cover);
    const qxf::twin::Text s(subclass);
    int32_t status = 0;
    rxpdel_(c.data, s.data, &status, c.size, s.size);
    return status;
  });
}
extern "C" int32_t rxpexiC(const char *cover, const char *subclass) {
  return qxf::entry(int32_t{0}, [&] {
    const qxf::twin::Text c(cover);
    const qxf::twin::Text s(subclass);
    int32_t flag = 0;
    rxpexi_(c.data, s.data, &flag, c.size, s.size);
    return qxf::twin::exists_result(flag);
  });
}
extern "C" int32_t rxpcpyC(const char *from_cover, const char *from_subclass, const char *to_cover,
                           const char *to_subclass) {
  return qxf::entry(int32_t{-1}, [&] {
    return tw::copy_subclass(&rxpcpy_, from_cover, from_subclass, to_cover, to_subclass);
  });
}
