// A coverage made by the library for the coverage target and its seeds: a
// workspace with the single-precision coverage ROADS: its TIC table with
// four tics, a BND box, two arcs, two label points, a polygon, the region
// subclass RG (RXP, RXL and LXP records) and the GRP subclass GP, whose
// records point at ROADS and its identifier items.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "qxbase/field.hpp"
#include "qxbase/names.h"
#include "qxbase/vfile.h"
#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"
#include "qxfeat/palrec.h"

namespace qxfuzz {

// Builds a small coverage through the library's own writers and lists the files of a folder.
// make_coverage creates, fills and closes one file after another, because they share the handles h
// and ch and the status st. A create that fails ends the build with an empty path, which callers
// must test for. files_in gives the sorted names by which a coverage file can be picked by number.
constexpr const char *kRegion = "RG";
constexpr const char *kGroup = "GP";

// Asks fname_ for the path, which comes back in a fixed field of 255 characters and is trimmed. An
// empty sub is passed with length 0, not as a field of 32 characters.
inline std::string cover_file(const std::string &cover, int32_t code, const std::string &sub = "") {
  std::array<char, 255> p;
  std::array<char, 32> s;
  qxb::put_field(s.data(), s.size(), sub);
  fname_(cover.data(), s.data(), p.data(), &code, cover.size(), sub.empty() ? 0 : s.size(),
         p.size());
  return std::string(qxb::trim_field(p.data(), p.size()));
}

// Stores two doubles in four words starting at word at, so w must reach at least at + 4 words.
// Copying the bytes avoids writing doubles through an int32_t pointer.
inline void put_xy(std::vector<int32_t> &w, std::size_t at, double x, double y) {
  std::memcpy(&w[at], &x, sizeof x);
  std::memcpy(&w[at + 2], &y, sizeof y);
}

// Makes <ws>/roads; the coverage's path, or "" on failure.
inline std::string make_coverage(const std::string &ws) {
  fs::create_directories(ws);
  // The precision is a setting that outlives this call, so it is set before the first file is
  // created.
  c32bitC();
  const std::string cover = ws + "/roads";
  if (ccreatC(cover.c_str()) != 0) return {};
  int32_t st = 0;
  const int32_t write = 2, own = 1, keep = 1;

  int32_t h = 0;
  ticopn_(&h, cover.data(), &write, &own, &st, cover.size());
  if (st != 0) return {};
  const double tics[4][2] = {{0, 0}, {100, 0}, {100, 80}, {0, 80}};
  for (int i = 0; i < 4; ++i) {
    unsigned char tic[24] = {};
    // Bytes 0 to 15 hold x and y, bytes 16 to 19 the number; the last four stay zero.
    std::memcpy(tic, tics[i], 16);
    const int32_t id = i + 1;
    std::memcpy(tic + 16, &id, 4);
    int32_t recno = 0;
    ticwt_(&h, &recno, tic, &st);
  }
  ticcls_(&h);
  const double box[4] = {0, 0, 100, 80};
  boxset_(cover.data(), box, &st, cover.size());

  arccre_(&h, cover.data(), &keep, &own, &st, cover.size());
  if (st != 0) return {};
  for (int a = 0; a < 2; ++a) {
    // Six leading words, the last of them the point count, then four words a point: 18 for three
    // points. Arc 2 (a = 1) runs through (1, 40), (11, 35) and (21, 30).
    std::vector<int32_t> arc(6 + 4 * 3, 0);
    arc[0] = a + 1;
    arc[1] = 1;
    arc[2] = 2;
    arc[3] = 1;
    arc[4] = 2;
    arc[5] = 3;
    for (int i = 0; i < 3; ++i) put_xy(arc, 6 + 4 * i, 10.0 * i + a, 40.0 - 5 * i);
    int32_t recno = 0;
    arcwt_(&h, &recno, arc.data());
  }
  arccls_(&h);

  labcre_(&h, cover.data(), &keep, &own, &st, cover.size());
  if (st != 0) return {};
  for (int l = 0; l < 2; ++l) {
    std::vector<int32_t> lab(14, 0);
    lab[0] = l + 1;
    lab[1] = 2;
    put_xy(lab, 2, 20 + l, 30);
    put_xy(lab, 6, 19, 29);
    put_xy(lab, 10, 21, 31);
    int32_t recno = 0;
    labwt_(&h, &recno, lab.data());
  }
  labcls_(&h);

  palcre_(&h, cover.data(), &keep, &own, &st, cover.size());
  if (st != 0) return {};
  for (int p = 0; p < 2; ++p) {
    static qxf_pal_record r;  // a host's own record (large: kept off the stack)
    // The record is static and keeps its content between passes and calls; clearing it also
    // supplies the zero lower corner of the box.
    std::memset(&r, 0, sizeof r);
    r.box[2] = 100;
    r.box[3] = 80;
    r.count = 2;
    r.triples[0][0] = 1;
    r.triples[1][0] = -2;
    int32_t recno = 0;
    palwt_(&h, &recno, &r);
  }
  palcls_(&h);

  const auto field = [](const char *s) {
    std::array<char, 32> f;
    qxb::put_field(f.data(), f.size(), s);
    return f;
  };
  const auto rg = field(kRegion);
  int32_t ch = 0;
  using Create = void (*)(int32_t *, const char *, const char *, int32_t *, size_t, size_t);
  using Write = void (*)(const int32_t *, const int32_t *, const int32_t *, int32_t *);
  using CloseX = void (*)(int32_t *);
  const struct {
    Create create;
    Write write;
    CloseX close;
  } xrefs[] = {{rxpcre_, rxpwt_, rxpcls_}, {rxlcre_, rxlwt_, rxlcls_}, {lxpcre_, lxpwt_, lxpcls_}};
  for (const auto &x : xrefs) {
    x.create(&ch, cover.data(), rg.data(), &st, cover.size(), std::strlen(kRegion));
    if (st != 0) return {};
    for (int32_t n = 1; n <= 3; ++n) {
      // Record n holds the pair n and 10n, so the third is 3, 30.
      const int32_t rec[2] = {n, 10 * n};
      x.write(&ch, rec, &n, &st);
    }
    x.close(&ch);
  }

  const std::string grp = cover_file(cover, 94, kGroup);
  // Five names of 128 characters make 640 bytes, which is 160 words of four bytes.
  const int32_t type = 94, two = 2, fixed = 160;
  vcreat_(&ch, grp.data(), &type, &two, &keep, &two, &fixed, &st, grp.size());
  if (st != 0) return {};
  const char *const records[][5] = {{"", "kept", "ROADS#", "ROADS-ID", "OTHER"},
                                    {"streets", "", "A", "B", "C"},
                                    {"/elsewhere/roads", "x", "ROADS#", "", ""}};
  for (int i = 0; i < 3; ++i) {
    std::string r;
    for (int k = 0; k < 5; ++k) {
      // The first record names the coverage being built, whose path is known only at run time; the
      // table holds an empty string in its place.
      std::string f = i == 0 && k == 0 ? cover : records[i][k];
      f.resize(128, ' ');
      r += f;
    }
    int32_t n = 0;
    vwrite_(&ch, &n, r.data(), &fixed);
  }
  vclose_(&ch);
  return cover;
}

// The regular files of a folder, by name, sorted.
inline std::vector<std::string> files_in(const std::string &dir) {
  std::vector<std::string> out;
  // With the error code given, a folder that can't be opened yields an empty list instead of an
  // exception.
  std::error_code ec;
  for (const auto &e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file()) out.push_back(e.path().filename().string());
  // Directory order is unspecified; sorting makes an index mean the same file on each run over the
  // same names.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace qxfuzz
