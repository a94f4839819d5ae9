// Shared fixture of the PAL family tests: polygons as plain vectors of
// triples, written and read block by block through the family's routines,
// on top of the coverages and raw files of the feature-class family tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "featurefiles/families/families.hpp"
#include "featurefiles/palrec.hpp"
#include "qxbase/field.hpp"
#include "qxfeat/featurefiles.h"

namespace paltest {

using namespace famtest;

inline constexpr int32_t kBlock = QXF_PAL_BLOCK_TRIPLES;

struct Triple {
  int32_t arc, second, third;
  bool operator==(const Triple &) const = default;
};

// A polygon as the host sees it: a box and all its triples.
struct Polygon {
  double box[4] = {0, 0, 0, 0};
  std::vector<Triple> triples;
  bool operator==(const Polygon &o) const {
    for (int i = 0; i < 4; ++i)
      if (box[i] != o.box[i]) return false;
    return triples == o.triples;
  }
};

// A polygon of n triples whose words differ from triple to triple and from
// block to block, with a box that a 4-byte float cannot hold exactly.
inline Polygon polygon(int32_t n, int32_t seed = 1) {
  Polygon p;
  p.box[0] = seed + 0.1;
  p.box[1] = -seed - 0.2;
  p.box[2] = seed * 1000.123456789;
  p.box[3] = 1e7 + seed / 3.0;
  p.triples.reserve(std::size_t(n));
  for (int32_t k = 1; k <= n; ++k)
    p.triples.push_back({(k % 97 == 0) ? 0 : (k % 2 ? k : -k), seed * 100000 + k, k * 7 + seed});
  return p;
}

// The polygon with its box as a single-precision file stores it.
inline Polygon narrowed(Polygon p) {
  for (double &v : p.box) v = as_float(v);
  return p;
}

// A PAL record in memory with room for one block of t triples.
inline Record pal_record(int32_t t) {
  return Record(9 + 3 * std::size_t(t));
}

inline void put_block(Record &r, const Polygon &p, int32_t first) {
  const int32_t n = int32_t(p.triples.size());
  const int32_t m = std::min(n - first + 1, kBlock);
  for (int32_t s = 0; s < m; ++s) {
    const Triple &t = p.triples[std::size_t(first - 1 + s)];
    r.set_word(9 + 3 * std::size_t(s), t.arc);
    r.set_word(10 + 3 * std::size_t(s), t.second);
    r.set_word(11 + 3 * std::size_t(s), t.third);
  }
}

inline void take_block(const Record &r, Polygon &p, int32_t first) {
  const int32_t n = int32_t(p.triples.size());
  const int32_t m = std::min(n - first + 1, kBlock);
  for (int32_t s = 0; s < m; ++s)
    p.triples[std::size_t(first - 1 + s)] = {r.word(9 + 3 * std::size_t(s)),
                                             r.word(10 + 3 * std::size_t(s)),
                                             r.word(11 + 3 * std::size_t(s))};
}

// The record that palwt_ takes: box, count and the first block.
inline Record head_record(const Polygon &p) {
  const int32_t n = int32_t(p.triples.size());
  Record r = pal_record(std::min(n, kBlock));
  for (int i = 0; i < 4; ++i) r.set_real(2 * std::size_t(i), p.box[i]);
  r.set_word(8, n);
  put_block(r, p, 1);
  return r;
}

class PalTest : public FamilyTest {
 protected:
  // The path of the PAL file of a region subclass.
  static std::string region_path(const std::string &cover, const std::string &sub) {
    char path[256];
    const int32_t code = 90;
    fname_(cover.data(), sub.data(), path, &code, cover.size(), sub.size(), sizeof path);
    return std::string(qxb::trim_field(path, sizeof path));
  }

  void SetUp() override {
    FamilyTest::SetUp();
    palbd_();
  }

  int32_t create(const std::string &cover, int32_t kfile = 1) {
    int32_t h = 0, st = 0;
    palcre_(&h, cover.data(), &kKeep, &kfile, &st, cover.size());
    EXPECT_EQ(st, 0) << cover;
    return h;
  }

  int32_t open(const std::string &cover, int32_t kfile = 1, int32_t iotype = kRead) {
    int32_t h = 0, st = 0;
    palopn_(&h, cover.data(), &iotype, &kfile, &st, cover.size());
    EXPECT_EQ(st, 0) << cover;
    return h;
  }

  // Appends a polygon of any length: palwt_, then palwtm_ per further block.
  static int32_t append(int32_t h, const Polygon &p) {
    Record r = head_record(p);
    int32_t number = 0;
    palwt_(&h, &number, r.data());
    const int32_t n = int32_t(p.triples.size());
    for (int32_t b = kBlock + 1; b <= n; b += kBlock) {
      put_block(r, p, b);
      palwtm_(&h, &b, r.data());
    }
    return number;
  }

  void write_file(const std::string &cover, int32_t kfile, const std::vector<Polygon> &ps) {
    const int32_t h = create(cover, kfile);
    for (const Polygon &p : ps) append(h, p);
    palcls_(&h);
  }

  // Reads the next polygon whole (palrd_, then palrdm_ per further block);
  // status non-zero at the end.
  static Polygon read_next(int32_t h, int32_t *status, int32_t *number = nullptr) {
    Record r = pal_record(kBlock);
    int32_t n = 0;
    palrd_(&h, &n, r.data(), status);
    if (number != nullptr) *number = n;
    if (*status != 0) return {};
    return whole(h, r, status);
  }

  static Polygon read_number(int32_t h, int32_t n, int32_t *status) {
    Record r = pal_record(kBlock);
    palrdr_(&h, &n, r.data(), status);
    if (*status != 0) return {};
    return whole(h, r, status);
  }

  static std::vector<Polygon> read_file(int32_t h) {
    std::vector<Polygon> out;
    for (;;) {
      int32_t st = 0;
      Polygon p = read_next(h, &st);
      if (st != 0) break;
      out.push_back(std::move(p));
    }
    return out;
  }

  std::vector<Polygon> read_file(const std::string &cover, int32_t kfile = 1) {
    const int32_t h = open(cover, kfile);
    auto out = read_file(h);
    palcls_(&h);
    return out;
  }

 private:
  static Polygon whole(int32_t h, Record &r, int32_t *status) {
    Polygon p;
    for (int i = 0; i < 4; ++i) p.box[i] = r.real(2 * std::size_t(i));
    const int32_t n = r.word(8);
    p.triples.resize(std::size_t(n));
    take_block(r, p, 1);
    for (int32_t b = kBlock + 1; b <= n; b += kBlock) {
      palrdm_(&h, &b, r.data(), status);
      if (*status != 0) return p;
      take_block(r, p, b);
    }
    return p;
  }
};

}  // namespace paltest
