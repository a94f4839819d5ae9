// What a host finds of a TAVO table on disk: the open's status, every
// record as bytes, and every item index the table takes as current, each
// checked entry by entry against the records it indexes.  The crash sweeps
// compare images: after a stop, the table is its old image, its new one,
// or an open that reports the damage.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/files.hpp"

#include "qxbase/field.hpp"
#include "qxfeat/index.h"
#include "qxfeat/tabledb.h"

namespace qxtest {

struct TableImage {
  std::int32_t status = 0;            // of the read-only open
  std::vector<std::string> items;     // the asked-for items the table has
  std::vector<std::string> records;   // record n is element n - 1
  std::vector<std::string> indexed;   // items with a current index (each checked)
  bool operator==(const TableImage &o) const {
    return status == o.status && items == o.items && records == o.records;
  }
};

// Checks the current index of one item (MTREE channel mt) against the
// records: one entry per record, each with the record's value of the item.
inline void check_index(std::int32_t mt, const std::string &item, const std::int32_t *desc,
                        const std::vector<std::string> &records) {
  std::vector<int> hits(records.size(), 0);
  mttop_(&mt);
  for (std::size_t i = 0; i <= records.size() + 1; ++i) {
    double number = 0;
    std::array<char, 320> text;
    text.fill(' ');
    std::int32_t record = 0, st = 0;
    mtnext_(&mt, &number, text.data(), &record, &st, text.size());
    if (st == -2) break;
    if (record < 1 || record > static_cast<std::int32_t>(records.size())) {
      ADD_FAILURE() << "index of " << item << " names record " << record << " of "
                    << records.size();
      return;
    }
    ++hits[record - 1];
    const std::string &rec = records[record - 1];
    std::array<char, 4100> buf{};
    rec.copy(buf.data(), rec.size());
    double want = 0;
    std::array<char, 320> want_text;
    want_text.fill(' ');
    const std::int32_t len = 4096;
    std::int32_t ds = 0;
    tavdec_(buf.data(), &len, desc, &want, want_text.data(), &ds, want_text.size());
    const bool same = desc[2] == 2 ? qxb::trim_field(text.data(), desc[1]) ==
                                         qxb::trim_field(want_text.data(), desc[1])
                                   : number == want;
    if (!same) {
      ADD_FAILURE() << "index of " << item << " holds another key for record " << record;
      return;
    }
    if (st == -1) break;
  }
  for (std::size_t r = 0; r < hits.size(); ++r)
    if (hits[r] != 1) {
      ADD_FAILURE() << "index of " << item << " holds record " << r + 1 << " " << hits[r]
                    << " times";
      return;
    }
}

// Opens the table read-only and reads it whole; items are the names whose
// indexes are looked for (names the table does not have are passed over).
inline TableImage read_table(const std::string &tavo, const std::string &name,
                             const std::vector<std::string> &items) {
  TableImage img;
  std::array<char, 35> n;
  std::array<char, 255> d;
  std::array<char, 8> o;
  qxb::put_field(n.data(), n.size(), name);
  qxb::put_field(d.data(), d.size(), tavo);
  qxb::put_field(o.data(), o.size(), "vek");
  std::int32_t mode = 1, ch = 0, count = 0, reclen = 0;
  tavopn_(n.data(), d.data(), o.data(), &mode, &ch, &count, &reclen, &img.status, n.size(),
          d.size(), o.size());
  if (img.status != 0) return img;
  std::array<char, 4100> buf{};
  for (std::int32_t r = 1; r <= count; ++r) {
    std::int32_t st = 0;
    tavget_(&ch, &r, buf.data(), &st);
    if (st != 0) {
      img.status = st;  // a read that fails reports the damage
      break;
    }
    img.records.emplace_back(buf.data(), static_cast<std::size_t>(reclen));
  }
  if (img.status == 0)
    for (const std::string &item : items) {
      std::array<char, 16> f;
      qxb::put_field(f.data(), f.size(), item);
      std::array<std::int32_t, 5> desc{};
      std::int32_t kind = 0;
      tavdci_(&ch, f.data(), desc.data(), &kind, f.size());
      if (kind == 0) continue;
      img.items.push_back(item);
      std::int32_t mt = 0;
      tavxfn_(&ch, desc.data(), &mt);
      if (mt <= 0) continue;
      img.indexed.push_back(item);
      check_index(mt, item, desc.data(), img.records);
    }
  tavcls_(&ch);
  return img;
}

// The files of a directory (a workspace's tavo directory), to put the same
// old state back before every run of a sweep.
using DirFiles = std::map<std::string, std::string>;

inline DirFiles save_dir(const std::string &dir) {
  DirFiles files;
  for (const auto &e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) files[e.path().filename().string()] = read_file(e.path().string());
  return files;
}

// Puts the saved files back (and nothing else).  Data files (names ending
// in "DAT") are dated a minute ago and every other file half a minute ago,
// so that the indexes are plainly newer than their data, as between a build
// and a later update, whatever the file system's clock resolution.
inline void restore_dir(const std::string &dir, const DirFiles &files) {
  namespace fs = std::filesystem;
  for (const auto &e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  const auto now = fs::file_time_type::clock::now();
  for (const auto &[name, bytes] : files) {
    const std::string path = dir + "/" + name;
    write_file(path, bytes);
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    const bool data = upper.size() >= 3 && upper.compare(upper.size() - 3, 3, "DAT") == 0;
    fs::last_write_time(path, now - std::chrono::seconds(data ? 60 : 30));
  }
}

}  // namespace qxtest
