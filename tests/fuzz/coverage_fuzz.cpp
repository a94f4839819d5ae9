// Fuzz target: a coverage with one of its files replaced or removed,
// through the readers of its classes and the coverage routines.  An input
// is one byte, then the file:
//   bits 0-4: which file of ROADS (its regular files sorted by name, the
//             value modulo their number) is replaced by the rest of the
//             input;
//   bit 5:    the file is removed instead;
//   bit 6:    a variable-record file is left as given (its check words are
//             repaired otherwise, so that the readers see its records);
//   bit 7:    the coverage routines run after the readers.
// Then: the BND box and the extents (boxget_, bndget_, boxarc_, boxlb_,
// boxcov_, boxpol_), the tics (ticopn_, ticrd_, ticmnx_), the TIC and BND
// tables (tavoat_, tavget_), the region subclass (regexi_, the RXP, RXL and
// LXP records), the GRP subclass (grpexi_, grpcpy2_, grprnm2_), the polygon
// topology level; then, when bit 7 says so, a copy of the coverage
// (ccopy_), a rename of the copy (crenam_) and its deletion (cdelet_).
// Every input starts from the same workspace, made once and copied back.
//
// Besides what every target checks: the copy never changes the source's
// files; a copy that fails leaves no target coverage; a deletion that
// succeeds leaves no directory.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzz_coverage.hpp"
#include "qxfeat/tabledb.h"

namespace {

struct Fixture {
  std::string ws, clean, cover;
  std::vector<std::string> files;
};

const Fixture &fixture() {
  static const Fixture f = [] {
    Fixture x;
    x.ws = qxfuzz::workdir() + "/ws";
    x.clean = qxfuzz::workdir() + "/ws.clean";
    x.cover = qxfuzz::make_coverage(x.ws);
    if (x.cover.empty()) std::abort();
    x.files = qxfuzz::files_in(x.cover);
    if (x.files.empty()) std::abort();
    qxfuzz::copy_tree(x.ws, x.clean);
    resettavo83_();
    qxb::testing::clear_messages();
    qxfuzz::take_baseline();
    return x;
  }();
  return f;
}

[[noreturn]] void wrong(const char *what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

std::map<std::string, std::string> contents(const std::string &dir) {
  std::map<std::string, std::string> out;
  for (const std::string &n : qxfuzz::files_in(dir)) out[n] = qxfuzz::read_file(dir + "/" + n);
  return out;
}

void read_boxes(const std::string &cover) {
  double box[4];
  int32_t st = 0;
  boxget_(cover.data(), box, &st, cover.size());
  bndget_(cover.data(), box, &st, cover.size());
  boxarc_(cover.data(), box, &st, cover.size());
  boxlb_(cover.data(), box, &st, cover.size());
  boxcov_(cover.data(), box, &st, cover.size());
  for (const int32_t polygon : {1, 2, 3}) boxpol_(cover.data(), &polygon, box, &st, cover.size());
}

void read_tics(const std::string &cover) {
  int32_t h = 0, st = 0;
  const int32_t read = 1, own = 1;
  ticopn_(&h, cover.data(), &read, &own, &st, cover.size());
  if (st != 0) return;
  for (int i = 0; i < 10000; ++i) {
    unsigned char tic[24];
    int32_t recno = 0;
    ticrd_(&h, &recno, tic, &st);
    if (st != 0) break;
  }
  double box[4];
  ticmnx_(&h, box, &st);
  ticcls_(&h);
}

// The TIC and BND tables (their data the coverage's TIC and BND files),
// record by record.
void read_tables(const std::string &cover) {
  for (const int32_t type : {5, 12}) {
    int32_t ch = 0, st = 0;
    const int32_t read = 1;
    tavoat_(&ch, cover.data(), &type, "", &read, &st, cover.size(), 0);
    if (st != 0) continue;
    const int32_t kode = 6;
    const int32_t count = std::min(tavinf_(&ch, &kode), 10000);
    std::vector<char> record(4096 + 8);
    for (int32_t n = 1; n <= count; ++n) tavget_(&ch, &n, record.data(), &st);
    tavcls_(&ch);
  }
}

void read_subclasses(const std::string &cover) {
  std::array<char, 32> rg, any;
  qxb::put_field(rg.data(), rg.size(), qxfuzz::kRegion);
  qxb::put_field(any.data(), any.size(), "*");
  int32_t exists = 0, st = 0, level = 0;
  regexi_(cover.data(), any.data(), &exists, cover.size(), 1);
  grpexi_(cover.data(), any.data(), &exists, cover.size(), 1);
  // The GRP file copied beside itself as G2, which is then rewritten in
  // place (and goes along with the coverage's copy).
  std::array<char, 32> gp, g2;
  qxb::put_field(gp.data(), gp.size(), qxfuzz::kGroup);
  qxb::put_field(g2.data(), g2.size(), "G2");
  grpcpy2_(cover.data(), gp.data(), cover.data(), g2.data(), &st, cover.size(), 2, cover.size(), 2);
  grprnm2_(cover.data(), g2.data(), cover.data(), g2.data(), &st, cover.size(), 2, cover.size(), 2);
  polprl_(cover.data(), &level, cover.size());
  using Open =
      void (*)(int32_t *, const char *, const char *, const int32_t *, int32_t *, size_t, size_t);
  using Read = void (*)(const int32_t *, int32_t *, const int32_t *, int32_t *);
  using Close = void (*)(int32_t *);
  const struct {
    Open open;
    Read read;
    Close close;
  } xrefs[] = {{rxpopn_, rxprd_, rxpcls_}, {rxlopn_, rxlrd_, rxlcls_}, {lxpopn_, lxprd_, lxpcls_}};
  const int32_t read = 1;
  for (const auto &x : xrefs) {
    int32_t ch = 0;
    x.open(&ch, cover.data(), rg.data(), &read, &st, cover.size(), 2);
    if (st != 0) continue;
    int32_t count = 0;
    rxprec_(&ch, &count);
    for (int32_t n = 1; n <= 100000; ++n) {
      int32_t rec[2];
      x.read(&ch, rec, &n, &st);
      if (st != 0) break;
    }
    x.close(&ch);
  }
}

void copy_rename_delete(const Fixture &f) {
  const auto before = contents(f.cover);
  const std::string copy = f.ws + "/copy", moved = f.ws + "/moved";
  int32_t st = 0;
  ccopy_(f.cover.data(), copy.data(), &st, f.cover.size(), copy.size());
  if (contents(f.cover) != before) wrong("the copy changed its source");
  if (st < 0) {
    if (qxfuzz::fs::exists(copy)) wrong("a failed copy left its target");
    return;
  }
  read_boxes(copy);
  crenam_(copy.data(), moved.data(), &st, copy.size(), moved.size());
  const std::string &now = st == 0 ? moved : copy;
  read_subclasses(now);
  cdelet_(now.data(), &st, now.size());
  if (st == 0 && qxfuzz::fs::exists(now)) wrong("a deleted coverage is still there");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qxfuzz::start();
  const Fixture &f = fixture();
  if (size < 1) return 0;
  qxfuzz::copy_tree(f.clean, f.ws);
  resettavo83_();
  c32bitC();  // the precision the copy follows, as the fixture had it
  const std::string path = f.cover + "/" + f.files[(data[0] & 0x1f) % f.files.size()];
  if ((data[0] & 0x20) != 0) {
    qxfuzz::fs::remove(path);
  } else {
    std::string file(reinterpret_cast<const char *>(data) + 1, size - 1);
    if ((data[0] & 0x40) == 0 && file.compare(0, 6, "QXVREC") == 0) qxfuzz::repair_vfile(file);
    qxfuzz::write_file(path, file);
  }
  read_boxes(f.cover);
  read_tics(f.cover);
  read_tables(f.cover);
  read_subclasses(f.cover);
  if ((data[0] & 0x80) != 0) copy_rename_delete(f);
  qxb::testing::clear_messages();
  qxfuzz::check_nothing_left_taken();
  return 0;
}
