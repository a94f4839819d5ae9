// Feature counts of a coverage: arcs with their segments and highest node
// (cntarc_, checked against the ARC file's own record count and size),
// the same two counts from the file's size alone (qkcnta_), the label
// points (cntlab_), and the per-feature counts that cntvrt_ stores in the
// items VERTICES, ARCS and ISLANDS of the arc or polygon attribute table.
//
// An ARC record takes 6 words plus 2p words per vertex on disk (p the
// coverage precision, 1 or 2), so a file of A arcs and W words holds
// (W - 6A) / 2p vertices and (W - 6A) / 2p - A segments.
//
// State: none kept between calls.  cntvrt_ remembers, for the length of
// one call, the vertex count of every arc it has read, so that a polygon
// coverage reads each arc once however many polygons share it.  PAL
// records are walked in blocks of 10,000 entries (PALREC).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "featurefiles/palrec.hpp"
#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"
#include "qxfeat/tablecmds.h"
#include "qxfeat/tabledb.h"

namespace {

constexpr int32_t kRead = 1;                    // open mode: read-only
constexpr int32_t kOwnFile = 1;                 // the coverage's own class file
constexpr int32_t kUpdate = 2;                  // table open mode for the counts
constexpr int32_t kHeaderWords = 6;             // words of an ARC record before its vertices
constexpr int32_t kArcClass = 2;
constexpr int32_t kPolygonClass = 3;
constexpr int32_t kBlock = QXF_PAL_BLOCK_TRIPLES;  // PAL entries per read
constexpr int32_t kCountFact = 6;               // tavinf_: record count
constexpr int32_t kCountWidth = 4;              // the count items: B 4, output width 6
constexpr int32_t kCountOutput = 6;
constexpr int32_t kNoDecimals = -1;
constexpr std::size_t kTableName = 32;
constexpr std::size_t kTavoDir = 255;
constexpr std::size_t kOwner = 8;
constexpr std::string_view kTag = "CNTVRT";

void fatal(std::string_view text) {
  mesrtn_("CNTARC", 6);
  const int32_t number = -1;
  fatal_(text.data(), &number, text.size());
}

void message(std::string_view tag, std::string_view text) {
  mesrtn_(tag.data(), tag.size());
  const int32_t number = -1;
  nonftl_(text.data(), &number, text.size());
}

void message_with(std::string_view text, int32_t value) {
  mesrtn_(kTag.data(), kTag.size());
  mesint_(&value);
  const int32_t number = -1;
  nonftl_(text.data(), &number, text.size());
}

// The segment count from the ARC file's size; false without a precision.
bool segments_from_size(const char *cover, size_t cover_len, int32_t handle, int32_t arcs,
                        int32_t &segments) {
  int32_t precision = 0;
  ctype_(cover, &precision, cover_len);
  if (precision != 1 && precision != 2) return false;
  int32_t words = 0;
  arcsiz_(&handle, &words);
  segments = (words - kHeaderWords * arcs) / (2 * precision) - arcs;
  return true;
}

// An ARC record buffer large enough for any record of the open file.
std::unique_ptr<double[]> arc_buffer(int32_t handle) {
  int32_t words = 0;
  arcsiz_(&handle, &words);
  return std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(std::max(words, 0)) +
                                                  16);
}

int32_t vertices_of(const double *record) {
  int32_t n = 0;
  std::memcpy(&n, reinterpret_cast<const char *>(record) + 5 * 4, sizeof n);
  return n;
}

// ---- cntvrt_ ---------------------------------------------------------------

struct CountItem {
  std::string_view name;
  std::string_view add_failure;
  std::array<int32_t, 4> desc{};
};

// The open files of one cntvrt_ call, closed on every way out.
struct Files {
  int32_t table = 0, arcs = 0, pals = 0;
  ~Files() {
    if (table > 0) tavcls_(&table);
    if (arcs > 0) arccls_(&arcs);
    if (pals > 0) palcls_(&pals);
  }
};

// Vertex counts of the arcs read so far (-1 not yet read), by arc number.
class ArcCounts {
 public:
  explicit ArcCounts(int32_t handle) : handle_(handle) {
    int32_t count = 0;
    arcrec_(&handle_, &count);
    known_.assign(static_cast<std::size_t>(std::max(count, 0)), -1);
    record_ = arc_buffer(handle_);
  }
  // The vertex count of arc `number`, or the failing read's status (an
  // arc outside 1..the arc count fails with -1).
  int32_t get(int32_t number, int32_t &n) {
    if (number < 1 || number > static_cast<int32_t>(known_.size())) return -1;
    int32_t &k = known_[static_cast<std::size_t>(number - 1)];
    if (k < 0) {
      int32_t st = 0;
      arcrdr_(&handle_, &number, record_.get(), &st);
      if (st != 0) return st;
      k = vertices_of(record_.get());
    }
    n = k;
    return 0;
  }

 private:
  int32_t handle_;
  std::vector<int32_t> known_;
  std::unique_ptr<double[]> record_;
};

void store(std::vector<char> &record, const CountItem &item, int32_t value) {
  if (item.desc[0] >= 1 && item.desc[0] + kCountWidth - 1 <= static_cast<int32_t>(record.size()))
    std::memcpy(record.data() + item.desc[0] - 1, &value, sizeof value);
}

int32_t count_vertices(const char *cover, int32_t cls, size_t cover_len) {
  if (cls != kArcClass && cls != kPolygonClass) return -1;
  std::array<char, kTavoDir> dir;
  std::array<char, kOwner> owner;
  std::array<char, kTableName> name, table;
  tavarc_(cover, dir.data(), owner.data(), name.data(), cover_len, dir.size(), owner.size(),
          name.size());
  const char blank = ' ';
  tavcov_(name.data(), &cls, &blank, table.data(), name.size(), 1, table.size());

  std::vector<CountItem> items = {{"VERTICES", "Unable to add VERTICES to FAT"}};
  if (cls == kPolygonClass) {
    items.push_back({"ARCS", "Unable to add ARCS to FAT"});
    items.push_back({"ISLANDS", "Unable to add ISLANDS to FAT"});
  }
  Files files;
  int32_t count = 0, reclen = 0, st = 0;
  tavopn_(table.data(), dir.data(), owner.data(), &kUpdate, &files.table, &count, &reclen, &st,
          table.size(), dir.size(), owner.size());
  if (st != 0) {
    files.table = 0;
    mesrtn_(kTag.data(), kTag.size());
    meschrC(std::string(qxb::trim_field(cover, cover_len)).c_str());
    message(kTag, "Input coverage %1% does not exist");
    return st;
  }
  std::vector<bool> present;
  for (CountItem &it : items) present.push_back(tavexiC(files.table, std::string(it.name).c_str(),
                                                        it.desc.data()) > 0);
  tavcls_(&files.table);
  files.table = 0;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const CountItem &it = items[k];
    if (present[k]) {
      mesrtn_(kTag.data(), kTag.size());
      meschrC(std::string(it.name).c_str());
      const int32_t number = -1;
      constexpr std::string_view kNotice = "Item %1% already exists. Reinitializing values.";
      inform_(kNotice.data(), &number, kNotice.size());
      continue;
    }
    std::array<char, 16> item;
    qxb::put_field(item.data(), item.size(), it.name);
    const char letter = 'B';
    const std::array<char, 16> start = [] {
      std::array<char, 16> s;
      s.fill(' ');
      return s;
    }();
    addit_(table.data(), dir.data(), owner.data(), table.data(), dir.data(), owner.data(),
           item.data(), &kCountWidth, &kCountOutput, &letter, &kNoDecimals, start.data(), &st,
           table.size(), dir.size(), owner.size(), table.size(), dir.size(), owner.size(),
           item.size(), 1, start.size());
    if (st != 0) {
      message(kTag, it.add_failure);
      return st;
    }
  }
  if (count == 0) return 0;

  const char sub = ' ';
  tavoat_(&files.table, cover, &cls, &sub, &kUpdate, &st, cover_len, 1);
  if (st != 0) {
    files.table = 0;
    message(kTag, "Unable to open FAT for updating");
    return st;
  }
  for (CountItem &it : items) tavexiC(files.table, std::string(it.name).c_str(), it.desc.data());
  count = tavinf_(&files.table, &kCountFact);
  arcopn_(&files.arcs, cover, &kRead, &kOwnFile, &st, cover_len);
  if (st != 0) {
    files.arcs = 0;
    message(kTag, "Unable to open the ARC file");
    return st;
  }
  if (cls == kPolygonClass) {
    palopn_(&files.pals, cover, &kRead, &kOwnFile, &st, cover_len);
    if (st != 0) {
      files.pals = 0;
      message(kTag, "Unable to open the PAL file");
      return st;
    }
  }
  std::vector<char> record(static_cast<std::size_t>(std::max(reclen, 0)) + 4100);
  ArcCounts arcs(files.arcs);
  std::unique_ptr<double[]> arc = cls == kArcClass ? arc_buffer(files.arcs) : nullptr;
  for (int32_t r = 1; r <= count; ++r) {
    tavget_(&files.table, &r, record.data(), &st);
    if (st != 0) {
      message_with("Unable to read record %1% of the FAT", r);
      return st;
    }
    int32_t recno = 0;
    if (cls == kArcClass) {
      arcrd_(&files.arcs, &recno, arc.get(), &st);
      if (st != 0) {
        message_with("Unable to read the ARC record of feature %1%", r);
        return st;
      }
      store(record, items[0], vertices_of(arc.get()));
    } else {
      palrd_(&files.pals, &recno, &PALREC, &st);
      if (st != 0) {
        message_with("Unable to read the PAL record of feature %1%", r);
        return st;
      }
      const int32_t entries = PALREC.count;
      int32_t zeros = 0, sum = 0;
      for (int32_t i = 1; i <= entries; ++i) {
        if (i > kBlock && (i - 1) % kBlock == 0) {
          palrdm_(&files.pals, &i, &PALREC, &st);
          if (st != 0) {
            message_with("Unable to read the PAL record of feature %1%", r);
            return st;
          }
        }
        const int32_t a = PALREC.triples[(i - 1) % kBlock][0];
        if (a == 0) {
          ++zeros;
          continue;
        }
        int32_t n = 0;
        st = arcs.get(a < 0 ? -a : a, n);
        if (st != 0) {
          message_with("Unable to read the ARC record of feature %1%", r);
          return st;
        }
        sum += n;
      }
      const int32_t vertices = sum - (entries - zeros) + zeros + 1 - (r == 1 ? 1 : 0);
      store(record, items[0], vertices);
      store(record, items[1], entries);
      store(record, items[2], zeros);
    }
    tavput_(&files.table, &r, record.data(), &st);
    if (st != 0) {
      message_with("Unable to write record %1% of the FAT", r);
      return st;
    }
  }
  return 0;
}

}  // namespace

void cntarc_(const char *cover, int32_t *arcs, int32_t *segments, int32_t *highest_node,
             int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    *arcs = *segments = *highest_node = 0;
    int32_t h = 0, st = 0;
    arcopn_(&h, cover, &kRead, &kOwnFile, &st, cover_len);
    if (st != 0) {
      *status = st;
      return;
    }
    const auto record = arc_buffer(h);
    int32_t count = 0, segs = 0, node = 0;
    for (;;) {
      int32_t recno = 0;
      arcrd_(&h, &recno, record.get(), &st);
      if (st != 0) break;
      int32_t header[kHeaderWords];
      std::memcpy(header, record.get(), sizeof header);
      ++count;
      segs += header[5] - 1;
      node = std::max({node, header[1], header[2]});
    }
    int32_t stored = 0, from_size = 0;
    arcrec_(&h, &stored);
    const bool precise = segments_from_size(cover, cover_len, h, count, from_size);
    arccls_(&h);
    if (stored != count) fatal("Inconsistent arc count (CNTARC)");
    if (!precise) {
      *status = -1;
      return;
    }
    if (from_size != segs) fatal("Inconsistent arc segment count (CNTARC)");
    *arcs = count;
    *segments = segs;
    *highest_node = node;
    *status = 0;
  });
}

void qkcnta_(const char *cover, int32_t *arcs, int32_t *segments, size_t cover_len) {
  qxf::entry([&] {
    *arcs = *segments = 0;
    int32_t h = 0, st = 0;
    arcopn_(&h, cover, &kRead, &kOwnFile, &st, cover_len);
    if (st != 0) return;
    int32_t count = 0, segs = 0;
    arcrec_(&h, &count);
    if (segments_from_size(cover, cover_len, h, count, segs)) {
      *arcs = count;
      *segments = segs;
    }
    arccls_(&h);
  });
}

void cntlab_(const char *cover, int32_t *labels, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    *labels = 0;
    int32_t h = 0, st = 0;
    labopn_(&h, cover, &kRead, &kOwnFile, &st, cover_len);
    if (st != 0) {
      *status = st;
      return;
    }
    labrec_(&h, labels);
    labcls_(&h);
    *status = 0;
  });
}

void cntvrt_(const char *cover, const int32_t *feature_class, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    *status = -1;
    *status = count_vertices(cover, *feature_class, cover_len);
  });
}

int32_t cntvrtC(const char *cover, const int32_t *feature_class) {
  return qxf::entry(int32_t{-1}, [&] {
    const qxf::twin::Text c(cover);
    int32_t status = 0;
    const int32_t cls = feature_class != nullptr ? *feature_class : 0;
    cntvrt_(c.data, &cls, &status, c.size);
    return status;
  });
}
